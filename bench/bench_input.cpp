// Input formatter throughput on a 1920x1080 natural picture: one macroblock
// row (120 macroblocks, 16 lines) per call, cycling through the frame's 68
// rows; reported as pixels per second. The photograph given by --picture is
// used, or, when none is given, a generated picture of smooth gradients and
// hard edges.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"
#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "threads/CpuDetect.h"

namespace {

using namespace vog;

// kRows rounds up: 1080 lines make 68 macroblock rows (67 full rows and a last one of 1080 - 67*16
// = 8 lines), and 1920 pixels make 120 macroblocks.
constexpr unsigned kWidth = 1920, kHeight = 1080, kRows = (kHeight + 15) / 16, kMBs = kWidth / 16;

// R, G, B bytes of every pixel.
const std::vector<uint8_t>& Picture() {
    // Built once, on the first call, and shared by every benchmark; the loaded photograph is
    // returned as it is, and only when none loads is the pattern below generated.
    static const std::vector<uint8_t> rgb = [] {
        std::vector<uint8_t> px = vogbench::LoadPhoto(kWidth, kHeight);
        if (!px.empty()) return px;
        px.resize(size_t(kWidth) * kHeight * 3);
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x) {
                uint8_t* p = &px[(size_t(y) * kWidth + x) * 3];
                // Alternating 64-pixel squares: in one set red ramps left to right and blue is
                // flat, in the other red ramps top to bottom and blue follows x*y, so the picture
                // has both smooth gradients and hard square edges.
                const bool edge = ((x / 64) + (y / 64)) % 2 == 0;
                p[0] = uint8_t(edge ? x * 255 / kWidth : 255 - y * 255 / kHeight);
                p[1] = uint8_t((x + y) / 12);
                // (x * y) >> 12 reaches 505 at the far corner, and the cast keeps it modulo 256,
                // which adds repeated bands.
                p[2] = uint8_t(edge ? 230 : (x * y) >> 12);
            }
        return px;
    }();
    return rgb;
}

// The client buffers: 8-bit 4:2:2 "Cb Y0 Cr Y1", 32-bit A R G B and 16-bit
// A R G B (12 significant bits), 16-byte aligned rows.
struct Buffers {
    std::vector<uint8_t> yuv, argb, argb16;
    Buffers() {
        const std::vector<uint8_t>& rgb = Picture();
        // The three layouts take 2, 4 and 8 bytes per pixel, packed rows with no padding.
        yuv.resize(size_t(kWidth) * 2 * kHeight);
        argb.resize(size_t(kWidth) * 4 * kHeight);
        argb16.resize(size_t(kWidth) * 8 * kHeight);
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
            const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            const uint8_t a[4] = {255, uint8_t(r), uint8_t(g), uint8_t(b)};
            std::memcpy(&argb[4 * i], a, 4);
            for (int c = 0; c < 4; ++c) {
                // Multiplying by 257 stretches 0..255 onto 0..65535 (255 * 257 = 65535); the low
                // byte is stored first.
                const uint16_t w = uint16_t(a[c] * 257);
                argb16[8 * i + 2 * c] = uint8_t(w & 0xFF), argb16[8 * i + 2 * c + 1] = uint8_t(w >> 8);
            }
            // Integer studio-range conversion: white (r = g = b = 255) gives y = 16 + ((220*255 +
            // 128) >> 8) = 235, and both chroma sums are zero, so cb = cr = 128.
            const int y = 16 + ((66 * r + 129 * g + 25 * b + 128) >> 8);
            const int cb = 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8);
            const int cr = 128 + ((112 * r - 94 * g - 18 * b + 128) >> 8);
            // Each pixel keeps only its own chroma, even pixels Cb and odd pixels Cr; nothing is
            // averaged across the pair.
            yuv[2 * i] = uint8_t(i % 2 == 0 ? cb : cr);
            yuv[2 * i + 1] = uint8_t(y);
        }
    }
};
// Converted once, on first use, outside every timed loop.
const Buffers& Client() {
    static const Buffers b;
    return b;
}

enum class Layout { Yuv8, Argb8, Argb16 };

