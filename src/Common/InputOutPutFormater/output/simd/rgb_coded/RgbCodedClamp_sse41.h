// The level-4 clamp policy of the 16-bit RGB-coded layouts. Include only
// from *_sse41.cpp units, after defining VOG_OUTKIT_ISA as sse41.
#ifndef VOG_FORMATTER_RGBCODEDCLAMP_SSE41_H
#define VOG_FORMATTER_RGBCODEDCLAMP_SSE41_H

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_sse41.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

struct ClampU16SSE41 {
    static constexpr bool kOn = true;
    static __m128i V(__m128i v, Bounds b) { return ClampU16V41(v, b); }
};

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
