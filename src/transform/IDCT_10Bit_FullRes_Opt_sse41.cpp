// Level 4: built with SSE4.1.
#include "transform/IDCT_10Bit_FullRes_Opt_simd.h"

namespace vog {
template class COptIDCT_10Bit_FullRes_IEEE<4>;
}
