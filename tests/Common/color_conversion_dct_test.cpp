// DCT-domain RGB/YCbCr transform: neutral chroma, clamps and flags,
// skipped macroblocks, and the SIMD form against the reference and its own
// rounding rule.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"

namespace color_conversion_dct_test {

using namespace vog;
using namespace vog::dctcolor;

using vog_test::TestSeed;

// Coefficients of whole macroblocks with guard words on both sides.
class Macroblocks {
public:
    // The guard words on each side hold kPattern and are never handed out by data(), so a
    // converter that writes one word before or after the coefficients is caught by GuardsIntact.
    static constexpr size_t kGuard = 24;
    static constexpr int16_t kPattern = 0x5AA5;

    // words_ is declared before storage_, so it is already set when storage_ is sized to the
    // coefficients plus both guards, all initialised to kPattern.
    explicit Macroblocks(size_t count) : words_(count * kCoefficientsPerMB), storage_(words_ + 2 * kGuard, kPattern) {}
    short* data() { return storage_.data() + kGuard; }
    // Addresses one coefficient by macroblock, area 0..3, component 0..2 and index 0..63, placed
    // by ComponentOffset within each run of kCoefficientsPerMB words.
    short& at(size_t mb, int area, int component, int i) {
        return data()[mb * kCoefficientsPerMB + ComponentOffset(area, component) + i];
    }
    void Fill(short v) { std::fill(data(), data() + words_, v); }
    // Returns only the coefficient words, without the guards, so whole buffers can be compared at
    // once.
    std::vector<short> Copy() const { return {storage_.begin() + kGuard, storage_.end() - kGuard}; }
    // The vector must hold no more than count * kCoefficientsPerMB words; its length is not
    // checked.
    void Assign(const std::vector<short>& v) { std::copy(v.begin(), v.end(), data()); }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (storage_[i] != kPattern || storage_[storage_.size() - 1 - i] != kPattern) return false;
        return true;
    }

private:
    size_t words_;
    std::vector<short> storage_;
};

struct Form {
    const char* name;
    // Builds a new converter on each call, so no state carries over between test calls.
    std::function<std::unique_ptr<ColorConversionDCT>()> make;
};
// Each behaviour test runs on every entry; without level 4 the last entry builds level 3 again and
// repeats the second.
const Form kForms[] = {
    {"reference", [] { return std::unique_ptr<ColorConversionDCT>(new BaseColorConversionDCT); }},
    {"SIMD level 3", [] { return std::unique_ptr<ColorConversionDCT>(new OptColorConversionDCT(3)); }},
    {"SIMD level 4 (3 without SSE4.1)",
     [] { return std::unique_ptr<ColorConversionDCT>(new OptColorConversionDCT(vog_test::Level4Available() ? 4 : 3)); }},
};

// ---- behaviour of both forms -----------------------------------------------

TEST(ColorConversionDct, NeutralChromaGivesEqualRgb) {
    // Luma is drawn only within kMin..kMax, so the inverse has nothing to clamp and R, G and B
    // must each equal Y exactly.
    std::mt19937 rng(TestSeed());
    std::uniform_int_distribution<int> luma(kMin, kMax);
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.name);
        Macroblocks mbs(2);
        // Filling with 0 before writing luma leaves Cb and Cr at 0 everywhere, which is neutral
        // chroma.
        mbs.Fill(0);
        for (int mb = 0; mb < 2; ++mb)
            for (int area = 0; area < 4; ++area)
                for (int i = 0; i < 64; ++i) mbs.at(mb, area, 0, i) = short(luma(rng));
        const auto ycc = mbs.Copy();
        const _zelBool flags[2] = {1, 1};
        // Converted in place, with both macroblocks flagged so that neither is skipped.
        f.make()->YCbCr2RGB_dec(mbs.data(), mbs.data(), 2, flags);
        for (size_t mb = 0; mb < 2; ++mb)
            for (int area = 0; area < 4; ++area)
                for (int i = 0; i < 64; ++i) {
                    const short y = ycc[mb * kCoefficientsPerMB + ComponentOffset(area, 0) + i];
                    ASSERT_EQ(mbs.at(mb, area, 0, i), y);
                    ASSERT_EQ(mbs.at(mb, area, 1, i), y);
                    ASSERT_EQ(mbs.at(mb, area, 2, i), y);
                }
        EXPECT_TRUE(mbs.GuardsIntact());
    }
}

