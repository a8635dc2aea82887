// Colour arithmetic of the SIMD output toolkit: Q14 RGB to YCbCr (scalar and
// vector) and the Rec.601 / Rec.709 correction of 8-bit YCbCr with its
// scalar twin. Same instruction-set namespace as the rest of the toolkit.
#ifndef VOG_FORMATTER_OUTPUTTOOLKITCOLOR_H
#define VOG_FORMATTER_OUTPUTTOOLKITCOLOR_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// ---- Q14 RGB to YCbCr ---------------------------------------------------------

// Rec.709 (selector 0) or Rec.601 rows, per 16384; the luma row sums to
// 16384 and the chroma rows to 0, chroma scaled by 224 / 219.
struct Q14Matrix {
    int16_t yR, yG, yB, cbR, cbG, cbB, crR, crG, crB;
};
inline const Q14Matrix& Q14MatrixFor(uint32_t matrixSelector) {
    static const Q14Matrix k709 = {3483, 11718, 1183, -1920, -6459, 8379, 8379, -7611, -768};
    static const Q14Matrix k601 = {4899, 9617, 1868, -2828, -5551, 8379, 8379, -7016, -1363};
    return matrixSelector != 0 ? k601 : k709;
}

// One pixel of 14-bit R, G, B (above 16383 taken as 16383) to 16-bit Y, Cb,
// Cr: the exact (k . 4s + 8192) >> 14, chroma offset by 32768, each limited
// to 0..65535. The 8-bit codes are the high bytes, the 10-bit codes >> 6.
struct YCbCr16 {
    uint16_t y, cb, cr;
};
inline YCbCr16 RgbToYCbCr16(uint16_t r, uint16_t g, uint16_t b, const Q14Matrix& k) {
    const int32_t R = r > 16383 ? 16383 : r, G = g > 16383 ? 16383 : g, B = b > 16383 ? 16383 : b;
    auto lim = [](int32_t v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); };
    // (4S + 8192) >> 14 is (S + 2048) >> 12, arithmetic.
    auto q = [](int32_t S) { return S >= 0 ? (S + 2048) >> 12 : -((-(S + 2048) + 4095) >> 12); };
    YCbCr16 o;
    o.y = lim(q(k.yR * R + k.yG * G + k.yB * B));
    o.cb = lim(q(k.cbR * R + k.cbG * G + k.cbB * B) + 32768);
    o.cr = lim(q(k.crR * R + k.crG * G + k.crB * B) + 32768);
    return o;
}

// Eight pixels at once: exact 32-bit sums from 16-bit multiply-adds, the
// 0..65535 limit from a signed saturating pack around 32768.
inline void RgbToYCbCr16V(__m128i r, __m128i g, __m128i b, const Q14Matrix& k, __m128i* y, __m128i* cb,
                          __m128i* cr) {
    const __m128i top = _mm_set1_epi16(16383);
    r = _mm_sub_epi16(r, _mm_subs_epu16(r, top));
    g = _mm_sub_epi16(g, _mm_subs_epu16(g, top));
    b = _mm_sub_epi16(b, _mm_subs_epu16(b, top));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i rgLo = _mm_unpacklo_epi16(r, g), rgHi = _mm_unpackhi_epi16(r, g);
    const __m128i b1Lo = _mm_unpacklo_epi16(b, one), b1Hi = _mm_unpackhi_epi16(b, one);
    auto row = [&](int16_t kr, int16_t kg, int16_t kb, int32_t offset) {
        const __m128i krg = _mm_set1_epi32(int32_t(uint32_t(uint16_t(kr)) | uint32_t(uint16_t(kg)) << 16));
        const __m128i kb1 = _mm_set1_epi32(int32_t(uint32_t(uint16_t(kb)) | uint32_t(2048) << 16));
        const __m128i bias = _mm_set1_epi32(offset - 32768);
        __m128i lo = _mm_add_epi32(_mm_madd_epi16(rgLo, krg), _mm_madd_epi16(b1Lo, kb1));
        __m128i hi = _mm_add_epi32(_mm_madd_epi16(rgHi, krg), _mm_madd_epi16(b1Hi, kb1));
        lo = _mm_add_epi32(_mm_srai_epi32(lo, 12), bias);
        hi = _mm_add_epi32(_mm_srai_epi32(hi, 12), bias);
        return _mm_xor_si128(_mm_packs_epi32(lo, hi), _mm_set1_epi16(int16_t(0x8000)));
    };
    *y = row(k.yR, k.yG, k.yB, 0);
    *cb = row(k.cbR, k.cbG, k.cbB, 32768);
    *cr = row(k.crR, k.crG, k.crB, 32768);
}

