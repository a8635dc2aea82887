// Band round trips on one, two and eight codec threads: the coded bytes and
// the drawn pixels do not depend on the thread count. Small enough to run
// under ThreadSanitizer, which is where these earn their keep: the encoder's
// foreman with its real stage handlers and the decoder's parallel rows.
#include <gtest/gtest.h>

#include <vector>

#include "BandFixture.h"

using namespace host;
using namespace component_test;

namespace {

class BandThreads : public ComponentTest {};

TEST_F(BandThreads, SameBytesAndPixelsOnOneTwoAndEightThreads) {
    struct Row {
        uint32_t profileIndex;
        OSType source;
        uint32_t alpha;
        OSType destination;
    };
    const Row rows[] = {
        {1, tarn::kPixelFormatARGB32, FourCC("Tqvc"), tarn::kPixelFormatB64a},  // RGB coded, alpha frame
        {2, tarn::kPixelFormatB64a, FourCC("Qrw8"), tarn::kPixelFormatB64a},    // 12-bit 4:2:2, repacked
        {3, tarn::kPixelFormat2vuy, 0, tarn::kPixelFormat2vuy},                 // 10-bit 4:2:2, in place
    };
    const int w = 384, h = 208;  // 13 macroblock rows: work for all eight threads
    const Picture picture = MakePicture(w, h);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "profile index " << row.profileIndex);
        std::vector<uint8_t> firstCoded, firstPixels;
        for (int32_t threads : {1, 2, 8}) {
            ComponentInstance compressor = Open();
            Globals(compressor)->threadCount = threads;
            ASSERT_EQ(ApplySettings(compressor, row.profileIndex, row.alpha, 1), noErr);
            PixelBuffer source(row.source, w, h, int32_t(w * tarn::BytesPerPixel(row.source)), 0);
            WriteSource(picture, 1, &source);
            ImageDescription description = DescriptionFor(w, h);
            std::vector<uint8_t> coded;
            ASSERT_EQ(CompressImage(compressor, &description, source.map, &coded), noErr);
            CloseComponent(compressor);

            ComponentInstance decompressor = Open();
            Globals(decompressor)->threadCount = threads;
            PixelBuffer destination(row.destination, w, h, PackedRowBytes(row.destination, w), 0);
            ASSERT_EQ(DecompressImage(decompressor, &description, coded.data(), int32_t(coded.size()),
                                      destination.map),
                      noErr);
            CloseComponent(decompressor);
            const std::vector<uint8_t> pixels(destination.Row(0), destination.Row(0) + destination.length);
            if (threads == 1) {
                EXPECT_GE(ColourPsnr(picture, destination, false), 40);
                firstCoded = coded;
                firstPixels = pixels;
                continue;
            }
            EXPECT_TRUE(coded == firstCoded) << threads << " threads";
            EXPECT_TRUE(pixels == firstPixels) << threads << " threads";
        }
    }
}

}  // namespace
