// SIMD 16-bit samplers of the quality resampler against the reference: the
// same outputs and the same rewritten input line, for the line lengths of
// every thin-raster profile and for short and odd lengths, with nothing
// written outside either line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resample/QualityPolyLine.h"
#include "ResampleTestUtil.h"

namespace quality_simd_test {

using namespace vog;
using resample_test::CapsForLevel;
using resample_test::QualityRecord;
using vog_test::GuardedBuffer;

using Fill = std::function<int16_t(std::mt19937&, long i)>;

// A named input fill. Its name goes into failure messages, and its function gives the sample at
// index i, drawing from the shared generator if it needs to.
struct Pattern {
    const char* name;
    Fill fill;
};

// Exactly six fills; the short-line test picks one with width % 6, so that test depends on this
// count. Three fills reach the int16_t limits, and one is a hard step at index 37.
const Pattern kPatterns[] = {
    {"random 10-bit", [](std::mt19937& g, long) { return int16_t(std::uniform_int_distribution<int>(0, 1023)(g)); }},
    {"random full range",
     [](std::mt19937& g, long) { return int16_t(std::uniform_int_distribution<int>(-32768, 32767)(g)); }},
    {"two-level 0/1023", [](std::mt19937&, long i) { return int16_t(((i / 3) & 1) ? 1023 : 0); }},
    {"alternating extremes", [](std::mt19937&, long i) { return int16_t((i & 1) ? 32767 : -32768); }},
    {"hard edge -508/507", [](std::mt19937&, long i) { return int16_t(i < 37 ? -508 : 507); }},
    {"signed random", [](std::mt19937& g, long) { return int16_t(std::uniform_int_distribution<int>(-600, 600)(g)); }},
};

// (direction, kind, luma input width): the lines of the thin-raster
// profiles, and of the 2:3 kernel.
struct Raster {
    // True for the up sampler, false for the down sampler.
    bool up;
    int32_t kind;
    // Luma input width; chroma lengths follow from it through LineLength.
    int32_t width;
};
// Four up and four down rasters covering kinds 1, 2 and 3.
const Raster kProfileRasters[] = {
    {true, 1, 1440}, {true, 3, 960}, {true, 2, 1280}, {true, 1, 960},
    {false, 1, 1920}, {false, 1, 1280}, {false, 3, 1280}, {false, 2, 1920},
};

// Runs one sampler on identical lines through both classes and requires equal outputs, equally
// rewritten inputs, and intact guards on the optimised side.
void CompareOne(bool up, int32_t kind, int32_t width, long component, int32_t offsetInput, const Pattern& pattern,
                std::mt19937& rng) {
    ICodecResampleData_t d = QualityRecord(up, width, 0, kind, 16);
    // Overrides the record's input offset, so both offsets 0 and 1 can be tested.
    d.offsetInput = offsetInput;
    CBaseQualityPolyLine ref;
    COptQualityPolyLine opt;
    ref.SetResamplerParameters(&d);
    opt.SetResamplerParameters(&d);
    const long n = CResampler::LineLength(width, component);
    // The bank is taken from the reference object and handed to both calls, so only the arithmetic
    // differs between them.
    const FILTERBANK* bank = up ? ref.UpBank(component) : ref.DownBank(component);
    const long outputs = quality::OutputCount(n, *bank);

    GuardedBuffer<int16_t> inRef{size_t(n)}, inOpt{size_t(n)};
    // Each index calls fill once and stores the result in both lines, so the two inputs match
    // however many values the generator yields.
    for (long i = 0; i < n; ++i) inRef[size_t(i)] = inOpt[size_t(i)] = pattern.fill(rng, i);
    // Prefilled with 0x7777, so an output position one class leaves unwritten shows up as a
    // mismatch.
    GuardedBuffer<int16_t> outRef(size_t(outputs), int16_t(0x7777)), outOpt(size_t(outputs), int16_t(0x7777));
    const DF_FilterType_t k = DF_FilterType_t(kind);
    if (up) {
        ASSERT_EQ(0, ref.PolyPhaseUpSampler(inRef.data(), outRef.data(), component, bank, k));
        ASSERT_EQ(0, opt.PolyPhaseUpSampler(inOpt.data(), outOpt.data(), component, bank, k));
    } else {
        ASSERT_EQ(0, ref.PolyPhaseDownSampler(inRef.data(), outRef.data(), component, bank, k));
        ASSERT_EQ(0, opt.PolyPhaseDownSampler(inOpt.data(), outOpt.data(), component, bank, k));
    }
    const std::string where = std::string(up ? "up" : "down") + " kind " + std::to_string(kind) + " width " +
                              std::to_string(width) + " component " + std::to_string(component) + " offset " +
                              std::to_string(offsetInput) + " " + pattern.name;
    // Input lines are compared too, since the samplers rewrite their input line and both classes
    // must rewrite it alike.
    ASSERT_EQ(inRef.Copy(), inOpt.Copy()) << where;
    ASSERT_EQ(outRef.Copy(), outOpt.Copy()) << where;
    ASSERT_TRUE(inOpt.GuardsIntact()) << where;
    ASSERT_TRUE(outOpt.GuardsIntact()) << where;
}

TEST(QualitySimd, EqualsTheReferenceOnProfileLines) {
    const uint32_t seed = vog_test::TestSeed();
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(CapsForLevel(level));
        SCOPED_TRACE("SIMD level " + std::to_string(level));
        // Reseeded for each level, so every SIMD level sees the same sequence of lines.
        std::mt19937 rng(seed);
        for (const Raster& r : kProfileRasters)
            for (long component : {1L, 2L, 3L})
                for (const Pattern& p : kPatterns) CompareOne(r.up, r.kind, r.width, component, 1, p, rng);
    }
}

