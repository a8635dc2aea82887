// Level-4 inverse of the DCT-domain colour transform (SSSE3 rounding
// multiply, within the SSE4.1 set). Same results as the SSE2 form.
#include <smmintrin.h>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"

namespace vog {
namespace dctcolor {
namespace {

__m128i LoadU(const short* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void StoreU(short* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// R and B: the unit part of the chroma factor is added, the rest is
// (k c + 8192) >> 14, which the rounding multiply gives exactly with 2k.
// Y + c saturates only where c and the remainder share its sign, so the
// clamp sees what the 32-bit sum would give.
constexpr int kRRest = kRCr - kOne, kBRest = kBCb - kOne;
static_assert(2 * kRRest < 32768 && 2 * kBRest < 32768, "rounding multiply factors");

}  // namespace

void YCbCr2RGB_SSE41(const short* in, short* out, unsigned short mbCount, const _zelBool* flags) {
    const __m128i rRest = _mm_set1_epi16(2 * kRRest), bRest = _mm_set1_epi16(2 * kBRest);
    // Built here rather than loaded from the shared table, whose accessors
    // would be inline code shared with the baseline units.
    const __m128i green = _mm_set1_epi32(int32_t(uint32_t(kGCr) << 16 | uint16_t(kGCb)));
    const __m128i round = _mm_set1_epi32(kRound);
    const __m128i low = _mm_set1_epi16(kMin), high = _mm_set1_epi16(kMax);
    auto clamp = [&](__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, low), high); };
    for (size_t mb = 0; mb < mbCount; ++mb) {
        if (flags[mb] == 0) continue;
        ForEachArea(mb, [&](size_t c0, size_t c1, size_t c2) {
            for (size_t i = 0; i < 64; i += 8) {
                const __m128i Y = LoadU(in + c0 + i), Cb = LoadU(in + c1 + i), Cr = LoadU(in + c2 + i);
                const __m128i R = _mm_adds_epi16(_mm_adds_epi16(Y, Cr), _mm_mulhrs_epi16(Cr, rRest));
                const __m128i B = _mm_adds_epi16(_mm_adds_epi16(Y, Cb), _mm_mulhrs_epi16(Cb, bRest));
                const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(Cb, Cr), green);
                const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(Cb, Cr), green);
                const __m128i t = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), kShift),
                                                  _mm_srai_epi32(_mm_add_epi32(hi, round), kShift));
                StoreU(out + c0 + i, clamp(R));
                StoreU(out + c1 + i, clamp(_mm_subs_epi16(Y, t)));
                StoreU(out + c2 + i, clamp(B));
            }
        });
    }
}

}  // namespace dctcolor
}  // namespace vog
