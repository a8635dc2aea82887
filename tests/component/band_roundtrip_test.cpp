// Frames compressed and decompressed through the dispatcher as a host does:
// every profile, every source and destination layout, both alpha modes,
// aligned and misaligned buffers, at three picture sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BandFixture.h"

using namespace host;
using namespace component_test;

namespace band_roundtrip_test {

constexpr OSType kARGB32 = tarn::kPixelFormatARGB32;
constexpr OSType k2vuy = tarn::kPixelFormat2vuy;
constexpr OSType kB64a = tarn::kPixelFormatB64a;
constexpr OSType kV216 = tarn::kPixelFormatV216;
// Alpha mode codes handed to ApplySettings. With a 32-bit ARGB or "b64a" source, "Tqvc" appends a
// second coded frame of the profile's frame size and "Qrw8" appends one raw byte per pixel.
constexpr uint32_t kTqvc = FourCC("Tqvc");
constexpr uint32_t kQrw8 = FourCC("Qrw8");

// One round trip. Each field appears in CaseName, so every case gets its own test name.
struct RoundTripCase {
    uint32_t profileIndex;  // 1..5: 1270..1274
    OSType source;
    uint32_t alpha;
    OSType destination;
    int w, h;
    bool misaligned;  // coded data and destination off their 16-byte boundaries
    // 0 is full levels and nonzero is video levels, both for the source the picture is written
    // into and for the PSNR comparison.
    uint32_t colorLevels;
};

// Spells the four-character code from its high byte down, so "b64a" comes out as the letters b, 6,
// 4, a. 32-bit ARGB is named "argb32" instead of by its code bytes.
std::string FormatName(OSType format) {
    if (format == kARGB32) return "argb32";
    const char c[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
    return c;
}

// For example, profile index 3 from "b64a" with "Tqvc" into "2vuy" at 256x120, aligned, full
// levels, gives 1272_b64a_tqvc_to_2vuy_256x120_aligned_full.
std::string CaseName(const testing::TestParamInfo<RoundTripCase>& info) {
    const RoundTripCase& c = info.param;
    std::string name = std::to_string(1269 + c.profileIndex) + "_" + FormatName(c.source) + "_";
    name += c.alpha == kTqvc ? "tqvc" : c.alpha == kQrw8 ? "qrw8" : "noalpha";
    name += "_to_" + FormatName(c.destination) + "_" + std::to_string(c.w) + "x" + std::to_string(c.h);
    name += c.misaligned ? "_misaligned" : "_aligned";
    name += c.colorLevels ? "_video" : "_full";
    return name;
}

std::vector<RoundTripCase> Cases() {
    struct SourceAlpha {
        OSType source;
        uint32_t alpha;
    };
    const SourceAlpha all[] = {{kARGB32, 0},     {kARGB32, kTqvc}, {kARGB32, kQrw8}, {kB64a, 0},
                               {kB64a, kTqvc},   {kB64a, kQrw8},   {k2vuy, 0},       {kV216, 0}};
    std::vector<RoundTripCase> cases;
    uint32_t levels = 0;
    for (const auto& [w, h] : {std::pair{256, 120}, std::pair{1000, 541}}) {
        for (uint32_t profile = 1; profile <= 5; ++profile) {
            for (const SourceAlpha& s : all) {
                for (OSType destination : {k2vuy, kB64a}) {
                    for (bool misaligned : {false, true}) {
                        cases.push_back({profile, s.source, s.alpha, destination, w, h, misaligned, levels});
                        // The levels flag flips after every case. The innermost loop has two
                        // entries, so among the 320 smaller cases every aligned one gets full
                        // levels and every misaligned one gets video levels.
                        levels ^= 1;
                    }
                }
            }
        }
    }
    // The full-size picture: each source once, alpha where a source has it.
    const SourceAlpha large[] = {{kARGB32, kQrw8}, {kB64a, kTqvc}, {k2vuy, 0}, {kV216, 0}};
    for (uint32_t profile = 1; profile <= 5; ++profile) {
        for (const SourceAlpha& s : large) {
            for (OSType destination : {k2vuy, kB64a}) {
                // Here only "2vuy" destinations are misaligned. The flag is 0 again after the 320
                // cases, so each "2vuy" case here gets full levels and each "b64a" case gets video
                // levels.
                cases.push_back({profile, s.source, s.alpha, destination, 1920, 1080, destination == k2vuy, levels});
                levels ^= 1;
            }
        }
    }
    return cases;
}

// PSNR floors in dB, by profile and destination.
double ColourFloor(uint32_t id, OSType destination) {
    // The first floor is for a "2vuy" destination and the second for "b64a". at() throws for an id
    // missing from the map.
    static const std::map<uint32_t, std::pair<double, double>> floors = {
        {1270, {45, 43}}, {1271, {46, 43}}, {1272, {46, 41}}, {1273, {46, 41}}, {1274, {43, 37}},
    };
    const auto& f = floors.at(id);
    return destination == k2vuy ? f.first : f.second;
}
constexpr double kAlphaFrameFloor = 46;  // a coded alpha frame is lossy

// Makes each picture size once and shares it across every case of that size. Inserting into a
// std::map does not invalidate references returned earlier.
const Picture& PictureOf(int w, int h) {
    static std::map<std::pair<int, int>, Picture> pictures;
    auto it = pictures.find({w, h});
    if (it == pictures.end()) it = pictures.emplace(std::pair{w, h}, MakePicture(w, h)).first;
    return it->second;
}

class BandRoundTrip : public ComponentTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(BandRoundTrip, ComesBackWithinTheProfilesFloor) {
    const RoundTripCase& c = GetParam();
    const uint32_t id = 1269 + c.profileIndex;
    const Picture& picture = PictureOf(c.w, c.h);

    ComponentInstance compressor = Open();
    ASSERT_EQ(ApplySettings(compressor, c.profileIndex, c.alpha, c.colorLevels), noErr);
    const uint32_t sourceBytes = tarn::BytesPerPixel(c.source);
    // Source rows carry 16 bytes of padding beyond their packed width.
    PixelBuffer source(c.source, c.w, c.h, int32_t(c.w * sourceBytes + 16), 0);
    WriteSource(picture, c.colorLevels, &source);
    ImageDescription description = DescriptionFor(c.w, c.h);
    std::vector<uint8_t> coded;
    ASSERT_EQ(CompressImage(compressor, &description, source.map, &coded), noErr);
    CloseComponent(compressor);

    const uint32_t frameBytes = tarn::CodedFrameBytes(id, uint32_t(c.w), uint32_t(c.h));
    // Alpha bytes follow the frame only for sources that carry alpha. For example, "Qrw8" at
    // 256x120 adds 30720 bytes, while "Tqvc" doubles the size.
    const bool appended = c.alpha != 0 && (c.source == kARGB32 || c.source == kB64a);
    const size_t expectedBytes =
        frameBytes + (!appended ? 0 : c.alpha == kTqvc ? frameBytes : size_t(c.w) * size_t(c.h));
    ASSERT_EQ(coded.size(), expectedBytes);
    EXPECT_EQ(description.dataSize, int32_t(expectedBytes));
    EXPECT_EQ(description.depth, appended ? 32 : 24);

    // The coded bytes as a host might hold them: off a 16-byte boundary when asked.
    std::vector<uint8_t> held(coded.size() + 32);
    const uintptr_t base = reinterpret_cast<uintptr_t>(held.data());
    // Rounds up to the next 16-byte boundary, then steps 4 bytes off it when misaligned. For
    // example, a base 9 bytes past a boundary gets offset 7, or 11 when misaligned. The 32 spare
    // bytes cover the largest offset of 19.
    uint8_t* data = held.data() + (((base + 15) & ~uintptr_t(15)) - base) + (c.misaligned ? 4 : 0);
    std::memcpy(data, coded.data(), coded.size());

    const uint32_t destinationBytes = tarn::BytesPerPixel(c.destination);
    // Rows are rounded up to 16 bytes, plus 8 when misaligned. For example, "2vuy" at width 1000
    // gives 2000, or 2008 when misaligned.
    const int32_t rowBytes = int32_t((c.w * destinationBytes + 15) & ~15u) + (c.misaligned ? 8 : 0);
    PixelBuffer destination(c.destination, c.w, c.h, rowBytes, c.misaligned ? 8 : 0);
    ComponentInstance decompressor = Open();
    ASSERT_EQ(DecompressImage(decompressor, &description, data, int32_t(coded.size()), destination.map), noErr);
    CloseComponent(decompressor);
    EXPECT_TRUE(destination.GuardsIntact());

    const double psnr = ColourPsnr(picture, destination, c.colorLevels == 0);
    RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GE(psnr, ColourFloor(id, c.destination));
    // Alpha is checked only in "b64a"; "2vuy" has no alpha channel.
    if (c.destination != kB64a) return;

    // Alpha: raw bytes come back exact, a coded alpha frame within its floor,
    // and without alpha every pixel is opaque.
    double alphaError = 0;
    size_t wrongRaw = 0, notOpaque = 0;
    for (int y = 0; y < c.h; ++y) {
        const uint8_t* row = destination.Row(y);
        for (int x = 0; x < c.w; ++x) {
            // Alpha is the first big-endian 16-bit word of each 8-byte pixel.
            const uint16_t a = ReadBE16(row + 8 * x);
            const uint8_t want = picture.alpha[size_t(y) * c.w + x];
            if (!appended) {
                notOpaque += a != 65535;
            } else if (c.alpha == kQrw8) {
                // Raw alpha must come back exactly in the high byte; for example, 0xAB must read
                // 0xAB00.
                wrongRaw += a != uint16_t(want << 8);
            } else {
                // The 8-bit source is scaled by 257, so 255 maps to 65535. The squared errors feed
                // a PSNR over w x h samples with peak 65535.
                const double e = double(a) - want * 257.0;
                alphaError += e * e;
            }
        }
    }
    EXPECT_EQ(notOpaque, 0u);
    EXPECT_EQ(wrongRaw, 0u);
    if (appended && c.alpha == kTqvc) {
        const double alphaPsnr = PsnrOf(alphaError, size_t(c.w) * c.h, 65535);
        RecordProperty("alpha_psnr", std::to_string(alphaPsnr));
        EXPECT_GE(alphaPsnr, kAlphaFrameFloor);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, BandRoundTrip, testing::ValuesIn(Cases()), CaseName);

}  // namespace
