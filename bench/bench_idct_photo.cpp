// The inverse transforms alone on the blocks of a real picture: the
// photograph coded (1238 for the 8-bit transform, 1235 and 1270 for the 10-
// and 12-bit ones), its rows entropy-decoded once by the decoder's own row
// decoder (and, for the RGB-coded 1270, taken through its colour transform),
// then every row transformed per iteration the way the decoder calls the
// transform (one call per macroblock row). Reported as blocks per second,
// with the share of blocks each short road takes.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"
#include "support/TestPicture.h"
#include "sdk/VOGDecoder.h"
#include "VOG_SDK.h"
#include "threads/CpuDetect.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Lee16_simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/InverseDCT.h"

namespace {

struct PhotoRows {
    uint32_t rows = 0, blocksPerRow = 0;
    std::vector<int16_t> coefficients;  // rows x blocksPerRow x 64, decoder layout
};

// Codes the photograph (or the generated picture when it is absent) as `id`
// from the layout `codedFrom`, decodes it once into `decodedInto` on one
// thread and keeps the coefficients of every macroblock row as the decoder
// hands them to its inverse transform: dequantised and, for RGB-coded
// profiles, through the colour transform.
PhotoRows Parse(uint32_t id, const char* codedFrom, const char* decodedInto, uint32_t blocksPerMB) {
    PhotoRows p;
    constexpr uint32_t kW = 1920, kH = 1080;
    const std::vector<uint8_t> coded = vogbench::CodeFrame(id, kW, kH, 64, codedFrom, true);
    if (coded.empty()) return p;

    // One decode on one thread leaves the picture's data in the row
    // decoder of slot 0; its rows are then parsed again one by one.
    const vogpic::LayoutInfo* outLayout = vogpic::FindLayout(decodedInto);
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_DecodeOperationParams_t dop;
    VOG_MakeCompressedParamsRI(&cp, id, kW, kH, vogpic::VolumeFlag(*outLayout), 10);
    VOG_MakeUncompressedParams(&up, outLayout->componentType, outLayout->order, 64, 1, 0, 0);
    VOG_MakeDecodeOperationParams(&dop, 1, 1);
    _VOG_Decoder* decoder = nullptr;
    if (VOG_CreateDecoder(&cp, &up, &dop, &decoder) != 0) return p;
    const uint32_t outBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    std::vector<uint8_t> out(outBytes);
    if (VOG_DecodeFrame(decoder, coded.data(), out.data(), uint32_t(coded.size()), outBytes) == 0) {
        vog::HDDecoder& d = *decoder->Slot(0).decoder;
        p.rows = d.macroblockRows;
        p.blocksPerRow = d.macroblocksPerRow * blocksPerMB;
        const size_t rowWords = size_t(p.blocksPerRow) * 64;
        p.coefficients.resize(rowWords * p.rows);
        for (uint32_t r = 0; r < p.rows; ++r) {
            d.rowIndex = int16_t(r);
            if (d.DecodeRowCoefficients() != 0) {
                p.rows = 0;
                break;
            }
            if (d.ColorTransform() != nullptr)
                d.ColorTransform()->YCbCr2RGB_dec(d.coefficients, d.coefficients, uint16_t(d.macroblocksPerRow),
                                                  d.ColorTransformFlags().data());
            std::memcpy(p.coefficients.data() + rowWords * r, d.coefficients, rowWords * sizeof(int16_t));
        }
    }
    VOG_DeleteDecoder(decoder);
    return p;
}

const PhotoRows& Photo() {
    static const PhotoRows photo = Parse(1238, "yuv16", "uyvy8", 8);
    return photo;
}

// Share of blocks whose nonzero words all lie in the given rows and columns
// of the working order (bit r of a mask: row or column r may be nonzero).
double Share(const PhotoRows& p, unsigned rowMask, unsigned columnMask) {
    const size_t blocks = size_t(p.rows) * p.blocksPerRow;
    size_t hits = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const int16_t* c = p.coefficients.data() + 64 * b;
        bool inside = true;
        for (int i = 0; i < 64 && inside; ++i)
            if (c[i] != 0 && (!(rowMask >> (i / 8) & 1) || !(columnMask >> (i % 8) & 1))) inside = false;
        hits += inside ? 1 : 0;
    }
    return blocks != 0 ? double(hits) / double(blocks) : 0.0;
}

