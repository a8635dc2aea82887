// Level-4 kernels of the output toolkit: the only output code built with
// SSE4.1, reached only from the ClippingControl 40 instances.
#include <smmintrin.h>

#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/OutputToolkit.h"

namespace vog {
namespace outkit {

namespace {
struct Map10SSE41 {
    static __m128i V(__m128i v) {
        v = _mm_min_epu16(_mm_max_epu16(v, _mm_set1_epi16(4)), _mm_set1_epi16(1016));
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(2)), 2);
    }
    static uint8_t S(uint16_t v) { return Map10To8<kClipSSE41>(v); }
};
}  // namespace

void Line10To422_SSE41(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, bool order2,
                       uint8_t* dst) {
    PlanarLine16To422<Map10SSE41>(y, cb, cr, pairs, order2, dst);
}

}  // namespace outkit
}  // namespace vog
