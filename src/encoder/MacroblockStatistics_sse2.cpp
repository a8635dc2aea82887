/*
 * Measures rows of transformed macroblocks and turns the measurements into bit estimates at each
 * quantiser level, in a scalar form and an SSE2 form that must agree. MeasureMacroblockRow weights
 * each AC coefficient, counts it into every magnitude class it passes, and sums the DC bits from
 * each component's running predictor. The SSE2 entry hands the work to the level-4 unit when the
 * capability word allows; otherwise it uses the shared byte-lane walk. Any block count other than
 * 8 or 12 falls back to the scalar walk. The estimators add, for level L, s[L + d] × B[d] to the
 * end-of-block and DC bits.
 */
#include "encoder/MacroblockStatistics.h"

#include "encoder/MacroblockStatistics_simd.h"
#include "threads/CpuDetect.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vog {

// Class k counts a magnitude strictly above its threshold, so m = 3 adds one to classes 0, 1 and 2
// only.
const int16_t iQshiftVal[kStatClasses] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};

namespace {

// Indexed by d = class − level, as RateCountModelCoefficient reads them.
constexpr int32_t kBaseCostsA[7] = {2, 4, 3, 3, 3, 1, 6};
constexpr int32_t kBaseCostsB[7] = {2, 4, 4, 3, 3, 0, 4};
constexpr int32_t kBaseCostsC[7] = {2, 4, 3, 4, 3, 0, 4};
constexpr int32_t kBaseCostsD[7] = {2, 4, 4, 3, 3, 0, 6};

}  // namespace

// An ID not listed here returns null, and both estimators then write all-zero estimates and return
// -1.
const int32_t* RateCountModelBaseCosts(uint32_t compressionID) {
    switch (compressionID) {
        case 1235: case 1241: case 1256: case 1270: case 1271:
            return kBaseCostsA;
        case 1237: case 1242: case 1244: case 1251: case 1252: case 1253: case 1258: case 1259: case 1260:
        case 1273: case 1274:
            return kBaseCostsB;
        case 1238: case 1243: case 1272:
            return kBaseCostsC;
        case 1250:
            return kBaseCostsD;
        default:
            return nullptr;
    }
}

// For example, level 2 and class 5 give d = 3 and B[3], while class 1 gives d = −1 and so 0.
int32_t RateCountModelCoefficient(const int32_t* baseCosts, int level, int statClass) {
    const int d = statClass - level;
    return (baseCosts != nullptr && d >= 0 && d <= 6) ? baseCosts[d] : 0;
}

void MeasureMacroblockRow(const short* coefficients, uint32_t n, const RowMeasureParams& p, uint16_t* stats,
                          uint16_t* dcBits) {
    int16_t luma[64], chroma[64];
    for (int i = 0; i < 64; ++i) {
        luma[i] = SaturatedWeight(p.lumaReciprocals[i]);
        chroma[i] = SaturatedWeight(p.chromaReciprocals[i]);
    }
    int16_t predictors[3] = {0, 0, 0};
    const short* block = coefficients;
    for (uint32_t mb = 0; mb < n; ++mb) {
        uint32_t counts[kStatClasses] = {};
        uint32_t bits = 0;
        for (uint32_t b = 0; b < p.blocks; ++b, block += 64) {
            int component;
            const int16_t* weights;
            if (p.blocks == 12) {
                // Twelve blocks take components in pairs, 0,0,1,1,2,2 twice over, and all use the
                // luma weights.
                component = int(b % 6) / 2;
                weights = luma;
            } else {
                component = b < 4 ? 0 : b < 6 ? 1 : 2;
                weights = b < 4 ? luma : chroma;
            }
            // The difference wraps in 16 bits: x = 32767 after a predictor of −32768 gives −1. The
            // clamp keeps the index within ±dcReach around dcCodes' zero entry, and only the low
            // byte of the code is counted as bits.
            const int32_t d = int16_t(uint16_t(block[0]) - uint16_t(predictors[component]));
            predictors[component] = block[0];
            bits += p.dcCodes[std::clamp(d, -p.dcReach, p.dcReach)] & 0xFF;
            for (int i = 1; i < 64; ++i) {
                // Saturating rather than wrapping: a magnitude of 8192 or more
                // (12-bit coding) must still land in the top class.
                const int32_t a = std::abs(int32_t(block[i]));
                // Weights are saturated to at most 32767, so m stays within 0..16383.
                const int32_t x = std::min(a << 2, 32767);
                const int16_t m = int16_t((x * weights[i]) >> 16);
                // The counts are cumulative, so counts[k] is never below counts[k + 1].
                for (int k = 0; k < kStatClasses; ++k) counts[k] += m > iQshiftVal[k] ? 1 : 0;
            }
        }
        dcBits[mb] = uint16_t(bits);
        for (int k = 0; k < kStatClasses; ++k) stats[mb * kStatClasses + k] = uint16_t(counts[k]);
    }
}

