// Draft resampler: both classes against a closed-form model of the widening
// filter, the row driver's addressing and statuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resample/DraftPolyLine.h"
#include "ResampleTestUtil.h"

namespace draft_resampler_test {

using namespace vog;
using resample_test::CapsForLevel;
using resample_test::DraftRecord;
using resample_test::RecordingFormatter;

// Output j of an L/M widening (L = 4, M = 3 or L = 3, M = 2): phase p of the
// table and newest sample i, the eight newest samples weighted by the row,
// the line's end samples repeated beyond it.
std::vector<int32_t> DraftModel(const std::vector<uint8_t>& x, int L, bool saturate = true) {
    // Each row holds one phase's eight weights. The rows sum to 2047, 2048 or 2049, so with the
    // +1024 and the 11-bit shift below, a constant line of 0 to 255 comes back unchanged.
    static const int kFour[4][8] = {{9, -5, -141, 1402, 960, -203, 26, 0},
                                    {18, -72, 87, 1667, 478, -157, 28, 0},
                                    {28, -157, 478, 1667, 87, -72, 18, 0},
                                    {26, -203, 960, 1402, -141, -5, 9, 0}};
    static const int kThree[3][8] = {{10, -13, -114, 1460, 876, -198, 26, 0},
                                     {22, -112, 263, 1702, 263, -112, 22, 0},
                                     {26, -198, 876, 1460, -114, -13, 10, 0}};
    const long n = long(x.size());
    const int M = L == 4 ? 3 : 2;
    std::vector<int32_t> out;
    // There are n*L/M outputs. For example, 720 samples give 960 outputs with L = 4, and 640
    // samples give 960 with L = 3.
    for (long j = 0; j < n * L / M; ++j) {
        // u advances by M per output; the newest sample is 3 + u/L. For L = 4, j = 0 gives u = 2,
        // phase 2, sample 3; j = 1 gives u = 5, phase 1, sample 4; j = 3 gives u = 11, phase 3,
        // sample 5. For L = 3, j = 1 gives u = 2, phase 2, sample 3.
        const long u = L == 4 ? 2 + 3 * j : 2 * j;
        const long p = u % L, i = 3 + u / L;
        long acc = 0;
        for (long k = 0; k < 8; ++k) {
            // Tap k reads sample i-k, clamped to the line. For the last of 960 outputs from 720
            // samples, j = 959 gives u = 2879 and i = 722, so taps 0 to 3 all read sample 719.
            const long s = std::min(std::max(i - k, 0L), n - 1);
            acc += long(L == 4 ? kFour[p][k] : kThree[p][k]) * x[size_t(s)];
        }
        // Adding 1024 before the shift rounds the 11-bit fixed-point sum to the nearest integer.
        const long v = (acc + 1024) >> 11;
        // With saturate false, values outside 0 to 255 are kept, so ConstantAndStepLines can see
        // which outputs the class has to clamp.
        out.push_back(int32_t(saturate ? std::min(std::max(v, 0L), 255L) : v));
    }
    return out;
}

// Describes one draft profile. The widths are already divided by resolution (1440/2 = 720 in,
// 1920/2 = 960 out), and up and down are the L and M written into the record.
struct Config {
    const char* name;
    int32_t kind, resolution, inputWidth, outputWidth, up, down;
};
const Config kConfigs[] = {
    {"1440 to 1920, half", 1, 2, 720, 960, 4, 3},     {"1440 to 1920, quarter", 1, 4, 360, 480, 4, 3},
    {"960 to 1280, half", 3, 2, 480, 640, 4, 3},      {"960 to 1280, quarter", 3, 4, 240, 320, 4, 3},
    {"1280 to 1920, half", 2, 2, 640, 960, 3, 2},     {"1280 to 1920, quarter", 2, 4, 320, 480, 3, 2},
};

// Planar 8-bit block of H lines; the block is exactly as large as its planes.
std::vector<uint8_t> Block(long w, long h, std::mt19937& rng, int pattern) {
    // The block holds w*h luma bytes, then two (w/2)*h chroma planes, with Cb before Cr as
    // CheckClassAgainstModel slices them. For w = 720 and h = 8 that is 5760 + 2*2880 = 11520
    // bytes.
    std::vector<uint8_t> b(size_t(w * h + 2 * (w / 2) * h));
    std::uniform_int_distribution<int> v(0, 255);
    for (size_t i = 0; i < b.size(); ++i) {
        switch (pattern) {
            case 0: b[i] = uint8_t(v(rng)); break;
            case 1: b[i] = ((i / 5) & 1) ? 255 : 0; break;             // hard edges, full swing
            // On luma lines, which are w bytes long, the run restarts every w/2 bytes, so each
            // luma line gets two steps.
            case 2: b[i] = (i % size_t(w / 2)) < size_t(w / 4) ? 0 : 255; break;  // one step per line
            default: b[i] = uint8_t(i & 1 ? 255 : 0); break;
        }
    }
    return b;
}

// Configures r for c with 8 lines and runs them all through Resample. Each formatter call must
// then equal DraftModel applied to that line of every plane. The byte block goes in as int16_t*.
// The 16-byte client buffer only supplies an address, because the recording formatter keeps the
// lines it is handed.
void CheckClassAgainstModel(CBaseDraftPolyLine& r, const Config& c, int pattern, std::mt19937& rng) {
    const long w = c.inputWidth, h = 8;
    ICodecResampleData_t d = DraftRecord(c.kind, c.resolution, c.inputWidth, c.outputWidth, int32_t(h));
    d.draftUpFactor = c.up;
    d.draftDownFactor = c.down;
    ASSERT_EQ(kResampleOk, r.SetResamplerParameters(&d));
    std::vector<uint8_t> block = Block(w, h, rng, pattern);
    std::vector<uint8_t> client(16);
    RecordingFormatter fmt(c.outputWidth, false);
    FilterStruct rows;
    rows.rowCount = int32_t(h);
    rows.destBase = client.data();
    // The driver must hand over one formatter call per source line.
    ASSERT_EQ(kResampleOk, r.Resample(reinterpret_cast<int16_t*>(block.data()), nullptr, &fmt, &rows)) << c.name;
    ASSERT_EQ(size_t(h), fmt.calls.size());
    for (long line = 0; line < h; ++line) {
        auto slice = [&](long start, long lw) {
            // Returns line `line` of a plane that starts at byte offset start and has lines lw
            // bytes wide.
            return std::vector<uint8_t>(block.begin() + start + line * lw, block.begin() + start + (line + 1) * lw);
        };
        const auto& call = fmt.calls[size_t(line)];
        ASSERT_EQ(DraftModel(slice(0, w), c.up), call.y) << c.name << " luma line " << line;
        // Chroma lines are half as wide but go through the same L as luma.
        ASSERT_EQ(DraftModel(slice(w * h, w / 2), c.up), call.cb) << c.name << " Cb line " << line;
        ASSERT_EQ(DraftModel(slice(w * h + (w / 2) * h, w / 2), c.up), call.cr) << c.name << " Cr line " << line;
        // Each call carries one line, numbered from the block's first line, and on the draft path
        // no record is attached.
        EXPECT_EQ(unsigned(line), call.firstLine);
        EXPECT_EQ(1u, call.lineCount);
        EXPECT_FALSE(call.hasRecord);
    }
}

TEST(DraftResampler, ReferenceEqualsTheClosedForm) {
    // One generator runs through every config and pattern, so the cases get different data that
    // repeats under one seed.
    std::mt19937 rng(vog_test::TestSeed());
    for (const Config& c : kConfigs)
        for (int pattern = 0; pattern < 4; ++pattern) {
            // A fresh object for each case keeps the previous configuration from carrying over.
            CBaseDraftPolyLine r;
            CheckClassAgainstModel(r, c, pattern, rng);
        }
}

TEST(DraftResampler, SimdEqualsTheClosedForm) {
    const uint32_t seed = vog_test::TestSeed();
    for (int level : vog_test::SimdLevels()) {
        // The capability override lasts for this iteration. Reseeding rng for each level gives
        // every SIMD level the same blocks.
        vog::ScopedCapabilityOverride caps(CapsForLevel(level));
        SCOPED_TRACE("SIMD level " + std::to_string(level));
        std::mt19937 rng(seed);
        for (const Config& c : kConfigs)
            for (int pattern = 0; pattern < 4; ++pattern) {
                COptiDraftPolyLine r;
                CheckClassAgainstModel(r, c, pattern, rng);
            }
    }
}

// Line lengths other than the profiles': the SIMD steps' partial tail and
// the clamped windows at both ends.
TEST(DraftResampler, SimdEqualsTheClosedFormOnAnyLength) {
    std::mt19937 rng(vog_test::TestSeed());
    // Widths are multiples of 12, so w*4/3 and w*3/2 are whole numbers and chroma lines are
    // multiples of 6. For example, w = 36 gives 48 or 54 luma outputs and 18 chroma samples.
    for (int32_t w = 12; w <= 156; w += 12) {
        for (bool four : {true, false}) {
            // Kind 1 is paired with L = 4, M = 3 and kind 2 with L = 3, M = 2, always at
            // resolution 2.
            const Config c = {"short", four ? 1 : 2, 2, w, four ? w * 4 / 3 : w * 3 / 2, four ? 4 : 3, four ? 3 : 2};
            COptiDraftPolyLine r;
            CheckClassAgainstModel(r, c, int(w % 4), rng);
        }
    }
}

// The reference filter without SSE3 gives the same lines.
TEST(DraftResampler, ReferenceWithoutSse3) {
    // Only MMX, SSE and SSE2 are reported while caps lives.
    vog::ScopedCapabilityOverride caps(vog::kCpuMMX | vog::kCpuSSE | vog::kCpuSSE2);
    std::mt19937 rng(vog_test::TestSeed());
    CBaseDraftPolyLine r;
    CheckClassAgainstModel(r, kConfigs[0], 0, rng);
}

TEST(DraftResampler, ConstantAndStepLines) {
    for (int cls = 0; cls < 2; ++cls) {
        std::unique_ptr<CBaseDraftPolyLine> r;
        if (cls == 0) r = std::make_unique<CBaseDraftPolyLine>();
        else r = std::make_unique<COptiDraftPolyLine>();
        // One line of the 720-to-960 profile, with the factors DraftRecord fills in.
        ICodecResampleData_t d = DraftRecord(1, 2, 720, 960, 1);
        ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&d));
        for (int value : {0, 1, 77, 128, 254, 255}) {
            // 720*2 bytes hold one line: 720 luma, then 360 Cb and 360 Cr.
            std::vector<uint8_t> block(720 * 2, uint8_t(value));
            std::vector<uint8_t> client(16);
            RecordingFormatter fmt(960, false);
            FilterStruct rows;
            rows.rowCount = 1;
            rows.destBase = client.data();
            ASSERT_EQ(kResampleOk, r->Resample(reinterpret_cast<int16_t*>(block.data()), nullptr, &fmt, &rows));
            // A difference of one from the input value is allowed. Luma and Cr are checked here;
            // Cb is not.
            for (int32_t s : fmt.calls[0].y) ASSERT_NEAR(value, s, 1) << "class " << cls;
            for (int32_t s : fmt.calls[0].cr) ASSERT_NEAR(value, s, 1) << "class " << cls;
        }
        // A 0 -> 255 step rings: the outputs around it saturate instead of wrapping.
        std::vector<uint8_t> block(720 * 2, 0);
        // Luma steps from 0 to 255 at sample 300, and both chroma lines stay 0.
        for (size_t i = 300; i < 720; ++i) block[i] = 255;
        std::vector<uint8_t> client(16);
        RecordingFormatter fmt(960, false);
        FilterStruct rows;
        rows.rowCount = 1;
        rows.destBase = client.data();
        ASSERT_EQ(kResampleOk, r->Resample(reinterpret_cast<int16_t*>(block.data()), nullptr, &fmt, &rows));
        const std::vector<int32_t>& y = fmt.calls[0].y;
        // The unsaturated model's negative taps push some outputs below 0 and some above 255. The
        // class must clamp exactly those outputs and match all the others.
        const std::vector<int32_t> raw = DraftModel(std::vector<uint8_t>(block.begin(), block.begin() + 720), 4, false);
        int under = 0, over = 0;
        for (size_t j = 0; j < raw.size(); ++j) {
            if (raw[j] < 0) {
                ++under;
                EXPECT_EQ(0, y[j]) << j;
            } else if (raw[j] > 255) {
                ++over;
                EXPECT_EQ(255, y[j]) << j;
            } else {
                EXPECT_EQ(raw[j], y[j]) << j;
            }
        }
        // Both counts being positive shows that this step reaches both clamps.
        EXPECT_GT(under, 0);
        EXPECT_GT(over, 0);
    }
}

