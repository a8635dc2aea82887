// The macroblock walk shared by the reference YCbCr and v210 output
// formatters: which decoded block rows make up each output line of a
// macroblock, where that line lands in the client buffer, and how many pixel
// pairs of it lie inside the picture.
#ifndef VOG_FORMATTER_OUTPUTMBWALK_H
#define VOG_FORMATTER_OUTPUTMBWALK_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace outwalk {

constexpr uint32_t kMB422Samples = 512;   // 8 blocks of 64 samples
constexpr uint32_t kMB444Samples = 768;   // 12 blocks

// 0..255 clip of the 8-bit paths, read at value + 1024.
struct LimitArray {
    uint8_t v[2048];
    constexpr LimitArray() : v() {
        for (int i = 0; i < 2048; ++i) v[i] = uint8_t(i < 1024 ? 0 : i > 1279 ? 255 : i - 1024);
    }
};
inline constexpr LimitArray limitArray_2048{};
inline uint8_t Clip8(int32_t v) {
    return v < -1024 ? 0 : v > 1023 ? 255 : limitArray_2048.v[v + 1024];
}

// Line counts of a partial last macroblock row. Only the lines inside the
// picture are written; lines the stepping left out (bottom blocks of
// reduced-resolution field pairs) stay out, and a padding count of 16 or more
// leaves nothing to write rather than wrapping the 16-bit counts.
// Where each output line gathers rowStep source lines (one picture at half or
// quarter resolution, one field of a one-picture frame), a line the picture's
// bottom cuts through is left out: the picture ends at floor(lines / step)
// output lines, which is what the buffer-size entry counts.
inline void ApplyPartialRow(CDCTOutputFormatter& f, const OutPutFormattingStruct& o) {
    if (o.lastRowPartial != 1) return;
    uint32_t b = f.paddingLines;
    if (f.reducedField == 0 && f.rowStep > 1 && b < 16) {
        const uint32_t inside = 16 - b;
        b = 16 - (inside - inside % f.rowStep);
    }
    const bool steppedWithoutLower = f.lowerRows == 0;
    if (b >= 16) {
        f.upperRows = 0;
        f.lowerRows = 0;
        return;
    }
    if (b > 8) {
        f.upperRows = uint16_t(16 - b);
        f.lowerRows = 0;
    } else {
        f.upperRows = 8;
        f.lowerRows = uint16_t(8 - b);
        if (f.resolution == 1 && o.fieldCall != 0 && o.sideBySide != 0) {
            const uint32_t v = 16 - b;
            f.lowerRows = uint16_t(v / 2);
            f.upperRows = uint16_t(v - v / 2);
        }
    }
    if (steppedWithoutLower) f.lowerRows = 0;
}

// Byte (or unit) positions of Y0, Cb, Y1, Cr inside a 4:2:2 pixel pair.
inline void SetYCbCrPositions(CDCTOutputFormatter& f) {
    if (f.componentOrder == 2) {
        f.componentPos[0] = 1, f.componentPos[1] = 0, f.componentPos[2] = 3, f.componentPos[3] = 2;
    } else {
        f.componentPos[0] = 0, f.componentPos[1] = 1, f.componentPos[2] = 2, f.componentPos[3] = 3;
    }
}

// Pixels of one macroblock line at the configured resolution (16, 8 or 4).
inline uint32_t PixelsPerMB(const CDCTOutputFormatter& f) {
    const uint32_t step = f.columnStep != 0 ? f.columnStep : 1;
    return 2 * ((8 + step - 1) / step);
}

// Macroblocks covering `pixels` output pixels at the configured resolution:
// the reference classes serve the exact-width entry through their
// macroblock walk, which stops at the picture width anyway.
inline unsigned long MacroblocksForPixels(const CDCTOutputFormatter& f, unsigned long pixels) {
    const unsigned long perMB = f.resolution == 1 ? 16 : f.resolution == 2 ? 8 : 4;
    return (pixels + perMB - 1) / perMB;
}

// Picture width at the configured resolution, whole pixel pairs only.
inline uint32_t VisibleWidth(const CDCTOutputFormatter& f) {
    return (uint32_t(f.width) * PixelsPerMB(f) / 16) & ~1u;
}

