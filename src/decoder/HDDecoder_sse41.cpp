// Level 4 of the row decoder: the row pair parse with the previous rows'
// inverse transform taken a step per turn of its loop. Built with SSE4.1;
// the row parse it compiles lives in its own instruction-set namespace.
#include "decoder/HDDecoder.h"
#include "decoder/RowSyntax.h"
#include "transform/IDCT_10Bit_Slots_simd.h"

namespace vog {

namespace {

// The steps as the pair loop's background.
struct StepsBackground {
    idct::Slot10Steps& steps;
    __attribute__((always_inline)) void Step() { steps.Step(); }
};

}  // namespace

void DecodeRowPairWithSlot10Steps(const RowPairJob& job, unsigned dequantShift, int16_t* blocks, size_t blockCount,
                                  int32_t status[2]) {
    idct::Slot10Steps steps = idct::MakeSlot10Steps();
    steps.Start(blocks, blockCount);
    rowsyntax::DecodeRowPair(job, rowsyntax::SpecialisedDequantPolicy{dequantShift}, status, StepsBackground{steps});
    steps.Finish();
}

}  // namespace vog
