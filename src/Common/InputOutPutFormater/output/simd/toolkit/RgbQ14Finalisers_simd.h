// Finalisers of the RGB layouts written from the Q14 conversion
// (YCbCrToRgbQ14_simd.h): a 16-bit-scale component (0..65535) to the
// layout's word, or to a 16-bit lane that packs to the layout's byte. Each
// has its vector form V, its scalar twin S, its alpha and its sample size.
// Clamps of the ClippingControl layouts are policies (RgbSampleMaps_simd.h,
// and the level-4 one of the SSE4.1 units).
#ifndef VOG_FORMATTER_RGBQ14FINALISERS_SIMD_H
#define VOG_FORMATTER_RGBQ14FINALISERS_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {

constexpr Bounds kBoundsShort16 = {0x0100, 0xFE00};

inline namespace VOG_OUTKIT_ISA {

// 16-bit words on the 8-bit-times-257 scale: v + (v >> 8), saturated.
template <class C>
struct FinishShort {
    static constexpr int kBytes = 2;
    static constexpr uint16_t kAlpha = 0xFFFF;
    __m128i V(__m128i v) const { return C::V(_mm_adds_epu16(v, _mm_srli_epi16(v, 8)), kBoundsShort16); }
    uint16_t S(uint16_t v) const {
        const uint32_t t = uint32_t(v) + (v >> 8);
        const uint16_t w = uint16_t(t > 65535 ? 65535 : t);
        return C::kOn ? ClampU16(w, kBoundsShort16) : w;
    }
};

// 16-bit words as converted (10-bit planar lines): clamped words lie in
// 0x0100..0xFE00.
template <class C>
struct Finish16 {
    static constexpr int kBytes = 2;
    static constexpr uint16_t kAlpha = 0xFFFF;
    __m128i V(__m128i v) const { return C::V(v, kBoundsShort16); }
    uint16_t S(uint16_t v) const { return C::kOn ? ClampU16(v, kBoundsShort16) : v; }
};

// Bytes: the value rounded to the nearest multiple of 256 (halves up), at
// most 255; the clamped form keeps 1..254.
template <bool Clamp>
struct FinishUchar {
    static constexpr int kBytes = 1;
    static constexpr uint16_t kAlpha = 0xFF;
    __m128i V(__m128i v) const {
        const __m128i t = _mm_srli_epi16(_mm_adds_epu16(v, _mm_set1_epi16(128)), 8);
        return Clamp ? _mm_max_epi16(_mm_min_epi16(t, _mm_set1_epi16(254)), _mm_set1_epi16(1)) : t;
    }
    uint16_t S(uint16_t v) const {
        const uint32_t t = (uint32_t(v < 65407 ? v : 65407) + 128) >> 8;
        return uint16_t(Clamp ? (t < 1 ? 1 : t > 254 ? 254 : t) : t);
    }
    // The same from the kernel's rounded bytes (YCbCrToRgbQ14Bytes).
    static constexpr bool kFromQ14Bytes = true;
    __m128i Bytes(__m128i t) const {
        return Clamp ? _mm_max_epu8(_mm_min_epu8(t, _mm_set1_epi8(char(254))), _mm_set1_epi8(1)) : t;
    }
};

// Whether a finaliser takes the kernel's rounded bytes.
template <class Fin, class = void>
struct TakesQ14Bytes {
    static constexpr bool value = false;
};
template <class Fin>
struct TakesQ14Bytes<Fin, decltype(void(Fin::kFromQ14Bytes))> {
    static constexpr bool value = Fin::kFromQ14Bytes;
};

// 10.6 words: the 10-bit code truncated (low six bits cleared).
template <class C>
struct Finish10_6 {
    static constexpr int kBytes = 2;
    static constexpr uint16_t kAlpha = 0xFFFF;
    __m128i V(__m128i v) const {
        return C::V(_mm_and_si128(v, _mm_set1_epi16(int16_t(0xFFC0))), kBounds16Of10);
    }
    uint16_t S(uint16_t v) const {
        const uint16_t w = uint16_t(v & 0xFFC0);
        return C::kOn ? ClampU16(w, kBounds16Of10) : w;
    }
};

// Signed 2.14 words from the formatter's level constants: ((v >> 2) - black)
// x rounded scale + rounding, shifted by the luma shift and saturated; the
// clamped form keeps the images of the 8-bit codes 1 and 254.
template <bool Clamp>
struct Finish2_14 {
    static constexpr int kBytes = 2;
    static constexpr uint16_t kAlpha = 0x4000;
    __m128i black, scale, rounding, shiftCount, lo, hi;
    int32_t blackS, scaleS, roundingS, shift, loS, hiS;
    explicit Finish2_14(const Formatter& f) {
        auto vec = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(f.simdConstants + 16 * i)); };
        black = vec(kVecBlackImage), scale = vec(kVecLumaRecipRounded), rounding = vec(kVecLumaRounding);
        lo = vec(kVecLumaCode1), hi = vec(kVecLumaCode254);
        shift = int32_t(f.lumaShift);
        shiftCount = _mm_cvtsi32_si128(shift);
        auto lane = [](__m128i v) { return int32_t(int16_t(_mm_cvtsi128_si32(v))); };
        blackS = lane(black) & 0xFFFF, scaleS = lane(scale) & 0xFFFF, roundingS = _mm_cvtsi128_si32(rounding);
        loS = lane(lo), hiS = lane(hi);
    }
    __m128i V(__m128i v) const {
        const __m128i d = _mm_sub_epi16(_mm_srli_epi16(v, 2), black);
        const __m128i pl = _mm_mullo_epi16(d, scale), ph = _mm_mulhi_epi16(d, scale);
        const __m128i a = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(pl, ph), rounding), shiftCount);
        const __m128i b = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(pl, ph), rounding), shiftCount);
        const __m128i w = _mm_packs_epi32(a, b);
        return Clamp ? _mm_max_epi16(_mm_min_epi16(w, hi), lo) : w;
    }
    uint16_t S(uint16_t v) const {
        const int32_t d = int32_t(int16_t(uint16_t((v >> 2) - blackS)));
        int32_t w = (d * int32_t(int16_t(scaleS)) + roundingS) >> shift;
        w = w < -32768 ? -32768 : w > 32767 ? 32767 : w;
        if (Clamp) w = w > hiS ? hiS : w < loS ? loS : w;
        return uint16_t(int16_t(w));
    }
};

// Signed 2.14 words of 10-bit planar lines: the 16-bit value clamped
// (0x0100..0xFE00) before the level mapping, which is not clamped after.
template <class C>
struct Finish2_14Of16 {
    static constexpr int kBytes = 2;
    static constexpr uint16_t kAlpha = 0x4000;
    Finish2_14<false> map;
    explicit Finish2_14Of16(const Formatter& f) : map(f) {}
    __m128i V(__m128i v) const { return map.V(C::V(v, kBoundsShort16)); }
    uint16_t S(uint16_t v) const { return map.S(C::kOn ? ClampU16(v, kBoundsShort16) : v); }
};

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
