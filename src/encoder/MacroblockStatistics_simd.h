// The SSE2 measuring walk of a macroblock row, shared by the level-3 unit
// and the SSE4.1 unit, which differ in how they form the byte-lane
// magnitudes and count their classes. Internal linkage throughout, so
// neither unit lends its copies to the other.
#ifndef VOG_ENCODER_MACROBLOCKSTATISTICSROW_H
#define VOG_ENCODER_MACROBLOCKSTATISTICSROW_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "encoder/MacroblockStatistics.h"

namespace vog {

// The row with the level-4 byte magnitudes where the weights serve them,
// else with the level-3 ones, its classes counted by table either way. A
// null base writes no estimates.
void MeasureRowLevel4(const short* coefficients, uint32_t n, const RowMeasureParams& p, const int32_t* base,
                      uint32_t endOfBlockBits, uint16_t* stats, uint16_t* dcBits, uint16_t* estimates);

namespace {

// Not std::clamp: an unoptimised build keeps a std template out of line, and
// the linker may give the baseline units the SSE4.1 unit's copy of it.
inline int32_t ClampInt(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

inline int16_t SaturatedWeight(uint32_t reciprocal) {
    const int32_t w = int32_t(reciprocal) >> 2;
    return int16_t(ClampInt(w, INT16_MIN, INT16_MAX));
}

// Weighted magnitudes m of eight coefficients: (min(4|c|, 32767) x w) >> 16,
// |-32768| counting as 32767 like the scalar form.
inline __m128i WeightedMagnitude(const short* c, const int16_t* w) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    __m128i a = _mm_max_epi16(x, _mm_subs_epi16(_mm_setzero_si128(), x));
    a = _mm_adds_epi16(a, a);
    a = _mm_adds_epi16(a, a);
    return _mm_mulhi_epi16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(w)));
}

// Sixteen coefficients at a time in byte lanes. With m in -16384..16383,
// classes 0-8 (m > 0, 1, 2, 4 .. 128) read min(max(m, 0), 255) with the
// sign bit flipped, so a signed compare orders the bytes as unsigned; classes
// 9-13 (m > 256 .. 4096, i.e. m - 1 >= 256 .. 4096) read (m - 1) >> 8
// clamped at 0 (at most 63). One compare per class and byte vector.
struct ClassLimits {
    __m128i low[9];
    __m128i high[5];
    ClassLimits() {
        for (int k = 0; k < 9; ++k) low[k] = _mm_set1_epi8(char(iQshiftVal[k] ^ 0x80));
        for (int k = 0; k < 5; ++k) high[k] = _mm_set1_epi8(char((1 << k) - 1));
    }
};

// Built once at run time rather than folded into each compare: against a known
// constant the compiler turns "byte > limit" into a compare and an inverting
// compare, one instruction more per class and vector.
const ClassLimits& ClassLimitsOnce() {
    static const ClassLimits limits;
    return limits;
}

// Most weighted magnitudes are small: classes 0-4 are counted on every
// byte vector, classes 5-8 only when a magnitude of the macroblock passes
// 16 (the bytes are kept for that), classes 9-13 only when one reaches 255
// (they are formed again from the coefficients). A class not counted is
// empty.
constexpr int kAlwaysCounted = 5;
constexpr int kLowClasses = 9;
constexpr uint8_t kMidGate = 16;

// The four byte vectors of a block, class by class.
template <int First, int End>
inline void CountBlock(const __m128i low[4], const ClassLimits& t, __m128i inside[kStatClasses]) {
    for (int k = First; k < End; ++k)
        for (int v = 0; v < 4; ++v) inside[k] = _mm_sub_epi8(inside[k], _mm_cmpgt_epi8(low[v], t.low[k]));
}

