// Round trips into the 16-bit YCbCr word layouts: 10.6 and signed 2.14 4:2:2
// from every YCbCr 4:2:2 profile the SDK admits for them (thin rasters
// through the resampler), 12.4 from the 12-bit profile, and signed 2.14
// 4:4:4 from the 4:4:4 profile. Each picture stays above a PSNR floor
// (against the source, or for resampled pictures against the 8-bit decode
// of the same frame), stays inside its buffer, and is the same on 1, 2 and
// 8 threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/DecodeHarness.h"

namespace word_layouts_roundtrip_test {

using namespace dectest;

constexpr uint32_t k10_6 = 0x4, k12_4 = 0x20000, k2_14 = 0x8, k8 = 0x1;

// An output word in 8-bit units (default 2.14 levels 16, 235, 112).
double Unit8(uint32_t type, const uint8_t* p, bool luma) {
    const uint16_t w = uint16_t(p[0] | p[1] << 8);
    if (type != k2_14) return w / 256.0;
    return luma ? 16.0 + int16_t(w) * 219.0 / 16384.0 : 128.0 + int16_t(w) * 112.0 / 8192.0;
}

// Interleaved 4:2:2 output (order 1: Y0 Cb Y1 Cr) in 8-bit units.
std::vector<double> Output422(uint32_t type, const std::vector<uint8_t>& out, uint32_t width, uint32_t lines) {
    const size_t bytesPerSample = type == k8 ? 1 : 2, rowBytes = out.size() / lines;
    std::vector<double> v;
    v.reserve(size_t(lines) * ((width + 1) / 2) * 4);
    for (uint32_t line = 0; line < lines; ++line)
        for (uint32_t x = 0; x < width; x += 2)
            for (int c = 0; c < 4; ++c) {
                const uint8_t* p = out.data() + line * rowBytes + (2 * size_t(x) + c) * bytesPerSample;
                v.push_back(type == k8 ? p[0] : Unit8(type, p, c % 2 == 0));
            }
    return v;
}

struct Case422 {
    uint32_t id, width, height;  // coded raster; the frame raster for resampled thin rasters
    bool thin;                   // resampled to the full raster
    double floor;
};

// Floors: measured less about 2 dB. Resampled pictures are set against the
// 8-bit decode of the same frame, whose lines come from the same resampler:
// they differ only in the last bits of the 2.14 scaling.
const Case422 kCases422[] = {
    {1235, 1920, 1080, false, 52.0}, {1237, 1920, 1080, false, 49.5}, {1238, 1920, 1080, false, 50.5},
    {1241, 1920, 1080, false, 51.5}, {1242, 1920, 1080, false, 47.0}, {1243, 1920, 1080, false, 50.5},
    {1250, 1280, 720, false, 52.0},  {1251, 1280, 720, false, 50.5},  {1252, 1280, 720, false, 50.0},
    {1253, 1920, 1080, false, 46.0}, {1244, 1920, 1080, true, 90.0},  {1258, 1280, 720, true, 90.0},
    {1259, 1920, 1080, true, 90.0},  {1260, 1920, 1080, true, 90.0},  {1271, 1920, 1080, false, 54.0},
    {1271, 1000, 540, false, 54.0},  {1271, 3840, 2160, false, 54.0}, {1272, 1920, 1080, false, 50.5},
    {1272, 1000, 540, false, 50.5},  {1272, 3840, 2160, false, 50.5}, {1273, 1920, 1080, false, 49.5},
    {1273, 1000, 540, false, 47.0},  {1273, 3840, 2160, false, 49.5}, {1274, 1920, 1080, false, 46.0},
    {1274, 1000, 540, false, 45.5},  {1274, 3840, 2160, false, 46.0},
};

std::string CaseName(uint32_t id, uint32_t w, uint32_t h) {
    return std::to_string(id) + "_" + std::to_string(w) + "x" + std::to_string(h);
}

// Decodes on 1, 2 and 8 threads; answers the first decode's bytes.
std::vector<uint8_t> DecodeEverywhere(DecodeSetup s, const std::vector<uint8_t>& frame, const std::string& what) {
    std::vector<uint8_t> first;
    for (uint32_t threads : {1u, 2u, 8u}) {
        s.threads = threads;
        const GuardedDecode out = DecodeGuarded(s, frame, 0xEE);
        EXPECT_EQ(out.created, 0) << what;
        EXPECT_EQ(out.decoded, 0) << what;
        if (out.created != 0 || out.decoded != 0) return {};
        EXPECT_TRUE(out.guardsIntact) << what;
        if (first.empty()) first = out.bytes;
        else EXPECT_EQ(out.bytes, first) << what << " on " << threads << " threads";
    }
    return first;
}

class WordLayouts422 : public testing::TestWithParam<Case422> {};

TEST_P(WordLayouts422, AboveFloorAndSameOnAnyThreadCount) {
    const Case422& c = GetParam();
    // Thin rasters are coded at their own width and written at the full one.
    vogtest::CodedFrame f(c.id, c.width, c.height);
    const uint32_t codedWidth = f.entry.width, lines = f.entry.height;
    const Picture422 pic = NaturalPicture(codedWidth, lines, f.entry.bitDepth);
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);

