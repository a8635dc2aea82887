// Level 4: the same SSE2 algorithm, built with SSE4.1.
#include "transform/IDCT_12Bit_HalfQuartRes_Opt_simd.h"

namespace vog {
template class COptIDCT_12Bit_Half_QuartRes_IEEE<4>;
}
