// Thin-raster resampler throughput, reported as lines per second: each
// 16-bit sampler on a luma line of its raster, the draft resampler's rows
// (three planes per line, formatter call included), the four-tap 3:2
// sampler and the 8-bit samplers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "resample/DraftPolyLine.h"
#include "resample/QualityPolyLine.h"

namespace {

using namespace vog;

// For kind 2 the draft factors are 3 up and 2 down; for any other kind they are 4 and 3. These
// match the cases below: 640 to 960 is 3:2 (kind 2), while 720 to 960 and 480 to 640 are 4:3.
ICodecResampleData_t Record(bool up, int32_t in, int32_t out, int32_t kind, int32_t resolution, int32_t lines) {
    ICodecResampleData_t r;
    r.upsample = up ? 1 : 0;
    r.inputWidth = in;
    r.outputWidth = out;
    r.filterType = kind;
    r.resolution = resolution;
    r.planeLines = lines;
    r.componentType = 1;
    r.colorSpace = 8;
    r.fieldOrder = 64;
    r.onePicture = 1;
    r.offsetInput = 1;
    r.draftUpFactor = kind == 2 ? 3 : 4;
    r.draftDownFactor = kind == 2 ? 2 : 3;
    r.draftScale = 2048;
    r.draftTaps = 8;
    return r;
}

// Fixed seed 11 and a uniform draw over lo..hi, both ends included, so every case with the same n
// and range gets the same line.
std::vector<int16_t> RandomLine(long n, int lo, int hi) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> v(lo, hi);
    std::vector<int16_t> line(static_cast<size_t>(n));
    for (auto& s : line) s = int16_t(v(rng));
    return line;
}

