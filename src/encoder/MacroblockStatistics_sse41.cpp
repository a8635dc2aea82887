#include <tmmintrin.h>

#include "encoder/MacroblockStatistics_simd.h"

namespace vog {

namespace {

// pabsw takes |c| in one operation, -32768 reading as 32768 unsigned; the
// doubling saturates unsigned, which with every AC weight within 511..16384
// keeps the products below 32768 and agrees with the weighted magnitude
// wherever it is below 255.
struct AbsDoubledBytes {
    static constexpr bool kDoubled = true;
    static __m128i Of(const short* c, const uint16_t* doubled) {
        __m128i a = _mm_abs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        a = _mm_adds_epu16(a, a);
        return _mm_mulhi_epu16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(doubled)));
    }
};

}  // namespace

void MeasureRowLevel4(const short* coefficients, uint32_t n, const RowMeasureParams& p, const int32_t* base,
                      uint32_t endOfBlockBits, uint16_t* stats, uint16_t* dcBits, uint16_t* estimates) {
    const RowWeights w(p);
    if (w.level4Serve)
        MeasureRowThrough<AbsDoubledBytes>(coefficients, n, p, w, true, base, endOfBlockBits, stats, dcBits, estimates);
    else
        MeasureRowThrough<DoubledBytes>(coefficients, n, p, w, w.doubledServe, base, endOfBlockBits, stats, dcBits,
                                        estimates);
}

}  // namespace vog