namespace {

// Byte counters and kept bytes hold up to 12 blocks; p.blocks is 8 or 12.
void MeasureRow(const short* coefficients, uint32_t n, const RowMeasureParams& p, const int32_t* base,
                uint32_t endOfBlockBits, uint16_t* stats, uint16_t* dcBits, uint16_t* estimates) {
    // Below level 4, the doubled-byte road is used only if every AC weight is 0 or at least 511.
    // Otherwise the walk takes the exact magnitudes.
    if (GetSimdLevel() >= 4) return MeasureRowLevel4(coefficients, n, p, base, endOfBlockBits, stats, dcBits, estimates);
    const RowWeights w(p);
    MeasureRowThrough<DoubledBytes, CompareClasses>(coefficients, n, p, w, w.doubledServe, base, endOfBlockBits, stats,
                                                    dcBits, estimates);
}

}  // namespace

void MeasureMacroblockRow_SSE2(const short* coefficients, uint32_t n, const RowMeasureParams& p, uint16_t* stats,
                               uint16_t* dcBits) {
    // The SIMD walk's per-macroblock buffers hold at most 12 blocks and are shaped for 8 or 12.
    if (p.blocks == 12 || p.blocks == 8)
        MeasureRow(coefficients, n, p, nullptr, 0, stats, dcBits, nullptr);
    else
        MeasureMacroblockRow(coefficients, n, p, stats, dcBits);
}

int32_t MeasureAndEstimateRow_SSE2(const short* coefficients, uint32_t n, const RowMeasureParams& p,
                                   uint32_t compressionID, uint32_t endOfBlockBits, uint16_t* stats,
                                   uint16_t* dcBits, uint16_t* estimates) {
    const int32_t* base = RateCountModelBaseCosts(compressionID);
    // Without a model record, the estimate pass writes zeros and returns -1. Fusing is only
    // possible when the record exists and the SIMD walk applies.
    if (base == nullptr || (p.blocks != 8 && p.blocks != 12)) {
        MeasureMacroblockRow_SSE2(coefficients, n, p, stats, dcBits);
        return EstimateRowBitCosts_SSE2(compressionID, stats, dcBits, endOfBlockBits, n, estimates);
    }
    MeasureRow(coefficients, n, p, base, endOfBlockBits, stats, dcBits, estimates);
    return 0;
}

int32_t EstimateRowBitCosts(uint32_t compressionID, const uint16_t* stats, const uint16_t* dcBits,
                            uint32_t endOfBlockBits, uint32_t n, uint16_t* estimates) {
    // Zeroed before the lookup, so a missing model still leaves defined estimates.
    std::memset(estimates, 0, size_t(n) * kQuantLevels * sizeof(uint16_t));
    const int32_t* base = RateCountModelBaseCosts(compressionID);
    if (base == nullptr) return -1;
    for (uint32_t mb = 0; mb < n; ++mb) {
        const uint16_t* s = stats + mb * kStatClasses;
        for (int level = 0; level < kQuantLevels; ++level) {
            // With 4 end-of-block bits and 10 DC bits, every level starts at 14. Level 10 then
            // adds classes 10..13 only, and the total is truncated to 16 bits.
            uint32_t sum = endOfBlockBits + dcBits[mb];
            for (int d = 0; d <= 6 && level + d < kStatClasses; ++d) sum += uint32_t(s[level + d]) * uint32_t(base[d]);
            estimates[mb * kQuantLevels + level] = uint16_t(sum);
        }
    }
    return 0;
}

int32_t EstimateRowBitCosts_SSE2(uint32_t compressionID, const uint16_t* stats, const uint16_t* dcBits,
                                 uint32_t endOfBlockBits, uint32_t n, uint16_t* estimates) {
    const int32_t* base = RateCountModelBaseCosts(compressionID);
    if (base == nullptr) {
        std::memset(estimates, 0, size_t(n) * kQuantLevels * sizeof(uint16_t));
        return -1;
    }
    // Sums modulo 65536, so 16-bit lanes hold them exactly. Level L of a
    // macroblock adds s[L + d] x B[d]; the padding beyond class 13 is zero,
    // which drops the terms whose class does not exist.
    __m128i weight[7];
    for (int d = 0; d < 7; ++d) weight[d] = _mm_set1_epi16(int16_t(base[d]));
    // Only words 0..13 are ever copied in, so 14..23 stay zero. The load at padded + 8 + 6 reads
    // through word 21.
    alignas(16) uint16_t padded[8 + 8 + 8] = {};
    for (uint32_t mb = 0; mb < n; ++mb) {
        std::memcpy(padded, stats + size_t(mb) * kStatClasses, kStatClasses * sizeof(uint16_t));
        __m128i lo = _mm_set1_epi16(int16_t(uint16_t(endOfBlockBits + dcBits[mb])));
        __m128i hi = lo;
        for (int d = 0; d < 7; ++d) {
            lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(padded + d)), weight[d]));
            hi = _mm_add_epi16(hi,
                               _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(padded + 8 + d)), weight[d]));
        }
        alignas(16) uint16_t levels[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(levels), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(levels + 8), hi);
        // Of the 16 lanes computed, only the first 11 are levels.
        std::memcpy(estimates + size_t(mb) * kQuantLevels, levels, kQuantLevels * sizeof(uint16_t));
    }
    return 0;
}

}  // namespace vog
