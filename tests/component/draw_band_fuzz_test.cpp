// The draw-band fuzz body on frames the component made and on damaged copies
// of them: every answer is a result the protocol knows, and (under the
// sanitizer) nothing is written outside the band.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "BandFixture.h"
#include "support/DrawBandFuzzBody.h"

using namespace host;
using namespace component_test;

namespace draw_band_fuzz_test {

// Options: o0 profile, alpha and alignment; the frame's size; o3 row
// padding; o4 the map's format and pixel size; o5, o6 the band's offset;
// o7 row bytes and bounds origin (see DrawBandFuzzBody.h).
struct MapOptions {
    uint8_t o4 = 0, o5 = 0, o6 = 0, o7 = 0;
};

std::vector<uint8_t> Input(uint8_t o0, int w, int h, uint8_t o3, const std::vector<uint8_t>& data,
                           MapOptions map = {}) {
    std::vector<uint8_t> input(dectest::kDrawBandOptionBytes + data.size());
    const uint8_t options[8] = {o0, uint8_t((w - 64) / 4), uint8_t((h - 64) / 4), o3, map.o4, map.o5, map.o6, map.o7};
    std::memcpy(input.data(), options, sizeof options);
    if (!data.empty()) std::memcpy(input.data() + dectest::kDrawBandOptionBytes, data.data(), data.size());
    return input;
}

// The options of a made frame: o1 the profile, o2 its picture, variant and
// the map's width (see DrawBandFuzzBody.h).
std::vector<uint8_t> MadeInput(uint8_t o0, uint32_t id, uint8_t o2, uint8_t o3, MapOptions map) {
    const uint8_t o1 = uint8_t(dectest::MadeProfileIndex(id));
    return {o0, o1, o2, uint8_t(o3 | dectest::kDrawBandMadeFrame), map.o4, map.o5, map.o6, map.o7};
}

class DrawBandFuzzBody : public ComponentTest {};

TEST_F(DrawBandFuzzBody, DrawsGoodFramesAndAnswersDamagedOnes) {
    const uint32_t seed = std::random_device{}();
    std::printf("draw band fuzz seed %u\n", seed);
    std::mt19937 random(seed);
    ComponentInstance instance = Open();
    const Picture picture = MakePicture(256, 120);
    struct Row {
        uint32_t profileIndex;
        uint32_t alpha;
        uint8_t o0;  // the same profile, alpha and a destination
    };
    const Row rows[] = {
        {1, 0, 0x00},                       // 1270 into "2vuy"
        {1, FourCC("Tqvc"), 0x18 | 0x80},   // 1270, coded alpha, "b64a", misaligned
        {3, FourCC("Qrw8"), 0x2A | 0x40},   // 1272, raw alpha, "b64a", full-range levels
        {5, 0, 0x04 | 0x80},                // 1274 into "2vuy", misaligned
    };
    for (const Row& row : rows) {
        Compressed frame = CompressWith(instance, picture, tarn::kPixelFormatARGB32, row.profileIndex, row.alpha);
        ASSERT_EQ(frame.result, noErr);
        auto draw = [&](int w, int h, uint8_t o3) {
            const std::vector<uint8_t> input = Input(row.o0, w, h, o3, frame.bytes);
            return dectest::FuzzDrawBandOne(instance, input.data(), input.size());
        };
        EXPECT_EQ(draw(256, 120, 3), noErr);
        // A band short of the frame in either direction cannot hold it.
        EXPECT_EQ(draw(252, 120, 0), codecErr);
        EXPECT_EQ(draw(256, 116, 0), codecErr);
        for (int i = 0; i < 30; ++i) {
            std::vector<uint8_t> damaged = frame.bytes;
            const int flips = 1 + int(random() % 4);
            const size_t reach = i < 15 ? std::min<size_t>(damaged.size(), 0x200) : damaged.size();
            for (int f = 0; f < flips; ++f) damaged[random() % reach] ^= uint8_t(random());
            const size_t keep = i % 3 == 0 ? random() % damaged.size() : damaged.size();
            const int w = 256 + 4 * int(random() % 8), h = 120 + 4 * int(random() % 8);
            const std::vector<uint8_t> input = Input(row.o0, w, h, uint8_t(random() & 0x7F), damaged);
            const ComponentResult result =
                dectest::FuzzDrawBandOne(instance, input.data(), dectest::kDrawBandOptionBytes + keep);
            EXPECT_TRUE(result == noErr || result == codecErr || result == codecBadDataErr) << result;
        }
    }
    CloseComponent(instance);
}

// The good frame into maps of every kind: a band placed inside a larger map
// is drawn, maps draw band cannot serve are refused as bad parameters, and
// (under the sanitizer) nothing is written outside the map.
TEST_F(DrawBandFuzzBody, PlacesTheBandOrRefusesTheMap) {
    const uint32_t seed = std::random_device{}();
    std::printf("draw band map fuzz seed %u\n", seed);
    std::mt19937 random(seed);
    ComponentInstance instance = Open();
    Compressed frame = CompressWith(instance, MakePicture(256, 120), tarn::kPixelFormatARGB32, 3, FourCC("Qrw8"));
    ASSERT_EQ(frame.result, noErr);
    const uint8_t b64a = 0x2A, yuv = 0x02;  // 1272, raw alpha, into "b64a" or "2vuy"
    struct Row {
        const char* what;
        uint8_t o0;
        MapOptions map;
        ComponentResult result;
    };
    const Row rows[] = {
        {"b64a, band 40 in", b64a, {0, 40, 0, 0}, noErr},
        {"2vuy, band 40 in and 9 down, odd rows", yuv, {0, 40, 9, 1}, noErr},
        {"2vuy at an odd address", yuv | 0x80, {0x0C, 3, 0, 1}, noErr},
        {"b64a bounds off the origin", b64a, {0, 5, 5, 0x20}, noErr},
        {"b64a at pixel size 128, band 40 in", b64a, {0xF0, 40, 0, 0}, paramErr},
        {"2vuy at pixel size 64", yuv, {0xD0, 40, 0, 0}, paramErr},
        {"32-bit ARGB", b64a, {0x02, 0, 0, 0}, paramErr},
        {"b64a, odd rows", b64a, {0, 0, 0, 1}, paramErr},
        {"b64a at an odd address", b64a | 0x80, {0x0C, 0, 0, 0}, paramErr},
        {"rows short of the map's", yuv, {0, 40, 0, 2}, paramErr},
        {"band left of the map", b64a, {0, 0xC3, 0, 0}, paramErr},
        {"band below the map", yuv, {0, 0, 0x41, 0}, paramErr},
        {"band rows longer than the map's", yuv, {0, 0, 0x80, 0x80}, paramErr},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> input = Input(row.o0, 256, 120, 0, frame.bytes, row.map);
        EXPECT_EQ(dectest::FuzzDrawBandOne(instance, input.data(), input.size()), row.result) << row.what;
    }
    for (int i = 0; i < 60; ++i) {
        const MapOptions map = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
        const std::vector<uint8_t> input =
            Input(uint8_t(random()), 256, 120, uint8_t(random() & 0x7F), frame.bytes, map);
        const ComponentResult result = dectest::FuzzDrawBandOne(instance, input.data(), input.size());
        EXPECT_TRUE(result == noErr || result == paramErr || result == codecErr || result == codecBadDataErr)
            << result;
    }
    CloseComponent(instance);
}

// Frames the SDK makes through the fuzz body, into maps as wide as the
// frame's header says or as its picture, plus some, the band on the 16-byte
// grid and off it: a thin raster (coded narrower than its picture) is drawn
// where the map holds its picture and refused with codecErr where it does
// not, whether or not preflight saw it; every fixed raster the decoder
// writes as one progressive frame is drawn in both formats, with its alpha;
// interlaced frames and frames coded as RGB are refused with codecErr; every
// colour volume of the component's profiles is drawn, with its alpha; and
// nothing lands outside the map (under the sanitizer its memory ends at the
// guard bytes, which every build checks). Before: a thin raster on the grid
// ran past the map; once mended, every fixed raster was refused.
TEST_F(DrawBandFuzzBody, MadeFramesStayInsideTheMap) {
    ComponentInstance instance = Open();
    const uint8_t yuv = 0x02, b64a = 0x0A;  // the description names 1272
    const uint8_t tqvc = 0x10, qrw8 = 0x20, fullRange = 0x40;
    // o2: the map as wide as the frame's picture (else its header's width),
    // 8 pixels more, the band's offset inside that width (else added to it).
    const uint8_t picture = 0x10, wider = 0x20, inside = 0x80;
    const uint8_t pictureCoded = 0x04;  // the thin raster coded from its picture
    for (uint32_t id : {1258u, 1259u, 1260u}) {
        const ComponentResult drawn = id == 1260 ? codecErr : noErr;  // 1260 is interlaced
        for (uint8_t o3 : {uint8_t(0), dectest::kDrawBandPreflightWithoutData}) {
            for (const auto& [o0, o2, map, result] :
                 {std::tuple{yuv, uint8_t(picture | inside), MapOptions{0, 8, 0, 0}, codecErr},
                  std::tuple{yuv, uint8_t(picture | inside), MapOptions{0, 3, 0, 0}, codecErr},
                  std::tuple{b64a, uint8_t(picture | inside), MapOptions{0, 2, 0, 0}, codecErr},
                  std::tuple{yuv, uint8_t(0), MapOptions{0, 8, 3, 0}, codecErr},
                  std::tuple{yuv, uint8_t(picture | wider), MapOptions{0, 8, 0, 0}, drawn},
                  std::tuple{b64a, uint8_t(picture), MapOptions{0, 3, 2, 0}, drawn},
                  std::tuple{yuv, pictureCoded, MapOptions{0, 8, 0, 0}, drawn}}) {
                SCOPED_TRACE(testing::Message() << id << " o0 " << int(o0) << " o2 " << int(o2) << " o3 " << int(o3)
                                                << " left " << int(map.o5));
                const std::vector<uint8_t> input = MadeInput(o0, id, o2, o3, map);
                EXPECT_EQ(dectest::FuzzDrawBandOne(instance, input.data(), input.size()), result);
            }
        }
    }
    for (uint32_t id :
         {1235u, 1237u, 1238u, 1241u, 1242u, 1243u, 1244u, 1250u, 1251u, 1252u, 1253u, 1256u, 1258u, 1259u, 1260u}) {
        const bool progressive422 = id != 1256 && id != 1260 && (id < 1241 || id > 1244);
        for (const auto& [o0, o2, map] :
             {std::tuple{yuv, uint8_t(picture), MapOptions{0, 8, 2, 0}},
              std::tuple{uint8_t(yuv | 0x80), uint8_t(picture | wider), MapOptions{0, 3, 1, 1}},
              std::tuple{uint8_t(b64a | tqvc), uint8_t(picture), MapOptions{0, 2, 0, 0}},
              std::tuple{uint8_t(b64a | qrw8 | fullRange | 0x80), uint8_t(picture | wider), MapOptions{0, 5, 1, 0}}}) {
            SCOPED_TRACE(testing::Message() << id << " o0 " << int(o0) << " o2 " << int(o2));
            const std::vector<uint8_t> input = MadeInput(o0, id, o2, 0, map);
            EXPECT_EQ(dectest::FuzzDrawBandOne(instance, input.data(), input.size()),
                      progressive422 ? noErr : codecErr);
        }
    }
    for (uint32_t id = 1270; id <= 1274; ++id) {
        for (uint8_t variant = 0; variant < 4; ++variant) {
            for (const auto& [o0, map] : {std::tuple{yuv, MapOptions{0, 8, 2, 0}},
                                          std::tuple{uint8_t(yuv | 0x80), MapOptions{0, 3, 1, 1}},
                                          std::tuple{uint8_t(b64a | tqvc), MapOptions{0, 2, 0, 0}},
                                          std::tuple{uint8_t(b64a | qrw8 | 0x80), MapOptions{0, 5, 1, 0}}}) {
                SCOPED_TRACE(testing::Message() << id << " variant " << int(variant) << " o0 " << int(o0));
                const std::vector<uint8_t> input = MadeInput(o0, id, uint8_t(variant << 2 | wider), 0, map);
                EXPECT_EQ(dectest::FuzzDrawBandOne(instance, input.data(), input.size()), noErr);
            }
        }
    }
    // 1270 of odd width has no "2vuy" pairs: draw band refuses it, whether
    // or not preflight saw the frame.
    for (uint8_t o3 : {uint8_t(0), dectest::kDrawBandPreflightWithoutData}) {
        const std::vector<uint8_t> input = MadeInput(yuv, 1270, 1, o3, MapOptions{0, 8, 0, 0});
        EXPECT_EQ(dectest::FuzzDrawBandOne(instance, input.data(), input.size()), codecErr);
    }
    CloseComponent(instance);
}

}  // namespace
