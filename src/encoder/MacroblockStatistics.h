// Per-macroblock measurements of a freshly transformed row: counts of AC
// coefficients above a ladder of weighted magnitudes, the bits of the DC
// differences, and from both a linear estimate of the macroblock's bits at
// every quantiser level.
#ifndef VOG_ENCODER_MACROBLOCKSTATISTICS_H
#define VOG_ENCODER_MACROBLOCKSTATISTICS_H

#include <cstdint>

#include "encoder/EncoderRecords.h"

namespace vog {

// Thresholds of the magnitude classes: 0, then 2^(k-1).
extern const int16_t iQshiftVal[kStatClasses];

// Base costs B[0..6] of the linear model of a compression ID; null for an
// ID without a model record.
const int32_t* RateCountModelBaseCosts(uint32_t compressionID);
// coef[L][k] of the model of an ID: B[k - L] where 0 <= k - L <= 6, else 0.
int32_t RateCountModelCoefficient(const int32_t* baseCosts, int level, int statClass);

// Where the largest DC difference the code table holds lies, for a profile bit depth.
inline int32_t DCTableReach(uint32_t profileBitDepth) { return profileBitDepth == 8 ? 2047 : 8191; }

struct RowMeasureParams {
    uint32_t blocks = 8;                      // 8, or 12 for 4:4:4
    const uint32_t* lumaReciprocals = nullptr;   // 64, scan order
    const uint32_t* chromaReciprocals = nullptr;
    const uint32_t* dcCodes = nullptr;        // entry of difference 0
    int32_t dcReach = 2047;                   // differences beyond are looked up at the edge
    // Null, or the macroblocks (same layout) the input step writes next: the
    // SIMD walks fetch each block of them into cache as they measure the
    // block at its place, so those stores do not wait on memory line by line.
    // Only a hint: nothing there is read or written.
    const short* nextRow = nullptr;
};

// Statistics (14 per MB) and DC bits (1 per MB) of n macroblocks of
// coefficients in scan order. DC predictors start at 0 and carry across the
// row's macroblocks.
void MeasureMacroblockRow(const short* coefficients, uint32_t n, const RowMeasureParams& p, uint16_t* stats,
                          uint16_t* dcBits);

// The same with SSE2 (SSE4.1 for the magnitudes where the capability word
// allows), sixteen coefficients per compare; equal to the scalar form. Its cost falls with the magnitudes: classes no magnitude of a
// macroblock can reach are not counted.
void MeasureMacroblockRow_SSE2(const short* coefficients, uint32_t n, const RowMeasureParams& p, uint16_t* stats,
                               uint16_t* dcBits);

// Estimated bits of n macroblocks at the 11 levels (11 per MB), modulo
// 65536. 0, or -1 with every estimate 0 when the ID has no model record.
int32_t EstimateRowBitCosts(uint32_t compressionID, const uint16_t* stats, const uint16_t* dcBits,
                            uint32_t endOfBlockBits, uint32_t n, uint16_t* estimates);

// The same with SSE2, the levels in lanes; equal to the scalar form.
int32_t EstimateRowBitCosts_SSE2(uint32_t compressionID, const uint16_t* stats, const uint16_t* dcBits,
                                 uint32_t endOfBlockBits, uint32_t n, uint16_t* estimates);

// MeasureMacroblockRow_SSE2 and EstimateRowBitCosts_SSE2 in one pass, each
// macroblock's estimates formed while its statistics are in registers;
// writes what the two calls would and returns what the estimate returns.
int32_t MeasureAndEstimateRow_SSE2(const short* coefficients, uint32_t n, const RowMeasureParams& p,
                                   uint32_t compressionID, uint32_t endOfBlockBits, uint16_t* stats,
                                   uint16_t* dcBits, uint16_t* estimates);

}  // namespace vog

#endif
