// The coded bytes of fixed pictures, pinned by their CRC-32: changes meant to
// make the encoder faster must leave every byte it writes as it was. The
// picture mixes the generated scene with a band of full-range noise (coarse
// levels, escape codes) and a flat band (empty blocks).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/TestPicture.h"
#include "EncoderTestRig.h"
#include "format/FrameCRC.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace coded_bytes_pin_test {

struct PinCase {
    uint32_t id;
    uint32_t width, height;  // resolution-independent IDs only
    uint32_t fieldOrder;
    const char* layout;
    uint32_t threads;
    uint32_t crc;  // of the whole coded frame
};

vogpic::Rgb PinnedPicture(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    const uint32_t band = y * 8 / h;
    if (band == 1) {
        const uint32_t n = vogpic::Hash(x, y, 77);
        return {(n & 0xFF) / 255.0, ((n >> 8) & 0xFF) / 255.0, ((n >> 16) & 0xFF) / 255.0};
    }
    if (band == 6) return {0.5, 0.5, 0.5};
    return vogpic::PictureRgb(x, y, w, h, 3);
}

bool EncodePinned(const PinCase& c, std::vector<uint8_t>& frame) {
    encoder_test::LayoutEncoder rig(c.id, c.width, c.height, c.fieldOrder, c.layout, c.threads, PinnedPicture);
    return rig.created == 0 && rig.Encode(frame) == 0;
}

const PinCase kPinned[] = {
    {1238, 0, 0, 64, "uyvy8", 1, 0x37ba9431},
    {1238, 0, 0, 64, "uyvy8", 8, 0xdaf33f20},
    {1235, 0, 0, 64, "v210", 1, 0x2b6d3773},
    {1235, 0, 0, 64, "v210", 5, 0x31010b2b},
    {1243, 0, 0, 1, "uyvy8", 3, 0x68e3a983},
    {1251, 0, 0, 64, "uyvy8", 2, 0xaf4d3bd2},
    {1256, 0, 0, 64, "argb16", 4, 0xe8d3cf4f},
    {1260, 0, 0, 1, "uyvy8", 1, 0xc9a856c3},
    {1259, 0, 0, 64, "uyvy8", 6, 0x35a958d8},
    {1270, 320, 176, 64, "argb16", 1, 0x2089a814},
    {1271, 320, 176, 64, "yuv16", 2, 0xed8cf5f9},
    {1238, 0, 0, 64, "argb8", 1, 0x4c5ce6a6},
    {1238, 0, 0, 64, "bgra8", 3, 0xd3086aec},
};

// At every SIMD level the processor allows, not only the one it reports:
// the level-3 and level-4 code must write the same bytes.
TEST(CodedBytesPin, FramesKeepTheirBytes) {
    ASSERT_EQ(VOG_Initialize(), 0);  // detects the processor: before any level is forced
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride forced(vog_test::CapsForLevel(level));
        ASSERT_EQ(level, vog::GetSimdLevel());
        for (const PinCase& c : kPinned) {
            std::vector<uint8_t> frame;
            ASSERT_TRUE(EncodePinned(c, frame))
                << "level " << level << ": " << c.id << " " << c.layout << " " << c.threads << " threads";
            const uint32_t crc = vog::GetBufferCRC32(frame.data(), uint32_t(frame.size()), 0);
            EXPECT_EQ(crc, c.crc) << "level " << level << ": " << c.id << " " << c.layout << " " << c.threads
                                  << " threads: 0x" << std::hex << crc;
        }
    }
}

}  // namespace
