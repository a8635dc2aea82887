// SSE2 form of the DCT-domain colour transform (both SIMD levels; the
// inverse hands over to its SSE4.1 form at level 4).
#include <emmintrin.h>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"

namespace vog {
namespace {

using namespace dctcolor;

// Aligned load; the tables are declared alignas(16).
__m128i Load(const WordVector& v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v.data())); }
__m128i LoadU(const short* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void StoreU(short* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// (lo-pair products + hi-pair products + 8192) >> 14 for eight positions,
// narrowed with saturation. Each argument pair holds the interleaved inputs
// of positions 0-3 and 4-7.
__m128i Combine(__m128i lo, __m128i hi) {
    // Adding 8192 before shifting by 14 rounds to nearest, with halves going up: a sum of 24576
    // gives 32768 >> 14 = 2. The saturating narrow limits results to the word range before the
    // clamp.
    const __m128i round = _mm_set1_epi32(kRound);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), kShift),
                           _mm_srai_epi32(_mm_add_epi32(hi, round), kShift));
}

// The clamp bounds are loaded once per call. Clamp applies max, then min, so every lane ends in
// [kMin, kMax].
struct Bounds {
    __m128i low = Load(mmx_splatW_0xF000);
    __m128i high = Load(mmx_splatW_0x0FFF);
    __m128i Clamp(__m128i v) const { return _mm_min_epi16(_mm_max_epi16(v, low), high); }
};

}  // namespace

void OptColorConversionDCT::RGB2YCbCr_enc(const short* in, short* out, unsigned short mbCount, _zelBool* flags) {
    if (in == nullptr || out == nullptr || flags == nullptr) return;
    const __m128i y1 = Load(mmx_YCoeffs1_709), cb1 = Load(mmx_CbCoeffs1_709), cr1 = Load(mmx_CrCoeffs1_709);
    const __m128i y2 = Load(mmx_YCoeffs2_709), cb2 = Load(mmx_CbCoeffs2_709), cr2 = Load(mmx_CrCoeffs2_709);
    const __m128i zero = _mm_setzero_si128();
    const Bounds bounds;
    for (size_t mb = 0; mb < mbCount; ++mb) {
        __m128i changed = zero;  // non-zero bits where a clamp moved a value
        ForEachArea(mb, [&](size_t c0, size_t c1, size_t c2) {
            for (size_t i = 0; i < 64; i += 8) {
                const __m128i R = LoadU(in + c0 + i), G = LoadU(in + c1 + i), B = LoadU(in + c2 + i);
                // Interleaving B with G, and R with zero, lets two multiply-adds per half yield
                // kB*B + kG*G and kR*R + 0*1. Their sum is the full three-term dot product for
                // four positions.
                const __m128i bgLo = _mm_unpacklo_epi16(B, G), bgHi = _mm_unpackhi_epi16(B, G);
                const __m128i rLo = _mm_unpacklo_epi16(R, zero), rHi = _mm_unpackhi_epi16(R, zero);
                auto component = [&](__m128i k1, __m128i k2) {
                    const __m128i v =
                        Combine(_mm_add_epi32(_mm_madd_epi16(bgLo, k1), _mm_madd_epi16(rLo, k2)),
                                _mm_add_epi32(_mm_madd_epi16(bgHi, k1), _mm_madd_epi16(rHi, k2)));
                    const __m128i clamped = bounds.Clamp(v);
                    // XOR of the raw and clamped values is non-zero only in lanes the clamp moved;
                    // the OR gathers this over the whole macroblock.
                    changed = _mm_or_si128(changed, _mm_xor_si128(v, clamped));
                    return clamped;
                };
                const __m128i Y = component(y1, y2), Cb = component(cb1, cb2), Cr = component(cr1, cr2);
                StoreU(out + c0 + i, Y);
                StoreU(out + c1 + i, Cb);
                StoreU(out + c2 + i, Cr);
            }
        });
        // Comparing bytes with zero sets 0xFF in each zero byte, so the mask is 0xFFFF only when
        // nothing was clamped. Any other mask flags the macroblock.
        flags[mb] = _mm_movemask_epi8(_mm_cmpeq_epi8(changed, zero)) != 0xFFFF ? 1 : 0;
    }
}

void OptColorConversionDCT::YCbCr2RGB_dec(const short* in, short* out, unsigned short mbCount,
                                          const _zelBool* flags) {
    if (in == nullptr || out == nullptr || flags == nullptr) return;
    // At level 4 the SSE4.1 form handles the whole call, after the same null checks.
    if (level4_) return YCbCr2RGB_SSE41(in, out, mbCount, flags);
    const __m128i red = Load(mmx_RedCoeffs_709), green = Load(GreenCoeffs709), blue = Load(mmx_BlueCoeffs_709);
    const Bounds bounds;
    for (size_t mb = 0; mb < mbCount; ++mb) {
        // Macroblocks flagged 0 are neither read nor written.
        if (flags[mb] == 0) continue;
        ForEachArea(mb, [&](size_t c0, size_t c1, size_t c2) {
            for (size_t i = 0; i < 64; i += 8) {
                const __m128i Y = LoadU(in + c0 + i), Cb = LoadU(in + c1 + i), Cr = LoadU(in + c2 + i);
                // Pairing Y with Cr against (kOne, kRCr) gives Y*16384 + kRCr*Cr, so after
                // rounding R = Y + round(kRCr*Cr / 16384). B pairs Y with Cb in the same way.
                const __m128i R = Combine(_mm_madd_epi16(_mm_unpacklo_epi16(Y, Cr), red),
                                          _mm_madd_epi16(_mm_unpackhi_epi16(Y, Cr), red));
                const __m128i B = Combine(_mm_madd_epi16(_mm_unpacklo_epi16(Y, Cb), blue),
                                          _mm_madd_epi16(_mm_unpackhi_epi16(Y, Cb), blue));
                // t is the rounded green chroma term; G = Y - t uses saturating subtraction before
                // the clamp.
                const __m128i t = Combine(_mm_madd_epi16(_mm_unpacklo_epi16(Cb, Cr), green),
                                          _mm_madd_epi16(_mm_unpackhi_epi16(Cb, Cr), green));
                StoreU(out + c0 + i, bounds.Clamp(R));
                StoreU(out + c1 + i, bounds.Clamp(_mm_subs_epi16(Y, t)));
                StoreU(out + c2 + i, bounds.Clamp(B));
            }
        });
    }
}

}  // namespace vog
