// Inverse DCT throughput: one 1920-wide macroblock row of 4:2:2 blocks per
// iteration, reported as macroblocks per second, for every family at every
// output resolution, reference and SIMD classes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sdk/codec/CodecDescriptions.h"
#include "threads/CpuDetect.h"
#include "transform/InverseDCT.h"

namespace {

using vog::CInverseDCT;

constexpr int kMacroblocks = 120;  // 1920 / 16
constexpr int kBlocks = 8 * kMacroblocks;
const uint8_t kTypes[8] = {1, 1, 1, 1, 2, 2, 3, 3};

// Coefficients like those of decoded pictures: a DC term and a few low
// frequencies per block, in the decoder's layout.
std::vector<int16_t> PictureCoefficients(int range) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(-range, range), count(0, 8), low(0, 3);
    const int rev[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::vector<int16_t> c(64 * kBlocks, 0);
    for (int b = 0; b < kBlocks; ++b) {
        int16_t* block = c.data() + 64 * b;
        block[0] = int16_t(value(rng));
        for (int k = count(rng); k > 0; --k) {
            const int u = low(rng), v = low(rng);
            block[8 * rev[u] + rev[v]] = int16_t(value(rng) / (1 + u + v));
        }
    }
    return c;
}

void RunTransform(benchmark::State& state, const std::function<CInverseDCT*()>& make, uint32_t resolution, int range) {
    std::unique_ptr<CInverseDCT> t(make());
    if (!t) {
        state.SkipWithError("transform not available");
        return;
    }
    DCTInfo_t info;
    info.scanOrder = 1;
    info.fieldLayout = DF_FIELDS_INTERLEAVED;
    info.resolution = resolution;
    info.linesPerMB = 16;
    info.planeWidth = 1920;
    info.blocksPerMB = 8;
    info.coefficientClamp = 1;
    t->SetInverseDCTParameters(&info);

    const std::vector<int16_t> in = PictureCoefficients(range);
    std::vector<int16_t> out(in.size());
    vog::IDCTStruct placement;
    for (auto _ : state) {
        const int32_t status = t->InverseDCT(const_cast<int16_t*>(in.data()), out.data(), kBlocks, kTypes, &placement);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMacroblocks);
}

void Register(const std::string& name, std::function<CInverseDCT*()> make, uint32_t resolution, int range) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { RunTransform(s, make, resolution, range); });
}

// Registered at load, once the processor is known, so level 4 appears only
// where it can run.
const bool kRegistered = [] {
    vog::static_init_cpu();
    std::vector<long> levels;
    if (vog::GetSimdLevel() >= 3) levels.push_back(3);
    if (vog::GetSimdLevel() >= 4) levels.push_back(4);
    const std::pair<const char*, uint32_t> resolutions[] = {{"full", 1}, {"half", 2}, {"quarter", 4}};
    for (const auto& r : resolutions) {
        const DF_Resolution_t res = DF_Resolution_t(r.second);
        const std::string suffix = std::string("/") + r.first;
        Register("IDCT_8Bit/reference" + suffix, [=] { return vog::createIDCT_8Bit_IEEE(true, res); }, r.second, 1023);
        // The full-resolution SIMD class picks its build from the capability
        // word when it is made; the reduced one is SSE2 at both levels.
        if (r.second == 1) {
            for (long level : levels)
                Register("IDCT_8Bit/simd/level" + std::to_string(level) + suffix,
                         [=] {
                             const uint32_t saved = vog::set_cpu_capabilities_for_test(
                                 level == 4 ? vog::get_cpu_capabilities() : vog::kCpuSSE2 | vog::kCpuSSE3);
                             CInverseDCT* t = vog::createIDCT_8Bit_IEEE(false, res);
                             vog::set_cpu_capabilities_for_test(saved);
                             return t;
                         },
                         r.second, 1023);
        } else {
            Register("IDCT_8Bit/simd" + suffix, [=] { return vog::createIDCT_8Bit_IEEE(false, res); }, r.second, 1023);
        }
        Register("IDCT_10Bit/reference" + suffix, [=] { return vog::createIDCT_10Bit_IEEE(true, res, 0); }, r.second,
                 4095);
        for (long level : levels) {
            const std::string l = "/level" + std::to_string(level);
            Register("IDCT_10Bit/simd" + l + suffix, [=] { return vog::createIDCT_10Bit_IEEE(false, res, level); },
                     r.second, 4095);
            Register("IDCT_12Bit/simd" + l + suffix, [=] { return vog::createInverseDCT12Bit(res, level); }, r.second,
                     16383);
        }
    }
    return true;
}();

}  // namespace
