// Level 3: SSE2 only.
#include "transform/IDCT_10Bit_FullRes_Opt_simd.h"

namespace vog {
template class COptIDCT_10Bit_FullRes_IEEE<3>;
}
