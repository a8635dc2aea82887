// Output formatters writing whole 1920x1080 frames: per iteration, the 68
// macroblock rows of a frame (one row of decoded samples, reused) into a
// frame-sized client buffer, as the decoder's rows do. Unlike the one-row
// figures of bench_output, whose few lines stay in the caches, these include
// the cost of getting megabytes of client lines to memory: the output stage
// of a one-thread decode into 10.6 4:2:2, the split 10-bit layout, and (RGB-
// coded) 8-bit ARGB and 12.4 RGB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_12_4.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "sdk/codec/CodecDescriptions.h"
#include "threads/CpuDetect.h"

namespace {

using namespace vog;

constexpr uint16_t kWidth = 1920, kLines = 1080;
constexpr uint32_t kMBs = kWidth / 16, kRows = (kLines + 15) / 16;

struct FrameCase {
    std::function<CDCTOutputFormatter*()> make;
    uint32_t samplingMode;   // 1: 4:2:2 macroblocks, 4: RGB-coded 4:4:4
    uint32_t order;
    uint32_t rowBytes;       // of the (image) lines
    bool split = false;      // the split 10-bit layout: a low-bit plane before the image
};

void RunFrame(benchmark::State& state, const FrameCase& c) {
    std::unique_ptr<CDCTOutputFormatter> f(c.make());
    if (!f) {
        state.SkipWithError("formatter not available at this level");
        return;
    }
    FormatterInfo_t info;
    info.samplingMode = c.samplingMode;
    info.pictureStructure = c.samplingMode == 4 ? 64 : 1;
    info.componentOrder = c.order;
    info.resolution = 1;
    info.lines = kLines;
    info.width = kWidth;
    info.mbColumns = kMBs;
    info.mbRows = kRows;
    info.paddingLines = uint16_t(kRows * 16 - kLines);
    info.onePicture = 1;
    info.blockLayoutType = 7;
    info.colorSpace = 8;
    info.bitDepth = c.samplingMode == 4 ? 12 : 10;
    info.dstRowBytes = c.rowBytes;
    f->OutputDataFormatSetParameters(&info);
    // Smooth content with some noise on the 14-bit scale, as the inverse
    // transforms leave it (multiples of 16).
    std::mt19937 rng(11);
    std::vector<uint16_t> mb(size_t(kMBs) * (c.samplingMode == 4 ? 768 : 512));
    for (size_t i = 0; i < mb.size(); ++i) mb[i] = uint16_t((((i * 37) % 900) + 40 + rng() % 32) << 4);
    const size_t imageBytes = size_t(c.rowBytes) * kLines, planeBytes = c.split ? imageBytes / 4 : 0;
    std::vector<uint8_t> frame(planeBytes + imageBytes + 64);
    uint8_t* base = frame.data() + (16 - reinterpret_cast<uintptr_t>(frame.data()) % 16) % 16;
    uint8_t* src = reinterpret_cast<uint8_t*>(mb.data());
    OutPutFormattingStruct o;
    for (auto _ : state) {
        for (uint32_t r = 0; r < kRows; ++r) {
            const size_t offset = size_t(r) * 16 * c.rowBytes;
            o.lastRowPartial = r + 1 == kRows && kLines % 16 != 0 ? 1 : 0;
            if (c.split) {
                o.lowBitsPlane = base + offset / 4;
                o.highBitsImage = base + planeBytes + offset;
            }
            f->ExtractInterleavedDataFromMBData(src, base + planeBytes + offset, 0, kMBs, &o);
        }
        benchmark::DoNotOptimize(base);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/frame"] = double(planeBytes + imageBytes) / 1e6;
}

int Level() { return GetSimdLevel(); }

void BM_OutputFrame_Yuv10_6(benchmark::State& s) {
    RunFrame(s, {[] { return createOptDCTOutputFormatterYUV_USHORT_10_6(Level(), true); }, 1, 2, 4 * kWidth});
}
void BM_OutputFrame_Split2_8(benchmark::State& s) {
    RunFrame(s, {[] { return createOptOutputFormatter_YUV_10Bit_2_8(Level(), true); }, 1, 2, 2 * kWidth, true});
}
void BM_OutputFrame_RgbCoded_ARGB8(benchmark::State& s) {
    RunFrame(s, {[] { return createOptDCTRGBOutputFormatter_RGB_UCHAR(true); }, 4, 4, 4 * kWidth});
}
void BM_OutputFrame_RgbCoded_ARGB12_4(benchmark::State& s) {
    RunFrame(s, {[] { return createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(Level(), true); }, 4, 4, 8 * kWidth});
}

// The level-3 (SSE2) classes of the same layouts, which must not lose speed
// to level-4 work.
void BM_OutputFrame_Split2_8_Level3(benchmark::State& s) {
    RunFrame(s, {[] { return createOptOutputFormatter_YUV_10Bit_2_8(3, true); }, 1, 2, 2 * kWidth, true});
}
void BM_OutputFrame_RgbCoded_ARGB12_4_Level3(benchmark::State& s) {
    RunFrame(s, {[] { return createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(3, true); }, 4, 4, 8 * kWidth});
}

BENCHMARK(BM_OutputFrame_Yuv10_6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputFrame_Split2_8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputFrame_RgbCoded_ARGB8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputFrame_RgbCoded_ARGB12_4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputFrame_Split2_8_Level3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutputFrame_RgbCoded_ARGB12_4_Level3)->Unit(benchmark::kMicrosecond);

}  // namespace