// Any line length: the kernels' edge handling at both ends, windows that
// cover the whole line, a trailing odd period.
TEST(QualitySimd, EqualsTheReferenceOnShortAndOddLines) {
    const uint32_t seed = vog_test::TestSeed();
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(CapsForLevel(level));
        SCOPED_TRACE("SIMD level " + std::to_string(level));
        std::mt19937 rng(seed);
        for (bool up : {true, false})
            for (int32_t kind : {1, 2, 3})
                for (int32_t width = 2; width <= 140; ++width)
                    for (int32_t offset : {0, 1})
                        CompareOne(up, kind, width, 1, offset, kPatterns[width % 6], rng);
    }
}

// Lines that end exactly where their heap blocks end: the sanitizer run
// catches any load or store past either line.
TEST(QualitySimd, StaysInsideExactlySizedLines) {
    // Plain vectors of exact size with no guards; overruns are left to the sanitizer build. Return
    // statuses are not checked here, only the outputs against the reference.
    std::mt19937 rng(vog_test::TestSeed());
    for (const Raster& r : kProfileRasters) {
        for (long component : {1L, 2L}) {
            ICodecResampleData_t d = QualityRecord(r.up, r.width, 0, r.kind, 16);
            COptQualityPolyLine opt;
            CBaseQualityPolyLine ref;
            opt.SetResamplerParameters(&d);
            ref.SetResamplerParameters(&d);
            const long n = CResampler::LineLength(r.width, component);
            const FILTERBANK* bank = r.up ? ref.UpBank(component) : ref.DownBank(component);
            const size_t outputs = size_t(quality::OutputCount(n, *bank));
            std::vector<int16_t> in(static_cast<size_t>(n));
            for (long i = 0; i < n; ++i) in[size_t(i)] = kPatterns[0].fill(rng, i);
            std::vector<int16_t> inRef = in;
            std::vector<int16_t> out(outputs), outRef(outputs);
            const DF_FilterType_t k = DF_FilterType_t(r.kind);
            if (r.up) {
                opt.PolyPhaseUpSampler(in.data(), out.data(), component, bank, k);
                ref.PolyPhaseUpSampler(inRef.data(), outRef.data(), component, bank, k);
            } else {
                opt.PolyPhaseDownSampler(in.data(), out.data(), component, bank, k);
                ref.PolyPhaseDownSampler(inRef.data(), outRef.data(), component, bank, k);
            }
            EXPECT_EQ(outRef, out) << r.width << " component " << component;
        }
    }
}

// Raster kind 4 has no SIMD kernel: it takes the reference arithmetic.
TEST(QualitySimd, OtherKindsTakeTheReferenceArithmetic) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    // Kind 4 is tried once each way: up from a width of 320 and down from a width of 1280.
    for (bool up : {true, false}) CompareOne(up, 4, up ? 320 : 1280, 1, 1, kPatterns[0], rng);
}

}  // namespace
