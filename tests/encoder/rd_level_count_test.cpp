// The rate controller's level choice at the lambdas it takes shortcuts for
// (0, and whole lambdas above every distortion step) gives what the sums in
// doubles give, with and without level limits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "encoder/EncoderKernels.h"
#include "encoder/RDOptController.h"
#include "support/TestSupport.h"

namespace rd_level_count_test {

// Each macroblock has one uint16 cost per level, so in the flat arrays below macroblock mb's costs
// start at index kLevels * mb.
constexpr unsigned kLevels = 11;

// Costs of one macroblock: random, falling with flat runs, equal, extreme.
std::vector<std::vector<uint16_t>> CostCases(std::mt19937& rng) {
    // Builds 400 rows from the seeded generator in four kinds picked by i % 4, then appends five
    // fixed extreme rows, 405 rows in all.
    std::vector<std::vector<uint16_t>> costs;
    std::uniform_int_distribution<int> any(0, 65535), step(0, 3), small(0, 4);
    for (int i = 0; i < 400; ++i) {
        std::vector<uint16_t> c(kLevels);
        // Rows of the falling kinds start at 65535 when i is even (i % 4 == 2) and at 40 when i is
        // odd (i % 4 == 3), so the odd ones reach zero almost at once.
        int previous = i % 2 == 0 ? 65535 : 40;
        for (unsigned l = 0; l < kLevels; ++l) {
            // Kind 0 draws every level from the full uint16 range, with no order between levels.
            if (i % 4 == 0)
                previous = any(rng);
            else if (i % 4 == 1)
                previous = small(rng);  // many equal costs
            else
                previous = std::max(0, previous - step(rng) * (any(rng) % 3000));
            // In the falling kinds the drop is step * (any % 3000). A step of 0 repeats the
            // previous cost and makes a flat run, and max clamps at 0: for example 40 - 2 * 1500
            // becomes 0.
            c[l] = uint16_t(previous);
        }
        costs.push_back(c);
    }
    // Fixed extremes: all zero, all at the uint16 maximum, two alternating patterns, and ten equal
    // costs with a cheaper last level, which checks that a later strict minimum beats the earlier
    // ties.
    costs.push_back(std::vector<uint16_t>(kLevels, 0));
    costs.push_back(std::vector<uint16_t>(kLevels, 65535));
    costs.push_back({65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535});
    costs.push_back({0, 65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535, 0});
    costs.push_back({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 8});
    return costs;
}

// The first cheapest level is the first minimum of the double sums at whole
// lambdas from just above the distortion span up to 2^36.
TEST(LevelChoice, FirstLowestCostIsTheChoiceAtLargeWholeLambdas) {
    std::mt19937 rng(vog_test::TestSeed());
    double distortion[12] = {};
    // The distortion of level l is its quant level squared, multiplied in 32-bit unsigned
    // arithmetic before the conversion to double.
    for (unsigned l = 0; l < kLevels; ++l) distortion[l] = double(uint32_t(vog::QuantLevels[l]) * vog::QuantLevels[l]);
    // When distortion rises with level, no two levels differ in distortion by more than span. At a
    // lambda above span, one bit of cost difference times lambda then outweighs every distortion
    // difference, so the lowest cost decides.
    const double span = distortion[10] - distortion[0];
    // Whole lambdas from span + 1 up to 2^36, one of them without round digits.
    const double lambdas[] = {span + 1, 1e8, 123456789.0, 68719476736.0};
    const auto costs = CostCases(rng);
    for (size_t i = 0; i < costs.size(); ++i)
        for (unsigned lowest = 0; lowest < kLevels; ++lowest)
            for (unsigned highest = lowest; highest < kLevels; ++highest) {
                // Every window lowest..highest is checked, 66 per row. The SSE2 search must agree
                // with the base one, including which of several equal costs it takes.
                const unsigned simd = vog::FirstLowestCostLevel_SSE2(costs[i].data(), lowest, highest);
                ASSERT_EQ(simd, vog::FirstLowestCostLevel_Base(costs[i].data(), lowest, highest))
                    << "costs " << i << ", window " << lowest << ".." << highest;
                // FirstMinimumLevel_Base always searches from level 0, so only windows that start
                // at 0 can be compared with the double sums.
                if (lowest != 0) continue;
                for (double lambda : lambdas)
                    ASSERT_EQ(simd, vog::FirstMinimumLevel_Base(distortion, costs[i].data(), lambda, highest))
                        << "costs " << i << ", lambda " << lambda << ", highest " << highest;
            }
}

// The job-wide sums of the level choice in doubles against the scalar
// choice per macroblock, for every highest level, over random and extreme
// costs and lambdas (whole, fractional, at ties and at the search's ends).
TEST(LevelChoice, JobSumsMatchTheScalarChoice) {
    std::mt19937 rng(vog_test::TestSeed());
    const auto cases = CostCases(rng);
    std::vector<uint16_t> costs;
    // Rows are laid end to end, kLevels costs per macroblock, which is the layout the job-wide sum
    // reads.
    for (const auto& c : cases) costs.insert(costs.end(), c.begin(), c.end());
    double distortion[12] = {};
    // The sum takes distortion both as doubles, for comparing J, and as integers, for the exact
    // total it returns.
    uint32_t distortionSums[12] = {};
    for (unsigned l = 0; l < kLevels; ++l) {
        distortionSums[l] = uint32_t(vog::QuantLevels[l]) * vog::QuantLevels[l];
        distortion[l] = double(distortionSums[l]);
    }
    // Zero leaves only distortion to compare. At 1e-9 a cost adds at most about 6.6e-5, so with
    // integer distortions the costs only break ties between equal distortions. 12/7 has no exact
    // double.
    std::vector<double> lambdas = {0.0, 1e-9, 0.75, 12.0 / 7.0, 3.0, 1e3, 1e6, 1e8, 4e9};
    std::uniform_real_distribution<double> exponent(-3, 9);
    // Twenty more lambdas spread evenly on a log scale from 10^-3 to 10^9.
    for (int i = 0; i < 20; ++i) lambdas.push_back(std::pow(10.0, exponent(rng)));
    for (double lambda : lambdas)
        for (unsigned highest = 0; highest < kLevels; ++highest)
            for (size_t count : {size_t(0), size_t(1), cases.size()}) {
                // The worst case is 405 rows at 65535 bits, about 26.5 million, well inside
                // uint32.
                uint32_t wantBits = 0;
                unsigned long long wantDistortion = 0;
                for (size_t mb = 0; mb < count; ++mb) {
                    // The reference picks a level per macroblock with the scalar search, then adds
                    // that level's cost and its integer distortion.
                    const unsigned l = vog::FirstMinimumLevel_Base(distortion, &costs[kLevels * mb], lambda, highest);
                    wantBits += costs[kLevels * mb + l];
                    wantDistortion += distortionSums[l];
                }
                // The outputs start at a non-zero mark, so a call that leaves them unwritten fails
                // even for count 0.
                uint32_t bits = 0xDEADBEEF;
                unsigned long long dist = 0xDEADBEEF;
                vog::SumFirstMinimumLevels_SSE2(distortion, distortionSums, costs.data(), count, lambda, highest, &bits,
                                                &dist);
                ASSERT_EQ(bits, wantBits) << "lambda " << lambda << ", highest " << highest << ", count " << count;
                ASSERT_EQ(dist, wantDistortion) << "lambda " << lambda << ", highest " << highest;
            }
}

// The controller's totals and choices at the shortcut lambdas (and a few
// general ones) against a scalar model of the double sums, over a field of
// random costs, with every macroblock's window or none, under a ceiling.
TEST(LevelChoice, ControllerShortcutsMatchTheDoubleSums) {
    std::mt19937 rng(vog_test::TestSeed());
    const auto cases = CostCases(rng);
    const size_t mbs = cases.size();
    std::vector<uint16_t> costs;
    for (const auto& c : cases) costs.insert(costs.end(), c.begin(), c.end());
    // Two bytes per macroblock, lowest then highest allowed level, set through min and max so the
    // lowest never exceeds the highest.
    std::vector<uint8_t> limits(2 * mbs);
    std::uniform_int_distribution<int> level(0, 10);
    for (size_t mb = 0; mb < mbs; ++mb) {
        const int a = level(rng), b = level(rng);
        limits[2 * mb] = uint8_t(std::min(a, b));
        limits[2 * mb + 1] = uint8_t(std::max(a, b));
    }
    std::vector<double> distortion(kLevels);
    for (unsigned l = 0; l < kLevels; ++l) distortion[l] = double(uint32_t(vog::QuantLevels[l]) * vog::QuantLevels[l]);
    // Both signs of zero, 2^20 and 2^36 with their neighbours 2^20 - 1 and 2^36 + 1, 1e8, and the
    // fractional 0.75 and 1e8 + 0.5.
    const double lambdas[] = {0.0, -0.0, 1048576.0, 1e8, 68719476736.0, 68719476737.0, 1048575.0, 0.75, 1e8 + 0.5};
    for (bool limited : {false, true}) {
        for (unsigned ceiling : {10u, 6u}) {
            SCOPED_TRACE(::testing::Message() << "limited " << limited << ", ceiling " << ceiling);
            vog::RDOptController c;
            // One row holding all mbs macroblocks. The target of 0xFFFFFFFF is above any sum of
            // these costs, since 405 * 65535 is about 26.5 million.
            c.InitRateControl(uint32_t(mbs), 1, uint32_t(mbs));
            c.SetTargetBitRate(0xFFFFFFFFu);
            c.SetLevelCeiling(ceiling);
            if (limited) {
                ASSERT_EQ(c.AssignQLevelLimits(limits.data()), 0);
            }
            std::vector<uint16_t> levels(mbs), bits(mbs);
            ASSERT_EQ(c.SetQuantLevels(kLevels, vog::QuantLevels), 0);
            ASSERT_EQ(c.AssignBitCosts(costs.data(), 1), 0);
            ASSERT_EQ(c.SetDistortionType(vog::RDOPT_DISTORTION_FIXED), 0);
            // One pass with job 0 registers the levels buffer. The loop below checks that buffer
            // after each lambda call, so those calls are expected to rewrite it.
            ASSERT_EQ(c.DoRateControl(levels.data(), bits.data(), false, 0, 0, 0), 0);
            for (double lambda : lambdas) {
                uint64_t modelBits = 0, modelDistortion = 0;
                std::vector<unsigned> chosen(mbs);
                for (size_t mb = 0; mb < mbs; ++mb) {
                    // The model's window: the ceiling caps the high limit, and a low limit above
                    // that cap is pulled down to it. For example, ceiling 6 with limits 8..10
                    // leaves only level 6.
                    unsigned highest = ceiling, lowest = 0;
                    if (limited) {
                        highest = std::min<unsigned>(highest, limits[2 * mb + 1]);
                        lowest = std::min<unsigned>(limits[2 * mb], highest);
                    }
                    double best = 0;
                    for (unsigned l = lowest; l <= highest; ++l) {
                        const double j = distortion[l] + lambda * double(costs[mb * kLevels + l]);
                        // Strict < keeps the first of equal J values, the tie rule the controller
                        // must match; the l == lowest test seeds best.
                        if (l == lowest || j < best) {
                            best = j;
                            chosen[mb] = l;
                        }
                    }
                    modelBits += costs[mb * kLevels + chosen[mb]];
                    // Distortions are squares of integers, so the conversion back to uint64 is
                    // exact.
                    modelDistortion += uint64_t(distortion[chosen[mb]]);
                }
                unsigned long total = 0;
                unsigned long long dist = 0;
                // The limited controller is queried through the ModelQ variant and the unlimited
                // one through the plain call; both must give the model's totals.
                if (limited)
                    c.FindMinJLambdaFixedDisForModelQ(lambda, &total, &dist);
                else
                    c.FindMinJLambdaFixedDis(lambda, &total, &dist);
                EXPECT_EQ(total, modelBits) << "lambda " << lambda;
                EXPECT_EQ(dist, modelDistortion) << "lambda " << lambda;
                // SelectQHatFixedDis must return the same bit total as the model.
                EXPECT_EQ(c.SelectQHatFixedDis(lambda), modelBits) << "lambda " << lambda;
                for (size_t mb = 0; mb < mbs; ++mb)
                    ASSERT_EQ(levels[mb], chosen[mb]) << "lambda " << lambda << ", macroblock " << mb;
            }
            c.ClearQLevelLimits();
        }
    }
}

}  // namespace
