// Frames of every profile the component's decompressor reads, in every
// colour volume and source order the SDK's encoder offers for them, drawn in
// each format and compared with the SDK's own decode of the same frame,
// turned into the band's layout by conversions written here; and frames draw
// band cannot draw are refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BandCall.h"
#include "BandFixture.h"
#include "extensions/Extensions.h"
#include "support/DrawBandFrames.h"
#include "support/DrawBandFuzzBody.h"

using namespace host;
using namespace component_test;

namespace band_frame_kinds_test {

constexpr OSType k2vuy = tarn::kPixelFormat2vuy;
constexpr OSType kB64a = tarn::kPixelFormatB64a;
constexpr int kW = 256, kH = 120;

// The conversions a drawn band must show, written from their rules (not
// the component's helpers): Y Cb Cr to R G B at the levels of Y, R G B to
// 4:2:2 Y Cb Cr, and the 15-tap half-band chroma filter both 8-bit roads
// share.
namespace model {

// A 16-bit Y Cb Cr pixel as R G B.
void ToRGB(uint16_t y, uint16_t cb, uint16_t cr, uint16_t rgb[3]) {
    const double luma = y, u = double(cb) - 32768, v = double(cr) - 32768;
    const double values[3] = {luma + 1.53965 * v, (luma - 0.18314 * u) - 0.45768 * v, luma + 1.81418 * u};
    for (int k = 0; k < 3; ++k) {
        double x = values[k];
        if (x > 65535) x = 65535;
        rgb[k] = x < 0 ? 0 : uint16_t(x + 0.5);
    }
}

// A line of n samples filtered and halved: mirrored by seven samples at each
// end with the edge sample repeated, the taps accumulated from the left.
std::vector<double> HalfBand(const std::vector<double>& line, double maximum) {
    static const double kTaps[9] = {-0.01716352771649, 0.04066666714886, -0.09154810319329,
                                    0.31577823859943,  0.50453345032298, 0.31577823859943,
                                    -0.09154810319329, 0.04066666714886, -0.01716352771649};
    static const int kOffsets[9] = {-7, -5, -3, -1, 0, 1, 3, 5, 7};
    const long n = long(line.size());
    auto at = [&](long j) { return j < 0 ? line[size_t(-j - 1)] : j >= n ? line[size_t(2 * n - 1 - j)] : line[size_t(j)]; };
    std::vector<double> out(size_t(n / 2));
    for (long i = 0; i < n / 2; ++i) {
        double sum = 0;
        for (int t = 0; t < 9; ++t) sum += kTaps[t] * at(2 * i + kOffsets[t]);
        out[size_t(i)] = sum > maximum ? maximum : sum < 0 ? 0 : sum;
    }
    return out;
}

// 8-bit A R G B rows (4 x w bytes each) to Cb Y0 Cr Y1 rows of 2 x w bytes:
// each sample's weighted sum taken to single precision, scaled by 255 there,
// held to 0..255 and rounded; chroma then filtered and truncated.
std::vector<uint8_t> ARGBTo2vuy(const std::vector<uint8_t>& argb, int w, int h) {
    auto store = [](double sum) {
        float v = float(sum) * 255.0f;
        v = std::min(std::max(v, 0.0f), 255.0f);
        return double(uint8_t(double(v) + 0.5));
    };
    std::vector<uint8_t> out(size_t(2) * w * h);
    std::vector<double> luma(static_cast<size_t>(w)), cb(luma), cr(luma);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = argb.data() + (size_t(y) * w + x) * 4;
            const float r = p[1] / 255.0f, g = p[2] / 255.0f, b = p[3] / 255.0f;
            luma[size_t(x)] = store(0.2126 * r + 0.7152 * g + 0.0722 * b);
            cb[size_t(x)] = store(-0.117 * r - 0.394 * g + 0.511 * b + 0.5);
            cr[size_t(x)] = store(0.511 * r - 0.464 * g - 0.047 * b + 0.5);
        }
        const std::vector<double> u = HalfBand(cb, 255), v = HalfBand(cr, 255);
        uint8_t* d = out.data() + size_t(y) * 2 * w;
        for (int i = 0; i < w / 2; ++i) {
            d[4 * i] = uint8_t(u[size_t(i)]);
            d[4 * i + 1] = uint8_t(luma[size_t(2 * i)]);
            d[4 * i + 2] = uint8_t(v[size_t(i)]);
            d[4 * i + 3] = uint8_t(luma[size_t(2 * i + 1)]);
        }
    }
    return out;
}

