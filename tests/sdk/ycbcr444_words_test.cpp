// 4:4:4 YCbCr buffers of profile 1270, clamped (order 0x2000) and unclamped
// (order 0x4000), in signed 2.14 and 10.6 words: full-swing colour bars come
// back with their chroma, the negative half included, whichever of the four
// buffers a frame was encoded from and whichever it is decoded into.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/DecodeHarness.h"
#include "VOG_SDK.h"

namespace ycbcr444_words_test {

using dectest::DecoderHandle;
using dectest::GuardedOutput;

constexpr uint32_t kWidth = 256, kHeight = 128;

struct Buffer {
    uint32_t order, type;
    const char* name;
};
const Buffer kBuffers[] = {
    {0x2000, 0x8, "444_2_14"},
    {0x4000, 0x8, "444full_2_14"},
    {0x2000, 0x4, "444_10_6"},
    {0x4000, 0x4, "444full_10_6"},
};

// Colour volume flag of the order: 1 (code 0) for 0x2000, 32 for 0x4000.
uint32_t VolumeFlag(uint32_t order) { return order == 0x4000 ? 32u : 1u; }

// Bars of 100% colour (white, yellow, cyan, green, magenta, red, blue,
// black) 30 samples wide, so their edges fall inside blocks, as Rec.709
// 10-bit codes Y, Cb, Cr: chroma from 64 to 960.
struct Codes {
    double y, cb, cr;
};
Codes BarAt(uint32_t x) {
    static const int kRgb[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    const int* c = kRgb[(x / 30) % 8];
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double cb = (c[2] - y) / 1.8556, cr = (c[0] - y) / 1.5748;
    return {std::round(64 + 876 * y), std::round(512 + 896 * cb), std::round(512 + 896 * cr)};
}

// Signed 2.14 at the default levels: black 0, white 1.0 (16384), chroma
// excursion +-0.5 (+-8192) around 0.
int16_t Word2_14(double code, bool luma) {
    return int16_t(std::lround(luma ? (code - 64) * 16384 / 876 : (code - 512) * 16384 / 896));
}
double Code2_14(uint16_t word, bool luma) {
    const double v = int16_t(word);
    return luma ? 64 + v * 876 / 16384 : 512 + v * 896 / 16384;
}

uint16_t WordOf(const Buffer& b, double code, bool luma) {
    return b.type == 0x8 ? uint16_t(Word2_14(code, luma)) : uint16_t(uint16_t(code) << 6);
}
double CodeOf(const Buffer& b, uint16_t word, bool luma) { return b.type == 0x8 ? Code2_14(word, luma) : word >> 6; }

VOG_CompressedParams_t Picture(uint32_t flag) {
    VOG_CompressedParams_t c;
    VOG_MakeCompressedParamsRI(&c, 1270, kWidth, kHeight, flag, 10);
    return c;
}
VOG_CompressedParams_t Picture(const Buffer& b) { return Picture(VolumeFlag(b.order)); }
VOG_UncompressedParams_t Layout(const Buffer& b) {
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, b.type, b.order, 64, 1, 0, 0);
    return u;
}

std::vector<uint8_t> Encode(const Buffer& b, uint32_t flag) {
    VOG_CompressedParams_t c = Picture(flag);
    VOG_UncompressedParams_t u = Layout(b);
    const uint32_t bytes = VOG_GetUncompressedBufferSize(&c, &u, 1);
    EXPECT_EQ(bytes, kWidth * kHeight * 6);
    GuardedOutput pixels(bytes);
    uint16_t* p = reinterpret_cast<uint16_t*>(pixels.data());
    for (uint32_t line = 0; line < kHeight; ++line)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Codes bar = BarAt(x);
            uint16_t* px = p + (size_t(line) * kWidth + x) * 3;
            px[0] = WordOf(b, bar.y, true), px[1] = WordOf(b, bar.cb, false), px[2] = WordOf(b, bar.cr, false);
        }
    VOG_EncodeOperationParams_t op;
    VOG_MakeEncodeOperationParams(&op, 2);
    _VOG_Encoder* encoder = nullptr;
    EXPECT_EQ(VOG_CreateEncoder(&c, &u, &op, &encoder), 0) << b.name;
    const uint32_t codedBytes = VOG_GetCompressedBufferSize(&c);
    std::vector<uint8_t> frame(codedBytes);
    uint32_t written = 0;
    EXPECT_EQ(VOG_EncodeFrame(encoder, pixels.data(), frame.data(), bytes, codedBytes, &written), 0) << b.name;
    VOG_DeleteEncoder(encoder);
    EXPECT_EQ(written, codedBytes);
    return frame;
}
std::vector<uint8_t> Encode(const Buffer& b) { return Encode(b, VolumeFlag(b.order)); }

