// Sample maps of the RGB output families: a decoded sample on the 14-bit
// scale to one output word (16-bit layouts) or one 16-bit lane that packs to
// a byte (8-bit layouts). Each map has a vector form V (eight lanes), the
// scalar form S used for single pixels, and the alpha value of its layout.
// The clamp of a map is a policy, so the level-4 policy (SSE4.1) can live in
// the SSE4.1 units alone.
#ifndef VOG_FORMATTER_RGBSAMPLEMAPS_SIMD_H
#define VOG_FORMATTER_RGBSAMPLEMAPS_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Clamp policies of the 16-bit layouts: V limits eight unsigned words,
// kOn tells the scalar forms whether to clamp.
struct NoClampU16 {
    static constexpr bool kOn = false;
    static __m128i V(__m128i v, Bounds) { return v; }
};
struct ClampU16SSE2 {
    static constexpr bool kOn = true;
    static __m128i V(__m128i v, Bounds b) { return ClampU16V(v, b); }
};

// 12.4 words: the sample rounded to 12 bits, (s + 2) >> 2, shifted into the
// top twelve bits; clamped words lie in 0x0100..0xFE00. The scalar form
// clamps the 12-bit value to 16..4064. Samples that round past 4095 (above
// what the inverse transforms deliver) stay at 4095 instead of wrapping to
// black.
template <class C>
struct Map12_4 {
    static constexpr uint16_t kAlpha = 0xFFFF;
    // The clamped form limits the 12-bit value (0..16383 here, so the signed
    // SSE2 limits serve) before the shift: the same words as clamping them.
    __m128i V(__m128i s) const {
        const __m128i t = _mm_srli_epi16(_mm_adds_epu16(s, _mm_set1_epi16(2)), 2);
        if (C::kOn) return _mm_slli_epi16(_mm_max_epi16(_mm_min_epi16(t, _mm_set1_epi16(4064)), _mm_set1_epi16(16)), 4);
        return _mm_slli_epi16(_mm_min_epi16(t, _mm_set1_epi16(4095)), 4);
    }
    uint16_t S(uint16_t s) const {
        uint32_t t = (uint32_t(s) + 2) >> 2;
        if (t > 4095) t = 4095;
        if (C::kOn) t = t >= 4064 ? 4064 : t < 16 ? 16 : t;
        return uint16_t(t << 4);
    }
};

// 10.6 words: the sample rounded to 10 bits, (s + 8) >> 4, shifted into the
// top ten bits; the scalar form clamps the 10-bit value to 4..1016. Samples
// that round past 1023 stay at 1023 instead of wrapping to black.
template <class C>
struct Map10_6 {
    static constexpr uint16_t kAlpha = 0xFFFF;
    __m128i V(__m128i s) const {
        const __m128i t = _mm_srli_epi16(_mm_adds_epu16(s, _mm_set1_epi16(8)), 4);
        return C::V(_mm_slli_epi16(_mm_min_epi16(t, _mm_set1_epi16(1023)), 6), kBounds16Of10);
    }
    uint16_t S(uint16_t s) const {
        uint32_t t = (uint32_t(s) + 8) >> 4;
        if (t > 1023) t = 1023;
        if (C::kOn) t = t >= 1016 ? 1016 : t < 4 ? 4 : t;
        return uint16_t(t << 6);
    }
};

// Signed 16-bit layout: 10-bit streams first limit the sample to 0..16320
// (taken as signed), then the code is widened with its top bits repeated
// below it, (s << 2) + (s >> 6) saturated at 65535, and clamped to
// 0x0100..0xFE00 when asked.
template <class C>
struct MapShort {
    static constexpr uint16_t kAlpha = 0xFFFF;
    bool limit10 = false;
    __m128i V(__m128i s) const {
        if (limit10) s = _mm_max_epi16(_mm_min_epi16(s, _mm_set1_epi16(16320)), _mm_setzero_si128());
        return C::V(_mm_adds_epu16(_mm_slli_epi16(s, 2), _mm_srli_epi16(s, 6)), kBounds16Of10);
    }
    uint16_t S(uint16_t s) const {
        if (limit10) {
            const int16_t v = int16_t(s);
            s = uint16_t(v > 16320 ? 16320 : v < 0 ? 0 : v);
        }
        uint32_t w = uint32_t(uint16_t(s << 2)) + (s >> 6u);
        if (w > 65535) w = 65535;
        if (C::kOn) w = w > 0xFE00 ? 0xFE00 : w < 0x0100 ? 0x0100 : w;
        return uint16_t(w);
    }
};

