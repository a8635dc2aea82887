// SIMD output of RGB-coded streams into the RGB layouts: the worked values
// of each layout, and whole rows against small scalar models at SIMD levels
// 3 and 4, in every order, at full, half and quarter resolution, for widths
// that are not multiples of 16, partial last rows, unaligned destinations
// and row bytes, with guard bytes around each buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_SHORT.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_12_4.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/conformance/conformance_models.h"
#include "OutputTestUtil.h"
#include "support/TestSupport.h"

namespace simd_output_rgb_coded_rgb_test {

using namespace vog;
using vog_test::GuardedBuffer;
// The scalar models live with the conformance registry, which checks these
// classes too.
using namespace vog_test::models::rgbcodedrgb;

// The row tests preset every byte with this value and hand the same value to the model, so any
// byte the formatter writes by mistake shows up as a mismatch against the expected row.
constexpr uint8_t kFill = 0x5A;

// ---- fixtures ---------------------------------------------------------------

// Samples mixing random values with the extremes and near-rounding-edge
// values every layout has to get right.
std::vector<uint16_t> RandomRow(uint32_t mbCount, std::mt19937& rng) {
    // One sample in three out of ten comes from this table, because pick draws 0..9 and takes the
    // table below 3; all others are uniform over the whole 14-bit range 0..16383.
    static const uint16_t edges[] = {0, 16383, 16380, 16368, 64, 60, 88, 24, 8192, 8208, 7832, 16256, 16272};
    // sizeof edges / 2 is the element count because each entry is two bytes, so edge picks an
    // index from 0 to 12.
    std::uniform_int_distribution<int> any(0, 16383), pick(0, 9), edge(0, int(sizeof edges / 2 - 1));
    // The lambda ignores the position arguments, so samples are drawn in whatever order
    // Macroblocks444 asks for them, and the same generator state always yields the same row.
    return vog_test::Macroblocks444(mbCount, [&](int, int, int, int) -> uint16_t {
        return pick(rng) < 3 ? edges[edge(rng)] : uint16_t(any(rng));
    });
}

FormatterInfo_t InfoFor(const RowCase& c) {
    // Full resolution uses structure 64, and half and quarter resolution use 512.
    const uint32_t structure = c.resolution == 1 ? 64 : 512;
    // The line count is 16 minus the padding, so padding 12 leaves a four-line row; paddingLines
    // below carries the same padding.
    auto info = vog_test::OutputInfo(uint16_t(c.width), uint16_t(16 - c.padding), structure, c.order, c.resolution, 1);
    info.samplingMode = 4;
    info.bitDepth = c.bitDepth;
    info.paddingLines = uint16_t(c.padding);
    info.blackLevel = c.black;
    info.whiteLevel = c.white;
    return info;
}

// Runs one row through f and compares the whole buffer with the model.
void CheckRow(CDCTOutputFormatter& f, RowCase c, const SampleModel& map, std::mt19937& rng) {
    // Orders 64 and 128 are written with three components per pixel; every other order in kOrders
    // is written with four.
    const uint32_t r = c.resolution, comps = (c.order == 64 || c.order == 128) ? 3 : 4;
    // Rounds up, so width 1001 needs 63 macroblocks, which is 1008 source columns.
    const uint32_t mbCount = (c.width + 15) / 16;
    // The width entry writes width / r pixels per line, and the macroblock entry writes every
    // column of every macroblock. For example, width 1001 at half resolution gives 500 pixels, and
    // with four components of two bytes the row bytes become 500 * 4 * 2 + 6 = 4006.
    const uint32_t linePixels = c.widthEntry ? c.width / r : mbCount * 16 / r;
    // Row bytes that are no multiple of 16, and a destination off the boundary.
    c.rowBytes = linePixels * comps * c.bytes + 6;
    auto info = InfoFor(c);
    // Parameters must be set before either entry is called; the refusal tests show both entries
    // return -1 otherwise.
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    f.SetRowBytes(c.rowBytes);
    const auto mb = RandomRow(mbCount, rng);
    // One output row covers 16 / r lines, so at half resolution it is eight lines of rowBytes
    // each, plus the leading offset bytes that must stay at kFill.
    const size_t bufBytes = c.dstOffset + size_t(16 / r) * c.rowBytes;
    // The guards catch writes past either end of the buffer, and kFill catches writes into the
    // unused bytes inside it.
    GuardedBuffer<uint8_t> out(bufBytes, kFill);
    OutPutFormattingStruct o;
    // The partial-row flag follows the padding, so both the info's padding lines and this flag
    // mark a short last row.
    o.lastRowPartial = c.padding != 0 ? 1 : 0;
    // The formatter reads from a copy, so the model below always gets the row exactly as it was
    // generated.
    auto data = mb;
    uint8_t* src = reinterpret_cast<uint8_t*>(data.data());
    // The width entry takes a pixel width; the macroblock entry starts at macroblock 0 and takes a
    // count.
    const int32_t status = c.widthEntry ? f.ExtractInterleavedDataFromMBData2(src, out.data() + c.dstOffset, c.width, &o)
                                        : f.ExtractInterleavedDataFromMBData(src, out.data() + c.dstOffset, 0, mbCount, &o);
    ASSERT_EQ(0, status);
    EXPECT_TRUE(out.GuardsIntact());
    // The model builds the expected bytes of the whole buffer, including the leading offset, the
    // tail of each row and the lines cut off by padding, all left at kFill.
    const auto want = ModelRgbCodedRow(c, mb, bufBytes, map, kFill);
    // This stops at the first differing byte. The ASSERT leaves CheckRow only, which is why every
    // caller tests HasFatalFailure before going on.
    for (size_t i = 0; i < bufBytes; ++i)
        ASSERT_EQ(int(want[i]), int(out[i])) << "byte " << i << " order " << c.order << " width " << c.width
                                             << " res " << c.resolution << " padding " << c.padding
                                             << (c.widthEntry ? " width entry" : " macroblock entry");
}

const uint32_t kOrders[] = {4, 8, 2048, 4096, 64, 128};
// Only 1920 is a multiple of 16, so the macroblock entry runs at width 1920 only. Widths 7, 8 and
// 9 stay within one macroblock, and 17 just spills into a second.
const uint32_t kWidths[] = {7, 8, 9, 17, 40, 1000, 1001, 1920};

// ---- 12.4 --------------------------------------------------------------------

TEST(SimdOutputRgbCodedRgb, TwelveFourWorkedValues) {
    // The expected words amount to the sample times four: 68 gives 272 = 0x0110, and 8192 gives
    // 0x8000. Clamping keeps every result within 0x0100..0xFE00.
    for (bool clamp : {true, false}) {
        EXPECT_EQ(0x8000, Model12_4(8192, clamp, false));
        EXPECT_EQ(0x0110, Model12_4(68, clamp, false));
        // Unclamped, 16380 * 4 = 65520 = 0xFFF0; clamped, it stops at 0xFE00.
        EXPECT_EQ(clamp ? 0xFE00 : 0xFFF0, Model12_4(16380, clamp, false));
        EXPECT_EQ(clamp ? 0x0100 : 0x0000, Model12_4(0, clamp, false));
        // 60 * 4 = 0xF0 lies below the clamped floor, so clamping lifts it to 0x0100, while 64 * 4
        // is already 0x0100 either way.
        EXPECT_EQ(clamp ? 0x0100 : 0x00F0, Model12_4(60, clamp, false));
        EXPECT_EQ(0x0100, Model12_4(64, clamp, false));
        // Past the 12-bit range: white, not black.
        EXPECT_EQ(clamp ? 0xFE00 : 0xFFF0, Model12_4(16383, clamp, false));
    }
    // One pixel through the class, whole macroblock and single pixel alike.
    for (int level : vog_test::SimdLevels()) {
        for (bool clamp : {true, false}) {
            for (bool widthEntry : {false, true}) {
                // A new formatter is made for each case, so no setting from a previous case
                // carries over.
                std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(level, clamp));
                ASSERT_NE(nullptr, f);
                RowCase c;
                c.order = 4;
                // Width 16 fills the macroblock through the macroblock entry; width 1 makes the
                // width entry write a single pixel.
                c.width = widthEntry ? 1 : 16;
                auto info = InfoFor(c);
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                // Blocks 0-1 and 6-7 hold the first component, 2-3 and 8-9 the second, and 4-5 and
                // 10-11 the third, so every pixel is 8192, 68, 16380.
                auto mb = vog_test::Macroblocks444(1, [](int, int blk, int, int) -> uint16_t {
                    const int comp = (blk % 6) / 2;
                    return comp == 0 ? 8192 : comp == 1 ? 68 : 16380;
                });
                // The buffer is zero-filled because only the first pixel's four words are checked.
                GuardedBuffer<uint16_t> out(16 * 16 * 4, 0);
                OutPutFormattingStruct o;
                uint8_t* src = reinterpret_cast<uint8_t*>(mb.data());
                ASSERT_EQ(0, widthEntry ? f->ExtractInterleavedDataFromMBData2(src, out.bytes(), 1, &o)
                                        : f->ExtractInterleavedDataFromMBData(src, out.bytes(), 0, 1, &o));
                // For order 4 the first word is alpha, 0xFFFF, followed by the three components in
                // block order.
                EXPECT_EQ(0xFFFF, out[0]);
                EXPECT_EQ(0x8000, out[1]);
                EXPECT_EQ(0x0110, out[2]);
                EXPECT_EQ(clamp ? 0xFE00 : 0xFFF0, out[3]);
            }
        }
    }
}