// Shares of the blocks of `p` whose first pass, and whose first and second
// passes, the 10- and 12-bit transforms take on their 16-bit road at level 4:
// pre-scaled rows 1-7 within the bound and row 0's high product words within
// +-1022, then the first pass's columns 1-7 within the bound and its column 0
// plus the clamped outputs' bias `outputBias` and 1 within 16 bits.
std::pair<double, double> Road16Shares(const PhotoRows& p, int32_t outputBias) {
    using namespace vog::idct;
    const size_t blocks = size_t(p.rows) * p.blocksPerRow;
    size_t first = 0, both = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const int16_t* c = p.coefficients.data() + 64 * b;
        bool fits = true;
        int32_t t[8][8];  // first pass, halved: t[n][j]
        for (int j = 0; j < 8 && fits; ++j) {
            int32_t col[8], y[8];
            for (int k = 0; k < 8; ++k) col[k] = PreScale11(c[8 * k + j], vog::IWeights_88[8 * k + j]) + (k == 0);
            for (int k = 1; k < 8; ++k) fits = fits && std::abs(col[k]) <= kLee16Bound;
            fits = fits && std::abs((int32_t(c[j]) * vog::IWeights_88[j]) >> 16) <= 1022;
            Lee32<LeePass::kFirst>(col, y);
            for (int n = 0; n < 8; ++n) t[n][j] = y[n] >> 1;
        }
        if (!fits) continue;
        ++first;
        for (int n = 0; n < 8 && fits; ++n) {
            for (int j = 1; j < 8; ++j) fits = fits && std::abs(t[n][j]) <= kLee16Bound;
            fits = fits && t[n][0] + outputBias + 1 <= 32767;
        }
        both += fits ? 1 : 0;
    }
    const double all = blocks != 0 ? double(blocks) : 1.0;
    return {double(first) / all, double(both) / all};
}

// Times `t` on every row of `p`, with the type bytes of `blocksPerMB`-block
// macroblocks; `flatOnly` adds the share of blocks that hold the DC word
// alone, `lowShares` also those with words only in rows and columns 0 and 4,
// `road16` those of the 16-bit road of a transform whose clamped outputs
// take the bias `outputBias`.
void TimeRows(benchmark::State& state, const PhotoRows& p, vog::CInverseDCT* t, uint32_t blocksPerMB,
              bool lowShares, bool road16 = false, int32_t outputBias = 0) {
    static const uint8_t kTypes422[8] = {1, 1, 1, 1, 2, 2, 3, 3};
    static const uint8_t kTypes444[12] = {4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
    DCTInfo_t info;
    info.scanOrder = 1;
    info.fieldLayout = DF_FIELDS_INTERLEAVED;
    info.resolution = 1;
    info.linesPerMB = 16;
    info.planeWidth = 1920;
    info.blocksPerMB = blocksPerMB;
    info.coefficientClamp = 1;
    t->SetInverseDCTParameters(&info);
    const uint8_t* types = blocksPerMB == 12 ? kTypes444 : kTypes422;
    const size_t rowWords = size_t(p.blocksPerRow) * 64;
    // The decoder transforms each row in place right after parsing it, so
    // the row is in the cache: each row is copied into one buffer first,
    // and only the transform is timed.
    std::vector<int16_t> row(rowWords);
    vog::IDCTStruct placement;
    for (auto _ : state) {
        double seconds = 0;
        for (uint32_t r = 0; r < p.rows; ++r) {
            std::memcpy(row.data(), p.coefficients.data() + rowWords * r, rowWords * sizeof(int16_t));
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(
                t->InverseDCT(row.data(), row.data(), uint16_t(p.blocksPerRow), types, &placement));
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
    }
    const double blocks = double(p.rows) * p.blocksPerRow;
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()) * blocks, benchmark::Counter::kIsRate);
    // Shares of the shapes the decoder's road shortens: the DC word alone,
    // and words only in rows and columns 0 and 4 of the working order.
    const double flat = Share(p, 0x01, 0x01);
    state.counters["flat%"] = 100 * flat;
    if (lowShares) state.counters["low%"] = 100 * (Share(p, 0x11, 0x11) - flat);
    if (road16) {
        const std::pair<double, double> road = Road16Shares(p, outputBias);
        state.counters["first16%"] = 100 * road.first;
        state.counters["both16%"] = 100 * road.second;
        // Shapes a shorter 16-bit pass could take, to judge whether one
        // would pay: words only in row 0 or only in column 0 (one pass is
        // then trivial), and words only in the four lowest frequencies of
        // both directions (rows and columns 0, 2, 4, 6 of the working order).
        state.counters["row0%"] = 100 * (Share(p, 0x01, 0xFF) - flat);
        state.counters["col0%"] = 100 * (Share(p, 0xFF, 0x01) - flat);
        state.counters["low4x4%"] = 100 * (Share(p, 0x55, 0x55) - flat);
    }
}

