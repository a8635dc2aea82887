// The walk of the RGB macroblock output paths: which line of which decoded
// macroblock goes to which client row, from the stepping of SetOutBufParams.
// Each family supplies the conversion of one macroblock line. (The YCbCr
// walk differs in where its chroma and 4:4:4 sources lie.)
#ifndef VOG_FORMATTER_RGBOUTPUTWALK_H
#define VOG_FORMATTER_RGBOUTPUTWALK_H

#include <cstddef>
#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// One macroblock line of the walk.
struct MacroblockLine {
    std::size_t mbBase;   // samples from the row's first macroblock to this macroblock's pass base
    bool top;             // upper eight lines of the macroblock
    uint32_t line;        // macroblock line, 0..15 (lower half counted from 8)
    uint32_t inBlock;     // sample offset of the line inside its blocks
    std::size_t out;      // samples from the row's first output sample to the line's first
    std::size_t firstPixel;  // picture column of the line's first pixel
};

// Pixels of a client row: the picture width at the output resolution (the
// last macroblock of a row whose width is not a multiple of 16 stops there),
// and never more than the row pitch holds. Call after SetOutBufParams.
inline std::size_t PixelLimit(const CDCTOutputFormatter& f) {
    std::size_t limit = ~std::size_t(0);
    if (f.width != 0) limit = f.resolution == 2 ? f.width / 2u : f.resolution == 4 ? f.width / 4u : f.width;
    if (f.pitch != 0 && f.samplesPerPixel != 0 && f.pitch / f.samplesPerPixel < limit)
        limit = f.pitch / f.samplesPerPixel;
    return limit;
}

// Calls fn(const MacroblockLine&) for every line the stepping writes, macroblock
// by macroblock, pass by pass. `mbSamples` is the size of one macroblock in
// samples. The lower half's lines are numbered from 8 even when the upper
// half holds fewer than eight (a split partial row), so no line maps above
// the macroblock row.
template <class Fn>
void WalkMacroblockLines(const CDCTOutputFormatter& f, const OutPutFormattingStruct& o, unsigned long mbCount,
                         std::size_t mbSamples, Fn&& fn) {
    const std::size_t pitch = f.pitch;
    const std::size_t sfo = f.secondFieldOffset;
    const uint32_t div = f.rowDivisor != 0 ? f.rowDivisor : 1;
    const uint32_t step = f.rowStep != 0 ? f.rowStep : 1;
    const uint32_t mult = f.lineStep;
    const uint32_t parity = f.parityOffset;
    const uint32_t shift = f.blockRowShift;
    const bool fieldPair = o.fieldCall != 0;
    const bool sideBySide = o.sideBySide != 0;
    const uint32_t topEnd = f.upperRows < 8 ? f.upperRows : 8;
    const uint32_t bottomEnd = 8u + (f.lowerRows < 8 ? f.lowerRows : 8);

    const std::size_t mbPixels = f.samplesPerPixel != 0 ? f.samplesPerMB / f.samplesPerPixel : 0;
    for (unsigned long m = 0; m < mbCount; ++m) {
        const std::size_t D = std::size_t(m) * f.samplesPerMB;
        for (uint32_t p = 0; p <= f.reducedField; ++p) {
            MacroblockLine ln{};
            ln.mbBase = std::size_t(m) * mbSamples + p * (16 / div);
            for (uint32_t l = f.firstRow; l < bottomEnd; l += step) {
                ln.line = l;
                ln.firstPixel = std::size_t(m) * mbPixels;
                if (l < 8) {
                    if (l >= topEnd) continue;
                    ln.top = true;
                    ln.inBlock = (8 * l) >> shift;
                    const uint32_t field = fieldPair ? f.upperRowsFieldSelect : (parity + l) % 2;
                    ln.out = D + std::size_t(mult) * (p + l / div) * pitch + field * sfo;
                } else {
                    ln.top = false;
                    ln.inBlock = (8 * l - 64) >> shift;
                    const uint32_t d = (l - 8) / div;
                    const uint32_t field = (l - 8 + parity) % 2;
                    if (fieldPair) {
                        ln.out = D + std::size_t(mult) * (l - 8) * pitch + (sfo == 0 ? pitch : 0) +
                                 (f.lowerRowsFieldSelect != 0 ? sfo : 0);
                    } else if (sideBySide) {
                        ln.out = D + d * pitch + field * sfo + f.samplesPerMB;
                        ln.firstPixel += mbPixels;
                    } else {
                        ln.out = D + std::size_t(mult) * (8 / div + p + d) * pitch + field * sfo;
                    }
                }
                fn(ln);
            }
        }
    }
}

}  // namespace vog

#endif