// One output line of a macroblock.
struct Line {
    int64_t dst = 0;           // offset from the macroblock's output base, in units
    int64_t field = 0;         // the part of dst that selects the second field area
    const uint16_t* left[3] = {nullptr, nullptr, nullptr};   // luma, or R G B
    const uint16_t* right[3] = {nullptr, nullptr, nullptr};  // from pair 4 on
    const uint16_t* cb = nullptr;
    const uint16_t* cr = nullptr;
    uint32_t pairs = 0;        // pixel pairs inside the picture
    uint32_t column = 0;       // first output pixel of the line
    bool upper = true;
    uint32_t line = 0;
    uint32_t pass = 0;
};

struct WalkOptions {
    bool chroma444 = false;    // 12-block RGB-coded macroblocks
    int64_t stripAdvance = 0;  // units beside a macroblock's upper lines (strip flag)
    bool v210Strip = false;    // v210's field-pair strip rows (four-line bands)
    bool clipToPitch = true;   // no pixel beyond the row pitch (pitch / samplesPerPixel pixels)
};

// Calls fn(line) for every line of macroblock `index` (data at mb) that the
// stepping selects, upper lines first. Lower lines are numbered from 8 even
// when a partial row leaves fewer than 8 upper lines, so their block rows and
// output rows never go negative.
template <class Fn>
void WalkMacroblock(const CDCTOutputFormatter& f, const OutPutFormattingStruct& o, const uint16_t* mb,
                    uint32_t index, const WalkOptions& w, Fn&& fn) {
    const int64_t P = f.pitch;
    const int64_t G = f.secondFieldOffset;
    const int64_t m = f.lineStep;
    const uint32_t d = f.rowDivisor != 0 ? f.rowDivisor : 1;
    const uint32_t q = f.parityOffset;
    const uint32_t h = f.blockRowShift;
    const uint32_t T = f.upperRows, B = f.lowerRows;
    const uint32_t step = f.rowStep != 0 ? f.rowStep : 1;
    const uint32_t first = f.firstRow;
    const int64_t c = o.sideBySide != 0 ? 1 : 0;
    const bool fieldPair = o.fieldCall != 0;
    const uint16_t* bo = f.blockOffsets;
    const uint32_t lumaExtra = f.secondFieldFlag != 0 ? 16 * T : 0;
    const uint32_t chromaExtra = f.secondFieldFlag != 0 ? 8 * T : 0;

    const uint32_t pxPerMB = PixelsPerMB(f);
    uint32_t visible = VisibleWidth(f);
    if (w.clipToPitch && f.samplesPerPixel != 0 && f.pitch / f.samplesPerPixel < visible)
        visible = (f.pitch / f.samplesPerPixel) & ~1u;
    const uint32_t pairsPerLine = pxPerMB / 2;
    auto pairsAt = [&](uint32_t column) -> uint32_t {
        if (column >= visible) return 0;
        const uint32_t left = (visible - column) / 2;
        return left < pairsPerLine ? left : pairsPerLine;
    };

    const uint32_t lowerStart = first >= 8 ? first : first + (8 - first + step - 1) / step * step;
    for (uint32_t pass = 0; pass <= f.reducedField; ++pass) {
        const uint16_t* base = mb + pass * (16 / d);
        for (uint32_t L = first; L < T; L += step) {
            Line ln;
            ln.upper = true, ln.line = L, ln.pass = pass;
            const uint32_t s = (8 * L) >> h;
            const uint32_t sr = (8 * (L % 8)) >> h;
            if (w.chroma444) {
                for (int k = 0; k < 3; ++k) {
                    ln.left[k] = base + 8 * bo[8 + 4 * k] + s + lumaExtra;
                    ln.right[k] = base + 8 * bo[9 + 4 * k] + sr + lumaExtra;
                }
            } else {
                ln.left[0] = base + 8 * bo[0] + s + lumaExtra;
                ln.right[0] = base + 8 * bo[1] + sr + lumaExtra;
                ln.cb = base + 8 * bo[4] + s + chromaExtra;
                ln.cr = base + 8 * bo[6] + s + chromaExtra;
            }
            if (!fieldPair) {
                ln.field = G * ((q + L) & 1);
                ln.dst = P * m * (L / d + pass) + ln.field;
            } else if (w.v210Strip && c != 0) {
                ln.field = G * f.upperRowsFieldSelect;
                ln.dst = P * m * ((L - 4 * (L >> 2)) / d + pass) + w.stripAdvance * (L >> 2) + ln.field;
            } else {
                ln.field = G * f.upperRowsFieldSelect;
                ln.dst = P * m * (L / d + pass) + ln.field;
            }
            ln.column = index * pxPerMB;
            ln.pairs = pairsAt(ln.column);
            fn(ln);
        }
        if (B == 0) continue;
        for (uint32_t L = lowerStart; L < 8 + B; L += step) {
            Line ln;
            ln.upper = false, ln.line = L, ln.pass = pass;
            const uint32_t s = (8 * L - 64) >> h;
            const uint32_t sr = (8 * (L % 8)) >> h;
            if (w.chroma444) {
                for (int k = 0; k < 3; ++k) {
                    ln.left[k] = base + 8 * bo[10 + 4 * k] + s;
                    ln.right[k] = base + 8 * bo[11 + 4 * k] + sr;
                }
            } else {
                ln.left[0] = base + 8 * bo[2] + s;
                ln.right[0] = base + 8 * bo[3] + sr;
                ln.cb = base + 8 * bo[5] + s;
                ln.cr = base + 8 * bo[7] + s;
            }
            const int64_t l8 = int64_t(L) - 8;
            if (!fieldPair) {
                ln.field = G * ((q + l8) & 1);
                ln.dst = (1 - c) * P * m * (8 / d + pass + l8 / d) + ln.field + c * (P * (l8 / d) + w.stripAdvance);
            } else if (w.v210Strip && c != 0) {
                const int64_t e = l8 >> 2;
                ln.field = G * f.lowerRowsFieldSelect;
                ln.dst = P * ((G == 0 ? 1 : 0) + m * (l8 - 4 * e)) + w.stripAdvance * e + ln.field;
            } else {
                ln.field = G == 0 ? 0 : G * f.lowerRowsFieldSelect;
                ln.dst = P * m * l8 + (G == 0 ? P : ln.field);
            }
            ln.column = index * pxPerMB + (!fieldPair && c != 0 ? pxPerMB : 0);
            ln.pairs = pairsAt(ln.column);
            fn(ln);
        }
    }
}

