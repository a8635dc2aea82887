/*
 * Scalar 10-bit reference transform and the factory for every 10-bit form. ForwardDCT checks the
 * buffers, runs Wide10Block on each of BlockCount(mbCount) blocks and writes zig-zag order for a
 * non-zero scan-order flag, natural order for 0.
 */
#include "transform/FDCT_10Bit.h"

#include "transform/FDCT_Reference.h"

namespace vog {

int32_t CBaseFDCT_10Bit_FullRes_IEEE::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                 const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    fdct::RunBlocks(in, out, BlockCount(mbCount), fdct::Wide10Block,
                    zigZagOutput != 0 ? fdct::WriteZigZag : fdct::WriteNatural);
    return kFDCTSuccess;
}

int32_t CBaseFDCT_10Bit_FullRes_IEEE::SetForwardDCTFunc(_zelBool) { return kFDCTSuccess; }

CForwardDCT* createOptFDCT_10Bit_FullRes_IEEE(_zelBool reference, long level) {
    // A non-zero reference flag wins over any level; levels other than 3 and 4 give nullptr.
    if (reference != 0) return new CBaseFDCT_10Bit_FullRes_IEEE();
    if (level == 3) return new COptFDCT_10Bit_FullRes_IEEE<3>();
    if (level == 4) return new COptFDCT_10Bit_FullRes_IEEE<4>();
    return nullptr;
}

}  // namespace vog
