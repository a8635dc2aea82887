// Whole-frame encoding through the SDK entries: frames and megapixels per
// second per profile and input layout, on one thread and on every hardware
// thread, with the share of the frame time each part of the encoder takes.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "support/TestPicture.h"
#include "encoder/HDEncoder.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MacroblockStatistics.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "threads/CpuDetect.h"

namespace {

struct Case {
    uint32_t id;
    uint32_t width, height;  // picture the caller hands in
    uint32_t fieldOrder;
    const char* layout;
    vogbench::Picture picture = vogbench::Picture::Generated;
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
    std::vector<uint8_t> source(srcBytes, 0);
    vogbench::PackPicture(c.picture, layout->layout, c.width, c.height, encoder->FormatterInfo().srcRowBytes,
                          source.data());
    vogbench::TimeEncodeFrames(state, encoder, source, VOG_GetCompressedBufferSize(&cp), c.width * c.height, threads);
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
// The 10-bit roads at 3840x2160, 1235 from the photograph (the generated
// picture when none is given) set against tjbench, and the busy picture
// that fills every row's budget (the thread-scaling figure of 1238 with it).
ENCODE_CASE(1271_v210_uhd, 1271, 3840, 2160, 64, "v210");
ENCODE_CASE(1271_yuv16_uhd, 1271, 3840, 2160, 64, "yuv16");
ENCODE_CASE(1271_v210_uhd_busy, 1271, 3840, 2160, 64, "v210", vogbench::Picture::Busy);
ENCODE_CASE(1271_yuv16_uhd_busy, 1271, 3840, 2160, 64, "yuv16", vogbench::Picture::Busy);
ENCODE_CASE(1235_v210_photo, 1235, 1920, 1080, 64, "v210", vogbench::Picture::Photo);
ENCODE_CASE(1235_yuv16_photo, 1235, 1920, 1080, 64, "yuv16", vogbench::Picture::Photo);
ENCODE_CASE(1235_v210_busy, 1235, 1920, 1080, 64, "v210", vogbench::Picture::Busy);
ENCODE_CASE(1235_yuv16_busy, 1235, 1920, 1080, 64, "yuv16", vogbench::Picture::Busy);
ENCODE_CASE(1238_uyvy8_busy, 1238, 1920, 1080, 64, "uyvy8", vogbench::Picture::Busy);

}  // namespace

// The entropy coder alone on the coefficients of a natural picture (the
// ladybird photograph, coded as 1238 from 32-bit ARGB): the exact counts of
// rate control (three levels around each macroblock's chosen one) and the
// writing of every row at the chosen levels, one thread.
namespace entropy_bench {

constexpr unsigned kW = 1920, kH = 1080;

struct Photo {
    bool ok = false;
    vog::MBCoderTables tables;
    vog::MBCodeBook book;
    std::vector<short> coefs;
    std::vector<uint16_t> levels;
    std::vector<uint8_t> last;
    unsigned rows = 0, columns = 0;
};

const Photo& PhotoCoefficients() {
    static const Photo photo = [] {
        Photo p;
        const std::vector<uint8_t> rgb = vogbench::LoadPhoto(kW, kH);
        if (rgb.empty() || VOG_Initialize() != 0) return p;
        VOG_CompressedParams_t cp;
        VOG_UncompressedParams_t up;
        VOG_EncodeOperationParams_t op;
        VOG_MakeCompressedParamsRI(&cp, 1238, kW, kH, 2, 8);
        VOG_MakeUncompressedParams(&up, 0x1, 4, 64, 1, 0, 0);
        VOG_MakeEncodeOperationParams(&op, 1);
        _VOG_Encoder* encoder = nullptr;
        if (VOG_CreateEncoder(&cp, &up, &op, &encoder) != 0) return p;
        const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
        const size_t pitch = encoder->FormatterInfo().srcRowBytes;
        std::vector<uint8_t> source(srcBytes, 0), coded(VOG_GetCompressedBufferSize(&cp), 0);
        for (unsigned y = 0; y < kH && (y + 1) * pitch <= source.size(); ++y)
            for (unsigned x = 0; x < kW; ++x) {
                uint8_t* d = &source[y * pitch + 4 * x];
                d[0] = 255;
                std::memcpy(d + 1, &rgb[(size_t(y) * kW + x) * 3], 3);
            }
        uint32_t written = 0;
        if (VOG_EncodeFrame(encoder, source.data(), coded.data(), srcBytes, uint32_t(coded.size()), &written) == 0) {
            const vog::HDEncoder* e = encoder->Engine();
            const auto& res = e->MainBodyResources();
            p.rows = res.mbRowsPerField;
            p.columns = res.mbColumns;
            const size_t mbs = size_t(p.rows) * p.columns;
            p.ok = vog::InitMBCoderTables(p.tables, res.profile, res.dcCodes, res.lumaReciprocals,
                                          res.chromaReciprocals, res.compressionType, false) == 0 &&
                   p.book.Build(p.tables) == 0;
            p.coefs.assign(e->CoefficientBuffer(), e->CoefficientBuffer() + mbs * 512);
            p.levels.assign(e->QuantLevelTable(), e->QuantLevelTable() + mbs);
            // Each block's bound as rate control leaves it: the last non-zero
            // position at the finest level it counts.
            p.last.assign(mbs * 8, 63);
            if (p.ok) {
                const int top = int(p.tables.maxLevel);
                for (size_t mb = 0; mb < mbs; ++mb) {
                    const int level = std::min<int>(p.levels[mb], top);
                    const int lo = std::max(level - 1, 0), hi = std::min(level + 1, top);
                    const short* mbCoefs = p.coefs.data() + mb * 512;
                    uint32_t bits[vog::kQuantLevelCount];
                    p.book.CountLevels(mbCoefs, mb % p.columns == 0 ? nullptr : mbCoefs - 512, unsigned(lo),
                                       unsigned(hi - lo + 1), p.last.data() + mb * 8, bits);
                }
            }
        }
        VOG_DeleteEncoder(encoder);
        return p;
    }();
    return photo;
}

// Counts at the chosen level and its neighbours, as the encoder asks; with
// `above`, at the chosen level and the two above it instead, so that every
// macroblock of the photograph (mostly at level 0) counts three levels.
// With `warmRows`, only that many rows of the photograph, so that their
// coefficients stay in the core's caches: its time per macroblock against
// the whole photograph's shows what the memory traffic costs.
void EntropyPhotoCount(benchmark::State& state, bool above, unsigned warmRows = 0) {
    const Photo& p = PhotoCoefficients();
    if (!p.ok) {
        state.SkipWithError("no photograph");
        return;
    }
    std::vector<uint8_t> last(p.last.size());
    const int top = int(p.tables.maxLevel);
    const size_t mbs = warmRows == 0 ? p.levels.size() : std::min(p.levels.size(), size_t(warmRows) * p.columns);
    uint64_t sum = 0;
    for (auto _ : state) {
        for (size_t mb = 0; mb < mbs; ++mb) {
            const int level = std::min<int>(p.levels[mb], top);
            const int lo = above ? std::min(level, top - 2) : std::max(level - 1, 0);
            const int hi = above ? lo + 2 : std::min(level + 1, top);
            uint32_t bits[vog::kQuantLevelCount];
            const short* mbCoefs = p.coefs.data() + mb * 512;
            p.book.CountLevels(mbCoefs, mb % p.columns == 0 ? nullptr : mbCoefs - 512, unsigned(lo),
                               unsigned(hi - lo + 1), last.data() + mb * 8, bits);
            sum += bits[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns/mb"] = benchmark::Counter(double(mbs) * double(state.iterations()) * 1e-9,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EntropyPhotoCount(benchmark::State& state) { EntropyPhotoCount(state, false); }
void BM_EntropyPhotoCountWarm(benchmark::State& state) { EntropyPhotoCount(state, false, 2); }
void BM_EntropyPhotoCountThreeLevels(benchmark::State& state) { EntropyPhotoCount(state, true); }

// Writes the first `rows` rows of the photograph (every row when 0) through
// `book`; answers the bits written.
uint64_t WritePhotoRows(const Photo& p, const vog::MBCodeBook& book, std::vector<unsigned char>& out,
                        unsigned rows = 0) {
    uint64_t bits = 0;
    for (unsigned r = 0; r < (rows == 0 ? p.rows : std::min(rows, p.rows)); ++r) {
        vog::RowBitWriter w;
        w.Reset(out.data(), out.size());
        int16_t predictors[3] = {0, 0, 0};
        vog::MBCodeBook::RowScratch scratch;
        book.StartRow(scratch);
        for (unsigned c = 0; c < p.columns; ++c) {
            const size_t mb = size_t(r) * p.columns + c;
            book.WriteMacroblock(w, vog::MacroblockHeader(p.tables, p.levels[mb], 0), p.coefs.data() + mb * 512,
                                 p.levels[mb], p.last.data() + mb * 8, predictors, scratch);
        }
        bits += w.BitCount();
        w.Finish();
    }
    return bits;
}

// With `warmRows`, only that many rows, whose coefficients stay in the
// core's caches: the writer's own work without the memory traffic.
void EntropyPhotoWrite(benchmark::State& state, unsigned warmRows) {
    const Photo& p = PhotoCoefficients();
    if (!p.ok) {
        state.SkipWithError("no photograph");
        return;
    }
    std::vector<unsigned char> out(size_t(p.columns) * 8 * 1024);
    uint64_t bits = 0;
    for (auto _ : state) {
        bits += WritePhotoRows(p, p.book, out, warmRows);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters[warmRows == 0 ? "bits/frame" : "bits/pass"] = double(bits) / double(state.iterations());
    const size_t mbs = size_t(warmRows == 0 ? p.rows : std::min(warmRows, p.rows)) * p.columns;
    state.counters["ns/mb"] = benchmark::Counter(double(mbs) * double(state.iterations()) * 1e-9,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EntropyPhotoWrite(benchmark::State& state) { EntropyPhotoWrite(state, 0); }
void BM_EntropyPhotoWriteWarm(benchmark::State& state) { EntropyPhotoWrite(state, 2); }

// The same writing through the road of each SIMD level: a code book built
// while only that level is granted.
void BM_EntropyPhotoWriteLevel(benchmark::State& state) {
    const Photo& p = PhotoCoefficients();
    vog::MBCodeBook book;
    {
        vog::ScopedCapabilityOverride caps(state.range(0) == 4 ? vog::get_cpu_capabilities()
                                                               : vog::kCpuSSE2 | vog::kCpuSSE3);
        if (!p.ok || book.Build(p.tables) != 0) {
            state.SkipWithError("no photograph");
            return;
        }
    }
    std::vector<unsigned char> out(size_t(p.columns) * 8 * 1024);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WritePhotoRows(p, book, out));
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_EntropyPhotoCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntropyPhotoCountThreeLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntropyPhotoCountWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EntropyPhotoWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntropyPhotoWriteWarm)->Unit(benchmark::kMicrosecond);
const bool kWriteLevelsRegistered = vogbench::RegisterPerSimdLevel("BM_EntropyPhotoWriteLevel", BM_EntropyPhotoWriteLevel);

}  // namespace entropy_bench

// The per-row statistics of stage 1 on the photograph's coefficients as
// 1235 from v210 leaves them, with that coder's weights: each row measured
// once to bring it into the caches, as the transform leaves it, then timed;
// per SIMD level.
namespace statistics_bench {

struct Rows {
    bool ok = false;
    std::vector<short> coefs;
    std::vector<uint32_t> luma, chroma, dc;
    uint32_t columns = 0, rows = 0, id = 0, endOfBlockBits = 0;
    int32_t dcReach = 0;
};

const Rows& PhotoRows() {
    static const Rows rows = [] {
        Rows r;
        if (vogbench::PhotoPath().empty() || VOG_Initialize() != 0) return r;
        const vogpic::LayoutInfo* layout = vogpic::FindLayout("v210");
        VOG_CompressedParams_t cp;
        VOG_UncompressedParams_t up;
        VOG_EncodeOperationParams_t op;
        VOG_MakeCompressedParamsRI(&cp, 1235, 1920, 1080, vogpic::VolumeFlag(*layout), 10);
        VOG_MakeUncompressedParams(&up, layout->componentType, layout->order, 64, 1, 0, 0);
        VOG_MakeEncodeOperationParams(&op, 1);
        _VOG_Encoder* encoder = nullptr;
        if (VOG_CreateEncoder(&cp, &up, &op, &encoder) != 0) return r;
        const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
        std::vector<uint8_t> source(srcBytes, 0), coded(VOG_GetCompressedBufferSize(&cp), 0);
        uint32_t written = 0;
        if (vogbench::PackPicture(vogbench::Picture::Photo, layout->layout, 1920, 1080,
                                  encoder->FormatterInfo().srcRowBytes, source.data()) &&
            VOG_EncodeFrame(encoder, source.data(), coded.data(), srcBytes, uint32_t(coded.size()), &written) == 0) {
            const vog::HDEncoder* e = encoder->Engine();
            const auto& res = e->InputResources();
            r.columns = res.mbColumns32, r.rows = res.mbRowsPerField;
            r.coefs.assign(e->CoefficientBuffer(), e->CoefficientBuffer() + size_t(r.rows) * r.columns * 512);
            r.luma.assign(res.lumaReciprocals, res.lumaReciprocals + 64);
            r.chroma.assign(res.chromaReciprocals, res.chromaReciprocals + 64);
            r.dcReach = vog::DCTableReach(res.profile->bitDepth);
            r.dc.assign(res.dcCodes - r.dcReach, res.dcCodes + r.dcReach + 1);
            r.id = res.profile->compressionID;
            r.endOfBlockBits = res.acBitLengths != nullptr ? res.acBitLengths[0] : 0;
            r.ok = true;
        }
        VOG_DeleteEncoder(encoder);
        return r;
    }();
    return rows;
}

void BM_StatisticsPhotoLevel(benchmark::State& state) {
    const Rows& r = PhotoRows();
    if (!r.ok) {
        state.SkipWithError("no photograph");
        return;
    }
    vog::ScopedCapabilityOverride caps(state.range(0) == 4 ? vog::get_cpu_capabilities()
                                                           : vog::kCpuSSE2 | vog::kCpuSSE3);
    vog::RowMeasureParams p;
    p.lumaReciprocals = r.luma.data(), p.chromaReciprocals = r.chroma.data();
    p.dcCodes = r.dc.data() + r.dcReach, p.dcReach = r.dcReach;
    std::vector<uint16_t> stats(size_t(r.columns) * vog::kStatClasses), dcBits(r.columns),
        estimates(size_t(r.columns) * vog::kQuantLevels);
    for (auto _ : state) {
        double seconds = 0;
        for (uint32_t row = 0; row < r.rows; ++row) {
            const short* c = r.coefs.data() + size_t(row) * r.columns * 512;
            auto measure = [&] {
                vog::MeasureAndEstimateRow_SSE2(c, r.columns, p, r.id, r.endOfBlockBits, stats.data(), dcBits.data(),
                                                estimates.data());
                benchmark::ClobberMemory();
            };
            measure();
            const auto start = std::chrono::steady_clock::now();
            measure();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
    }
}

const bool kLevelsRegistered = vogbench::RegisterPerSimdLevel("BM_StatisticsPhotoLevel", BM_StatisticsPhotoLevel);

}  // namespace statistics_bench
