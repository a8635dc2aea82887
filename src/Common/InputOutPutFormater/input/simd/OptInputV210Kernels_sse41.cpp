#include <smmintrin.h>
#include <tmmintrin.h>

#include "Common/InputOutPutFormater/input/simd/OptInputV210Kernels.h"

#include <xmmintrin.h>

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"

namespace vog {
namespace v210 {

namespace {

// Every field of a group sits in a two-byte window of its word: field f of
// word w from byte 4w + f (4w for f = 0), at bit 2f of the window. A
// shuffle brings each output lane its window; multiplying by 2^(6 - 2f)
// moves the field to the top ten bits and a shift by 6 brings it down, so
// no mask is needed and lanes of different f share one multiply.
//   word 0 Cb0 Y0 Cr0, word 1 Y1 Cb1 Y2, word 2 Cr1 Y3 Cb2, word 3 Y4 Cr2 Y5
struct Field {
    int byte, bit;
};
constexpr Field kY[6] = {{1, 2}, {4, 0}, {6, 4}, {9, 2}, {12, 0}, {14, 4}};
constexpr Field kCb[3] = {{0, 0}, {5, 2}, {10, 4}};
constexpr Field kCr[3] = {{2, 4}, {8, 0}, {13, 2}};

// An output vector: lane l holds a field of group `group[l]`, taken from
// the groups firstGroup .. lastGroup.
struct Plan {
    alignas(16) uint8_t mask[8][16];  // by group; 0x80 where another group serves
    alignas(16) uint16_t multiplier[8];
    int firstGroup, lastGroup;
};

constexpr Plan EmptyPlan() {
    Plan p{};
    for (int g = 0; g < 8; ++g)
        for (int b = 0; b < 16; ++b) p.mask[g][b] = 0x80;
    p.firstGroup = 8, p.lastGroup = 0;
    return p;
}

constexpr void Place(Plan& p, int lane, int group, Field f) {
    p.mask[group][2 * lane] = uint8_t(f.byte);
    p.mask[group][2 * lane + 1] = uint8_t(f.byte + 1);
    p.multiplier[lane] = uint16_t(1 << (6 - f.bit));
    p.firstGroup = group < p.firstGroup ? group : p.firstGroup;
    p.lastGroup = group > p.lastGroup ? group : p.lastGroup;
}

// Luma vector v: lane l holds pixel 8v + l.
constexpr Plan LumaPlan(int v) {
    Plan p = EmptyPlan();
    for (int l = 0; l < 8; ++l) Place(p, l, (8 * v + l) / 6, kY[(8 * v + l) % 6]);
    return p;
}

// Chroma vector q: lanes 0-3 the Cb, lanes 4-7 the Cr of pairs 4q .. 4q + 3,
// which lie in at most two groups, so a pair of these vectors gives the Cb
// and the Cr vector of eight pairs with fewer shuffles than either alone.
constexpr Plan ChromaPlan(int q) {
    Plan p = EmptyPlan();
    for (int l = 0; l < 4; ++l) {
        const int pair = 4 * q + l;
        Place(p, l, pair / 3, kCb[pair % 3]);
        Place(p, l + 4, pair / 3, kCr[pair % 3]);
    }
    return p;
}

struct Plans {
    Plan y[6], c[6];
};
constexpr Plans MakePlans() {
    Plans p{};
    for (int v = 0; v < 6; ++v) p.y[v] = LumaPlan(v), p.c[v] = ChromaPlan(v);
    return p;
}
constexpr Plans kPlans = MakePlans();

inline __m128i Mask(const uint8_t* m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); }

template <int First, int Last>
inline __m128i Gather(const __m128i g[8], const Plan& p) {
    __m128i v = _mm_shuffle_epi8(g[First], Mask(p.mask[First]));
    if constexpr (First < Last) v = _mm_or_si128(v, Gather<First + 1, Last>(g, p));
    return v;
}

// Clamp limits and level shift of one component, as values the stores
// cannot alias.
struct Limits {
    __m128i lo, hi, shift;
};

// How the fields become samples. Clamped: brought to the depth, clamped
// and shifted lane by lane. Flipped: 10-bit fields (0..1023) that limits of
// 0 and 1023 or wider leave alone, shifted by 512. Each group has the top
// bit of every field flipped as it is loaded; the shuffles move whole
// bytes, so a lane's field at bit f has its flipped top bit at bit f + 9,
// and the multiply by 2^(6 - f), a left shift, puts it at bit 15 with the
// bits above the field gone. The arithmetic shift by 6 then drops the bits
// below and reads field ^ 512 as a signed 10-bit value: field - 512 for
// fields of 512 and more (top bit cleared), field + 512 - 1024 below.
enum class Road { Clamped8, Clamped10, Flipped10 };

template <Road R, int First, int Last>
inline __m128i Samples(const __m128i g[8], const Plan& p, const Limits& c) {
    const __m128i multiplier = _mm_load_si128(reinterpret_cast<const __m128i*>(p.multiplier));
    __m128i v = _mm_mullo_epi16(Gather<First, Last>(g, p), multiplier);
    if constexpr (R == Road::Flipped10) return _mm_srai_epi16(v, 6);
    v = _mm_srli_epi16(v, 6);
    if constexpr (R == Road::Clamped8) v = _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(2)), 2);
    return _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(v, c.lo), c.hi), c.shift);
}