TEST(DraftResampler, DestinationsAndPitch) {
    // Each case gives rowBytes (0 means the pitch is derived), the layout fields, and the spacing
    // expected between rows.
    const struct {
        int32_t rowBytes, componentType, colorSpace;
        long pitch;
    } cases[] = {{0, 1, 8, 1920}, {0, 1, 2, 3840}, {0, 0x2, 8, 3840}, {5000, 1, 8, 5000}, {40000, 1, 8, 40000}};
    for (int cls = 0; cls < 2; ++cls) {
        for (const auto& c : cases) {
            std::unique_ptr<CBaseDraftPolyLine> r;
            if (cls == 0) r = std::make_unique<CBaseDraftPolyLine>();
            else r = std::make_unique<COptiDraftPolyLine>();
            ICodecResampleData_t d = DraftRecord(1, 2, 720, 960, 16);
            d.rowBytes = c.rowBytes;
            d.componentType = c.componentType;
            d.colorSpace = c.colorSpace;
            ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&d));
            std::vector<uint8_t> block(720 * 2 * 16, 9);
            std::vector<uint8_t> client(16);
            RecordingFormatter fmt(960, false);
            FilterStruct rows;
            rows.firstRow = 3;
            rows.rowCount = 2;
            rows.destBase = client.data();
            ASSERT_EQ(kResampleOk, r->Resample(reinterpret_cast<int16_t*>(block.data()), nullptr, &fmt, &rows));
            ASSERT_EQ(2u, fmt.calls.size());
            // Rows are placed by their absolute number: firstRow 3 lands at 3*pitch, not at
            // destBase.
            EXPECT_EQ(3 * c.pitch, long(fmt.calls[0].dest - client.data())) << "class " << cls << " " << c.pitch;
            EXPECT_EQ(4 * c.pitch, long(fmt.calls[1].dest - client.data())) << "class " << cls << " " << c.pitch;
            EXPECT_EQ(3u, fmt.calls[0].firstLine);
        }
    }
}

