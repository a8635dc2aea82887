// The partial last macroblock row of a picture whose height is not a
// multiple of 16: every picture line of it is coded, whatever the count of
// lines beyond the picture and however the rows are shared among threads.
// The lines beyond are coded at the mid level, so a block that straddles the
// picture's bottom edge costs more and codes its picture lines somewhat
// worse than the rows above; a line left out or a wrong fill costs far more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "VOG_SDK.h"

namespace partial_row_test {

// A smooth picture in 10-bit codes: gentle gradients and slow waves in
// every component, coloured enough for the chroma to matter.
uint32_t Smooth(int c, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    const double fx = double(x) / w, fy = double(y) / h;
    double v;
    if (c == 0) v = 0.25 + 0.3 * fx + 0.24 * fy + 0.05 * std::sin(6.0 * fx + 3.0 * fy);
    else if (c == 1) v = 0.7 + 0.15 * std::cos(4.0 * fx) - 0.1 * fy;
    else v = 0.3 - 0.12 * std::sin(3.0 * fy + 2.0 * fx) + 0.08 * fx;
    return uint32_t(std::lround(64 + v * (940 - 64)));
}

struct RowQuality {
    double rest[3], last[3];  // PSNR in dB of Y, Cb, Cr, 10-bit scale
};

double Psnr10(double se, double n) { return se == 0 ? 99.0 : 10.0 * std::log10(1023.0 * 1023.0 * n / se); }

// Codes the smooth picture as 16-bit 4:2:2 (Cb Y0 Cr Y1) and measures the
// rows above the last one against the last one. false when a step fails.
bool Measure(uint32_t id, uint32_t width, uint32_t height, uint32_t threads, RowQuality& q) {
    VOG_CompressedParams_t cp;
    VOG_MakeCompressedParamsRI(&cp, id, width, height, VOG_COLOR_VOLUME_YCBCR, 0);
    VOG_UncompressedParams_t up;
    VOG_MakeUncompressedParams(&up, VOG_COMPONENT_16BIT_10_6, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE,
                               VOG_WIDTH_FRAME, 0, 0);
    VOG_EncodeOperationParams_t eo;
    VOG_MakeEncodeOperationParams(&eo, threads);
    _VOG_Encoder* enc = nullptr;
    if (VOG_CreateEncoder(&cp, &up, &eo, &enc) != 0) return false;
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, VOG_RESOLUTION_FULL);
    const uint32_t codedBytes = VOG_GetCompressedBufferSize(&cp);
    const size_t rowBytes = srcBytes / height;
    std::vector<uint16_t> src(srcBytes / 2), out(srcBytes / 2);
    std::vector<uint8_t> coded(codedBytes);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; x += 2) {
            uint16_t* p = src.data() + y * rowBytes / 2 + size_t(x) * 2;
            p[0] = uint16_t(Smooth(1, x, y, width, height) << 6);
            p[1] = uint16_t(Smooth(0, x, y, width, height) << 6);
            p[2] = uint16_t(Smooth(2, x, y, width, height) << 6);
            p[3] = uint16_t(Smooth(0, x + 1, y, width, height) << 6);
        }
    const int32_t encoded = VOG_EncodeFrame(enc, src.data(), coded.data(), srcBytes, codedBytes, nullptr);
    VOG_DeleteEncoder(enc);
    if (encoded != 0) return false;
    VOG_DecodeOperationParams_t dop;
    VOG_MakeDecodeOperationParams(&dop, VOG_RESOLUTION_FULL, 1);
    _VOG_Decoder* dec = nullptr;
    if (VOG_CreateDecoder(&cp, &up, &dop, &dec) != 0) return false;
    const int32_t decoded = VOG_DecodeFrame(dec, coded.data(), out.data(), codedBytes, srcBytes);
    VOG_DeleteDecoder(dec);
    if (decoded != 0) return false;
    const uint32_t lastRowStart = (height - 1) / 16 * 16;
    double se[2][3] = {}, n[2][3] = {};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width * 2; ++x) {
            const size_t at = y * rowBytes / 2 + x;
            const double d = double(src[at] >> 6) - double(out[at] >> 6);
            const int c = x % 2 == 1 ? 0 : (x % 4 == 0 ? 1 : 2);
            const int part = y >= lastRowStart ? 1 : 0;
            se[part][c] += d * d;
            n[part][c] += 1;
        }
    for (int c = 0; c < 3; ++c) {
        q.rest[c] = Psnr10(se[0][c], n[0][c]);
        q.last[c] = Psnr10(se[1][c], n[1][c]);
    }
    return true;
}

// Every count of lines beyond the picture, 0 to 15, on one thread and on
// four (the last row then belongs to the last of several stage-1 jobs). A
// row whose lines beyond fill whole blocks codes as well as the rows above;
// a block that straddles the bottom edge costs its picture lines at most a
// few dB (the most, about 6.5 dB, with one picture line). A line of the
// picture left out, or read from the wrong place, costs tens of dB.
TEST(PartialLastRow, EveryPictureLineIsCoded) {
    ASSERT_EQ(VOG_Initialize(), 0);
    for (uint32_t id : {1271u, 1273u})
        for (uint32_t threads : {1u, 4u})
            for (uint32_t height = 257; height <= 272; ++height) {
                RowQuality q;
                ASSERT_TRUE(Measure(id, 256, height, threads, q)) << id << " height " << height;
                const bool wholeBlocks = height % 8 == 0;
                for (int c = 0; c < 3; ++c)
                    EXPECT_GT(q.last[c], q.rest[c] - (wholeBlocks ? 1.5 : 8.0))
                        << id << " 256x" << height << " threads " << threads << " component " << c << ": rows above "
                        << q.rest[c] << " dB, last row " << q.last[c] << " dB";
            }
}

}  // namespace
