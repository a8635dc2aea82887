// SIMD 16-bit down-sampler of the quality resampler: 4 to 3 (raster kinds 1
// and 3) and 3 to 2 (kind 2).
#include "resample/PolyKernels.h"

namespace vog {

// Compares addresses, not contents: a copied or edited bank with the same taps still takes the
// reference path.
bool COptQualityPolyLine::IsKindBank(const FILTERBANK* bank, DF_FilterType_t kind, bool up) {
    switch (kind) {
        case DF_FILTER_1440_1920:
        case DF_FILTER_960_1280:
            return bank == (up ? &m_PostFilter720P : &m_PreFilter720P);
        case DF_FILTER_1280_1920: {
            const FILTERBANK* pair = up ? m_PostFilter1080I : m_PreFilter1080I;
            return bank == &pair[0] || bank == &pair[1];
        }
        default:
            return false;
    }
}

int32_t COptQualityPolyLine::PolyPhaseDownSampler(int16_t* in, int16_t* out, long component,
                                                  const FILTERBANK* bank, DF_FilterType_t kind) {
    // Reference path for any bank the kernels were not built from.
    if (!IsKindBank(bank, kind, false))
        return CBaseQualityPolyLine::PolyPhaseDownSampler(in, out, component, bank, kind);
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || n <= 0) return kResampleBadArguments;
    polysimd::QuantiseLine(in, n, 0);
    // For n = 1920 the 3:2 kernel makes 640 periods, 1280 outputs; a flat line of 400 sums to 400
    // x 2048, and 819200 / 8192 = 100 steps gives 400 again.
    if (kind == DF_FILTER_1280_1920) polysimd::Run<polysimd::Down3To2, polysimd::kDown16>(in, n, out);
    else polysimd::Run<polysimd::Down4To3, polysimd::kDown16>(in, n, out);
    return kResampleOk;
}

}  // namespace vog