// Fills the formatter parameters shared by every case; only the layout and the bit depth vary.
FormatterInfo_t Info(Layout layout, unsigned depth) {
    FormatterInfo_t info;
    info.samplingMode = layout == Layout::Yuv8 || layout == Layout::Argb8 ? 1 : 4;
    info.pictureStructure = 64;
    info.componentOrder = layout == Layout::Yuv8 ? 2 : 4;
    info.resolution = 1;
    info.bitDepth = uint8_t(depth);
    // Clip ceiling from the depth: 8 gives 255, 10 gives 1023, 12 gives 4095.
    const uint16_t top = uint16_t((1u << depth) - 1);
    info.clipLimits[0] = info.clipLimits[2] = top;
    info.lines = kHeight, info.width = kWidth;
    info.mbRows = kRows, info.mbColumns = kMBs;
    // 68 * 16 - 1080 = 8 padding lines below the picture.
    info.paddingLines = kRows * 16 - kHeight;
    info.onePicture = 1;
    info.blockLayoutType = 7;
    info.colorSpace = layout == Layout::Yuv8 ? 8 : 2;
    return info;
}

// HotRow converts the first macroblock row again and again: the source in
// cache, so the figure is the conversion's own cost. FrameRows writes each
// row to its own place in a frame of macroblocks, as the encoder does.
enum class Call { Macroblocks, ByWidth, Planar, HotRow, FrameRows };

void BM_Input(benchmark::State& state, Layout layout, bool simd, Call call, unsigned depth) {
    static_init_cpu();
    // Skipped before any SIMD class is built, so a processor under level 3 never reaches SIMD
    // code.
    if (simd && GetSimdLevel() < 3) {
        state.SkipWithError("no SIMD level on this processor");
        return;
    }
    std::unique_ptr<CDCTInputFormatter> fmt;
    const std::vector<uint8_t>* src = nullptr;
    // mbBytes is the output stride of one macroblock; the frame and row buffers are sized and
    // indexed by it.
    size_t pitch = 0, mbBytes = 1024;
    switch (layout) {
        case Layout::Yuv8:
            fmt.reset(simd ? new COptDCTInputFormatter_YUV_UCHAR : new CBaseDCTInputFormatter_YUV_UCHAR);
            src = &Client().yuv, pitch = kWidth * 2;
            break;
        case Layout::Argb8:
            fmt.reset(simd ? static_cast<CDCTInputFormatter*>(new COptDCTInputFormatter_RGB_UCHAR)
                           : new CBaseDCTInputFormatter_RGB_UCHAR);
            src = &Client().argb, pitch = kWidth * 4;
            break;
        case Layout::Argb16:
            // This layout has only the SIMD class; the simd flag is not consulted.
            fmt.reset(new COptDCTRGBInputFormatter_RGB_USHORT_12_4);
            src = &Client().argb16, pitch = kWidth * 8, mbBytes = 1536;
            break;
    }
    const FormatterInfo_t info = Info(layout, depth);
    fmt->InputDataFormatSetParameters(&info);
    fmt->SetRowBytes(uint32_t(pitch));
    // Planar needs 4 bytes per pixel over all 1088 padded lines, FrameRows a whole frame of
    // macroblocks, and every other call one row of macroblocks plus 16 spare bytes.
    std::vector<uint8_t> dst(call == Call::Planar      ? size_t(kWidth) * 4 * (kRows * 16)
                             : call == Call::FrameRows ? mbBytes * kMBs * kRows
                                                       : mbBytes * kMBs + 16);
    uint8_t* out = dst.data();
    unsigned row = 0;
    int32_t status = 0;
    for (auto _ : state) {
        InPutFormattingStruct opts;
        // Only row 67, which holds 8 lines, is marked partial.
        opts.lastRowPartial = row + 1 == kRows ? 1 : 0;
        uint8_t* in = const_cast<uint8_t*>(src->data()) + size_t(row) * 16 * pitch;
        // Line count of this row, 16 or 8 on the last; only the planar call takes it.
        const unsigned end = row + 1 == kRows ? kHeight - 16 * row : 16;
        switch (call) {
            // Return codes are OR-ed so that any nonzero one among all iterations is reported once
            // the loop ends.
            case Call::Macroblocks: status |= fmt->ExtractMBDataFromInterleavedData(in, out, 0, kMBs, &opts); break;
            case Call::ByWidth: status |= fmt->ExtractMBDataFromInterleavedData2(in, out, kWidth, &opts); break;
            case Call::Planar: status |= fmt->ExtractPlanarDataFromInterleavedData(in, out, 0, end, &opts); break;
            case Call::FrameRows:
                status |= fmt->ExtractMBDataFromInterleavedData(in, out + mbBytes * kMBs * row, 0, kMBs, &opts);
                break;
            case Call::HotRow:
                // Always the first row with no options, whatever the row counter holds, so the
                // same source bytes stay in cache.
                status |=
                    fmt->ExtractMBDataFromInterleavedData(const_cast<uint8_t*>(src->data()), out, 0, kMBs, nullptr);
                break;
        }
        benchmark::ClobberMemory();
        // Cycles 0..67, so consecutive iterations read different rows of the frame.
        row = (row + 1) % kRows;
    }
    if (status != 0) state.SkipWithError("formatter refused the picture");
    // Counts 16 lines for every call, the 8-line last row included.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * 16);
    state.SetLabel("pixels/s; one macroblock row per call");
}

