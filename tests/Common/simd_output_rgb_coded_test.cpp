// SIMD output of RGB-coded streams into 8-bit 4:2:2 and v210: the Q14
// matrix examples, and whole rows against a scalar model of the conversion
// (chroma from the first pixel of each pair) at every SIMD level, widths and
// resolutions, partial rows, with guard bytes around each buffer.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace simd_output_rgb_coded_test {

using namespace vog;
using vog_test::GuardedBuffer;

// This value marks bytes the formatter must leave alone; the v210 rows override it with zero
// inside the line bytes.
constexpr uint8_t kFill = 0x5A;

using vog_test::CapsForLevel;

// One macroblock of one colour, samples on the 14-bit scale.
std::vector<uint16_t> Solid(uint16_t r, uint16_t g, uint16_t b) {
    // Blocks 0-5 form the upper half and 6-11 the lower, two per component. Component c therefore
    // sits in blocks 2c, 2c+1, 2c+6 and 2c+7, and all 256 pixels get the same colour.
    return vog_test::Macroblocks444(1, [&](int, int blk, int, int) -> uint16_t {
        const int comp = (blk % 6) / 2;
        return comp == 0 ? r : comp == 1 ? g : b;
    });
}

TEST(SimdOutputRgbCoded, EightBitMatrixExamples) {
    // With clipping every code stays within 1..254: black gives Y 1, white gives Y 254, and a full
    // blue Cb of 255 becomes 254. Codes already inside the range keep their value.
    const struct {
        uint32_t selector;
        int r, g, b;
        int y, cb, cr;          // unclamped
        int yc, cbc, crc;       // clamped
    } cases[] = {
        {0, 0, 0, 0, 0, 128, 128, 1, 128, 128},
        {0, 16, 16, 16, 16, 128, 128, 16, 128, 128},
        {0, 235, 235, 235, 235, 128, 128, 235, 128, 128},
        {0, 255, 255, 255, 255, 128, 128, 254, 128, 128},
        {0, 255, 0, 0, 54, 98, 255, 54, 98, 254},
        {0, 0, 255, 0, 182, 27, 9, 182, 27, 9},
        {0, 0, 0, 255, 18, 255, 116, 18, 254, 116},
        {0, 100, 150, 200, 142, 159, 100, 142, 159, 100},
        {1, 255, 0, 0, 76, 83, 255, 76, 83, 254},
        {1, 100, 150, 200, 140, 162, 98, 140, 162, 98},
    };
    for (int level : vog_test::SimdLevels()) {
        for (bool clip : {false, true}) {
            for (const auto& c : cases) {
                std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_YUV_UCHAR(level, clip));
                ASSERT_NE(nullptr, f);
                // Width 16, 16 lines, structure 1 and order 1, with the default matrix replaced by
                // the case's selector below.
                auto info = vog_test::OutputInfo(16, 16, 1, 1);
                info.matrixSelector = c.selector;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                // Multiplying by 64 puts 8-bit values on the 14-bit scale, so 255 becomes 16320.
                auto mb = Solid(uint16_t(c.r * 64), uint16_t(c.g * 64), uint16_t(c.b * 64));
                // The buffer is 16 pixels * 2 bytes per pixel * 16 lines.
                GuardedBuffer<uint8_t> out(32 * 16, kFill);
                OutPutFormattingStruct o;
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(),
                                                                 0, 1, &o));
                EXPECT_TRUE(out.GuardsIntact());
                // Every four bytes are one pixel pair, Y0 Cb Y1 Cr. With one colour all pairs are
                // equal, so a single case covers the whole buffer.
                for (size_t i = 0; i < out.size(); i += 4) {
                    ASSERT_EQ(clip ? c.yc : c.y, out[i]) << c.r << " " << c.g << " " << c.b;
                    ASSERT_EQ(clip ? c.cbc : c.cb, out[i + 1]);
                    ASSERT_EQ(clip ? c.yc : c.y, out[i + 2]);
                    ASSERT_EQ(clip ? c.crc : c.cr, out[i + 3]);
                }
            }
        }
    }
}

