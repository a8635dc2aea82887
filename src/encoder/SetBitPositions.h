// Lists of the set bits of a 64-bit mask, built eight bits at a time from a
// table so that no branch follows the bits: the coders walk such lists, and
// a loop over the mask itself would mispredict on every coefficient pattern.
#ifndef VOG_ENCODER_SETBITPOSITIONS_H
#define VOG_ENCODER_SETBITPOSITIONS_H

#include <emmintrin.h>

#include <cstdint>

namespace vog {
namespace setbits {

// For each byte value: its set bits' indexes, lowest first, as 16-bit lanes
// (unused lanes 0), and how many there are.
struct ByteBits {
    alignas(16) uint16_t positions[256][8];
    uint8_t count[256];
    constexpr ByteBits() : positions(), count() {
        for (unsigned v = 0; v < 256; ++v) {
            unsigned n = 0;
            for (unsigned i = 0; i < 8; ++i)
                if (v & (1u << i)) positions[v][n++] = uint16_t(i);
            count[v] = uint8_t(n);
        }
    }
};
inline constexpr ByteBits kByteBits;

// Appends base + k for every set bit k of `mask` to `list`, which has room
// for 8 entries beyond the last; answers the new end.
static inline uint16_t* Append(uint16_t* list, uint64_t mask, uint16_t base) {
    __m128i at = _mm_set1_epi16(int16_t(base));
    const __m128i eight = _mm_set1_epi16(8);
    for (unsigned j = 0; j < 8; ++j) {
        const unsigned byte = unsigned(mask >> (8 * j)) & 0xFF;
        const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteBits.positions[byte]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(list), _mm_add_epi16(bits, at));
        list += kByteBits.count[byte];
        at = _mm_add_epi16(at, eight);
    }
    return list;
}

}  // namespace setbits
}  // namespace vog

#endif
