#include <smmintrin.h>

#include "Common/InputOutPutFormater/input/simd/OptInputRGBKernels.h"

namespace vog {
namespace rgb8 {

namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i Clamp(__m128i v, __m128i lo, __m128i hi) { return _mm_min_epi16(_mm_max_epi16(v, lo), hi); }

// One row sum per pixel of word pairs w: (w . weights + round) >> kShift.
template <int kShift>
inline __m128i Rounded(__m128i w, __m128i weights, __m128i round) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(w, weights), round), kShift);
}

// 16 pixels at px into 8 samples each of left luma, right luma, Cb, Cr.
template <int kShift, bool kClampLuma>
inline void Group(const Vectors& k, const uint8_t* px, uint8_t* const out[4], std::size_t row) {
    __m128i cb[2], cr[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i s0 = _mm_shuffle_epi8(Load(px + 32 * h), k.shuffle);
        const __m128i s1 = _mm_shuffle_epi8(Load(px + 32 * h + 16), k.shuffle);
        const __m128i y0 = Rounded<kShift>(_mm_maddubs_epi16(s0, k.lumaBytes), k.lumaWords, k.lumaRound);
        const __m128i y1 = Rounded<kShift>(_mm_maddubs_epi16(s1, k.lumaBytes), k.lumaWords, k.lumaRound);
        __m128i y = _mm_packs_epi32(y0, y1);
        if constexpr (kClampLuma) y = Clamp(y, k.lumaLo, k.lumaHi);
        Store(out[h] + row, y);
        // The left pixel of each pair: dwords 0 and 2 of both quads.
        const __m128i left = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(s0), _mm_castsi128_ps(s1), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i diff = _mm_maddubs_epi16(left, k.chromaBytes);
        cb[h] = Rounded<kShift>(diff, k.cbWords, k.chromaRound);
        cr[h] = Rounded<kShift>(diff, k.crWords, k.chromaRound);
    }
    Store(out[2] + row, Clamp(_mm_packs_epi32(cb[0], cb[1]), k.chromaLo, k.chromaHi));
    Store(out[3] + row, Clamp(_mm_packs_epi32(cr[0], cr[1]), k.chromaLo, k.chromaHi));
}

template <int kShift, bool kClampLuma>
void Run(const Vectors& constants, const uint8_t* const lines[16], uint8_t* dst, uint64_t count,
         const std::size_t places[2][4]) {
    // A copy the stores cannot alias, so the constants stay in registers.
    const Vectors k = constants;
    constexpr std::size_t kAhead = 4;  // macroblocks
    for (uint64_t m = 0; m < count; ++m) {
        uint8_t* mb = dst + std::size_t(m) * 1024;
        const std::size_t at = std::size_t(m) * 64;
        for (unsigned half = 0; half < 2; ++half) {
            uint8_t* const out[4] = {mb + places[half][0], mb + places[half][1], mb + places[half][2],
                                     mb + places[half][3]};
#pragma GCC unroll 8
            for (unsigned row = 0; row < 8; ++row) {
                const uint8_t* px = lines[8 * half + row] + at;
                // Each group fetches its own line and one line of output a
                // few macroblocks ahead: the addresses are already at hand.
                // A prefetch past the row's end is a hint, never a read.
                _mm_prefetch(reinterpret_cast<const char*>(px + kAhead * 64), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(mb + kAhead * 1024 + 64 * (8 * half + row)), _MM_HINT_T0);
                Group<kShift, kClampLuma>(k, px, out, 16 * row);
            }
        }
    }
}

template <int kShift>
void RunShift(const Vectors& k, bool clampLuma, const uint8_t* const lines[16], uint8_t* dst, uint64_t count,
              const std::size_t places[2][4]) {
    if (clampLuma)
        Run<kShift, true>(k, lines, dst, count, places);
    else
        Run<kShift, false>(k, lines, dst, count, places);
}

}  // namespace

void Macroblocks_sse41(const Vectors& k, Shape shape, const uint8_t* const lines[16], uint8_t* dst,
                       uint64_t count, const std::size_t places[2][4]) {
    switch (shape.shift) {
        case 10: return RunShift<10>(k, shape.clampLuma, lines, dst, count, places);
        case 12: return RunShift<12>(k, shape.clampLuma, lines, dst, count, places);
        default: return RunShift<14>(k, shape.clampLuma, lines, dst, count, places);
    }
}

}  // namespace rgb8
}  // namespace vog
