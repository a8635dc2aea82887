// The common road of the 10- and 12-bit full-resolution transforms at
// level 4: unsigned samples into the blocks' own slots, no block skipped or
// reordered (what COptIDCT_10Bit_FullRes_IEEE<4> and
// COptIDCT_12Bit_FullRes_IEEE<4> take when SlotStepsDepth names their
// depth), for a whole call (SlotPairsOf) or a step at a time (SlotStepsOf).
// Level-4 units only.
#ifndef VOG_TRANSFORM_IDCT_SLOTS_SIMD_H
#define VOG_TRANSFORM_IDCT_SLOTS_SIMD_H

#include "transform/IDCT_Lee16_simd.h"
#include "transform/IDCT_Lee32_simd.h"
#include "transform/IDCT_Tables.h"

#if defined(__SSE4_1__)
namespace vog {
namespace idct {

// The road of one depth: `kBias` is the level shift at the internal scale
// plus the output rounding, `kLowBits` the low bits of a stored sample
// (clamp(v >> 5, 0, 1023) << 4 at 10 bits, clamp(v >> 3, 0, 4095) << 2 at
// 12), and Wide a block on the 32-bit road, for the blocks the 16-bit one
// cannot take: its second pass in 32 bits at 10 bits, from the saturated
// first pass at 12.
template <int Depth>
struct SlotRoad {
    static_assert(Depth == 10 || Depth == 12, "the 10- and 12-bit transforms");
    static constexpr int32_t kBias = Depth == 10 ? 16384 + 15 : 0x4003;
    static constexpr int kLowBits = Depth == 10 ? 4 : 2;
    struct Wide {
        PreScaleWeights prescale = MakePreScaleWeights(IWeights_88, 1);
        template <class Emit>
        __attribute__((always_inline)) void operator()(const int16_t* src, Emit emit) const {
            __m128i ev[8], od[8];
            FirstPass<4>(src, prescale, ev, od);
            if constexpr (Depth == 10)
                SecondPass32<4>(ev, od, kBias, emit);
            else
                SecondPass16<4>(ev, od, kBias, emit);
        }
    };
    using Steps = SlotSteps16<kBias, kLowBits, Wide>;
};

template <int Depth>
static inline typename SlotRoad<Depth>::Steps SlotStepsOf() {
    return typename SlotRoad<Depth>::Steps(IWeights_88, typename SlotRoad<Depth>::Wide{});
}

// `count` blocks of `in` into their slots of `out` (which may be `in`).
template <int Depth>
static inline void SlotPairsOf(const int16_t* in, int16_t* out, unsigned count) {
    using Road = SlotRoad<Depth>;
    SlotPairs16<Road::kBias, Road::kLowBits>(IWeights_88, in, out, count, typename Road::Wide{});
}

}  // namespace idct
}  // namespace vog
#endif

#endif
