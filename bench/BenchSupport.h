// What several benchmark programs share: the photograph, a frame coded from
// it, and the timed whole-frame encode with its per-stage shares.
#ifndef VOG_BENCH_BENCHSUPPORT_H
#define VOG_BENCH_BENCHSUPPORT_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/TestPicture.h"
#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "threads/CpuDetect.h"

namespace vogbench {

// The whole-frame decoding cases, registered once the SDK is initialised.
void RegisterDecodeCases();

// The photograph's path: --picture PATH, else the build's VOG_PHOTO_PATH
// (empty: none; the photo cases then time the generated picture, as the
// program says when it starts).
inline std::string& PhotoPath() {
    static std::string path = VOG_PHOTO_PATH;
    return path;
}

// Reads the photograph at width x height into R, G, B bytes: "" on
// success, else why it cannot be used.
inline std::string ReadPhoto(uint32_t width, uint32_t height, std::vector<uint8_t>& rgb) {
    const std::string& path = PhotoPath();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "cannot open the picture " + path;
    unsigned w = 0, h = 0, maxval = 0;
    std::string problem;
    if (std::fscanf(f, "P6 %u %u %u", &w, &h, &maxval) != 3 || std::fgetc(f) == EOF) {
        problem = path + " is not a P6 PPM picture";
    } else if (w != width || h != height || maxval != 255) {
        problem = path + " is " + std::to_string(w) + "x" + std::to_string(h) + " with maximum value " +
                  std::to_string(maxval) + "; the benchmarks take " + std::to_string(width) + "x" +
                  std::to_string(height) + " with maximum value 255";
    } else {
        rgb.resize(size_t(w) * h * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) problem = path + " is truncated";
    }
    std::fclose(f);
    if (!problem.empty()) rgb.clear();
    return problem;
}

// The R, G, B bytes of the photograph; empty when none is set. A photograph
// that is set but cannot be read stops the program: no benchmark times
// another picture than the one it was given.
inline std::vector<uint8_t> LoadPhoto(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb;
    if (PhotoPath().empty()) return rgb;
    const std::string problem = ReadPhoto(width, height, rgb);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::exit(2);
    }
    return rgb;
}

// The pictures a benchmark codes: the generated test picture (smooth areas,
// edges and some texture, which leaves part of a budget unused), the
// photograph, or the busy picture below.
enum class Picture { Generated, Photo, Busy };

// A picture busy everywhere: fine gratings whose direction and frequency
// change from tile to tile, under strong grain that differs per component,
// so that every row of every profile fills its budget and rate control
// works at its coarse levels in every row alike.
inline vogpic::Rgb BusyRgb(uint32_t x, uint32_t y) {
    const uint32_t tile = vogpic::Hash(x / 24, y / 24, 7);
    const double fx = 0.6 + (tile & 0xFF) / 255.0 * 2.2, fy = 0.4 + (tile >> 8 & 0xFF) / 255.0 * 2.4;
    const double t = 0.5 + 0.3 * std::sin(x * fx + y * fy) * std::cos(x * 0.37 * fy - y * 0.81 * fx);
    auto grain = [&](uint32_t seed) { return (int(vogpic::Hash(x, y, seed) & 0xFF) - 128) / 128.0 * 0.2; };
    return {std::clamp(t + grain(11), 0.0, 1.0), std::clamp(1.0 - t + grain(12), 0.0, 1.0),
            std::clamp(0.3 + 0.4 * t + grain(13), 0.0, 1.0)};
}

