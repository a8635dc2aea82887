// The planar entry of the SIMD YCbCr-to-RGB classes for 8-bit planes: Y, Cb
// and Cr planes (chroma halved horizontally) into an RGB layout, 4:2:2
// (sampling mode 1, planes addressed by the absolute line number) or 4:2:0
// (the chroma-row plans of ChromaRowPlan420.h, planes addressed from the
// call's first line). The families differ in the luma scale (8-bit code
// times 256 or 257) and the finaliser. Lines are written in whole 16-pixel
// groups within the width, then one short group built on the stack, so
// nothing is read or written past a line. Level-3 units only.
#ifndef VOG_FORMATTER_RGBPLANES8_SIMD_H
#define VOG_FORMATTER_RGBPLANES8_SIMD_H

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Line_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/PlanarCallOptions.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/YCbCr8ToRgbQ14_simd.h"

namespace vog {
namespace rgbq14 {

struct Planes8Request {
    uint32_t pixelBytes = 8;
    bool anyModeIs420 = false;                          // every mode but 1 runs the 4:2:0 plans
    int32_t otherModeStatus = kFmtSuccess;              // modes neither 1 nor 256
    int32_t otherOrderStatus = kFmtSuccess;             // orders without four components
    bool lastLineOwnRow = false;  // per-line means at the bottom edge: the last line takes its own row
};

// One output line: chroma from row A, or the byte mean of rows A and B.
struct Planes8LineArgs {
    const uint8_t *y = nullptr, *cbA = nullptr, *crA = nullptr, *cbB = nullptr, *crB = nullptr;
    uint8_t* out = nullptr;
    uint32_t pixels = 0;
    uint32_t order = 0;
    bool rec601 = false;
};

// Plane geometry of a width: luma rows twice the 16-pixel groups the line
// needs, chroma rows as many bytes as the luma groups (4:2:2 and the paired
// plans) or the chroma rounded up to 16 bytes (the per-line plans). Widths
// in whole 32-pixel units keep the classic pitches.
struct Planes8Pitches {
    uint64_t luma, chroma422, chromaPaired, chromaPerLine;
    explicit Planes8Pitches(uint64_t w)
        : luma(32 * ((w + 15) / 16)),
          chroma422(16 * ((w + 15) / 16)),
          chromaPaired(16 * ((w + 15) / 16)),
          chromaPerLine(16 * (((w + 1) / 2 + 15) / 16)) {}
};

inline namespace VOG_OUTKIT_ISA {

template <bool Scale257, uint32_t Order, class Fin>
void Planes8LineIn(const Planes8LineArgs& l, const Fin& fin) {
    constexpr int kPixelBytes = 4 * Fin::kBytes;
    const outkit::Q14Vectors k(outkit::Q14WeightsFor(l.rec601));
    const bool mean = l.cbB != l.cbA;
    auto ld16 = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto ld8 = [](const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto put = [&](const outkit::YCbCr8& in, uint8_t* d, uint32_t pixels) {
        const outkit::Rgb16 c = outkit::YCbCr8ToRgbQ14<Scale257>(in, k);
        StoreEight<Fin, Order>(fin, c.r0, c.g0, c.b0, d, int(std::min<uint32_t>(pixels, 8)));
        if (pixels > 8) StoreEight<Fin, Order>(fin, c.r1, c.g1, c.b1, d + 8 * kPixelBytes, int(pixels - 8));
    };
    const uint32_t groups = l.pixels / 16;
    for (uint32_t g = 0; g < groups; ++g) {
        outkit::YCbCr8 in;
        in.y = ld16(l.y + 16 * g);
        in.cb = ld8(l.cbA + 8 * g), in.cr = ld8(l.crA + 8 * g);
        if (mean) in.cb = _mm_avg_epu8(in.cb, ld8(l.cbB + 8 * g)), in.cr = _mm_avg_epu8(in.cr, ld8(l.crB + 8 * g));
        put(in, l.out + uint64_t(g) * 16 * kPixelBytes, 16);
    }
    const uint32_t tail = l.pixels - 16 * groups;
    if (tail == 0) return;
    // The short group: its last pair repeated, so its last odd pixel takes
    // that pair alone, as the last pixel of a whole group does.
    alignas(16) uint8_t y[16] = {}, cb[16] = {}, cr[16] = {};
    const uint32_t x0 = 16 * groups, c0 = 8 * groups, pairs = (tail + 1) / 2;
    std::memcpy(y, l.y + x0, tail);
    for (uint32_t j = 0; j < 8; ++j) {
        const uint32_t c = c0 + std::min(j, pairs - 1);
        cb[j] = mean ? uint8_t((l.cbA[c] + l.cbB[c] + 1) >> 1) : l.cbA[c];
        cr[j] = mean ? uint8_t((l.crA[c] + l.crB[c] + 1) >> 1) : l.crA[c];
    }
    outkit::YCbCr8 in;
    in.y = ld16(y), in.cb = ld8(cb), in.cr = ld8(cr);
    put(in, l.out + uint64_t(x0) * kPixelBytes, tail);
}

// A line in its own order; orders without four components write nothing.
template <bool Scale257, class Fin>
void Planes8Line(const Planes8LineArgs& l, const Fin& fin) {
    switch (l.order) {
        case outkit::kOrderARGB: Planes8LineIn<Scale257, outkit::kOrderARGB>(l, fin); break;
        case outkit::kOrderBGRA: Planes8LineIn<Scale257, outkit::kOrderBGRA>(l, fin); break;
        case outkit::kOrderRGBA: Planes8LineIn<Scale257, outkit::kOrderRGBA>(l, fin); break;
        case outkit::kOrderABGR: Planes8LineIn<Scale257, outkit::kOrderABGR>(l, fin); break;
        default: break;
    }
}

}  // inline namespace VOG_OUTKIT_ISA

// Answers -1 not configured, -2 a null plane or destination, the request's
// status for another mode or order (nothing written), else 0. A null
// options record reads as a zeroed one with both edge flags set: nothing
// beside the call is read. Destination lines are the row bytes apart (width x pixel bytes when 0) times the line
// spacing, and never run into the next row.
template <class LineFn>
int32_t WritePlanes8(const CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                     uint8_t* dst, unsigned long firstLine, unsigned long lineCount,
                     const OutPutFormattingStruct* opts, const Planes8Request& q, LineFn&& line) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t mode = f.samplingMode;
    const bool rows420 = mode == 256 || (q.anyModeIs420 && mode != 1);
    if (mode != 1 && !rows420) return q.otherModeStatus;
    if (outkit::RgbComponentsOf(f.componentOrder) != 4) return q.otherOrderStatus;
    const uint64_t W = f.width;
    if (W == 0) return kFmtSuccess;
    const uint64_t P = f.dstRowBytes != 0 ? f.dstRowBytes : W * q.pixelBytes;
    const uint64_t step = uint64_t(opts != nullptr ? opts->rowSpacing : 0) * P;
    const Planes8Pitches pitch(W);
    Planes8LineArgs a;
    a.order = f.componentOrder, a.rec601 = f.matrixSelector != 0;
    a.pixels = uint32_t(std::min<uint64_t>(W, P / q.pixelBytes));

    if (!rows420) {
        for (unsigned long i = 0; i < lineCount; ++i) {
            const uint64_t L = uint64_t(firstLine) + i;
            a.y = y + L * pitch.luma;
            a.cbA = a.cbB = cb + L * pitch.chroma422;
            a.crA = a.crB = cr + L * pitch.chroma422;
            a.out = dst + i * step;
            line(a);
        }
        return kFmtSuccess;
    }
    const outkit::Flags420 e = outkit::FlagsOf(opts);
    const outkit::ChromaRowSchedule s =
        outkit::MakeChromaRowSchedule(e.perLine, e.phase, e.topEdge, e.bottomEdge, long(lineCount));
    const int64_t cp = int64_t(s.plan == outkit::ChromaPlan420::kPerLine || s.plan == outkit::ChromaPlan420::kPerLineMean
                                   ? pitch.chromaPerLine
                                   : pitch.chromaPaired);
    const bool ownLast = q.lastLineOwnRow && s.plan == outkit::ChromaPlan420::kPerLineMean && s.bottom;
    for (long i = 0; i < s.lines; ++i) {
        outkit::ChromaRowPair r = s.Rows(i);
        if (ownLast && i == s.count - 1) r.a = r.b = i;
        a.y = y + uint64_t(i) * pitch.luma;
        a.cbA = cb + r.a * cp, a.cbB = cb + r.b * cp;
        a.crA = cr + r.a * cp, a.crB = cr + r.b * cp;
        a.out = dst + uint64_t(i) * step;
        line(a);
    }
    return kFmtSuccess;
}

}  // namespace rgbq14
}  // namespace vog

#endif