// 8-bit Y Cb Cr rows (3 x w bytes each) to Cb Y0 Cr Y1 rows, the chroma
// filtered and rounded.
std::vector<uint8_t> YCbCr444To2vuy(const std::vector<uint8_t>& ycc, int w, int h) {
    std::vector<uint8_t> out(size_t(2) * w * h);
    std::vector<double> cb(static_cast<size_t>(w)), cr(cb);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = ycc.data() + size_t(y) * 3 * w;
        for (int x = 0; x < w; ++x) cb[size_t(x)] = s[3 * x + 1], cr[size_t(x)] = s[3 * x + 2];
        const std::vector<double> u = HalfBand(cb, 255), v = HalfBand(cr, 255);
        uint8_t* d = out.data() + size_t(y) * 2 * w;
        for (int i = 0; i < w / 2; ++i) {
            d[4 * i] = uint8_t(u[size_t(i)] + 0.5);
            d[4 * i + 1] = s[6 * i];
            d[4 * i + 2] = uint8_t(v[size_t(i)] + 0.5);
            d[4 * i + 3] = s[6 * i + 3];
        }
    }
    return out;
}

}  // namespace model

// How a frame's pixels come out of the SDK: as R G B, or as Y Cb Cr with
// full or paired chroma.
enum class Coded { kRGB, kYCbCr444, kYCbCr422 };

// The SDK's decode of a frame into packed rows of the layout at the frame
// width, read back as the frame's own description tells a decoder.
std::vector<uint8_t> SdkDecode(const std::vector<uint8_t>& frame, uint32_t type, uint32_t order) {
    VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
    EXPECT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), frame.size(), &info, nullptr, nullptr), 0);
    VOG_UncompressedParams_t buffer;
    VOG_MakeUncompressedParams(&buffer, type, order, VOG_FIELDS_PROGRESSIVE, VOG_WIDTH_FRAME, 0, 0);
    VOG_DecodeOperationParams_t operation;
    VOG_MakeDecodeOperationParams(&operation, VOG_RESOLUTION_FULL, 1);
    _VOG_Decoder* decoder = nullptr;
    EXPECT_EQ(VOG_CreateDecoder(&info, &buffer, &operation, &decoder), 0) << "type " << type << " order " << order;
    const uint32_t bytes = VOG_GetUncompressedBufferSize(&info, &buffer, VOG_RESOLUTION_FULL);
    HeldData out(std::vector<uint8_t>(bytes), 0);
    EXPECT_EQ(VOG_DecodeFrame(decoder, frame.data(), out.data, uint32_t(frame.size()), bytes), 0);
    VOG_DeleteDecoder(decoder);
    return std::vector<uint8_t>(out.data, out.data + bytes);
}

// What a "2vuy" band of w x h must hold: the SDK's 8-bit pixels as
// Cb Y0 Cr Y1, converted and filtered where the frame holds more.
std::vector<uint8_t> Expected2vuy(const std::vector<uint8_t>& frame, Coded coded, uint32_t order, int w, int h) {
    if (coded == Coded::kYCbCr422) return SdkDecode(frame, VOG_COMPONENT_8BIT, order);
    if (coded == Coded::kRGB) return model::ARGBTo2vuy(SdkDecode(frame, VOG_COMPONENT_8BIT, VOG_ORDER_ARGB), w, h);
    return model::YCbCr444To2vuy(SdkDecode(frame, VOG_COMPONENT_8BIT, order), w, h);
}