// The bytes a decoder of the buffer and flag writes for the frame; empty
// when create or the frame call refuses.
std::vector<uint8_t> Decode(const Buffer& b, uint32_t flag, const std::vector<uint8_t>& frame) {
    VOG_CompressedParams_t c = Picture(flag);
    VOG_UncompressedParams_t u = Layout(b);
    VOG_DecodeOperationParams_t op;
    VOG_MakeDecodeOperationParams(&op, 1, 2);
    _VOG_Decoder* raw = nullptr;
    if (VOG_CreateDecoder(&c, &u, &op, &raw) != 0) return {};
    DecoderHandle d(raw);
    const uint32_t bytes = VOG_GetUncompressedBufferSize(&c, &u, 1);
    GuardedOutput out(bytes, 0xEE);
    if (VOG_DecodeFrame(d.get(), frame.data(), out.data(), uint32_t(frame.size()), bytes) != 0) return {};
    EXPECT_TRUE(out.GuardsIntact());
    return std::vector<uint8_t>(out.data(), out.data() + bytes);
}

double Psnr10(const std::vector<double>& want, const std::vector<double>& got) {
    double se = 0;
    for (size_t i = 0; i < want.size(); ++i) se += (want[i] - got[i]) * (want[i] - got[i]);
    return se == 0 ? 99.0 : 10.0 * std::log10(1023.0 * 1023.0 * double(want.size()) / se);
}

TEST(YCbCr444Words, ColourBarsKeepTheirChromaInBothOrdersAndBothWordTypes) {
    ASSERT_EQ(VOG_Initialize(), 0);
    for (const Buffer& from : kBuffers) {
        const std::vector<uint8_t> frame = Encode(from);
        for (const Buffer& into : kBuffers) {
            SCOPED_TRACE(std::string(from.name) + " into " + into.name);
            VOG_CompressedParams_t c = Picture(into);
            VOG_UncompressedParams_t u = Layout(into);
            VOG_DecodeOperationParams_t op;
            VOG_MakeDecodeOperationParams(&op, 1, 2);
            _VOG_Decoder* raw = nullptr;
            ASSERT_EQ(VOG_CreateDecoder(&c, &u, &op, &raw), 0);
            DecoderHandle d(raw);
            const uint32_t bytes = VOG_GetUncompressedBufferSize(&c, &u, 1);
            GuardedOutput out(bytes, 0xEE);
            ASSERT_EQ(VOG_DecodeFrame(d.get(), frame.data(), out.data(), uint32_t(frame.size()), bytes), 0);
            EXPECT_TRUE(out.GuardsIntact());
            const uint16_t* p = reinterpret_cast<const uint16_t*>(out.data());
            std::vector<double> wantY, gotY, wantC, gotC;
            double lowestCb = 1023;
            for (uint32_t line = 0; line < kHeight; ++line)
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const Codes bar = BarAt(x);
                    const uint16_t* px = p + (size_t(line) * kWidth + x) * 3;
                    wantY.push_back(bar.y), gotY.push_back(CodeOf(into, px[0], true));
                    wantC.push_back(bar.cb), gotC.push_back(CodeOf(into, px[1], false));
                    wantC.push_back(bar.cr), gotC.push_back(CodeOf(into, px[2], false));
                    lowestCb = std::min(lowestCb, gotC[gotC.size() - 2]);
                }
            const double luma = Psnr10(wantY, gotY), chroma = Psnr10(wantC, gotC);
            std::printf("[ MEASURED ] %s into %s: luma %.1f dB, chroma %.1f dB\n", from.name, into.name, luma, chroma);
            EXPECT_GE(luma, 45.0);
            EXPECT_GE(chroma, 45.0);
            // The yellow bar's Cb lies at the foot of the range.
            EXPECT_LT(lowestCb, 80.0);
        }
    }
}

// The RGB flags 2 and 8 with a 4:4:4 YCbCr order code the order's own YCbCr
// volume: 4 for 0x2000 (the frames of flag 16), 5 for 0x4000 (those of flag
// 32). Encoders make the same bytes, and decoders write the same pixels.
TEST(YCbCr444Words, RgbFlagsCodeTheOrdersYCbCrVolume) {
    ASSERT_EQ(VOG_Initialize(), 0);
    for (const Buffer& b : kBuffers) {
        const uint32_t same = b.order == 0x4000 ? 32u : 16u;
        const std::vector<uint8_t> reference = Encode(b, same);
        const std::vector<uint8_t> pixels = Decode(b, same, reference);
        ASSERT_FALSE(pixels.empty()) << b.name;
        for (uint32_t flag : {2u, 8u}) {
            SCOPED_TRACE(std::string(b.name) + " flag " + std::to_string(flag));
            EXPECT_TRUE(Encode(b, flag) == reference);
            EXPECT_TRUE(Decode(b, flag, reference) == pixels);
        }
    }
}

}  // namespace
