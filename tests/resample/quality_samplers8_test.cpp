// The quality resampler's samplers for 8-bit lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resample/QualityPolyLine.h"
#include "ResampleTestUtil.h"

namespace quality_samplers8_test {

using namespace vog;
using resample_test::QualityRecord;

// The six 8-bit entry points under test: the general up and down samplers, which take their bank
// from the resampler, and the fixed 4:1, 1:4, 2:1 and 1:2 filters. Failure messages print these
// values as integers, kUp as 0 through kUp2 as 5.
enum Sampler { kUp, kDown, kDown4, kUp4, kDown2, kUp2 };

// Runs a sampler on a line of n samples (the resampler's luma width) and
// returns its outputs.
std::vector<uint8_t> Sample(CBaseQualityPolyLine& r, Sampler s, const std::vector<uint8_t>& line, int32_t kind = 1) {
    // Every sampler, down ones included, runs under an up record whose input width is the line
    // length, so the bank limits and work-block checks apply to this line.
    ICodecResampleData_t d = QualityRecord(true, int32_t(line.size()), 0, kind, 16);
    r.SetResamplerParameters(&d);
    std::vector<uint8_t> in = line;
    const long n = long(line.size());
    size_t count = 0;
    switch (s) {
        // Output counts: the general samplers take theirs from the bank. The fixed 4:1 rounds up
        // (n = 5 gives 2), the fixed 2:1 truncates (n = 5 gives 2), and the up filters multiply.
        case kUp: count = size_t(quality::OutputCount(n, *r.UpBank(1))); break;
        case kDown: count = size_t(quality::OutputCount(n, *r.DownBank(1))); break;
        case kDown4: count = size_t((n + 3) / 4); break;
        case kUp4: count = size_t(4 * n); break;
        case kDown2: count = size_t(n / 2); break;
        case kUp2: count = size_t(2 * n); break;
    }
    // Prefilled with 0xEE and guarded at both ends, so GuardsIntact fails on any write past the
    // count outputs.
    vog_test::GuardedBuffer<uint8_t> out(count, 0xEE);
    int32_t status = -1;
    switch (s) {
        case kUp:
            // This sampler takes int8_t pointers, so the unsigned lines are reinterpreted rather
            // than converted.
            status = r.PolyPhaseUcharUpSampler(reinterpret_cast<int8_t*>(in.data()), reinterpret_cast<int8_t*>(out.data()),
                                               1, r.UpBank(1), DF_FilterType_t(kind));
            break;
        case kDown: status = r.PolyPhaseUcharDownSampler(in.data(), out.data(), 1, r.DownBank(1), DF_FilterType_t(kind)); break;
        case kDown4:
            status = r.PolyPhaseUcharDownSampler4_1(in.data(), out.data(), 1, &CResampler::m_PreFilter1280_320P,
                                                    DF_FILTER_320_1280);
            break;
        case kUp4:
            status = r.PolyPhaseUcharUpSampler4_1(in.data(), out.data(), 1, &CResampler::m_PostFilter320_1280P,
                                                  DF_FILTER_320_1280);
            break;
        // The 2:1 filters are called with a null bank, since their taps are the fixed formulas
        // checked below.
        case kDown2: status = r.PolyPhaseUcharDownSampler2_1(in.data(), out.data(), 1, nullptr, DF_FILTER_320_1280); break;
        case kUp2: status = r.PolyPhaseUcharUpSampler2_1(in.data(), out.data(), 1, nullptr, DF_FILTER_320_1280); break;
    }
    // Zero is the success status; any refusal here means the line or record did not suit the
    // sampler.
    EXPECT_EQ(0, status);
    EXPECT_TRUE(out.GuardsIntact()) << "sampler " << s;
    EXPECT_EQ(line, in) << "the input line is not modified";
    return out.Copy();
}

TEST(QualitySamplers8, ConstantLines) {
    const struct {
        Sampler sampler;
        int value, expected;
    } cases[] = {
        {kUp, 128, 128},   {kDown, 128, 128},   {kDown4, 128, 128}, {kUp4, 128, 128}, {kDown2, 128, 128},
        {kUp2, 128, 128},  {kUp, 0, 1},         {kDown, 0, 1},      {kDown4, 0, 0},   {kUp4, 0, 0},
        {kDown2, 0, 0},    {kUp2, 0, 0},        {kUp, 255, 254},    {kDown, 255, 255}, {kDown4, 255, 255},
        {kUp4, 255, 255},  {kDown2, 255, 255},  {kUp2, 255, 255},
    };
    // Pass 0 runs the reference class and pass 1 runs the optimised class through the same base
    // reference, against one table.
    for (int cls = 0; cls < 2; ++cls) {
        for (const auto& c : cases) {
            // Both objects are built fresh for each case, so no configuration carries over between
            // cases.
            COptQualityPolyLine opt;
            CBaseQualityPolyLine base;
            CBaseQualityPolyLine& r = cls == 0 ? base : opt;
            // A flat line of 1440 codes. The table expects flat outputs, except that the general
            // samplers give 1 for 0, and the up sampler gives 254 for 255.
            const std::vector<uint8_t> out = Sample(r, c.sampler, std::vector<uint8_t>(1440, uint8_t(c.value)));
            EXPECT_EQ(std::vector<uint8_t>(out.size(), uint8_t(c.expected)), out)
                << "sampler " << c.sampler << " value " << c.value;
        }
    }
}

// The fixed filters against their formulas, ends included.
TEST(QualitySamplers8, FixedFiltersFollowTheirFormulas) {
    // The random line is seeded from the test seed, so a failure can be reproduced with that seed.
    std::mt19937 rng(vog_test::TestSeed());
    std::uniform_int_distribution<int> v(0, 255);
    std::vector<uint8_t> line(96);
    for (auto& x : line) x = uint8_t(v(rng));
    const long n = long(line.size());
    // Indexes past either end read the nearest end sample, which is how the formulas below also
    // cover the first and last outputs.
    auto s = [&](long i) { return int(line[size_t(i < 0 ? 0 : i >= n ? n - 1 : i)]); };
    auto byte = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    CBaseQualityPolyLine r;
    const std::vector<uint8_t> down = Sample(r, kDown2, line);
    for (long i = 0; i < n / 2; ++i) {
        const long c = 2 * i;
        // The taps total 706 + 2·503 + 2·160 + 2·8 = 2048, so adding 1024 and shifting right by 11
        // rounds to nearest. Output i is centred on input 2i.
        const int acc = 706 * s(c) + 503 * (s(c - 1) + s(c + 1)) + 160 * (s(c - 2) + s(c + 2)) + 8 * (s(c - 3) + s(c + 3));
        ASSERT_EQ(byte((acc + 1024) >> 11), down[size_t(i)]) << i;
    }
    const std::vector<uint8_t> up = Sample(r, kUp2, line);
    for (long i = 0; i < n; ++i) {
        // Even outputs copy the phase centred on input i, with weights 844 + 2·90 = 1024. Odd
        // outputs lie halfway, with weights 2·527 − 2·15 = 1024. Both round by adding 512 and
        // shifting right by 10.
        ASSERT_EQ(byte((844 * s(i) + 90 * (s(i - 1) + s(i + 1)) + 512) >> 10), up[size_t(2 * i)]) << i;
        ASSERT_EQ(byte((527 * (s(i) + s(i + 1)) - 15 * (s(i - 1) + s(i + 2)) + 512) >> 10), up[size_t(2 * i + 1)]) << i;
    }
    // 1:4 interpolates at j + p/4 from the inputs j - 1 .. j + 2.
    const std::vector<uint8_t> up4 = Sample(r, kUp4, line);
    // Each phase sums to 512. For example, −23 + 413 + 131 − 9 = 512, hence the rounding by 256
    // and the shift right by 9. Phase 0 is symmetric about j, and phase 2 is symmetric about j +
    // ½.
    const int taps[4][4] = {{23, 466, 23, 0}, {-23, 413, 131, -9}, {-23, 279, 279, -23}, {-9, 131, 413, -23}};
    for (long j = 0; j < n; ++j)
        for (int p = 0; p < 4; ++p) {
            const int acc = taps[p][0] * s(j - 1) + taps[p][1] * s(j) + taps[p][2] * s(j + 1) + taps[p][3] * s(j + 2);
            ASSERT_EQ(byte((acc + 256) >> 9), up4[size_t(4 * j + p)]) << j << "/" << p;
        }
}

// The general samplers match the 16-bit samplers reduced to 8 bits.
TEST(QualitySamplers8, GeneralSamplersMatchTheSixteenBitArithmetic) {
    std::mt19937 rng(vog_test::TestSeed());
    // Codes 0 and 255 meet the 16-bit input clamp, which the 8-bit mapping lacks.
    std::uniform_int_distribution<int> v(1, 254);
    for (int32_t kind : {1, 2, 3}) {
        // Kind 2 is fed a 1920-sample line and the other kinds 1440.
        std::vector<uint8_t> line(kind == 2 ? 1920 : 1440);
        for (auto& x : line) x = uint8_t(v(rng));
        CBaseQualityPolyLine r;
        const std::vector<uint8_t> up = Sample(r, kUp, line, kind);
        std::vector<int16_t> wide(line.size());
        // For the up direction, code c becomes 4c (200 → 800), and the 16-bit output shifted right
        // by 2 must equal the 8-bit output.
        for (size_t i = 0; i < line.size(); ++i) wide[i] = int16_t(4 * line[i]);
        std::vector<int16_t> out16(up.size());
        r.PolyPhaseUpSampler(wide.data(), out16.data(), 1, r.UpBank(1), DF_FilterType_t(kind));
        for (size_t i = 0; i < up.size(); ++i) ASSERT_EQ(out16[i] >> 2, up[i]) << "kind " << kind << " " << i;

        const std::vector<uint8_t> down = Sample(r, kDown, line, kind);
        // For the down direction, code c becomes 4c − 512, so 128 → 0, 1 → −508 and 254 → 504. The
        // 8-bit result is then compared after dividing by 4 and adding 128.
        for (size_t i = 0; i < line.size(); ++i) wide[i] = int16_t(4 * line[i] - 512);
        out16.assign(down.size(), 0);
        r.PolyPhaseDownSampler(wide.data(), out16.data(), 1, r.DownBank(1), DF_FilterType_t(kind));
        // The 16-bit clamps fold -128 into -127 and 127 into 507.
        for (size_t i = 0; i < down.size(); ++i) {
            // A 16-bit output of −508 is its lower clamp, which covers 8-bit results of 0 and 1,
            // so only an upper bound is checked.
            if (out16[i] == -508) {
                ASSERT_LE(down[i], 1) << "kind " << kind << " " << i;
            } else {
                // The upper clamp 507 stands for 127, that is code 255. Other values divide by 4
                // with truncation toward zero before the 128 offset is added back.
                ASSERT_EQ((out16[i] == 507 ? 127 : out16[i] / 4) + 128, down[i]) << "kind " << kind << " " << i;
            }
        }
    }
}

TEST(QualitySamplers8, RefuseWhatTheyCannotServe) {
    CBaseQualityPolyLine r;
    // An input width of 100000 samples, far longer than any raster line.
    ICodecResampleData_t d = QualityRecord(true, 100000, 0, 1, 16);
    r.SetResamplerParameters(&d);
    std::vector<uint8_t> in(100000, 1), out(500000, 0);
    // Too long for the work block.
    EXPECT_EQ(kResampleBadArguments, r.PolyPhaseUcharUpSampler4_1(in.data(), out.data(), 1, nullptr, DF_FILTER_320_1280));
    // A refused call leaves the output untouched.
    EXPECT_EQ(0, out[0]);
    d.inputWidth = 64;
    r.SetResamplerParameters(&d);
    // With a width of 64, the general down sampler refuses a null bank.
    EXPECT_EQ(kResampleBadArguments, r.PolyPhaseUcharDownSampler(in.data(), out.data(), 1, nullptr, DF_FILTER_1440_1920));
    FILTERBANK bad = CResampler::m_PreFilter720P;
    // A copy of a sound bank with one phase index moved; FilterBankIsSound in the front tests
    // rejects such an edit, and the sampler refuses it the same way.
    bad.coefIndex[2] = 62;
    EXPECT_EQ(kResampleBadArguments, r.PolyPhaseUcharDownSampler(in.data(), out.data(), 1, &bad, DF_FILTER_1440_1920));
    EXPECT_EQ(0, out[0]);
}

}  // namespace

