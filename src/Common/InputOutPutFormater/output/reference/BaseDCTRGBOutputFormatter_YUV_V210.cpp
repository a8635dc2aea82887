/*
 * Packs 16-bit planar lines and RGB-coded macroblocks into v210 10-bit 4:2:2. Pack_to_V210_16Bit
 * writes through a v210::Writer that starts at a given phase and returns the phase it stopped at,
 * so a line can be written in pieces. The macroblock path converts each RGB pair to YCbCr at 16
 * bits with the matrixSelector matrix, keeps the top 10 bits and averages the pair's chroma. Each
 * macroblock starts at the v210 byte and phase of its first column.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputRGBToYCbCr.h"

namespace vog {

V210_BROKEN_LONG Pack_to_V210_16Bit(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t* dst,
                                    V210_BROKEN_LONG phase, unsigned long nPixels) {
    v210::Writer w(reinterpret_cast<uint8_t*>(dst), phase);
    // Only whole pairs are written: with an odd nPixels the last pixel is dropped.
    for (unsigned long i = 0; i < nPixels / 2; ++i)
        w.Pair(y[2 * i] >> 6, y[2 * i + 1] >> 6, cb[i] >> 6, cr[i] >> 6);
    return V210_BROKEN_LONG(w.phase());
}

int32_t CBaseDCTRGBOutputFormatter_YUV_V210::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                              unsigned long, unsigned long mbCount,
                                                                              OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // Bytes of one v210 line for this width. A client pitch that is set but shorter than this is
    // refused before any state changes.
    const uint32_t line = V210LineBytes(width);
    if (dstRowBytes != 0 && dstRowBytes < line) return kFmtUnsupportedStructure;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);

    samplesPerPixel = 1;
    o.twoPlaneLayout = 0;
    // When the client gave no pitch, SetOutBufParams sees the natural v210 line instead. The
    // client's value, 0 included, is put back right after.
    const uint32_t clientRowBytes = dstRowBytes;
    dstRowBytes = clientRowBytes != 0 ? clientRowBytes : line;
    SetOutBufParams(&o, 1);
    dstRowBytes = clientRowBytes;
    outwalk::ApplyPartialRow(*this, o);
    // Only sampling mode 1 is written; the stepping above has already been updated.
    if (samplingMode != 1) return kFmtOrderNotProvided;

    const outwalk::RgbToYCbCrCoefficients& k = outwalk::RgbToYCbCrFor(matrixSelector != 0);
    const uint32_t pxPerMB = outwalk::PixelsPerMB(*this);
    for (unsigned long m = 0; m < mbCount; ++m) {
        const uint32_t column = uint32_t(m) * pxPerMB;
        // A macroblock's first column need not fall on a v210 group start, so each macroblock gets
        // that column's byte and phase.
        const uint32_t phase = v210::ColumnPhase(column);
        uint8_t* base = dst + v210::ColumnByte(column);
        outwalk::WalkOptions w;
        w.chroma444 = true;
        // The strip advance is 40 bytes when the macroblock starts at phase 0, and 44 otherwise.
        w.stripAdvance = phase == 0 ? 40 : 44;
        w.v210Strip = true;
        w.clipToPitch = false;
        outwalk::WalkMacroblock(*this, o, mb + m * outwalk::kMB444Samples, uint32_t(m), w,
                                [&](const outwalk::Line& ln) {
            // A new writer is made for each line, starting at the macroblock's phase.
            v210::Writer wr(base + ln.dst, phase);
            outwalk::ForEachPair<3>(*this, ln, [&](uint32_t, const uint16_t* const* c, const uint16_t*,
                                                   const uint16_t*) {
                using outwalk::Widen14;
                const outwalk::YCbCr16 a = outwalk::RgbToYCbCr16(Widen14(c[0][0]), Widen14(c[1][0]), Widen14(c[2][0]), k);
                const outwalk::YCbCr16 b = outwalk::RgbToYCbCr16(Widen14(c[0][1]), Widen14(c[1][1]), Widen14(c[2][1]), k);
                // Chroma is the pair's 16-bit mean, truncated, then cut to its top 10 bits. For
                // example, Cb values of 0x8000 and 0x8040 give 0x8020, and 0x8020 >> 6 = 0x200.
                wr.Pair(uint32_t(a.y) >> 6, uint32_t(b.y) >> 6, uint32_t((a.cb + b.cb) >> 1) >> 6,
                        uint32_t((a.cr + b.cr) >> 1) >> 6);
            });
        });
    }
    return kFmtSuccess;
}

int32_t CBaseDCTRGBOutputFormatter_YUV_V210::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                 OutPutFormattingStruct* opts) {
    // Starts at column 0 with the macroblock count that MacroblocksForPixels gives for the pixel
    // count.
    return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

}  // namespace vog