TEST(SimdOutputRgbCodedRgb, TwelveFourRowsMatchTheModel) {
    // One generator seeded by TestSeed serves the whole sweep, so a failing case recurs with the
    // same seed and the same loop order.
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels()) {
        for (bool clamp : {true, false}) {
            // One formatter is reused for every order, width and padding, so each
            // OutputDataFormatSetParameters call must replace the whole previous setup.
            std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(level, clamp));
            ASSERT_NE(nullptr, f);
            for (uint32_t order : kOrders) {
                for (uint32_t width : kWidths) {
                    for (bool widthEntry : {false, true}) {
                        // Padding 15 leaves a single line in the row.
                        for (uint32_t padding : {0u, 4u, 8u, 12u, 15u}) {
                            // The macroblock entry takes only whole macroblocks, which with
                            // kWidths leaves width 1920.
                            if (!widthEntry && width % 16 != 0) continue;
                            RowCase c;
                            c.bytes = 2, c.order = order, c.width = width, c.padding = padding;
                            // The offset moves the destination two bytes past the buffer start,
                            // and the model expects those two bytes to keep kFill.
                            c.widthEntry = widthEntry, c.clamp = clamp, c.dstOffset = 2;
                            CheckRow(*f, c, Model12_4, rng);
                            // CheckRow's ASSERT only returns from CheckRow, so this check ends the
                            // whole sweep at the first failing case.
                            if (HasFatalFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

TEST(SimdOutputRgbCodedRgb, TwelveFourRefusals) {
    for (int level : vog_test::SimdLevels()) {
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(level, true));
        ASSERT_NE(nullptr, f);
        // Every sample is 4096. The values never matter here, because each call below either
        // refuses or writes nothing.
        auto mb = vog_test::Macroblocks444(1, [](int, int, int, int) -> uint16_t { return 4096; });
        GuardedBuffer<uint8_t> out(16 * 16 * 8, kFill);
        uint8_t* src = reinterpret_cast<uint8_t*>(mb.data());
        OutPutFormattingStruct o;
        // Before OutputDataFormatSetParameters, both entries return -1.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData2(src, out.data(), 16, &o));
        RowCase c;
        // Order 1 is not in kOrders. The parameters accept it, and the two entries then treat it
        // differently below.
        c.order = 1;
        auto info = InfoFor(c);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        // Once parameters are set, a null source or a null destination gives -2.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(nullptr, out.data(), 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData2(src, nullptr, 16, &o));
        // An order without an RGB layout: refused by the macroblock entry
        // before anything is touched, written as nothing by the width entry.
        o.twoPlaneLayout = 1;
        EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
        // The macroblock entry's refusal of order 1 leaves the two-plane flag as it was.
        EXPECT_EQ(1, o.twoPlaneLayout);
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData2(src, out.data(), 16, &o));
        // Half and quarter resolution: 3, nothing written, two-plane flag cleared.
        for (uint32_t res : {2u, 4u}) {
            // Order 4 passes at full resolution, so only the resolution causes the refusal in this
            // loop.
            c.order = 4, c.resolution = res;
            info = InfoFor(c);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            o.twoPlaneLayout = 1;
            EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
            // At reduced resolution the flag is cleared, unlike the order-1 refusal above.
            EXPECT_EQ(0, o.twoPlaneLayout);
            EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData2(src, out.data(), 16, &o));
        }
        // Every byte still holds kFill, so none of the calls in this test wrote anything.
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(kFill, out[i]);
        EXPECT_TRUE(out.GuardsIntact());
    }
    // No clamped class below level 3; the unclamped one exists everywhere.
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(0, true)));
    EXPECT_NE(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(0, false)));
}

