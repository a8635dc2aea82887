#include "encoder/EncoderKernels.h"

#include <emmintrin.h>

namespace vog {

void QuantiseBlockLevel0_SSE2(const int16_t* coefs, const int16_t* multipliers, uint16_t* q0) {
    for (unsigned k = 0; k < 64; k += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + k));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + k));
        // |c| as unsigned 16 bits: -32768 gives 32768.
        const __m128i sign = _mm_srai_epi16(c, 15);
        const __m128i a = _mm_sub_epi16(_mm_xor_si128(c, sign), sign);
        // The 32-bit product split in halves; >> 14 fits 16 bits (at most 65534).
        const __m128i lo = _mm_mullo_epi16(a, m);
        const __m128i hi = _mm_mulhi_epu16(a, m);
        const __m128i q = _mm_or_si128(_mm_slli_epi16(hi, 2), _mm_srli_epi16(lo, 14));
        _mm_store_si128(reinterpret_cast<__m128i*>(q0 + k), q);
    }
}

uint64_t NonZeroMask_Base(const uint16_t* q0, unsigned level) {
    uint64_t mask = 0;
    for (unsigned k = 0; k < 64; ++k)
        if ((q0[k] >> level) != 0) mask |= uint64_t(1) << k;
    return mask;
}

uint64_t NonZeroMask_SSE2(const uint16_t* q0, unsigned level) {
    const __m128i shift = _mm_cvtsi32_si128(int(level));
    const __m128i zero = _mm_setzero_si128();
    uint64_t zeros = 0;
    for (unsigned k = 0; k < 64; k += 16) {
        const __m128i a = _mm_srl_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(q0 + k)), shift);
        const __m128i b = _mm_srl_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(q0 + k + 8)), shift);
        // All-ones or zero lanes stay so through the signed saturating pack.
        const __m128i z = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        zeros |= uint64_t(uint32_t(_mm_movemask_epi8(z))) << k;
    }
    return ~zeros;
}

}  // namespace vog