// How the walk counts classes 0-8 on the byte magnitudes min(m, 255): Keep
// turns a byte vector into what is kept for the classes, Low and Mid count
// a block's four kept vectors into the byte counters, and the flushes, due
// after every third block and after the last, settle what a policy holds
// apart. This one compares, one class at a time, on bytes with the sign bit
// flipped.
struct CompareClasses {
    const ClassLimits& limits = ClassLimitsOnce();
    const __m128i flip = _mm_set1_epi8(char(0x80));
    __m128i Keep(__m128i bytes) const { return _mm_xor_si128(bytes, flip); }
    void Low(const __m128i kept[4], __m128i inside[kStatClasses]) const {
        CountBlock<0, kAlwaysCounted>(kept, limits, inside);
    }
    void Mid(const __m128i kept[4], __m128i inside[kStatClasses]) const {
        CountBlock<kAlwaysCounted, kLowClasses>(kept, limits, inside);
    }
    void FlushLow(__m128i*) const {}
    void FlushMid(__m128i*) const {}
};

// Whether the flushes are due after block b of a macroblock of `blocks`.
constexpr bool FlushAfter(uint32_t b, uint32_t blocks) { return b % 3 == 2 || b + 1 == blocks; }

inline void CountHigh(__m128i m0, __m128i m1, const ClassLimits& t, __m128i inside[kStatClasses]) {
    const __m128i one = _mm_set1_epi16(1);
    const __m128i high = _mm_packus_epi16(_mm_srai_epi16(_mm_sub_epi16(m0, one), 8),
                                          _mm_srai_epi16(_mm_sub_epi16(m1, one), 8));
    for (int k = 0; k < 5; ++k)
        inside[kLowClasses + k] = _mm_sub_epi8(inside[kLowClasses + k], _mm_cmpgt_epi8(high, t.high[k]));
}

// The byte counters summed per class: classes 0-7, then 8-13 and two zeros.
inline void ClassSums(const __m128i inside[kStatClasses], __m128i* low, __m128i* high) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s[16];
    for (int k = 0; k < kStatClasses; ++k) s[k] = _mm_sad_epu8(inside[k], zero);  // two sums per class
    s[14] = s[15] = zero;
    // Each sad result holds its two sums in 32-bit lanes 0 and 2: two packs
    // gather four classes' halves, one multiply-add adds the halves.
    __m128i q[4];
    for (int g = 0; g < 4; ++g) {
        const __m128i ab = _mm_packs_epi32(s[4 * g], s[4 * g + 1]);
        const __m128i cd = _mm_packs_epi32(s[4 * g + 2], s[4 * g + 3]);
        q[g] = _mm_madd_epi16(_mm_packs_epi32(ab, cd), _mm_set1_epi16(1));
    }
    *low = _mm_packs_epi32(q[0], q[1]);
    *high = _mm_packs_epi32(q[2], q[3]);
}

// The same when only classes 0-4 were counted: the others are 0.
inline void LowClassSums(const __m128i inside[kStatClasses], __m128i* low) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s[kAlwaysCounted];
    for (int k = 0; k < kAlwaysCounted; ++k) s[k] = _mm_sad_epu8(inside[k], zero);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i q0 = _mm_madd_epi16(_mm_packs_epi32(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3])), ones);
    const __m128i q1 = _mm_madd_epi16(_mm_packs_epi32(_mm_packs_epi32(s[4], zero), zero), ones);
    *low = _mm_packs_epi32(q0, q1);
}

// The first 8 + `tail` words of low:high at p, nothing past them (tail 2..6).
template <int Tail>
inline void StoreWords(uint16_t* p, __m128i low, __m128i high) {
    static_assert(Tail == 3 || Tail == 6, "the two record widths");
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), low);
    if constexpr (Tail == 6) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 8), high);
        const uint32_t last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(high, 8)));
        std::memcpy(p + 12, &last, 4);
    } else {
        const uint32_t pair = uint32_t(_mm_cvtsi128_si32(high));
        std::memcpy(p + 8, &pair, 4);
        p[10] = uint16_t(_mm_extract_epi16(high, 2));
    }
}

