// Quality resampler: the reference 16-bit samplers' arithmetic, and the row
// driver on both paths (planes to planes when encoding, planes to client
// lines through the output formatter when decoding).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resample/QualityPolyLine.h"
#include "ResampleTestUtil.h"

namespace quality_resampler_test {

using namespace vog;
using resample_test::QualityRecord;
using resample_test::RecordingFormatter;

template <class T>
std::unique_ptr<T> Configured(const ICodecResampleData_t& d) {
    // Builds a T and configures it from d. A refusal is recorded as a failure, but the object is
    // still returned.
    auto r = std::make_unique<T>();
    EXPECT_EQ(kResampleOk, r->SetResamplerParameters(&d));
    return r;
}

// Runs one sampler of a resampler configured for `inputWidth`.
std::vector<int16_t> RunSampler(CResampler& r, bool up, std::vector<int16_t>& in, long component, int32_t kind) {
    // Picks the bank for the direction, sizes the output with quality::OutputCount, and prefills
    // it with -9999 so any skipped sample shows. `in` is taken by reference because the sampler
    // rewrites it into its prepared values, which ConstantLines checks.
    const FILTERBANK* bank = up ? r.UpBank(component) : r.DownBank(component);
    std::vector<int16_t> out(size_t(quality::OutputCount(long(in.size()), *bank)), int16_t(-9999));
    if (up) r.PolyPhaseUpSampler(in.data(), out.data(), component, bank, DF_FilterType_t(kind));
    else r.PolyPhaseDownSampler(in.data(), out.data(), component, bank, DF_FilterType_t(kind));
    return out;
}

// Constant lines stay constant, at the value the quantiser and the final
// clamps give; both classes agree.
TEST(QualitySamplers, ConstantLines) {
    // Fields: direction, kind, width, offsetInput, the constant fed in, the value expected back in
    // `in`, and the value expected at every output.
    const struct {
        bool up;
        int32_t kind, width, offsetInput;
        int16_t value, prepared, output;
    } cases[] = {
        {true, 1, 1440, 1, 512, 0, 512},      {true, 1, 1440, 1, 1023, 508, 1016}, {true, 1, 1440, 1, 0, -508, 4},
        {true, 3, 960, 1, 700, 188, 700},     {true, 2, 1280, 1, 1023, 508, 1016}, {true, 1, 1440, 0, 600, 508, 1016},
        {false, 1, 1920, 0, 100, 100, 100},   {false, 1, 1920, 0, 600, 508, 507},  {false, 1, 1920, 0, 507, 508, 507},
        {false, 1, 1280, 0, -600, -508, -508}, {false, 2, 1920, 0, -101, -100, -100},
        {false, 3, 1280, 0, 32767, 508, 507},  {false, 1, 1920, 0, -32768, -508, -508},
    };
    // With offsetInput 1, the up path subtracts 512 first. 700 gives 188, and the output returns
    // 188+512 = 700. 1023 gives 511, clamped to 508, for 1016 out. 0 gives -512, clamped to -508,
    // for 4 out. Down outputs top out at 507, so a prepared 508 comes out as 507.
    for (const auto& c : cases) {
        for (int cls = 0; cls < 2; ++cls) {
            for (long component : {1L, 2L, 3L}) {
                SCOPED_TRACE("value " + std::to_string(c.value) + " kind " + std::to_string(c.kind) + " class " +
                             std::to_string(cls) + " component " + std::to_string(component));
                ICodecResampleData_t d = QualityRecord(c.up, c.width, 0, c.kind, 16);
                d.offsetInput = c.offsetInput;
                std::unique_ptr<CBaseQualityPolyLine> r;
                if (cls == 0) r = Configured<CBaseQualityPolyLine>(d);
                else r = Configured<COptQualityPolyLine>(d);
                std::vector<int16_t> in(size_t(CResampler::LineLength(c.width, component)), c.value);
                const std::vector<int16_t> out = RunSampler(*r, c.up, in, component, c.kind);
                // Checks the rewritten input as well as every output.
                EXPECT_EQ(std::vector<int16_t>(in.size(), c.prepared), in);
                EXPECT_EQ(std::vector<int16_t>(out.size(), c.output), out);
            }
        }
    }
}

TEST(QualitySamplers, InputQuantisationRoundsHalvesAwayFromZero) {
    // Prepared values are multiples of 4, and halves round away from zero: 2 → 4, 6 → 8, -6 → -8,
    // 5 → 4. Up cases first subtract 512, so 514 → 2 → 4 and 511 → -1 → 0. The extremes clamp to
    // ±508.
    const struct {
        bool up;
        int16_t in, prepared;
    } cases[] = {{false, 1, 0},   {false, -1, 0},  {false, 2, 4},   {false, 3, 4},    {false, -2, -4},
                 {false, -3, -4}, {false, 6, 8},   {false, -6, -8}, {false, 5, 4},    {false, -5, -4},
                 {true, 514, 4},  {true, 510, -4}, {true, 511, 0},  {true, 513, 0},   {true, -32768, -508},
                 {true, 32767, 508}};
    for (int cls = 0; cls < 2; ++cls) {
        for (const auto& c : cases) {
            ICodecResampleData_t d = QualityRecord(c.up, c.up ? 1440 : 1920, 0, 1, 16);
            std::unique_ptr<CBaseQualityPolyLine> r;
            if (cls == 0) r = Configured<CBaseQualityPolyLine>(d);
            else r = Configured<COptQualityPolyLine>(d);
            // The rest of the line is 512 (up) or 0 (down), which both prepare to 0; only index 37
            // carries the case.
            std::vector<int16_t> in(size_t(d.inputWidth), c.up ? 512 : 0);
            in[37] = c.in;
            RunSampler(*r, c.up, in, 1, 1);
            EXPECT_EQ(c.prepared, in[37]) << "class " << cls << " input " << c.in;
        }
    }
}

// An impulse at either end of a line meets the edge extension: the first
// sample repeated before the line, the last after it.
TEST(QualitySamplers, EdgeImpulseResponses) {
    // expected holds the first outputs for an impulse at sample 0, or only the last output for one
    // at the end.
    const struct {
        int32_t kind;
        bool atEnd;
        std::vector<int16_t> expected;  // first outputs, or the last one
    } cases[] = {
        {1, false, {352, -16, 8, -4, 0, 0, 0}},
        {1, true, {256}},
        {2, false, {332, -20, 8, -4, 4, 0, 0}},
        {2, true, {200}},
        {3, false, {352, -16, 8, -4, 0, 0, 0}},
    };
    for (int cls = 0; cls < 2; ++cls) {
        for (const auto& c : cases) {
            for (int32_t width : {1920, 1280}) {
                // Kind 2 runs only at 1920.
                if (c.kind == 2 && width == 1280) continue;
                ICodecResampleData_t d = QualityRecord(false, width, 0, c.kind, 16);
                std::unique_ptr<CBaseQualityPolyLine> r;
                if (cls == 0) r = Configured<CBaseQualityPolyLine>(d);
                else r = Configured<COptQualityPolyLine>(d);
                std::vector<int16_t> in(size_t(width), 0);
                // The impulse is 400 at the first or last sample of an otherwise zero line.
                in[c.atEnd ? in.size() - 1 : 0] = 400;
                const std::vector<int16_t> out = RunSampler(*r, false, in, 1, c.kind);
                const std::vector<int16_t> got =
                    c.atEnd ? std::vector<int16_t>(out.end() - 1, out.end())
                            : std::vector<int16_t>(out.begin(), out.begin() + long(c.expected.size()));
                EXPECT_EQ(c.expected, got) << "class " << cls << " kind " << c.kind << " width " << width;
            }
        }
    }
}

// The copy phase of the 3-to-4 bank passes every third prepared sample
// through; the other phases interpolate between neighbours.
TEST(QualitySamplers, UpSamplerCopyPhasePassesInputThrough) {
    std::mt19937 rng(vog_test::TestSeed());
    std::uniform_int_distribution<int> value(0, 1023);
    for (int cls = 0; cls < 2; ++cls) {
        ICodecResampleData_t d = QualityRecord(true, 1440, 1920, 1, 16);
        std::unique_ptr<CBaseQualityPolyLine> r;
        if (cls == 0) r = Configured<CBaseQualityPolyLine>(d);
        else r = Configured<COptQualityPolyLine>(d);
        for (long component : {1L, 3L}) {
            std::vector<int16_t> in(size_t(CResampler::LineLength(1440, component)));
            for (auto& v : in) v = int16_t(value(rng));
            const std::vector<int16_t> out = RunSampler(*r, true, in, component, 1);
            // Three inputs give four outputs.
            ASSERT_EQ(in.size() * 4 / 3, out.size());
            for (size_t g = 0; g < in.size() / 3; ++g) {
                // `in` now holds the prepared samples, so output 4g is prepared sample 3g clamped
                // to -508..504 plus 512. For example, a prepared 508 gives 1016.
                const int expect = quality::Clamp(in[3 * g], -508, 504) + 512;
                ASSERT_EQ(expect, out[4 * g]) << "class " << cls << " period " << g;
                // Every phase's output is a multiple of 4 within 4..1016.
                for (int p = 0; p < 4; ++p) {
                    ASSERT_EQ(0, out[4 * g + p] % 4);
                    ASSERT_GE(out[4 * g + p], 4);
                    ASSERT_LE(out[4 * g + p], 1016);
                }
            }
        }
    }
}

// ------------------------------------------------------------ down path

TEST(QualityResampleDown, ResamplesTheRowsIntoThePlanesOfTheDestination) {
    // 1920 → 1440 with kind 1 over 32 plane lines, of which rows 8 to 23 are run.
    const int32_t wi = 1920, wo = 1440, h = 32;
    std::mt19937 rng(vog_test::TestSeed());
    std::uniform_int_distribution<int> value(-512, 511);
    for (int cls = 0; cls < 2; ++cls) {
        ICodecResampleData_t d = QualityRecord(false, wi, wo, 1, h);
        std::unique_ptr<CBaseQualityPolyLine> r;
        if (cls == 0) r = Configured<CBaseQualityPolyLine>(d);
        else r = Configured<COptQualityPolyLine>(d);
        // Source: a wi-wide Y plane, then two wi/2-wide chroma planes. The destination has the
        // same layout with wo.
        std::vector<int16_t> src(size_t(2 * wi * h));
        for (auto& v : src) v = int16_t(value(rng));
        // Expected lines are cut from this copy, not from src, which Resample may rewrite through
        // the samplers.
        const std::vector<int16_t> original = src;
        // The fill 0x1234 marks every line that was not written.
        vog_test::GuardedBuffer<int16_t> dst(size_t(2 * wo * h), int16_t(0x1234));
        FilterStruct rows;
        rows.firstRow = 8;
        rows.rowCount = 16;
        ASSERT_EQ(kResampleOk, r->Resample(src.data(), dst.data(), nullptr, &rows));
        EXPECT_TRUE(dst.GuardsIntact());

        // Plane by plane against the sampler run on each line.
        const struct {
            // For each plane: its component number, where it starts in source and destination, and
            // its input and output line widths. The component 3 plane follows Y, and component 2
            // comes last.
            long component;
            long srcStart, dstStart, wIn, wOut;
        } planes[] = {{1, 0, 0, wi, wo},
                      {3, long(wi) * h, long(wo) * h, wi / 2, wo / 2},
                      {2, long(wi) * h + long(wi / 2) * h, long(wo) * h + long(wo / 2) * h, wi / 2, wo / 2}};
        // A separately configured reference class produces the expected lines, so the optimised
        // class is compared against the reference.
        CBaseQualityPolyLine reference;
        reference.SetResamplerParameters(&d);
        for (const auto& p : planes) {
            for (long line = 0; line < h; ++line) {
                const int16_t* got = dst.data() + p.dstStart + line * p.wOut;
                // Lines outside rows 8 to 23 must keep the fill value.
                if (line < 8 || line >= 24) {
                    for (long i = 0; i < p.wOut; ++i) ASSERT_EQ(0x1234, got[i]) << "untouched line " << line;
                    continue;
                }
                std::vector<int16_t> in(original.begin() + p.srcStart + line * p.wIn,
                                        original.begin() + p.srcStart + (line + 1) * p.wIn);
                const std::vector<int16_t> want = RunSampler(reference, false, in, p.component, 1);
                ASSERT_EQ(size_t(p.wOut), want.size());
                for (long i = 0; i < p.wOut; ++i)
                    ASSERT_EQ(want[size_t(i)], got[i]) << "class " << cls << " plane " << p.component << " line "
                                                       << line << " sample " << i;
            }
        }
    }
}

// ------------------------------------------------------------ up path

struct Mapping {
    // One row-layout case: record fields, the rows run, and per row its expected client offset.
    const char* name;
    int32_t onePicture, fieldOrder, outputLines;
    uint32_t fieldGap;
    int32_t firstRow, rowCount;
    // Per row: client byte offset of its line, or -1 when not written.
    std::vector<long> offsets;
};

TEST(QualityResampleUp, RowsGoToTheClientLinesOfTheFieldLayout) {
    const long P = 3840;             // 1920 pixels of 8-bit 4:2:2
    const long F = 1080 * P / 2;     // second field area
    // Frame rows are P apart, and interleaved fields are 2P apart. Stacked fields in one picture
    // alternate: row r goes to (r/2)*P, plus F for odd r. With a gap of 64, row 1 lands at F + 64
    // = 2073664. First field only skips odd rows; second field only puts each pair on one line.
    const Mapping cases[] = {
        {"frame", 1, 64, 1080, 0, 0, 4, {0, P, 2 * P, 3 * P}},
        {"two fields, interleaved buffer", 0, 1, 1080, 0, 0, 3, {0, 2 * P, 4 * P}},
        {"two fields, progressive buffer", 0, 64, 1080, 0, 0, 3, {0, 2 * P, 4 * P}},
        {"two fields, stacked buffer", 0, 4, 1080, 0, 0, 3, {0, P, 2 * P}},
        {"one picture, fields stacked", 1, 4, 1080, 0, 0, 6, {0, F, P, F + P, 2 * P, F + 2 * P}},
        {"one picture, stacked with gap", 1, 128, 1080, 64, 0, 2, {0, F + 64}},
        // The record's word is the buffer's unsigned gap: 2 GiB is a gap too.
        {"one picture, gap of 2 GiB", 1, 4, 1080, 0x80000000u, 0, 2, {0, F + 0x80000000L}},
        {"one picture, first field only, gap", 1, 16, 1080, 64, 0, 2, {0, -1}},
        {"one picture, second field first", 1, 8, 1080, 0, 0, 4, {F, 0, F + P, P}},
        {"one picture, first field only", 1, 16, 1080, 0, 0, 4, {0, -1, P, -1}},
        {"one picture, second field only", 1, 32, 1080, 0, 0, 4, {0, 0, P, P}},
        {"rows from the middle", 1, 64, 1080, 0, 5, 2, {5 * P, 6 * P}},
        {"no output lines: plane lines", 1, 4, 0, 0, 0, 2, {0, 16 * P / 2}},
    };
    for (const Mapping& c : cases) {
        SCOPED_TRACE(c.name);
        ICodecResampleData_t d = QualityRecord(true, 1440, 1920, 1, 16);
        d.onePicture = c.onePicture;
        d.fieldOrder = c.fieldOrder;
        d.outputLines = c.outputLines;
        d.fieldGap = c.fieldGap;
        d.rowBytes = int32_t(P);
        auto r = Configured<COptQualityPolyLine>(d);
        // Sample values do not matter here; only the addresses handed to the formatter are
        // compared.
        std::vector<int16_t> src(1440 * 2 * 16, 512);
        std::vector<uint8_t> client(16, 0);
        RecordingFormatter fmt(1920, true);
        FilterStruct rows;
        rows.firstRow = c.firstRow;
        rows.rowCount = c.rowCount;
        rows.destBase = client.data();  // only compared, never written by the fake
        ASSERT_EQ(kResampleOk, r->Resample(src.data(), nullptr, &fmt, &rows));
        std::vector<long> got;
        size_t call = 0;
        for (long off : c.offsets) {
            if (off < 0) continue;
            ASSERT_LT(call, fmt.calls.size());
            got.push_back(long(fmt.calls[call].dest - client.data()));
            EXPECT_EQ(0u, fmt.calls[call].firstLine);
            EXPECT_EQ(1u, fmt.calls[call].lineCount);
            EXPECT_TRUE(fmt.calls[call].hasRecord);
            ++call;
        }
        // No calls may follow the expected rows.
        EXPECT_EQ(call, fmt.calls.size());
        std::vector<long> want;
        for (long off : c.offsets)
            if (off >= 0) want.push_back(off);
        EXPECT_EQ(want, got);
    }
}

// The split layout's field area is its image and low-bit plane (5/4 of the
// image); an inter-field gap follows it once, as the buffer-size entry counts.
TEST(QualityResampleUp, SplitLayoutPlaneAddressesFollowTheRows) {
    const long P = 3840;  // derived: 1920 pixels, two one-byte samples each
    for (uint32_t gap : {0u, 64u}) {
        ICodecResampleData_t d = QualityRecord(true, 1440, 1920, 1, 16);
        // Split layout, with both fields stacked in one picture.
        d.componentType = 0x40;
        d.onePicture = 1;
        d.fieldOrder = 4;
        d.outputLines = 1080;
        d.fieldGap = gap;
        auto r = Configured<COptQualityPolyLine>(d);
        std::vector<int16_t> src(1440 * 2 * 16, 512);
        std::vector<uint8_t> client(16), low(16);
        RecordingFormatter fmt(1920, true);
        FilterStruct rows;
        rows.rowCount = 4;
        rows.destBase = client.data();
        rows.lowBitsBase = low.data();
        ASSERT_EQ(kResampleOk, r->Resample(src.data(), nullptr, &fmt, &rows));
        ASSERT_EQ(4u, fmt.calls.size());
        // F = 2073600, so the field area 5F/4 is 2592000, and G is 2592000 or 2592064 with the
        // 64-byte gap. Low-bit lines are P/4 = 960 bytes apart; image lines are P apart.
        const long F = 1080 * P / 2, G = (5 * F) / 4 + gap;
        const long lowWant[] = {0, G, P / 4, P / 4 + G};
        const long highWant[] = {0, G, P, P + G};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(lowWant[i], long(fmt.calls[size_t(i)].lowBitsPlane - low.data())) << gap << " " << i;
            EXPECT_EQ(highWant[i], long(fmt.calls[size_t(i)].highBitsImage - client.data())) << gap << " " << i;
        }
    }
}

