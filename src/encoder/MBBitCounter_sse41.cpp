// Level-4 road of the DC bit count: the differences of all blocks with their
// predictors in two or three vector steps, the code lengths looked up per
// block as before.
#include <smmintrin.h>

#include "encoder/MBBitCounter.h"
#include "encoder/KeptLanes.h"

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

// A list of visits as the walk reads it: eight copies of the last entry
// after the entries (zeros when there is none).
struct VisitList {
    alignas(16) uint16_t word[kMaxVisits + 8];
};

// The bits of the visits words[0..count-1] at the level that halves their
// magnitudes `halvings` times; every entry is coded there. With kListNext,
// the entries still coded at the next level go to `next`, in order, and
// their number is answered.
template <unsigned kHalvings, bool kListNext>
uint32_t WalkList(const uint8_t* cost, const uint16_t* words, size_t count, uint16_t* next, size_t& listed) {
    const __m128i positionBits = _mm_set1_epi16(511);
    const __m128i blockBits = _mm_set1_epi16(0x1C0);
    const __m128i rowBits = _mm_set1_epi16(int16_t(0xFFC0));
    const __m128i zero = _mm_setzero_si128();
    uint32_t total = 0;
    size_t kept = 0;
    // The entries before each eight come from registers (the first list's
    // before is position 0): measured faster than loading them across the
    // list's last stores, which may still be in flight.
    __m128i held = zero;
    for (size_t j = 0; j < count; j += 8) {
        const __m128i word = _mm_load_si128(reinterpret_cast<const __m128i*>(words + j));
        const __m128i before = _mm_alignr_epi8(word, held, 14);
        held = word;
        // The run starts at the entry before, or at the block's position 0
        // (its DC, 64 b) when that entry belongs to an earlier block: the
        // positions ascend through the list.
        const __m128i previous = _mm_max_epi16(_mm_and_si128(before, positionBits), _mm_and_si128(word, blockBits));
        // 64 (x >> halvings) from x << 9 | position.
        const __m128i row = _mm_and_si128(_mm_srli_epi16(word, 3 + kHalvings), rowBits);
        const __m128i index = _mm_add_epi16(row, _mm_sub_epi16(_mm_and_si128(word, positionBits), previous));
        if (kListNext) {
            // Dropped: the entries whose magnitude halves to zero. The
            // padding behind the last entry is its copies, which go along
            // when it does and cost nothing there either; they only fill
            // that last vector, so the next list is at most as long as this
            // one rounded up to eight, which is at most kMaxVisits.
            const __m128i gone = _mm_cmpeq_epi16(_mm_srli_epi16(word, 10 + kHalvings), zero);
            const unsigned drop = unsigned(_mm_movemask_epi8(_mm_packs_epi16(gone, zero))) & 0xFF;
            const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeptLanes.shuffle[drop]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(next + kept), _mm_shuffle_epi8(word, shuffle));
            kept += kKeptLanes.count[drop];
        }
        // Four indexes per 64-bit move: lane extracts are slow.
        const uint64_t low = uint64_t(_mm_cvtsi128_si64(index));
        const uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        total += cost[low & 0xFFFF] + cost[(low >> 16) & 0xFFFF] + cost[(low >> 32) & 0xFFFF] + cost[low >> 48] +
                 cost[high & 0xFFFF] + cost[(high >> 16) & 0xFFFF] + cost[(high >> 32) & 0xFFFF] + cost[high >> 48];
    }
    if (kListNext) {
        // Copies of the last entry are 0 positions after it: they cost nothing.
        const uint16_t last = kept == 0 ? 0 : next[kept - 1];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(next + kept), _mm_set1_epi16(int16_t(last)));
        listed = kept;
    }
    return total;
}

}  // namespace

// Each coarser level's visits are listed out of the finer level's as it is
// walked (those whose magnitude survives one more halving), so that every
// level walks only its own codes: at the finest level of a photograph about
// half the magnitudes are 1, whose lookups the next level would otherwise
// spend on cost-free entries, and the running maximum that finds each
// level's previous code becomes the entry before.
void WalkVisits_SSE41(const uint8_t* costs, const MacroblockVisits& v, unsigned n, uint32_t* ac) {
    // Not v.word(): a member function is one shared symbol when not inlined.
    const uint16_t* words = v.wordStore + 8;
    size_t listed = 0;
    if (n == 1) {
        ac[0] += WalkList<0, false>(costs, words, v.count, nullptr, listed);
        return;
    }
    VisitList second;
    ac[0] += WalkList<0, true>(costs, words, v.count, second.word, listed);
    if (n == 2) {
        ac[1] += WalkList<1, false>(costs, second.word, listed, nullptr, listed);
        return;
    }
    VisitList third;
    size_t thirdListed = 0;
    ac[1] += WalkList<1, true>(costs, second.word, listed, third.word, thirdListed);
    ac[2] += WalkList<2, false>(costs, third.word, thirdListed, nullptr, thirdListed);
}

uint32_t CountDCBits_SSE41(const DCPlan& plan, const uint32_t* dcCodes, const int16_t* mb,
                           const int16_t* previousMB) {
    if (plan.bySize)
        return plan.blocks == 12 ? CountDCBitsOf<12, true>(plan, dcCodes, mb, previousMB)
                                 : CountDCBitsOf<8, true>(plan, dcCodes, mb, previousMB);
    return plan.blocks == 12 ? CountDCBitsOf<12, false>(plan, dcCodes, mb, previousMB)
                             : CountDCBitsOf<8, false>(plan, dcCodes, mb, previousMB);
}

}  // namespace vog
