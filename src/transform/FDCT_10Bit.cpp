#include "transform/FDCT_10Bit.h"

#include <cstring>

#include "transform/FDCT_Reference.h"

namespace vog {

int32_t CBaseFDCT_10Bit_FullRes_IEEE::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                 const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    const size_t blocks = BlockCount(mbCount);
    for (size_t i = 0; i < blocks; ++i) {
        int16_t F[64];
        fdct::Wide10Block(in + 64 * i, F);
        if (zigZagOutput != 0)
            fdct::WriteZigZag(F, out + 64 * i);
        else
            std::memcpy(out + 64 * i, F, sizeof F);
    }
    return kFDCTSuccess;
}

int32_t CBaseFDCT_10Bit_FullRes_IEEE::SetForwardDCTFunc(_zelBool) { return kFDCTSuccess; }

CForwardDCT* createOptFDCT_10Bit_FullRes_IEEE(_zelBool reference, long level) {
    if (reference != 0) return new CBaseFDCT_10Bit_FullRes_IEEE();
    if (level == 3) return new COptFDCT_10Bit_FullRes_IEEE<3>();
    if (level == 4) return new COptFDCT_10Bit_FullRes_IEEE<4>();
    return nullptr;
}

}  // namespace vog
