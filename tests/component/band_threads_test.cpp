// Band round trips on one, two and eight codec threads. What holds on any
// thread count: a count codes the same bytes every time, at the profile's
// quality, and a frame draws the same pixels whatever count decodes it. The
// coded bytes may differ between counts (the rate control's row groups
// follow the threads). Small enough to run under ThreadSanitizer, which is
// where these earn their keep: the encoder's foreman with its real stage
// handlers and the decoder's parallel rows.
#include <gtest/gtest.h>

#include <vector>

#include "BandFixture.h"

using namespace host;
using namespace component_test;

namespace band_threads_test {

class BandThreads : public ComponentTest {};

TEST_F(BandThreads, EachCountCodesItsOwnBytesEveryTimeAndAnyCountDrawsTheSamePixels) {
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
        ImageDescription description = DescriptionFor(w, h);
        auto compress = [&](int32_t threads, std::vector<uint8_t>& coded) {
            ComponentInstance compressor = Open();
            Globals(compressor)->threadCount = threads;
            ASSERT_EQ(ApplySettings(compressor, row.profileIndex, row.alpha, 1), noErr);
            PixelBuffer source(row.source, w, h, int32_t(w * tarn::BytesPerPixel(row.source)), 0);
            WriteSource(picture, 1, &source);
            description = DescriptionFor(w, h);
            ASSERT_EQ(CompressImage(compressor, &description, source.map, &coded), noErr);
            CloseComponent(compressor);
        };
        auto draw = [&](int32_t threads, const std::vector<uint8_t>& coded, PixelBuffer& destination) {
            ComponentInstance decompressor = Open();
            Globals(decompressor)->threadCount = threads;
            ASSERT_EQ(DecompressImage(decompressor, &description, coded.data(), int32_t(coded.size()),
                                      destination.map),
                      noErr);
            CloseComponent(decompressor);
        };
        std::vector<uint8_t> firstPixels;
        for (int32_t threads : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            std::vector<uint8_t> coded, again;
            ASSERT_NO_FATAL_FAILURE(compress(threads, coded));
            ASSERT_NO_FATAL_FAILURE(compress(threads, again));
            EXPECT_TRUE(coded == again) << "a second frame on the same count codes other bytes";

            PixelBuffer destination(row.destination, w, h, PackedRowBytes(row.destination, w), 0);
            ASSERT_NO_FATAL_FAILURE(draw(threads, coded, destination));
            EXPECT_GE(ColourPsnr(picture, destination, false), 40);

            // The one-thread frame drawn by this count: the same pixels as by one thread.
            if (threads == 1) {
                firstPixels.assign(destination.Row(0), destination.Row(0) + destination.length);
                continue;
            }
            std::vector<uint8_t> oneThreadFrame;
            ASSERT_NO_FATAL_FAILURE(compress(1, oneThreadFrame));
            PixelBuffer redrawn(row.destination, w, h, PackedRowBytes(row.destination, w), 0);
            ASSERT_NO_FATAL_FAILURE(draw(threads, oneThreadFrame, redrawn));
            EXPECT_TRUE(std::vector<uint8_t>(redrawn.Row(0), redrawn.Row(0) + redrawn.length) == firstPixels);
        }
    }
}

}  // namespace