// One position of the second macroblock carries (R, G, B); everything else
// is 0. The first macroblock must stay unflagged.
TEST(ColorConversionDct, ForwardRoundsClampsAndFlags) {
    // Each case gives the R, G, B input, the expected Y, Cb and Cr, and the expected flag of the
    // second macroblock; for R 1 the trailing values show Cr 0.51 rounding to 1 while 0.21 and
    // -0.12 round to 0.
    struct Case {
        int r, g, b;
        int y, cb, cr;
        _zelBool flag;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 1, 0},                                  // 0.21, -0.12, 0.51
        {4096, 4096, 4096, kMax, 0, 0, 1},                      // Y exactly 4096
        {-4096, -4096, -4096, kMin, 0, 0, 0},                   // Y exactly -4096 passes
        {0, 0, 8100, 585, kMax, -380, 1},                       // Cb 4142.45
        {0, 0, 8000, 578, 4091, -375, 0},                       // Cb 4091.3
        {32767, 32767, 32767, kMax, 0, 0, 1},                   // far out of range
        {-32768, -32768, -32768, kMin, 0, 0, 1},
        {-32768, 32767, -32768, kMax, -4096, -4096, 1},         // Y 14103.3, both chroma far below
    };
    for (const Form& f : kForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << f.name << ": R " << c.r << ", G " << c.g << ", B " << c.b);
            Macroblocks in(2), out(2);
            in.Fill(0);
            // -1 marks every output word as unwritten; the whole-buffer check below then shows
            // that the converter wrote 0 for each all-zero position.
            out.Fill(-1);
            in.at(1, 3, 0, 37) = short(c.r);
            in.at(1, 3, 1, 37) = short(c.g);
            in.at(1, 3, 2, 37) = short(c.b);
            // 7 is neither 0 nor 1, so both flags must be written: the all-zero first macroblock
            // to 0, and the second to 1 only when a component was clamped.
            _zelBool flags[2] = {7, 7};
            f.make()->RGB2YCbCr_enc(in.data(), out.data(), 2, flags);
            EXPECT_EQ(out.at(1, 3, 0, 37), c.y);
            EXPECT_EQ(out.at(1, 3, 1, 37), c.cb);
            EXPECT_EQ(out.at(1, 3, 2, 37), c.cr);
            EXPECT_EQ(flags[0], 0);
            EXPECT_EQ(flags[1], c.flag);
            // Clears the one tested position so that the rest of the output can be compared with
            // zeros in a single check.
            out.at(1, 3, 0, 37) = out.at(1, 3, 1, 37) = out.at(1, 3, 2, 37) = 0;
            EXPECT_EQ(out.Copy(), std::vector<short>(2 * kCoefficientsPerMB, 0));
            EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());
        }
    }
}

