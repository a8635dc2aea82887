// The 8- and 10-bit forward transforms alone on the blocks of a real
// picture, the way the encoder's first stage calls them for 1238 and 1235:
// one in-place call per 4:2:2 macroblock row of level-shifted samples. The
// photograph (or the generated picture when it is absent) is converted once
// to Y'CbCr; each row is copied into one buffer and only the transform is
// timed.
// Reported as time per frame and blocks per second.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "threads/CpuDetect.h"
#include "transform/ForwardDCT.h"

namespace {

constexpr uint32_t kWidth = 1920, kHeight = 1080, kBlocksPerMB = 8;
constexpr uint32_t kMBPerRow = kWidth / 16, kRows = (kHeight + 15) / 16;

// Studio-range levels of one bit depth and the shift the input formatters
// take off before the transform.
struct StudioLevels {
    double black, lumaRange, chromaMid, chromaRange;
    long lowest, highest;
    int16_t shift;
};
constexpr StudioLevels kLevels8{16, 219, 128, 224, 0, 255, 128};
// The 10-bit formatters give samples in [-512, 511] (v210 and 16-bit 4:2:2).
constexpr StudioLevels kLevels10{64, 876, 512, 896, 4, 1019, 512};

// Level-shifted samples of every macroblock row: four luma blocks (the
// 16x16 square in quarters), then two Cb and two Cr blocks (8x16, upper and
// lower half).
std::vector<int16_t> MakePhotoBlocks(const StudioLevels& lv) {
    std::vector<uint8_t> rgb = vogbench::LoadPhoto(kWidth, kHeight);
    auto sample = [&rgb](uint32_t x, uint32_t y, int c) -> double {
        y = std::min(y, kHeight - 1);
        if (rgb.empty()) return 0.5 + 0.4 * std::sin(0.013 * x * (c + 1) + 0.021 * y);
        return rgb[(size_t(y) * kWidth + x) * 3 + size_t(c)] / 255.0;
    };
    // BT.709 Y'CbCr, chroma of each pixel pair averaged.
    auto ycc = [&](uint32_t x, uint32_t y, int component) {
        const double r = sample(x, y, 0), g = sample(x, y, 1), b = sample(x, y, 2);
        const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const double v = component == 0 ? lv.black + lv.lumaRange * luma
                         : component == 1 ? lv.chromaMid + lv.chromaRange * 0.5 * (b - luma) / (1 - 0.0722)
                                          : lv.chromaMid + lv.chromaRange * 0.5 * (r - luma) / (1 - 0.2126);
        return std::clamp(std::lround(v), lv.lowest, lv.highest);
    };
    std::vector<int16_t> out(size_t(kRows) * kMBPerRow * kBlocksPerMB * 64);
    int16_t* o = out.data();
    for (uint32_t row = 0; row < kRows; ++row) {
        for (uint32_t mb = 0; mb < kMBPerRow; ++mb) {
            const uint32_t x0 = 16 * mb, y0 = 16 * row;
            for (int block = 0; block < 8; ++block) {
                for (uint32_t i = 0; i < 64; ++i) {
                    const uint32_t bx = i % 8, by = i / 8;
                    long v;
                    if (block < 4) {
                        v = ycc(x0 + 8 * (block % 2) + bx, y0 + 8 * (block / 2) + by, 0);
                    } else {
                        const uint32_t cx = x0 + 2 * bx, cy = y0 + 8 * ((block - 4) % 2) + by;
                        const int component = block < 6 ? 1 : 2;
                        v = (ycc(cx, cy, component) + ycc(cx + 1, cy, component) + 1) / 2;
                    }
                    *o++ = int16_t(v - lv.shift);
                }
            }
        }
    }
    return out;
}

template <int Bits>
const std::vector<int16_t>& PhotoBlocks() {
    static const std::vector<int16_t> blocks = MakePhotoBlocks(Bits == 8 ? kLevels8 : kLevels10);
    return blocks;
}

template <int Bits>
void BM_FDCTPhoto(benchmark::State& state) {
    const int level = int(state.range(0));
    const std::vector<int16_t>& photo = PhotoBlocks<Bits>();
    std::unique_ptr<vog::CForwardDCT> t(Bits == 8 ? vog::createOptFDCT_8Bit_FullRes_IEEE(false, level)
                                                  : vog::createOptFDCT_10Bit_FullRes_IEEE(false, level));
    DCTInfo_t info;
    info.scanOrder = 1;
    info.blocksPerMB = kBlocksPerMB;
    t->SetForwardDCTParameters(&info);
    if (Bits == 8) t->SetForwardDCTFunc(1);
    const size_t rowWords = size_t(kMBPerRow) * kBlocksPerMB * 64;
    std::vector<int16_t> row(rowWords);
    for (auto _ : state) {
        double seconds = 0;
        for (uint32_t r = 0; r < kRows; ++r) {
            std::memcpy(row.data(), photo.data() + rowWords * r, rowWords * sizeof(int16_t));
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(t->ForwardDCT(row.data(), row.data(), uint16_t(kMBPerRow), nullptr, nullptr));
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
    }
    const double blocks = double(kRows) * kMBPerRow * kBlocksPerMB;
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()) * blocks, benchmark::Counter::kIsRate);
}

const bool kRegistered = vogbench::RegisterPerSimdLevel("BM_FDCT8Photo", BM_FDCTPhoto<8>) &&
                         vogbench::RegisterPerSimdLevel("BM_FDCT10Photo", BM_FDCTPhoto<10>);

}  // namespace
