#include <smmintrin.h>

#include "Common/InputOutPutFormater/input/simd/OptInput422_simd.h"
#include "Common/InputOutPutFormater/input/simd/OptInputS214Kernels.h"

namespace vog {
namespace s214 {

namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The 16-bit level reduced to the depth: rounded with saturation at 65535,
// or truncated when reduceAdd is 0.
inline __m128i Reduce(__m128i x16, const Vectors& k) {
    return _mm_srl_epi16(_mm_adds_epu16(x16, k.reduceAdd), k.reduceShift);
}

// ((v x range + 128) >> 6) + black x 256, saturated to 0..65535.
inline __m128i Luma(__m128i v, const Vectors& k) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(v, zero), k.range);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(v, zero), k.range);
    lo = _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(lo, k.lumaRound), 6), k.black256);
    hi = _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(hi, k.lumaRound), 6), k.black256);
    const __m128i x = Reduce(_mm_packus_epi32(lo, hi), k);
    return _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(x, k.lumaLo), k.lumaHi), k.shift);
}

// (v x chroma + 16384 x 64 + 16) >> 5, limited to 0..65535.
inline __m128i Chroma(__m128i v, const Vectors& k) {
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(v, k.c16384), k.chromaPair);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(v, k.c16384), k.chromaPair);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, k.chromaRound), 5);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, k.chromaRound), 5);
    const __m128i x = Reduce(_mm_packus_epi32(lo, hi), k);
    return _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(x, k.chromaLo), k.chromaHi), k.shift);
}

// Byte shuffles that gather component c of 8 three-word pixels out of the
// three vectors holding them: word 3i + c of the 24 lands in lane i. Built
// at compile time: this unit's code must not run before the processor has
// been found to have SSE4.1, static initialisation included.
struct Gather {
    uint8_t mask[3][3][16];  // [component][vector][byte]
};
constexpr Gather MakeGather() {
    Gather g{};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 8; ++i) {
                const int w = 3 * i + c;
                const bool here = w / 8 == v;
                g.mask[c][v][2 * i] = here ? uint8_t(2 * (w % 8)) : 0x80;
                g.mask[c][v][2 * i + 1] = here ? uint8_t(2 * (w % 8) + 1) : 0x80;
            }
    return g;
}
alignas(16) constexpr Gather kGather = MakeGather();

inline __m128i Component(const __m128i v[3], int c) {
    const __m128i* m = reinterpret_cast<const __m128i*>(kGather.mask[c]);
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], _mm_loadu_si128(m)),
                                     _mm_shuffle_epi8(v[1], _mm_loadu_si128(m + 1))),
                        _mm_shuffle_epi8(v[2], _mm_loadu_si128(m + 2)));
}

}  // namespace

void Group422_sse41(const uint8_t* px, bool swapped, const Vectors& k, int16_t* const out[4]) {
    __m128i w[4];
    for (int i = 0; i < 4; ++i) {
        w[i] = Load(px + 16 * i);
        if (swapped) w[i] = optin::SwapWordPairs(w[i]);
    }
    const optin::Group422 g = optin::Deinterleave(w);
    Store(out[0], Luma(g.yLeft, k));
    Store(out[1], Luma(g.yRight, k));
    Store(out[2], Chroma(g.cb, k));
    Store(out[3], Chroma(g.cr, k));
}

void Group444_sse41(const uint8_t* px, const Vectors& k, int16_t* const out[6]) {
    for (int side = 0; side < 2; ++side) {
        const __m128i v[3] = {Load(px + 48 * side), Load(px + 48 * side + 16), Load(px + 48 * side + 32)};
        Store(out[side], Luma(Component(v, 0), k));
        Store(out[2 + side], Chroma(Component(v, 1), k));
        Store(out[4 + side], Chroma(Component(v, 2), k));
    }
}

}  // namespace s214
}  // namespace vog