TEST(ColorConversionDct, InverseLeavesUnflaggedMacroblocksAlone) {
    std::mt19937 rng(TestSeed());
    std::uniform_int_distribution<int> coef(-3000, 3000);
    std::vector<short> ycc(3 * kCoefficientsPerMB);
    for (auto& x : ycc) x = short(coef(rng));
    // -5 counts as flagged: the loop below treats macroblock 2 like macroblock 0 and only
    // macroblock 1, flagged 0, as skipped.
    const _zelBool flags[3] = {1, 0, -5};
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.name);
        Macroblocks in(3), out(3), inPlace(3);
        in.Assign(ycc);
        inPlace.Assign(ycc);
        // 123 shows which output words a skipped macroblock leaves untouched.
        out.Fill(123);
        f.make()->YCbCr2RGB_dec(in.data(), out.data(), 3, flags);
        // The same conversion in place, so that reading and writing one buffer must give the same
        // result as separate buffers.
        f.make()->YCbCr2RGB_dec(inPlace.data(), inPlace.data(), 3, flags);
        const auto separate = out.Copy(), together = inPlace.Copy();
        for (size_t i = 0; i < 3 * kCoefficientsPerMB; ++i) {
            const size_t mb = i / kCoefficientsPerMB;
            // A skipped macroblock is not copied across: the separate output keeps 123, and in
            // place the input words stay as they were.
            if (mb == 1) {
                ASSERT_EQ(separate[i], 123) << i;
                ASSERT_EQ(together[i], ycc[i]) << i;
            } else {
                ASSERT_EQ(separate[i], together[i]) << i;
            }
        }
        // The separate-buffer call must not modify its input.
        EXPECT_EQ(in.Copy(), ycc);
        EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact() && inPlace.GuardsIntact());
    }
}

TEST(ColorConversionDct, NoMacroblocksOrNoBuffersWriteNothing) {
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.name);
        auto t = f.make();
        Macroblocks in(1), out(1);
        // out holds -9 throughout and flags[0] holds 7, so if both are unchanged after every call
        // below, no call wrote anything.
        in.Fill(1000);
        out.Fill(-9);
        _zelBool flags[1] = {7};
        // Zero macroblocks with valid buffers come first; each call after that passes one null
        // pointer with a count of 1.
        t->RGB2YCbCr_enc(in.data(), out.data(), 0, flags);
        t->YCbCr2RGB_dec(in.data(), out.data(), 0, flags);
        t->RGB2YCbCr_enc(in.data(), out.data(), 1, nullptr);
        t->RGB2YCbCr_enc(nullptr, out.data(), 1, flags);
        t->RGB2YCbCr_enc(in.data(), nullptr, 1, flags);
        t->YCbCr2RGB_dec(in.data(), out.data(), 1, nullptr);
        t->YCbCr2RGB_dec(nullptr, out.data(), 1, flags);
        EXPECT_EQ(flags[0], 7);
        EXPECT_EQ(out.Copy(), std::vector<short>(kCoefficientsPerMB, -9));
        EXPECT_TRUE(out.GuardsIntact());
    }
}

// ---- SIMD against the reference ---------------------------------------------

// Exact results as numerators over 16384, and the two rounding rules.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
// FloorDiv rounds toward negative infinity for a positive divisor, e.g. FloorDiv(-3, 2) = -((3 +
// 1) / 2) = -2; adding kRound before it sends an exact half upward, so numerator -8192 (minus one
// half) gives FloorDiv(0, kOne) = 0.
int64_t RoundUp(int64_t n) { return FloorDiv(n + kRound, kOne); }  // halves up
// Rounds halves away from zero: numerator -8192 gives -((8192 + 8192) / kOne) = -1 where RoundUp
// gives 0; positive halves go up under both rules, so the two differ only at negative exact
// halves.
int64_t RoundAway(int64_t n) { return n >= 0 ? (n + kRound) / kOne : -((-n + kRound) / kOne); }
// The second remainder keeps the result within 0..kOne-1 for negative n, because % in C++ keeps
// the sign of n.
bool IsHalf(int64_t n) { return ((n % kOne) + kOne) % kOne == kRound; }
// Sets clipped when v lies outside kMin..kMax but never clears it, so one flag gathers every clamp
// until the caller resets it.
int64_t ClampModel(int64_t v, bool& clipped) {
    if (v < kMin || v > kMax) clipped = true;
    return v < kMin ? kMin : v > kMax ? kMax : v;
}

