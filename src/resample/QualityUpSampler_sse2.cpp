// SIMD 16-bit up-sampler of the quality resampler: 3 to 4 (raster kinds 1
// and 3) and 2 to 3 (kind 2).
#include "resample/PolyKernels.h"

namespace vog {

int32_t COptQualityPolyLine::PolyPhaseUpSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                                DF_FilterType_t kind) {
    if (!IsKindBank(bank, kind, true)) return CBaseQualityPolyLine::PolyPhaseUpSampler(in, out, component, bank, kind);
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || n <= 0) return kResampleBadArguments;
    polysimd::QuantiseLine(in, n, m_OffsetInput == 1 ? 512 : 0);
    if (kind == DF_FILTER_1280_1920) polysimd::Run<polysimd::Up2To3, polysimd::kUp16>(in, n, out);
    else polysimd::Run<polysimd::Up3To4, polysimd::kUp16>(in, n, out);
    return kResampleOk;
}

}  // namespace vog
