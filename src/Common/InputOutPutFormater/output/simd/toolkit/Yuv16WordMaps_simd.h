// Sample maps of the 16-bit YCbCr output families (10.6, 12.4 and signed
// 2.14 words), each with a vector form (eight lanes) and its scalar twin:
//   V / VS  decoded macroblock samples (14-bit scale), whole macroblocks;
//   S       the single pixels of a width's last partial macroblock;
//   T / TS  10-bit codes in 16-bit words (the quality resampler's lines);
//   E / ES  8-bit codes in 16-bit lanes (8-bit planes, semi-planar data);
//   R / RS  16-bit Y, Cb, Cr of RGB-coded streams.
// The clamp is a policy (NoClampU16, ClampU16SSE2, or the SSE4.1 one), so
// level-4 instances live in the SSE4.1 units alone.
#ifndef VOG_FORMATTER_YUV16WORDMAPS_SIMD_H
#define VOG_FORMATTER_YUV16WORDMAPS_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Words with the code in the top bits: macroblocks as s << 2 (clamped to
// 0x0100..0xFE00), the partial macroblock rounded to the layout's depth by
// Tail (Map10_6 or Map12_4), 10-bit codes as v << 6, bytes as v << 8, and
// RGB-coded 16-bit values as they are.
template <class C, template <class> class Tail>
struct TopBitWords {
    explicit TopBitWords(const Formatter&) {}
    __m128i V(__m128i s, bool) const { return C::V(_mm_slli_epi16(s, 2), kBounds16Of10); }
    uint16_t VS(uint16_t s, bool) const {
        const uint16_t w = uint16_t(s << 2);
        return C::kOn ? ClampU16(w, kBounds16Of10) : w;
    }
    uint16_t S(uint16_t s, bool) const { return Tail<C>().S(s); }
    __m128i T(__m128i v, bool) const { return C::V(_mm_slli_epi16(v, 6), kBounds16Of10); }
    uint16_t TS(uint16_t v, bool) const {
        const uint16_t w = uint16_t(v << 6);
        return C::kOn ? ClampU16(w, kBounds16Of10) : w;
    }
    __m128i E(__m128i v, bool) const { return _mm_slli_epi16(v, 8); }
    uint16_t ES(uint16_t v, bool) const { return uint16_t(v << 8); }
    __m128i R(__m128i v, bool) const { return C::V(v, kBounds16Of10); }
    uint16_t RS(uint16_t v, bool) const { return C::kOn ? ClampU16(v, kBounds16Of10) : v; }
};
template <class C>
using Words10_6 = TopBitWords<C, Map10_6>;
template <class C>
using Words12_4 = TopBitWords<C, Map12_4>;

// Signed 2.14 words at the configured levels: luma ((s - black x 64) x L +
// 2^(sY-1)) >> sY, chroma ((s - 8192) x C + 2^(sC-1)) >> sC, each saturated
// to 16 bits. Vectors use the rounded luma factor of the constant block,
// single pixels the truncated one (one code apart for some level pairs).
// The clamped instances first limit macroblock samples to 64..16256 and
// 10-bit codes to 4..1016; RGB-coded results are limited to the images of
// the 8-bit codes 1 and 254 instead.
template <class C>
struct Words2_14 {
    static constexpr Bounds kSampleBounds = {64, 16256};
    __m128i off[2], factor[2], rounding[2], shift[2], lo[2], hi[2];
    int32_t offS[2], factorS[2], roundedS[2], roundingS[2], shiftS[2];

