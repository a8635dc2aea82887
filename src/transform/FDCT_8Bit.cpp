#include "transform/FDCT_8Bit.h"

#include <cstring>

#include "transform/FDCT_Reference.h"
#include "transform/ZigZagTables.h"

namespace vog {

int32_t CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                const unsigned char* blockTypes, const FDCTStruct* divisors) {
    return (this->*transformFunc)(in, out, mbCount, blockTypes, divisors);
}

int32_t CBaseFDCT_8Bit_FullRes_IEEE::SetForwardDCTFunc(_zelBool useSecond) {
    transformFunc = useSecond == 1 ? &CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type2
                                   : &CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1;
    return kFDCTSuccess;
}

int32_t CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1(const short* in, short* out, unsigned short mbCount,
                                                      const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    const size_t blocks = BlockCount(mbCount);
    for (size_t i = 0; i < blocks; ++i) {
        int16_t F[64];
        fdct::Type1Block(in + 64 * i, F);
        short* o = out + 64 * i;
        if (zigZagOutput != 0) {
            fdct::WriteZigZag(F, o);
        } else {
            // Row k: horizontal frequency k, vertical frequencies in
            // bit-reversed order; BitReversal[8u] is R(u).
            for (int u = 0; u < 8; ++u)
                for (int k = 0; k < 8; ++k) o[8 * k + BitReversal[8 * u]] = F[8 * u + k];
        }
    }
    return kFDCTSuccess;
}

int32_t CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type2(const short* in, short* out, unsigned short mbCount,
                                                      const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    const size_t blocks = BlockCount(mbCount);
    for (size_t i = 0; i < blocks; ++i) {
        int16_t F[64];
        fdct::Type2Block(in + 64 * i, F);
        if (zigZagOutput != 0)
            fdct::WriteZigZag(F, out + 64 * i);
        else
            std::memcpy(out + 64 * i, F, sizeof F);
    }
    return kFDCTSuccess;
}

CForwardDCT* createOptFDCT_8Bit_FullRes_IEEE(_zelBool reference, long level) {
    if (reference != 0) return new CBaseFDCT_8Bit_FullRes_IEEE();
    if (level == 3) return new COptFDCT_8Bit_FullRes_IEEE<3>();
    if (level == 4) return new COptFDCT_8Bit_FullRes_IEEE<4>();
    return nullptr;
}

}  // namespace vog