// 8-bit layout. The vector form rounds twice, to 10 bits and then to 8
// ((((s + 8) >> 4) + 2) >> 2, the adds wrapping), the scalar form once,
// min(s + 32, 16383) >> 6: the two differ by one code when s mod 64 lies in
// 24..31, which single pixels have always shown. Clamp keeps 1..254; the
// byte pack limits the unclamped form to 255.
template <bool Clamp>
struct Map8 {
    static constexpr uint16_t kAlpha = 0x00FF;
    __m128i V(__m128i s) const {
        __m128i t = Rounded(s);
        if (Clamp) t = _mm_max_epi16(_mm_min_epi16(t, _mm_set1_epi16(254)), _mm_set1_epi16(1));
        return t;
    }
    // Sixteen bytes: the lanes of a, then b. The rounded lanes lie in
    // 0..1024, so clamping after the pack's limit to 255 gives V's bytes.
    __m128i Bytes16(__m128i a, __m128i b) const {
        __m128i t = _mm_packus_epi16(Rounded(a), Rounded(b));
        if (Clamp) t = _mm_max_epu8(_mm_min_epu8(t, _mm_set1_epi8(char(254))), _mm_set1_epi8(1));
        return t;
    }
    static __m128i Rounded(__m128i s) {
        const __m128i t = _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(8)), 4);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_set1_epi16(2)), 2);
    }
    uint16_t S(uint16_t s) const {
        const uint32_t a = uint32_t(s) + 32;
        uint32_t t = (a > 0x3FFF ? 0x3FFF : a) >> 6;
        if (Clamp) t = t > 254 ? 254 : t == 0 ? 1 : t;
        return uint16_t(t);
    }
};


// Signed 2.14 words: 0 at the black level, 0x4000 at the white level.
// Whole macroblocks use the rounded scale and 32-bit rounding of the
// constant block, single pixels the truncated scale and 16-bit rounding of
// the scalar copies (one code apart for some level pairs, as before).
// Clamped forms first limit the sample to 64..16256.
template <class C>
struct Map2_14 {
    static constexpr uint16_t kAlpha = 0x4000;
    static constexpr Bounds kSampleBounds = {64, 16256};
    __m128i black, scale, rounding, shiftCount;
    int32_t blackS = 0, scaleS = 0, roundingS = 0, shift = 0;
    explicit Map2_14(const Formatter& f) {
        // The block is read directly: an out-of-line copy of the accessor made
        // in an SSE4.1 unit could be the one the linker keeps for every unit.
        auto vec = [&](int i) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(f.simdConstants + 16 * i));
        };
        black = vec(kVecBlackImage), scale = vec(kVecLumaRecipRounded), rounding = vec(kVecLumaRounding);
        shift = int32_t(f.lumaShift);
        shiftCount = _mm_cvtsi32_si128(shift);
        blackS = f.blackImage, scaleS = f.lumaRecip, roundingS = f.lumaRounding;
    }
    __m128i V(__m128i s) const {
        const __m128i d = _mm_sub_epi16(C::V(s, kSampleBounds), black);
        const __m128i lo = _mm_mullo_epi16(d, scale), hi = _mm_mulhi_epi16(d, scale);
        const __m128i a = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), rounding), shiftCount);
        const __m128i b = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), rounding), shiftCount);
        return _mm_packs_epi32(a, b);
    }
    uint16_t S(uint16_t s) const {
        if (C::kOn) s = s < kSampleBounds.lo ? kSampleBounds.lo : s > kSampleBounds.hi ? kSampleBounds.hi : s;
        const int64_t v = ((int64_t(s) - blackS) * scaleS + roundingS) >> shift;
        return uint16_t(int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v));
    }
};

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