BENCHMARK_CAPTURE(BM_Input, yuv8_to_8bit_reference, Layout::Yuv8, false, Call::Macroblocks, 8);
BENCHMARK_CAPTURE(BM_Input, yuv8_to_8bit_simd, Layout::Yuv8, true, Call::Macroblocks, 8);
BENCHMARK_CAPTURE(BM_Input, yuv8_to_8bit_simd_bywidth, Layout::Yuv8, true, Call::ByWidth, 8);
BENCHMARK_CAPTURE(BM_Input, yuv8_to_8bit_simd_cached, Layout::Yuv8, true, Call::HotRow, 8);
BENCHMARK_CAPTURE(BM_Input, yuv8_to_8bit_simd_frame, Layout::Yuv8, true, Call::FrameRows, 8);
BENCHMARK_CAPTURE(BM_Input, yuv8_to_10bit_planes_simd, Layout::Yuv8, true, Call::Planar, 10);
BENCHMARK_CAPTURE(BM_Input, argb8_to_8bit_reference, Layout::Argb8, false, Call::Macroblocks, 8);
BENCHMARK_CAPTURE(BM_Input, argb8_to_8bit_simd, Layout::Argb8, true, Call::Macroblocks, 8);
BENCHMARK_CAPTURE(BM_Input, argb8_to_8bit_simd_cached, Layout::Argb8, true, Call::HotRow, 8);
BENCHMARK_CAPTURE(BM_Input, argb8_to_8bit_simd_frame, Layout::Argb8, true, Call::FrameRows, 8);
BENCHMARK_CAPTURE(BM_Input, argb8_to_10bit_planes_simd, Layout::Argb8, true, Call::Planar, 10);
BENCHMARK_CAPTURE(BM_Input, argb16_rgbcoded_12bit_simd, Layout::Argb16, true, Call::Macroblocks, 12);
BENCHMARK_CAPTURE(BM_Input, argb16_rgbcoded_12bit_simd_bywidth, Layout::Argb16, true, Call::ByWidth, 12);

// An encoder of compression ID 1238 on `threads` threads from the picture
// in `layout`, and the picture in the encoder's source layout; nullptr when
// the encoder refuses.
struct Encoder1238 {
    _VOG_Encoder* encoder = nullptr;
    std::vector<uint8_t> source;
    uint32_t codedBytes = 0;

