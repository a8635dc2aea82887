// Level 4 of the row decoder: the row pair parse with the previous rows'
// inverse transform taken a step per turn of its loop. Built with SSE4.1;
// the row parse it compiles lives in its own instruction-set namespace.
#include "decoder/HDDecoder.h"
#include "decoder/RowSyntax.h"
#include "transform/IDCT_Slots_simd.h"

namespace vog {

namespace {

// The steps as the pair loop's background.
template <class Steps>
struct StepsBackground {
    Steps& steps;
    __attribute__((always_inline)) void Step() { steps.Step(); }
};

template <int Depth>
void PairWithSteps(const RowPairJob& job, unsigned dequantShift, int16_t* blocks, size_t blockCount,
                   int32_t status[2]) {
    auto steps = idct::SlotStepsOf<Depth>();
    steps.Start(blocks, blockCount);
    rowsyntax::DecodeRowPair(job, rowsyntax::SpecialisedDequantPolicy{dequantShift}, status,
                             StepsBackground<decltype(steps)>{steps});
    steps.Finish();
}

}  // namespace

void DecodeRowPairWithSlotSteps(const RowPairJob& job, unsigned dequantShift, uint32_t depth, int16_t* blocks,
                                size_t blockCount, int32_t status[2]) {
    if (depth == 12)
        PairWithSteps<12>(job, dequantShift, blocks, blockCount, status);
    else
        PairWithSteps<10>(job, dequantShift, blocks, blockCount, status);
}

}  // namespace vog
