// The partial last macroblock row of a picture decoded at half or quarter
// resolution, for every 8-bit output family, reference and SIMD, through the
// macroblock entry and the width entry: it writes floor(lines / f) - (lines
// of the rows above) lines, every byte of them, and nothing beyond.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace output_partial_row_reduced_test {

using namespace vog;

// Family describes one output family: how its input is coded, the client buffer's colour space and
// pixel size, and which extraction entries it offers.
struct Family {
    const char* name;
    bool rgbCoded;       // 12-block macroblocks
    uint32_t colorSpace;  // of the client buffer
    uint32_t order;
    // bytesPerPixel sets the destination pitch: 2 for the YCbCr outputs and 4 for the ARGB ones.
    uint32_t bytesPerPixel;
    bool widthEntry;  // the RGB outputs have the macroblock entry only
};

const Family kFamilies[] = {
    {"YCbCrCodedToYCbCr", false, DF_COLORSPACE_YCBCR_709, 2, 2, true},
    {"YCbCrCodedToARGB", false, DF_COLORSPACE_RGB, 4, 4, false},
    {"RgbCodedToYCbCr", true, DF_COLORSPACE_YCBCR_709, 1, 2, true},
    {"RgbCodedToARGB", true, DF_COLORSPACE_RGB, 4, 4, false},
};

TEST(OutputPartialRowReduced, LastRowStopsAtTheFloorLine) {
    // A 32-pixel width with two macroblocks per call. At f = 2 a destination row is 16 pixels
    // wide, and at f = 4 it is 8.
    constexpr uint32_t kWidth = 32, kMacroblocks = 2;
    // Level 0 stands for the reference classes. It runs before every SIMD level that
    // vog_test::SimdLevels reports.
    std::vector<int> levels = {0};
    for (int level : vog_test::SimdLevels()) levels.push_back(level);
    for (const Family& fam : kFamilies) {
        for (int level : levels) {
            // Level 0 overrides the capabilities with 0. Any other level uses that level's
            // capability set, held for the rest of this iteration.
            vog::ScopedCapabilityOverride force(level == 0 ? 0u : vog_test::CapsForLevel(level));
            Factory factory;
            // Baseline 1 is used only at level 0, so the factory gives the reference class there
            // and the SIMD class at every other level.
            factory.SetBaseline(level == 0 ? 1 : 0);
            factory.SetCompressedRGB(fam.rgbCoded ? 1 : 0);
            // f is passed as the DF_Resolution_t and also divides the line count and the width
            // below.
            for (uint32_t f : {2u, 4u}) {
                std::unique_ptr<CDCTOutputFormatter> out(factory.NewCDCTOutputFormatter(
                    DF_COMPONENT_8BIT, DF_Resolution_t(f), 0, DF_ColorSpace_t(fam.colorSpace), 0, level));
                ASSERT_NE(out, nullptr) << fam.name;
                // Pictures of 17 to 20 lines: the second macroblock row holds 1 to 4 of them.
                for (uint32_t lines = 17; lines <= 20; ++lines) {
                    for (bool widthEntry : {false, true}) {
                        // Families without the width entry skip it, so the ARGB families are
                        // tested only through the macroblock entry.
                        if (widthEntry && !fam.widthEntry) continue;
                        SCOPED_TRACE(std::string(fam.name) + " level " + std::to_string(level) + " f " +
                                     std::to_string(f) + " lines " + std::to_string(lines) +
                                     (widthEntry ? " width entry" : " macroblock entry"));
                        // Worked pitch: YCbCr at f = 2 gives 32 / 2 * 2 = 32 bytes, and ARGB at f
                        // = 4 gives 32 / 4 * 4 = 32 bytes.
                        const uint32_t pitch = kWidth / f * fam.bytesPerPixel;
                        FormatterInfo_t info = vog_test::OutputInfo(kWidth, uint16_t(lines), 512, fam.order, f);
                        info.samplingMode = fam.rgbCoded && fam.bytesPerPixel == 4 ? 4 : 1;  // as the set-up derives it
                        info.colorSpace = fam.colorSpace;
                        info.bitDepth = fam.rgbCoded ? 10 : 8;
                        info.mbRows = 2;
                        // Padding brings the picture to two full 16-line macroblock rows. For
                        // example, 17 lines get 15 padding lines.
                        info.paddingLines = uint16_t(32 - lines);
                        info.dstRowBytes = pitch;
                        info.blackLevel = 16, info.whiteLevel = 235, info.chromaExcursion = 112;
                        ASSERT_EQ(out->OutputDataFormatSetParameters(&info), 0);
                        // The macroblock samples vary with row r and column c, so a line written
                        // from the wrong source row or column carries different values.
                        const std::vector<uint16_t> mb =
                            fam.rgbCoded ? vog_test::Macroblocks444(kMacroblocks, [](int, int, int r, int c) {
                                return uint16_t(512 * 16 + 64 * (r * 8 + c));
                            })
                                         : vog_test::Macroblocks422(kMacroblocks, [](int, int, int r, int c) {
                                               return uint16_t(64 * (100 + r * 8 + c));
                                           });
                        // The row's lines: the picture's floor(lines / f) less the first row's 16 / f.
                        const uint32_t rowLines = lines / f - 16 / f;
                        const size_t bytes = size_t(rowLines) * pitch;
                        std::vector<uint8_t> seen[2];
                        // Two passes fill the destination with 0x00 and then 0xFF. A byte the
                        // formatter skips keeps its fill and makes the two copies differ, while
                        // every byte written from the same input matches.
                        for (int pass = 0; pass < 2; ++pass) {
                            vog_test::GuardedBuffer<uint8_t> dst(bytes, uint8_t(pass == 0 ? 0x00 : 0xFF));
                            // Each pass gets a fresh copy of the macroblocks. Both passes then
                            // start from identical input even if the call alters its source
                            // buffer.
                            std::vector<uint16_t> data = mb;
                            OutPutFormattingStruct o;
                            o.lastRowPartial = 1;
                            uint8_t* src = reinterpret_cast<uint8_t*>(data.data());
                            // The width entry is given the pixel width. The macroblock entry is
                            // given start index 0 and the count of macroblocks.
                            const int32_t s =
                                widthEntry ? out->ExtractInterleavedDataFromMBData2(src, dst.data(), kWidth, &o)
                                           : out->ExtractInterleavedDataFromMBData(src, dst.data(), 0, kMacroblocks, &o);
                            ASSERT_EQ(s, 0);
                            EXPECT_TRUE(dst.GuardsIntact());
                            seen[pass] = dst.Copy();
                        }
                        EXPECT_EQ(seen[0], seen[1]) << "bytes of the row left unwritten";
                    }
                }
            }
        }
    }
}

}  // namespace
