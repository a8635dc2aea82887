// Level-3 (SSE2) forward transforms. Built for the x86-64 baseline; must
// not instantiate the level-4 classes.
#include "transform/FDCT_8Bit_Impl.h"
#include "transform/FDCT_Wide_Impl.h"

namespace vog {

template class COptFDCT_8Bit_FullRes_IEEE<3>;
template class COptFDCT_10Bit_FullRes_IEEE<3>;
template class COptFDCT_12Bit_FullRes_IEEE<3>;

}  // namespace vog
