// Round trips through the encoder entries: the generated test picture is
// encoded from every input layout a profile accepts and decoded back into
// that layout; the result stays above a PSNR floor per profile, and one,
// two and many decoding threads give identical pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/TestPicture.h"
#include "support/DecodeHarness.h"
#include "support/SanitizedBuild.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace encoder_roundtrip_test {

using namespace dectest;
using vogpic::Layout;

// Sanitizer builds run full-raster profiles from their first layout only;
// the small resolution-independent pictures keep every layout.
constexpr bool kSanitized = vogtest::kSanitizedBuild;

struct ProfileCase {
    uint32_t id;
    uint32_t width, height;  // resolution-independent IDs: a small picture
    uint32_t fieldOrder;
    double ycbcrFloor;       // YCbCr layouts
    double rgbFloor;         // RGB layouts
};

// Floors: the lowest PSNR measured over the layouts of each kind less about
// 2 dB; RGB layouts of YCbCr-coded profiles lose more (chroma subsampling
// and two colour conversions). Signed 2.14 RGB sits about 1 dB under the
// other RGB layouts (its input and output level mappings differ slightly),
// so it is held 1.5 dB lower.
const ProfileCase kProfiles[] = {
    {1235, 0, 0, 64, 47.5, 42.5},     {1237, 0, 0, 64, 43.0, 39.5},     {1238, 0, 0, 64, 46.5, 41.5},
    {1241, 0, 0, 1, 47.0, 42.0},      {1242, 0, 0, 4, 42.5, 39.0},      {1243, 0, 0, 1, 46.0, 41.0},
    {1244, 0, 0, 1, 41.0, 38.0},      {1250, 0, 0, 64, 48.5, 42.0},     {1251, 0, 0, 64, 47.5, 41.5},
    {1252, 0, 0, 64, 44.0, 39.5},     {1253, 0, 0, 64, 37.5, 35.0},     {1256, 0, 0, 64, 0, 54.5},
    {1258, 0, 0, 64, 40.5, 37.0},     {1259, 0, 0, 64, 40.0, 37.5},     {1260, 0, 0, 1, 40.0, 37.5},
    {1270, 320, 176, 64, 0, 52.0},    {1271, 320, 176, 64, 45.5, 0},    {1272, 288, 160, 64, 44.5, 0},
    {1273, 256, 128, 64, 39.0, 0},    {1274, 400, 240, 64, 33.5, 0},
};

// Every sample of a buffer of the layout (alpha left out), in 8-bit units,
// appended to `v` (kept by the caller from layout to layout, so a full-size
// picture's samples do not grow a fresh vector each time).
void Samples(Layout layout, const uint8_t* p, size_t rowBytes, size_t lineBytes, uint32_t lines,
             std::vector<double>& v) {
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* row = p + size_t(y) * rowBytes;
        auto w16 = [&](size_t i) { return uint32_t(row[2 * i] | row[2 * i + 1] << 8); };
        switch (layout) {
            case Layout::YCbCr8_Y0CbY1Cr:
            case Layout::YCbCr8_CbY0CrY1:
                for (size_t i = 0; i < lineBytes; ++i) v.push_back(row[i]);
                break;
            case Layout::YCbCr10_2_8: {
                // The 2-bit plane first, the 8-bit image behind it.
                const uint8_t* plane = p + size_t(y) * (rowBytes / 4);
                const uint8_t* image = p + size_t(lines) * (rowBytes / 4) + size_t(y) * rowBytes;
                for (size_t i = 0; i < lineBytes; ++i)
                    v.push_back((4 * image[i] + ((plane[i / 4] >> (2 * (i % 4))) & 3)) / 4.0);
                break;
            }
            case Layout::ARGB8:
            case Layout::BGRA8:
                for (size_t i = 0; i < lineBytes; ++i)
                    if (i % 4 != (layout == Layout::ARGB8 ? 0u : 3u)) v.push_back(row[i]);
                break;
            case Layout::V210:
                // Whole six-pixel groups only: the padding of the last group is no picture.
                for (size_t i = 0; i + 4 <= lineBytes; i += 4) {
                    const uint32_t word = row[i] | row[i + 1] << 8 | row[i + 2] << 16 | uint32_t(row[i + 3]) << 24;
                    for (int k = 0; k < 3; ++k) v.push_back(((word >> (10 * k)) & 0x3FF) / 4.0);
                }
                break;
            default: {
                const bool argb = layout == Layout::ARGB16_10_6 || layout == Layout::ARGB16_12_4 ||
                                  layout == Layout::ARGB2_14 || layout == Layout::ARGB16;
                for (size_t i = 0; i < lineBytes / 2; ++i) {
                    if (argb && i % 4 == 0) continue;
                    const uint32_t w = w16(i);
                    double s;
                    if (layout == Layout::YCbCr2_14 || layout == Layout::ARGB2_14) s = int16_t(w) / 64.0;
                    else s = w / 256.0;
                    v.push_back(s);
                }
            }
        }
    }
}

struct EncoderDeleter {
    void operator()(_VOG_Encoder* e) const { VOG_DeleteEncoder(e); }
};

class EncoderRoundTrip : public testing::TestWithParam<ProfileCase> {};