// Per position: the expected outputs of both forms and whether they may differ.
struct Expected {
    // The expected value of each component under the SIMD rule and under the reference rule, and
    // whether its exact numerator lies halfway between two integers, the only case where the two
    // may differ.
    int64_t simd[3], reference[3];
    bool half[3];
};

// Computes the three exact numerators from R, G and B and rounds each both ways; the two forms
// keep separate clip flags because a half just outside the clamp range, such as kMin minus one
// half, clips under one rule only.
Expected Forward(int64_t r, int64_t g, int64_t b, bool& simdClipped, bool& refClipped) {
    const int64_t n[3] = {kYR * r + kYG * g + kYB * b, kCbR * r + kCbG * g + kCbB * b,
                          kCrR * r + kCrG * g + kCrB * b};
    Expected e;
    for (int c = 0; c < 3; ++c) {
        e.simd[c] = ClampModel(RoundUp(n[c]), simdClipped);
        e.reference[c] = ClampModel(RoundAway(n[c]), refClipped);
        e.half[c] = IsHalf(n[c]);
    }
    return e;
}

Expected Inverse(int64_t y, int64_t cb, int64_t cr) {
    // The inverse sets no flags, so its clamp record is discarded.
    bool unused = false;
    // Only R, B and the G term carry fractions; G is Y minus that term, and kOne * y is a whole
    // multiple, so whether G lies halfway depends on nT alone.
    const int64_t nR = kOne * y + kRCr * cr, nB = kOne * y + kBCb * cb, nT = kGCb * cb + kGCr * cr;
    Expected e;
    e.simd[0] = ClampModel(RoundUp(nR), unused);
    // Rounding the term up and then subtracting rounds G's halves down: y 10 with nT 8192 (0.5)
    // gives 10 - 1 = 9, while the reference rounds 9.5 away from zero to 10.
    e.simd[1] = ClampModel(y - RoundUp(nT), unused);  // G rounds its halves down
    e.simd[2] = ClampModel(RoundUp(nB), unused);
    e.reference[0] = ClampModel(RoundAway(nR), unused);
    e.reference[1] = ClampModel(RoundAway(kOne * y - nT), unused);
    e.reference[2] = ClampModel(RoundAway(nB), unused);
    e.half[0] = IsHalf(nR);
    e.half[1] = IsHalf(nT);
    e.half[2] = IsHalf(nB);
    return e;
}

// x with (k x + rest) = 8192 mod 16384, k odd: an input that puts one result
// exactly halfway between two integers.
short SolveHalf(int k, int64_t rest) {
    // Finds the inverse of k modulo kOne by trial, which exists because k is odd; both remainders
    // are accepted because a negative k gives a negative remainder.
    int inverse = 1;
    while ((int64_t(k) * inverse) % kOne != 1 && (int64_t(k) * inverse) % kOne != 1 - kOne) ++inverse;
    // x = (kRound - rest) * inverse mod kOne, moved into 0..kOne-1, so that k x + rest is
    // congruent to kRound.
    const int64_t x = ((kRound - rest) % kOne * inverse % kOne + kOne) % kOne;
    // Moving the upper half down by kOne keeps x within short and leaves its residue unchanged.
    return short(x >= kOne / 2 ? x - kOne : x);  // -8192 .. 8191
}

struct SimdCase {
    const char* name;
    // The number of macroblocks, and whether the SIMD form writes into its own input.
    unsigned short mbCount;
    bool inPlace;
    // Fills the three components of one position (forward: R, G, B; inverse: Y, Cb, Cr).
    std::function<void(std::mt19937&, bool forward, short v[3])> position;
};

