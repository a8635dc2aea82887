// SIMD 16-bit down-sampler of the quality resampler: 4 to 3 (raster kinds 1
// and 3) and 3 to 2 (kind 2), with the taps of the pre-filter banks.
#include "resample/PolySimd.h"

namespace vog {

namespace {

using polysimd::Phase;

// m_PreFilter720P.
struct Down4To3 {
    // Four inputs per period give three outputs; the windows start 7 samples before the period and
    // reach 18 past its start (offset 2 plus 16 taps), and each phase's taps sum to 2048.
    static constexpr int P = 3, S = 4, Pad = 7, Reach = 18;
    static constexpr Phase phase[P] = {{0, 2}, {1, 2}, {2, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {-12, 34, -43, 0, 119, -292, 449, 1538, 449, -292, 119, 0, -43, 34, -12, 0},
        {-12, 19, 0, -61, 142, -170, 0, 1383, 968, -256, 0, 85, -73, 29, 0, -6},
        {-6, 0, 29, -73, 85, 0, -256, 968, 1383, 0, -170, 142, -61, 0, 19, -12},
    };
};

// m_PreFilter1080I, luma and chroma alike.
struct Down3To2 {
    // Three inputs per period give two outputs from 16-tap windows one sample apart; each phase's
    // taps also sum to 2048.
    static constexpr int P = 2, S = 3, Pad = 7, Reach = 17;
    static constexpr Phase phase[P] = {{0, 2}, {1, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {11, 0, -47, 82, 0, -248, 546, 1360, 546, -248, 0, 82, -47, 0, 11, 0},
        {0, 17, -34, 0, 107, -184, 0, 1118, 1118, 0, -184, 107, 0, -34, 17, 0},
    };
};

}  // namespace

int32_t COptQualityPolyLine::PolyPhaseDownSampler(int16_t* in, int16_t* out, long component,
                                                  const FILTERBANK* bank, DF_FilterType_t kind) {
    // Kinds without a built-in kernel take the reference sampler, which checks the bank; this path
    // reads no bank taps.
    if (kind != DF_FILTER_1440_1920 && kind != DF_FILTER_960_1280 && kind != DF_FILTER_1280_1920)
        return CBaseQualityPolyLine::PolyPhaseDownSampler(in, out, component, bank, kind);
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || n <= 0) return kResampleBadArguments;
    // In-place quantising with no offset, as the reference down path does, so `in` ends up altered
    // the same way.
    polysimd::QuantiseLine(in, n, 0);
    if (kind == DF_FILTER_1280_1920) polysimd::Run<Down3To2, false>(in, n, out);
    else polysimd::Run<Down4To3, false>(in, n, out);
    return kResampleOk;
}

}  // namespace vog