// Macroblock J of the block: luma 2J and 2J + 1, chroma J, into the rows
// at out[0..3] + 1024 J.
template <Road R, int J>
inline void Macroblock(const __m128i g[8], const Limits& luma, const Limits& chroma, uint8_t* const out[4]) {
    constexpr const Plan& y0 = kPlans.y[2 * J];
    constexpr const Plan& y1 = kPlans.y[2 * J + 1];
    constexpr const Plan& c0 = kPlans.c[2 * J];
    constexpr const Plan& c1 = kPlans.c[2 * J + 1];
    auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 1024 * J), v); };
    store(out[0], Samples<R, y0.firstGroup, y0.lastGroup>(g, y0, luma));
    store(out[1], Samples<R, y1.firstGroup, y1.lastGroup>(g, y1, luma));
    const __m128i a = Samples<R, c0.firstGroup, c0.lastGroup>(g, c0, chroma);
    const __m128i b = Samples<R, c1.firstGroup, c1.lastGroup>(g, c1, chroma);
    store(out[2], _mm_unpacklo_epi64(a, b));
    store(out[3], _mm_unpackhi_epi64(a, b));
}

template <Road R>
void Blocks(const inputwalk::SourceLine* lines, unsigned count, std::uint64_t blocks, const Vectors& k, uint8_t* dst,
            const std::size_t (*offsets)[4]) {
    const Limits luma{k.lumaLo, k.lumaHi, k.shift}, chroma{k.chromaLo, k.chromaHi, k.shift};
    // Bit 9 of each of the three fields of a word.
    const __m128i flip = _mm_set1_epi32(R == Road::Flipped10 ? 0x20080200 : 0);
    for (std::uint64_t t = 0; t < blocks; ++t) {
        if (t + 1 < blocks)
            for (unsigned i = 0; i < count; ++i) {
                const char* next = reinterpret_cast<const char*>(lines[i].main) + 128 * (t + 1);
                _mm_prefetch(next, _MM_HINT_T0);
                _mm_prefetch(next + 64, _MM_HINT_T0);
            }
        uint8_t* mb = dst + std::size_t(3 * t) * 1024;
        for (unsigned i = 0; i < count; ++i) {
            const uint8_t* src = lines[i].main + 128 * t;
            __m128i g[8];
            for (int j = 0; j < 8; ++j) {
                g[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * j));
                if constexpr (R == Road::Flipped10) g[j] = _mm_xor_si128(g[j], flip);
            }
            // Read once: the stores may alias the offsets.
            uint8_t* const out[4] = {mb + offsets[i][0], mb + offsets[i][1], mb + offsets[i][2], mb + offsets[i][3]};
            Macroblock<R, 0>(g, luma, chroma, out);
            Macroblock<R, 1>(g, luma, chroma, out);
            Macroblock<R, 2>(g, luma, chroma, out);
        }
    }
}

}  // namespace

void BlocksToMacroblocks_sse41(const inputwalk::SourceLine* lines, unsigned count, std::uint64_t blocks,
                               const Vectors& k, uint8_t* dst, const std::size_t (*offsets)[4]) {
    if (k.eight)
        Blocks<Road::Clamped8>(lines, count, blocks, k, dst, offsets);
    else if (k.flipped)
        Blocks<Road::Flipped10>(lines, count, blocks, k, dst, offsets);
    else
        Blocks<Road::Clamped10>(lines, count, blocks, k, dst, offsets);
}

}  // namespace v210
}  // namespace vog