// `picture` in `layout`, w x lines at rowBytes a line. The photograph only
// at its own size; false when it is not there.
inline bool PackPicture(Picture picture, vogpic::Layout layout, uint32_t w, uint32_t lines, size_t rowBytes,
                        uint8_t* out) {
    if (picture == Picture::Busy) {
        vogpic::PackFrom(layout, w, lines, rowBytes, out, [](uint32_t x, uint32_t y) { return BusyRgb(x, y); });
        return true;
    }
    const std::vector<uint8_t> rgb = picture == Picture::Photo ? LoadPhoto(w, lines) : std::vector<uint8_t>();
    if (rgb.empty()) {
        vogpic::Pack(layout, w, lines, rowBytes, out);
        return picture == Picture::Generated;
    }
    vogpic::PackFrom(layout, w, lines, rowBytes, out, [&rgb, w](uint32_t x, uint32_t y) {
        const uint8_t* p = rgb.data() + (size_t(y) * w + x) * 3;
        return vogpic::Rgb{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    });
    return true;
}

// One frame of profile `id`, coded on every hardware thread from the input
// layout named `layoutName` holding `picture` (the generated test picture
// in place of a photograph that is not there). Empty on failure.
inline std::vector<uint8_t> CodeFrame(uint32_t id, uint32_t width, uint32_t height, uint32_t fieldOrder,
                                      const char* layoutName, Picture picture, uint32_t bitDepth = 10) {
    std::vector<uint8_t> coded;
    const vogpic::LayoutInfo* in = vogpic::FindLayout(layoutName);
    if (in == nullptr || VOG_Initialize() != 0) return coded;
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_EncodeOperationParams_t op;
    VOG_MakeCompressedParamsRI(&cp, id, width, height, vogpic::VolumeFlag(*in), bitDepth);
    VOG_MakeUncompressedParams(&up, in->componentType, in->order, fieldOrder, 1, 0, 0);
    VOG_MakeEncodeOperationParams(&op, std::max(1u, std::thread::hardware_concurrency()));
    _VOG_Encoder* encoder = nullptr;
    if (VOG_CreateEncoder(&cp, &up, &op, &encoder) != 0) return coded;
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    std::vector<uint8_t> source(srcBytes, 0);
    PackPicture(picture, in->layout, width, height, srcBytes / height, source.data());
    coded.assign(VOG_GetCompressedBufferSize(&cp), 0);
    uint32_t written = 0;
    if (VOG_EncodeFrame(encoder, source.data(), coded.data(), srcBytes, uint32_t(coded.size()), &written) != 0)
        coded.clear();
    VOG_DeleteEncoder(encoder);
    return coded;
}

// The same with the photograph when `photo` is set, else the generated picture.
inline std::vector<uint8_t> CodeFrame(uint32_t id, uint32_t width, uint32_t height, uint32_t fieldOrder,
                                      const char* layoutName, bool photo, uint32_t bitDepth = 10) {
    return CodeFrame(id, width, height, fieldOrder, layoutName, photo ? Picture::Photo : Picture::Generated,
                     bitDepth);
}

// Encodes `source` once per iteration and reports the pixel rate, the frame
// rate and each stage's share of the encoder's time.
inline void TimeEncodeFrames(benchmark::State& state, _VOG_Encoder* encoder, const std::vector<uint8_t>& source,
                             uint32_t codedBytes, uint32_t pixels, uint32_t threads) {
    std::vector<uint8_t> coded(codedBytes, 0);
    double parts[5] = {};
    // The fastest frame: on a shared machine the mean mostly measures the
    // other processes, while the fastest frame is one that ran undisturbed.
    double fastest = 1e9;
    for (auto _ : state) {
        uint32_t written = 0;
        const auto start = std::chrono::steady_clock::now();
        if (VOG_EncodeFrame(encoder, source.data(), coded.data(), uint32_t(source.size()), uint32_t(coded.size()),
                            &written) != 0) {
            state.SkipWithError("encoding failed");
            break;
        }
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        for (int p = 0; p < 5; ++p) parts[p] += encoder->Engine()->StageSeconds(p);
        benchmark::DoNotOptimize(coded.data());
    }
    const double total = std::max(1e-12, parts[0] + parts[1] + parts[2] + parts[3] + parts[4]);
    const double frames = double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] = benchmark::Counter(frames * pixels / 1e6, benchmark::Counter::kIsRate);
    const char* names[5] = {"stage1%", "rate%", "coding%", "sizing%", "driver%"};
    for (int p = 0; p < 5; ++p) state.counters[names[p]] = 100 * parts[p] / total;
    // The same parts in milliseconds per frame, to compare runs of different
    // thread counts stage by stage.
    const char* msNames[3] = {"stage1_ms", "rate_ms", "coding_ms"};
    for (int p = 0; p < 3; ++p) state.counters[msNames[p]] = 1e3 * parts[p] / std::max(1.0, frames);
    state.counters["fastest_ms"] = 1e3 * fastest;
}

// Thread scaling against what the machine allows at the moment: N
// one-thread coders running at once reach `capacity_x` times the frame rate
// of one of them alone (on a shared or virtual machine seldom N: its
// processors are slower together than one alone), and the N-thread coder
// reaches `threaded_x` times that rate; `share_of_capacity` is the second
// over the first. The three are timed in turn, so that all see much the same
// state of the machine, each after a few frames that warm it up (the batch
// before left other data in the caches, and the threaded coder's workers
// asleep); the benchmark's time is the N-thread coder's frame.
// code(unit, frames) codes `frames` frames with coder `unit`: 0 .. n - 1 the
// one-thread coders, n the N-thread one; false on failure.
template <class Code>
inline void TimeCapacity(benchmark::State& state, uint32_t n, Code code) {
    constexpr int kWarm = 4, kFrames = 32;
    std::atomic<bool> failed{false};
    using Clock = std::chrono::steady_clock;
    auto timed = [&](uint32_t unit) {
        if (!code(unit, kWarm)) failed = true;
        const auto start = Clock::now();
        if (!code(unit, kFrames)) failed = true;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double alone = 0, together = 0, threadedTime = 0;
    for (auto _ : state) {
        alone += timed(0);
        // Every coder warms up, then all start their timed frames together.
        std::atomic<uint32_t> warm{0};
        Clock::time_point start;
        std::vector<std::thread> workers;
        for (uint32_t i = 0; i < n; ++i)
            workers.emplace_back([&, i] {
                if (!code(i, kWarm)) failed = true;
                if (warm.fetch_add(1) + 1 == n) start = Clock::now();
                while (warm.load() < n) std::this_thread::yield();
                if (!code(i, kFrames)) failed = true;
            });
        for (auto& w : workers) w.join();
        together += std::chrono::duration<double>(Clock::now() - start).count();
        const double t = timed(n);
        threadedTime += t;
        state.SetIterationTime(t / kFrames);
    }
    if (failed) state.SkipWithError("coding failed");
    const double capacity = n * alone / std::max(1e-12, together);
    const double threadedRatio = alone / std::max(1e-12, threadedTime);
    state.counters["alone_ms"] = 1e3 * alone / (kFrames * double(state.iterations()));
    state.counters["capacity_x"] = capacity;
    state.counters["threaded_x"] = threadedRatio;
    state.counters["share_of_capacity"] = threadedRatio / capacity;
}

// Registers `fn` as name/levelN for each SIMD level (3, 4) the processor
// allows, with the level as its argument, timed by hand in milliseconds.
inline bool RegisterPerSimdLevel(const char* name, void (*fn)(benchmark::State&)) {
    vog::static_init_cpu();
    for (long level : {3L, 4L}) {
        if (vog::GetSimdLevel() < level) continue;
        benchmark::RegisterBenchmark((std::string(name) + "/level" + std::to_string(level)).c_str(), fn)
            ->Arg(level)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    return true;
}

}  // namespace vogbench

#endif