TEST(SimdOutputRgbCoded, V210MatrixExamples) {
    const struct {
        uint32_t selector;
        int r, g, b;
        int y, cb, cr;     // ClippingControl 0
        int yc, cbc, crc;  // 30 and 40
    } cases[] = {
        {0, 64, 64, 64, 64, 512, 512, 64, 512, 512},
        {0, 940, 940, 940, 940, 512, 512, 940, 512, 512},
        {0, 940, 64, 64, 250, 409, 960, 250, 409, 960},
        {1, 940, 64, 64, 325, 360, 960, 325, 360, 960},
        {0, 1023, 0, 0, 217, 392, 1023, 217, 392, 1016},
        {0, 0, 0, 0, 0, 512, 512, 4, 512, 512},
        {0, 1023, 1023, 1023, 1023, 512, 512, 1016, 512, 512},
    };
    // Clipping keeps every code within 4..1016: black 0 gives Y 4 and 1023 gives 1016, while the
    // other cases lie inside and are unchanged.
    for (int level : vog_test::SimdLevels()) {
        for (bool clip : {false, true}) {
            for (const auto& c : cases) {
                std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_YUV_V210(level, clip));
                ASSERT_NE(nullptr, f);
                // Width 48 is three macroblocks and one v210 line of 8 groups of 16 bytes, 128
                // bytes in all; order 2.
                auto info = vog_test::OutputInfo(48, 16, 1, 2);
                info.matrixSelector = c.selector;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                // Multiplying by 16 puts 10-bit values on the 14-bit scale, so 940 becomes 15040.
                auto one = Solid(uint16_t(c.r * 16), uint16_t(c.g * 16), uint16_t(c.b * 16));
                std::vector<uint16_t> mb;
                // The same macroblock three times fills the 48-pixel width.
                for (int k = 0; k < 3; ++k) mb.insert(mb.end(), one.begin(), one.end());
                GuardedBuffer<uint8_t> out(128 * 16, 0);
                OutPutFormattingStruct o;
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(),
                                                                 0, 3, &o));
                EXPECT_TRUE(out.GuardsIntact());
                // want lists the fields from the low bits up: bits 0-9 hold Cb, 10-19 Y, and 20-29
                // Cr.
                const int want[3] = {clip ? c.cbc : c.cb, clip ? c.yc : c.y, clip ? c.crc : c.cr};
                // Word 0 of each group: Cb0 Y0 Cr0.
                for (size_t i = 0; i < out.size(); i += 16) {
                    uint32_t w;
                    std::memcpy(&w, out.data() + i, 4);
                    for (int fld = 0; fld < 3; ++fld)
                        ASSERT_EQ(want[fld], int((w >> (10 * fld)) & 0x3FF)) << c.r << " " << c.g << " " << c.b;
                }
            }
        }
    }
}

// Rows against the model: output row r, pixel x of a frame (or reduced
// one-picture) layout comes from block row r % (lines / 2) of the upper or
// lower blocks, left or right by x; the chroma of a pair from its first pixel.
struct RowCase {
    uint32_t structure, resolution;
    // overhang is the number of padding lines in the short last row; in every case, lines plus
    // overhang make 32.
    uint16_t width, lines, overhang;
    // A rowBytes of 0 leaves the formatter's own pitch, so the check then uses perLine as the
    // pitch.
    uint32_t order, rowBytes;
    bool widthEntry;
};

