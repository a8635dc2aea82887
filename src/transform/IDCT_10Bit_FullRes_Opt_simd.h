// COptIDCT_10Bit_FullRes_IEEE<Level>: include only from the unit that
// instantiates the level (IDCT_10Bit_FullRes_Opt_sse2.cpp, ..._sse41.cpp).
#ifndef VOG_TRANSFORM_IDCT_10BIT_FULLRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_10BIT_FULLRES_OPT_IMPL_H

#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Lee32_simd.h"
#include "transform/IDCT_simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

template <int Level>
COptIDCT_10Bit_FullRes_IEEE<Level>::COptIDCT_10Bit_FullRes_IEEE() = default;

template <int Level>
COptIDCT_10Bit_FullRes_IEEE<Level>::~COptIDCT_10Bit_FullRes_IEEE() = default;

template <int Level>
int32_t COptIDCT_10Bit_FullRes_IEEE<Level>::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                       const uint8_t* blockTypes, const IDCTStruct* placement) {
    using namespace idct;
    const bool planar = planarOutput == 1;
    const int32_t check = CheckCall(*this, in, out, blockCount, blockTypes, placement, {true, planar});
    if (check != 1) return check;

    const unsigned period = blocksPerMB;
    auto typeOf = [&](unsigned b) { return blockTypes[b % period]; };
    FullResPlanes planes;
    if (planar) {
        if (const int32_t r = SetUpFullResPlanes(*this, *placement, false, planes)) return r;
        if (!AllBlocksFit(planes, blockCount, typeOf, 8, 16)) return kIdctNullBuffer;
    }
    const bool isSigned = signedOutput == 1;
    const bool reorder = weightMode == 1 || transposedInput == 1;
    const bool allLumaWeights = blockTypes[0] == kBlock444First;
    // The first pass's halving rounds by adding 1 to its outputs.
    const PreScaleWeights prescale = MakePreScaleWeights(IWeights_88, 1);
    // The output rounding: 15 on every row, 16 on rows 1 and 4.
    const int outputBias = isSigned ? 15 : 16384 + 15;

    for (unsigned b = 0; b < blockCount; ++b) {
        const uint8_t type = typeOf(b);
        if (type == kBlockSkip) continue;
        const int16_t* src = in + 64 * size_t(b);

        // Rare input orders are first brought into the working layout.
        alignas(16) int16_t prepared[64];
        if (reorder) {
            if (weightMode == 1) {
                const bool luma = allLumaWeights || type == kBlockLuma;
                const int16_t* w = reinterpret_cast<const int16_t*>(luma ? lumaWeights : chromaWeights);
                for (int z = 0; z < 64; ++z)
                    prepared[IZigZag88[z]] = int16_t(Sat16((int32_t(src[z]) * w[z]) >> 3));
            } else {
                for (int i = 0; i < 64; ++i) prepared[BitReversal[i]] = src[i];
            }
            src = prepared;
        }

        __m128i ol[8], oh[8];
        if (OnlyDcWord(src)) {
            // Flat blocks are common in smooth areas; their outputs are one
            // value per row, the passes' own results.
            FlatSecondPass(FlatFirstPass(src[0], IWeights_88) >> 1, outputBias, ol, oh);
        } else {
            __m128i lo[8], hi[8];
            PreScaleRows(src, prescale, lo, hi);

            // Horizontal pass on columns 0-3 and 4-7, halving (rounded by the
            // pre-scale).
            __m128i y[8];
            Lee32x4<Level, LeePass::kFirst>(lo, y);
            for (int n = 0; n < 8; ++n) lo[n] = _mm_srai_epi32(y[n], 1);
            Lee32x4<Level, LeePass::kFirst>(hi, y);
            for (int n = 0; n < 8; ++n) hi[n] = _mm_srai_epi32(y[n], 1);

            SecondPass<Level>(lo, hi, outputBias, ol, oh);
        }

        __m128i rows[8];
        for (int r = 0; r < 8; ++r) {
            if (isSigned) {
                rows[r] = PackCut32(_mm_srai_epi32(ol[r], 5), _mm_srai_epi32(oh[r], 5));
            } else {
                const __m128i s = _mm_packs_epi32(_mm_srai_epi32(ol[r], 5), _mm_srai_epi32(oh[r], 5));
                rows[r] = Clamp16(s, 0, 1023);
                if (!planar) rows[r] = _mm_slli_epi16(rows[r], 4);
            }
        }

        if (planar) {
            uint8_t* base = reinterpret_cast<uint8_t*>(out);
            const BlockPlace place = planes.Place(b, type);
            for (int r = 0; r < 8; ++r) Store(base + place.offset + r * place.rowStep, rows[r]);
        } else {
            int16_t* dst = out + 64 * size_t(b);
            for (int r = 0; r < 8; ++r) Store(dst + 8 * r, rows[r]);
        }
    }
    return kIdctOk;
}

}  // namespace vog

#endif
