// Level-4 form of the macroblock visit kernel: the SSSE3 absolute value, and
// a byte shuffle that packs the visits of eight lanes at once; the results
// are the same.
#include <smmintrin.h>

#include "encoder/CountKernels_simd.h"

namespace vog {
namespace {

__m128i AbsSSSE3(__m128i x) { return _mm_abs_epi16(x); }

void PackSSSE3(__m128i words, unsigned zeros, uint16_t* out) {
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeptLanes.shuffle[zeros]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(words, shuffle));
}

// One test instruction where SSE2 needs a shift, a compare and a mask move.
bool WideSSE41(__m128i any) { return !_mm_testz_si128(any, _mm_set1_epi16(int16_t(0xFF80))); }

}  // namespace

void MacroblockVisits_SSE41(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                            const CountMultipliers& chroma, unsigned level, MacroblockVisits& v) {
    MacroblockVisitsOf<AbsSSSE3, PackSSSE3, WideSSE41, 64>(mb, blocks, chromaBlocks, luma, chroma, level, v);
}

void MacroblockVisitsLeadHigh_SSE41(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks,
                                    const CountMultipliers& luma, const CountMultipliers& chroma, unsigned level,
                                    MacroblockVisits& v) {
    MacroblockVisitsOf<AbsSSSE3, PackSSSE3, WideSSE41, 8>(mb, blocks, chromaBlocks, luma, chroma, level, v);
}

}  // namespace vog