// ---- 10.6 and signed 16-bit ---------------------------------------------------

TEST(SimdOutputRgbCodedRgb, TenSixAndShortWorkedValues) {
    // The 10.6 expectations divide the sample by 16 with rounding and shift the result left by
    // six: 8192 / 16 = 512, and 512 << 6 = 0x8000.
    EXPECT_EQ(0x8000, Model10_6(8192, true, false));
    EXPECT_EQ(0xFE00, Model10_6(16368, true, false));
    EXPECT_EQ(0xFFC0, Model10_6(16368, false, false));
    // 48 / 16 = 3, and 3 << 6 = 0xC0 unclamped; clamping lifts it to the floor 0x0100.
    EXPECT_EQ(0x0100, Model10_6(48, true, false));
    EXPECT_EQ(0x00C0, Model10_6(48, false, false));
    // This is the half-way point: 8200 / 16 = 512.5 rounds up to 513, which is 0x8040, while 8199
    // (512.44) stays at 0x8000.
    EXPECT_EQ(0x8040, Model10_6(8200, false, false));
    EXPECT_EQ(0x8000, Model10_6(8199, false, false));
    // 16383 / 16 would round to 1024, which is past ten bits, so the result saturates at 1023 << 6
    // = 0xFFC0.
    EXPECT_EQ(0xFFC0, Model10_6(16383, false, false));
    // ModelShort's third argument is the ten-bit limit, which layout 2 of the row test below turns
    // on.
    EXPECT_EQ(0x4040, ModelShort(4096, true, true));
    EXPECT_EQ(0x8080, ModelShort(8192, false, true));
    EXPECT_EQ(0xFE00, ModelShort(16368, true, true));
    // Clamped results stay within 0x0100..0xFE00, while unclamped 16368 reaches 0xFFFF.
    EXPECT_EQ(0xFFFF, ModelShort(16368, false, true));
    EXPECT_EQ(0x00FC, ModelShort(63, false, true));
    EXPECT_EQ(0x0101, ModelShort(64, true, true));
    EXPECT_EQ(0xFE01, ModelShort(16193, false, true));
    // 0x8000 lies past the 14-bit range, and its result depends on the ten-bit limit: 0 with it
    // and 0x0200 without.
    EXPECT_EQ(0x0000, ModelShort(0x8000, false, true));
    EXPECT_EQ(0x0200, ModelShort(0x8000, false, false));
}

