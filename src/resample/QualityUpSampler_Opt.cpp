// SIMD 16-bit up-sampler of the quality resampler: 3 to 4 (raster kinds 1
// and 3) and 2 to 3 (kind 2), with the taps of the post-filter banks.
#include "resample/PolySimd.h"

namespace vog {

namespace {

using polysimd::Phase;

// m_PostFilter720P; phase 0 passes the period's first sample through.
struct Up4To3 {
    static constexpr int P = 4, S = 3, Pad = 3, Reach = 10;
    static constexpr Phase phase[P] = {{0, 1}, {0, 1}, {1, 1}, {2, 1}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {0, 0, 0, 2048, 0, 0, 0, 0},
        {-13, 62, -182, 577, 1834, -307, 109, -32},
        {-30, 117, -333, 1270, 1270, -333, 117, -30},
        {-32, 109, -307, 1834, 577, -182, 62, -13},
    };
};

// m_PostFilter1080I, luma and chroma alike.
struct Up2To3 {
    static constexpr int P = 3, S = 2, Pad = 7, Reach = 17;
    static constexpr Phase phase[P] = {{7, 1}, {0, 2}, {1, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {2048},
        {-6, 16, -33, 59, -100, 170, -312, 836, 1691, -402, 205, -119, 71, -40, 21, -9},
        {-9, 21, -40, 71, -119, 205, -402, 1691, 836, -312, 170, -100, 59, -33, 16, -6},
    };
};

}  // namespace

int32_t COptQualityPolyLine::PolyPhaseUpSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                                DF_FilterType_t kind) {
    if (kind != DF_FILTER_1440_1920 && kind != DF_FILTER_960_1280 && kind != DF_FILTER_1280_1920)
        return CBaseQualityPolyLine::PolyPhaseUpSampler(in, out, component, bank, kind);
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || n <= 0) return kResampleBadArguments;
    polysimd::QuantiseLine(in, n, m_OffsetInput == 1 ? 512 : 0);
    if (kind == DF_FILTER_1280_1920) polysimd::Run<Up2To3, true>(in, n, out);
    else polysimd::Run<Up4To3, true>(in, n, out);
    return kResampleOk;
}

}  // namespace vog