// A new formatter is made per case and one row of random macroblocks is run through it. check is
// then called for each of the 16 / res + 1 output rows with the model pixels of that row; rows
// past those written get an empty list.
template <class MakeFn, class CheckFn>
void RunRows(const RowCase& c, std::mt19937& rng, MakeFn make, CheckFn check, bool v210) {
    // Labels every failure inside check with the case.
    SCOPED_TRACE(testing::Message() << "structure " << c.structure << " res " << c.resolution << " width " << c.width
                                    << " overhang " << c.overhang << " order " << c.order << " rowBytes "
                                    << c.rowBytes << (c.widthEntry ? " by width" : ""));
    std::unique_ptr<CDCTOutputFormatter> f(make());
    ASSERT_NE(nullptr, f);
    auto info = vog_test::OutputInfo(c.width, c.lines, c.structure, c.order, c.resolution, 1);
    info.paddingLines = c.overhang;
    info.dstRowBytes = c.rowBytes;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    const uint32_t mbCount = (c.width + 15) / 16;
    // The edge samples include 65535, which lies above the 14-bit range, and 15040 = 235 * 64.
    static const uint16_t kEdges[] = {0, 16383, 65535, 16320, 1024, 15040};
    // 768 samples per macroblock: twelve 8x8 blocks.
    std::vector<uint16_t> mb(mbCount * 768);
    for (auto& s : mb) s = rng() % 5 == 0 ? kEdges[rng() % 6] : uint16_t(rng() % 16384);
    // 8-bit 4:2:2 takes 2 bytes per pixel, so width 1000 at half resolution gives 1000 bytes.
    const uint32_t perLine = v210 ? V210LineBytes(c.width) : 2 * c.width / c.resolution;
    const uint32_t pitch = c.rowBytes != 0 ? c.rowBytes : perLine;
    // 17 rows: at most 16 written ones, plus one that must stay untouched.
    GuardedBuffer<uint8_t> out(size_t(pitch) * 17, 0);
    // For v210 the line bytes start at zero, because the check expects zero fields past the last
    // pixel and on unwritten rows; bytes past the line keep kFill, which the check also tests.
    for (size_t i = 0; i < out.size(); ++i) out[i] = (i % pitch) < perLine && v210 ? 0 : kFill;
    OutPutFormattingStruct o;
    o.lastRowPartial = c.overhang != 0 ? 1 : 0;
    uint8_t* m = reinterpret_cast<uint8_t*>(mb.data());
    if (c.widthEntry) ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData2(m, out.data(), c.width, &o));
    else ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(m, out.data(), 0, mbCount, &o));
    EXPECT_TRUE(out.GuardsIntact());

    // N, the samples per block line, and half, the rows per block, are both 8 / res: 8 at full, 4
    // at half, 2 at quarter resolution.
    const uint32_t res = c.resolution, N = 8 / res, half = 8 / res;
    // The rows written are (16 - overhang) / res, so overhang 8 at half resolution gives 4.
    const uint32_t rows = (16 - c.overhang) / res;
    // An odd pixel count drops its last pixel, since each pair shares chroma: width 1001 gives
    // 1000 pixels at full and 500 at half resolution.
    const uint32_t visible = (uint32_t(c.width) / res) & ~1u;
    // Only matrix 0 is modelled, because every row case keeps the default selector.
    const outkit::Q14Matrix& k = outkit::Q14MatrixFor(0);
    for (uint32_t r = 0; r < 16 / res + 1; ++r) {
        std::vector<outkit::YCbCr16> px;
        if (r < rows) {
            // Rows before half come from the upper blocks 0-5 and later rows from the lower blocks
            // 6-11, at block row r % half.
            const bool upper = r < half;
            const uint32_t ri = r % half;
            for (uint32_t x = 0; x < visible; ++x) {
                // At full resolution, x 20 lies in macroblock 1 (2N = 16), on the left side (20 %
                // 16 = 4 < 8), at index 4.
                const uint32_t mbi = x / (2 * N), side = (x % (2 * N)) / N, i = x % N;
                uint16_t s[3];
                for (int comp = 0; comp < 3; ++comp) {
                    const int blk = (upper ? 0 : 6) + 2 * comp + int(side);
                    // The index within a block is ri * N + i, so at reduced resolution the model
                    // reads the first N * N samples of each block, N per row.
                    s[comp] = mb[mbi * 768 + blk * 64 + ri * N + i];
                }
                // The model keeps full 16-bit Y, Cb and Cr; each check reduces them to its
                // output's bits.
                px.push_back(outkit::RgbToYCbCr16(s[0], s[1], s[2], k));
            }
        }
        // Row r starts r * pitch bytes into the buffer.
        check(out.data() + size_t(r) * pitch, pitch, perLine, px);
    }
}