TEST(SimdOutputRgbCodedRgb, TenSixAndShortRowsMatchTheModel) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels()) {
        for (bool clamp : {true, false}) {
            // Layout 0 is the 10.6 class. Layouts 1 and 2 are both the signed 16-bit class; layout
            // 2 uses bit depth 10 and the ten-bit model.
            for (int layout = 0; layout < 3; ++layout) {
                std::unique_ptr<CDCTOutputFormatter> f(layout == 0
                                                           ? createOptDCTRGBOutputFormatter_RGB_USHORT_10_6(level, clamp)
                                                           : createOptDCTRGBOutputFormatter_RGB_SHORT(level, clamp));
                ASSERT_NE(nullptr, f);
                const bool limit10 = layout == 2;
                // The lambda fixes the limit for ModelShort and drops the third flag that
                // SampleModel passes.
                SampleModel map = layout == 0 ? SampleModel(Model10_6)
                                              : SampleModel([limit10](uint16_t s, bool cl, bool) {
                                                    return ModelShort(s, cl, limit10);
                                                });
                for (uint32_t order : kOrders) {
                    for (uint32_t width : kWidths) {
                        for (bool widthEntry : {false, true}) {
                            for (uint32_t padding : {0u, 8u, 12u}) {
                                if (!widthEntry && width % 16 != 0) continue;
                                RowCase c;
                                c.bytes = 2, c.order = order, c.width = width, c.padding = padding;
                                c.widthEntry = widthEntry, c.clamp = clamp, c.dstOffset = 2;
                                // Bit depth 10 is used only for the ten-bit variant; every other
                                // layout here runs at 12.
                                c.bitDepth = limit10 ? 10 : 12;
                                CheckRow(*f, c, map, rng);
                                if (HasFatalFailure()) return;
                            }
                        }
                    }
                }
            }
        }
    }
}

