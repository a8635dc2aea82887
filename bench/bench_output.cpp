// Output formatter throughput on a 1920x1080 picture: one 120-macroblock
// row (16 lines) per iteration, reported as rows and pixels per second, for
// the SIMD 8-bit 4:2:2 and v210 classes and their reference classes and the
// YCbCr-to-ARGB classes; and one 1920-pixel planar line per iteration for
// the resampled road.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "sdk/codec/CodecDescriptions.h"
#include "threads/CpuDetect.h"

namespace {

using namespace vog;

constexpr uint16_t kWidth = 1920, kLines = 1080;
// kMBs is the macroblock count of one row, 1920 / 16 = 120, and each macroblock-row case passes it
// as the count of macroblocks to format.
constexpr uint32_t kMBs = kWidth / 16;

// Builds the parameter record shared by every case in this file: only dstRowBytes comes from the
// caller, and RunMBRow then overrides componentOrder. mbRows is 1080 / 16 + 1 = 68, because 67
// rows cover only 1072 lines and the last 8 lines need a 68th row.
FormatterInfo_t Info(uint32_t rowBytes) {
    FormatterInfo_t info;
    info.samplingMode = 1;
    info.pictureStructure = 1;
    info.componentOrder = 2;
    info.resolution = 1;
    info.lines = kLines;
    info.width = kWidth;
    info.mbColumns = kMBs;
    info.mbRows = kLines / 16 + 1;
    info.onePicture = 1;
    info.blockLayoutType = 7;
    info.colorSpace = 8;
    info.bitDepth = 8;
    info.dstRowBytes = rowBytes;
    return info;
}

// Smooth picture content with some noise, on the 14-bit scale.
std::vector<uint16_t> Row() {
    // A fixed seed means every run and every case formats exactly the same samples.
    std::mt19937 rng(11);
    // 512 samples per macroblock, so 61,440 for the row of 120.
    std::vector<uint16_t> v(kMBs * 512);
    // (i * 37) % 200 gives 0..199; adding 16 and up to 15 of noise gives 16..230; shifting left by
    // 6 gives at most 14,720, which stays below the 16,384 limit of the 14-bit scale.
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint16_t(((i * 37) % 200 + 16 + rng() % 16) << 6);
    return v;
}

// A null factory result means the class is not offered at this SIMD level, so the case is skipped
// instead of dereferencing null. order defaults to the 2 that Info sets, and the ARGB cases pass
// 4.
void RunMBRow(benchmark::State& state, const std::function<CDCTOutputFormatter*()>& make, uint32_t rowBytes,
              uint32_t order = 2) {
    std::unique_ptr<CDCTOutputFormatter> f(make());
    if (!f) {
        state.SkipWithError("formatter not available at this level");
        return;
    }
    auto info = Info(rowBytes);
    info.componentOrder = order;
    // The parameters must be set before the first extract call, and the rest of the loop relies on
    // them.
    f->OutputDataFormatSetParameters(&info);
    auto mb = Row();
    // Room for the 16 destination lines of one macroblock row, plus 64 spare bytes past the end.
    std::vector<uint8_t> out(size_t(rowBytes) * 16 + 64);
    OutPutFormattingStruct o;
    for (auto _ : state) {
        // Every iteration formats the same source row, macroblocks 0 up to 120, into the start of
        // out, so only the formatter's work is timed.
        f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, kMBs, &o);
        // DoNotOptimize and ClobberMemory stop the compiler from treating the writes to out as
        // dead and removing them.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One iteration is one macroblock row of 16 x 1920 = 30,720 pixels, so 1,000 iterations per
    // second report as 1,000 rows/s and 30.72 MP/s.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * 16 * kWidth / 1e6, benchmark::Counter::kIsRate);
}

// Times one line through the planar entry (start 0, count 1) with constant samples: 500 for luma
// and 512 for chroma. The same c buffer is passed as both chroma planes.
void RunPlanarLine(benchmark::State& state, const std::function<CDCTOutputFormatter*()>& make, uint32_t rowBytes) {
    std::unique_ptr<CDCTOutputFormatter> f(make());
    if (!f) {
        state.SkipWithError("formatter not available at this level");
        return;
    }
    auto info = Info(rowBytes);
    f->OutputDataFormatSetParameters(&info);
    // 1920 luma samples and 960 samples in each chroma plane.
    std::vector<uint16_t> y(kWidth, 500), c(kWidth / 2, 512);
    std::vector<uint8_t> out(rowBytes + 64);
    OutPutFormattingStruct o;
    for (auto _ : state) {
        f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()), reinterpret_cast<uint8_t*>(c.data()),
                                                reinterpret_cast<uint8_t*>(c.data()), out.data(), 0, 1, &o);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reads the processor's SIMD level each time a factory lambda runs.
int Level() { return GetSimdLevel(); }
// Two bytes per pixel: 3,840 bytes per line.
constexpr uint32_t kRow8 = 2 * kWidth;
// v210 packs 6 pixels into 16 bytes, so (1920 + 5) / 6 = 320 groups give 5,120 bytes per line.
constexpr uint32_t kRowV210 = 16 * ((kWidth + 5) / 6);

// Each Opt pair calls the same factory with its flag true (Clamped) and false (Unclamped).
void BM_Uchar_Opt_Clamped(benchmark::State& s) {
    RunMBRow(s, [] { return createOptDCTOutputFormatter_YUV_UCHAR(Level(), true); }, kRow8);
}
void BM_Uchar_Opt_Unclamped(benchmark::State& s) {
    RunMBRow(s, [] { return createOptDCTOutputFormatter_YUV_UCHAR(Level(), false); }, kRow8);
}
// The reference classes are built with new, so these cases cannot take the null-skip path.
void BM_Uchar_Reference(benchmark::State& s) {
    RunMBRow(s, [] { return new CBaseDCTOutputFormatter_YUV_UCHAR; }, kRow8);
}
void BM_V210_Opt_Clamped(benchmark::State& s) {
    RunMBRow(s, [] { return createOptDCTOutputFormatterYUV_V210(Level(), true); }, kRowV210);
}
void BM_V210_Opt_Unclamped(benchmark::State& s) {
    RunMBRow(s, [] { return createOptDCTOutputFormatterYUV_V210(Level(), false); }, kRowV210);
}
void BM_V210_Reference(benchmark::State& s) {
    RunMBRow(s, [] { return new CBaseDCTOutputFormatterYUV_V210; }, kRowV210);
}
void BM_Uchar10In_Opt(benchmark::State& s) {
    RunPlanarLine(s, [] { return createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(Level(), true); }, kRow8);
}
void BM_Uchar10In_Reference(benchmark::State& s) {
    RunPlanarLine(s, [] { return new CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn; }, kRow8);
}
void BM_V21010In_Opt(benchmark::State& s) {
    RunPlanarLine(s, [] { return createOptDCTOutputFormatterYUV_V210_10BitIn(Level(), true); }, kRowV210);
}
void BM_V21010In_Reference(benchmark::State& s) {
    RunPlanarLine(s, [] { return new CBaseDCTOutputFormatterYUV_V210_10BitIn; }, kRowV210);
}

// These registrations run during static initialisation; the cases run later, when main calls
// RunSpecifiedBenchmarks.
BENCHMARK(BM_Uchar_Opt_Clamped);
BENCHMARK(BM_Uchar_Opt_Unclamped);
BENCHMARK(BM_Uchar_Reference);
BENCHMARK(BM_V210_Opt_Clamped);
BENCHMARK(BM_V210_Opt_Unclamped);
BENCHMARK(BM_V210_Reference);
BENCHMARK(BM_Uchar10In_Opt);
BENCHMARK(BM_Uchar10In_Reference);
BENCHMARK(BM_V21010In_Opt);
BENCHMARK(BM_V21010In_Reference);

// YCbCr-coded macroblock rows into RGB (A R G B): the output stage of a
// 1238 decode into 8-bit and 16-bit ARGB.
void BM_Argb8_Opt_Unclamped(benchmark::State& s) {
    // The ARGB cases pass component order 4 and 4 bytes per pixel (7,680 per line), or 8 bytes per
    // pixel (15,360) for the 16-bit class. The 8-bit factory takes no level argument.
    RunMBRow(s, [] { return createOptDCTOutputFormatter_RGB_UCHAR(false); }, 4 * kWidth, 4);
}
void BM_Argb8_Opt_Clamped(benchmark::State& s) {
    RunMBRow(s, [] { return createOptDCTOutputFormatter_RGB_UCHAR(true); }, 4 * kWidth, 4);
}
void BM_Argb16_Opt_Clamped(benchmark::State& s) {
    RunMBRow(s, [] { return createOptDCTOutputFormatter_RGB_SHORT(Level(), true); }, 8 * kWidth, 4);
}
BENCHMARK(BM_Argb8_Opt_Unclamped);
BENCHMARK(BM_Argb8_Opt_Clamped);
BENCHMARK(BM_Argb16_Opt_Clamped);

}  // namespace