// What a "b64a" band of w x h must hold: the SDK's 16-bit pixels as
// big-endian A R G B, opaque, Y Cb Cr turned to R G B.
std::vector<uint8_t> ExpectedB64a(const std::vector<uint8_t>& frame, uint32_t id, Coded coded, uint32_t order, int w,
                                  int h) {
    const size_t n = size_t(w) * h;
    std::vector<uint16_t> argb(4 * n);
    if (coded == Coded::kRGB) {
        const std::vector<uint8_t> decoded = SdkDecode(frame, VOG_COMPONENT_16BIT_12_4, VOG_ORDER_ARGB);
        std::memcpy(argb.data(), decoded.data(), 8 * n);
    } else {
        const bool twelve = id == 1270 || id == 1271;
        const std::vector<uint8_t> decoded =
            SdkDecode(frame, twelve ? VOG_COMPONENT_16BIT_12_4 : VOG_COMPONENT_16BIT_10_6, order);
        std::vector<uint16_t> s(decoded.size() / 2);
        std::memcpy(s.data(), decoded.data(), decoded.size());
        for (size_t i = 0; i < n; ++i) {
            uint16_t* d = argb.data() + 4 * i;
            d[0] = 65535;
            if (coded == Coded::kYCbCr444) {
                model::ToRGB(s[3 * i], s[3 * i + 1], s[3 * i + 2], d + 1);
            } else {
                const uint16_t* pair = s.data() + 4 * (i / 2);
                model::ToRGB(pair[1 + 2 * (i & 1)], pair[0], pair[2], d + 1);
            }
        }
    }
    std::vector<uint8_t> out(8 * n);
    for (size_t i = 0; i < 4 * n; ++i) WriteBE16(out.data() + 2 * i, argb[i]);
    return out;
}

// Draws a frame into a packed map of w x h of each format and compares each
// band with what it must hold; `offered` is what preflight must offer.
void DrawsAsTheSDKDecodes(ComponentInstance instance, const std::vector<uint8_t>& frame, ImageDescription* description,
                          const std::vector<OSType>& offered, uint32_t id, Coded coded, uint32_t sdkOrder, int w,
                          int h) {
    for (OSType format : {kB64a, k2vuy}) {
        const char* const name = format == kB64a ? "b64a" : "2vuy";
        PixelBuffer band(format, w, h, PackedRowBytes(format, w), 0);
        BandCall call(description, frame.data(), int32_t(frame.size()), band.map);
        const ComponentResult begun = call.Begin(instance);
        EXPECT_EQ(begun, noErr) << name;
        EXPECT_EQ(call.Offered(), offered);
        if (begun != noErr || std::find(offered.begin(), offered.end(), format) == offered.end()) continue;
        const ComponentResult drawn = call.Draw(instance);
        EXPECT_EQ(drawn, noErr) << name;
        if (drawn != noErr) continue;
        const std::vector<uint8_t> expected = format == kB64a ? ExpectedB64a(frame, id, coded, sdkOrder, w, h)
                                                              : Expected2vuy(frame, coded, sdkOrder, w, h);
        size_t wrong = 0;
        const size_t rowBytes = size_t(w) * tarn::BytesPerPixel(format);
        for (int y = 0; y < h; ++y) {
            const uint8_t* got = band.Row(y);
            const uint8_t* want = expected.data() + size_t(y) * rowBytes;
            for (size_t i = 0; i < rowBytes; ++i) wrong += got[i] != want[i];
        }
        EXPECT_EQ(wrong, 0u) << name;
        EXPECT_TRUE(band.GuardsIntact()) << name;
    }
}

ImageDescription DescribedAs(uint32_t id, int w, int h) {
    ImageDescription description = DescriptionFor(w, h);
    const auto profile = tarn::ProfileExtension(id);
    dectest::AddExtensionBytes(&description, profile.data(), profile.size(), tarn::kProfileExtension);
    return description;
}

class BandFrameKinds : public ComponentTest {};

