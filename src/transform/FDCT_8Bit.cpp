/*
 * Scalar 8-bit reference transforms and their factory. ForwardDCT calls whichever algorithm
 * transformFunc points to; it starts as the first and changes only through SetForwardDCTFunc. Each
 * algorithm checks the buffers with CheckCall, transforms BlockCount(mbCount) blocks through
 * RunBlocks and writes each block in the order the scan-order flag picks.
 */
#include "transform/FDCT_8Bit.h"

#include <cstring>

#include "transform/FDCT_Reference.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace {

// The first algorithm's other order: row k holds horizontal frequency k,
// the vertical frequencies in bit-reversed order (BitReversal[8u] is R(u)).
void WriteBitReversedColumns(const int16_t* F, int16_t* out) {
    // The copy lets out be the same buffer as F: all 64 values are read before any is overwritten.
    int16_t copy[64];
    std::memcpy(copy, F, sizeof copy);
    // Coefficient 8u + k goes to row k of out; for u = 1, k = 2, F[10] lands at out[16 +
    // BitReversal[8]].
    for (int u = 0; u < 8; ++u)
        for (int k = 0; k < 8; ++k) out[8 * k + BitReversal[8 * u]] = copy[8 * u + k];
}

}  // namespace

int32_t CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                const unsigned char* blockTypes, const FDCTStruct* divisors) {
    return (this->*transformFunc)(in, out, mbCount, blockTypes, divisors);
}

int32_t CBaseFDCT_8Bit_FullRes_IEEE::SetForwardDCTFunc(_zelBool useSecond) {
    // Only a flag of exactly 1 selects the second algorithm; 0, 2 or any other value selects the
    // first.
    transformFunc = useSecond == 1 ? &CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type2
                                   : &CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1;
    return kFDCTSuccess;
}

int32_t CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1(const short* in, short* out, unsigned short mbCount,
                                                      const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    fdct::RunBlocks(in, out, BlockCount(mbCount), fdct::Type1Block,
                    zigZagOutput != 0 ? fdct::WriteZigZag : WriteBitReversedColumns);
    return kFDCTSuccess;
}

int32_t CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type2(const short* in, short* out, unsigned short mbCount,
                                                      const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    fdct::RunBlocks(in, out, BlockCount(mbCount), fdct::Type2Block,
                    zigZagOutput != 0 ? fdct::WriteZigZag : fdct::WriteNatural);
    return kFDCTSuccess;
}

CForwardDCT* createOptFDCT_8Bit_FullRes_IEEE(_zelBool reference, long level) {
    // A non-zero reference flag gives the scalar class whatever the level; unknown levels give
    // nullptr.
    if (reference != 0) return new CBaseFDCT_8Bit_FullRes_IEEE();
    if (level == 3) return new COptFDCT_8Bit_FullRes_IEEE<3>();
    if (level == 4) return new COptFDCT_8Bit_FullRes_IEEE<4>();
    return nullptr;
}

}  // namespace vog