    // Leaves encoder null on any failure, which the callers test before timing.
    Encoder1238(Layout layout, uint32_t threads) {
        if (VOG_Initialize() != 0) return;
        const bool rgb = layout == Layout::Argb8;
        VOG_CompressedParams_t cp;
        VOG_UncompressedParams_t up;
        VOG_EncodeOperationParams_t op;
        VOG_MakeCompressedParamsRI(&cp, 1238, kWidth, kHeight, rgb ? 2 : 1, 8);
        VOG_MakeUncompressedParams(&up, 0x1, rgb ? 4 : 2, 64, 1, 0, 0);
        VOG_MakeEncodeOperationParams(&op, threads);
        if (VOG_CreateEncoder(&cp, &up, &op, &encoder) != 0) {
            encoder = nullptr;
            return;
        }
        // The SDK gives the buffer size, and the zeroed bytes stay in any padding past each copied
        // line.
        source.assign(VOG_GetUncompressedBufferSize(&cp, &up, 1), 0);
        // Lines are placed at the encoder's own row pitch, which can exceed the packed line width.
        const size_t pitch = encoder->FormatterInfo().srcRowBytes;
        const size_t lineBytes = rgb ? kWidth * 4 : kWidth * 2;
        const std::vector<uint8_t>& pixels = rgb ? Client().argb : Client().yuv;
        // Stops early when the next line would not fit in the buffer.
        for (unsigned y = 0; y < kHeight && (y + 1) * pitch <= source.size(); ++y)
            std::memcpy(&source[y * pitch], &pixels[y * lineBytes], lineBytes);
        // Size of the output buffer each encode call is given.
        codedBytes = VOG_GetCompressedBufferSize(&cp);
    }
    ~Encoder1238() {
        if (encoder != nullptr) VOG_DeleteEncoder(encoder);
    }
    Encoder1238(const Encoder1238&) = delete;
    Encoder1238& operator=(const Encoder1238&) = delete;
};

// Whole-frame encoding of compression ID 1238 from the same picture, with
// the share of the frame time each encoder stage takes (stage 1 is input
// formatting, forward transform and bit-cost estimation together).
void BM_Encode1238(benchmark::State& state, Layout layout) {
    // range(0) is the thread count, 1 or 8 as registered.
    Encoder1238 e(layout, uint32_t(state.range(0)));
    if (e.encoder == nullptr) {
        state.SkipWithError("the encoder refused the layout");
        return;
    }
    vogbench::TimeEncodeFrames(state, e.encoder, e.source, e.codedBytes, kWidth * kHeight, uint32_t(state.range(0)));
}

// Encoding thread scaling against what the machine allows at the moment
// (vogbench::TimeCapacity).
void BM_Encode1238Capacity(benchmark::State& state, Layout layout) {
    const auto n = uint32_t(state.range(0));
    std::vector<std::unique_ptr<Encoder1238>> encoders;
    // n + 1 encoders: indexes 0..n-1 run on one thread each and index n on n threads; the unit
    // number passed to the callback picks one.
    for (uint32_t i = 0; i <= n; ++i) {
        encoders.push_back(std::make_unique<Encoder1238>(layout, i < n ? 1 : n));
        if (encoders.back()->encoder == nullptr) {
            state.SkipWithError("the encoder refused the layout");
            return;
        }
    }
    // One output buffer per encoder, sized from the first encoder's compressed size, so no two
    // units write the same memory.
    std::vector<std::vector<uint8_t>> coded(n + 1, std::vector<uint8_t>(encoders[0]->codedBytes));
    vogbench::TimeCapacity(state, n, [&](uint32_t unit, int frames) {
        Encoder1238& e = *encoders[unit];
        bool ok = true;
        for (int f = 0; f < frames; ++f) {
            uint32_t written = 0;
            // Every frame is encoded even after a failure, and ok stays false once any frame
            // fails.
            ok = VOG_EncodeFrame(e.encoder, e.source.data(), coded[unit].data(), uint32_t(e.source.size()),
                                 uint32_t(coded[unit].size()), &written) == 0 && ok;
        }
        return ok;
    });
}

