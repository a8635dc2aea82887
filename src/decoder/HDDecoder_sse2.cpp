// The SIMD row decoder: the plain class's results, with a dequantiser chosen
// per macroblock.
#include "decoder/FieldOrderHelpers.h"
#include "decoder/HDDecoder.h"
#include "decoder/HDDecoderRowImpl.h"

namespace vog {

int32_t HDDecoder_IntelSSE2::DecodeRowCoefficients() {
    return DecodeRowWith(rowsyntax::SpecialisedDequantPolicy{DequantShift()});
}

void HDDecoder_IntelSSE2::DecodeRowPairCoefficients(int32_t status[2]) {
    DecodeRowPairWith(rowsyntax::SpecialisedDequantPolicy{DequantShift()}, status);
}

void HDDecoder_IntelSSE2::RestoreFieldOrderPlanar(uint16_t mbCount, const _zelBool* swapFlags) {
    SwapMBRowsRevertPlanar_SSE2(planes, mbCount, swapFlags);
}

}  // namespace vog
