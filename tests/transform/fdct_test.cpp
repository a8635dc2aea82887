// Forward DCTs: creation, configuration and status, the worked vectors,
// output orders, the quantising 8-bit path, and SIMD against the scalar
// forms at both SIMD levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "threads/CpuDetect.h"
#include "transform/FDCT_10Bit.h"
#include "transform/FDCT_12Bit.h"
#include "transform/FDCT_8Bit.h"
#include "transform/FDCT_Reference.h"
#include "transform/ForwardDCT.h"
#include "transform/ZigZagTables.h"

namespace fdct_test {

using namespace vog;

// ---- helpers ----------------------------------------------------------------

using GuardedBuffer = vog_test::GuardedBuffer<int16_t>;
using vog_test::Level4Available;
using vog_test::TestSeed;

// One forward transform as the tests build it.
struct Variant {
    // Label used in every SCOPED_TRACE and in the skip message printed by Runnable, so it must
    // tell the entries apart.
    const char* name;
    // Make chooses the factory by this value: 8 and 10 have their own factories, and any other
    // value falls through to the 12-bit one.
    int depth;       // 8, 10 or 12
    // Passed straight to the 8- and 10-bit factories. The 12-bit factory takes no such flag, so
    // the 12-bit entries leave it false.
    bool reference;  // scalar class
    // Zero for the reference entries. A value of 4 makes Runnable skip the entry on processors
    // where Level4Available is false.
    int level;       // SIMD level of a SIMD class
    // Given to SetForwardDCTFunc after creation. The test of that call expects only the value 1 to
    // select the second algorithm. The 10- and 12-bit entries leave it 0.
    _zelBool second; // 8-bit algorithm
};

// Tests below pick entries by position, so reordering breaks them. Index 0 and 1 are the 8-bit
// references, 2 and 4 the SIMD first algorithm, 3 and 5 the SIMD second. Index 6 is the 10-bit
// reference, 7 and 8 the 10-bit SIMD classes, and 9 and 10 the 12-bit ones.
const Variant kVariants[] = {
    {"8-bit reference, first algorithm", 8, true, 0, 0},
    {"8-bit reference, second algorithm", 8, true, 0, 1},
    {"8-bit level 3, first algorithm", 8, false, 3, 0},
    {"8-bit level 3, second algorithm", 8, false, 3, 1},
    {"8-bit level 4, first algorithm", 8, false, 4, 0},
    {"8-bit level 4, second algorithm", 8, false, 4, 1},
    {"10-bit reference", 10, true, 0, 0},
    {"10-bit level 3", 10, false, 3, 0},
    {"10-bit level 4", 10, false, 4, 0},
    {"12-bit level 3", 12, false, 3, 0},
    {"12-bit level 4", 12, false, 4, 0},
};

// Entries below level 4 always run. A level-4 entry runs only when Level4Available says so;
// otherwise it prints a gtest-style skip line and returns false, so the caller drops that variant
// without failing.
bool Runnable(const Variant& v) {
    if (v.level != 4 || Level4Available()) return true;
    std::cout << "[  SKIPPED ] " << v.name << ": no SSE4.1 on this processor\n";
    return false;
}

// Builds the transform from the variant's fields. The 12-bit factory ignores the reference flag.
// The factory may return null, for example for a level it does not accept, so the algorithm choice
// is applied only to a real object and a null pointer is handed back as an empty unique_ptr.
std::unique_ptr<CForwardDCT> Make(const Variant& v) {
    CForwardDCT* t = v.depth == 8    ? createOptFDCT_8Bit_FullRes_IEEE(v.reference, v.level)
                     : v.depth == 10 ? createOptFDCT_10Bit_FullRes_IEEE(v.reference, v.level)
                                     : createForwardDCT12Bit(v.level);
    if (t != nullptr) t->SetForwardDCTFunc(v.second);
    return std::unique_ptr<CForwardDCT>(t);
}

// Only a configured object transforms (see the status test below). An ASSERT in a void helper ends
// just this helper on failure, so the calling test carries on and reports its own failures.
void Configure(CForwardDCT& t, uint8_t scanOrder, uint32_t blocksPerMB) {
    DCTInfo_t info;
    info.scanOrder = scanOrder;
    info.blocksPerMB = blocksPerMB;
    ASSERT_EQ(t.SetForwardDCTParameters(&info), kFDCTSuccess);
}

// Two's-complement range of a signed sample of `depth` bits. For example, depth 10 gives SampleMax
// 511 and SampleMin -512, and depth 12 gives 2047 and -2048.
int SampleMax(int depth) { return (1 << (depth - 1)) - 1; }
int SampleMin(int depth) { return -(1 << (depth - 1)); }

// Transforms one block with a fresh, configured object of `v`.
std::vector<int16_t> TransformBlock(const Variant& v, const std::vector<int16_t>& samples, uint8_t scanOrder = 1) {
    // A new object for every block, so no configuration or state carries over between calls. One
    // macroblock of one block makes exactly 64 words. Callers pass exactly 64 samples. The guard
    // check catches any write past the block.
    auto t = Make(v);
    Configure(*t, scanOrder, 1);
    GuardedBuffer in(64), out(64);
    std::copy(samples.begin(), samples.end(), in.data());
    EXPECT_EQ(t->ForwardDCT(in.data(), out.data(), 1, nullptr, nullptr), kFDCTSuccess) << v.name;
    EXPECT_TRUE(out.GuardsIntact()) << v.name;
    return out.Copy();
}

// Row-major block: f(y, x) lands at index 8y + x, the layout TransformBlock feeds to the
// transform.
std::vector<int16_t> Pattern(const std::function<int(int y, int x)>& f) {
    std::vector<int16_t> s(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) s[8 * y + x] = int16_t(f(y, x));
    return s;
}

// Both bounds are inclusive, so SampleMin and SampleMax themselves can appear.
std::vector<int16_t> RandomSamples(std::mt19937& rng, size_t n, int lo, int hi) {
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<int16_t> s(n);
    for (auto& x : s) x = int16_t(d(rng));
    return s;
}

// Zig-zag order -> natural order.
std::vector<int16_t> Natural(const std::vector<int16_t>& zigZag) {
    // ZigZagShort[i] is read as the zig-zag position of natural index i, so each coefficient is
    // fetched from its scan slot. Afterwards F[8u + v] is F(u, v).
    std::vector<int16_t> n(64);
    for (int i = 0; i < 64; ++i) n[i] = zigZag[ZigZagShort[i]];
    return n;
}

// The multiply goes through unsigned 16 bits so that it wraps modulo 65536 rather than overflowing
// a signed int16. For example, -4096 gives -32768, and 4096 also gives -32768.
int16_t Times8(int16_t x) { return int16_t(uint16_t(uint16_t(x) * 8u)); }

// ---- creation and configuration -------------------------------------------

TEST(ForwardDctCreation, FollowsReferenceFlagThenLevel) {
    // kNull means the factory must return null. The other kinds name the class the object must be.
    enum Kind { kNull, kRef, kOpt3, kOpt4 };
    struct Case {
        int depth;
        _zelBool reference;
        long level;
        Kind expected;
    };
    // These cases show that the reference flag wins over the level: (8, 1, 5) still gives the
    // reference. Without it, only levels 3 and 4 give an object, and 0, 2 or 5 give null. 12-bit
    // cases always pass false, since that factory has no reference class.
    const Case cases[] = {
        {8, 1, 0, kRef},   {8, 1, 5, kRef},   {8, 0, 3, kOpt3},  {8, 0, 4, kOpt4},  {8, 0, 0, kNull},
        {8, 0, 5, kNull},  {10, 1, 0, kRef},  {10, 1, 4, kRef},  {10, 0, 3, kOpt3}, {10, 0, 4, kOpt4},
        {10, 0, 0, kNull}, {10, 0, 2, kNull}, {12, 0, 3, kOpt3}, {12, 0, 4, kOpt4}, {12, 0, 0, kNull},
        {12, 0, 5, kNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << "-bit, reference " << c.reference << ", level " << c.level);
        std::unique_ptr<CForwardDCT> t(c.depth == 8    ? createOptFDCT_8Bit_FullRes_IEEE(c.reference, c.level)
                                       : c.depth == 10 ? createOptFDCT_10Bit_FullRes_IEEE(c.reference, c.level)
                                                       : createForwardDCT12Bit(c.level));
        if (c.expected == kNull) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        // The raw pointer is only looked at here; ownership stays with t.
        CForwardDCT* p = t.get();
        Kind kind = kNull;
        // Each cast tests one concrete class, and a later match overwrites an earlier one. If none
        // matches, kind stays kNull and the comparison below fails.
        if (c.depth == 8) {
            if (dynamic_cast<CBaseFDCT_8Bit_FullRes_IEEE*>(p)) kind = kRef;
            if (dynamic_cast<COptFDCT_8Bit_FullRes_IEEE<3>*>(p)) kind = kOpt3;
            if (dynamic_cast<COptFDCT_8Bit_FullRes_IEEE<4>*>(p)) kind = kOpt4;
        } else if (c.depth == 10) {
            if (dynamic_cast<CBaseFDCT_10Bit_FullRes_IEEE*>(p)) kind = kRef;
            if (dynamic_cast<COptFDCT_10Bit_FullRes_IEEE<3>*>(p)) kind = kOpt3;
            if (dynamic_cast<COptFDCT_10Bit_FullRes_IEEE<4>*>(p)) kind = kOpt4;
        } else {
            if (dynamic_cast<COptFDCT_12Bit_FullRes_IEEE<3>*>(p)) kind = kOpt3;
            if (dynamic_cast<COptFDCT_12Bit_FullRes_IEEE<4>*>(p)) kind = kOpt4;
        }
        EXPECT_EQ(kind, c.expected);
    }
}

// A fresh object outputs zig-zag order, has zero blocks per macroblock and counts as unconfigured.
// A null record is refused with kFDCTNullBuffer and leaves it unconfigured. A valid record with
// scan order 0 turns zig-zag output off and stores the block count.
TEST(ForwardDct, StartsUnconfiguredAndTakesTheRecord) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        auto t = Make(v);
        EXPECT_EQ(t->ZigZagOutput(), 1);
        EXPECT_EQ(t->BlocksPerMB(), 0u);
        EXPECT_EQ(t->ParametersSet(), 0u);
        EXPECT_EQ(t->SetForwardDCTParameters(nullptr), kFDCTNullBuffer);
        EXPECT_EQ(t->ParametersSet(), 0u);

