// Whole-frame decoding through the SDK entries: frames and megapixels per
// second per profile and output layout, on one thread and on every hardware
// thread, and at half and quarter resolution. Frames come from the encoder
// entries fed with the generated test picture, and with the photograph given
// by --picture (the "photo" cases; the generated picture when none is given).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestPicture.h"
#include "decoder/FastAcTable.h"
#include "decoder/RowSyntax.h"
#include "format/VOGParser.h"
#include "sdk/tables/ProfileTable.h"
#include "VOG_SDK.h"
#include "swl/memory_buffer.h"
#include "transform/ZigZagTables.h"

namespace {

struct Case {
    uint32_t id;
    uint32_t width, height;  // the picture the encoder is given
    uint32_t fieldOrder;     // full-resolution layout
    const char* layout;      // output layout
    uint32_t resolution;
    bool photo = false;      // code the photograph instead of the generated picture
    bool busy = false;       // code the busy picture instead of the generated picture
    uint32_t depth = 10;     // coded bit depth (12: the 12-bit profiles, coded from 12.4 words)
};

bool Interlaced(uint32_t id) { return id == 1241 || id == 1242 || id == 1243 || id == 1244 || id == 1260; }

// One coded frame per profile, encoded on first use from the layout the
// encoder takes for it.
const std::vector<uint8_t>* CodedFrame(const Case& c) {
    static std::map<std::tuple<uint32_t, uint32_t, bool, bool, uint32_t>, std::vector<uint8_t>> frames;
    const auto key = std::make_tuple(c.id, c.width, c.photo, c.busy, c.depth);
    auto found = frames.find(key);
    if (found != frames.end()) return found->second.empty() ? nullptr : &found->second;
    std::vector<uint8_t>& coded = frames[key];
    const bool rgb = c.id == 1256 || c.id == 1270;
    const uint32_t fieldOrder = Interlaced(c.id) ? 1 : 64;
    const vogbench::Picture picture =
        c.busy ? vogbench::Picture::Busy : c.photo ? vogbench::Picture::Photo : vogbench::Picture::Generated;
    const char* source = rgb ? "argb16" : c.depth == 12 ? "yuv12" : "yuv16";
    coded = vogbench::CodeFrame(c.id, c.width, c.height, fieldOrder, source, picture, c.depth);
    return coded.empty() ? nullptr : &coded;
}

// VOG_CreateDecoder's answer for case `c` on `threads` threads, with the
// output buffer's size.
int32_t Create(const Case& c, uint32_t threads, _VOG_Decoder** decoder, uint32_t* outBytes) {
    const vogpic::LayoutInfo* layout = vogpic::FindLayout(c.layout);
    const uint32_t fieldOrder = c.resolution == 1 ? c.fieldOrder : (Interlaced(c.id) ? 16 : 512);
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_DecodeOperationParams_t op;
    VOG_MakeCompressedParamsRI(&cp, c.id, c.width, c.height, vogpic::VolumeFlag(*layout), c.depth);
    VOG_MakeUncompressedParams(&up, layout->componentType, layout->order, fieldOrder, 1, 0, 0);
    VOG_MakeDecodeOperationParams(&op, c.resolution, threads);
    *outBytes = VOG_GetUncompressedBufferSize(&cp, &up, c.resolution);
    return VOG_CreateDecoder(&cp, &up, &op, decoder);
}

// A decoder of case `c` on `threads` threads with its output buffer;
// `decoder` is null when the SDK refuses the case.
struct FrameDecoder {
    _VOG_Decoder* decoder = nullptr;
    std::vector<uint8_t> out;
    uint8_t* dst = nullptr;
    uint32_t outBytes = 0;

