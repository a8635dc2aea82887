// Whole-frame encoding through the SDK entries: frames and megapixels per
// second per profile and input layout, on one thread and on every hardware
// thread, with the share of the frame time each part of the encoder takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "../tools/TestPicture.h"
#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "sdk/VOG_SDK.h"

namespace {

struct Case {
    uint32_t id;
    uint32_t width, height;  // picture the caller hands in
    uint32_t fieldOrder;
    const char* layout;
};

void BM_EncodeFrame(benchmark::State& state, Case c) {
    if (VOG_Initialize() != 0) {
        state.SkipWithError("VOG_Initialize failed");
        return;
    }
    const vogpic::LayoutInfo* layout = vogpic::FindLayout(c.layout);
    const uint32_t threads = state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency())
                                                 : uint32_t(state.range(0));
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_EncodeOperationParams_t op;
    VOG_MakeCompressedParamsRI(&cp, c.id, c.width, c.height, vogpic::VolumeFlag(*layout), 10);
    VOG_MakeUncompressedParams(&up, layout->componentType, layout->order, c.fieldOrder, 1, 0, 0);
    VOG_MakeEncodeOperationParams(&op, threads);
    _VOG_Encoder* encoder = nullptr;
    if (VOG_CreateEncoder(&cp, &up, &op, &encoder) != 0) {
        state.SkipWithError("this build cannot encode the profile from the layout");
        return;
    }
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    std::vector<uint8_t> source(srcBytes, 0), coded(VOG_GetCompressedBufferSize(&cp), 0);
    vogpic::Pack(layout->layout, c.width, c.height, encoder->FormatterInfo().srcRowBytes, source.data());
    double parts[5] = {};
    for (auto _ : state) {
        uint32_t written = 0;
        if (VOG_EncodeFrame(encoder, source.data(), coded.data(), srcBytes, uint32_t(coded.size()), &written) != 0) {
            state.SkipWithError("encoding failed");
            break;
        }
        for (int p = 0; p < 5; ++p) parts[p] += encoder->Engine()->StageSeconds(p);
        benchmark::DoNotOptimize(coded.data());
    }
    const double total = std::max(1e-12, parts[0] + parts[1] + parts[2] + parts[3] + parts[4]);
    state.counters["threads"] = threads;
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * c.width * c.height / 1e6, benchmark::Counter::kIsRate);
    state.counters["input%"] = 100 * parts[0] / total;
    state.counters["rate%"] = 100 * parts[1] / total;
    state.counters["coding%"] = 100 * parts[2] / total;
    state.counters["sizing%"] = 100 * parts[3] / total;
    state.counters["driver%"] = 100 * parts[4] / total;
    VOG_DeleteEncoder(encoder);
}

// Thread arguments: 1, and 0 for every hardware thread.
#define ENCODE_CASE(name, ...)                                                                         \
    BENCHMARK_CAPTURE(BM_EncodeFrame, name, Case{__VA_ARGS__})->Arg(1)->Arg(0)->UseRealTime()->Unit( \
        benchmark::kMillisecond)

ENCODE_CASE(1238_uyvy8, 1238, 1920, 1080, 64, "uyvy8");
ENCODE_CASE(1238_yuyv8, 1238, 1920, 1080, 64, "yuyv8");
ENCODE_CASE(1235_yuv16, 1235, 1920, 1080, 64, "yuv16");
ENCODE_CASE(1235_v210, 1235, 1920, 1080, 64, "v210");
ENCODE_CASE(1235_yuv2_8, 1235, 1920, 1080, 64, "yuv2+8");
ENCODE_CASE(1242_uyvy8, 1242, 1920, 1080, 1, "uyvy8");
ENCODE_CASE(1243_uyvy8, 1243, 1920, 1080, 1, "uyvy8");
ENCODE_CASE(1244_uyvy8, 1244, 1920, 1080, 1, "uyvy8");
ENCODE_CASE(1251_uyvy8, 1251, 1280, 720, 64, "uyvy8");
ENCODE_CASE(1250_yuv16, 1250, 1280, 720, 64, "yuv16");
ENCODE_CASE(1256_argb16, 1256, 1920, 1080, 64, "argb16");
ENCODE_CASE(1259_uyvy8, 1259, 1920, 1080, 64, "uyvy8");
ENCODE_CASE(1270_argb16_uhd, 1270, 3840, 2160, 64, "argb16");
ENCODE_CASE(1273_uyvy8_uhd, 1273, 3840, 2160, 64, "uyvy8");
ENCODE_CASE(1271_yuv2_14, 1271, 1920, 1080, 64, "yuv2.14");

}  // namespace
