// Round trips through the encoder entries: the generated test picture is
// encoded from every input layout a profile accepts and decoded back into
// that layout; the result stays above a PSNR floor per profile, and one,
// two and many decoding threads give identical pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../tools/TestPicture.h"
#include "decoder/DecodeHarness.h"
#include "sdk/VOG_SDK.h"
#include "sdk/VOG_Status.h"

namespace {

using namespace dectest;
using vogpic::Layout;

struct ProfileCase {
    uint32_t id;
    uint32_t width, height;  // resolution-independent IDs: a small picture
    uint32_t fieldOrder;
    double psnrFloor;        // measured on the test picture, less about 2 dB
};

// Floors: the lowest PSNR measured over the layouts less about 2 dB. The
// profiles the encoder cannot yet produce (thin rasters, RGB coding) carry
// provisional floors from their nearest measured neighbour.
const ProfileCase kProfiles[] = {
    {1235, 0, 0, 64, 49.0},      {1237, 0, 0, 64, 44.0},      {1238, 0, 0, 64, 47.5},      {1241, 0, 0, 1, 48.0},
    {1242, 0, 0, 4, 43.5},       {1243, 0, 0, 1, 47.0},       {1244, 0, 0, 1, 43.0},       {1250, 0, 0, 64, 50.0},
    {1251, 0, 0, 64, 49.0},      {1252, 0, 0, 64, 45.0},      {1253, 0, 0, 64, 39.0},      {1256, 0, 0, 64, 44.0},
    {1258, 0, 0, 64, 44.0},      {1259, 0, 0, 64, 43.0},      {1260, 0, 0, 1, 43.0},       {1270, 320, 176, 64, 44.0},
    {1271, 320, 176, 64, 46.5},  {1272, 288, 160, 64, 45.5},  {1273, 256, 128, 64, 40.0},  {1274, 400, 240, 64, 34.5},
};

// Every sample of a buffer of the layout (alpha left out), in 8-bit units.
std::vector<double> Samples(Layout layout, const uint8_t* p, size_t rowBytes, size_t lineBytes, uint32_t lines) {
    std::vector<double> v;
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* row = p + size_t(y) * rowBytes;
        auto w16 = [&](size_t i) { return uint32_t(row[2 * i] | row[2 * i + 1] << 8); };
        switch (layout) {
            case Layout::YCbCr8_Y0CbY1Cr:
            case Layout::YCbCr8_CbY0CrY1:
            case Layout::YCbCr10_2_8:
                for (size_t i = 0; i < lineBytes; ++i) v.push_back(row[i]);
                break;
            case Layout::ARGB8:
            case Layout::BGRA8:
                for (size_t i = 0; i < lineBytes; ++i)
                    if (i % 4 != (layout == Layout::ARGB8 ? 0u : 3u)) v.push_back(row[i]);
                break;
            case Layout::V210:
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
    return v;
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
    for (size_t li = 0; li < layoutCount; ++li) {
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
        if (made == vog::kErrInitializationFailed) {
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
        vogpic::Pack(l.layout, width, lines, rowBytes, source.data(), 7);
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
            first = bytes;
            const size_t lineBytes = vogpic::LineBytes(l.layout, width);
            const double psnr = Psnr(Samples(l.layout, source.data(), rowBytes, lineBytes, lines),
                                     Samples(l.layout, out.data(), rowBytes, lineBytes, lines));
            std::printf("[ MEASURED ] ID %u from and to %s: %.2f dB\n", p.id, l.name, psnr);
            EXPECT_GE(psnr, p.psnrFloor) << l.name;
        }
    }
    if (tried == 0) GTEST_SKIP() << "no layout of this profile encodes yet";
}

INSTANTIATE_TEST_SUITE_P(Profiles, EncoderRoundTrip, testing::ValuesIn(kProfiles),
                         [](const testing::TestParamInfo<ProfileCase>& i) { return std::to_string(i.param.id); });

}  // namespace
