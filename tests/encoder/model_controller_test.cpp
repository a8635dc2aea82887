// The model controller on hand-made models: the closed-form plan, the
// second-pass fit to the remaining target, and fields it must leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "encoder/LLLMController.h"
#include "encoder/ModelMBCoder.h"

namespace model_controller_test {

struct Model {
    std::vector<double> a, b, q, r;
    std::vector<uint8_t> flat;
    vog::__LLMVariablesStruct_t_ record;
    explicit Model(std::vector<double> intercepts, std::vector<double> slopes, std::vector<uint8_t> flags,
                   uint32_t fixedBits = 0)
        : a(std::move(intercepts)), b(std::move(slopes)), q(a.size(), -1.0), r(a.size(), -1.0), flat(std::move(flags)) {
        record.fixedBits = fixedBits;
        record.rHat = r.data();
        record.qHat = q.data();
        record.intercept = a.data();
        record.slope = b.data();
        record.flat = flat.data();
    }
};

void Configure(vog::LLLMController& c, unsigned rows, unsigned columns, uint32_t target) {
    c.InitRateControl(columns, uint16_t(rows), uint16_t(columns));
    c.SetTargetBitRate(target);
}

TEST(ModelController, RefusesAModelWithoutItsTables) {
    Model m({1.0}, {-1.0}, {0});
    vog::LLLMController c;
    EXPECT_EQ(c.DoRateControl(nullptr, nullptr, true, 0, 16, 16), -8);  // no model yet
    for (int missing = 0; missing < 5; ++missing) {
        vog::__LLMVariablesStruct_t_ rec = m.record;
        double** tables[] = {&rec.rHat, &rec.qHat, &rec.intercept, &rec.slope};
        if (missing < 4) *tables[missing] = nullptr; else rec.flat = nullptr;
        EXPECT_EQ(c.AssignModelParams(&rec), -8) << missing;
    }
    EXPECT_EQ(c.AssignModelParams(nullptr), -8);
    EXPECT_EQ(c.AssignModelParams(&m.record), 0);
}

// Two macroblocks with the same model: each gets half the remaining target
// at the scale the model gives for it, the flat one is left alone.
TEST(ModelController, PlansTheRemainingTargetInClosedForm) {
    const double A = std::log(4000.0), B = -1.0;
    Model m({A, A, 5.0}, {B, B, 0.0}, {0, 0, 1}, 200);
    vog::LLLMController c;
    Configure(c, 1, 3, 2200);
    ASSERT_EQ(c.AssignModelParams(&m.record), 0);
    ASSERT_EQ(c.DoRateControl(nullptr, nullptr, true, 0, 48, 16), 0);
    // Remaining 2000 bits: 1000 each, at Q = 4000 / 1000 = 4 (the line
    // through the two probes is exact for equal models).
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(m.r[i], 1000.0, 1e-3);
        EXPECT_NEAR(m.q[i], 4.0, 1e-5);
        EXPECT_NEAR(m.r[i], std::exp(A + B * std::log(m.q[i])), 1e-6);
    }
    EXPECT_EQ(m.q[2], -1.0);
    EXPECT_EQ(m.r[2], -1.0);
    // The first pass does not hold the sum to the target; the second pass
    // brings planned bits x 1.004 down to it.
    ASSERT_EQ(c.DoRateControl(nullptr, nullptr, false, 0, 48, 16), 0);
    EXPECT_NEAR((m.r[0] + m.r[1]) * 1.004, 2000.0, 1e-6);
}

// The second pass scales the first pass's plan by T / (1.004 x planned)
// only when that is below 1; with unequal models the probe line misses the
// target, on either side, and both sides are covered by the two targets.
TEST(ModelController, SecondPassScalesOnlyAPlanAboveTheTarget) {
    for (uint32_t target : {3000u, 800u}) {
        Model first({std::log(5000.0), std::log(300.0)}, {-1.5, -0.3}, {0, 0});
        Model second = first;
        second.record.rHat = second.r.data();
        second.record.qHat = second.q.data();
        second.record.intercept = second.a.data();
        second.record.slope = second.b.data();
        second.record.flat = second.flat.data();
        vog::LLLMController c;
        Configure(c, 1, 2, target);
        ASSERT_EQ(c.AssignModelParams(&first.record), 0);
        ASSERT_EQ(c.DoRateControl(nullptr, nullptr, true, 0, 32, 16), 0);
        ASSERT_EQ(c.AssignModelParams(&second.record), 0);
        ASSERT_EQ(c.DoRateControl(nullptr, nullptr, false, 0, 32, 16), 0);
        const double planned = (first.r[0] + first.r[1]) * 1.004;
        const double factor = planned > target ? target / planned : 1.0;
        for (int i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(second.q[i], first.q[i]) << target;
            EXPECT_DOUBLE_EQ(second.r[i], first.r[i] * factor) << target;
        }
    }
}

TEST(ModelController, AllFlatFieldIsLeftUntouched) {
    Model m({5.0, 6.0}, {0.0, 0.0}, {1, 1}, 100);
    vog::LLLMController c;
    Configure(c, 1, 2, 1000);
    ASSERT_EQ(c.AssignModelParams(&m.record), 0);
    EXPECT_EQ(c.DoRateControl(nullptr, nullptr, false, 0, 32, 16), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m.q[i], -1.0);
        EXPECT_EQ(m.r[i], -1.0);
    }
}

// Fixed bits above the target leave no remaining bits: the plan must still
// be finite (the coarsest end), not the logarithm of a wrapped difference.
TEST(ModelController, FixedBitsAboveTheTargetGiveAFinitePlan) {
    Model m({std::log(3000.0), std::log(2000.0), 4.0}, {-1.0, -0.8, 0.0}, {0, 0, 1}, 5000);
    vog::LLLMController c;
    Configure(c, 1, 3, 1000);
    ASSERT_EQ(c.AssignModelParams(&m.record), 0);
    ASSERT_EQ(c.DoRateControl(nullptr, nullptr, false, 0, 48, 16), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(std::isfinite(m.q[i]) && std::isfinite(m.r[i])) << i;
        EXPECT_GT(m.q[i], 128.0) << i;
        EXPECT_LE(m.r[i], 1.0) << i;
    }
}

// A slope of 0 on a modelled macroblock is not given to ln(-b).
TEST(ModelController, NonFallingSlopeStaysFinite) {
    Model m({std::log(3000.0), std::log(2000.0)}, {0.0, -1.0}, {0, 0});
    vog::LLLMController c;
    Configure(c, 1, 2, 1500);
    ASSERT_EQ(c.AssignModelParams(&m.record), 0);
    ASSERT_EQ(c.DoRateControl(nullptr, nullptr, false, 0, 32, 16), 0);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::isfinite(m.q[i]) && std::isfinite(m.r[i])) << i;
}

}  // namespace