        DCTInfo_t info;
        info.scanOrder = 0;
        info.blocksPerMB = 12;
        EXPECT_EQ(t->SetForwardDCTParameters(&info), kFDCTSuccess);
        EXPECT_EQ(t->ZigZagOutput(), 0);
        EXPECT_EQ(t->BlocksPerMB(), 12u);
        EXPECT_EQ(t->ParametersSet(), 1u);
        // Every variant, including the 10- and 12-bit ones, accepts the choices 0, 1 and 2.
        for (_zelBool f : {0, 1, 2}) EXPECT_EQ(t->SetForwardDCTFunc(f), kFDCTSuccess);
    }
}

// Every transform refuses before touching a buffer: -1 until configured
// (tested first), then -2 for a missing buffer; a call with no macroblocks
// succeeds and writes nothing.
TEST(ForwardDct, ReportsUnconfiguredAndMissingBuffers) {
    for (const Variant& v : kVariants) {
        if (!Runnable(v)) continue;
        SCOPED_TRACE(v.name);
        auto t = Make(v);
        // Eight blocks of room. The input is filled with 100 and the output with -7, so any write
        // shows up against `untouched`.
        GuardedBuffer in(64 * 8), out(64 * 8);
        in.Fill(100);
        out.Fill(-7);
        const auto untouched = out.Copy();

        // Not configured is reported before the buffers are checked: even null buffers still get
        // kFDCTNotConfigured.
        EXPECT_EQ(t->ForwardDCT(in.data(), out.data(), 1, nullptr, nullptr), kFDCTNotConfigured);
        EXPECT_EQ(t->ForwardDCT(nullptr, nullptr, 1, nullptr, nullptr), kFDCTNotConfigured);
        Configure(*t, 1, 8);
        // After configuration, a null input or a null output each gives kFDCTNullBuffer.
        EXPECT_EQ(t->ForwardDCT(nullptr, out.data(), 1, nullptr, nullptr), kFDCTNullBuffer);
        EXPECT_EQ(t->ForwardDCT(in.data(), nullptr, 1, nullptr, nullptr), kFDCTNullBuffer);
        // Zero macroblocks is not an error; the output must stay exactly as filled.
        EXPECT_EQ(t->ForwardDCT(in.data(), out.data(), 0, nullptr, nullptr), kFDCTSuccess);
        EXPECT_EQ(out.Copy(), untouched);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

// ---- worked vectors ---------------------------------------------------------

struct Coefficient {
    // u is the row index (vertical frequency) and v the column index of the natural-order block,
    // so the checks read F[8u + v].
    int u, v, value;
};

struct WorkedVector {
    const char* name;
    int depth;
    std::function<int(int, int)> sample;
    std::vector<Coefficient> expected;
    // When true, every coefficient not listed must be exactly 0. When false, only the listed ones
    // are checked.
    bool othersZero;
};

// A lone corner sample is symmetric in x and y, so F(0, k) = F(k, 0). k = 0 is pushed twice with
// the same value, which only repeats one check.
std::vector<Coefficient> FirstRowAndColumn(std::initializer_list<int> values) {
    std::vector<Coefficient> c;
    int k = 0;
    for (int x : values) {
        c.push_back({0, k, x});
        c.push_back({k, 0, x});
        ++k;
    }
    return c;
}

// Only F(0, k). Used where just the first row is checked.
std::vector<Coefficient> FirstRow(std::initializer_list<int> values) {
    std::vector<Coefficient> c;
    int k = 0;
    for (int x : values) c.push_back({0, k++, x});
    return c;
}

TEST(ForwardDct, WorkedVectorsInZigZagOrder) {
    // At 8 and 10 bits a constant sample s gives DC 8s: -128 gives -1024, and 300 gives 2400. At
    // 12 bits the DC is a quarter of that, so 100 gives 200. A corner a gives F(0, k) of about
    // 0.1768 · a · cos(kπ/16), rounded. For a = 511 and k = 2 that is 83.46, giving 83, while -512
    // gives -83.63, giving -84. The left-half block has mean -0.5, hence DC -4.
    const WorkedVector vectors[] = {
        {"8-bit -128", 8, [](int, int) { return -128; }, {{0, 0, -1024}}, true},
        {"8-bit 127", 8, [](int, int) { return 127; }, {{0, 0, 1016}}, true},
        {"8-bit 1", 8, [](int, int) { return 1; }, {{0, 0, 8}}, true},
        {"8-bit -37", 8, [](int, int) { return -37; }, {{0, 0, -296}}, true},
        {"8-bit left half 127, right half -128", 8, [](int, int x) { return x < 4 ? 127 : -128; },
         {{0, 0, -4}, {0, 1, 924}, {0, 3, -325}, {0, 5, 217}, {0, 7, -184}}, true},
        {"8-bit corner 127", 8, [](int y, int x) { return y == 0 && x == 0 ? 127 : 0; },
         FirstRowAndColumn({16, 22, 21, 19, 16, 12, 9, 4}), false},
        {"10-bit -512", 10, [](int, int) { return -512; }, {{0, 0, -4096}}, true},
        {"10-bit 511", 10, [](int, int) { return 511; }, {{0, 0, 4088}}, true},
        {"10-bit 1", 10, [](int, int) { return 1; }, {{0, 0, 8}}, true},
        {"10-bit 300", 10, [](int, int) { return 300; }, {{0, 0, 2400}}, true},
        {"10-bit corner 511", 10, [](int y, int x) { return y == 0 && x == 0 ? 511 : 0; },
         FirstRowAndColumn({64, 89, 83, 75, 64, 50, 35, 18}), false},
        {"10-bit corner -512", 10, [](int y, int x) { return y == 0 && x == 0 ? -512 : 0; },
         FirstRow({-64, -89, -84, -75, -64, -50, -35, -18}), false},
        {"12-bit 100", 12, [](int, int) { return 100; }, {{0, 0, 200}}, true},
        {"12-bit 2047", 12, [](int, int) { return 2047; }, {{0, 0, 4094}}, true},
        {"12-bit -2048", 12, [](int, int) { return -2048; }, {{0, 0, -4096}}, true},
        {"12-bit corner 2047", 12, [](int y, int x) { return y == 0 && x == 0 ? 2047 : 0; },
         FirstRow({64, 89, 84, 75, 64, 50, 35, 18}), false},
    };
    // Each vector runs on every runnable variant of its depth, so the references and both SIMD
    // levels must agree on the same numbers.
    for (const WorkedVector& w : vectors) {
        for (const Variant& v : kVariants) {
            if (v.depth != w.depth || !Runnable(v)) continue;
            SCOPED_TRACE(testing::Message() << w.name << ", " << v.name);
            // TransformBlock uses scan order 1 by default, so the output is in zig-zag order;
            // Natural reorders it for F[8u + v].
            const auto F = Natural(TransformBlock(v, Pattern(w.sample)));
            std::vector<bool> listed(64, false);
            for (const Coefficient& c : w.expected) {
                EXPECT_EQ(F[8 * c.u + c.v], c.value) << "F(" << c.u << ", " << c.v << ")";
                listed[8 * c.u + c.v] = true;
            }
            for (int i = 0; i < 64; ++i) {
                if (w.othersZero && !listed[i]) {
                    EXPECT_EQ(F[i], 0) << "F(" << i / 8 << ", " << i % 8 << ")";
                }
            }
        }
    }
}

// The 10- and 12-bit SIMD classes write natural order with three fractional
// bits when the scan-order flag is not 1.
TEST(ForwardDct, WorkedVectorsInSimdNaturalOrder) {
    // The same coefficients as the zig-zag table, times 8. -4096 becomes -32768, 4088 becomes
    // 32704, 200 becomes 1600, and the 12-bit corner row 64, 89, 84, … becomes 512, 712, 672, ….
    const WorkedVector vectors[] = {
        {"10-bit -512", 10, [](int, int) { return -512; }, {{0, 0, -32768}}, true},
        {"10-bit 511", 10, [](int, int) { return 511; }, {{0, 0, 32704}}, true},
        {"12-bit 100", 12, [](int, int) { return 100; }, {{0, 0, 1600}}, true},
        {"12-bit corner 2047", 12, [](int y, int x) { return y == 0 && x == 0 ? 2047 : 0; },
         FirstRow({512, 712, 672, 600, 512, 400, 280, 144}), false},
    };
    for (const WorkedVector& w : vectors) {
        for (const Variant& v : kVariants) {
            // The reference classes are left out: their output under a clear flag is the unscaled
            // natural order (see the 10-bit SIMD test), not this scaled one.
            if (v.depth != w.depth || v.reference || !Runnable(v)) continue;
            // Both 0 and 2 are tried, because any flag other than 1 must give the natural order.
            for (uint8_t scanOrder : {0, 2}) {
                SCOPED_TRACE(testing::Message() << w.name << ", " << v.name << ", scan order " << int(scanOrder));
                const auto F = TransformBlock(v, Pattern(w.sample), scanOrder);
                std::vector<bool> listed(64, false);
                for (const Coefficient& c : w.expected) {
                    // The output here is already in natural order, so it is indexed directly
                    // without Natural.
                    EXPECT_EQ(F[8 * c.u + c.v], c.value);
                    listed[8 * c.u + c.v] = true;
                }
                for (int i = 0; i < 64; ++i) {
                    if (w.othersZero && !listed[i]) {
                        EXPECT_EQ(F[i], 0) << i;
                    }
                }
            }
        }
    }
}

// Each coefficient is the orthonormal DCT rounded to an integer (a quarter
// of it at 12 bits): a check on the algebra independent of both forms.
TEST(ForwardDct, StaysCloseToTheOrthonormalTransform) {
    // The seed goes into the trace so that a failing random block can be reproduced.
    const uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const struct {
        const Variant* variant;
        double tolerance;
    } cases[] = {{&kVariants[0], 1.0}, {&kVariants[1], 1.0}, {&kVariants[6], 1.0}, {&kVariants[9], 0.7}};
    for (const auto& c : cases) {
        const Variant& v = *c.variant;
        SCOPED_TRACE(v.name);
        // 12-bit output is a quarter of the orthonormal coefficient, as in the worked vectors
        // (constant 100 gives 200, not 800).
        const double scale = v.depth == 12 ? 0.25 : 1.0;
        for (int n = 0; n < 200; ++n) {
            const auto s = RandomSamples(rng, 64, SampleMin(v.depth), SampleMax(v.depth));
            const auto F = Natural(TransformBlock(v, s));
            for (int u = 0; u < 8; ++u)
                for (int k = 0; k < 8; ++k) {
                    double sum = 0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            sum += s[8 * y + x] * std::cos((2 * y + 1) * u * M_PI / 16) *
                                   std::cos((2 * x + 1) * k * M_PI / 16);
                    // Orthonormal 8×8 scaling: 1/4 times C(u) times C(k), with C(0) = 1/√2 and C =
                    // 1 otherwise. This makes a constant block's DC 8 times its sample.
                    sum *= 0.25 * (u ? 1 : M_SQRT1_2) * (k ? 1 : M_SQRT1_2) * scale;
                    ASSERT_LE(std::fabs(F[8 * u + k] - sum), c.tolerance) << "F(" << u << ", " << k << ")";
                }
        }
    }
}

// ---- layout -----------------------------------------------------------------

// Block b of macroblock m is block m x blocksPerMB + b, transformed alone;
// in place gives the same result.
TEST(ForwardDct, TransformsEveryBlockOfEveryMacroblock) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (const Variant& v : kVariants) {
        if (!Runnable(v)) continue;
        for (uint32_t perMB : {8u, 12u}) {
            SCOPED_TRACE(testing::Message() << v.name << ", " << perMB << " blocks per macroblock");
            // Three macroblocks of perMB blocks: 1536 words for 8 blocks per macroblock, 2304 for
            // 12.
            const size_t words = 64 * perMB * 3;
            const auto samples = RandomSamples(rng, words, SampleMin(v.depth), SampleMax(v.depth));
            auto t = Make(v);
            Configure(*t, 1, perMB);
            GuardedBuffer in(words), out(words), inPlace(words);
            std::copy(samples.begin(), samples.end(), in.data());
            std::copy(samples.begin(), samples.end(), inPlace.data());
            ASSERT_EQ(t->ForwardDCT(in.data(), out.data(), 3, nullptr, nullptr), kFDCTSuccess);
            // The same samples transformed with input and output in one buffer. The result must
            // equal the separate-buffer output.
            ASSERT_EQ(t->ForwardDCT(inPlace.data(), inPlace.data(), 3, nullptr, nullptr), kFDCTSuccess);
            // Transforming into a separate buffer must leave the input as it was.
            EXPECT_EQ(in.Copy(), samples);
            EXPECT_EQ(inPlace.Copy(), out.Copy());
            // Block b of the buffer must equal that block transformed on its own, so the
            // macroblock layout adds no mixing between blocks.
            for (size_t b = 0; b < words / 64; ++b) {
                const std::vector<int16_t> one(samples.begin() + 64 * b, samples.begin() + 64 * (b + 1));
                const auto alone = TransformBlock(v, one);
                ASSERT_TRUE(std::equal(alone.begin(), alone.end(), out.data() + 64 * b)) << "block " << b;
            }
            EXPECT_TRUE(out.GuardsIntact() && inPlace.GuardsIntact() && in.GuardsIntact());
        }
    }
}

// ---- 8-bit output orders and algorithm choice ------------------------------

const std::vector<int16_t> kCorner127 = Pattern([](int y, int x) { return y == 0 && x == 0 ? 127 : 0; });

// With scan order 0, the output of the two reference algorithms differs, while the SIMD second
// algorithm ignores the flag.
TEST(Fdct8, OutputOrderWhenTheScanOrderFlagIsClear) {
    std::mt19937 rng(TestSeed());
    const auto s = RandomSamples(rng, 64, -128, 127);
    const Variant& ref1 = kVariants[0];
    const Variant& ref2 = kVariants[1];

    // Reference, second algorithm: natural order.
    EXPECT_EQ(TransformBlock(ref2, s, 0), Natural(TransformBlock(ref2, s, 1)));

    // Reference, first algorithm: row k holds horizontal frequency k with
    // the vertical frequencies bit-reversed.
    const auto other = TransformBlock(ref1, s, 0);
    const auto F = Natural(TransformBlock(ref1, s, 1));
    // Bit reversal of a three-bit index, for example 1 (001) to 4 (100) and 3 (011) to 6 (110).
    const int R[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j) EXPECT_EQ(other[8 * k + j], F[8 * R[j] + k]) << k << ", " << j;
    // A corner of 127 makes the layout visible. Slot 1 is row 0, j = 1, so it holds F(R[1] = 4, 0)
    // = 16. Slot 8 is row 1, j = 0, so it holds F(0, 1) = 22.
    const auto corner = TransformBlock(ref1, kCorner127, 0);
    EXPECT_EQ(corner[1], 16);  // F(4, 0)
    EXPECT_EQ(corner[8], 22);  // F(0, 1)

    // The SIMD second algorithm writes zig-zag order whatever the flag.
    for (const Variant& v : {kVariants[3], kVariants[5]}) {
        // Under a clear flag the SIMD second algorithm must still match the reference's zig-zag
        // output.
        if (!Runnable(v)) continue;
        EXPECT_EQ(TransformBlock(v, s, 0), TransformBlock(ref2, s, 1)) << v.name;
    }
}

TEST(Fdct8, SetForwardDctFuncOneSelectsTheSecondAlgorithm) {
    // Level 0 stands for the reference: `level == 0` is passed as the reference flag.
    for (int level : {0, 3, 4}) {
        if (level == 4 && !Level4Available()) continue;
        // The choices 2 and -1 must behave like 0; only 1 selects the second algorithm.
        for (_zelBool choice : {0, 1, 2, -1}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", choice " << choice);
            std::unique_ptr<CForwardDCT> t(createOptFDCT_8Bit_FullRes_IEEE(level == 0, level));
            EXPECT_EQ(t->SetForwardDCTFunc(choice), kFDCTSuccess);
            Configure(*t, 0, 1);
            // Told apart by the reference's output order and by the SIMD
            // first algorithm's quantiser, which the second lacks.
            alignas(16) float twos[64];
            std::fill(twos, twos + 64, 2.0f);
            // Every divisor is 2, so a quantised coefficient comes out halved.
            const FDCTStruct divisors{twos, twos};
            const unsigned char types[1] = {1};
            alignas(16) int16_t in[64], out[64];
            std::copy(kCorner127.begin(), kCorner127.end(), in);
            ASSERT_EQ(t->ForwardDCT(in, out, 1, types, &divisors), kFDCTSuccess);
            const bool second = choice == 1;
            // For the reference with a clear flag, the first algorithm puts F(4, 0) = 16 at slot
            // 1, while the second writes natural order with F(0, 1) = 22 there. For SIMD, the
            // first algorithm quantises the DC 16 by 2 to get 8, while the second leaves it at 16
            // in zig-zag order.
            if (level == 0) {
                EXPECT_EQ(out[1], second ? 22 : 16);
            } else {
                EXPECT_EQ(out[0], second ? 16 : 8);
            }
        }
    }
}