    FrameDecoder(const Case& c, uint32_t threads) {
        if (Create(c, threads, &decoder, &outBytes) != 0) {
            decoder = nullptr;
            return;
        }
        out.resize(size_t(outBytes) + 16);
        dst = out.data() + (16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16;
    }
    ~FrameDecoder() {
        if (decoder != nullptr) VOG_DeleteDecoder(decoder);
    }
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    bool Decode(const std::vector<uint8_t>& coded) {
        const bool ok = VOG_DecodeFrame(decoder, coded.data(), dst, uint32_t(coded.size()), outBytes) == 0;
        benchmark::DoNotOptimize(dst);
        return ok;
    }
};

void BM_DecodeFrame(benchmark::State& state, Case c) {
    if (VOG_Initialize() != 0) {
        state.SkipWithError("VOG_Initialize failed");
        return;
    }
    const std::vector<uint8_t>* coded = CodedFrame(c);
    if (coded == nullptr) {
        state.SkipWithError("this build cannot encode the profile");
        return;
    }
    const uint32_t threads = state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency())
                                                 : uint32_t(state.range(0));
    FrameDecoder d(c, threads);
    if (d.decoder == nullptr) {
        state.SkipWithError("this build cannot decode into the layout");
        return;
    }
    for (auto _ : state) {
        if (!d.Decode(*coded)) {
            state.SkipWithError("decoding failed");
            break;
        }
    }
    const double pixels = double(c.width) * c.height / (double(c.resolution) * c.resolution);
    state.counters["threads"] = threads;
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
}

// Decoding thread scaling against what the machine allows at the moment
// (vogbench::TimeCapacity), so that a shared machine's other work does not
// pass for a fault of the job split.
void BM_DecodeCapacity(benchmark::State& state, Case c) {
    const auto n = uint32_t(state.range(0));
    const std::vector<uint8_t>* coded = VOG_Initialize() == 0 ? CodedFrame(c) : nullptr;
    if (coded == nullptr) {
        state.SkipWithError("this build cannot encode the profile");
        return;
    }
    std::vector<std::unique_ptr<FrameDecoder>> decoders;
    for (uint32_t i = 0; i <= n; ++i) {
        decoders.push_back(std::make_unique<FrameDecoder>(c, i < n ? 1 : n));
        if (decoders.back()->decoder == nullptr) {
            state.SkipWithError("this build cannot decode into the layout");
            return;
        }
    }
    vogbench::TimeCapacity(state, n, [&](uint32_t unit, int frames) {
        bool ok = true;
        for (int f = 0; f < frames; ++f) ok = decoders[unit]->Decode(*coded) && ok;
        return ok;
    });
}

// Counts what a picture asks of the parser.
struct CountSink : vog::rowsyntax::WalkSink {
    static constexpr bool kWantsValues = true;
    uint64_t blocks = 0, levels = 0;
    void Block(unsigned, bool) { ++blocks; }
    void Ac(unsigned, int32_t) { ++levels; }
};

// Entropy decoding alone (codes to dequantised coefficients, every row of
// the picture on one thread), the way the SIMD row decoder runs it: row by
// row, or (pairs) two rows interleaved.
void BM_DecodeCoefficients(benchmark::State& state, Case c, bool pairs) {
    if (VOG_Initialize() != 0) {
        state.SkipWithError("VOG_Initialize failed");
        return;
    }
    const std::vector<uint8_t>* coded = CodedFrame(c);
    const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(c.id));
    if (coded == nullptr || entry == nullptr || entry->onePicture == 0) {
        state.SkipWithError("no progressive frame of the profile");
        return;
    }
    const uint32_t rows = (c.height + 15) / 16, columns = (c.width + 15) / 16;
    vog::VOGParser parser;
    parser.SetPictureStart(coded->data(), coded->size());
    if (parser.ParsePictureHeader(entry->height, rows) != 0) {
        state.SkipWithError("header not parsed");
        return;
    }
    const unsigned char* data = parser.MacroblockData();
    const size_t dataBytes = coded->size() - parser.HeaderSize() - 4;
    uint16_t luma[65] = {}, chroma[65] = {};
    for (int i = 0; i < 64; ++i) {
        luma[vog::DCT_ZigZag1[i]] = uint16_t(entry->lumaWeights[i]);
        chroma[vog::DCT_ZigZag1[i]] = uint16_t(entry->chromaWeights[i]);
    }
    vog::RowCodeTables tables = vog::RowCodeTables::Of(*entry);
    vog::FastAcTable fast;
    fast.Sync(tables);
    tables.fast = fast.Entries();
    const bool rgb = c.id == 1256 || c.id == 1270;
    const unsigned blocks = rgb ? 12u : 8u;
    const size_t rowElements = size_t(columns) * blocks * 64;
    swl::memory::buffer<int16_t, swl::memory::mlc_allocator<swl::memory::align_16>> coefficients;
    if (!coefficients.resize(2 * rowElements)) {
        state.SkipWithError("no memory");
        return;
    }
    vog::rowsyntax::StoreSink sinks[2];
    for (int i = 0; i < 2; ++i) {
        sinks[i].row = coefficients.data() + i * rowElements;
        sinks[i].blocksPerMacroblock = blocks;
        sinks[i].lumaWeights = luma;
        sinks[i].chromaWeights = chroma;
    }
    const vog::rowsyntax::SpecialisedDequantPolicy policy{!rgb && entry->bitDepth == 10 ? 3u : 5u};
    vog::RowLayout layout;
    layout.mode = rgb ? 1u : 0u;
    auto reader = [&](uint32_t r) {
        const size_t start = parser.ScanIndexEntry(r) & ~3u;
        const size_t end = r + 1 < rows ? parser.ScanIndexEntry(r + 1) & ~3u : dataBytes;
        return vog::RowBitReader(data + start, end - start);
    };
    for (auto _ : state) {
        uint32_t r = 0;
        if (pairs) {
            for (; r + 1 < rows; r += 2) {
                vog::RowBitReader a = reader(r), b = reader(r + 1);
                int32_t status[2];
                vog::rowsyntax::DecodeRowPairSyntax(a, b, tables, layout, columns, sinks[0], sinks[1], policy,
                                                    status);
                if (status[0] != 0 || status[1] != 0) {
                    state.SkipWithError("row failed");
                    return;
                }
            }
        }
        for (; r < rows; ++r) {
            vog::RowBitReader one = reader(r);
            if (vog::rowsyntax::DecodeRowSyntax(one, tables, layout, columns, sinks[0], policy) != 0) {
                state.SkipWithError("row failed");
                return;
            }
        }
        benchmark::DoNotOptimize(coefficients.data());
    }
    // What the picture asks of the parser: AC levels per block.
    CountSink counts;
    for (uint32_t r = 0; r < rows; ++r) {
        vog::RowBitReader one = reader(r);
        vog::rowsyntax::DecodeRowSyntax(one, tables, layout, columns, counts, policy);
    }
    state.counters["levels/block"] = double(counts.levels) / double(std::max<uint64_t>(1, counts.blocks));
    state.counters["coded bytes"] = double(dataBytes);
    const double pixels = double(c.width) * c.height;
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
}

