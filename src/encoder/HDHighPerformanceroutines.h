// Readiness of the encoder's SIMD routine table, marked once at library
// initialisation, and the frame/field coding decision of 4:2:2 macroblocks
// with the line reordering that field coding needs.
#ifndef VOG_ENCODER_HDHIGHPERFORMANCEROUTINES_H
#define VOG_ENCODER_HDHIGHPERFORMANCEROUTINES_H

#include <cstdint>

#include "sdk/types/DF_Types.h"

class HDHighPerformanceroutines {
public:
    // Marks the routine table ready for the whole process; answers 0.
    static int32_t Init();
    static bool IsInitialized();
};

namespace vog {

// For each of nMB 8-block macroblocks: flag 1 and the lines of every vertical
// block pair reordered into fields when 10 x (adjacent-line differences) >
// 11 x (two-apart differences) over the luma, else flag 0. The SIMD and
// scalar forms agree exactly.
void IdentifyMBCodingModeYUV422_SSE2(short* mb, int nMB, _zelBool* flags);
void IdentifyMBCodingModeYUV422_Base(short* mb, int nMB, _zelBool* flags);
// The same decision from the normalised sums of FindNormalizedSumAbsDiff8x8.
void IdentifyMBCodingModeYUV422(short* mb, int nMB, _zelBool* flags);
// frameSum = 6 x (adjacent-line differences), fieldSum = 7 x (two-apart
// differences) of one block; answers fieldSum.
unsigned long FindNormalizedSumAbsDiff8x8(const short* block, unsigned long* frameSum, unsigned long* fieldSum);
// Reorders the four vertical block pairs of one macroblock: upper block the
// even macroblock lines, lower block the odd ones.
void SwapMBRowsForward_Base(short* mb);
void SwapMBRowsForward_SSE2(short* mb);

}  // namespace vog

#endif
