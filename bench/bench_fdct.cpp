// Forward DCT throughput: one 1920-sample 4:2:2 macroblock row (120
// macroblocks of 8 blocks) per call, reported as macroblocks per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "encoder/MacroblockStatistics.h"
#include "threads/CpuDetect.h"
#include "transform/ForwardDCT.h"

namespace {

using namespace vog;

constexpr unsigned short kMacroblocks = 120;
constexpr uint32_t kBlocksPerMB = 8;

// Builds the transform for `depth`: 8 and 10 use the full-resolution IEEE factories with
// `reference` and `level`, and any other depth uses the 12-bit factory, which takes only `level`.
// Level 4 is skipped when the processor lacks SSE4.1, so static_init_cpu must run before the
// capabilities are read.
void BM_ForwardDCT(benchmark::State& state, int depth, bool reference, int level, _zelBool second) {
    static_init_cpu();
    if (level == 4 && (get_cpu_capabilities() & kCpuSSE41) == 0) {
        state.SkipWithError("no SSE4.1 on this processor");
        return;
    }
    // The unique_ptr owns the transform and deletes it on every return.
    std::unique_ptr<CForwardDCT> t(depth == 8    ? createOptFDCT_8Bit_FullRes_IEEE(reference, level)
                                   : depth == 10 ? createOptFDCT_10Bit_FullRes_IEEE(reference, level)
                                                 : createForwardDCT12Bit(level));
    DCTInfo_t info;
    info.scanOrder = 1;
    info.blocksPerMB = kBlocksPerMB;
    t->SetForwardDCTParameters(&info);
    // `second` picks the first or second 8-bit algorithm, as the registrations below pass it.
    t->SetForwardDCTFunc(second);

    // One call covers 64 words x 8 blocks x 120 macroblocks = 61440 words.
    const size_t words = size_t(64) * kBlocksPerMB * kMacroblocks;
    std::vector<short> in(words), out(words);
    // A fixed seed gives every run the same input.
    std::mt19937 rng(1);
    // Samples span the signed range of `depth` bits; for example, depth 10 gives -512..511.
    std::uniform_int_distribution<int> sample(-(1 << (depth - 1)), (1 << (depth - 1)) - 1);
    for (auto& s : in) s = short(sample(rng));

    for (auto _ : state) {
        // DoNotOptimize on the result, with ClobberMemory, keeps the transform and its output
        // writes from being removed.
        benchmark::DoNotOptimize(t->ForwardDCT(in.data(), out.data(), kMacroblocks, nullptr, nullptr));
        benchmark::ClobberMemory();
    }
    // Items are macroblocks, so the reported rate is macroblocks per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kMacroblocks);
}

// (bit depth, reference, SIMD level, second 8-bit algorithm)
BENCHMARK_CAPTURE(BM_ForwardDCT, 8bit_second_reference, 8, true, 0, 1);
BENCHMARK_CAPTURE(BM_ForwardDCT, 8bit_second_level3, 8, false, 3, 1);
BENCHMARK_CAPTURE(BM_ForwardDCT, 8bit_second_level4, 8, false, 4, 1);
BENCHMARK_CAPTURE(BM_ForwardDCT, 8bit_first_reference, 8, true, 0, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 8bit_first_level3, 8, false, 3, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 8bit_first_level4, 8, false, 4, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 10bit_reference, 10, true, 0, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 10bit_level3, 10, false, 3, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 10bit_level4, 10, false, 4, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 12bit_level3, 12, false, 3, 0);
BENCHMARK_CAPTURE(BM_ForwardDCT, 12bit_level4, 12, false, 4, 0);

// Statistics of one 4:2:2 row of transformed macroblocks whose coefficients
// fall off with frequency: `detail` scales the spread (1 is about a
// photograph's, whose weighted magnitudes mostly stay below 16).
void BM_MeasureMacroblockRow(benchmark::State& state, bool simd, int detail) {
    const size_t words = size_t(64) * kBlocksPerMB * kMacroblocks;
    std::vector<short> coefs(words);
    std::mt19937 rng(1);
    for (size_t i = 0; i < words; ++i) {
        // The spread shrinks with position in the block. With detail 1, position 0 gets 24,
        // position 23 gets 1, and later positions get 0. With detail 25, position 0 gets 600 and
        // position 63 gets 9.
        const int spread = detail * 24 / (1 + int(i % 64));
        coefs[i] = short(std::uniform_int_distribution<int>(-spread, spread)(rng));
    }
    std::vector<uint32_t> reciprocals(64);
    // Weights fall with position: entry 0 is 65536 and entry 63 is 262144/19 = 13797. Luma and
    // chroma share this table.
    for (int i = 0; i < 64; ++i) reciprocals[size_t(i)] = uint32_t(65536 * 4 / (4 + i / 4));
    // 4095 DC code lengths, all 5, are centred at index 2047, so offsets -2047..2047 from
    // p.dcCodes are in range.
    std::vector<uint32_t> dcCodes(2 * 2047 + 1, 5);
    RowMeasureParams p;
    p.lumaReciprocals = reciprocals.data();
    p.chromaReciprocals = reciprocals.data();
    p.dcCodes = dcCodes.data() + 2047;
    std::vector<uint16_t> stats(size_t(kMacroblocks) * kStatClasses), dcBits(kMacroblocks);
    for (auto _ : state) {
        // Both roads measure the same coefficients, so their times compare directly.
        if (simd)
            MeasureMacroblockRow_SSE2(coefs.data(), kMacroblocks, p, stats.data(), dcBits.data());
        else
            MeasureMacroblockRow(coefs.data(), kMacroblocks, p, stats.data(), dcBits.data());
        benchmark::DoNotOptimize(stats.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMacroblocks);
}
BENCHMARK_CAPTURE(BM_MeasureMacroblockRow, scalar, false, 1);
BENCHMARK_CAPTURE(BM_MeasureMacroblockRow, sse2, true, 1);
BENCHMARK_CAPTURE(BM_MeasureMacroblockRow, sse2_detailed, true, 25);

}  // namespace
