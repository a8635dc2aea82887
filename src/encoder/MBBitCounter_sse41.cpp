// Level-4 road of the DC bit count: the differences of all blocks with their
// predictors in two or three vector steps, the code lengths looked up per
// block as before.
#include <smmintrin.h>

#include "encoder/MBBitCounter.h"

namespace vog {
namespace {

template <unsigned kBlocks, bool kBySize>
uint32_t CountDCBitsOf(const DCPlan& plan, const uint32_t* dcCodes, const int16_t* mb, const int16_t* previousMB) {
    constexpr unsigned kVectors = (kBlocks + 7) / 8;
    __m128i dcs[2];
    dcs[0] = _mm_setzero_si128();
    dcs[1] = _mm_setzero_si128();
    for (unsigned p = 0; p < kBlocks; ++p) {
        // Lane inserts take constant lanes: the loop unrolls.
        const int dc = mb[plan.at[p]];
        switch (p % 8) {
            case 0: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 0); break;
            case 1: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 1); break;
            case 2: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 2); break;
            case 3: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 3); break;
            case 4: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 4); break;
            case 5: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 5); break;
            case 6: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 6); break;
            default: dcs[p / 8] = _mm_insert_epi16(dcs[p / 8], dc, 7); break;
        }
    }
    if (previousMB != nullptr) {
        auto last = [&](unsigned c) { return plan.lastAt[c] == DCPlan::kNoDC ? 0 : int(previousMB[plan.lastAt[c]]); };
        dcs[1] = _mm_insert_epi16(dcs[1], last(0), 4);
        dcs[1] = _mm_insert_epi16(dcs[1], last(1), 5);
        dcs[1] = _mm_insert_epi16(dcs[1], last(2), 6);
    }
    const __m128i limit = _mm_load_si128(reinterpret_cast<const __m128i*>(plan.clamp[0]));
    const __m128i negativeLimit = _mm_load_si128(reinterpret_cast<const __m128i*>(plan.clamp[1]));
    alignas(16) int16_t difference[8 * kVectors];
    __m128i lengths = _mm_setzero_si128();
    for (unsigned o = 0; o < kVectors; ++o) {
        const __m128i predictor = _mm_or_si128(
            _mm_shuffle_epi8(dcs[0], _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[o][0]))),
            _mm_shuffle_epi8(dcs[1], _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[o][1]))));
        // The 16-bit difference wraps as the scalar road's does, then clamps.
        const __m128i d = _mm_max_epi16(_mm_min_epi16(_mm_sub_epi16(dcs[o], predictor), limit), negativeLimit);
        _mm_store_si128(reinterpret_cast<__m128i*>(difference + 8 * o), d);
        if (!kBySize) continue;
        // Bit length of |d| (at most 15) from the exponent of its float: 127 + length - 1, or 0 for 0.
        const __m128i magnitude = _mm_abs_epi16(d);
        const __m128i low = _mm_srli_epi32(_mm_castps_si128(_mm_cvtepi32_ps(_mm_cvtepu16_epi32(magnitude))), 23);
        const __m128i high = _mm_srli_epi32(
            _mm_castps_si128(_mm_cvtepi32_ps(_mm_unpackhi_epi16(magnitude, _mm_setzero_si128()))), 23);
        const __m128i bitLength = _mm_subs_epu16(_mm_packus_epi32(low, high), _mm_set1_epi16(126));
        __m128i length = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(plan.lengthByBits)),
                                          _mm_packus_epi16(bitLength, bitLength));
        if (o + 1 == kVectors)
            length = _mm_and_si128(length, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.lastBlocks)));
        // Only the low eight bytes are blocks; the sum of bytes takes them in one step.
        lengths = _mm_add_epi64(lengths, _mm_sad_epu8(_mm_unpacklo_epi64(length, _mm_setzero_si128()),
                                                      _mm_setzero_si128()));
    }
    if (kBySize) return uint32_t(_mm_cvtsi128_si32(lengths));
    uint32_t bits = 0;
    for (unsigned p = 0; p < kBlocks; ++p) bits += dcCodes[difference[p]] & 0xFF;
    return bits;
}

}  // namespace

uint32_t CountDCBits_SSE41(const DCPlan& plan, const uint32_t* dcCodes, const int16_t* mb,
                           const int16_t* previousMB) {
    if (plan.bySize)
        return plan.blocks == 12 ? CountDCBitsOf<12, true>(plan, dcCodes, mb, previousMB)
                                 : CountDCBitsOf<8, true>(plan, dcCodes, mb, previousMB);
    return plan.blocks == 12 ? CountDCBitsOf<12, false>(plan, dcCodes, mb, previousMB)
                             : CountDCBitsOf<8, false>(plan, dcCodes, mb, previousMB);
}

}  // namespace vog
