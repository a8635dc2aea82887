// Level 3: SSE2 only.
#include "transform/IDCT_12Bit_HalfQuartRes_Opt_simd.h"

namespace vog {
template class COptIDCT_12Bit_Half_QuartRes_IEEE<3>;
}
