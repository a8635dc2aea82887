// The buffer layouts the decoder takes: the size entry, the create entry and
// the decode agree on every one of them, so a layout is either refused by
// the checks or decoded into exactly the reported size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "support/DecodeHarness.h"
#include "sdk/types/VOG_Status.h"

namespace decoder_layout_checks_test {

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
                    EXPECT_EQ(MakeDecoder(s, d), vog::kSdkBadUncompressedParams);
                    DecodeSetup working = s;
                    working.resolution = 1;
                    ASSERT_EQ(MakeDecoder(working, d), 0);
                    EXPECT_EQ(Configure(d.get(), s), vog::kSdkBadUncompressedParams);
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

// Layouts the buffer checks admit (the encoder reads every one of them)
// against what decoding does with them today: a round trip, or a refusal at
// create for the missing output formatter (-32), never an accepted
// create followed by a failed decode. When a road lands, its rows turn into
// round trips.
enum class Outcome { kRefused, kRoundTrip };

struct OutputLayoutCase {
    const char* name;
    uint32_t id, width, height;  // width and height read for 1270-1274
    uint32_t type, order;
    Outcome outcome;
};

const OutputLayoutCase kOutputLayouts[] = {
    {"1270_ARGB_10_6", 1270, 256, 120, 0x4, 4, Outcome::kRoundTrip},
    {"1270_BGRA_8", 1270, 256, 120, 0x1, 8, Outcome::kRoundTrip},
    {"1270_RGB3_10_6", 1270, 256, 120, 0x4, 0x40, Outcome::kRoundTrip},
    {"1256_ARGB_10_6", 1256, 0, 0, 0x4, 4, Outcome::kRoundTrip},
    {"1271_YCbCr_10_6", 1271, 256, 120, 0x4, 1, Outcome::kRoundTrip},
    {"1271_YCbCr_12_4", 1271, 256, 120, 0x20000, 1, Outcome::kRoundTrip},
    {"1270_ARGB_12_4", 1270, 256, 120, 0x20000, 4, Outcome::kRoundTrip},
    // RGB-coded output in orders 0x800 and 0x1000.
    {"1270_order800_8", 1270, 256, 120, 0x1, 0x800, Outcome::kRoundTrip},
    {"1270_order1000_10_6", 1270, 256, 120, 0x4, 0x1000, Outcome::kRoundTrip},
    {"1256_order800_10_6", 1256, 0, 0, 0x4, 0x800, Outcome::kRoundTrip},
    {"1256_order1000_8", 1256, 0, 0, 0x1, 0x1000, Outcome::kRoundTrip},
    // Exact-width RGB-coded output: sizes with partial 16x8 tiles.
    {"1270_ARGB_10_6_264x120", 1270, 264, 120, 0x4, 4, Outcome::kRoundTrip},
    {"1270_ARGB_8_256x124", 1270, 256, 124, 0x1, 4, Outcome::kRoundTrip},
    {"1270_RGB3_10_6_264x124", 1270, 264, 124, 0x4, 0x40, Outcome::kRoundTrip},
};

bool RgbCoded(uint32_t id) { return id == 1256 || id == 1270; }

// Source sample (8-bit units) s of unit u of a line: a unit is a pixel
// (A R G B) of the RGB sources, a pixel pair (Y0 Cb Y1 Cr) of the 4:2:2 ones.
double SourceSample(uint32_t u, uint32_t line, uint32_t s) {
    return 128.0 + 80.0 * std::sin(u / 17.0 + s) * std::cos(line / 13.0 + 0.5 * s);
}

// Source sample of each output sample of a unit; -1 for alpha or unused.
std::vector<int> SampleMap(uint32_t order) {
    switch (order) {
        case 4: return {-1, 1, 2, 3};
        case 8: return {3, 2, 1, -1};
        case 0x800: return {1, 2, 3, -1};
        case 0x1000: return {-1, 3, 2, 1};
        case 0x40: return {1, 2, 3};
        case 2: return {1, 0, 3, 2};
        default: return {0, 1, 2, 3};
    }
}

class OutputLayouts : public testing::TestWithParam<OutputLayoutCase> {};

TEST_P(OutputLayouts, RefusedAtCreateOrDecodedWhole) {
    const OutputLayoutCase& c = GetParam();
    VOG_Initialize();
    const bool rgb = RgbCoded(c.id), twelve = c.type == 0x20000;
    VOG_CompressedParams_t picture;
    VOG_MakeCompressedParamsRI(&picture, c.id, c.width, c.height, rgb ? 2 : 1, twelve ? 12 : 10);
    VOG_UncompressedParams_t buffer;
    VOG_MakeUncompressedParams(&buffer, c.type, c.order, 64, 4, 0, 0);
    VOG_DecodeOperationParams_t operation;
    VOG_MakeDecodeOperationParams(&operation, 1, 2);
    // The size entry answers for the encoder, which reads every one of these.
    const uint32_t outputBytes = VOG_GetUncompressedBufferSize(&picture, &buffer, 1);
    ASSERT_NE(outputBytes, 0u);
    _VOG_Decoder* raw = nullptr;
    const int32_t created = VOG_CreateDecoder(&picture, &buffer, &operation, &raw);
    DecoderHandle d(raw);
    if (c.outcome == Outcome::kRefused) {
        EXPECT_EQ(created, vog::kErrInitializationFailed);
        return;
    }
    ASSERT_EQ(created, 0);

    // Encode from 16-bit samples (A R G B, or Y0 Cb Y1 Cr) at the profile's precision.
    VOG_UncompressedParams_t source;
    VOG_MakeUncompressedParams(&source, twelve ? 0x20000 : 0x4, rgb ? 4 : 1, 64, 4, 0, 0);
    const uint32_t sourceBytes = VOG_GetUncompressedBufferSize(&picture, &source, 1);
    const uint32_t width = rgb && c.width == 0 ? 1920 : c.width, lines = c.height == 0 ? 1080 : c.height;
    const uint32_t units = rgb ? width : width / 2;
    ASSERT_EQ(sourceBytes, 8ull * units * lines);
    GuardedOutput pixels(sourceBytes);
    uint16_t* p = reinterpret_cast<uint16_t*>(pixels.data());
    for (uint32_t line = 0; line < lines; ++line)
        for (uint32_t u = 0; u < units; ++u)
            for (uint32_t s = 0; s < 4; ++s)
                p[(size_t(line) * units + u) * 4 + s] =
                    rgb && s == 0 ? 0xFFFF : uint16_t(std::lround(SourceSample(u, line, s) * 256.0));
    VOG_EncodeOperationParams_t encodeOp;
    VOG_MakeEncodeOperationParams(&encodeOp, 2);
    _VOG_Encoder* encoder = nullptr;
    ASSERT_EQ(VOG_CreateEncoder(&picture, &source, &encodeOp, &encoder), 0);
    std::vector<uint8_t> frame(VOG_GetCompressedBufferSize(&picture) + 16);
    uint8_t* coded = frame.data() + (16 - reinterpret_cast<uintptr_t>(frame.data()) % 16) % 16;
    uint32_t written = 0;
    const int32_t encoded = VOG_EncodeFrame(encoder, pixels.data(), coded, sourceBytes,
                                            VOG_GetCompressedBufferSize(&picture), &written);
    VOG_DeleteEncoder(encoder);
    ASSERT_EQ(encoded, 0);

    GuardedOutput out(outputBytes, 0xEE);
    ASSERT_EQ(VOG_DecodeFrame(d.get(), coded, out.data(), written, outputBytes), 0);
    EXPECT_TRUE(out.GuardsIntact());
    const std::vector<int> map = SampleMap(c.order);
    const uint32_t bytesPerSample = c.type == 0x1 ? 1 : 2;
    ASSERT_EQ(outputBytes, size_t(units) * lines * map.size() * bytesPerSample);
    std::vector<double> want, got;
    for (uint32_t line = 0; line < lines; ++line)
        for (uint32_t u = 0; u < units; ++u)
            for (size_t j = 0; j < map.size(); ++j) {
                if (map[j] < 0) continue;
                const size_t at = ((size_t(line) * units + u) * map.size() + j) * bytesPerSample;
                const uint8_t* b = out.data() + at;
                got.push_back(bytesPerSample == 1 ? b[0] : (b[0] | b[1] << 8) / 256.0);
                want.push_back(std::round(SourceSample(u, line, uint32_t(map[j])) * 4.0) / 4.0);
            }
    const double psnr = Psnr(want, got);
    std::printf("[ MEASURED ] %s: %.2f dB against the source\n", c.name, psnr);
    EXPECT_GE(psnr, 36.0);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputLayouts, testing::ValuesIn(kOutputLayouts),
                         [](const testing::TestParamInfo<OutputLayoutCase>& i) { return std::string(i.param.name); });

}  // namespace