int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// The ranges grow from ordinary values to the whole 16-bit range, so sums far outside the clamp
// range are reached; the last case places exact halves.
const SimdCase kSimdCases[] = {
    {"picture-like values", 3, false,
     [](std::mt19937& r, bool, short v[3]) {
         for (int c = 0; c < 3; ++c) v[c] = short(Uniform(r, -2000, 2000));
     }},
    {"values around the clamp, in place", 4, true,
     [](std::mt19937& r, bool, short v[3]) {
         for (int c = 0; c < 3; ++c) v[c] = short(Uniform(r, -6000, 6000));
     }},
    {"16-bit extremes", 2, false,
     [](std::mt19937& r, bool, short v[3]) {
         for (int c = 0; c < 3; ++c) v[c] = short(Uniform(r, 0, 1) ? -32768 : 32767);
     }},
    {"whole 16-bit range", 2, true,
     [](std::mt19937& r, bool, short v[3]) {
         for (int c = 0; c < 3; ++c) v[c] = short(Uniform(r, -32768, 32767));
     }},
    {"exact halves", 3, false,
     [](std::mt19937& r, bool forward, short v[3]) {
         for (int c = 0; c < 3; ++c) v[c] = short(Uniform(r, -3000, 3000));
         // Picks one of the three outputs and solves one input so that this output's numerator
         // lies exactly halfway.
         const int which = Uniform(r, 0, 2);
         if (forward) {
             if (which == 0) v[0] = SolveHalf(kYR, int64_t(kYG) * v[1] + int64_t(kYB) * v[2]);   // Y
             if (which == 1) v[2] = SolveHalf(kCbB, int64_t(kCbR) * v[0] + int64_t(kCbG) * v[1]);  // Cb
             if (which == 2) v[0] = SolveHalf(kCrR, int64_t(kCrG) * v[1] + int64_t(kCrB) * v[2]);  // Cr
         } else {
             if (which == 0) v[2] = short(Uniform(r, 0, 1) ? 4096 : -4096);  // R: 25226 Cr / 16384 = x.5
             // Y adds a whole multiple to G, so only Cb and Cr decide its fraction, and Cr is
             // solved against the drawn Cb.
             if (which == 1) v[2] = SolveHalf(kGCr, int64_t(kGCb) * v[1]);   // G
             if (which == 2) v[1] = short(Uniform(r, 0, 1) ? 2048 : -2048);  // B: 29724 Cb / 16384 = x.5
         }
     }},
};