// Y, Cb, Cr (16-bit) of one line of an RGB-coded macroblock row: pairs of
// pixels, chroma from the first pixel of each pair. Whole full-resolution
// macroblocks go eight pixels at a time. Answers the pairs written.
template <int N>
uint32_t GatherRgbLine(const RowLine& r, const Q14Matrix& k, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const outwalk::Line& ln = *r.ln;
    constexpr uint32_t kStride = outwalk::kMB444Samples;
    uint32_t k0 = 0;
    if (N == 8) {
        const __m128i even = _mm_set1_epi32(0xFFFF);
        for (; k0 < r.fullMBs; ++k0) {
            const uint64_t off = uint64_t(k0) * kStride;
            __m128i yv[2], cbv[2], crv[2];
            for (int h = 0; h < 2; ++h) {
                const uint16_t* const* c = h == 0 ? ln.left : ln.right;
                auto ld = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c[i] + off)); };
                RgbToYCbCr16V(ld(0), ld(1), ld(2), k, &yv[h], &cbv[h], &crv[h]);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16 * k0), yv[0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16 * k0 + 8), yv[1]);
            // Even lanes: unsigned 16-bit values, so pack through a signed bias.
            auto evens = [&](__m128i a, __m128i b) {
                const __m128i bias = _mm_set1_epi32(32768);
                a = _mm_sub_epi32(_mm_and_si128(a, even), bias);
                b = _mm_sub_epi32(_mm_and_si128(b, even), bias);
                return _mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16(int16_t(0x8000)));
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + 8 * k0), evens(cbv[0], cbv[1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + 8 * k0), evens(crv[0], crv[1]));
        }
    }
    uint32_t pairs = uint32_t(N) * k0;
    auto pixel = [&](uint32_t m, uint32_t x) {
        const uint64_t off = uint64_t(m) * kStride;
        const uint16_t* const* c = x < uint32_t(N) ? ln.left : ln.right;
        const uint32_t i = x % uint32_t(N);
        return RgbToYCbCr16(c[0][off + i], c[1][off + i], c[2][off + i], k);
    };
    auto pairOf = [&](uint32_t m, uint32_t p) {
        const YCbCr16 a = pixel(m, 2 * p), b = pixel(m, 2 * p + 1);
        y[2 * pairs] = a.y, y[2 * pairs + 1] = b.y, cb[pairs] = a.cb, cr[pairs] = a.cr;
        ++pairs;
    };
    for (; k0 < r.fullMBs; ++k0)
        for (uint32_t p = 0; p < uint32_t(N); ++p) pairOf(k0, p);
    for (uint32_t p = 0; p < r.tailPairs && p < uint32_t(N); ++p) pairOf(r.fullMBs, p);
    return pairs;
}

// ---- Rec.601 / Rec.709 correction of 8-bit YCbCr (scalar twin) -----------

