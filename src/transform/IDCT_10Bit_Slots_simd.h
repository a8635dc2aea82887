// The 10-bit full-resolution transform's common road at level 4: unsigned
// samples into the blocks' own slots, no block skipped or reordered (what
// COptIDCT_10Bit_FullRes_IEEE<4> takes when TakesSlot10Steps says so), for
// a whole call (Slot10Pairs) or a step at a time (Slot10Steps). Level-4
// units only.
#ifndef VOG_TRANSFORM_IDCT_10BIT_SLOTS_SIMD_H
#define VOG_TRANSFORM_IDCT_10BIT_SLOTS_SIMD_H

#include "transform/IDCT_Lee16_simd.h"
#include "transform/IDCT_Lee32_simd.h"
#include "transform/IDCT_Tables.h"

#if defined(__SSE4_1__)
namespace vog {
namespace idct {

// The level shift 16384 at the internal scale plus the output rounding.
constexpr int32_t kSlot10Bias = 16384 + 15;
// clamp(v >> 5, 0, 1023) << 4: the low four bits of a stored sample.
constexpr int kSlot10LowBits = 4;

// A block on the 32-bit road, for the blocks the 16-bit one cannot take.
struct Slot10Wide {
    PreScaleWeights prescale = MakePreScaleWeights(IWeights_88, 1);
    template <class Emit>
    __attribute__((always_inline)) void operator()(const int16_t* src, Emit emit) const {
        __m128i ev[8], od[8];
        FirstPass<4>(src, prescale, ev, od);
        SecondPass32<4>(ev, od, kSlot10Bias, emit);
    }
};

using Slot10Steps = SlotSteps16<kSlot10Bias, kSlot10LowBits, Slot10Wide>;

static inline Slot10Steps MakeSlot10Steps() { return Slot10Steps(IWeights_88, Slot10Wide{}); }

// `count` blocks of `in` into their slots of `out` (which may be `in`).
static inline void Slot10Pairs(const int16_t* in, int16_t* out, unsigned count) {
    SlotPairs16<kSlot10Bias, kSlot10LowBits>(IWeights_88, in, out, count, Slot10Wide{});
}

}  // namespace idct
}  // namespace vog
#endif

#endif