namespace quality_samplers8_test {

// The SIMD class against the reference: every sampler, the line lengths of
// the system's rasters and short and odd ones, full-swing and random lines.
TEST(QualitySamplers8, SimdEqualsTheReference) {
    const uint32_t seed = vog_test::TestSeed();
    const Sampler samplers[] = {kUp, kDown, kDown4, kUp4, kDown2, kUp2};
    // The raster line lengths, then every length from 1 to 70 so each SIMD tail and edge case is
    // reached.
    std::vector<long> lengths = {1920, 1440, 1280, 960, 720, 640, 480, 320, 360, 240, 160};
    for (long n = 1; n <= 70; ++n) lengths.push_back(n);
    for (int level : vog_test::SimdLevels()) {
        // The capability override lasts for one loop pass, so each level runs with its own forced
        // SIMD set.
        vog::ScopedCapabilityOverride caps(resample_test::CapsForLevel(level));
        // Reseeded for each level, so every level is compared on the same random lines.
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> v(0, 255);
        for (Sampler s : samplers) {
            for (int32_t kind : {1, 2, 3}) {
                // Kinds 2 and 3 matter only to the general samplers, because the fixed ones always
                // run DF_FILTER_320_1280.
                if (kind != 1 && s != kUp && s != kDown) continue;
                for (long n : lengths) {
                    for (int pattern = 0; pattern < 3; ++pattern) {
                        std::vector<uint8_t> line(static_cast<size_t>(n));
                        // Pattern 0 is random, pattern 1 alternates 0 and 255 (full swing at every
                        // step), and pattern 2 is a single step from 0 to 255 at mid-line.
                        for (size_t i = 0; i < line.size(); ++i)
                            line[i] = pattern == 0 ? uint8_t(v(rng)) : pattern == 1 ? ((i & 1) ? 255 : 0)
                                                                                    : (i < line.size() / 2 ? 0 : 255);
                        CBaseQualityPolyLine ref;
                        COptQualityPolyLine opt;
                        ASSERT_EQ(Sample(ref, s, line, kind), Sample(opt, s, line, kind))
                            << "level " << level << " sampler " << s << " kind " << kind << " length " << n
                            << " pattern " << pattern;
                    }
                }
            }
        }
    }
}

}  // namespace
