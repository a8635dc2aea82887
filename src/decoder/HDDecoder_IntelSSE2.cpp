// The SIMD row decoder: the plain class's results, with a dequantiser chosen
// per macroblock.
#include "decoder/FieldOrderHelpers.h"
#include "decoder/HDDecoder.h"
#include "decoder/HDDecoderRowImpl.h"

namespace vog {

int32_t HDDecoder_IntelSSE2::DecodeRowCoefficients() {
    return DecodeRowWith(rowsyntax::SpecialisedDequantPolicy{DequantShift()});
}

void HDDecoder_IntelSSE2::RestoreFieldOrderPlanar(uint16_t mbCount) {
    SwapMBRowsRevertPlanar_SSE2(planes, mbCount, fieldSwapFlags_.data());
}

}  // namespace vog
