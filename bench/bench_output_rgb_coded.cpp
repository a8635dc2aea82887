// Output of RGB-coded streams into RGB layouts: one 120-macroblock row of a
// 1920-pixel picture (16 lines) per iteration, as rows and pixels per
// second, for the SIMD classes at this processor's level (macroblock and
// width entries) and the 8-bit reference class. Sets the output stage of a
// 1270 decode beside the whole-frame figures of bench_decode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTRGBOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_12_4.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "sdk/codec/CodecDescriptions.h"
#include "threads/CpuDetect.h"

namespace {

using namespace vog;

constexpr uint16_t kWidth = 1920;
constexpr uint32_t kMBs = kWidth / 16;

// widthEntry chooses the entry point. The width entry receives the pixel count, 1920, while the
// macroblock entry receives the range 0 to 120. Both write into the same 16-line buffer, so the
// two can be compared directly.
void RunRow(benchmark::State& state, const std::function<CDCTOutputFormatter*()>& make, uint32_t bytesPerPixel,
            bool widthEntry) {
    std::unique_ptr<CDCTOutputFormatter> f(make());
    if (!f) {
        state.SkipWithError("formatter not available at this level");
        return;
    }
    FormatterInfo_t info;
    info.samplingMode = 4;
    info.pictureStructure = 64;
    info.componentOrder = 4;
    info.resolution = 1;
    // Here lines is the full macroblock height: 68 rows x 16 = 1088.
    info.lines = 1088;
    info.width = kWidth;
    info.mbColumns = kMBs;
    info.mbRows = 68;
    info.onePicture = 1;
    info.blockLayoutType = 7;
    info.bitDepth = 12;
    // 7,680 bytes per line at 4 bytes per pixel, and 15,360 at 8.
    info.dstRowBytes = kWidth * bytesPerPixel;
    f->OutputDataFormatSetParameters(&info);
    std::mt19937 rng(11);
    // 768 samples per macroblock, so 92,160 for the row.
    std::vector<uint16_t> mb(kMBs * 768);
    // (i * 37) % 3000 plus up to 63 of noise stays at or below 3,062; shifted left by 2, the
    // largest value is 12,248.
    for (size_t i = 0; i < mb.size(); ++i) mb[i] = uint16_t((((i * 37) % 3000) + rng() % 64) << 2);
    // Sixteen destination lines plus 64 spare bytes.
    std::vector<uint8_t> out(size_t(info.dstRowBytes) * 16 + 64);
    OutPutFormattingStruct o;
    uint8_t* src = reinterpret_cast<uint8_t*>(mb.data());
    for (auto _ : state) {
        if (widthEntry) f->ExtractInterleavedDataFromMBData2(src, out.data(), kWidth, &o);
        else f->ExtractInterleavedDataFromMBData(src, out.data(), 0, kMBs, &o);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // As in bench_output, one iteration counts as one row of 30,720 pixels.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * 16 * kWidth / 1e6, benchmark::Counter::kIsRate);
}

void BM_RgbCoded_ARGB8_Opt(benchmark::State& s) {
    RunRow(s, [] { return createOptDCTRGBOutputFormatter_RGB_UCHAR(true); }, 4, false);
}
void BM_RgbCoded_ARGB8_Opt_WidthEntry(benchmark::State& s) {
    RunRow(s, [] { return createOptDCTRGBOutputFormatter_RGB_UCHAR(true); }, 4, true);
}
// The reference class is timed only through the macroblock entry.
void BM_RgbCoded_ARGB8_Reference(benchmark::State& s) {
    RunRow(s, [] { return new CBaseDCTRGBOutputFormatter_RGB_UCHAR; }, 4, false);
}
void BM_RgbCoded_ARGB12_4_Opt(benchmark::State& s) {
    RunRow(s, [] { return createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(GetSimdLevel(), true); }, 8, false);
}
void BM_RgbCoded_ARGB12_4_Opt_WidthEntry(benchmark::State& s) {
    RunRow(s, [] { return createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(GetSimdLevel(), true); }, 8, true);
}

BENCHMARK(BM_RgbCoded_ARGB8_Opt);
BENCHMARK(BM_RgbCoded_ARGB8_Opt_WidthEntry);
BENCHMARK(BM_RgbCoded_ARGB8_Reference);
BENCHMARK(BM_RgbCoded_ARGB12_4_Opt);
BENCHMARK(BM_RgbCoded_ARGB12_4_Opt_WidthEntry);

}  // namespace
