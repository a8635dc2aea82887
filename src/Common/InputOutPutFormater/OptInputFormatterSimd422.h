// SIMD row loops of the 4:2:2 YCbCr input formatters whose samples are not
// 8-bit: a family supplies a codec that turns 16 pixels into final samples
// (vector form) and one pixel pair into final samples (scalar form); the
// walk of the reference formatters supplies the lines. Everything here has
// internal linkage, so the SSE4.1 units that include it never lend their
// code to SSE2 callers.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERSIMD422_H
#define VOG_FORMATTER_OPTINPUTFORMATTERSIMD422_H

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/InputFormatterWalk.h"

namespace vog {
namespace optin {
namespace {

using inputwalk::LineOffset;
using inputwalk::SourceLine;

// Planar sample size neither 1 nor 2 (the 16-bit forms take only 2).
constexpr int32_t kFmtPlanarSampleSize = -6;

// Eight 16-bit samples of the four destinations of 16 pixels.
struct Group422 {
    __m128i yLeft, yRight, cb, cr;
};

inline __m128i LoadU(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Even words of a and b in the low vector, odd words in the high one.
inline void SplitEvenOdd(__m128i a, __m128i b, __m128i* even, __m128i* odd) {
    a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 1, 2, 0));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 1, 2, 0));
    a = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shufflehi_epi16(b, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
    *even = _mm_unpacklo_epi64(a, b);
    *odd = _mm_unpackhi_epi64(a, b);
}

// Swaps the two words of every 32-bit lane (Cb Y0 Cr Y1 <-> Y0 Cb Y1 Cr).
inline __m128i SwapWordPairs(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

// Four vectors of 16 pixels' words in the order Y0 Cb Y1 Cr into 16 luma,
// 8 Cb and 8 Cr words.
inline Group422 Deinterleave(const __m128i w[4]) {
    Group422 g;
    __m128i c01, c23;
    SplitEvenOdd(w[0], w[1], &g.yLeft, &c01);
    SplitEvenOdd(w[2], w[3], &g.yRight, &c23);
    SplitEvenOdd(c01, c23, &g.cb, &g.cr);
    return g;
}

// Clip limits and level shift, as vectors.
struct ClampShift {
    __m128i lumaLo, lumaHi, chromaLo, chromaHi, shift;
    int32_t sLumaLo, sLumaHi, sChromaLo, sChromaHi, sShift;
    ClampShift(const Formatter& f, int32_t levelShift) {
        sLumaHi = int16_t(f.clipLimits[0]);
        sLumaLo = int16_t(f.clipLimits[1]);
        sChromaHi = int16_t(f.clipLimits[2]);
        sChromaLo = int16_t(f.clipLimits[3]);
        sShift = levelShift;
        lumaLo = _mm_set1_epi16(int16_t(sLumaLo));
        lumaHi = _mm_set1_epi16(int16_t(sLumaHi));
        chromaLo = _mm_set1_epi16(int16_t(sChromaLo));
        chromaHi = _mm_set1_epi16(int16_t(sChromaHi));
        shift = _mm_set1_epi16(int16_t(levelShift));
    }
    __m128i Luma(__m128i c) const {
        return _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(c, lumaLo), lumaHi), shift);
    }
    __m128i Chroma(__m128i c) const {
        return _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(c, chromaLo), chromaHi), shift);
    }
    // Scalar forms, compared as signed 16-bit values like the vector ones.
    int32_t Luma(int32_t c) const { return std::min(std::max(c, sLumaLo), sLumaHi) - sShift; }
    int32_t Chroma(int32_t c) const { return std::min(std::max(c, sChromaLo), sChromaHi) - sShift; }
};

inline void Store16(uint8_t* p, int32_t v) {
    const int16_t s = int16_t(uint16_t(uint32_t(v)));
    std::memcpy(p, &s, 2);
}

// A codec:
//   Group422 Group(const SourceLine&, uint64_t firstPixel) const;  16 pixels, final samples
//   void Pair(const SourceLine&, uint64_t pair, int32_t v[4]) const;  Y0 Y1 Cb Cr, final samples
// The pixels past the last readable one repeat it: an odd width's last
// pixel has no whole pair in the line, so it repeats the pixel before it,
// and the columns beyond the picture repeat the last column. Nothing past
// the line is read.
struct LineGeometry {
    uint64_t width = 0;       // pixels of the line
    uint64_t wholePairs = 0;  // pairs lying fully in the line
};