// The linear model's estimates of a macroblock from its class sums in
// registers: level L adds s[L + d] x B[d]; the lanes past class 13 are zero,
// which drops the terms whose class does not exist. Sums wrap modulo 65536
// like the scalar form.
struct RowEstimator {
    __m128i weight[7];
    uint32_t fixedBits;
    explicit RowEstimator(const int32_t* base, uint32_t endOfBlockBits) : fixedBits(endOfBlockBits) {
        for (int d = 0; d < 7; ++d) weight[d] = _mm_set1_epi16(int16_t(base[d]));
    }
    // High: whether classes 8-13 may be other than 0.
    template <int D, bool High>
    void Add(__m128i low, __m128i high, __m128i* lo, __m128i* hi) const {
        __m128i wLow = D == 0 ? low : _mm_srli_si128(low, 2 * D);
        if constexpr (High) {
            if constexpr (D != 0) wLow = _mm_or_si128(wLow, _mm_slli_si128(high, 16 - 2 * D));
            const __m128i wHigh = D == 0 ? high : _mm_srli_si128(high, 2 * D);
            *hi = _mm_add_epi16(*hi, _mm_mullo_epi16(wHigh, weight[D]));
        }
        *lo = _mm_add_epi16(*lo, _mm_mullo_epi16(wLow, weight[D]));
    }
    template <bool High>
    void Store(__m128i low, __m128i high, uint32_t dcBits, uint16_t* out) const {
        __m128i lo = _mm_set1_epi16(int16_t(uint16_t(fixedBits + dcBits))), hi = lo;
        Add<0, High>(low, high, &lo, &hi);
        Add<1, High>(low, high, &lo, &hi);
        Add<2, High>(low, high, &lo, &hi);
        Add<3, High>(low, high, &lo, &hi);
        Add<4, High>(low, high, &lo, &hi);
        Add<5, High>(low, high, &lo, &hi);
        Add<6, High>(low, high, &lo, &hi);
        StoreWords<kQuantLevels - 8>(out, lo, hi);
    }
};

// The weights of a row as each byte road takes them.
struct RowWeights {
    alignas(16) int16_t luma[64];
    alignas(16) int16_t chroma[64];
    alignas(16) uint16_t lumaDoubled[64];
    alignas(16) uint16_t chromaDoubled[64];
    alignas(16) uint16_t lumaQuadrupled[64];
    alignas(16) uint16_t chromaQuadrupled[64];
    bool doubledServe = true;     // whether DoubledBytes gives the bytes
    bool level4Serve = true;      // and the level-4 doubled form (w <= 16384)
    bool quadrupledServe = true;  // and the quadrupled one (w <= 16383)

    explicit RowWeights(const RowMeasureParams& p) {
        auto serves = [](int16_t w) { return w == 0 || w >= 511; };
        for (int i = 0; i < 64; ++i) {
            luma[i] = SaturatedWeight(p.lumaReciprocals[i]);
            chroma[i] = SaturatedWeight(p.chromaReciprocals[i]);
            lumaDoubled[i] = uint16_t(2 * luma[i]);
            chromaDoubled[i] = uint16_t(2 * chroma[i]);
            lumaQuadrupled[i] = uint16_t(4 * luma[i]);
            chromaQuadrupled[i] = uint16_t(4 * chroma[i]);
            // The DC term is masked, its weight plays no part.
            if (i != 0 && !(serves(luma[i]) && serves(chroma[i]))) doubledServe = false;
            if (i != 0 && (luma[i] > 16384 || chroma[i] > 16384)) level4Serve = false;
            if (i != 0 && (luma[i] > 16383 || chroma[i] > 16383)) quadrupledServe = false;
        }
        level4Serve = level4Serve && doubledServe;
        quadrupledServe = quadrupledServe && level4Serve;
    }
};