// The pixel pairs of one line: fn(pair, lumaOrComponents, cb, cr), the luma
// (each component) pointer switching to the right-hand block at pair 4 of
// the full-resolution numbering.
template <int N, class Fn>
void ForEachPair(const CDCTOutputFormatter& f, const Line& ln, Fn&& fn) {
    const uint32_t step = f.columnStep != 0 ? f.columnStep : 1;
    const uint16_t* src[N];
    for (int k = 0; k < N; ++k) src[k] = ln.left[k];
    const uint16_t* cb = ln.cb;
    const uint16_t* cr = ln.cr;
    uint32_t pair = 0;
    for (uint32_t k = 0; k < 8 && pair < ln.pairs; k += step, ++pair) {
        if (k == 4)
            for (int i = 0; i < N; ++i) src[i] = ln.right[i];
        fn(pair, src, cb, cr);
        for (int i = 0; i < N; ++i) src[i] += 2;
        if (cb != nullptr) ++cb, ++cr;
    }
}

// 8-bit 4:2:2 planes whose lines hold `chromaLine` samples of each chroma
// component and twice as many luma samples, walked pair by pair:
// fn(line, pair, y0, y1, cb, cr). `pairs` may stop short of a whole line
// when the destination row is narrower than the planes.
template <class Fn>
void ForEachPlanarPair(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t chromaLine,
                       unsigned long lineCount, uint32_t pairs, Fn&& fn) {
    for (unsigned long i = 0; i < lineCount; ++i) {
        for (uint32_t k = 0; k < pairs; ++k)
            fn(i, k, uint32_t(y[2 * k]), uint32_t(y[2 * k + 1]), uint32_t(cb[k]), uint32_t(cr[k]));
        y += 2 * uint64_t(chromaLine);
        cb += chromaLine;
        cr += chromaLine;
    }
}

// A row of `pairs` pixel pairs of `pairBytes` each cut at its pitch (an odd
// width at a pitch of its pixels): the pairs that lie whole inside it, and
// the bytes of the next pair that do (0 when no pair is cut). What lies past
// the pitch belongs to the next row, or past the buffer after the last one.
struct PitchCut {
    uint32_t whole;
    uint32_t tailBytes;
};
inline PitchCut CutAtPitch(uint32_t pairs, uint64_t pitch, uint32_t pairBytes) {
    const uint64_t whole = pitch / pairBytes;
    if (whole >= pairs) return {pairs, 0};
    return {uint32_t(whole), uint32_t(pitch - whole * pairBytes)};
}

}  // namespace outwalk
}  // namespace vog

#endif