inline LineGeometry GeometryOf(uint64_t width) {
    LineGeometry g;
    g.width = width;
    g.wholePairs = width / 2;
    return g;
}

// One line of a macroblock row: nMB macroblocks, line y (0..15).
template <class Codec>
void MacroblockLine(const Codec& codec, const Formatter& f, const SourceLine& line, uint8_t* dst, unsigned long nMB,
                    unsigned y, const LineGeometry& g) {
    const unsigned half = y / 8, row = y % 8;
    const std::size_t oYl = std::size_t(f.blockOffsets[half ? 2 : 0] & 0xFF) * 16 + row * 16;
    const std::size_t oYr = std::size_t(f.blockOffsets[half ? 3 : 1] & 0xFF) * 16 + row * 16;
    const std::size_t oCb = std::size_t(f.blockOffsets[half ? 5 : 4] & 0xFF) * 16 + row * 16;
    const std::size_t oCr = std::size_t(f.blockOffsets[half ? 7 : 6] & 0xFF) * 16 + row * 16;
    const unsigned long whole = std::min<uint64_t>(nMB, g.width / 16);
    for (unsigned long k = 0; k < whole; ++k) {
        uint8_t* mb = dst + std::size_t(k) * inputwalk::kMB422Bytes;
        const Group422 s = codec.Group(line, uint64_t(k) * 16);
        StoreU(mb + oYl, s.yLeft);
        StoreU(mb + oYr, s.yRight);
        StoreU(mb + oCb, s.cb);
        StoreU(mb + oCr, s.cr);
    }
    if (whole >= nMB) return;
    int32_t last[4];
    codec.Pair(line, g.wholePairs - 1, last);
    for (unsigned long k = whole; k < nMB; ++k) {
        uint8_t* mb = dst + std::size_t(k) * inputwalk::kMB422Bytes;
        for (unsigned j = 0; j < 8; ++j) {
            const uint64_t pair = uint64_t(k) * 8 + j;
            int32_t v[4];
            if (pair < g.wholePairs) {
                codec.Pair(line, pair, v);
            } else {
                v[0] = v[1] = last[1];
                v[2] = last[2];
                v[3] = last[3];
            }
            uint8_t* yp = mb + (j < 4 ? oYl : oYr) + (2 * j % 8) * 2;
            Store16(yp, v[0]);
            Store16(yp + 2, v[1]);
            Store16(mb + oCb + 2 * j, v[2]);
            Store16(mb + oCr + 2 * j, v[3]);
        }
    }
}

// One planar line: width luma samples, width / 2 Cb and Cr samples.
template <class Codec>
void PlanarLine(const Codec& codec, const SourceLine& line, uint8_t* yRow, uint8_t* cbRow, uint8_t* crRow,
                const LineGeometry& g) {
    const uint64_t groups = g.width / 16;
    for (uint64_t k = 0; k < groups; ++k) {
        const Group422 s = codec.Group(line, k * 16);
        StoreU(yRow + 32 * k, s.yLeft);
        StoreU(yRow + 32 * k + 16, s.yRight);
        StoreU(cbRow + 16 * k, s.cb);
        StoreU(crRow + 16 * k, s.cr);
    }
    for (uint64_t j = groups * 8; j < g.wholePairs; ++j) {
        int32_t v[4];
        codec.Pair(line, j, v);
        Store16(yRow + 4 * j, v[0]);
        Store16(yRow + 4 * j + 2, v[1]);
        Store16(cbRow + 2 * j, v[2]);
        Store16(crRow + 2 * j, v[3]);
    }
    if (g.width & 1u) {  // the odd last pixel: luma only, repeating the one before
        int32_t v[4];
        codec.Pair(line, g.wholePairs - 1, v);
        Store16(yRow + 4 * g.wholePairs, v[1]);
    }
}

// The macroblock row of a family: checks done by the caller; `locate`
// gives the SourceLine of a LineOffset.
template <class Codec, class Locate>
int32_t MacroblockRow(const Formatter& f, const Codec& codec, Locate locate, uint8_t* dst, unsigned long nMB,
                      const InPutFormattingStruct* opts, uint64_t pitch, uint64_t fieldOffset, uint64_t width) {
    const LineGeometry g = GeometryOf(width);
    return inputwalk::WalkMacroblockRow(f, opts, dst, nMB, inputwalk::kMB422Bytes, 0, pitch, fieldOffset,
                                        [&](const LineOffset& off, unsigned y) {
                                            MacroblockLine(codec, f, locate(off), dst, nMB, y, g);
                                        });
}

