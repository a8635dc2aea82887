// Level 3: SSE2 only.
#include "transform/IDCT_12Bit_FullRes_Opt_simd.h"

namespace vog {
template class COptIDCT_12Bit_FullRes_IEEE<3>;
}