// Without row bytes the pitch follows the layout: two samples per pixel for
// YCbCr, four for RGB, times the bytes per sample (v210: 8/3 per pixel).
TEST(QualityResampleUp, DerivedPitch) {
    const struct {
        int32_t componentType, colorSpace;
        long pitch;
    } cases[] = {{0x1, 8, 3840},   {0x40, 4, 3840}, {0x4, 8, 7680},  {0x20, 8, 15360},
                 {0x400, 8, 5120}, {0x1, 2, 7680},  {0x8, 2, 15360}, {0x10, 2, 15360}};
    for (const auto& c : cases) {
        ICodecResampleData_t d = QualityRecord(true, 1440, 1920, 1, 16);
        d.componentType = c.componentType;
        d.colorSpace = c.colorSpace;
        auto r = Configured<COptQualityPolyLine>(d);
        std::vector<int16_t> src(1440 * 2 * 16, 512);
        std::vector<uint8_t> client(16);
        RecordingFormatter fmt(1920, true);
        FilterStruct rows;
        rows.rowCount = 2;
        rows.destBase = client.data();
        ASSERT_EQ(kResampleOk, r->Resample(src.data(), nullptr, &fmt, &rows));
        ASSERT_EQ(2u, fmt.calls.size());
        // The pitch is measured as the distance between the destinations of rows 0 and 1.
        EXPECT_EQ(c.pitch, long(fmt.calls[1].dest - fmt.calls[0].dest)) << std::hex << c.componentType;
    }
}

