// SIMD RGB output from 8-bit planes and from semi-planar data on a
// 1920-pixel line: 16 lines per iteration (the 4:2:0 paired plan for the
// planes, 4:2:2 for the semi-planar lines), reported as rows per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "threads/CpuDetect.h"

namespace {

using namespace vog;

constexpr uint16_t kWidth = 1920;
constexpr unsigned kLines = 16;

// semi chooses the semi-planar entry, which reads one chroma buffer. The planar entry instead
// receives c as its first chroma plane and c + 1920 as its second, both inside the same buffer.
void Run(benchmark::State& state, const std::function<CDCTOutputFormatter*()>& make, unsigned pixelBytes,
         bool semi) {
    std::unique_ptr<CDCTOutputFormatter> f(make());
    if (!f) {
        state.SkipWithError("formatter not available at this level");
        return;
    }
    FormatterInfo_t info;
    // The sampling mode is 1 for the semi-planar lines and 256 for the planes.
    info.samplingMode = semi ? 1 : 256;
    info.pictureStructure = 64;
    info.componentOrder = 8;
    info.resolution = 1;
    info.lines = 1080;
    info.width = kWidth;
    info.mbColumns = kWidth / 16;
    info.onePicture = 1;
    info.blockLayoutType = 7;
    info.colorSpace = 8;
    info.bitDepth = 8;
    info.dstRowBytes = kWidth * pixelBytes;
    f->OutputDataFormatSetParameters(&info);
    std::mt19937 rng(5);
    // Each buffer holds 2 x 1920 x 18 = 69,120 bytes, far more than 16 one-byte lines (30,720
    // bytes).
    std::vector<uint8_t> y(2 * kWidth * (kLines + 2)), c(2 * kWidth * (kLines + 2));
    // rng() % 220 + 16 keeps luma in 16..235, and the next line keeps chroma in 16..240.
    for (auto& b : y) b = uint8_t(16 + rng() % 220);
    for (auto& b : c) b = uint8_t(16 + rng() % 225);
    // Exactly 16 output lines, with no spare bytes after them.
    std::vector<uint8_t> out(size_t(kWidth) * pixelBytes * kLines);
    OutPutFormattingStruct o;
    o.rowSpacing = 1;
    for (auto _ : state) {
        if (semi) f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, kLines, &o);
        else f->ExtractInterleavedDataFromPlanarData(y.data(), c.data(), c.data() + kWidth, out.data(), 0, kLines, &o);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Unlike the macroblock-row files, where one iteration counts as one row, here each iteration
    // adds 16 to rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}

int Level() { return GetSimdLevel(); }

// The pixel size is 8 bytes for the SHORT, 10_6 and 2_14 classes and 4 for UCHAR.
void BM_RgbPlanes8_Short(benchmark::State& s) { Run(s, [] { return createOptDCTOutputFormatter_RGB_SHORT(Level(), true); }, 8, false); }
void BM_RgbPlanes8_Uchar(benchmark::State& s) { Run(s, [] { return createOptDCTOutputFormatter_RGB_UCHAR(true); }, 4, false); }
void BM_RgbPlanes8_10_6(benchmark::State& s) { Run(s, [] { return createOptDCTOutputFormatter_RGB_USHORT_10_6(Level(), true); }, 8, false); }
void BM_RgbPlanes8_2_14(benchmark::State& s) { Run(s, [] { return createOptOutputFormatter_RGB_USHORT_2_14(Level(), true); }, 8, false); }
void BM_RgbSemiPlanar8_Short(benchmark::State& s) { Run(s, [] { return createOptDCTOutputFormatter_RGB_SHORT(Level(), true); }, 8, true); }
void BM_RgbSemiPlanar8_Uchar(benchmark::State& s) { Run(s, [] { return createOptDCTOutputFormatter_RGB_UCHAR(true); }, 4, true); }
void BM_RgbSemiPlanar8_10_6(benchmark::State& s) { Run(s, [] { return createOptDCTOutputFormatter_RGB_USHORT_10_6(Level(), true); }, 8, true); }
void BM_RgbSemiPlanar8_2_14(benchmark::State& s) { Run(s, [] { return createOptOutputFormatter_RGB_USHORT_2_14(Level(), true); }, 8, true); }

BENCHMARK(BM_RgbPlanes8_Short);
BENCHMARK(BM_RgbPlanes8_Uchar);
BENCHMARK(BM_RgbPlanes8_10_6);
BENCHMARK(BM_RgbPlanes8_2_14);
BENCHMARK(BM_RgbSemiPlanar8_Short);
BENCHMARK(BM_RgbSemiPlanar8_Uchar);
BENCHMARK(BM_RgbSemiPlanar8_10_6);
BENCHMARK(BM_RgbSemiPlanar8_2_14);

}  // namespace