TEST(DraftResampler, StatusesAndRefusals) {
    // 16 zero lines of the 720-wide profile, at 720*2 bytes per line.
    std::vector<uint8_t> block(720 * 2 * 16, 0);
    int16_t* src = reinterpret_cast<int16_t*>(block.data());
    std::vector<uint8_t> client(16);
    for (int cls = 0; cls < 2; ++cls) {
        auto make = [&] {
            std::unique_ptr<CBaseDraftPolyLine> r;
            if (cls == 0) r = std::make_unique<CBaseDraftPolyLine>();
            else r = std::make_unique<COptiDraftPolyLine>();
            return r;
        };
        RecordingFormatter fmt(960, false);
        FilterStruct rows;
        rows.rowCount = 16;
        rows.destBase = client.data();
        auto fresh = make();
        // Missing arguments come before the configuration check.
        EXPECT_EQ(kResampleBadArguments, fresh->Resample(src, nullptr, nullptr, &rows));
        EXPECT_EQ(kResampleBadArguments, fresh->Resample(nullptr, nullptr, &fmt, &rows));
        EXPECT_EQ(kResampleBadArguments, fresh->Resample(src, nullptr, &fmt, nullptr));
        // The arguments are present, but the object was never configured.
        EXPECT_EQ(kResampleNotConfigured, fresh->Resample(src, nullptr, &fmt, &rows));

        auto r = make();
        ICodecResampleData_t d = DraftRecord(1, 2, 720, 960, 16);
        ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&d));
        FilterStruct none = rows;
        none.rowCount = 0;
        // A row count of 0 succeeds with no formatter call.
        EXPECT_EQ(kResampleOk, r->Resample(src, nullptr, &fmt, &none));
        FilterStruct noDest = rows;
        noDest.destBase = nullptr;
        EXPECT_EQ(kResampleBadArguments, r->Resample(src, nullptr, &fmt, &noDest));
        // Ranges outside the 16 plane lines: a negative first row, 12+5 = 17, and 0+17.
        for (auto range : {std::pair<int32_t, int32_t>{-2, 4}, {12, 5}, {0, 17}}) {
            FilterStruct outside = rows;
            outside.firstRow = range.first;
            outside.rowCount = range.second;
            EXPECT_EQ(kResampleBadArguments, r->Resample(src, nullptr, &fmt, &outside));
        }
        // None of the refusals above reached the formatter.
        EXPECT_TRUE(fmt.calls.empty());
        // The formatter's status becomes the result, and the driver stops after that first line,
        // so exactly one call is recorded.
        fmt.status = kFmtOddWidth;
        EXPECT_EQ(kFmtOddWidth, r->Resample(src, nullptr, &fmt, &rows));
        EXPECT_EQ(1u, fmt.calls.size());
        fmt.status = 0;

        // Configurations a class cannot serve.
        std::vector<ICodecResampleData_t> bad;
        ICodecResampleData_t b = d;
        b.outputWidth = 900;  // not 4/3 of the input
        bad.push_back(b);
        b = d;
        b.inputWidth = 722;  // chroma not a multiple of 3
        b.outputWidth = 962;
        bad.push_back(b);
        b = DraftRecord(4, 2, 720, 960, 16);  // no draft filter for kind 4
        bad.push_back(b);
        b = DraftRecord(1, 2, 1500, 2000, 16);  // longer than the line buffers
        bad.push_back(b);
        if (cls == 0) {
            b = DraftRecord(2, 2, 640, 960, 16);  // three-phase table with L = 4
            bad.push_back(b);
            // The reference class also refuses a tap count of 9 and a scale of 0.
            b = d;
            b.draftTaps = 9;
            bad.push_back(b);
            b = d;
            b.draftScale = 0;
            bad.push_back(b);
        }
        for (size_t i = 0; i < bad.size(); ++i) {
            auto q = make();
            // A good configuration first: what it chose must not carry over.
            q->SetResamplerParameters(&d);
            q->SetResamplerParameters(&bad[i]);
            EXPECT_EQ(kResampleNotConfigured, q->Resample(src, nullptr, &fmt, &rows)) << "class " << cls << " case " << i;
        }
        if (cls == 0) {
            // Full resolution chooses no table: a fresh reference has none to run with.
            auto q = make();
            ICodecResampleData_t full = DraftRecord(1, 1, 720, 960, 16);
            q->SetResamplerParameters(&full);
            EXPECT_EQ(kResampleNotConfigured, q->Resample(src, nullptr, &fmt, &rows));
        }
        // The refused configurations added no calls; the only one recorded is the odd-width line.
        EXPECT_EQ(1u, fmt.calls.size());
    }
}

