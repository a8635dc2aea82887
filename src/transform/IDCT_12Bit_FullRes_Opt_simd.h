// COptIDCT_12Bit_FullRes_IEEE<Level>: include only from the unit that
// instantiates the level (IDCT_12Bit_FullRes_Opt_sse2.cpp, ..._sse41.cpp).
#ifndef VOG_TRANSFORM_IDCT_12BIT_FULLRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_12BIT_FULLRES_OPT_IMPL_H

#include "transform/IDCT_12Bit.h"
#include "transform/IDCT_Slots_simd.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Lee16_simd.h"
#include "transform/IDCT_Lee32_simd.h"
#include "transform/IDCT_simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

template <int Level>
COptIDCT_12Bit_FullRes_IEEE<Level>::COptIDCT_12Bit_FullRes_IEEE() = default;

template <int Level>
COptIDCT_12Bit_FullRes_IEEE<Level>::~COptIDCT_12Bit_FullRes_IEEE() = default;

template <int Level>
int32_t COptIDCT_12Bit_FullRes_IEEE<Level>::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                       const uint8_t* blockTypes, const IDCTStruct* placement) {
    using namespace idct;
    const int32_t check = CheckCall(*this, in, out, blockCount, blockTypes, placement, {true, false});
    if (check != 1) return check;
    // No 12-bit stream is resampled or wants signed samples: those outputs
    // are not provided, and nothing is stored.
    if (planarOutput == 1 || signedOutput == 1) return kIdctOk;

    const unsigned period = blocksPerMB;
    const bool allLumaWeights = blockTypes[0] == kBlock444First;
    // The first pass's halving rounds by adding 1 to its outputs.
    const PreScaleWeights prescale = MakePreScaleWeights(IWeights_88, 1);

    // Level shift 2048 at the internal scale plus rounding: 0x4003 on every
    // row, 0x4004 on rows 1 and 4.
    constexpr int32_t kBias = 0x4003;
    // clamp(v >> 3, 0, 4095) << 2 is clamp(v, 0, 32767) >> 1 with the low
    // two bits cleared: one 16-bit shift after the pack instead of two
    // 32-bit ones before it. `c` is output row m clamped to 0..32767.
    auto storeClamped = [](int16_t* dst, int m, __m128i c) {
        Store(dst + 8 * m, _mm_and_si128(_mm_srli_epi16(c, 1), Splat16(~3)));
    };
    auto emitAt = [&](int16_t* dst, const __m128i* ol, const __m128i* oh) {
        for (int m = 0; m < 8; ++m) storeClamped(dst, m, PackClamp15<Level>(ol[m], oh[m]));
    };
#if defined(__SSE4_1__)
    auto emitClampedAt = [&](int16_t* dst, const __m128i* c) {
        for (int m = 0; m < 8; ++m) storeClamped(dst, m, c[m]);
    };
    auto firstPass32At = [&](const int16_t* src, int16_t* dst) {
        __m128i ev[8], od[8];
        FirstPass<Level>(src, prescale, ev, od);
        SecondPass16<Level>(ev, od, kBias, [&](const __m128i* ol, const __m128i* oh) { emitAt(dst, ol, oh); });
    };
    auto pairs = MakeBlockPairs16<int16_t*>(IWeights_88, Lee16Output<kBias, true>{}, firstPass32At, emitAt,
                                             emitClampedAt);
    if constexpr (Level == 4) {
        // Blocks in the stored order and none skipped (every call of the
        // decoder's common streams): taken in pairs straight away, with no
        // block held back for its partner.
        static_assert(SlotRoad<12>::kBias == kBias, "one output rounding");
        if (SlotStepsDepth(blockTypes) == 12) {
            SlotPairsOf<12>(in, out, blockCount);
            return kIdctOk;
        }
    }
#endif
    unsigned phase = 0;  // b mod period, without a division per block
    for (unsigned b = 0; b < blockCount; ++b) {
        const uint8_t type = blockTypes[phase];
        if (++phase == period) phase = 0;
        if (type == kBlockSkip) continue;
        const int16_t* src = in + 64 * size_t(b);

        alignas(16) int16_t prepared[64];
        if (weightMode == 1 || transposedInput == 1) {
            int16_t words[64];
            for (int k = 0; k < 64; ++k) words[k] = src[k];
            if (weightMode == 1) {
                const bool luma = allLumaWeights || blockTypes[b % 8] == kBlockLuma;
                const int16_t* w = reinterpret_cast<const int16_t*>(luma ? lumaWeights : chromaWeights);
                for (int k = 0; k < 64; ++k) words[IZigZag88[k]] = int16_t(Sat16((int32_t(src[k]) * w[k]) >> 3));
            }
            if (transposedInput == 1) {
                for (int k = 0; k < 64; ++k) prepared[BitReversal[k]] = words[k];
            } else {
                for (int k = 0; k < 64; ++k) prepared[k] = words[k];
            }
            src = prepared;
        }

        int16_t* dst = out + 64 * size_t(b);
        auto emit = [&](const __m128i* ol, const __m128i* oh) { emitAt(dst, ol, oh); };

        if (Level != 4 && OnlyDcWord(src)) {
            // Flat blocks are common in smooth areas; their outputs are one
            // value per row, the passes' own results. Level 4 takes them on
            // its 16-bit road with the rest: there the test cost every block
            // more than it saved the flat ones (measured: 6% on the photo).
            FlatSecondPass(Sat16(FlatFirstPass(src[0], IWeights_88) >> 1), kBias, emit);
        } else {
#if defined(__SSE4_1__)
            if constexpr (Level == 4) {
                // A reordered block lives in `prepared` only for this pass
                // of the loop.
                if (src == prepared)
                    pairs.Alone(src, dst);
                else
                    pairs.Add(src, dst);
                continue;
            }
#endif
            // First pass, halved (rounded by the pre-scale) and saturated to
            // 16 bits by the pack before the transpose.
            __m128i ev[8], od[8];
            FirstPass<Level>(src, prescale, ev, od);
            SecondPass16<Level>(ev, od, kBias, emit);
        }
    }
#if defined(__SSE4_1__)
    if constexpr (Level == 4) pairs.Flush();
#endif
    return kIdctOk;
}

template <int Level>
uint32_t COptIDCT_12Bit_FullRes_IEEE<Level>::SlotStepsDepth(const uint8_t* blockTypes) const {
    return idct::TakesSlotRoad(*this, Level, blockTypes) ? 12 : 0;
}

}  // namespace vog

#endif