// Registers the case on one thread and on every hardware thread, if the SDK
// decodes into its layout at all: a pair it refuses by design is no case.
void Register(const Case& c) {
    _VOG_Decoder* probe = nullptr;
    uint32_t bytes = 0;
    const int32_t status = Create(c, 1, &probe, &bytes);
    if (probe != nullptr) VOG_DeleteDecoder(probe);
    if (status != 0) return;
    std::string name = "BM_DecodeFrame/" + std::to_string(c.id) + (c.photo ? "photo/" : "/") + c.layout;
    if (c.resolution != 1) name += c.resolution == 2 ? "/half" : "/quarter";
    benchmark::RegisterBenchmark(name.c_str(), BM_DecodeFrame, c)
        ->Arg(1)
        ->Arg(0)  // every hardware thread
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

// Called from main after VOG_Initialize, which registering asks the SDK for.
void vogbench::RegisterDecodeCases() {
    struct Profile {
        uint32_t id, width, height;
    };
    const Profile profiles[] = {{1235, 1920, 1080}, {1237, 1920, 1080}, {1238, 1920, 1080}, {1241, 1920, 1080},
                                {1243, 1920, 1080}, {1244, 1920, 1080}, {1250, 1280, 720},  {1252, 1280, 720},
                                {1253, 1920, 1080}, {1256, 1920, 1080}, {1258, 1280, 720},  {1259, 1920, 1080},
                                {1260, 1920, 1080}, {1270, 1920, 1080}, {1271, 1920, 1080}, {1273, 1920, 1080},
                                {1274, 3840, 2160}};
    for (const Profile& p : profiles) {
        const bool rgb = p.id == 1256 || p.id == 1270;
        const uint32_t order = Interlaced(p.id) ? 1 : 64;
        std::vector<const char*> layouts;
        if (rgb) layouts = {"argb8", "argb16", "argbs16", "argb12", "argb2.14"};
        else if (p.id >= 1271) layouts = {"uyvy8", "yuv16", "v210"};
        else layouts = {"uyvy8", "yuv16", "v210", "yuv2+8", "argb8"};
        for (const char* l : layouts) Register({p.id, p.width, p.height, order, l, 1});
        if (!rgb) {
            Register({p.id, p.width, p.height, order, "uyvy8", 2});
            Register({p.id, p.width, p.height, order, "uyvy8", 4});
        }
    }
    // The photograph (the generated picture when the file is absent), with
    // 1, 8 and every hardware thread.
    // (argb8: YCbCr-to-RGB output, set against tjbench's decompression.)
    for (const char* l : {"uyvy8", "v210", "argb8"}) {
        Case c{1238, 1920, 1080, 64, l, 1};
        c.photo = true;
        benchmark::RegisterBenchmark(("BM_DecodeFrame/1238photo/" + std::string(l)).c_str(), BM_DecodeFrame, c)
            ->Arg(1)
            ->Arg(8)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // RGB-coded 1270 from the photograph into 8-bit ARGB and 12.4 RGB, the
    // figures set against tjbench's decompression.
    for (const char* l : {"argb8", "argb12"}) {
        Case c{1270, 1920, 1080, 64, l, 1};
        c.photo = true;
        benchmark::RegisterBenchmark(("BM_DecodeFrame/1270photo/" + std::string(l)).c_str(), BM_DecodeFrame, c)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The busy picture: 1238 with 1, 8 and every hardware thread (the
    // thread-scaling figure on a picture that fills its budget), and the
    // 10-bit roads of 1271 at 3840x2160 into v210, 16-bit 10.6 and 12.4, from
    // the generated and the busy picture.
    {
        Case c{1238, 1920, 1080, 64, "uyvy8", 1};
        c.busy = true;
        benchmark::RegisterBenchmark("BM_DecodeFrame/1238busy/uyvy8", BM_DecodeFrame, c)
            ->Arg(1)
            ->Arg(8)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (bool busy : {false, true})
        for (const char* l : {"v210", "yuv16", "yuv12"}) {
            Case c{1271, 3840, 2160, 64, l, 1};
            c.busy = busy;
            benchmark::RegisterBenchmark(
                ("BM_DecodeFrame/1271uhd" + std::string(busy ? "busy/" : "/") + l).c_str(), BM_DecodeFrame, c)
                ->Arg(1)
                ->Arg(8)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    // 1238 on 8 threads against what the machine allows, on the busy
    // picture and on the photograph.
    for (bool busy : {true, false}) {
        Case c{1238, 1920, 1080, 64, "uyvy8", 1};
        c.busy = busy;
        c.photo = !busy;
        benchmark::RegisterBenchmark(busy ? "BM_DecodeCapacity/1238busy/uyvy8" : "BM_DecodeCapacity/1238photo/uyvy8",
                                     BM_DecodeCapacity, c)
            ->Arg(8)
            ->Iterations(6)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // 1235 from the photograph into the split 10-bit layout, set against
    // tjbench's decompression (bench/side_by_side_decode.sh).
    {
        Case c{1235, 1920, 1080, 64, "yuv2+8", 1};
        c.photo = true;
        benchmark::RegisterBenchmark("BM_DecodeFrame/1235photo/yuv2+8", BM_DecodeFrame, c)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // 16-bit YCbCr words: 1235 from the photograph into 10.6 on one thread
    // (set against tjbench's decompression), 1271 coded at 12 bits at
    // 3840x2160 into 12.4 on 8 threads.
    for (const char* l : {"yuv16", "yuv2.14"}) {
        Case c{1235, 1920, 1080, 64, l, 1};
        c.photo = true;
        benchmark::RegisterBenchmark(("BM_DecodeFrame/1235photo/" + std::string(l)).c_str(), BM_DecodeFrame, c)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    Case twelve{1271, 3840, 2160, 64, "yuv12", 1};
    twelve.depth = 12;
    benchmark::RegisterBenchmark("BM_DecodeFrame/1271_12bit/yuv12", BM_DecodeFrame, twelve)
        ->Arg(1)
        ->Arg(8)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    Case photo{1238, 1920, 1080, 64, "uyvy8", 1};
    photo.photo = true;
    benchmark::RegisterBenchmark("BM_DecodeCoefficients/1238photo", BM_DecodeCoefficients, photo, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DecodeCoefficients/1238photo/pairs", BM_DecodeCoefficients, photo, true)
        ->Unit(benchmark::kMillisecond);
    // The RGB-coded 1270 frame's parse alone, two rows at a time as its
    // decode runs it.
    Case rgbPhoto{1270, 1920, 1080, 64, "argb8", 1};
    rgbPhoto.photo = true;
    benchmark::RegisterBenchmark("BM_DecodeCoefficients/1270photo/pairs", BM_DecodeCoefficients, rgbPhoto, true)
        ->Unit(benchmark::kMillisecond);
}