TEST(SimdOutputRgbCoded, RowsMatchTheModelAtEveryLevel) {
    std::mt19937 rng(vog_test::TestSeed());
    std::vector<RowCase> cases;
    for (uint16_t w : {16, 40, 1000, 1001, 1280, 1920}) {
        const bool whole = w % 16 == 0;
        for (uint32_t order : {1u, 2u}) {
            // Widths that are no multiple of 16 go through the width entry, since they leave a
            // partial macroblock.
            cases.push_back({1, 1, w, 32, 0, order, 0, !whole});
            // An explicit pitch 32 bytes past the line, with three overhang lines, through the
            // width entry.
            cases.push_back({1, 1, w, 29, 3, order, uint32_t(2 * w + 32), true});
            cases.push_back({64, 1, w, 24, 8, order, 0, !whole});
            cases.push_back({512, 2, w, 32, 0, order, 0, !whole});
            // This case always uses the macroblock entry, whole width or not.
            cases.push_back({512, 2, w, 24, 8, order, 0, false});
            // Quarter resolution is always run through the width entry.
            cases.push_back({512, 4, w, 32, 0, order, 0, true});
        }
    }
    for (int level : vog_test::SimdLevels()) {
        // The capabilities reported for the CPU are overridden with those of the level for this
        // scope.
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (bool clip : {true, false}) {
            auto make = [&] { return createOptDCTRGBOutputFormatter_YUV_UCHAR(level, clip); };
            for (const RowCase& c : cases) {
                auto check = [&](const uint8_t* row, uint32_t pitch, uint32_t, const std::vector<outkit::YCbCr16>& px) {
                    auto code = [&](uint16_t v) {
                        // Takes the high byte of the 16-bit value, clipped to 1..254 when clip is
                        // set.
                        const int b = v >> 8;
                        return clip ? (b < 1 ? 1 : b > 254 ? 254 : b) : b;
                    };
                    for (size_t p = 0; p + 1 < px.size(); p += 2) {
                        const uint8_t* q = row + 2 * p;
                        const int y0 = code(px[p].y), y1 = code(px[p + 1].y);
                        const int cb = code(px[p].cb), cr = code(px[p].cr);
                        // Order 2 writes Cb Y0 Cr Y1, and order 1 writes Y0 Cb Y1 Cr.
                        const int want[4] = {c.order == 2 ? cb : y0, c.order == 2 ? y0 : cb, c.order == 2 ? cr : y1,
                                             c.order == 2 ? y1 : cr};
                        for (int j = 0; j < 4; ++j) ASSERT_EQ(want[j], q[j]) << "pixel " << p << " byte " << j;
                    }
                    // From the end of the pairs to the pitch every byte must keep kFill, and so
                    // must whole rows with no pixels.
                    for (uint32_t x = uint32_t(2 * px.size()); x < pitch; ++x) ASSERT_EQ(kFill, row[x]) << x;
                };
                RunRows(c, rng, make, check, false);
            }
        }
    }
}