    DecodeSetup s;
    s.id = c.id, s.width = c.width, s.height = c.height;
    // The interlaced profiles' pictures are written as field pairs in a frame.
    for (uint32_t id : {1241u, 1242u, 1243u, 1244u, 1260u})
        if (c.id == id) s.fieldOrder = 1;
    std::vector<double> want;
    if (c.thin) {
        s.componentType = k8;
        const std::vector<uint8_t> eight = DecodeEverywhere(s, f.bytes, "8-bit");
        ASSERT_FALSE(eight.empty());
        want = Output422(k8, eight, c.width, lines);
    } else {
        want = ReferenceYCbCr(pic, codedWidth);
    }
    for (uint32_t type : {k10_6, k2_14}) {
        s.componentType = type;
        const std::string what = CaseName(c.id, c.width, c.height) + (type == k10_6 ? " 10.6" : " 2.14");
        const std::vector<uint8_t> out = DecodeEverywhere(s, f.bytes, what);
        ASSERT_FALSE(out.empty()) << what;
        const double psnr = Psnr(want, Output422(type, out, c.width, lines));
        std::printf("[ MEASURED ] %s: %.2f dB\n", what.c_str(), psnr);
        EXPECT_GE(psnr, c.floor) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, WordLayouts422, testing::ValuesIn(kCases422),
                         [](const testing::TestParamInfo<Case422>& i) {
                             return CaseName(i.param.id, i.param.width, i.param.height);
                         });

// 12.4 words from the profile coded at 12 bits.
struct CaseSize {
    uint32_t width, height;
};
const CaseSize kSizes[] = {{1920, 1080}, {1000, 540}, {3840, 2160}};

class WordLayouts12 : public testing::TestWithParam<CaseSize> {};

TEST_P(WordLayouts12, TwelveBitProfileAboveFloorAndSameOnAnyThreadCount) {
    const CaseSize& c = GetParam();
    VOG_Initialize();
    // Coded at 12 bits by the SDK's encoder from 12.4 words of the picture.
    const Picture422 pic = NaturalPicture(c.width, c.height, 12);
    VOG_CompressedParams_t picture;
    VOG_MakeCompressedParamsRI(&picture, 1271, c.width, c.height, 1, 12);
    VOG_UncompressedParams_t source;
    VOG_MakeUncompressedParams(&source, k12_4, 1, 64, 4, 0, 0);
    const uint32_t sourceBytes = VOG_GetUncompressedBufferSize(&picture, &source, 1);
    ASSERT_EQ(sourceBytes, 4ull * c.width * c.height);
    std::vector<uint16_t> words(sourceBytes / 2);
    for (uint32_t line = 0; line < c.height; ++line)
        for (uint32_t x = 0; x < c.width; x += 2) {
            uint16_t* w = words.data() + (size_t(line) * c.width + x) * 2;
            w[0] = uint16_t(pic.Y(x, line) << 4), w[1] = uint16_t(pic.C(pic.cb, x / 2, line) << 4);
            w[2] = uint16_t(pic.Y(x + 1, line) << 4), w[3] = uint16_t(pic.C(pic.cr, x / 2, line) << 4);
        }
    VOG_EncodeOperationParams_t encodeOp;
    VOG_MakeEncodeOperationParams(&encodeOp, 8);
    _VOG_Encoder* encoder = nullptr;
    ASSERT_EQ(VOG_CreateEncoder(&picture, &source, &encodeOp, &encoder), 0);
    std::vector<uint8_t> frame(VOG_GetCompressedBufferSize(&picture));
    uint32_t written = 0;
    const int32_t encoded = VOG_EncodeFrame(encoder, words.data(), frame.data(), sourceBytes, uint32_t(frame.size()),
                                            &written);
    VOG_DeleteEncoder(encoder);
    ASSERT_EQ(encoded, 0);
    frame.resize(written);

    DecodeSetup s;
    s.fieldOrder = 64;
    s.id = 1271, s.width = c.width, s.height = c.height, s.bitDepth = 12, s.componentType = k12_4;
    const std::string what = CaseName(1271, c.width, c.height) + " 12.4";
    const std::vector<uint8_t> out = DecodeEverywhere(s, frame, what);
    ASSERT_FALSE(out.empty());
    const double psnr = Psnr(ReferenceYCbCr(pic, c.width), Output422(k12_4, out, c.width, c.height));
    std::printf("[ MEASURED ] %s: %.2f dB\n", what.c_str(), psnr);
    EXPECT_GE(psnr, 53.5);
}

// Signed 2.14 4:4:4 from the 4:4:4 profile: components 0, 1 and 2 as Y, Cb
// and Cr words (no matrix), compared with the source components.
class WordLayouts444 : public testing::TestWithParam<CaseSize> {};

TEST_P(WordLayouts444, FourFourFourAboveFloorAndSameOnAnyThreadCount) {
    const CaseSize& c = GetParam();
    vogtest::CodedFrame f(1270, c.width, c.height, 0, 0);  // a YCbCr colour volume
    const PictureRGB pic = NaturalPictureRGB(c.width, c.height);
    ASSERT_NE(SimpleEncoder444(f.entry, pic, false).Encode(f), 0u);
    DecodeSetup s;
    s.fieldOrder = 64;
    s.id = 1270, s.width = c.width, s.height = c.height, s.colorVolume = 1;
    s.componentType = k2_14, s.order = 0x2000;
    const std::string what = CaseName(1270, c.width, c.height) + " 2.14 4:4:4";
    const std::vector<uint8_t> out = DecodeEverywhere(s, f.bytes, what);
    ASSERT_FALSE(out.empty());
    const size_t rowBytes = out.size() / c.height;
    ASSERT_GE(rowBytes, 6 * size_t(c.width));
    std::vector<double> want, got;
    want.reserve(size_t(c.width) * c.height * 3);
    got.reserve(want.capacity());
    for (uint32_t line = 0; line < c.height; ++line)
        for (uint32_t x = 0; x < c.width; ++x)
            for (int k = 0; k < 3; ++k) {
                want.push_back(pic.At(k, x, line) / 4.0);
                got.push_back(Unit8(k2_14, out.data() + line * rowBytes + 6 * size_t(x) + 2 * k, k == 0));
            }
    const double psnr = Psnr(want, got);
    std::printf("[ MEASURED ] %s: %.2f dB\n", what.c_str(), psnr);
    EXPECT_GE(psnr, 51.0);
}

// RGB-coded frames into 10.6 and 2.14 4:2:2 YCbCr words, set against the
// 8-bit YCbCr decode of the same frame (the same matrix and chroma choice).
// The SDK admits 4:2:2 YCbCr buffers only for the fixed-raster RGB profile.
struct RgbCase {
    uint32_t id, width, height;
};
const RgbCase kRgbCases[] = {{1256, 1920, 1080}};

class WordLayoutsRgbCoded : public testing::TestWithParam<RgbCase> {};

TEST_P(WordLayoutsRgbCoded, SameAsEightBitAndOnAnyThreadCount) {
    const RgbCase& c = GetParam();
    vogtest::CodedFrame f(c.id, c.width, c.height, 0, 0);
    const PictureRGB pic = NaturalPictureRGB(c.width, c.height);
    ASSERT_NE(SimpleEncoder444(f.entry, pic, false).Encode(f), 0u);
    DecodeSetup s;
    s.id = c.id, s.width = c.width, s.height = c.height, s.colorVolume = 1, s.order = 1, s.fieldOrder = 64;
    s.componentType = k8;
    const std::string name = CaseName(c.id, c.width, c.height);
    const std::vector<uint8_t> eight = DecodeEverywhere(s, f.bytes, name + " 8-bit");
    ASSERT_FALSE(eight.empty());
    const std::vector<double> want = Output422(k8, eight, c.width & ~1u, c.height);
    for (uint32_t type : {k10_6, k2_14}) {
        s.componentType = type;
        const std::string what = name + (type == k10_6 ? " 10.6" : " 2.14");
        const std::vector<uint8_t> out = DecodeEverywhere(s, f.bytes, what);
        ASSERT_FALSE(out.empty()) << what;
        const double psnr = Psnr(want, Output422(type, out, c.width & ~1u, c.height));
        std::printf("[ MEASURED ] %s against the 8-bit decode: %.2f dB\n", what.c_str(), psnr);
        EXPECT_GE(psnr, 51.0) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WordLayoutsRgbCoded, testing::ValuesIn(kRgbCases),
                         [](const testing::TestParamInfo<RgbCase>& i) {
                             return CaseName(i.param.id, i.param.width, i.param.height);
                         });

std::string SizeName(const testing::TestParamInfo<CaseSize>& i) {
    return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
}
INSTANTIATE_TEST_SUITE_P(Sizes, WordLayouts12, testing::ValuesIn(kSizes), SizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, WordLayouts444, testing::ValuesIn(kSizes), SizeName);

}  // namespace