// The byte-lane magnitudes min(m, 255) with one operation fewer, from
// doubled weights: when every AC weight is 0 or 511 and more,
// (min(2|c|, 32767) x 2w) >> 16 (unsigned) equals m wherever |c| < 8192,
// and from there on both are 255 or more; the products stay below 32767.
struct DoubledBytes {
    static constexpr bool kScaled = true;
    static const uint16_t* Weights(const RowWeights& w, bool isLuma) {
        return isLuma ? w.lumaDoubled : w.chromaDoubled;
    }
    static __m128i Of(const short* c, const uint16_t* doubled) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        __m128i a = _mm_max_epi16(x, _mm_subs_epi16(_mm_setzero_si128(), x));
        a = _mm_adds_epi16(a, a);
        return _mm_mulhi_epu16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(doubled)));
    }
};

// The bytes from the full weighted magnitudes.
struct ExactBytes {
    static constexpr bool kScaled = false;
    static const uint16_t* Weights(const RowWeights&, bool) { return nullptr; }
    static __m128i Of(const short*, const uint16_t*) { return _mm_setzero_si128(); }
};

// The measuring walk; with an estimator it also writes each macroblock's
// estimates while its sums are in registers.
template <uint32_t Blocks, class Bytes, class Classes>
void MeasureRowWith(const short* coefficients, uint32_t n, const RowMeasureParams& p, const RowWeights& w,
                    uint16_t* stats, uint16_t* dcBits, const RowEstimator* estimator, uint16_t* estimates) {
    const int16_t* luma = w.luma;
    const int16_t* chroma = w.chroma;
    const ClassLimits& limits = ClassLimitsOnce();
    Classes classes;
    const __m128i midGate = _mm_set1_epi8(char(kMidGate));
    const __m128i saturated = _mm_set1_epi8(char(0xFF));
    // Coefficient 0 is the DC term and takes no part in the counts.
    const __m128i acMask = _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0);
    constexpr uint32_t blocks = Blocks;
    // Magnitudes of the sixteen coefficients from i of a block, the DC term's masked to 0.
    auto magnitudes = [&](const short* block, const int16_t* weights, int i, __m128i* m0, __m128i* m1) {
        *m0 = WeightedMagnitude(block + i, weights + i);
        *m1 = WeightedMagnitude(block + i + 8, weights + i + 8);
        if (i == 0) *m0 = _mm_and_si128(*m0, acMask);
    };
    // The same where only min(m, 255) matters.
    auto byteMagnitudes = [&](const short* block, bool isLuma, int i, __m128i* m0, __m128i* m1) {
        if constexpr (Bytes::kScaled) {
            const uint16_t* scaled = Bytes::Weights(w, isLuma);
            *m0 = Bytes::Of(block + i, scaled + i);
            *m1 = Bytes::Of(block + i + 8, scaled + i + 8);
            if (i == 0) *m0 = _mm_and_si128(*m0, acMask);
        } else {
            magnitudes(block, isLuma ? luma : chroma, i, m0, m1);
        }
    };
    int16_t predictors[3] = {0, 0, 0};
    const short* block = coefficients;
    for (uint32_t mb = 0; mb < n; ++mb, block += 64 * blocks) {
        // Byte counters: a lane sees 4 coefficients per block, at most 48
        // per macroblock.
        __m128i inside[kStatClasses];
        for (auto& a : inside) a = _mm_setzero_si128();
        __m128i lows[12 * 4];
        const int16_t* weightsOf[12];
        __m128i peak = _mm_setzero_si128();
        uint32_t bits = 0;
        // Unrolled, each block's component and weights are constants and the
        // DC predictors stay in registers (about 8% less time a row).
#pragma GCC unroll 12
        for (uint32_t b = 0; b < blocks; ++b) {
            const short* x = block + 64 * b;
            if (p.nextRow != nullptr) {
                // Two lines a block: the fetches spread over the walk.
                const char* next = reinterpret_cast<const char*>(p.nextRow + (block - coefficients) + 64 * b);
                _mm_prefetch(next, _MM_HINT_T0);
                _mm_prefetch(next + 64, _MM_HINT_T0);
            }
            int component;
            bool isLuma;
            if (blocks == 12) {
                component = int(b % 6) / 2;
                isLuma = true;
            } else {
                component = b < 4 ? 0 : b < 6 ? 1 : 2;
                isLuma = b < 4;
            }
            weightsOf[b] = isLuma ? luma : chroma;
            const int32_t d = int16_t(uint16_t(x[0]) - uint16_t(predictors[component]));
            predictors[component] = x[0];
            bits += p.dcCodes[ClampInt(d, -p.dcReach, p.dcReach)] & 0xFF;
            __m128i* blockLows = lows + 4 * b;
            for (int i = 0; i < 64; i += 16) {
                __m128i m0, m1;
                byteMagnitudes(x, isLuma, i, &m0, &m1);
                const __m128i bytes = _mm_packus_epi16(m0, m1);
                peak = _mm_max_epu8(peak, bytes);
                blockLows[i / 16] = classes.Keep(bytes);
            }
            classes.Low(blockLows, inside);
            if (FlushAfter(b, blocks)) classes.FlushLow(inside);
        }
        dcBits[mb] = uint16_t(bits);
        const bool mid = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(peak, midGate), midGate)) != 0xFFFF;
        const bool top = _mm_movemask_epi8(_mm_cmpeq_epi8(peak, saturated)) != 0;
        if (mid) {
            for (uint32_t b = 0; b < blocks; ++b) {
                classes.Mid(lows + 4 * b, inside);
                if (FlushAfter(b, blocks)) classes.FlushMid(inside);
            }
        }
        if (top) {
            for (uint32_t b = 0; b < blocks; ++b) {
                for (int i = 0; i < 64; i += 16) {
                    __m128i m0, m1;
                    magnitudes(block + 64 * b, weightsOf[b], i, &m0, &m1);
                    CountHigh(m0, m1, limits, inside);
                }
            }
        }
        __m128i low, high;
        if (mid || top) {
            ClassSums(inside, &low, &high);
        } else {
            LowClassSums(inside, &low);
            high = _mm_setzero_si128();
        }
        StoreWords<kStatClasses - 8>(stats + size_t(mb) * kStatClasses, low, high);
        if (estimator != nullptr) {
            uint16_t* est = estimates + size_t(mb) * kQuantLevels;
            if (mid || top)
                estimator->Store<true>(low, high, bits, est);
            else
                estimator->Store<false>(low, high, bits, est);
        }
    }
}