TEST(SimdOutputRgbCoded, V210RowsMatchTheModelAtEveryLevel) {
    std::mt19937 rng(vog_test::TestSeed());
    std::vector<RowCase> cases;
    for (uint16_t w : {16, 40, 1000, 1001, 1280, 1920}) {
        const bool whole = w % 16 == 0;
        // The v210 cases run order 2 only.
        cases.push_back({1, 1, w, 32, 0, 2, 0, !whole});
        cases.push_back({1, 1, w, 29, 3, 2, uint32_t(V210LineBytes(w) + 32), true});
        // Overhang 12 leaves four written rows.
        cases.push_back({64, 1, w, 20, 12, 2, 0, !whole});
    }
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (bool clip : {true, false}) {
            auto make = [&] { return createOptDCTRGBOutputFormatter_YUV_V210(level, clip); };
            for (const RowCase& c : cases) {
                auto check = [&](const uint8_t* row, uint32_t pitch, uint32_t line,
                                 const std::vector<outkit::YCbCr16>& px) {
                    auto code = [&](uint32_t v) {
                        // Values are clipped to 0x0100..0xFE00 and cut to ten bits, so 0xFE00 >> 6
                        // = 1016 and 0x100 >> 6 = 4, the same limits the worked examples show.
                        if (clip) v = v < 0x100 ? 0x100 : v > 0xFE00 ? 0xFE00 : v;
                        return v >> 6;
                    };
                    // The fields in v210 order, then zero to the line's end.
                    std::vector<uint32_t> seq;
                    for (size_t p = 0; p + 1 < px.size(); p += 2) {
                        seq.push_back(code(px[p].cb));
                        seq.push_back(code(px[p].y));
                        seq.push_back(code(px[p].cr));
                        seq.push_back(code(px[p + 1].y));
                    }
                    // line / 4 words; each word holds three 10-bit fields, so field i of the
                    // sequence sits in word i / 3.
                    for (uint32_t wd = 0; wd < line / 4; ++wd) {
                        uint32_t v;
                        std::memcpy(&v, row + 4 * wd, 4);
                        for (int fld = 0; fld < 3; ++fld) {
                            const size_t i = 3 * wd + fld;
                            // Fields past the last pair, and every field of an unwritten row, must
                            // be zero.
                            const uint32_t want = px.empty() ? 0 : i < seq.size() ? seq[i] : 0;
                            ASSERT_EQ(want, (v >> (10 * fld)) & 0x3FF) << "word " << wd << " field " << fld;
                        }
                        ASSERT_EQ(0u, v >> 30);
                    }
                    // Bytes between the line's end and the pitch must keep kFill.
                    for (uint32_t x = line; x < pitch; ++x) ASSERT_EQ(kFill, row[x]) << x;
                };
                RunRows(c, rng, make, check, true);
            }
        }
    }
}

TEST(SimdOutputRgbCoded, CreationAndStatuses) {
    // Level 0 has no clipped class for either layout, but does have the unclipped ones.
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTRGBOutputFormatter_YUV_UCHAR(0, true)));
    std::unique_ptr<CDCTOutputFormatter> a(createOptDCTRGBOutputFormatter_YUV_UCHAR(0, false));
    EXPECT_NE(nullptr, dynamic_cast<COptDCTRGBOutputFormatter_YUV_UCHAR<false>*>(a.get()));
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTRGBOutputFormatter_YUV_V210(0, true)));
    std::unique_ptr<CDCTOutputFormatter> v(createOptDCTRGBOutputFormatter_YUV_V210(0, false));
    ASSERT_NE(nullptr, v);
    uint8_t buf[64] = {};
    OutPutFormattingStruct o;
    // Both entries return -1 before parameters are set, whatever the buffers.
    EXPECT_EQ(-1, a->ExtractInterleavedDataFromMBData(buf, buf, 0, 1, &o));
    EXPECT_EQ(-1, v->ExtractInterleavedDataFromMBData2(buf, buf, 16, &o));
    auto info = vog_test::OutputInfo(48, 16, 1, 2);
    ASSERT_EQ(0, v->OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-2, v->ExtractInterleavedDataFromMBData(nullptr, buf, 0, 1, &o));
    // Row bytes below one v210 line (128 bytes) are refused, nothing written.
    v->SetRowBytes(112);
    // A snapshot that shows the -3 refusal writes nothing.
    const std::vector<uint8_t> before(buf, buf + 64);
    std::vector<uint16_t> mb(3 * 768, 0);
    // Three macroblocks of zero samples make 48 pixels, which need a full 128-byte v210 line.
    EXPECT_EQ(-3, v->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), buf, 0, 3, &o));
    EXPECT_EQ(before, std::vector<uint8_t>(buf, buf + 64));
}

}  // namespace
