// Level-4 (SSE4.1) forward transforms. Built with -msse4.1; must not
// instantiate the level-3 classes.
#include "transform/FDCT_8Bit_Impl.h"
#include "transform/FDCT_Wide_Impl.h"

namespace vog {

template class COptFDCT_8Bit_FullRes_IEEE<4>;
template class COptFDCT_10Bit_FullRes_IEEE<4>;
template class COptFDCT_12Bit_FullRes_IEEE<4>;

}  // namespace vog
