// The 8-bit forward transform alone on the blocks of a real picture, the
// way the encoder's first stage calls it for 1238: one in-place call per
// 4:2:2 macroblock row of level-shifted samples. The photograph (or the
// generated picture when it is absent) is converted once to 8-bit Y'CbCr;
// each row is copied into one buffer and only the transform is timed.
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

// Level-shifted 8-bit samples of every macroblock row: four luma blocks
// (the 16x16 square in quarters), then two Cb and two Cr blocks (8x16,
// upper and lower half).
const std::vector<int16_t>& PhotoBlocks() {
    static const std::vector<int16_t> blocks = [] {
        std::vector<uint8_t> rgb = vogbench::LoadPhoto(kWidth, kHeight);
        auto sample = [&rgb](uint32_t x, uint32_t y, int c) -> double {
            y = std::min(y, kHeight - 1);
            if (rgb.empty()) return 0.5 + 0.4 * std::sin(0.013 * x * (c + 1) + 0.021 * y);
            return rgb[(size_t(y) * kWidth + x) * 3 + size_t(c)] / 255.0;
        };
        // Studio-range BT.709 Y'CbCr, chroma of each pixel pair averaged.
        auto ycc = [&](uint32_t x, uint32_t y, int component) {
            const double r = sample(x, y, 0), g = sample(x, y, 1), b = sample(x, y, 2);
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double v = component == 0 ? 16 + 219 * luma
                             : component == 1 ? 128 + 224 * 0.5 * (b - luma) / (1 - 0.0722)
                                              : 128 + 224 * 0.5 * (r - luma) / (1 - 0.2126);
            return std::clamp(std::lround(v), 0L, 255L);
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
                        *o++ = int16_t(v - 128);
                    }
                }
            }
        }
        return out;
    }();
    return blocks;
}

void BM_FDCT8Photo(benchmark::State& state) {
    const int level = int(state.range(0));
    const std::vector<int16_t>& photo = PhotoBlocks();
    std::unique_ptr<vog::CForwardDCT> t(vog::createOptFDCT_8Bit_FullRes_IEEE(false, level));
    DCTInfo_t info;
    info.scanOrder = 1;
    info.blocksPerMB = kBlocksPerMB;
    t->SetForwardDCTParameters(&info);
    t->SetForwardDCTFunc(1);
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

const bool kRegistered = vogbench::RegisterPerSimdLevel("BM_FDCT8Photo", BM_FDCT8Photo);

}  // namespace

// ---- 10 bits --------------------------------------------------------------
// The same picture as 10-bit studio levels shifted by 512, as the v210 and
// 16-bit 4:2:2 input formatters give them to the 10-bit transform (samples
// in [-512, 511]); the same call pattern and timing as above.
namespace {

const std::vector<int16_t>& PhotoBlocks10() {
    static const std::vector<int16_t> blocks = [] {
        std::vector<uint8_t> rgb = vogbench::LoadPhoto(kWidth, kHeight);
        auto sample = [&rgb](uint32_t x, uint32_t y, int c) -> double {
            y = std::min(y, kHeight - 1);
            if (rgb.empty()) return 0.5 + 0.4 * std::sin(0.013 * x * (c + 1) + 0.021 * y);
            return rgb[(size_t(y) * kWidth + x) * 3 + size_t(c)] / 255.0;
        };
        auto ycc = [&](uint32_t x, uint32_t y, int component) {
            const double r = sample(x, y, 0), g = sample(x, y, 1), b = sample(x, y, 2);
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double v = component == 0 ? 64 + 876 * luma
                             : component == 1 ? 512 + 896 * 0.5 * (b - luma) / (1 - 0.0722)
                                              : 512 + 896 * 0.5 * (r - luma) / (1 - 0.2126);
            return std::clamp(std::lround(v), 4L, 1019L);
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
                        *o++ = int16_t(v - 512);
                    }
                }
            }
        }
        return out;
    }();
    return blocks;
}

void BM_FDCT10Photo(benchmark::State& state) {
    const int level = int(state.range(0));
    const std::vector<int16_t>& photo = PhotoBlocks10();
    std::unique_ptr<vog::CForwardDCT> t(vog::createOptFDCT_10Bit_FullRes_IEEE(false, level));
    DCTInfo_t info;
    info.scanOrder = 1;
    info.blocksPerMB = kBlocksPerMB;
    t->SetForwardDCTParameters(&info);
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

const bool kRegistered10 = vogbench::RegisterPerSimdLevel("BM_FDCT10Photo", BM_FDCT10Photo);

}  // namespace
