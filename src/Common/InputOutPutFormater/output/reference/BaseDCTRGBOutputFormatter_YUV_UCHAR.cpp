/*
 * Converts decoded RGB 4:4:4 macroblocks to 8-bit 4:2:2 YCbCr, two bytes per pixel, in interleaved
 * rows. Each macroblock is walked line by line with chroma444 set. Each pixel pair is turned into
 * Y, Cb and Cr with the matrix chosen by matrixSelector, and the pair's two chroma values are
 * averaged. ExtractInterleavedDataFromMBData2 only turns a pixel count into a macroblock count.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputRGBToYCbCr.h"

namespace vog {

int32_t CBaseDCTRGBOutputFormatter_YUV_UCHAR::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                               unsigned long, unsigned long mbCount,
                                                                               OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    // Two one-byte samples per pixel: Y, then Cb or Cr in turn. This is set before the buffer
    // parameters are computed.
    samplesPerPixel = 2;
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 1);
    outwalk::ApplyPartialRow(*this, o);
    outwalk::SetYCbCrPositions(*this);
    // Any sampling mode other than 1 is refused, after stepping and positions have already been
    // updated.
    if (samplingMode != 1) return kFmtOrderNotProvided;

    const outwalk::RgbToYCbCrCoefficients& k = outwalk::RgbToYCbCrFor(matrixSelector != 0);
    const uint16_t* pos = componentPos;
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    // 8-bit conversion of one pixel: each component truncated to 8 bits.
    auto convert = [&](const uint16_t* const* c, int i, int32_t& y, int32_t& cb, int32_t& cr) {
        const int32_t r = c[0][i] >> 6, g = c[1][i] >> 6, b = c[2][i] >> 6;
        // Luma adds 8192, half of 1 << 14, to round before the shift, and is clipped only above
        // 255.
        y = (k.kR * r + k.kG * g + k.kB * b + 8192) >> 14;
        if (y > 255) y = 255;
        // 2105344 = 128 × 16384 + 8192: the chroma offset of 128 plus rounding. The result is then
        // clipped to 8 bits.
        cb = outwalk::Clip8((k.cbR * r + k.cbG * g + 8379 * b + 2105344) >> 14);
        cr = outwalk::Clip8((8379 * r + k.crG * g + k.crB * b + 2105344) >> 14);
    };
    for (unsigned long m = 0; m < mbCount; ++m) {
        // Macroblock m's output begins m × samplesPerMB bytes in. The line's own offset is added
        // per line.
        uint8_t* out = dst + uint64_t(m) * samplesPerMB;
        outwalk::WalkMacroblock(*this, o, mb + m * outwalk::kMB444Samples, uint32_t(m), w,
                                [&](const outwalk::Line& ln) {
            uint8_t* row = out + ln.dst;
            outwalk::ForEachPair<3>(*this, ln, [&](uint32_t pair, const uint16_t* const* c, const uint16_t*,
                                                   const uint16_t*) {
                int32_t y0, cb0, cr0, y1, cb1, cr1;
                convert(c, 0, y0, cb0, cr0);
                convert(c, 1, y1, cb1, cr1);
                // Each pair takes four bytes, placed by componentPos.
                uint8_t* px = row + 4 * pair;
                px[pos[0]] = uint8_t(y0);
                // Chroma is the truncated mean of the pair. For example, Cb values of 100 and 103
                // give 101.
                px[pos[1]] = uint8_t((cb0 + cb1) >> 1);
                px[pos[2]] = uint8_t(y1);
                px[pos[3]] = uint8_t((cr0 + cr1) >> 1);
            });
        });
    }
    return kFmtSuccess;
}

int32_t CBaseDCTRGBOutputFormatter_YUV_UCHAR::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                 OutPutFormattingStruct* opts) {
    // Starts at column 0 with as many macroblocks as MacroblocksForPixels gives for the pixel
    // count.
    return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

}  // namespace vog
