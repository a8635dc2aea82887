// The SIMD 8-bit full-resolution transform: the SSE2 build, and the choice
// of build made once per object from the processor's capabilities.
#include "threads/CpuDetect.h"
#include "transform/IDCT_8Bit_FullRes_Opt_simd.h"

namespace vog {

COptIDCT_8Bit_FullRes_IEEE::COptIDCT_8Bit_FullRes_IEEE() : level_(GetSimdLevel() >= 4 ? 4 : 3) {}

COptIDCT_8Bit_FullRes_IEEE::~COptIDCT_8Bit_FullRes_IEEE() = default;

int32_t COptIDCT_8Bit_FullRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                               const uint8_t* blockTypes, const IDCTStruct* placement) {
    if (level_ == 4) return InverseDCT8FullRes_SSE41(*this, in, out, blockCount, blockTypes, placement);
    return idct8::InverseDCT8FullRes<3>(*this, in, out, blockCount, blockTypes, placement);
}

}  // namespace vog
