// Level-4 kernels of the split 10-bit writer: the clamped code maps with the
// SSE4.1 unsigned minimum and maximum (the same codes as the SSE2 forms).
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitSplit28_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_sse41.h"

namespace vog {
namespace outkit {

namespace {
struct Codes14SSE41 {
    static __m128i V(__m128i s) { return _mm_srli_epi16(ClampU16V41(_mm_slli_epi16(s, 2), kBounds16Of10), 6); }
    static uint16_t S(uint16_t s) { return uint16_t(ClampU16(uint16_t(s << 2), kBounds16Of10) >> 6); }
};
struct Codes10SSE41 {
    static __m128i V(__m128i v) { return ClampU16V41(v, kBounds10); }
    static uint16_t S(uint16_t v) { return ClampU16(v, kBounds10); }
};
struct Codes16SSE41 {
    static __m128i V(__m128i v) { return _mm_srli_epi16(ClampU16V41(v, kBounds16Of10), 6); }
    static uint16_t S(uint16_t v) { return uint16_t(ClampU16(v, kBounds16Of10) >> 6); }
};
}  // namespace

void Split28MBLine_SSE41(const Split28MBLine& l) { Split28FromMB<Codes14SSE41>(l); }
void Split28Line10_SSE41(const Split28Line& l) { Split28FromLine<Codes10SSE41>(l); }
void Split28RgbLine_SSE41(const Split28RgbLine& l) { Split28FromRgb<Codes16SSE41>(l); }

}  // namespace outkit
}  // namespace vog
