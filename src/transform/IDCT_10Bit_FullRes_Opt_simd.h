// COptIDCT_10Bit_FullRes_IEEE<Level>: include only from the unit that
// instantiates the level (IDCT_10Bit_FullRes_Opt_sse2.cpp, ..._sse41.cpp).
#ifndef VOG_TRANSFORM_IDCT_10BIT_FULLRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_10BIT_FULLRES_OPT_IMPL_H

#include <type_traits>

#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_Slots_simd.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Lee16_simd.h"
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
    constexpr int32_t kSignedBias = 15, kUnsignedBias = 16384 + 15;
    const int outputBias = isSigned ? kSignedBias : kUnsignedBias;

#if defined(__SSE4_1__)
    if constexpr (Level == 4) {
        // Unsigned samples into the blocks' own slots, every block in the
        // stored order (every call of the decoder's common streams).
        static_assert(SlotRoad<10>::kBias == kUnsignedBias, "one output rounding");
        if (SlotStepsDepth(blockTypes) == 10) {
            SlotPairsOf<10>(in, out, blockCount);
            return kIdctOk;
        }
    }
#endif

    // The blocks of the call, in the output layout `planarTag` names (a
    // type, so that each layout's stores have their row step and form built
    // in, see below); `form` names the 16-bit road's output form (see Lee16Output), one
    // of the two this call may take.
    auto run = [&]([[maybe_unused]] auto form, auto planarTag) {
        // A layout tag, or (level 3) nullptr: the layout read at run time.
        // Level 3 keeps one body; built for each layout, it had its
        // butterflies put out of line (measured: 16% more instructions).
        auto inPlanes = [&] {
            if constexpr (std::is_same_v<decltype(planarTag), std::nullptr_t>)
                return planar;
            else
                return decltype(planarTag)::value;
        };
        // Where output row m of a block goes: the block's slot, or its place
        // in the planes.
        struct Dest {
            uint8_t* base;
            ptrdiff_t step;
        };
        // clamp(v >> 5, 0, 1023) is clamp(v, 0, 32767) >> 5, and shifted left
        // by 4 it is clamp(v, 0, 32767) >> 1 with the low four bits cleared:
        // one 16-bit shift after the pack instead of two 32-bit ones before
        // it. `c[m]` is output row m clamped to 0..32767. The place and the
        // layout are read before the stores, which may alias anything and
        // would have them read again for every row.
        auto storeClamped = [&](const Dest& dest, const __m128i* c) {
            uint8_t* const base = dest.base;
            const ptrdiff_t step = inPlanes() ? dest.step : 16;
            if (inPlanes()) {
                for (int m = 0; m < 8; ++m) Store(base + m * step, _mm_srli_epi16(c[m], 5));
            } else {
                for (int m = 0; m < 8; ++m)
                    Store(base + m * step, _mm_and_si128(_mm_srli_epi16(c[m], 1), Splat16(~15)));
            }
        };
        auto emitAt = [&](const Dest& dest, const __m128i* ol, const __m128i* oh) {
            if (isSigned) {
                uint8_t* const base = dest.base;
                const ptrdiff_t step = inPlanes() ? dest.step : 16;
                for (int m = 0; m < 8; ++m)
                    Store(base + m * step, PackCut32(_mm_srai_epi32(ol[m], 5), _mm_srai_epi32(oh[m], 5)));
                return;
            }
            __m128i c[8];
            for (int m = 0; m < 8; ++m) c[m] = PackClamp15<Level>(ol[m], oh[m]);
            storeClamped(dest, c);
        };
        // A block as one word, its index and below it its type byte's index:
        // a block waiting for its partner is then kept and read back in one
        // piece (a place written field by field and read back as one vector
        // waits for the stores; measured, 6% of the time).
        auto destOf = [&](uint64_t slot) {
            const unsigned b = unsigned(slot >> 32);
            if (inPlanes()) {
                const BlockPlace place = planes.Place(b, blockTypes[uint32_t(slot)]);
                return Dest{reinterpret_cast<uint8_t*>(out) + place.offset, ptrdiff_t(place.rowStep)};
            }
            return Dest{reinterpret_cast<uint8_t*>(out + 64 * size_t(b)), 16};
        };
#if defined(__SSE4_1__)
        auto pairs = MakeBlockPairs16<uint64_t>(
            IWeights_88, form,
            [&](const int16_t* src, uint64_t slot) {
                const Dest d = destOf(slot);
                __m128i ev[8], od[8];
                FirstPass<Level>(src, prescale, ev, od);
                SecondPass32<Level>(ev, od, outputBias,
                                    [&](const __m128i* ol, const __m128i* oh) { emitAt(d, ol, oh); });
            },
            [&](uint64_t slot, const __m128i* ol, const __m128i* oh) { emitAt(destOf(slot), ol, oh); },
            [&](uint64_t slot, const __m128i* c) { storeClamped(destOf(slot), c); });
        if constexpr (Level == 4) {
            // Blocks in the stored order and none skipped (every call of
            // the decoder's common streams): taken in pairs straight away,
            // with no block held back for its partner.
            if (!reorder && !SkipsAny(blockTypes, period)) {
                unsigned phase = 0;
                auto slotOf = [&](unsigned b) {
                    const uint64_t slot = uint64_t(b) << 32 | phase;
                    if (++phase == period) phase = 0;
                    return slot;
                };
                unsigned b = 0;
                for (; b + 1 < blockCount; b += 2) {
                    const uint64_t slot0 = slotOf(b), slot1 = slotOf(b + 1);
                    pairs.Pair(in + 64 * size_t(b), slot0, in + 64 * size_t(b + 1), slot1);
                }
                if (b < blockCount) pairs.Alone(in + 64 * size_t(b), slotOf(b));
                return;
            }
        }
#endif

        unsigned phase = 0;  // b mod period, without a division per block
        for (unsigned b = 0; b < blockCount; ++b) {
            const uint64_t slot = uint64_t(b) << 32 | phase;
            const uint8_t type = blockTypes[phase];
            if (++phase == period) phase = 0;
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

            if (Level != 4 && OnlyDcWord(src)) {
                // Flat blocks are common in smooth areas; their outputs are one
                // value per row, the passes' own results. Level 4 takes them on
                // its 16-bit road with the rest: there the test cost every block
                // more than it saved the flat ones (measured: 6% on the photo).
                const Dest dest = destOf(slot);
                FlatSecondPass(FlatFirstPass(src[0], IWeights_88) >> 1, outputBias,
                               [&](const __m128i* ol, const __m128i* oh) { emitAt(dest, ol, oh); });
            } else {
#if defined(__SSE4_1__)
                if constexpr (Level == 4) {
                    // A reordered block lives in `prepared` only for this pass
                    // of the loop.
                    if (reorder)
                        pairs.Alone(src, slot);
                    else
                        pairs.Add(src, slot);
                    continue;
                }
#endif
                const Dest dest = destOf(slot);
                auto emit = [&](const __m128i* ol, const __m128i* oh) { emitAt(dest, ol, oh); };
                __m128i ev[8], od[8];
                FirstPass<Level>(src, prescale, ev, od);
                SecondPass32<Level>(ev, od, outputBias, emit);
            }
        }
#if defined(__SSE4_1__)
        if constexpr (Level == 4) pairs.Flush();
#endif
    };
    auto runIn = [&](auto form) {
        if constexpr (Level != 4)
            run(form, nullptr);
        else if (planar)
            run(form, std::true_type{});
        else
            run(form, std::false_type{});
    };
    if constexpr (Level == 4) {
        if (isSigned)
            runIn(Lee16Output<kSignedBias, false>{});
        else
            runIn(Lee16Output<kUnsignedBias, true>{});
    } else {
        runIn(nullptr);  // no 16-bit road
    }
    return kIdctOk;
}

template <int Level>
uint32_t COptIDCT_10Bit_FullRes_IEEE<Level>::SlotStepsDepth(const uint8_t* blockTypes) const {
    return idct::TakesSlotRoad(*this, Level, blockTypes) ? 10 : 0;
}

}  // namespace vog

#endif