// Before: frames coded unclamped (1271 to 1274 from a 4:2:2 order with the
// volume flag 0, or from the full-range orders; 1270 from the full-range
// 4:4:4 order) and 1270 frames coded from 4:4:4 Y Cb Cr were offered both
// formats by preflight and refused by draw band in both (codecErr).
TEST_F(BandFrameKinds, EveryFrameOfTheProfilesIsDrawnAsTheSDKDecodesIt) {
    struct Row {
        uint32_t id;
        uint32_t flag, order;  // handed to the encoder with the source
        uint32_t bitDepth;
        uint32_t describedAs;  // the profile the description names
        Coded coded;
        uint32_t sdkOrder;  // the order of the SDK's decode of the frame
    };
    std::vector<Row> rows = {
        {1270, 0, VOG_ORDER_ARGB, 12, 1270, Coded::kRGB, VOG_ORDER_ARGB},
        {1270, 2, VOG_ORDER_ARGB, 12, 1273, Coded::kRGB, VOG_ORDER_ARGB},
        {1270, 8, VOG_ORDER_BGRA, 0, 1270, Coded::kRGB, VOG_ORDER_ARGB},
        {1270, 2, VOG_ORDER_RGB, 12, 1272, Coded::kRGB, VOG_ORDER_ARGB},
        {1270, 0, VOG_ORDER_444_YCBCR, 12, 1270, Coded::kYCbCr444, VOG_ORDER_444_YCBCR},
        {1270, 1, VOG_ORDER_444_YCBCR, 0, 1274, Coded::kYCbCr444, VOG_ORDER_444_YCBCR},
        {1270, 4, VOG_ORDER_444_YCBCR, 12, 1270, Coded::kYCbCr444, VOG_ORDER_444_YCBCR},
        {1270, 16, VOG_ORDER_444_YCBCR, 12, 1271, Coded::kYCbCr444, VOG_ORDER_444_YCBCR},
        {1270, 0, VOG_ORDER_444_FULL_RANGE, 12, 1270, Coded::kYCbCr444, VOG_ORDER_444_FULL_RANGE},
        {1270, 32, VOG_ORDER_444_FULL_RANGE, 0, 1272, Coded::kYCbCr444, VOG_ORDER_444_FULL_RANGE},
        {1272, 1, VOG_ORDER_CBY0CRY1, 0, 1270, Coded::kYCbCr422, VOG_ORDER_CBY0CRY1},
    };
    // 1271 to 1274 alike: clamped volumes from the 4:2:2 orders, unclamped
    // ones from flag 0 or the full-range orders.
    struct Volume {
        uint32_t flag, order, sdkOrder;
    };
    const Volume volumes422[] = {
        {0, VOG_ORDER_Y0CBY1CR, VOG_ORDER_CBY0CRY1_FULL_RANGE},
        {0, VOG_ORDER_CBY0CRY1, VOG_ORDER_CBY0CRY1_FULL_RANGE},
        {0, VOG_ORDER_Y0CBY1CR_FULL_RANGE, VOG_ORDER_CBY0CRY1_FULL_RANGE},
        {32, VOG_ORDER_CBY0CRY1_FULL_RANGE, VOG_ORDER_CBY0CRY1_FULL_RANGE},
        {32, VOG_ORDER_Y0CBY1CR_FULL_RANGE, VOG_ORDER_CBY0CRY1_FULL_RANGE},
        {1, VOG_ORDER_CBY0CRY1, VOG_ORDER_CBY0CRY1},
        {4, VOG_ORDER_Y0CBY1CR, VOG_ORDER_CBY0CRY1},
        {16, VOG_ORDER_CBY0CRY1, VOG_ORDER_CBY0CRY1},
    };
    for (uint32_t id : {1271u, 1272u, 1273u, 1274u}) {
        for (const Volume& v : volumes422) {
            rows.push_back({id, v.flag, v.order, id == 1271 && v.flag != 4 ? 12u : 0u, id, Coded::kYCbCr422,
                            v.sdkOrder});
        }
    }

    ComponentInstance instance = Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " flag " << row.flag << " order " << std::hex << row.order
                                        << std::dec << " bits " << row.bitDepth << " described as "
                                        << row.describedAs);
        const std::vector<uint8_t> frame =
            dectest::MakeFrame({row.id, kW, kH, row.flag, row.order, row.bitDepth, false});
        ASSERT_FALSE(frame.empty());
        ImageDescription description = DescribedAs(row.describedAs, kW, kH);
        const std::vector<OSType> offered =
            row.describedAs == 1270 ? std::vector<OSType>{kB64a} : std::vector<OSType>{kB64a, k2vuy};
        DrawsAsTheSDKDecodes(instance, frame, &description, offered, row.id, row.coded, row.sdkOrder, kW, kH);
    }
    CloseComponent(instance);
}

// Frames of the fixed-raster profiles whose decoders write one progressive
// frame, the thin rasters coded from their coded raster (whose header then
// gives the coded width) and from their picture, are drawn at the width the
// SDK decodes them, in both formats. Before: each was refused with
// codecBadDataErr, and preflight refused a description naming one.
TEST_F(BandFrameKinds, FixedRasterFramesAreDrawnAtTheirFrameWidth) {
    struct Row {
        uint32_t id;
        uint32_t variant;  // a thin raster's: 0 coded from its coded raster, 1 from its picture
    };
    const Row rows[] = {{1235, 0}, {1237, 0}, {1238, 0}, {1250, 0}, {1251, 0}, {1252, 0},
                        {1253, 0}, {1258, 0}, {1258, 1}, {1259, 0}, {1259, 1}};
    ComponentInstance instance = Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " variant " << row.variant);
        const dectest::MadeProfile& profile = dectest::kMadeProfiles[dectest::MadeProfileIndex(row.id)];
        const std::vector<uint8_t> frame = dectest::MakeProfileFrame(profile, 0, 0, row.variant);
        ASSERT_FALSE(frame.empty());
        ImageDescription description = DescribedAs(row.id, profile.width, profile.height);
        DrawsAsTheSDKDecodes(instance, frame, &description, {kB64a, k2vuy}, row.id, Coded::kYCbCr422,
                             VOG_ORDER_CBY0CRY1, profile.width, profile.height);
    }
    CloseComponent(instance);
}