// A row of 8- or 12-block macroblocks through the byte road Bytes, or the
// exact one where the weights do not serve it, counting with Classes.
template <class Bytes, class Classes>
void MeasureRowThrough(const short* coefficients, uint32_t n, const RowMeasureParams& p, const RowWeights& w,
                       bool serves, const int32_t* base, uint32_t endOfBlockBits, uint16_t* stats, uint16_t* dcBits,
                       uint16_t* estimates) {
    static constexpr int32_t kNoCosts[7] = {};
    const RowEstimator estimator(base != nullptr ? base : kNoCosts, endOfBlockBits);
    const RowEstimator* e = base != nullptr ? &estimator : nullptr;
    if (p.blocks == 12) {
        if (serves)
            MeasureRowWith<12, Bytes, Classes>(coefficients, n, p, w, stats, dcBits, e, estimates);
        else
            MeasureRowWith<12, ExactBytes, Classes>(coefficients, n, p, w, stats, dcBits, e, estimates);
    } else {
        if (serves)
            MeasureRowWith<8, Bytes, Classes>(coefficients, n, p, w, stats, dcBits, e, estimates);
        else
            MeasureRowWith<8, ExactBytes, Classes>(coefficients, n, p, w, stats, dcBits, e, estimates);
    }
}

}  // namespace
}  // namespace vog

#endif
