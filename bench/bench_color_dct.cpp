// DCT-domain colour transform throughput: one 1920-sample row of RGB-coded
// 4:4:4 macroblocks (120 macroblocks of 12 blocks) per call, reported as
// macroblocks per second. The SIMD forward form is one SSE2 form for levels 3
// and 4; the inverse has an SSE4.1 form at level 4.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"

namespace {

using namespace vog;

constexpr unsigned short kMacroblocks = 120;

// level: 0 the reference, 3 or 4 the SIMD form.
void BM_ColorDCT(benchmark::State& state, int level, bool forward) {
    std::unique_ptr<ColorConversionDCT> form;
    if (level != 0)
        form.reset(new OptColorConversionDCT(level));
    else
        form.reset(new BaseColorConversionDCT);
    std::vector<short> in(kMacroblocks * dctcolor::kCoefficientsPerMB), out(in.size());
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> coefficient(-2048, 2047);
    for (auto& c : in) c = short(coefficient(rng));
    std::vector<_zelBool> flags(kMacroblocks, 1);

    for (auto _ : state) {
        if (forward)
            form->RGB2YCbCr_enc(in.data(), out.data(), kMacroblocks, flags.data());
        else
            form->YCbCr2RGB_dec(in.data(), out.data(), kMacroblocks, flags.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMacroblocks);
}

// (level, forward)
BENCHMARK_CAPTURE(BM_ColorDCT, forward_reference, 0, true);
BENCHMARK_CAPTURE(BM_ColorDCT, forward_simd_levels3and4, 3, true);
BENCHMARK_CAPTURE(BM_ColorDCT, inverse_reference, 0, false);
BENCHMARK_CAPTURE(BM_ColorDCT, inverse_simd_levels3and4, 3, false);
BENCHMARK_CAPTURE(BM_ColorDCT, inverse_simd_level4, 4, false);

}  // namespace

namespace {

// The inverse in place, as the decoder calls it (the row's coefficients are
// both read and written), at level 4.
void BM_ColorDCTInverseInPlace(benchmark::State& state) {
    OptColorConversionDCT form(4);
    std::vector<short> row(kMacroblocks * dctcolor::kCoefficientsPerMB);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> coefficient(-2048, 2047);
    for (auto& c : row) c = short(coefficient(rng));
    std::vector<_zelBool> flags(kMacroblocks, 1);
    // The values drift towards the clamp from call to call; the transform
    // has no branch on them, so its time does not.
    for (auto _ : state) {
        form.YCbCr2RGB_dec(row.data(), row.data(), kMacroblocks, flags.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMacroblocks);
}
BENCHMARK(BM_ColorDCTInverseInPlace);

}  // namespace