// Real time, because the encoder's work runs on its own threads.
BENCHMARK_CAPTURE(BM_Encode1238, natural_2vuy, Layout::Yuv8)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode1238, natural_argb, Layout::Argb8)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
// Six iterations timed manually by vogbench::TimeCapacity.
BENCHMARK_CAPTURE(BM_Encode1238Capacity, natural_2vuy, Layout::Yuv8)->Arg(8)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode1238Capacity, natural_argb, Layout::Argb8)->Arg(8)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// ---- v210: the SIMD class and the reference class from the picture's
// 4:2:2 samples widened to 10 bits, one macroblock row per call into its
// own place in a frame of macroblocks, as the encoder calls it. The width
// 1904 leaves two macroblocks past the last 48-pixel block; 1920 none.
// The level-3 cases force that level on a processor that has level 4; the
// cached cases convert the first row again and again into one place.
namespace {

// Packs six pixels per 16-byte group: every 8-bit sample is shifted left 2 into 10 bits, and three
// samples fill bits 0, 10 and 20 of each 32-bit word.
std::vector<uint8_t> V210Picture(unsigned width, size_t pitch) {
    const std::vector<uint8_t>& yuv = Client().yuv;  // Cb Y0 Cr Y1, kWidth wide
    std::vector<uint8_t> out(pitch * kHeight, 0);
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned g = 0; g < (width + 5) / 6; ++g) {
            uint32_t f[12];  // Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5
            for (unsigned k = 0; k < 12; ++k) {
                // The pair index is clamped to the source's last pair, so a group that runs past
                // the picture repeats that pair; at width 1920 the largest index is 3*319 + 2 =
                // 959, exactly the last pair.
                const unsigned pair = std::min(3 * g + k / 4, kWidth / 2 - 1);
                f[k] = uint32_t(yuv[(size_t(y) * kWidth + 2 * pair) * 2 + k % 4]) << 2;
            }
            for (unsigned w = 0; w < 4; ++w) {
                const uint32_t word = f[3 * w] | f[3 * w + 1] << 10 | f[3 * w + 2] << 20;
                std::memcpy(&out[y * pitch + 16 * g + 4 * w], &word, 4);
            }
        }
    return out;
}

void BM_InputV210(benchmark::State& state, bool simd, unsigned width, bool level3, bool cached) {
    static_init_cpu();
    if (simd && GetSimdLevel() < 3) {
        state.SkipWithError("no SIMD level on this processor");
        return;
    }
    const uint32_t caps = get_cpu_capabilities();
    // Level 3 is forced by clearing the SSE4.1 and SSE4.2 bits; the override holds for the
    // formatter's creation and the whole timed loop.
    const ScopedCapabilityOverride forced(level3 ? (caps & ~(kCpuSSE41 | kCpuSSE42)) | kCpuSSE3 : caps);
    // 48 pixels take 128 bytes (eight groups), rounded up: both 1920 and 1904 give 40 * 128 = 5120
    // bytes.
    const size_t pitch = (width + 47) / 48 * 128;
    const std::vector<uint8_t> src = V210Picture(width, pitch);
    std::unique_ptr<CDCTInputFormatter> fmt(simd ? new COptDCTInputFormatter_YUV_V210
                                                 : new CBaseInputFormatterYUV_V210);
    FormatterInfo_t info = Info(Layout::Yuv8, 10);
    // 1904 pixels need 119 macroblocks, 1920 need 120.
    info.width = uint16_t(width), info.mbColumns = uint16_t((width + 15) / 16);
    info.modeWord = 2;
    fmt->InputDataFormatSetParameters(&info);
    fmt->SetRowBytes(uint32_t(pitch));
    // Every output row is 1024 bytes per macroblock, and each macroblock row goes to its own place
    // in dst.
    const size_t rowBytes = size_t(1024) * info.mbColumns;
    std::vector<uint8_t> dst(rowBytes * kRows);
    unsigned row = 0;
    int32_t status = 0;
    for (auto _ : state) {
        InPutFormattingStruct opts;
        opts.lastRowPartial = row + 1 == kRows ? 1 : 0;
        uint8_t* in = const_cast<uint8_t*>(src.data()) + size_t(row) * 16 * pitch;
        status |= fmt->ExtractMBDataFromInterleavedData2(in, dst.data() + rowBytes * row, width, &opts);
        benchmark::ClobberMemory();
        // Cached cases stay on row 0, so lastRowPartial is never set for them.
        if (!cached) row = (row + 1) % kRows;
    }
    if (status != 0) state.SkipWithError("formatter refused the picture");
    // Counts the configured width, so the 1904 cases report 1904 pixels per line.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * 16);
    state.SetLabel("pixels/s; one macroblock row per call");
}

BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_reference_frame, false, 1920, false, false);
BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_simd_frame, true, 1920, false, false);
BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_simd_frame_1904, true, 1904, false, false);
BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_level3_frame, true, 1920, true, false);
BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_level3_frame_1904, true, 1904, true, false);
BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_simd_cached, true, 1920, false, true);
BENCHMARK_CAPTURE(BM_InputV210, v210_to_10bit_level3_cached, true, 1920, true, true);

}  // namespace