// ---- signed 2.14 -----------------------------------------------------------------

TEST(SimdOutputRgbCodedRgb, TwoFourteenWorkedValues) {
    // After the sample, Model2_14 takes the clamp flag, a third flag, and the black and white
    // levels. Black 16 and white 235 sit at 1024 and 15040 on the 14-bit scale, each times 64.
    EXPECT_EQ(0xFB9E, Model2_14(0, true, false, 16, 235));
    EXPECT_EQ(0xFB53, Model2_14(0, false, false, 16, 235));
    // Clamped 0 gives the same word as unclamped 64, so clamping raises the sample to 64 before it
    // is scaled.
    EXPECT_EQ(0xFB9E, Model2_14(64, false, false, 16, 235));
    // 1024 = 16 * 64 is the black level and maps to zero.
    EXPECT_EQ(0x0000, Model2_14(1024, true, false, 16, 235));
    // 8032 lies half way between 1024 and 15040 and maps to 0x2000, which is half of the 0x4000
    // that white 15040 gives.
    EXPECT_EQ(0x2000, Model2_14(8032, true, false, 16, 235));
    EXPECT_EQ(0x4000, Model2_14(15040, false, true, 16, 235));
    EXPECT_EQ(0x458D, Model2_14(16368, true, false, 16, 235));
    // Samples above white go beyond 0x4000; clamping holds 16368 at 0x458D instead of 0x4610.
    EXPECT_EQ(0x4610, Model2_14(16368, false, false, 16, 235));
    EXPECT_EQ(0x461E, Model2_14(16380, false, true, 16, 235));
    EXPECT_EQ(20808, Model2_14(16256, false, false, 0, 200));  // rounded scale
    EXPECT_EQ(20807, Model2_14(16256, false, true, 0, 200));   // truncated scale
    // With white 1 the scale is so large that the result saturates at 0x7FFF, the largest signed
    // 16-bit value, under both settings of the third flag.
    EXPECT_EQ(0x7FFF, Model2_14(16256, true, false, 0, 1));
    EXPECT_EQ(0x7FFF, Model2_14(16256, true, true, 0, 1));
}