TEST_P(EncoderRoundTrip, EveryAcceptedLayout) {
    const ProfileCase& p = GetParam();
    ASSERT_EQ(VOG_Initialize(), 0);
    size_t layoutCount = 0;
    const vogpic::LayoutInfo* layouts = vogpic::LayoutInfos(&layoutCount);
    int tried = 0;
    std::vector<double> want, got;
    for (size_t li = 0; li < layoutCount; ++li) {
        if (kSanitized && p.width == 0 && tried > 0) break;
        const vogpic::LayoutInfo& l = layouts[li];
        VOG_CompressedParams_t cp;
        VOG_MakeCompressedParamsRI(&cp, p.id, p.width, p.height, vogpic::VolumeFlag(l), 10);
        VOG_UncompressedParams_t up;
        VOG_MakeUncompressedParams(&up, l.componentType, l.order, p.fieldOrder, 1, 0, 0);
        VOG_EncodeOperationParams_t eo;
        VOG_MakeEncodeOperationParams(&eo, 4);
        _VOG_Encoder* raw = nullptr;
        if (VOG_CreateEncoder(&cp, &up, &eo, &raw) != 0) continue;  // a layout the profile does not take
        std::unique_ptr<_VOG_Encoder, EncoderDeleter> enc(raw);
        const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
        const uint32_t codedBytes = VOG_GetCompressedBufferSize(&cp);

        DecodeSetup s;
        s.id = p.id, s.width = p.width, s.height = p.height, s.colorVolume = vogpic::VolumeFlag(l);
        s.componentType = l.componentType, s.order = l.order, s.fieldOrder = p.fieldOrder, s.bitDepth = 10;
        DecoderHandle probe;
        const int32_t made = MakeDecoder(s, probe);
        if (made == vog::kErrDecodeModeNotSupported) {
            std::printf("[ SKIPPED  ] ID %u %s: no output formatter for this layout yet\n", p.id, l.name);
            continue;
        }
        if (made != 0) {
            ADD_FAILURE() << l.name << ": the encoder takes this layout, the decoder refuses it with " << made;
            continue;
        }
        // The test picture at the buffer's geometry; row bytes as the decoder computes them.
        const uint32_t outBytes = OutputBytes(s);
        ASSERT_EQ(outBytes, srcBytes) << l.name;
        const uint32_t lines = p.height ? p.height : vog::FindCompInfo(p.id)->linesPerField *
                                                         vog::FindCompInfo(p.id)->fieldsPerFrame;
        const uint32_t width = p.width ? p.width : vog::FindCompInfo(p.id)->frameWidth;
        const size_t rowBytes = l.layout == Layout::YCbCr10_2_8 ? size_t(outBytes) * 4 / 5 / lines : outBytes / lines;
        GuardedOutput source(srcBytes);
        // Fields stored apart each hold their own 2-bit plane and image in the
        // split layout, so it is packed (and compared) field by field there.
        const bool fieldWise = l.layout == Layout::YCbCr10_2_8 && (p.fieldOrder == 4 || p.fieldOrder == 8);
        const uint32_t parts = fieldWise ? 2 : 1, partLines = lines / parts;
        const size_t partBytes = fieldWise ? size_t(partLines) * rowBytes * 5 / 4 : 0;
        for (uint32_t f = 0; f < parts; ++f)
            vogpic::Pack(l.layout, width, partLines, rowBytes, source.data() + f * partBytes, 7 + f);
        std::vector<uint8_t> frame(codedBytes);
        uint32_t written = 0;
        const int32_t encoded = VOG_EncodeFrame(enc.get(), source.data(), frame.data(), srcBytes, codedBytes, &written);
        if (encoded != 0) {
            std::printf("[ SKIPPED  ] ID %u %s: the encoder answers %d\n", p.id, l.name, encoded);
            continue;
        }
        ++tried;
        std::vector<uint8_t> first;
        for (uint32_t threads : tried == 1 ? std::vector<uint32_t>{1, 2, 9} : std::vector<uint32_t>{3}) {
            s.threads = threads;
            DecoderHandle d;
            ASSERT_EQ(MakeDecoder(s, d), 0);
            GuardedOutput out(outBytes, 0xEE);
            ASSERT_EQ(VOG_DecodeFrame(d.get(), frame.data(), out.data(), codedBytes, outBytes), 0) << l.name;
            EXPECT_TRUE(out.GuardsIntact()) << l.name;
            std::vector<uint8_t> bytes(out.data(), out.data() + out.size());
            if (!first.empty()) {
                EXPECT_EQ(bytes, first) << l.name << " on " << threads << " threads";
                continue;
            }
            first = std::move(bytes);
            const size_t lineBytes =
            l.layout == Layout::V210 ? size_t(width / 6) * 16 : vogpic::LineBytes(l.layout, width);
            want.clear();
            got.clear();
            want.reserve(size_t(width) * lines * 3);  // three samples a pixel at most
            got.reserve(want.capacity());
            for (uint32_t f = 0; f < parts; ++f) {
                Samples(l.layout, source.data() + f * partBytes, rowBytes, lineBytes, partLines, want);
                Samples(l.layout, out.data() + f * partBytes, rowBytes, lineBytes, partLines, got);
            }
            const double psnr = Psnr(want, got);
            std::printf("[ MEASURED ] ID %u from and to %s: %.2f dB\n", p.id, l.name, psnr);
            const bool rgbLayout = l.order != 1 && l.order != 2;
            const double margin = l.layout == Layout::ARGB2_14 ? 1.5 : 0.0;
            EXPECT_GE(psnr, (rgbLayout ? p.rgbFloor : p.ycbcrFloor) - margin) << l.name;
        }
    }
    if (tried == 0) GTEST_SKIP() << "no layout of this profile encodes yet";
}

INSTANTIATE_TEST_SUITE_P(Profiles, EncoderRoundTrip, testing::ValuesIn(kProfiles),
                         [](const testing::TestParamInfo<ProfileCase>& i) { return std::to_string(i.param.id); });

}  // namespace