// Preflight offers what the description's profile names, whatever the
// frame; draw band refuses, with nothing written, what it cannot draw into
// the map, and answers codecErr where no decoder of the frame can be made
// for the format or the frame: an interlaced frame, a frame coded as RGB
// under a Y Cb Cr profile, and 1270 of odd width into "2vuy", which pairs
// pixels. A frame of another profile than the description names is drawn
// as its own. Before: preflight offered only what draw band drew of the
// frame it was handed, refused fixed-raster descriptions, and every refusal
// was codecBadDataErr.
TEST_F(BandFrameKinds, PreflightOffersWhatTheDescriptionNamesAndDrawBandRefusesWhatItCannotDraw) {
    const std::vector<uint8_t> good = dectest::MakeFrame({1272, kW, kH, 1, VOG_ORDER_CBY0CRY1});
    const std::vector<uint8_t> odd = dectest::MakeFrame({1270, kW + 1, kH + 1, 2, VOG_ORDER_ARGB, 12});
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(odd.empty());
    std::vector<uint8_t> rgbVolume = good;  // a 4:2:2 profile's header naming an RGB colour volume
    rgbVolume[0x2C] = uint8_t((rgbVolume[0x2C] & 0xC0) | 1);
    auto made = [](uint32_t id) {
        return dectest::MakeProfileFrame(dectest::kMadeProfiles[dectest::MadeProfileIndex(id)], 0, 0, 0);
    };
    const std::vector<uint8_t> interlaced = made(1241), thinInterlaced = made(1260), rgbCoded = made(1256);
    ASSERT_FALSE(interlaced.empty());
    ASSERT_FALSE(thinInterlaced.empty());
    ASSERT_FALSE(rgbCoded.empty());
    struct Row {
        const char* what;
        const std::vector<uint8_t>* frame;
        uint32_t describedAs;
        int w, h;
        ComponentResult b64a, yuv;  // what draw band answers in each format
    };
    const Row rows[] = {
        {"1270 of odd width, pixels unpaired", &odd, 1273, kW + 1, kH + 1, noErr, codecErr},
        {"4:2:2 profile in an RGB volume", &rgbVolume, 1272, kW, kH, codecErr, codecErr},
        {"description naming another profile", &good, 1258, kW, kH, noErr, noErr},
        {"description naming 1270", &good, 1270, kW, kH, noErr, noErr},
        {"interlaced", &interlaced, 1241, 1920, 1080, codecErr, codecErr},
        {"thin raster, interlaced", &thinInterlaced, 1260, 1920, 1080, codecErr, codecErr},
        {"coded as RGB", &rgbCoded, 1256, 1920, 1080, codecErr, codecErr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ImageDescription description = DescribedAs(row.describedAs, row.w, row.h);
        const std::vector<OSType> offered =
            row.describedAs == 1270 ? std::vector<OSType>{kB64a} : std::vector<OSType>{kB64a, k2vuy};
        ComponentInstance instance = Open();
        for (OSType format : {kB64a, k2vuy}) {
            SCOPED_TRACE(format == kB64a ? "b64a" : "2vuy");
            const ComponentResult expected = format == kB64a ? row.b64a : row.yuv;
            for (bool preflightSeesData : {true, false}) {
                PixelBuffer map(format, row.w, row.h, int32_t(row.w * tarn::BytesPerPixel(format)), 0);
                BandCall call(&description, row.frame->data(), int32_t(row.frame->size()), map.map);
                ASSERT_EQ(call.Begin(instance, preflightSeesData), noErr);
                EXPECT_EQ(call.Offered(), offered);
                EXPECT_EQ(call.Draw(instance), expected);
                EXPECT_TRUE(map.GuardsIntact());
                if (expected != noErr) {
                    EXPECT_TRUE(AllZero(map));
                }
            }
        }
        CloseComponent(instance);
    }
}

}  // namespace
