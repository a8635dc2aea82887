// Large pictures write their whole macroblocks with streaming stores (lines
// that start 16-byte aligned), small ones with ordinary stores. The two must
// leave the same bytes: each case writes one macroblock row of random and
// extreme samples as part of a 1080-line picture (streamed) and of a 16-line
// one (not streamed) into identical guarded clients, and compares every
// byte. Row pitches that are not multiples of 16 mix both kinds of line in
// one row; partial last macroblocks and partial last rows keep their scalar
// tails.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/StreamingStores_simd.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace {

using namespace vog;
using vog_test::GuardedBuffer;

struct Family {
    const char* name;
    std::function<CDCTOutputFormatter*(int level, bool clip)> make;
    bool rgbCoded;            // 4:4:4 macroblocks of 768 samples
    bool split;               // two client planes
    uint32_t bytesPerPixel;   // of the (image) lines
    std::vector<uint32_t> orders;
    bool widthEntry;          // the family serves rows of any width
};

std::vector<Family> Families() {
    return {
        {"10.6", createOptDCTOutputFormatterYUV_USHORT_10_6, false, false, 4, {1, 2}, true},
        {"12.4", createOptDCTOutputFormatterYUV_USHORT_12_4, false, false, 4, {1, 2}, true},
        {"2.14", createOptDCTOutputFormatterYUV_USHORT_2_14, false, false, 4, {1, 2}, true},
        {"split 2+8", createOptOutputFormatter_YUV_10Bit_2_8, false, true, 2, {1, 2}, false},
        {"RGB-coded 8-bit", [](int, bool clip) { return createOptDCTRGBOutputFormatter_RGB_UCHAR(clip); }, true, false,
         4, {4, 8, 2048, 4096}, true},
        {"RGB-coded 8-bit, three bytes", [](int, bool clip) { return createOptDCTRGBOutputFormatter_RGB_UCHAR(clip); },
         true, false, 3, {64, 128}, true},
        {"RGB-coded 12.4", createOptDCTRGBOutputFormatter_RGB_USHORT_12_4, true, false, 8, {4, 8, 2048, 4096}, true},
        {"RGB-coded 12.4, three words", createOptDCTRGBOutputFormatter_RGB_USHORT_12_4, true, false, 6, {64, 128},
         true},
        {"RGB-coded 10.6", createOptDCTRGBOutputFormatter_RGB_USHORT_10_6, true, false, 8, {4, 8}, true},
        {"RGB-coded 16-bit", createOptDCTRGBOutputFormatter_RGB_SHORT, true, false, 8, {4, 2048}, true},
        {"RGB-coded 2.14", createOptDCTRGBOutputFormatter_RGB_USHORT_2_14, true, false, 8, {4, 4096}, true},
    };
}

struct Shape {
    uint16_t width;
    uint32_t pad;  // row bytes beyond the pixels' (0: the default pitch)
    bool partialRow, widthEntry;
};

// The client bytes of one row written as part of a picture of `lines` lines.
std::vector<uint8_t> WriteRow(const Family& fam, int level, bool clip, uint32_t order, const Shape& s, uint16_t lines,
                              const std::vector<uint16_t>& mb, bool* guardsIntact) {
    std::unique_ptr<CDCTOutputFormatter> f(fam.make(level, clip));
    EXPECT_NE(nullptr, f);
    if (f == nullptr) return {};
    auto info = vog_test::OutputInfo(s.width, lines, 1, order);
    info.samplingMode = fam.rgbCoded ? 4 : 1;
    info.paddingLines = 8;
    info.blackLevel = 16, info.whiteLevel = 235, info.chromaExcursion = 112;  // the 2.14 levels
    const uint32_t lineBytes = s.width * fam.bytesPerPixel;
    const uint32_t pitch = lineBytes + s.pad;
    info.dstRowBytes = s.pad != 0 ? pitch : 0;
    EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    const size_t imageBytes = size_t(pitch) * 17, planeBytes = fam.split ? imageBytes / 4 + 16 : 0;
    GuardedBuffer<uint8_t> client(planeBytes + imageBytes, 0x3C);
    OutPutFormattingStruct o;
    o.lastRowPartial = s.partialRow ? 1 : 0;
    if (fam.split) o.lowBitsPlane = client.data(), o.highBitsImage = client.data() + planeBytes;
    uint8_t* src = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(mb.data()));
    uint8_t* dst = client.data() + planeBytes;
    const unsigned long mbCount = (s.width + 15u) / 16u;
    const int32_t status = s.widthEntry ? f->ExtractInterleavedDataFromMBData2(src, dst, s.width, &o)
                                        : f->ExtractInterleavedDataFromMBData(src, dst, 0, mbCount, &o);
    EXPECT_EQ(0, status);
    *guardsIntact = client.GuardsIntact();
    return client.Copy();
}

TEST(SimdOutputStreaming, StreamedRowsEqualCachedRows) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    static const uint16_t kEdges[] = {0, 15, 16, 16383, 16368, 32768, 65535, 64, 16256, 1024};
    const Shape shapes[] = {
        {1920, 0, false, false}, {1920, 0, true, false},  {1920, 16, false, false},
        {1920, 4, false, false}, {1912, 0, false, true},   {1928, 6, true, true},
    };
    for (const Family& fam : Families()) {
        for (int level : vog_test::SimdLevels()) {
            for (bool clip : {true, false}) {
                for (uint32_t order : fam.orders) {
                    for (const Shape& s : shapes) {
                        if (s.widthEntry && !fam.widthEntry) continue;
                        SCOPED_TRACE(testing::Message()
                                     << fam.name << " level " << level << " clip " << clip << " order " << order
                                     << " width " << s.width << " pad " << s.pad << " partial " << s.partialRow
                                     << (s.widthEntry ? " by width" : "") << " seed " << seed);
                        // The 1080-line picture is one the stores stream, the 16-line one is not.
                        const uint64_t lineBytes = uint64_t(s.width) * fam.bytesPerPixel + s.pad;
                        ASSERT_TRUE(outkit::StreamsPicture(lineBytes * 1080));
                        ASSERT_FALSE(outkit::StreamsPicture(lineBytes * 16));
                        const uint32_t mbCount = (s.width + 15u) / 16u;
                        std::vector<uint16_t> mb(size_t(mbCount) * (fam.rgbCoded ? 768 : 512));
                        for (auto& v : mb) v = rng() % 4 == 0 ? kEdges[rng() % 10] : uint16_t(rng() % 16384);
                        bool bigGuards = false, smallGuards = false;
                        const std::vector<uint8_t> streamed = WriteRow(fam, level, clip, order, s, 1080, mb, &bigGuards);
                        const std::vector<uint8_t> cached = WriteRow(fam, level, clip, order, s, 16, mb, &smallGuards);
                        EXPECT_TRUE(bigGuards);
                        EXPECT_TRUE(smallGuards);
                        ASSERT_EQ(cached.size(), streamed.size());
                        size_t firstDiff = 0;
                        while (firstDiff < cached.size() && cached[firstDiff] == streamed[firstDiff]) ++firstDiff;
                        EXPECT_EQ(cached.size(), firstDiff) << "first differing byte " << firstDiff;
                        // Something was written, and not only the tails.
                        size_t changed = 0;
                        for (uint8_t b : streamed) changed += b != 0x3C;
                        EXPECT_GT(changed, streamed.size() / 4);
                    }
                }
            }
        }
    }
}

}  // namespace
