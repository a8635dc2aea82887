// The buffer layouts the decoder takes: the size entry, the create entry and
// the decode agree on every one of them, so a layout is either refused by
// the checks or decoded into exactly the reported size.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "decoder/DecodeHarness.h"
#include "sdk/VOG_Status.h"

namespace {

using namespace dectest;

// Fixed-raster frames, encoded once each.
const vogtest::CodedFrame& FrameOf(uint32_t id) {
    static std::map<uint32_t, std::unique_ptr<vogtest::CodedFrame>> frames;
    auto& f = frames[id];
    if (!f) {
        f = std::make_unique<vogtest::CodedFrame>(id);
        const uint32_t lines = f->entry.height;
        SimpleEncoder(f->entry, NaturalPicture(f->entry.width, lines, f->entry.bitDepth, id)).Encode(*f);
    }
    return *f;
}

int32_t Configure(_VOG_Decoder* d, const DecodeSetup& s) {
    VOG_CompressedParams_t c = CompressedOf(s);
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, s.componentType, s.order, s.fieldOrder, s.widthSource, s.gap, s.rowBytes);
    VOG_DecodeOperationParams_t o;
    VOG_MakeDecodeOperationParams(&o, s.resolution, s.threads);
    return VOG_ConfigureDecoder(&c, &u, &o, d);
}

// The field-only layouts take the resolutions 1, 2 and 4 and no other, in
// the size entry, at create and at reconfiguration, as the other layouts do.
TEST(FieldOnlyLayouts, OnlyFullHalfAndQuarterResolution) {
    for (uint32_t id : {1242u, 1244u, 1260u}) {
        for (uint32_t layout : {16u, 32u}) {
            for (uint32_t resolution : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 16u}) {
                SCOPED_TRACE(std::to_string(id) + " layout " + std::to_string(layout) + " resolution " +
                             std::to_string(resolution));
                const bool taken = resolution == 1 || resolution == 2 || resolution == 4;
                DecodeSetup s;
                s.id = id, s.fieldOrder = layout, s.resolution = resolution;
                if (!taken) {
                    EXPECT_EQ(OutputBytes(s), 0u);
                    DecoderHandle d;
                    EXPECT_EQ(MakeDecoder(s, d), vog::kSdkInvalidValue);
                    DecodeSetup working = s;
                    working.resolution = 1;
                    ASSERT_EQ(MakeDecoder(working, d), 0);
                    EXPECT_EQ(Configure(d.get(), s), vog::kSdkInvalidValue);
                    continue;
                }
                // One field: its 540 lines at full and at half resolution,
                // every second one at quarter.
                const uint32_t width = 1920 / resolution, lines = resolution == 4 ? 270 : 540;
                EXPECT_EQ(OutputBytes(s), 2 * width * lines);
                const GuardedDecode out = DecodeGuarded(s, FrameOf(id).bytes, 0xEE);
                EXPECT_EQ(out.created, 0);
                EXPECT_EQ(out.decoded, 0);
                EXPECT_TRUE(out.guardsIntact);
            }
        }
    }
}

// The thin rasters: width source 4 is the coded raster, any other the full
// frame width (resampled), alike for the size entry, create and decode.
TEST(ThinRasterWidthSource, FourIsTheCodedRasterAnyOtherTheFrameWidth) {
    struct Raster {
        uint32_t id, codedWidth, frameWidth, lines;
        bool interlaced;
    };
    const Raster kRasters[] = {
        {1244, 1440, 1920, 1080, true}, {1258, 960, 1280, 720, false},
        {1259, 1440, 1920, 1080, false}, {1260, 1440, 1920, 1080, true},
    };
    for (const Raster& r : kRasters) {
        for (uint32_t resolution : {1u, 2u}) {
            std::vector<uint8_t> frameWidthOutput;
            for (uint32_t widthSource : {1u, 0u, 2u, 3u, 5u, 0xFFFFFFFFu, 4u}) {
                SCOPED_TRACE(std::to_string(r.id) + " resolution " + std::to_string(resolution) + " width source " +
                             std::to_string(widthSource));
                DecodeSetup s;
                s.id = r.id, s.widthSource = widthSource, s.resolution = resolution, s.threads = 2;
                s.fieldOrder = resolution == 1 ? (r.interlaced ? 1 : 64) : (r.interlaced ? 16 : 512);
                const uint32_t width = (widthSource == 4 ? r.codedWidth : r.frameWidth) / resolution;
                // A field at half resolution keeps its lines: half the frame's.
                EXPECT_EQ(OutputBytes(s), 2 * width * (r.lines / resolution));
                const GuardedDecode out = DecodeGuarded(s, FrameOf(r.id).bytes, 0xEE);
                ASSERT_EQ(out.created, 0);
                ASSERT_EQ(out.decoded, 0);
                EXPECT_TRUE(out.guardsIntact);
                if (widthSource == 4) continue;
                // Every frame-width selector is the same decode.
                if (frameWidthOutput.empty()) frameWidthOutput = out.bytes;
                else EXPECT_TRUE(out.bytes == frameWidthOutput);
            }
        }
    }
}

}  // namespace
