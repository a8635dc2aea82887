// The SIMD row decoder: the plain class's results, with a dequantiser chosen
// per macroblock (scale 1, a power of two, any other) so the common scales
// skip the multiplication by Q.
#include "decoder/FieldOrderHelpers.h"
#include "decoder/HDDecoder.h"
#include "decoder/HDDecoderRowImpl.h"

namespace vog {
namespace {

struct SpecialisedDequantPolicy {
    unsigned s;
    template <class Fn>
    int32_t Run(uint32_t q, Fn&& fn) const {
        if (q == 1) return fn(rowsyntax::DequantQ1{s});
        if (q != 0 && (q & (q - 1)) == 0) return fn(rowsyntax::DequantPow2{unsigned(__builtin_ctz(q)), s});
        return fn(rowsyntax::DequantAnyQ{q, s});
    }
};

}  // namespace

int32_t HDDecoder_IntelSSE2::DecodeRowCoefficients() {
    return DecodeRowWith(SpecialisedDequantPolicy{DequantShift()});
}

void HDDecoder_IntelSSE2::RestoreFieldOrderPlanar(uint16_t mbCount) {
    SwapMBRowsRevertPlanar_SSE2(planes, mbCount, fieldSwapFlags_.data());
}

}  // namespace vog