// The reference filter's pieces refuse parameters they would loop on or
// read outside their table with.
TEST(DraftResampler, PolyphaseFilterRefusesUnrunnableParameters) {
    CBaseDraftPolyLine r;
    ICodecResampleData_t d = DraftRecord(1, 2, 720, 960, 16);
    r.SetResamplerParameters(&d);
    int16_t delay[8] = {};
    uint8_t line[4] = {1, 2, 3, 4}, outBuf[16] = {};
    unsigned char* in = line;
    unsigned char* out = outBuf;
    long phase = 6, unread = 4, produced = 0;
    // Each call sets one member of an otherwise usable argument set to zero: the third argument,
    // then the second, then the scale 2048. Each is refused.
    EXPECT_EQ(kResampleBadArguments,
              r.PolyphaseFilter(delay, 4, 0, &phase, &unread, 4, &in, &out, 1, r.m_DraftTable, 2048, &produced));
    EXPECT_EQ(kResampleBadArguments,
              r.PolyphaseFilter(delay, 0, 3, &phase, &unread, 4, &in, &out, 1, r.m_DraftTable, 2048, &produced));
    EXPECT_EQ(kResampleBadArguments,
              r.PolyphaseFilter(delay, 4, 3, &phase, &unread, 4, &in, &out, 1, r.m_DraftTable, 0, &produced));
    // Count 9 is refused with an eight-entry delay array; 8 is accepted on the next line.
    EXPECT_EQ(kResampleBadArguments, r.FillDelayLine(delay, 9, 4, &phase, &unread, &in, 1));
    // One sample in: the pointer moves on while samples remain.
    EXPECT_EQ(kResampleOk, r.FillDelayLine(delay, 8, 4, &phase, &unread, &in, 1));
    // After one sample, phase goes from 6 to 2, unread from 4 to 3, in moves one byte, and the
    // byte value 1 lands in delay[0].
    EXPECT_EQ(2, phase);
    EXPECT_EQ(3, unread);
    EXPECT_EQ(line + 1, in);
    EXPECT_EQ(1, delay[0]);
}

}  // namespace