// The formatter gets each row widened, luma from the Y plane and each chroma
// line from its own plane.
TEST(QualityResampleUp, HandsTheFormatterTheWidenedLines) {
    // Kind 3 widening from 960 to 1280 over 16 lines.
    const int32_t wi = 960, wo = 1280, h = 16;
    std::mt19937 rng(vog_test::TestSeed());
    std::uniform_int_distribution<int> value(0, 1023);
    ICodecResampleData_t d = QualityRecord(true, wi, wo, 3, h);
    auto r = Configured<COptQualityPolyLine>(d);
    CBaseQualityPolyLine reference;
    reference.SetResamplerParameters(&d);
    std::vector<int16_t> src(size_t(2 * wi * h));
    for (auto& v : src) v = int16_t(value(rng));
    // Lines are cut from this copy, since src goes through Resample.
    std::vector<int16_t> copy = src;
    std::vector<uint8_t> client(16);
    RecordingFormatter fmt(wo, true);
    FilterStruct rows;
    rows.rowCount = h;
    rows.destBase = client.data();
    ASSERT_EQ(kResampleOk, r->Resample(src.data(), nullptr, &fmt, &rows));
    ASSERT_EQ(size_t(h), fmt.calls.size());
    for (long line = 0; line < h; ++line) {
        auto slice = [&](long start, long w) {
            return std::vector<int16_t>(copy.begin() + start + line * w, copy.begin() + start + (line + 1) * w);
        };
        std::vector<int16_t> y = slice(0, wi), cb = slice(long(wi) * h, wi / 2),
                             cr = slice(long(wi) * h + long(wi / 2) * h, wi / 2);
        auto widen = [&](std::vector<int16_t>& in, long comp) {
            // The reference class's widening of the same line, converted to int32 to match the
            // recorded lines.
            const std::vector<int16_t> o = RunSampler(reference, true, in, comp, 3);
            return std::vector<int32_t>(o.begin(), o.end());
        };
        const auto& call = fmt.calls[size_t(line)];
        EXPECT_EQ(widen(y, 1), call.y) << line;
        EXPECT_EQ(widen(cb, 3), call.cb) << line;
        EXPECT_EQ(widen(cr, 2), call.cr) << line;
    }
}

