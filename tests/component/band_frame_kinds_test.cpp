// Frames of the component's five profiles in every colour volume and source
// order the SDK's encoder offers for them, drawn in each format preflight
// offers and compared with the SDK's own decode of the same frame; and what
// draw band cannot serve, preflight does not offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BandCall.h"
#include "BandFixture.h"
#include "extensions/Extensions.h"
#include "pixels/PixelConversions.h"
#include "support/DrawBandFrames.h"
#include "support/DrawBandFuzzBody.h"

using namespace host;
using namespace component_test;

namespace band_frame_kinds_test {

constexpr OSType k2vuy = tarn::kPixelFormat2vuy;
constexpr OSType kB64a = tarn::kPixelFormatB64a;
constexpr int kW = 256, kH = 120;

// How a frame's pixels come out of the SDK: as R G B, or as Y Cb Cr with
// full or paired chroma.
enum class Coded { kRGB, kYCbCr444, kYCbCr422 };

// The SDK's decode of a frame into packed rows of the layout, read back as
// the frame's own description tells a decoder.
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

// What a "2vuy" band must hold: the SDK's 8-bit pixels as Cb Y0 Cr Y1, the
// component's own conversion and chroma filter where the frame holds more.
std::vector<uint8_t> Expected2vuy(const std::vector<uint8_t>& frame, Coded coded, uint32_t order) {
    const size_t n = size_t(kW) * kH;
    if (coded == Coded::kYCbCr422) return SdkDecode(frame, VOG_COMPONENT_8BIT, order);
    if (coded == Coded::kRGB) {
        std::vector<uint8_t> argb = SdkDecode(frame, VOG_COMPONENT_8BIT, VOG_ORDER_ARGB);
        EXPECT_TRUE(ARGBtoYCbCr<uint8_t>(kW, kH, argb.data(), 0));
        argb.resize(2 * n);
        return argb;
    }
    const std::vector<uint8_t> ycc = SdkDecode(frame, VOG_COMPONENT_8BIT, order);
    std::vector<uint8_t> out(2 * n);
    std::vector<double> cb(kW / 2), cr(kW / 2);
    for (int y = 0; y < kH; ++y) {
        const uint8_t* s = ycc.data() + size_t(y) * 3 * kW;
        Downsample<uint8_t>(kW, s + 1, cb.data());
        Downsample<uint8_t>(kW, s + 2, cr.data());
        uint8_t* d = out.data() + size_t(y) * 2 * kW;
        for (int i = 0; i < kW / 2; ++i) {
            d[4 * i] = uint8_t(cb[size_t(i)] + 0.5);
            d[4 * i + 1] = s[6 * i];
            d[4 * i + 2] = uint8_t(cr[size_t(i)] + 0.5);
            d[4 * i + 3] = s[6 * i + 3];
        }
    }
    return out;
}

// What a "b64a" band must hold: the SDK's 16-bit pixels as big-endian
// A R G B, Y Cb Cr turned to R G B by the component's conversion.
std::vector<uint8_t> ExpectedB64a(const std::vector<uint8_t>& frame, uint32_t id, Coded coded, uint32_t order) {
    const size_t n = size_t(kW) * kH;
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
                d[1] = s[3 * i], d[2] = s[3 * i + 1], d[3] = s[3 * i + 2];
            } else {
                const uint16_t* pair = s.data() + 4 * (i / 2);
                d[1] = pair[1 + 2 * (i & 1)], d[2] = pair[0], d[3] = pair[2];
            }
        }
        AYCbCrtoARGB<uint16_t>(kW, kH, argb.data(), 8 * kW);
    }
    std::vector<uint8_t> out(8 * n);
    for (size_t i = 0; i < 4 * n; ++i) WriteBE16(out.data() + 2 * i, argb[i]);
    return out;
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
        for (OSType format : {kB64a, k2vuy}) {
            PixelBuffer band(format, kW, kH, PackedRowBytes(format, kW), 0);
            BandCall call(&description, frame.data(), int32_t(frame.size()), band.map);
            const char* const name = format == kB64a ? "b64a" : "2vuy";
            const ComponentResult begun = call.Begin(instance);
            EXPECT_EQ(begun, noErr);
            EXPECT_EQ(call.Offered(), offered);
            if (begun != noErr || std::find(offered.begin(), offered.end(), format) == offered.end()) continue;
            const ComponentResult drawn = call.Draw(instance);
            EXPECT_EQ(drawn, noErr) << name;
            if (drawn != noErr) continue;
            const std::vector<uint8_t> expected = format == kB64a ? ExpectedB64a(frame, row.id, row.coded, row.sdkOrder)
                                                                  : Expected2vuy(frame, row.coded, row.sdkOrder);
            EXPECT_EQ(std::vector<uint8_t>(band.Row(0), band.Row(0) + expected.size()), expected) << name;
            EXPECT_TRUE(band.GuardsIntact());
        }
    }
    CloseComponent(instance);
}

