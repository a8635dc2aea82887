#include <tmmintrin.h>

#include "encoder/MacroblockStatistics_simd.h"

namespace vog {

namespace {

// pabsw takes |c| in one operation, -32768 reading as 32768 unsigned; the
// doubling saturates unsigned, which with every AC weight within 511..16384
// keeps the products below 32768 and agrees with the weighted magnitude
// wherever it is below 255.
struct AbsDoubledBytes {
    static constexpr bool kScaled = true;
    static const uint16_t* Weights(const RowWeights& w, bool isLuma) {
        return isLuma ? w.lumaDoubled : w.chromaDoubled;
    }
    static __m128i Of(const short* c, const uint16_t* doubled) {
        __m128i a = _mm_abs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        a = _mm_adds_epu16(a, a);
        return _mm_mulhi_epu16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(doubled)));
    }
};

// One operation fewer where the weights stop at 16383: with every AC weight
// 0 or 511..16383, 4w fits 16 bits and (|c| x 4w) >> 16 is m itself
// wherever |c| < 8192 (4|c| does not saturate there). From |c| = 8192 on both it and m are 255 or more
// (8192 x 4 x 511 >> 16 and 32767 x 511 >> 16 are 255), so the bytes agree;
// the product stays below 32767 (32768 x 65532 >> 16), so the signed pack
// reads it right.
struct AbsQuadrupledBytes {
    static constexpr bool kScaled = true;
    static const uint16_t* Weights(const RowWeights& w, bool isLuma) {
        return isLuma ? w.lumaQuadrupled : w.chromaQuadrupled;
    }
    static __m128i Of(const short* c, const uint16_t* quadrupled) {
        const __m128i a = _mm_abs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        return _mm_mulhi_epu16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(quadrupled)));
    }
};

// The class of a byte by table. An index of 0..15 looks up two classes at
// once, one in each half of the byte, so a byte add counts both: classes
// 0-4 (m > 0, 1, 2, 4, 8) from min(m, 15), classes 5-8 (m > 16 .. 128,
// i.e. m - 1 >= 16 .. 128) from the top four bits of m - 1 (0 for m = 0).
// A half of a lane takes at most one count a vector, four a block, so
// after three blocks it holds at most 12 and the flush splits it into the
// byte counters before a fourth (counters of at most 48, as ever).
struct TableTables {
    __m128i low[3], mid[2];
    TableTables() {
        // Two classes a table, the second in the high half; class 4 alone.
        alignas(16) uint8_t t[5][16];
        for (int i = 0; i < 16; ++i) {
            auto lowClass = [i](int k) { return uint8_t(i > iQshiftVal[k] ? 1 : 0); };
            auto midClass = [i](int k) { return uint8_t(i >= iQshiftVal[k] / 16 ? 1 : 0); };
            t[0][i] = uint8_t(lowClass(0) | lowClass(1) << 4);
            t[1][i] = uint8_t(lowClass(2) | lowClass(3) << 4);
            t[2][i] = lowClass(4);
            t[3][i] = uint8_t(midClass(5) | midClass(6) << 4);
            t[4][i] = uint8_t(midClass(7) | midClass(8) << 4);
        }
        for (int k = 0; k < 3; ++k) low[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(t[k]));
        for (int k = 0; k < 2; ++k) mid[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(t[3 + k]));
    }
};

const TableTables& TablesOnce() {
    static const TableTables tables;
    return tables;
}

struct TableClasses {
    const TableTables& t = TablesOnce();
    const __m128i fifteen = _mm_set1_epi8(15), one = _mm_set1_epi8(1);
    __m128i low[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    __m128i mid[2] = {_mm_setzero_si128(), _mm_setzero_si128()};

    __m128i Keep(__m128i bytes) const { return bytes; }
    void Low(const __m128i kept[4], __m128i inside[kStatClasses]) {
        for (int v = 0; v < 4; ++v) {
            const __m128i i = _mm_min_epu8(kept[v], fifteen);
            low[0] = _mm_add_epi8(low[0], _mm_shuffle_epi8(t.low[0], i));
            low[1] = _mm_add_epi8(low[1], _mm_shuffle_epi8(t.low[1], i));
            inside[4] = _mm_add_epi8(inside[4], _mm_shuffle_epi8(t.low[2], i));
        }
    }
    void Mid(const __m128i kept[4], __m128i*) {
        for (int v = 0; v < 4; ++v) {
            const __m128i i = _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(kept[v], one), 4), fifteen);
            mid[0] = _mm_add_epi8(mid[0], _mm_shuffle_epi8(t.mid[0], i));
            mid[1] = _mm_add_epi8(mid[1], _mm_shuffle_epi8(t.mid[1], i));
        }
    }
    void Split(__m128i* halves, __m128i* inside) const {
        inside[0] = _mm_add_epi8(inside[0], _mm_and_si128(*halves, fifteen));
        inside[1] = _mm_add_epi8(inside[1], _mm_and_si128(_mm_srli_epi16(*halves, 4), fifteen));
        *halves = _mm_setzero_si128();
    }
    void FlushLow(__m128i inside[kStatClasses]) {
        Split(&low[0], inside + 0);
        Split(&low[1], inside + 2);
    }
    void FlushMid(__m128i inside[kStatClasses]) {
        Split(&mid[0], inside + 5);
        Split(&mid[1], inside + 7);
    }
};

}  // namespace

void MeasureRowLevel4(const short* coefficients, uint32_t n, const RowMeasureParams& p, const int32_t* base,
                      uint32_t endOfBlockBits, uint16_t* stats, uint16_t* dcBits, uint16_t* estimates) {
    const RowWeights w(p);
    if (w.quadrupledServe)
        MeasureRowThrough<AbsQuadrupledBytes, TableClasses>(coefficients, n, p, w, true, base, endOfBlockBits, stats,
                                                            dcBits, estimates);
    else if (w.level4Serve)
        MeasureRowThrough<AbsDoubledBytes, TableClasses>(coefficients, n, p, w, true, base, endOfBlockBits, stats,
                                                         dcBits, estimates);
    else
        MeasureRowThrough<DoubledBytes, TableClasses>(coefficients, n, p, w, w.doubledServe, base, endOfBlockBits,
                                                      stats, dcBits, estimates);
}

}  // namespace vog