// ------------------------------------------------------------ statuses

TEST(QualityResample, StatusesAndRefusals) {
    const int32_t h = 16;
    std::vector<int16_t> src(1920 * 2 * h, 0);
    std::vector<int16_t> dst(1440 * 2 * h, 0);
    std::vector<uint8_t> client(16);
    for (int cls = 0; cls < 2; ++cls) {
        // Builds an up (1440 → 1920) or down (1920 → 1440) resampler of the current class over h
        // plane lines.
        auto make = [&](bool up) {
            ICodecResampleData_t d = up ? QualityRecord(true, 1440, 1920, 1, h) : QualityRecord(false, 1920, 1440, 1, h);
            std::unique_ptr<CBaseQualityPolyLine> r;
            if (cls == 0) r = Configured<CBaseQualityPolyLine>(d);
            else r = Configured<COptQualityPolyLine>(d);
            return r;
        };
        RecordingFormatter fmt(1920, true);
        FilterStruct rows;
        rows.rowCount = h;
        rows.destBase = client.data();
        auto up = make(true);
        auto down = make(false);
        EXPECT_EQ(kResampleBadArguments, up->Resample(nullptr, nullptr, &fmt, &rows));
        EXPECT_EQ(kResampleBadArguments, up->Resample(src.data(), nullptr, &fmt, nullptr));
        EXPECT_EQ(kResampleBadArguments, up->Resample(src.data(), nullptr, nullptr, &rows));
        // The down path with neither destination nor formatter is refused too.
        EXPECT_EQ(kResampleBadArguments, down->Resample(src.data(), nullptr, nullptr, &rows));
        FilterStruct noDest = rows;
        noDest.destBase = nullptr;
        EXPECT_EQ(kResampleBadArguments, up->Resample(src.data(), nullptr, &fmt, &noDest));
        // Rows outside the planes.
        for (auto range : {std::pair<int32_t, int32_t>{-1, 4}, {10, 7}, {0, 17}}) {
            FilterStruct outside = rows;
            outside.firstRow = range.first;
            outside.rowCount = range.second;
            EXPECT_EQ(kResampleBadArguments, up->Resample(src.data(), nullptr, &fmt, &outside));
            EXPECT_EQ(kResampleBadArguments, down->Resample(src.data(), dst.data(), nullptr, &outside));
        }
        // None of the refusals reached the formatter.
        EXPECT_TRUE(fmt.calls.empty());
        // Nothing to do.
        FilterStruct none = rows;
        none.rowCount = 0;
        EXPECT_EQ(kResampleOk, up->Resample(src.data(), nullptr, &fmt, &none));
        // A negative count is handled like zero: success with no work.
        none.rowCount = -3;
        EXPECT_EQ(kResampleOk, down->Resample(src.data(), dst.data(), nullptr, &none));
        EXPECT_TRUE(fmt.calls.empty());
        // A failing formatter's status comes back, and no further line is handed over.
        fmt.status = kFmtNullBuffer;
        // The status comes back after the first line, so exactly one call is recorded.
        EXPECT_EQ(kFmtNullBuffer, up->Resample(src.data(), nullptr, &fmt, &rows));
        EXPECT_EQ(1u, fmt.calls.size());
        fmt.status = kFmtOddWidth;
        EXPECT_EQ(kFmtOddWidth, up->Resample(src.data(), nullptr, &fmt, &rows));
        fmt.status = 0;
        // With the status cleared, the same call succeeds.
        EXPECT_EQ(kResampleOk, up->Resample(src.data(), nullptr, &fmt, &rows));
    }
}