// Corrections of one chroma pair: luma (Q17) subtracted from each luma
// sample it serves, chroma (Q18) added, all signed by the direction (+1
// Rec.601 to Rec.709 for colour space 8, -1 the other way for 4).
struct Correction8 {
    int dY = 0, dCb = 0, dCr = 0;
};
inline bool Correction8Defined(uint32_t colorSpace) { return colorSpace == 8 || colorSpace == 4; }
inline Correction8 Correction8For(uint32_t colorSpace, int cbCode, int crCode) {
    static const int k709[6] = {15145, 27255, 4886, 30046, 19674, 6639};
    static const int k601[6] = {13017, 25126, 2660, 29007, 18993, 4352};
    const int* k = colorSpace == 4 ? k601 : k709;
    const int s = colorSpace == 4 ? -1 : 1;
    const int b = cbCode - 128, r = crCode - 128;
    // Arithmetic shifts of the 32-bit sums: rounding towards minus infinity
    // before the sign is applied.
    auto shr = [](int v, int n) { return v >= 0 ? v >> n : -((-v + (1 << n) - 1) >> n); };
    Correction8 c;
    c.dY = s * shr(k[0] * b + k[1] * r + 65536, 17);
    c.dCb = s * shr(k[2] * b + k[3] * r + 131072, 18);
    c.dCr = s * shr(k[4] * b + k[5] * r + 131072, 18);
    return c;
}
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Eight chroma pairs at once, the vector twin of Correction8For: 8-bit luma
// of the sixteen pixels they serve (two halves of 16-bit lanes) and the
// chroma (16-bit lanes) corrected in place and kept within 0..255.
inline void Correction8V(uint32_t colorSpace, __m128i* yLo, __m128i* yHi, __m128i* cb, __m128i* cr) {
    static const int16_t k709[6] = {15145, 27255, 4886, 30046, 19674, 6639};
    static const int16_t k601[6] = {13017, 25126, 2660, 29007, 18993, 4352};
    const int16_t* k = colorSpace == 4 ? k601 : k709;
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i b = _mm_sub_epi16(*cb, c128), r = _mm_sub_epi16(*cr, c128);
    const __m128i lo = _mm_unpacklo_epi16(b, r), hi = _mm_unpackhi_epi16(b, r);
    auto corr = [&](int16_t kb, int16_t kr, int shift) {
        const __m128i kk = _mm_set1_epi32(int32_t(uint32_t(uint16_t(kb)) | uint32_t(uint16_t(kr)) << 16));
        const __m128i rnd = _mm_set1_epi32(1 << (shift - 1)), n = _mm_cvtsi32_si128(shift);
        const __m128i l = _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(lo, kk), rnd), n);
        const __m128i h = _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(hi, kk), rnd), n);
        const __m128i d = _mm_packs_epi32(l, h);
        return colorSpace == 4 ? _mm_sub_epi16(zero, d) : d;
    };
    const __m128i dY = corr(k[0], k[1], 17), dB = corr(k[2], k[3], 18), dR = corr(k[4], k[5], 18);
    auto clamp = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, zero), top); };
    *yLo = clamp(_mm_sub_epi16(*yLo, _mm_unpacklo_epi16(dY, dY)));
    *yHi = clamp(_mm_sub_epi16(*yHi, _mm_unpackhi_epi16(dY, dY)));
    *cb = clamp(_mm_add_epi16(*cb, dB));
    *cr = clamp(_mm_add_epi16(*cr, dR));
}

// Sixteen pixels of 8-bit luma and eight chroma pairs (16-bit lanes) to
// 10-bit fields, four times each code, corrected first when asked.
inline void Block8To10(const uint8_t* y, __m128i cb, __m128i cr, bool correct, uint32_t colorSpace, uint16_t* fy,
                       uint16_t* fcb, uint16_t* fcr) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    __m128i yLo = _mm_unpacklo_epi8(yv, zero), yHi = _mm_unpackhi_epi8(yv, zero);
    if (correct) Correction8V(colorSpace, &yLo, &yHi, &cb, &cr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fy), _mm_slli_epi16(yLo, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fy + 8), _mm_slli_epi16(yHi, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fcb), _mm_slli_epi16(cb, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fcr), _mm_slli_epi16(cr, 2));
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
