// Level 4: built with SSE4.1 (whose processors all offer SSSE3).
#include "transform/IDCT_8Bit_FullRes_Opt_simd.h"

namespace vog {

int32_t InverseDCT8FullRes_SSE41(const CInverseDCT& t, int16_t* in, int16_t* out, uint16_t blockCount,
                                 const uint8_t* blockTypes, const IDCTStruct* placement) {
    return idct8::InverseDCT8FullRes<4>(t, in, out, blockCount, blockTypes, placement);
}

}  // namespace vog