template <class Codec, class Locate>
int32_t PlanarRows(Formatter& f, const Codec& codec, Locate locate, uint8_t* dst, unsigned long firstLine,
                   unsigned long endLine, uint64_t pitch, uint64_t fieldOffset) {
    const LineGeometry g = GeometryOf(f.width);
    return inputwalk::WalkPlanarLines(f, dst, firstLine, endLine, pitch, fieldOffset,
                                      [&](const LineOffset& off, uint8_t* yRow, uint8_t* cbRow, uint8_t* crRow) {
                                          PlanarLine(codec, locate(off), yRow, cbRow, crRow, g);
                                      });
}

// The checks every operation makes before it writes: configured, buffers,
// then (once the pixel step is recorded) the 4:2:2 mode and a whole pair.
inline int32_t Checks(CDCTInputFormatter& f, const void* src, const void* dst, uint8_t samplesPerPixel) {
    const int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    if (samplesPerPixel != 0) f.samplesPerPixel = samplesPerPixel;
    if (f.samplingMode != 1) return kFmtSimdModeNotProvided;
    if (f.width < 2) return kFmtNotProvided;
    return kFmtSuccess;
}

// Structure check of the planar operations, which record the stride they
// step by even when they refuse.
inline bool StructureServed(uint32_t structure) {
    LineOffset a, b;
    return inputwalk::PairOffsets(structure, true, 0, 0, 0, 0, &a, &b);
}


// Which operation a codec serves; some families round differently on each.
enum class Road { Macroblocks, WidthBased, Planar };

// The three operations of a family with one interleaved source image. The
// family supplies:
//   static constexpr uint64_t kPairBytes;       bytes of a pixel pair
//   bool DepthServed(unsigned bits) const;
//   bool HonoursSkip() const;                    macroblock roads skip the shift on request
//   Codec MakeCodec(const Formatter&, Road, int32_t levelShift) const;
// Lines are read only as far as the width asked for, and a line longer
// than the row bytes is refused: it would run into the next line and, on
// the last one, past the buffer.
template <class Family>
int32_t MacroblockEntry(CDCTInputFormatter& f, const Family& fam, uint8_t* src, uint8_t* dst, unsigned long nMB,
                        uint64_t width, Road road, const InPutFormattingStruct* opts) {
    const int32_t status = Checks(f, src, dst, 2);
    if (status != kFmtSuccess) return status;
    if (!fam.DepthServed(f.bitDepth)) return kFmtNotProvided;
    const uint64_t pitch = f.srcRowBytes != 0 ? f.srcRowBytes : uint64_t(f.width) * Family::kPairBytes / 2;
    if (width < 2 || width * Family::kPairBytes / 2 > pitch) return kFmtNotProvided;
    inputwalk::LineOffset a, b;
    if (!inputwalk::PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, 0, 0, 0, &a, &b))
        return kFmtUnsupportedStructure;
    if (nMB == 0) return kFmtSuccess;
    const int32_t shift = fam.HonoursSkip() ? inputwalk::MacroblockShift(f, opts, true) : inputwalk::LevelShift(f);
    const auto codec = fam.MakeCodec(f, road, shift);
    return MacroblockRow(f, codec, inputwalk::ImageLines{src}, dst, nMB, opts, pitch,
                         inputwalk::FieldOffset(f, pitch), width);
}

template <class Family>
int32_t PlanarEntry(CDCTInputFormatter& f, const Family& fam, uint8_t* src, uint8_t* dst, unsigned long firstLine,
                    unsigned long endLine, const InPutFormattingStruct* opts) {
    int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    const uint64_t natural = uint64_t(f.width) * Family::kPairBytes / 2;
    const uint64_t pitch = f.srcRowBytes != 0 ? f.srcRowBytes : natural;
    if (!StructureServed(f.pictureStructure)) {
        f.pitch = uint32_t(natural);
        return kFmtUnsupportedStructure;
    }
    if (f.modeWord != 2) return kFmtPlanarSampleSize;
    status = Checks(f, src, dst, 0);
    if (status != kFmtSuccess) return status;
    if (!fam.DepthServed(f.bitDepth) || natural > pitch) return kFmtNotProvided;
    const auto codec = fam.MakeCodec(f, Road::Planar, inputwalk::PlanarShift(f, opts));
    return PlanarRows(f, codec, inputwalk::ImageLines{src}, dst, firstLine, endLine, pitch,
                      inputwalk::FieldOffset(f, pitch));
}

}  // namespace
}  // namespace optin
}  // namespace vog

#endif