// Level 4 has its own inverse; the forward form is the same at both levels.
TEST(OptColorConversionDct, MatchesTheReferenceExceptAtHalves) {
    // The seed goes into the test record and the trace, so a failure can be rerun with the same
    // inputs.
    const uint32_t seed = TestSeed();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (int level : vog_test::SimdLevels()) {
        SCOPED_TRACE(testing::Message() << "SIMD level " << level);
        size_t halvesSeen = 0;
        for (const SimdCase& sc : kSimdCases) {
            for (bool forward : {true, false}) {
                SCOPED_TRACE(testing::Message() << sc.name << (forward ? ", forward" : ", inverse"));
                // Reseeded for every case and direction, so each pass draws a sequence that
                // depends only on the seed.
                std::mt19937 rng(seed);
                const size_t words = sc.mbCount * kCoefficientsPerMB;
                Macroblocks input(sc.mbCount);
                for (size_t mb = 0; mb < sc.mbCount; ++mb)
                    for (int area = 0; area < 4; ++area)
                        for (int i = 0; i < 64; ++i) {
                            short v[3];
                            sc.position(rng, forward, v);
                            for (int c = 0; c < 3; ++c) input.at(mb, area, c, i) = v[c];
                        }
                std::vector<_zelBool> flags(sc.mbCount);
                // Forward flags start at 9, so the converter must overwrite each one with 0 or 1;
                // inverse flags are 0 or 1 at random, which mixes skipped and converted
                // macroblocks.
                for (auto& f : flags) f = forward ? 9 : Uniform(rng, 0, 1);
                // Each form gets its own copy because the forward calls overwrite the flags.
                std::vector<_zelBool> simdFlags = flags, refFlags = flags;

                const auto source = input.Copy();
                Macroblocks simdIn(sc.mbCount), simdOut(sc.mbCount), refOut(sc.mbCount);
                // The SIMD form works on a copy, so an in-place run cannot change the input that
                // the reference reads.
                simdIn.Assign(source);
                // 77 marks words that no call wrote, which a skipped macroblock must leave behind.
                simdOut.Fill(77);
                refOut.Fill(77);
                Macroblocks& simdDst = sc.inPlace ? simdIn : simdOut;
                OptColorConversionDCT simd(level);
                BaseColorConversionDCT ref;
                if (forward) {
                    simd.RGB2YCbCr_enc(simdIn.data(), simdDst.data(), sc.mbCount, simdFlags.data());
                    ref.RGB2YCbCr_enc(input.data(), refOut.data(), sc.mbCount, refFlags.data());
                } else {
                    simd.YCbCr2RGB_dec(simdIn.data(), simdDst.data(), sc.mbCount, simdFlags.data());
                    ref.YCbCr2RGB_dec(input.data(), refOut.data(), sc.mbCount, refFlags.data());
                }
                ASSERT_TRUE(simdIn.GuardsIntact() && simdOut.GuardsIntact() && refOut.GuardsIntact());
                const auto simdResult = simdDst.Copy(), refResult = refOut.Copy();
                ASSERT_EQ(simdResult.size(), words);

                for (size_t mb = 0; mb < sc.mbCount; ++mb) {
                    // Clip flags are reset for each macroblock because each macroblock's flag
                    // reports only its own clamps.
                    bool simdClipped = false, refClipped = false;
                    for (int area = 0; area < 4; ++area)
                        for (int i = 0; i < 64; ++i) {
                            size_t at[3];
                            for (int c = 0; c < 3; ++c) at[c] = mb * kCoefficientsPerMB + ComponentOffset(area, c) + i;
                            const int64_t a = source[at[0]], b = source[at[1]], c3 = source[at[2]];
                            // Skipped macroblock: in place the SIMD buffer still holds the source,
                            // and otherwise both outputs keep 77.
                            if (!forward && flags[mb] == 0) {
                                for (int c = 0; c < 3; ++c) {
                                    ASSERT_EQ(simdResult[at[c]], sc.inPlace ? source[at[c]] : 77);
                                    ASSERT_EQ(refResult[at[c]], 77);
                                }
                                continue;
                            }
                            const Expected e = forward ? Forward(a, b, c3, simdClipped, refClipped) : Inverse(a, b, c3);
                            for (int c = 0; c < 3; ++c) {
                                SCOPED_TRACE(testing::Message() << "macroblock " << mb << ", area " << area
                                                                << ", index " << i << ", component " << c);
                                // Each form must match its own rounding model exactly; the two may
                                // differ from each other only where the numerator is an exact
                                // half.
                                ASSERT_EQ(simdResult[at[c]], e.simd[c]);
                                ASSERT_EQ(refResult[at[c]], e.reference[c]);
                                if (e.half[c])
                                    ++halvesSeen;
                                else
                                    ASSERT_EQ(simdResult[at[c]], refResult[at[c]]);
                            }
                        }
                    if (forward) {
                        // The forward flag is 1 when any component of any position in the
                        // macroblock was clamped.
                        EXPECT_EQ(simdFlags[mb], simdClipped ? 1 : 0) << mb;
                        EXPECT_EQ(refFlags[mb], refClipped ? 1 : 0) << mb;
                    } else {
                        // The inverse leaves the flags as they were given.
                        EXPECT_EQ(simdFlags[mb], flags[mb]);
                    }
                }
            }
        }
        // halvesSeen sums over all cases and both directions of one level.
        EXPECT_GT(halvesSeen, 100u);  // the rounding rules were exercised
    }
}

}  // namespace
