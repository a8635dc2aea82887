// Level-4 kernels of the output toolkit: the only output code built with
// SSE4.1, reached only from the ClippingControl 40 instances.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_sse41.h"

namespace vog {
namespace outkit {

namespace {
struct Map10SSE41 {
    static __m128i V(__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(ClampU16V41(v, kBounds10), _mm_set1_epi16(2)), 2);
    }
    static uint8_t S(uint16_t v) { return Map10To8<kClipSSE41>(v); }
};
}  // namespace

void Line10To422_SSE41(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, bool order2,
                       uint8_t* dst) {
    PlanarLine16To422<Map10SSE41>(y, cb, cr, pairs, order2, dst);
}

void ClampU16Line_SSE41(const uint16_t* src, uint16_t* dst, uint32_t n, Bounds b) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         ClampU16V41(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), b));
    for (; i < n; ++i) dst[i] = ClampU16(src[i], b);
}

}  // namespace outkit
}  // namespace vog