    explicit Words2_14(const Formatter& f) {
        auto vec = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(f.simdConstants + 16 * i)); };
        // [0] chroma, [1] luma.
        off[1] = vec(kVecBlackImage), factor[1] = vec(kVecLumaRecipRounded), rounding[1] = vec(kVecLumaRounding);
        off[0] = vec(kVecChromaCentre), factor[0] = vec(kVecChromaRecip), rounding[0] = vec(kVecChromaRounding);
        lo[1] = vec(kVecLumaCode1), hi[1] = vec(kVecLumaCode254);
        lo[0] = vec(kVecChromaCode1), hi[0] = vec(kVecChromaCode254);
        shiftS[1] = int32_t(f.lumaShift), shiftS[0] = int32_t(f.chromaShift);
        shift[1] = _mm_cvtsi32_si128(shiftS[1]), shift[0] = _mm_cvtsi32_si128(shiftS[0]);
        offS[1] = f.blackImage, factorS[1] = f.lumaRecip, roundingS[1] = f.lumaRounding;
        offS[0] = f.chromaCentre, factorS[0] = f.chromaRecip, roundingS[0] = f.chromaRounding;
        roundedS[1] = _mm_cvtsi128_si32(factor[1]) & 0xFFFF, roundedS[0] = factorS[0];
    }
    // 14-bit values to words: exact 32-bit products from the 16-bit halves,
    // the shift, a saturating pack.
    __m128i Map(__m128i s, bool luma) const {
        const int i = luma ? 1 : 0;
        const __m128i d = _mm_sub_epi16(s, off[i]);
        const __m128i pl = _mm_mullo_epi16(d, factor[i]), ph = _mm_mulhi_epi16(d, factor[i]);
        const __m128i a = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(pl, ph), rounding[i]), shift[i]);
        const __m128i b = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(pl, ph), rounding[i]), shift[i]);
        return _mm_packs_epi32(a, b);
    }
    // `rounded`: the vectors' luma factor, for pixels of a road that is
    // otherwise all vector.
    uint16_t MapS(uint16_t s, bool luma, bool rounded = false) const {
        const int i = luma ? 1 : 0;
        const int64_t d = int16_t(uint16_t(s - uint16_t(offS[i])));
        const int64_t q = (d * (rounded ? roundedS[i] : factorS[i]) + roundingS[i]) >> shiftS[i];
        return uint16_t(int16_t(q < -32768 ? -32768 : q > 32767 ? 32767 : q));
    }
    static uint16_t Limit(uint16_t v, Bounds b) { return v < b.lo ? b.lo : v > b.hi ? b.hi : v; }

    __m128i V(__m128i s, bool luma) const { return Map(C::V(s, kSampleBounds), luma); }
    uint16_t VS(uint16_t s, bool luma) const { return MapS(C::kOn ? Limit(s, kSampleBounds) : s, luma, true); }
    uint16_t S(uint16_t s, bool luma) const { return MapS(C::kOn ? Limit(s, kSampleBounds) : s, luma); }
    __m128i T(__m128i v, bool luma) const { return Map(_mm_slli_epi16(C::V(v, kBounds10), 4), luma); }
    uint16_t TS(uint16_t v, bool luma) const {
        return MapS(uint16_t((C::kOn ? Limit(v, kBounds10) : v) << 4), luma, true);
    }
    __m128i E(__m128i v, bool luma) const { return Map(_mm_slli_epi16(v, 6), luma); }
    uint16_t ES(uint16_t v, bool luma) const { return MapS(uint16_t(v << 6), luma); }
    __m128i R(__m128i v, bool luma) const {
        const int i = luma ? 1 : 0;
        const __m128i w = Map(_mm_srli_epi16(v, 2), luma);
        return C::kOn ? _mm_max_epi16(_mm_min_epi16(w, hi[i]), lo[i]) : w;
    }
    uint16_t RS(uint16_t v, bool luma) const {
        const int i = luma ? 1 : 0;
        int16_t w = int16_t(MapS(uint16_t(v >> 2), luma, true));
        if (C::kOn) {
            const int16_t l = int16_t(_mm_cvtsi128_si32(lo[i])), h = int16_t(_mm_cvtsi128_si32(hi[i]));
            w = w < l ? l : w > h ? h : w;
        }
        return uint16_t(w);
    }
};

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