bool Usable(benchmark::State& state, const PhotoRows& p) {
    if (p.rows == 0) state.SkipWithError("the photograph could not be coded and parsed");
    return p.rows != 0;
}

void BM_IDCT8Photo(benchmark::State& state) {
    const PhotoRows& p = Photo();
    if (!Usable(state, p)) return;
    const int level = int(state.range(0));
    std::unique_ptr<vog::CInverseDCT> t;
    {
        vog::ScopedCapabilityOverride caps(level == 4 ? vog::get_cpu_capabilities() : vog::kCpuSSE2 | vog::kCpuSSE3);
        t.reset(vog::createIDCT_8Bit_IEEE(false, DF_RES_FULL));
    }
    TimeRows(state, p, t.get(), 8, true);
}

// The bias the 10- and 12-bit transforms add to their (unsigned, clamped)
// outputs at the internal scale: the level shift and the rounding.
constexpr int32_t kBias10 = 16384 + 15, kBias12 = 0x4003;

// The 10-bit transform on 1235's 4:2:2 blocks.
void BM_IDCT10Photo1235(benchmark::State& state) {
    static const PhotoRows p = Parse(1235, "yuv16", "yuv16", 8);
    if (!Usable(state, p)) return;
    std::unique_ptr<vog::CInverseDCT> t(vog::createIDCT_10Bit_IEEE(false, DF_RES_FULL, long(state.range(0))));
    TimeRows(state, p, t.get(), 8, false, true, kBias10);
}

// The 10-bit transform on 1270's RGB blocks (decoded into 8-bit ARGB).
void BM_IDCT10Photo1270(benchmark::State& state) {
    static const PhotoRows p = Parse(1270, "argb16", "argb8", 12);
    if (!Usable(state, p)) return;
    std::unique_ptr<vog::CInverseDCT> t(vog::createIDCT_10Bit_IEEE(false, DF_RES_FULL, long(state.range(0))));
    TimeRows(state, p, t.get(), 12, false, true, kBias10);
}

// The 12-bit transform on 1270's RGB blocks (decoded into 12.4 RGB).
void BM_IDCT12Photo1270(benchmark::State& state) {
    static const PhotoRows p = Parse(1270, "argb16", "argb12", 12);
    if (!Usable(state, p)) return;
    std::unique_ptr<vog::CInverseDCT> t(vog::createInverseDCT12Bit(DF_RES_FULL, long(state.range(0))));
    TimeRows(state, p, t.get(), 12, false, true, kBias12);
}

const bool kRegistered = vogbench::RegisterPerSimdLevel("BM_IDCT8Photo", BM_IDCT8Photo) &&
                         vogbench::RegisterPerSimdLevel("BM_IDCT10Photo1235", BM_IDCT10Photo1235) &&
                         vogbench::RegisterPerSimdLevel("BM_IDCT10Photo1270", BM_IDCT10Photo1270) &&
                         vogbench::RegisterPerSimdLevel("BM_IDCT12Photo1270", BM_IDCT12Photo1270);

}  // namespace