// ---- the quantising first algorithm ----------------------------------------

// What the quantiser makes of a coefficient: single-precision division,
// nearest with ties to even, saturation, NaN to 0.
int16_t QuantiseModel(int16_t c, float d) {
    // Division in float as the quantiser does it. 0/0 gives NaN, which maps to 0. ±inf and large
    // quotients are clamped to the int16 range before rounding. Under the default rounding mode,
    // nearbyint rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    float q = float(c) / d;
    if (std::isnan(q)) return 0;
    q = std::fmin(std::fmax(q, -32768.0f), 32767.0f);
    return int16_t(std::nearbyint(q));
}

TEST(Fdct8, QuantiserRoundsHalfToEvenAndSaturates) {
    struct Case {
        int sample;     // constant block: F(0, 0) = 8 x sample, all else 0
        float divisor;  // for scan position 0
        int expected;
    };
    // F(0, 0) = 8 × sample, so 5 gives 40/16 = 2.5, rounded to 2, and 9 gives 72/16 = 4.5, rounded
    // to 4. 127/0.01 gives 101600, clamped to 32767. A negative divisor flips the sign: 800/-4
    // gives -200.
    const Case cases[] = {
        {5, 16.0f, 2},          // 2.5
        {7, 16.0f, 4},          // 3.5
        {-3, 16.0f, -2},        // -1.5
        {3, 16.0f, 2},          // 1.5
        {-5, 16.0f, -2},        // -2.5
        {9, 16.0f, 4},          // 4.5
        {127, 0.01f, 32767},    // far above the range
        {-128, 0.01f, -32768},  // far below
        {127, 0.0f, 32767},     // +inf
        {-128, 0.0f, -32768},   // -inf
        {0, 0.0f, 0},           // NaN
        {100, -4.0f, -200},
    };
    // Only the SIMD first algorithm quantises, so the references and the second algorithm are not
    // run here.
    for (const Variant& v : {kVariants[2], kVariants[4]}) {
        if (!Runnable(v)) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << v.name << ", sample " << c.sample << ", divisor " << c.divisor);
            auto t = Make(v);
            // Scan order 0 takes the quantising path; with 1, the tables are not used (see the
            // test on missing tables).
            Configure(*t, 0, 1);
            alignas(16) float table[64];
            std::fill(table, table + 64, 1.0f);
            // Only position 0 carries the case's divisor. Every other coefficient is 0 divided by
            // 1.
            table[0] = c.divisor;
            const FDCTStruct divisors{table, table};
            // Block type 2 reads the second table. Both tables are the same array here, so the
            // case does not depend on which table is chosen.
            const unsigned char types[1] = {2};
            GuardedBuffer in(64), out(64);
            in.Fill(int16_t(c.sample));
            ASSERT_EQ(t->ForwardDCT(in.data(), out.data(), 1, types, &divisors), kFDCTSuccess);
            EXPECT_EQ(out.data()[0], c.expected);
            for (int i = 1; i < 64; ++i) EXPECT_EQ(out.data()[i], 0) << i;
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

TEST(Fdct8, QuantiserTableFollowsTheBlockType) {
    std::mt19937 rng(TestSeed());
    alignas(16) float luma[64], chroma[64];
    std::fill(luma, luma + 64, 1.0f);
    // Distinct divisors, 1 and 4, so choosing the wrong table changes the output.
    std::fill(chroma, chroma + 64, 4.0f);
    const FDCTStruct divisors{luma, chroma};
    // One type per block of an eight-block macroblock, reused for each macroblock. The model below
    // expects type 1 to take the first table and types 2 and 3 the second.
    const unsigned char types[8] = {1, 1, 1, 1, 2, 2, 3, 3};
    const auto samples = RandomSamples(rng, 64 * 8 * 2, -128, 127);
    for (const Variant& v : {kVariants[2], kVariants[4]}) {
        if (!Runnable(v)) continue;
        SCOPED_TRACE(v.name);
        auto t = Make(v);
        Configure(*t, 0, 8);
        GuardedBuffer buf(samples.size());
        std::copy(samples.begin(), samples.end(), buf.data());
        // In place over two macroblocks, 16 blocks in all.
        ASSERT_EQ(t->ForwardDCT(buf.data(), buf.data(), 2, types, &divisors), kFDCTSuccess);
        for (size_t b = 0; b < 16; ++b) {
            // The reference first algorithm's zig-zag output is the unquantised model. The divisor
            // index is the output slot, since the model divides zz[i].
            const auto zz = TransformBlock(kVariants[0], {samples.begin() + 64 * b, samples.begin() + 64 * (b + 1)});
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(buf.data()[64 * b + i], QuantiseModel(zz[i], types[b % 8] == 1 ? 1.0f : 4.0f))
                    << "block " << b << ", position " << i;
        }
        EXPECT_TRUE(buf.GuardsIntact());
    }
}

// The quantiser's tables are buffers too: missing ones are refused instead
// of read; with zig-zag output they are not needed.
TEST(Fdct8, QuantiserNeedsItsTables) {
    alignas(16) float table[64];
    std::fill(table, table + 64, 1.0f);
    const unsigned char types[1] = {1};
    const FDCTStruct full{table, table}, noLuma{nullptr, table}, noChroma{table, nullptr};
    struct Case {
        const char* name;
        const unsigned char* types;
        const FDCTStruct* divisors;
    };
    // Each case leaves out one input the quantiser reads: the block types, the record itself, or
    // one of its two tables.
    const Case missing[] = {{"no block types", nullptr, &full},
                            {"no record", types, nullptr},
                            {"no luma table", types, &noLuma},
                            {"no chroma table", types, &noChroma}};
    for (const Variant& v : {kVariants[2], kVariants[4]}) {
        if (!Runnable(v)) continue;
        auto t = Make(v);
        GuardedBuffer in(64), out(64);
        in.Fill(3);
        out.Fill(-1);
        Configure(*t, 0, 1);
        for (const Case& c : missing) {
            EXPECT_EQ(t->ForwardDCT(in.data(), out.data(), 1, c.types, c.divisors), kFDCTNullBuffer)
                << v.name << ", " << c.name;
            // A refused call must not write: the -1 fill stays.
            EXPECT_EQ(out.data()[0], -1);
        }
        // With scan order 1 the quantiser is off, so null types and record are accepted. A
        // constant block of 3 gives DC 8 × 3 = 24.
        Configure(*t, 1, 1);
        EXPECT_EQ(t->ForwardDCT(in.data(), out.data(), 1, nullptr, nullptr), kFDCTSuccess) << v.name;
        EXPECT_EQ(out.data()[0], 24);
    }
}

// ---- SIMD against the scalar forms -----------------------------------------

// Sample sets of the SIMD tables: random, the extremes of the bit depth in
// various arrangements, and the whole 16-bit range (intermediates then wrap,
// identically in both forms).
struct SampleCase {
    const char* name;
    // Also indexes the 12-entry types array of the quantising run, so it must stay at most 12.
    uint32_t blocksPerMB;
    // Macroblocks per run. The buffer holds 64 × blocksPerMB × mbCount words.
    unsigned short mbCount;
    // When true, the output pointer is the input pointer.
    bool inPlace;
    std::function<int16_t(std::mt19937&, int depth, size_t index)> sample;  // index within the buffer
    bool misaligned = false;  // blocks off the 16-byte boundary
};

// A new inclusive distribution on each call, drawing from the caller's generator.
int16_t Uniform(std::mt19937& rng, int lo, int hi) { return int16_t(std::uniform_int_distribution<int>(lo, hi)(rng)); }

// Blocks whose row butterflies e0 = x0 + x3 + x4 + x7 and e1 = x1 + x2 + x5 + x6
// sit on the edges of the range the 10-bit transform's 16-bit road admits,
// [-2048, 2047], or just past them, in batches of eight blocks:
//   0-7    the admitted extremes: all e at -2048 (DC sum -32768); e at 2047
//          in rows 0, 3, 4, 7 and -2048 in the others (F(4, 0) sum 32760);
//          e0 at 2047 and e1 at -2048 (frequency 4, sum 32760); random sides
//   8-15   the same, rotated
//   16-23  one block with every e at 2048 (its sums overflow 16 bits),
//          zero blocks
//   24-31  one block with every e at -2048 but one at -2049 (DC sum -32769,
//          where a wider 16-bit sum would wrap), zero blocks
int16_t GuardEdgeSample(std::mt19937& r, size_t i) {
    // `block` counts within a cycle of 32 blocks: with 8 blocks per macroblock and 4 macroblocks,
    // each block appears once. y and x are the row and column inside the block.
    const size_t block = i / 64 % 32, y = i % 64 / 8, x = i % 8;
    // Columns 0, 3, 4 and 7 feed e0; columns 1, 2, 5 and 6 feed e1.
    const bool e0Side = x == 0 || x == 3 || x == 4 || x == 7;
    // Column 3 (e0) and column 2 (e1) take the odd value, so three 512s and one 511 make 2047,
    // while four -512s make -2048.
    const bool oddOne = x == 2 || x == 3;  // one sample on each side
    enum Kind { kLow, kHigh, kPastHigh, kPastLow };
    Kind kind;
    // Block 18 is all 512, so each e is 2048. In block 29, only row 5's e0 side takes -513 at
    // column 3, so e0 = -2049 there and every other e stays at -2048.
    if (block == 18) {
        kind = kPastHigh;
    } else if (block == 29) {
        kind = y == 5 && e0Side ? kPastLow : kLow;
    } else if (block >= 16) {
        return 0;  // the one block past the edge decides its batch's road
    } else {
        // Blocks 0–7 cycle through the kinds 0, 1, 2, 3, 0, …. For blocks 8–15, block / 8 adds
        // one, so the cycle starts at kind 1.
        switch ((block + block / 8) % 4) {
            case 0: kind = kLow; break;
            // Rows 0, 3, 4 and 7 high, the others low. The column sums then cancel for DC and peak
            // at vertical frequency 4.
            case 1: kind = (y == 0 || y == 3 || y == 4 || y == 7) ? kHigh : kLow; break;
            case 2: kind = e0Side ? kHigh : kLow; break;
            default: kind = Uniform(r, 0, 1) ? kHigh : kLow; break;
        }
    }
    switch (kind) {
        case kLow: return -512;
        case kHigh: return int16_t(oddOne ? 511 : 512);  // 2047
        case kPastHigh: return 512;
        default: return int16_t(oddOne ? -513 : -512);  // -2049
    }
}

// The generator is reseeded per case in ForEachSimdRun, so a case's samples do not depend on the
// cases before it.
const SampleCase kSampleCases[] = {
    {"random", 8, 16, false, [](std::mt19937& r, int d, size_t) { return Uniform(r, SampleMin(d), SampleMax(d)); }},
    {"random, in place, 12 per macroblock", 12, 3, true,
     [](std::mt19937& r, int d, size_t) { return Uniform(r, SampleMin(d), SampleMax(d)); }},
    {"all minimum", 8, 1, false, [](std::mt19937&, int d, size_t) { return int16_t(SampleMin(d)); }},
    {"all maximum", 8, 1, false, [](std::mt19937&, int d, size_t) { return int16_t(SampleMax(d)); }},
    {"checkerboard of extremes", 8, 1, false,
     [](std::mt19937&, int d, size_t i) { return int16_t(((i / 8) + i) % 2 ? SampleMin(d) : SampleMax(d)); }},
    {"random extremes", 12, 4, false,
     [](std::mt19937& r, int d, size_t) { return int16_t(Uniform(r, 0, 1) ? SampleMin(d) : SampleMax(d)); }},
    {"small values", 8, 2, true, [](std::mt19937& r, int, size_t) { return Uniform(r, -3, 3); }},
    // Two-level full-swing patterns put the whole block energy into single
    // coefficients: the largest values the transforms produce.
    {"vertical stripes of extremes", 8, 1, false,
     [](std::mt19937&, int d, size_t i) { return int16_t(i % 2 ? SampleMin(d) : SampleMax(d)); }},
    {"horizontal stripes of extremes", 8, 1, true,
     [](std::mt19937&, int d, size_t i) { return int16_t((i / 8) % 2 ? SampleMin(d) : SampleMax(d)); }},
    {"hard edges of extremes", 8, 1, false,
     [](std::mt19937&, int d, size_t i) {
         // The upper-left triangle x + y < 7 is at maximum. Below it, the left half is at minimum
         // and the right half at one below maximum.
         const size_t y = i % 64 / 8, x = i % 8;
         return int16_t(x + y < 7 ? SampleMax(d) : x < 4 ? SampleMin(d) : SampleMax(d) - 1);
     }},
    {"whole 16-bit range", 8, 4, false, [](std::mt19937& r, int, size_t) { return Uniform(r, -32768, 32767); }},
    // Every sum and difference of the row pass wraps in 16 bits somewhere.
    {"16-bit extremes", 8, 4, false,
     [](std::mt19937& r, int, size_t) { return int16_t(Uniform(r, 0, 1) ? -32768 : 32767); }},
    // Aligned and misaligned blocks take different loads.
    {"random, misaligned, 12 per macroblock", 12, 3, false,
     [](std::mt19937& r, int d, size_t) { return Uniform(r, SampleMin(d), SampleMax(d)); }, true},
    {"whole 16-bit range, misaligned, in place", 8, 3, true,
     [](std::mt19937& r, int, size_t) { return Uniform(r, -32768, 32767); }, true},
    // Where the 10-bit transform leaves its 16-bit road for the 32-bit one.
    {"row butterflies at the 16-bit road's edges", 8, 4, false,
     [](std::mt19937& r, int, size_t i) { return GuardEdgeSample(r, i); }},
    // Blocks are transformed in batches: a block count that is no multiple
    // of the batch, in place, with a different worst-case pattern in each
    // block so that a block mixed up with its neighbour shows.
    {"mixed extreme patterns, in place, 12 per macroblock", 12, 5, true,
     [](std::mt19937& r, int d, size_t i) {
         const int lo = SampleMin(d), hi = SampleMax(d);
         const size_t y = i % 64 / 8, x = i % 8;
         // The pattern changes with the block index modulo 5. With 12 blocks per macroblock,
         // neighbouring blocks and macroblocks start on different patterns.
         switch (i / 64 % 5) {
             case 0: return int16_t(x % 2 ? lo : hi);
             case 1: return int16_t(y < 4 ? hi : lo);
             case 2: return int16_t((x + y) % 2 ? hi : lo);
             case 3: return int16_t(x + y < 8 ? lo : hi);
             default: return int16_t(Uniform(r, 0, 1) ? lo : hi);
         }
     }},
};

// Runs `check(variant, samples, out)` for every sample case and both SIMD
// variants of a transform.
void ForEachSimdRun(const std::vector<Variant>& simd, uint8_t scanOrder,
                    const std::function<void(const Variant&, const SampleCase&, const std::vector<int16_t>& samples,
                                             const int16_t* out)>& check,
                    const std::function<void(CForwardDCT&, const int16_t*, int16_t*, unsigned short)>& run = {}) {
    // The seed is recorded in the test report and in the trace, so that a failing run can be
    // repeated.
    const uint32_t seed = TestSeed();
    testing::Test::RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (const SampleCase& sc : kSampleCases) {
        std::mt19937 rng(seed);
        for (const Variant& v : simd) {
            if (!Runnable(v)) continue;
            SCOPED_TRACE(testing::Message() << v.name << ", " << sc.name << ", scan order " << int(scanOrder));
            // For example, 8 blocks × 16 macroblocks gives 8192 words.
            const size_t words = size_t(64) * sc.blocksPerMB * sc.mbCount;
            std::vector<int16_t> samples(words);
            // The same rng continues through both variants, so the two levels see different random
            // samples of a case.
            for (size_t i = 0; i < words; ++i) samples[i] = sc.sample(rng, v.depth, i);
            auto t = Make(v);
            Configure(*t, scanOrder, sc.blocksPerMB);
            // One sample in: blocks 2 bytes off a 16-byte boundary.
            const size_t shift = sc.misaligned ? 1 : 0;
            GuardedBuffer in(words + shift), separate(words + shift);
            std::copy(samples.begin(), samples.end(), in.data() + shift);
            int16_t* const source = in.data() + shift;
            // In place writes over the input buffer; otherwise the output goes to the separate
            // buffer at the same shift.
            int16_t* const out = (sc.inPlace ? in : separate).data() + shift;
            // A caller-supplied `run` replaces the plain call, so the quantising test can pass its
            // block types and tables.
            if (run) {
                run(*t, source, out, sc.mbCount);
            } else {
                ASSERT_EQ(t->ForwardDCT(source, out, sc.mbCount, nullptr, nullptr), kFDCTSuccess);
            }
            EXPECT_TRUE(in.GuardsIntact() && separate.GuardsIntact());
            // The check gets the untouched copy of the samples, because an in-place run has
            // overwritten `in`.
            check(v, sc, samples, out);
        }
    }
}

// Block b of a flat sample buffer, 64 words.
std::vector<int16_t> Block(const std::vector<int16_t>& s, size_t b) {
    return std::vector<int16_t>(s.begin() + 64 * b, s.begin() + 64 * (b + 1));
}

TEST(Fdct8Simd, MatchesTheReferenceAtBothLevels) {
    // Second algorithm: the reference's zig-zag output, whatever the flag.
    for (uint8_t scanOrder : {1, 0})
        ForEachSimdRun({kVariants[3], kVariants[5]}, scanOrder,
                       [](const Variant&, const SampleCase&, const std::vector<int16_t>& s, const int16_t* out) {
                           // Each block against the reference second algorithm in zig-zag order,
                           // the order the SIMD second algorithm writes under either flag.
                           for (size_t b = 0; b < s.size() / 64; ++b)
                               ASSERT_EQ(TransformBlock(kVariants[1], Block(s, b)),
                                         std::vector<int16_t>(out + 64 * b, out + 64 * (b + 1)))
                                   << "block " << b;
                       });
    // First algorithm: the reference's coefficients in zig-zag order.
    ForEachSimdRun({kVariants[2], kVariants[4]}, 1,
                   [](const Variant&, const SampleCase&, const std::vector<int16_t>& s, const int16_t* out) {
                       // Under scan order 1, the SIMD first algorithm must equal the reference
                       // first algorithm's zig-zag output.
                       for (size_t b = 0; b < s.size() / 64; ++b)
                           ASSERT_EQ(TransformBlock(kVariants[0], Block(s, b)),
                                     std::vector<int16_t>(out + 64 * b, out + 64 * (b + 1)))
                               << "block " << b;
                   });
    // First algorithm, quantising: the same coefficients divided by random
    // steps of the table its block type selects.
    std::mt19937 rng(TestSeed() + 1);
    alignas(16) float luma[64], chroma[64];
    // The lower bound of 0.5 keeps every divisor away from zero.
    std::uniform_real_distribution<float> step(0.5f, 40.0f);
    for (int i = 0; i < 64; ++i) {
        luma[i] = step(rng);
        chroma[i] = step(rng);
    }
    const FDCTStruct divisors{luma, chroma};
    // Twelve entries cover the largest blocksPerMB in the sample cases. Values from 0 to 6 give
    // some blocks type 1 and the rest other types.
    unsigned char types[12];
    for (auto& x : types) x = static_cast<unsigned char>(Uniform(rng, 0, 6));
    ForEachSimdRun(
        {kVariants[2], kVariants[4]}, 0,
        [&](const Variant&, const SampleCase& sc, const std::vector<int16_t>& s, const int16_t* out) {
            for (size_t b = 0; b < s.size() / 64; ++b) {
                const auto zz = TransformBlock(kVariants[0], Block(s, b));
                // The type is chosen by the block's place in its macroblock. Type 1 takes the luma
                // table; any other type takes chroma.
                const float* table = types[b % sc.blocksPerMB] == 1 ? luma : chroma;
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ(out[64 * b + i], QuantiseModel(zz[i], table[i]))
                        << "block " << b << ", position " << i;
            }
        },
        [&](CForwardDCT& t, const int16_t* in, int16_t* out, unsigned short n) {
            // Scan order 0 is configured for this run, so the quantiser uses these types and
            // tables.
            ASSERT_EQ(t.ForwardDCT(in, out, n, types, &divisors), kFDCTSuccess);
        });
}

TEST(Fdct10Simd, MatchesTheReferenceAtBothLevels) {
    const Variant& ref = kVariants[6];
    ForEachSimdRun({kVariants[7], kVariants[8]}, 1,
                   [&](const Variant&, const SampleCase&, const std::vector<int16_t>& s, const int16_t* out) {
                       for (size_t b = 0; b < s.size() / 64; ++b)
                           ASSERT_EQ(TransformBlock(ref, Block(s, b)),
                                     std::vector<int16_t>(out + 64 * b, out + 64 * (b + 1)))
                               << "block " << b;
                   });
    // Natural order: eight times the reference's natural order.
    ForEachSimdRun({kVariants[7], kVariants[8]}, 0,
                   [&](const Variant&, const SampleCase&, const std::vector<int16_t>& s, const int16_t* out) {
                       for (size_t b = 0; b < s.size() / 64; ++b) {
                           // The reference with a clear flag writes natural order without the
                           // factor 8; Times8 applies it with 16-bit wrap.
                           const auto F = TransformBlock(ref, Block(s, b), 0);
                           for (int i = 0; i < 64; ++i) ASSERT_EQ(out[64 * b + i], Times8(F[i])) << b << ", " << i;
                       }
                   });
}

// No reference class at 12 bits: the scalar form of the transform is the model.
TEST(Fdct12Simd, MatchesTheScalarModelAtBothLevels) {
    for (uint8_t scanOrder : {1, 0})
        ForEachSimdRun({kVariants[9], kVariants[10]}, scanOrder,
                       [&](const Variant&, const SampleCase&, const std::vector<int16_t>& s, const int16_t* out) {
                           for (size_t b = 0; b < s.size() / 64; ++b) {
                               int16_t F[64], zz[64];
                               // The scalar model's natural-order coefficients of one block, then
                               // the same coefficients in zig-zag order.
                               fdct::Wide12Block(Block(s, b).data(), F);
                               fdct::WriteZigZag(F, zz);
                               for (int i = 0; i < 64; ++i)
                                   ASSERT_EQ(out[64 * b + i], scanOrder == 1 ? zz[i] : Times8(F[i]))
                                       << b << ", " << i;
                           }
                       });
}

// Samples that are all multiples of 4 give exactly the 10-bit SIMD result of
// the quartered block, in both orders.
TEST(Fdct12, EqualsTenBitResultOfTheQuarteredBlock) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int level : {3, 4}) {
        if (level == 4 && !Level4Available()) continue;
        const Variant& v10 = kVariants[level == 3 ? 7 : 8];
        const Variant& v12 = kVariants[level == 3 ? 9 : 10];
        for (int n = 0; n < 50; ++n) {
            auto s10 = RandomSamples(rng, 64, -512, 511);
            // The first two blocks are the extremes: all -512 and all 511.
            if (n == 0) s10.assign(64, -512);
            if (n == 1) s10.assign(64, 511);
            std::vector<int16_t> s12(64);
            // Multiples of 4 within the 12-bit range: -512 gives -2048 and 511 gives 2044.
            for (int i = 0; i < 64; ++i) s12[i] = int16_t(s10[i] * 4);
            for (uint8_t scanOrder : {1, 0})
                ASSERT_EQ(TransformBlock(v12, s12, scanOrder), TransformBlock(v10, s10, scanOrder))
                    << "level " << level << ", block " << n << ", scan order " << int(scanOrder);
        }
    }
}

}  // namespace
