// Decoded pictures pinned by their CRC-32: frames written by the test-side
// encoder from the generated picture, decoded into several layouts, at full
// and reduced resolution and on one and several threads. The CRCs were taken
// from the decoder before its row parse and transforms were reworked for
// speed, so any change of a decoded sample shows here.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/DecodeHarness.h"
#include "format/FrameCRC.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace decoded_pixels_pin_test {

using namespace dectest;

struct PinCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;  // coded raster
    uint32_t fieldOrder;
    uint32_t componentType, order;
    uint32_t resolution;
    uint32_t crc;
};

const PinCase kPins[] = {
    {"1238_uyvy8", 1238, 1920, 1080, 64, 0x1, 2, 1, 0x93df0dbb},
    {"1238_v210", 1238, 1920, 1080, 64, 0x400, 2, 1, 0xc8b96ce7},
    {"1238_yuv16", 1238, 1920, 1080, 64, 0x4, 2, 1, 0x3f4820bf},
    {"1238_uyvy8_half", 1238, 1920, 1080, 64, 0x1, 2, 2, 0x3f2c8ee2},
    {"1238_uyvy8_quarter", 1238, 1920, 1080, 64, 0x1, 2, 4, 0x801abc2c},
    {"1235_v210", 1235, 1920, 1080, 64, 0x400, 2, 1, 0x6a2a8e3d},
    {"1237_uyvy8", 1237, 1920, 1080, 64, 0x1, 2, 1, 0xd14a5917},
    {"1241_uyvy8", 1241, 1920, 1080, 1, 0x1, 2, 1, 0xbd31930a},
    {"1252_yuv16", 1252, 1280, 720, 64, 0x4, 2, 1, 0x21855d30},
    {"1253_uyvy8", 1253, 1920, 1080, 64, 0x1, 2, 1, 0x8006c844},
    {"1260_uyvy8", 1260, 1440, 1080, 1, 0x1, 2, 1, 0x6fc817d4},
    {"1271_v210", 1271, 720, 480, 64, 0x400, 2, 1, 0x3d023806},
    {"1274_uyvy8", 1274, 720, 480, 64, 0x1, 2, 1, 0xaa7b2686},
};

class DecodedPixelsPin : public testing::TestWithParam<PinCase> {};

TEST_P(DecodedPixelsPin, SameCrcOnEveryThreadCount) {
    const PinCase& c = GetParam();
    vogtest::CodedFrame f(c.id, c.width, c.height);
    const Picture422 pic = NaturalPicture(c.width, c.height, f.entry.bitDepth, 3);
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);

    DecodeSetup s;
    s.id = c.id, s.width = c.width, s.height = c.height, s.fieldOrder = c.fieldOrder;
    s.componentType = c.componentType, s.order = c.order, s.resolution = c.resolution;
    s.widthSource = 4;  // thin rasters decoded at their coded width
    if (c.resolution != 1) s.fieldOrder = c.fieldOrder == 1 ? 16 : 512;
    // At every SIMD level the processor allows, not only the one it reports.
    ASSERT_EQ(VOG_Initialize(), 0);  // detects the processor: before any level is forced
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride forced(vog_test::CapsForLevel(level));
        ASSERT_EQ(level, vog::GetSimdLevel());
        for (uint32_t threads : {1u, 3u}) {
            s.threads = threads;
            DecoderHandle d;
            ASSERT_EQ(MakeDecoder(s, d), 0);
            GuardedOutput out(OutputBytes(s), 0xEE);
            ASSERT_EQ(out.size() % 4, 0u);
            ASSERT_EQ(
                VOG_DecodeFrame(d.get(), f.bytes.data(), out.data(), uint32_t(f.bytes.size()), uint32_t(out.size())),
                0);
            EXPECT_TRUE(out.GuardsIntact());
            const uint32_t crc = vog::GetBufferCRC32(out.data(), uint32_t(out.size()), 0);
            EXPECT_EQ(crc, c.crc) << std::hex << "0x" << crc << std::dec << " at level " << level << " on " << threads
                                  << " threads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DecodedPixelsPin, testing::ValuesIn(kPins),
                         [](const testing::TestParamInfo<PinCase>& i) { return std::string(i.param.name); });

}  // namespace