// A frame draw band cannot serve in a format is not offered it, and one it
// cannot serve at all is refused by preflight; draw band refuses both the
// same way, with nothing written, when preflight did not see the frame.
TEST_F(BandFrameKinds, PreflightOffersOnlyWhatDrawBandServes) {
    const std::vector<uint8_t> good = dectest::MakeFrame({1272, kW, kH, 1, VOG_ORDER_CBY0CRY1});
    const std::vector<uint8_t> odd = dectest::MakeFrame({1270, kW + 1, kH + 1, 2, VOG_ORDER_ARGB, 12});
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(odd.empty());
    std::vector<uint8_t> rgbVolume = good;  // a 4:2:2 profile's header naming an RGB colour volume
    rgbVolume[0x2C] = uint8_t((rgbVolume[0x2C] & 0xC0) | 1);
    struct Row {
        const char* what;
        const std::vector<uint8_t>* frame;
        uint32_t describedAs;
        int w, h;
        std::vector<OSType> offered;  // empty: preflight refuses
    };
    const Row rows[] = {
        {"1270 of odd width, pixels unpaired", &odd, 1273, kW + 1, kH + 1, {kB64a}},
        {"4:2:2 profile in an RGB volume", &rgbVolume, 1272, kW, kH, {}},
        {"description naming another profile", &good, 1258, kW, kH, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ImageDescription description = DescribedAs(row.describedAs, row.w, row.h);
        ComponentInstance instance = Open();
        for (OSType format : {kB64a, k2vuy}) {
            const bool served = std::find(row.offered.begin(), row.offered.end(), format) != row.offered.end();
            PixelBuffer withData(format, row.w, row.h, int32_t(row.w * tarn::BytesPerPixel(format)), 0);
            BandCall call(&description, row.frame->data(), int32_t(row.frame->size()), withData.map);
            const ComponentResult begun = call.Begin(instance);
            EXPECT_EQ(begun, row.offered.empty() ? codecBadDataErr : noErr);
            if (begun == noErr) {
                EXPECT_EQ(call.Offered(), row.offered);
                if (served) {
                    EXPECT_EQ(call.Draw(instance), noErr);
                }
            }

            // The host skips what preflight said and draws all the same.
            if (served) continue;
            PixelBuffer withoutData(format, row.w, row.h, int32_t(row.w * tarn::BytesPerPixel(format)), 0);
            BandCall blind(&description, row.frame->data(), int32_t(row.frame->size()), withoutData.map);
            EXPECT_EQ(blind.Run(instance, false), codecBadDataErr) << (format == kB64a ? "b64a" : "2vuy");
            EXPECT_TRUE(AllZero(withoutData));
            EXPECT_TRUE(withoutData.GuardsIntact());
        }
        CloseComponent(instance);
    }
}

}  // namespace
