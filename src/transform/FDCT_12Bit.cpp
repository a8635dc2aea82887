/*
 * Gives the level-3 or level-4 SIMD 12-bit transform, and nullptr for any other level.
 */
#include "transform/FDCT_12Bit.h"

namespace vog {

CForwardDCT* createForwardDCT12Bit(long level) {
    if (level == 3) return new COptFDCT_12Bit_FullRes_IEEE<3>();
    if (level == 4) return new COptFDCT_12Bit_FullRes_IEEE<4>();
    return nullptr;
}

}  // namespace vog