TEST(SimdOutputRgbCodedRgb, TwoFourteenRowsMatchTheModel) {
    std::mt19937 rng(vog_test::TestSeed());
    const struct {
        uint16_t black, white;
    } levels[] = {{16, 235}, {0, 200}, {0, 255}, {0, 1}, {64, 65}};
    for (int level : vog_test::SimdLevels()) {
        for (bool clamp : {true, false}) {
            std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_USHORT_2_14(level, clamp));
            ASSERT_NE(nullptr, f);
            for (const auto& lv : levels) {
                // The lambda captures the levels pair, so the model uses the same black and white
                // that the case passes into the formatter's info.
                SampleModel map = [lv](uint16_t s, bool cl, bool single) {
                    return Model2_14(s, cl, single, lv.black, lv.white);
                };
                for (uint32_t order : kOrders) {
                    for (uint32_t width : kWidths) {
                        for (bool widthEntry : {false, true}) {
                            if (!widthEntry && width % 16 != 0) continue;
                            RowCase c;
                            // Partial rows occur only at width 1001, with twelve padding lines,
                            // and width 1001 runs through the width entry only.
                            c.bytes = 2, c.order = order, c.width = width, c.padding = width == 1001 ? 12 : 0;
                            // This case's alpha is 0x4000; the 8-bit sweep uses 255, and the other
                            // sweeps leave RowCase's own value.
                            c.widthEntry = widthEntry, c.clamp = clamp, c.dstOffset = 2, c.alpha = 0x4000;
                            c.black = lv.black, c.white = lv.white;
                            CheckRow(*f, c, map, rng);
                            if (HasFatalFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

TEST(SimdOutputRgbCodedRgb, TwoFourteenWidthEntryRefusesOtherOrders) {
    for (int level : vog_test::SimdLevels()) {
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_USHORT_2_14(level, true));
        RowCase c;
        c.order = 1;
        auto info = InfoFor(c);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks444(1, [](int, int, int, int) -> uint16_t { return 4096; });
        uint8_t* src = reinterpret_cast<uint8_t*>(mb.data());
        GuardedBuffer<uint8_t> out(16 * 16 * 8, kFill);
        OutPutFormattingStruct o;
        o.twoPlaneLayout = 1;
        // This class's width entry refuses order 1 with 3 and keeps the two-plane flag, whereas in
        // the 12.4 class it is the macroblock entry that refuses.
        EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData2(src, out.data(), 16, &o));
        EXPECT_EQ(1, o.twoPlaneLayout);
        // The macroblock entry returns 0 for order 1 and, as the loop below shows, writes nothing.
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(kFill, out[i]);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

// ---- 8-bit ---------------------------------------------------------------------

TEST(SimdOutputRgbCodedRgb, EightBitWorkedValues) {
    // Clamping keeps 8-bit results within 1..254, so 0 becomes 1 and 16383 becomes 254.
    EXPECT_EQ(1, Model8(0, true, false));
    EXPECT_EQ(0, Model8(0, false, false));
    // 8208 / 64 = 128.25 gives 128.
    EXPECT_EQ(128, Model8(8208, true, false));
    EXPECT_EQ(254, Model8(16383, true, false));
    EXPECT_EQ(255, Model8(16383, false, false));
    EXPECT_EQ(2, Model8(88, false, false));  // two roundings in a whole macroblock
    EXPECT_EQ(1, Model8(88, false, true));   // one in a single pixel
    // 24 shows the same split at the bottom: 1 for a whole macroblock and 0 for a single pixel.
    // Clamping then lifts the single-pixel 0 to 1.
    EXPECT_EQ(1, Model8(24, false, false));
    EXPECT_EQ(0, Model8(24, false, true));
    EXPECT_EQ(1, Model8(24, true, true));
    EXPECT_EQ(123, Model8(7832, false, false));
    // Clamped 8400 gives 131, the green value that the reduced-routine worked pixel expects as
    // well.
    EXPECT_EQ(131, Model8(8400, true, false));
    for (bool clamp : {true, false}) {
        // The 8-bit class is created without a SIMD level.
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_UCHAR(clamp));
        ASSERT_NE(nullptr, f);
        RowCase c;
        c.order = 4;
        auto info = InfoFor(c);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        // The components 0, 8208 and 16383 should come out after alpha 255 as 0 or 1, 128, and 255
        // or 254.
        auto mb = vog_test::Macroblocks444(1, [](int, int blk, int, int) -> uint16_t {
            const int comp = (blk % 6) / 2;
            return comp == 0 ? 0 : comp == 1 ? 8208 : 16383;
        });
        GuardedBuffer<uint8_t> out(16 * 16 * 4, 0);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        EXPECT_EQ(255, out[0]);
        EXPECT_EQ(clamp ? 1 : 0, out[1]);
        EXPECT_EQ(128, out[2]);
        EXPECT_EQ(clamp ? 254 : 255, out[3]);
    }
}

TEST(SimdOutputRgbCodedRgb, EightBitRowsMatchTheModel) {
    std::mt19937 rng(vog_test::TestSeed());
    for (bool clamp : {true, false}) {
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_UCHAR(clamp));
        ASSERT_NE(nullptr, f);
        // The 8-bit class is the only one in this file swept at half and quarter resolution.
        for (uint32_t res : {1u, 2u, 4u}) {
            for (uint32_t order : kOrders) {
                for (uint32_t width : kWidths) {
                    for (bool widthEntry : {false, true}) {
                        // The odd paddings 3, 14 and 15 leave line counts that half and quarter
                        // resolution do not divide evenly.
                        for (uint32_t padding : {0u, 3u, 4u, 8u, 12u, 14u, 15u}) {
                            if (!widthEntry && width % 16 != 0) continue;
                            // The macroblock entry serves reduced partial rows of 8 lines only.
                            if (!widthEntry && res != 1 && padding != 0 && padding != 8) continue;
                            RowCase c;
                            c.bytes = 1, c.order = order, c.width = width, c.padding = padding, c.resolution = res;
                            // An offset of 1 puts the destination at an odd byte; alpha 255
                            // matches the alpha byte the worked values show.
                            c.widthEntry = widthEntry, c.clamp = clamp, c.dstOffset = 1, c.alpha = 255;
                            // singleAll is set only for the width entry at quarter resolution with
                            // the three-component orders; the model reads it from the case.
                            c.singleAll = widthEntry && res == 4 && (order == 64 || order == 128);
                            CheckRow(*f, c, Model8, rng);
                            if (HasFatalFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

TEST(SimdOutputRgbCodedRgb, EightBitRefusals) {
    std::unique_ptr<CDCTOutputFormatter> f(createOptDCTRGBOutputFormatter_RGB_UCHAR(true));
    auto mb = vog_test::Macroblocks444(1, [](int, int, int, int) -> uint16_t { return 4096; });
    uint8_t* src = reinterpret_cast<uint8_t*>(mb.data());
    GuardedBuffer<uint8_t> out(16 * 16 * 4, kFill);
    OutPutFormattingStruct o;
    // Before parameters are set, the macroblock entry returns -1.
    EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
    RowCase c;
    // Resolution 3 is neither full, half nor quarter, and both entries answer with 3.
    c.resolution = 3;
    auto info = InfoFor(c);
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
    EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData2(src, out.data(), 16, &o));
    // Order 2 at full resolution gets 0 from both entries, even with width 0, yet writes nothing.
    c.resolution = 1, c.order = 2;
    info = InfoFor(c);
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData(src, out.data(), 0, 1, &o));
    EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData2(src, out.data(), 16, &o));
    EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData2(src, out.data(), 0, &o));
    // Every byte still holds kFill, so none of the calls wrote anything.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(kFill, out[i]);
    EXPECT_TRUE(out.GuardsIntact());
}

// The reduced-resolution routines: one macroblock's pixels of one or two
// lines from six groups of eight samples, every order, nothing past the
// last pixel, the second line only when asked.
TEST(SimdOutputRgbCodedRgb, ReducedRoutinesWriteTheirLinesOnly) {
    // Groups at 16-byte units 0..5: R left, R right, G left, G right, B left, B right.
    GuardedBuffer<uint16_t> groups(48, 0);
    // Each sample is 16 * (100 * component + 10 * side + index) + 24, so all 48 inputs differ. For
    // example, green right index 5 is 16 * 115 + 24 = 1864.
    for (int gi = 0; gi < 6; ++gi)
        for (int i = 0; i < 8; ++i) groups[size_t(gi * 8 + i)] = uint16_t(16 * (100 * (gi / 2) + 10 * (gi % 2) + i) + 24);
    // The routines read the groups as 16-byte vectors of eight samples each.
    __m128i* src = reinterpret_cast<__m128i*>(groups.data());
    // Pitch 50 is no multiple of 16, and the buffer holds exactly two such lines, so any write
    // past the second line hits a guard.
    const unsigned long pitch = 50;
    for (bool clamp : {true, false}) {
        for (bool quarter : {false, true}) {
            // For an order that SlotsOf gives zero components, the model expects no byte written
            // at all.
            for (uint32_t order : {4u, 8u, 2048u, 4096u, 64u, 128u, 1u}) {
                for (bool second : {false, true}) {
                    GuardedBuffer<uint8_t> out(2 * pitch, kFill);
                    // One of the four instantiations is picked by clamp and resolution; they share
                    // one signature.
                    auto call = clamp ? (quarter ? PROCESS_RGB_UCHAR_QUARTERRES<true> : PROCESS_RGB_UCHAR_HALFRES<true>)
                                      : (quarter ? PROCESS_RGB_UCHAR_QUARTERRES<false> : PROCESS_RGB_UCHAR_HALFRES<false>);
                    // second asks for the second line as well; when it is false, that line must
                    // keep kFill.
                    call(DF_ColorComponentOrder_t(order), pitch, 0, 1, 2, 3, 4, 5, out.data(), src, second);
                    std::vector<uint8_t> want(2 * pitch, kFill);
                    int slot[4];
                    const int comps = SlotsOf(order, slot);
                    // Half resolution gives four samples per side per line and quarter gives two,
                    // so a line has 8 or 4 pixels.
                    const int n = quarter ? 2 : 4;  // samples of a group per line and side
                    for (int line = 0; line < (second ? 2 : 1) && comps != 0; ++line)
                        for (int x = 0; x < 2 * n; ++x) {
                            const int side = x >= n ? 1 : 0, i = line * n + x % n;
                            // Slot 3 holds alpha 255; SlotsOf maps each output byte of a pixel to
                            // one of these four slots.
                            uint16_t v[4] = {0, 0, 0, 255};
                            for (int k = 0; k < 3; ++k) v[k] = Model8(groups[size_t((2 * k + side) * 8 + i)], clamp, false);
                            for (int k = 0; k < comps; ++k) want[line * pitch + x * comps + k] = uint8_t(v[slot[k]]);
                        }
                    for (size_t i = 0; i < want.size(); ++i)
                        ASSERT_EQ(int(want[i]), int(out[i])) << "byte " << i << " order " << order << (quarter ? " quarter" : " half");
                    EXPECT_TRUE(out.GuardsIntact());
                }
            }
        }
    }
    // The worked pixels: half resolution, order 8, red 16368, green 8400, blue 0.
    for (int gi = 0; gi < 6; ++gi)
        for (int i = 0; i < 8; ++i) groups[size_t(gi * 8 + i)] = gi < 2 ? 16368 : gi < 4 ? 8400 : 0;
    GuardedBuffer<uint8_t> out(64, kFill);
    // Only the first pixel of one line is checked, at pitch 32.
    PROCESS_RGB_UCHAR_HALFRES<true>(DF_ColorComponentOrder_t(8), 32, 0, 1, 2, 3, 4, 5, out.data(), src, false);
    // As these expectations show, order 8 writes blue, green, red, then alpha. Blue 0 clamps to 1,
    // green 8400 gives 131, and red 16368 clamps to 254.
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(131, out[1]);
    EXPECT_EQ(254, out[2]);
    EXPECT_EQ(255, out[3]);
}

// The factory serves the RGB-coded 8-bit and 12.4 layouts with these classes.
TEST(SimdOutputRgbCodedRgb, FactoryServesTheClasses) {
    for (int level : vog_test::SimdLevels()) {
        // A new factory for each level, so the settings of one request start fresh.
        Factory factory;
        factory.SetBaseline(0);
        factory.SetCompressedRGB(1);
        std::unique_ptr<CDCTOutputFormatter> f12(
            factory.NewCDCTOutputFormatter(DF_ComponentType_t(0x20000), DF_RES_FULL, 0, DF_COLORSPACE_RGB, ColorVolume(0), level));
        // Level 4 must yield the kClipSSE41 instantiation, and every other level the kClipSSE2
        // one.
        const bool served = level == 4
                                ? dynamic_cast<COptDCTRGBOutputFormatter_RGB_USHORT_12_4<kClipSSE41>*>(f12.get()) != nullptr
                                : dynamic_cast<COptDCTRGBOutputFormatter_RGB_USHORT_12_4<kClipSSE2>*>(f12.get()) != nullptr;
        EXPECT_TRUE(served);
        std::unique_ptr<CDCTOutputFormatter> f8(
            factory.NewCDCTOutputFormatter(DF_ComponentType_t(0x1), DF_RES_HALF, 0, DF_COLORSPACE_RGB, ColorVolume(5), level));
        // At every level the 8-bit half-resolution request yields the unclamped 8-bit class.
        EXPECT_NE(nullptr, dynamic_cast<COptDCTRGBOutputFormatter_RGB_UCHAR<false>*>(f8.get()));
    }
}

}  // namespace