// One luma line per iteration; the input is restored from a copy each time
// because the samplers quantise it in place.
void Sixteen(benchmark::State& state, CBaseQualityPolyLine* r, bool up, int32_t in, int32_t out, int32_t kind) {
    // The sampler is owned here, so the one created inside the registration lambda is deleted when
    // the case ends.
    std::unique_ptr<CBaseQualityPolyLine> owned(r);
    ICodecResampleData_t d = Record(up, in, out, kind, 1, 16);
    r->SetResamplerParameters(&d);
    // Upsampling input is drawn from 0..1023 and downsampling input from -512..511.
    const std::vector<int16_t> source = up ? RandomLine(in, 0, 1023) : RandomLine(in, -512, 511);
    std::vector<int16_t> line(source.size()), result(size_t(out) + 8);
    for (auto _ : state) {
        // The copy runs inside the timed loop, so its cost is part of every figure.
        std::copy(source.begin(), source.end(), line.begin());
        // Bank 1 supplies the filter for each direction, and kind is passed on as the filter type.
        if (up) r->PolyPhaseUpSampler(line.data(), result.data(), 1, r->UpBank(1), DF_FilterType_t(kind));
        else r->PolyPhaseDownSampler(line.data(), result.data(), 1, r->DownBank(1), DF_FilterType_t(kind));
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Overrides only the planar entry. It does no pixel work and keeps y alive through DoNotOptimize,
// so the draft figures include the cost of the formatter call but not of writing output.
class NullFormatter : public CDCTOutputFormatter {
public:
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t*, uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                 OutPutFormattingStruct*) override {
        benchmark::DoNotOptimize(y);
        return 0;
    }
};

// A macroblock row of a half-resolution picture (16 lines) per iteration.
void Draft(benchmark::State& state, CBaseDraftPolyLine* r, int32_t kind, int32_t in, int32_t out) {
    std::unique_ptr<CBaseDraftPolyLine> owned(r);
    const int32_t lines = 16;
    // Draft cases always upsample and pass 2 as the resolution.
    ICodecResampleData_t d = Record(true, in, out, kind, 2, lines);
    r->SetResamplerParameters(&d);
    // 2 x in x 16 bytes of random data, for example 23,040 bytes for the 720-sample row.
    std::vector<uint8_t> block(size_t(2 * in * lines));
    std::mt19937 rng(5);
    for (auto& b : block) b = uint8_t(rng());
    // A 16-byte destination, which NullFormatter never writes to.
    std::vector<uint8_t> client(16);
    NullFormatter fmt;
    FilterStruct rows;
    rows.rowCount = lines;
    rows.destBase = client.data();
    for (auto _ : state) {
        const int32_t status = r->Resample(reinterpret_cast<int16_t*>(block.data()), nullptr, &fmt, &rows);
        benchmark::DoNotOptimize(status);
    }
    // Each iteration counts the 16 lines of the row as items.
    state.SetItemsProcessed(int64_t(state.iterations()) * lines);
}

// Uses the optimised class directly, without SetResamplerParameters and without a filter bank.
// line (1440 bytes) and out (960 bytes) are byte buffers passed as int16_t pointers.
void FourTap(benchmark::State& state) {
    COptiDraftPolyLine r;
    std::vector<uint8_t> line(1440), out(960);
    std::mt19937 rng(3);
    for (auto& b : line) b = uint8_t(rng());
    for (auto _ : state) {
        r.PolyPhaseDownSampler_3To2_FourTap(reinterpret_cast<int16_t*>(line.data()),
                                            reinterpret_cast<int16_t*>(out.data()), 1, nullptr, DF_FILTER_1440_1920);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The 8-bit samplers on a 1440-sample line (the 4:1 ones on 1280 / 320).
void Eight(benchmark::State& state, int which, bool simd) {
    // simd chooses the optimised or the reference class, and both are timed through the same
    // calls.
    std::unique_ptr<CBaseQualityPolyLine> owned(simd ? new COptQualityPolyLine : new CBaseQualityPolyLine);
    CBaseQualityPolyLine& r = *owned;
    // which 2 uses 1280 samples, which 3 uses 320, and every other case uses 1440.
    const int32_t width = which == 2 ? 1280 : which == 3 ? 320 : 1440;
    ICodecResampleData_t d = Record(true, width, 0, 1, 1, 16);
    r.SetResamplerParameters(&d);
    // The output has room for four times the input plus 16 bytes, for example 5,776 bytes for 1440
    // samples.
    std::vector<uint8_t> line(static_cast<size_t>(width)), out(static_cast<size_t>(4 * width + 16));
    std::mt19937 rng(9);
    for (auto& b : line) b = uint8_t(rng());
    for (auto _ : state) {
        switch (which) {
            case 0:
                r.PolyPhaseUcharUpSampler(reinterpret_cast<int8_t*>(line.data()), reinterpret_cast<int8_t*>(out.data()),
                                          1, r.UpBank(1), DF_FILTER_1440_1920);
                break;
            case 1: r.PolyPhaseUcharDownSampler(line.data(), out.data(), 1, r.DownBank(1), DF_FILTER_1440_1920); break;
            case 2: r.PolyPhaseUcharDownSampler4_1(line.data(), out.data(), 1, nullptr, DF_FILTER_320_1280); break;
            case 3: r.PolyPhaseUcharUpSampler4_1(line.data(), out.data(), 1, nullptr, DF_FILTER_320_1280); break;
            case 4: r.PolyPhaseUcharDownSampler2_1(line.data(), out.data(), 1, nullptr, DF_FILTER_320_1280); break;
            // Case 5, and any value above it, runs the 2:1 up sampler.
            default: r.PolyPhaseUcharUpSampler2_1(line.data(), out.data(), 1, nullptr, DF_FILTER_320_1280); break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The lambda runs during static initialisation, so every case it registers exists before main
// passes the flags to benchmark::Initialize.
const bool kRegistered = [] {
    struct Line {
        const char* name;
        bool up;
        int32_t in, out, kind;
    };
    // Six lines, each registered as a reference case and a SIMD case, giving 12 Resample16 cases.
    const Line lines[] = {{"up_1440_to_1920", true, 1440, 1920, 1}, {"up_960_to_1280", true, 960, 1280, 3},
                          {"up_1280_to_1920", true, 1280, 1920, 2}, {"down_1920_to_1440", false, 1920, 1440, 1},
                          {"down_1280_to_960", false, 1280, 960, 1}, {"down_1920_to_1280", false, 1920, 1280, 2}};
    for (const Line& l : lines) {
        benchmark::RegisterBenchmark((std::string("Resample16/reference/") + l.name).c_str(),
                                     [l](benchmark::State& s) { Sixteen(s, new CBaseQualityPolyLine, l.up, l.in, l.out, l.kind); });
        benchmark::RegisterBenchmark((std::string("Resample16/simd/") + l.name).c_str(),
                                     [l](benchmark::State& s) { Sixteen(s, new COptQualityPolyLine, l.up, l.in, l.out, l.kind); });
    }
    struct Row {
        const char* name;
        int32_t kind, in, out;
    };
    // Three rows, each registered for the reference and the SIMD class, giving 6 Draft cases.
    const Row rows[] = {{"720_to_960", 1, 720, 960}, {"480_to_640", 3, 480, 640}, {"640_to_960", 2, 640, 960}};
    for (const Row& r : rows) {
        benchmark::RegisterBenchmark((std::string("Draft/reference/") + r.name).c_str(),
                                     [r](benchmark::State& s) { Draft(s, new CBaseDraftPolyLine, r.kind, r.in, r.out); });
        benchmark::RegisterBenchmark((std::string("Draft/simd/") + r.name).c_str(),
                                     [r](benchmark::State& s) { Draft(s, new COptiDraftPolyLine, r.kind, r.in, r.out); });
    }
    benchmark::RegisterBenchmark("FourTap3To2/simd/1440_to_960", FourTap);
    // The names are indexed by i and follow Eight's which values 0 to 5.
    const char* eight[] = {"general_up_1440", "general_down_1440", "down4_1_1280", "up1_4_320", "down2_1_1440",
                           "up1_2_1440"};
    // Six samplers in two classes give 12 Sampler8 cases, so this lambda registers 31 cases in all
    // with FourTap.
    for (int i = 0; i < 6; ++i)
        for (bool simd : {false, true})
            benchmark::RegisterBenchmark((std::string("Sampler8/") + (simd ? "simd/" : "reference/") + eight[i]).c_str(),
                                         [i, simd](benchmark::State& s) { Eight(s, i, simd); });
    return true;
}();

}  // namespace