// Widths that do not match the raster kind's ratio, or that the work blocks
// cannot hold, are refused rather than run past a line.
TEST(QualityResample, UnservableGeometryIsRefused) {
    const struct {
        bool up;
        int32_t inputWidth, outputWidth, kind, planeLines;
    } cases[] = {
        {true, 1440, 1900, 1, 16},  {true, 1440, 1280, 2, 16},  {false, 1920, 1280, 1, 16},
        {true, 2880, 3840, 1, 16},  {false, 200000, 150000, 1, 16}, {true, 0, 0, 1, 16},
        {false, 1920, 1440, 1, 0},  {true, 1, 1, 1, 16},
    };
    // Cases: a wrong ratio (1440 → 1900), the ratio of another kind (1440 → 1280 as kind 2, 1920 →
    // 1280 as kind 1), the right ratio but too wide (2880 → 3840, 200000 → 150000), widths of 0 or
    // 1, and zero plane lines.
    for (const auto& c : cases) {
        ICodecResampleData_t d = QualityRecord(c.up, c.inputWidth, c.outputWidth, c.kind, c.planeLines);
        COptQualityPolyLine r;
        r.SetResamplerParameters(&d);
        EXPECT_FALSE(r.GeometryUsable()) << c.inputWidth << " -> " << c.outputWidth;
        std::vector<int16_t> src(16, 0), dst(16, 0);
        std::vector<uint8_t> client(16);
        RecordingFormatter fmt(16, true);
        FilterStruct rows;
        rows.rowCount = 1;
        rows.destBase = client.data();
        // The refusal comes back even though the buffers are only 16 samples, far shorter than the
        // lines.
        EXPECT_EQ(kResampleNotConfigured, r.Resample(src.data(), dst.data(), &fmt, &rows));
    }
    // The rasters of the system are served.
    for (auto g : {std::tuple<bool, int, int, int>{true, 1440, 1920, 1}, {true, 960, 1280, 3}, {true, 1280, 1920, 2},
                   {false, 1920, 1440, 1}, {false, 1280, 960, 1}, {false, 1280, 960, 3}, {false, 1920, 1280, 2}}) {
        ICodecResampleData_t d =
            QualityRecord(std::get<0>(g), std::get<1>(g), std::get<2>(g), std::get<3>(g), std::get<0>(g) ? 16 : 1080);
        COptQualityPolyLine r;
        r.SetResamplerParameters(&d);
        EXPECT_TRUE(r.GeometryUsable()) << std::get<1>(g) << " -> " << std::get<2>(g);
    }
}

}  // namespace
