// Where the time of one-thread RGB-coded decoding goes: the photograph coded
// as 1270, decoded once into 8-bit ARGB or 12.4 RGB, then per iteration
// every row pair taken through the decoder's own stages, each timed on its
// own: entropy decoding with dequantisation (the row-pair parse), the colour
// transform of the coefficients, the inverse transform. The whole-frame decode is timed
// beside them (BM_DecodeFrame/1270photo); what it takes beyond the three is
// the output formatting and the frame's set-up.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"
#include "decoder/FastAcTable.h"
#include "decoder/RowSyntax.h"
#include "format/VOGParser.h"
#include "sdk/tables/ProfileTable.h"
#include "support/TestPicture.h"
#include "sdk/VOGDecoder.h"
#include "transform/InverseDCT.h"
#include "VOG_SDK.h"

namespace {

void BM_Decode1270Stages(benchmark::State& state, const char* layoutName) {
    constexpr uint32_t kId = 1270, kW = 1920, kH = 1080;
    if (VOG_Initialize() != 0) {
        state.SkipWithError("VOG_Initialize failed");
        return;
    }
    static const std::vector<uint8_t> coded = vogbench::CodeFrame(kId, kW, kH, 64, "argb16", true);
    if (coded.empty()) {
        state.SkipWithError("the picture could not be coded");
        return;
    }
    const vogpic::LayoutInfo* layout = vogpic::FindLayout(layoutName);
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_DecodeOperationParams_t op;
    VOG_MakeCompressedParamsRI(&cp, kId, kW, kH, vogpic::VolumeFlag(*layout), 10);
    VOG_MakeUncompressedParams(&up, layout->componentType, layout->order, 64, 1, 0, 0);
    VOG_MakeDecodeOperationParams(&op, 1, 1);
    _VOG_Decoder* decoder = nullptr;
    if (VOG_CreateDecoder(&cp, &up, &op, &decoder) != 0) {
        state.SkipWithError("no decoder");
        return;
    }
    const uint32_t outBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    std::vector<uint8_t> out(outBytes);
    // One decode leaves the picture's data in the row decoder of slot 0.
    if (VOG_DecodeFrame(decoder, coded.data(), out.data(), uint32_t(coded.size()), outBytes) != 0) {
        VOG_DeleteDecoder(decoder);
        state.SkipWithError("decoding failed");
        return;
    }
    vog::HDDecoder& d = *decoder->Slot(0).decoder;
    const uint32_t rows = d.macroblockRows, n = d.macroblocksPerRow, blocks = n * 12;
    const size_t rowWords = size_t(blocks) * 64;
    static const uint8_t kTypes[12] = {4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
    vog::IDCTStruct placement;
    using Clock = std::chrono::steady_clock;
    double entropy = 0, colour = 0, transform = 0;
    for (auto _ : state) {
        for (uint32_t r = 0; r < rows; r += 2) {
            d.rowIndex = int16_t(r);
            const uint32_t count = r + 1 < rows ? 2 : 1;
            auto t0 = Clock::now();
            int32_t status[2] = {0, 0};
            if (count == 2) d.DecodeRowPairCoefficients(status);
            else status[0] = d.DecodeRowCoefficients();
            auto t1 = Clock::now();
            if (status[0] != 0 || status[1] != 0) {
                state.SkipWithError("a row failed");
                VOG_DeleteDecoder(decoder);
                return;
            }
            entropy += std::chrono::duration<double>(t1 - t0).count();
            for (uint32_t i = 0; i < count; ++i) {
                int16_t* c = d.coefficients + i * rowWords;
                t0 = Clock::now();
                d.ColorTransform()->YCbCr2RGB_dec(c, c, uint16_t(n), d.ColorTransformFlags().data() + i * n);
                t1 = Clock::now();
                d.InverseTransform()->InverseDCT(c, c, uint16_t(blocks), kTypes, &placement);
                benchmark::ClobberMemory();
                const auto t2 = Clock::now();
                colour += std::chrono::duration<double>(t1 - t0).count();
                transform += std::chrono::duration<double>(t2 - t1).count();
            }
        }
    }
    // Shapes of the blocks the inverse transform meets (storage order):
    // the DC word alone, nonzero words only in columns 0-3, only in rows 0-3.
    {
        uint64_t total = 0, flat = 0, left = 0, top = 0;
        for (uint32_t r = 0; r < rows; ++r) {
            d.rowIndex = int16_t(r);
            if (d.DecodeRowCoefficients() != 0) break;
            for (uint32_t b = 0; b < blocks; ++b) {
                const int16_t* c = d.coefficients + 64 * size_t(b);
                unsigned rowMask = 0, columnMask = 0;
                for (int i = 0; i < 64; ++i)
                    if (c[i] != 0 && i != 0) rowMask |= 1u << (i / 8), columnMask |= 1u << (i % 8);
                ++total;
                flat += (rowMask | columnMask) == 0;
                left += (columnMask & 0xF0) == 0;
                top += (rowMask & 0xF0) == 0;
            }
        }
        state.counters["flat%"] = 100.0 * double(flat) / double(total);
        state.counters["cols0-3%"] = 100.0 * double(left) / double(total);
        state.counters["rows0-3%"] = 100.0 * double(top) / double(total);
    }
    VOG_DeleteDecoder(decoder);
    const double frames = double(state.iterations());
    state.counters["entropy ms"] = 1000 * entropy / frames;
    state.counters["colour ms"] = 1000 * colour / frames;
    state.counters["idct ms"] = 1000 * transform / frames;
    state.counters["coded bytes"] = double(coded.size());
}

// Which road the parse's symbols take on the photograph coded as 1270:
// one lookup, the end of a block, or the table-by-table road, the last
// split by why the one-lookup entry could not serve it (an escape, a level
// code with its sign longer than the index, a level whose run code ends
// beyond the index). Shares of all AC symbols and ends of block, in percent;
// "alone%": the share that the row-pair parse takes on one row alone, once
// the shorter row of its pair has ended.
void BM_Decode1270Roads(benchmark::State& state) {
    constexpr uint32_t kId = 1270, kW = 1920, kH = 1080;
    if (VOG_Initialize() != 0) {
        state.SkipWithError("VOG_Initialize failed");
        return;
    }
    static const std::vector<uint8_t> coded = vogbench::CodeFrame(kId, kW, kH, 64, "argb16", true);
    const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(kId));
    if (coded.empty() || entry == nullptr) {
        state.SkipWithError("the picture could not be coded");
        return;
    }
    const uint32_t rows = (kH + 15) / 16, columns = (kW + 15) / 16;
    vog::VOGParser parser;
    parser.SetPictureStart(coded.data(), coded.size());
    if (parser.ParsePictureHeader(entry->height, rows) != 0) {
        state.SkipWithError("header not parsed");
        return;
    }
    const unsigned char* data = parser.MacroblockData();
    const size_t dataBytes = coded.size() - parser.HeaderSize() - 4;
    vog::RowCodeTables t = vog::RowCodeTables::Of(*entry);
    vog::FastAcTable fast;
    fast.Sync(t);
    const uint32_t* f = fast.Entries();
    constexpr unsigned kBits = vog::FastAcTable::kIndexBits;
    uint64_t quick = 0, ends = 0, escapes = 0, longCodes = 0, longRuns = 0, other = 0, alone = 0, endsWithDc = 0;
    for (auto _ : state) {
        quick = ends = escapes = longCodes = longRuns = other = alone = endsWithDc = 0;
        uint64_t pairStart = 0;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint64_t rowStart = quick + ends + escapes + longCodes + longRuns + other;
            if (r % 2 == 0) pairStart = rowStart;
            const size_t start = parser.ScanIndexEntry(r) & ~3u;
            const size_t end = r + 1 < rows ? parser.ScanIndexEntry(r + 1) & ~3u : dataBytes;
            vog::RowBitReader br(data + start, end - start);
            vog::rowsyntax::WalkSink walk;
            int16_t predictor = 0;
            for (uint32_t m = 0; m < columns; ++m) {
                br.Refill();
                br.Skip(12);
                for (unsigned b = 0; b < 12; ++b) {
                    if (vog::rowsyntax::DecodeDc(br, t, predictor, walk) != 0) return state.SkipWithError("bad DC");
                    unsigned k = 0;
                    for (;;) {
                        br.Refill();
                        const uint32_t e = f[br.Peek(kBits)];
                        if ((e & vog::FastAcTable::kSpecial) == 0) {
                            ++quick;
                            br.SkipLow6(e);
                            k += (e >> vog::FastAcTable::kStepShift) & vog::FastAcTable::kStepMask;
                            continue;
                        }
                        if (e & vog::FastAcTable::kEndOfBlock) {
                            ++ends;
                            endsWithDc += ((e >> vog::FastAcTable::kDcTotalShift) & vog::FastAcTable::kDcFieldMask) != 0;
                            br.SkipLow6(e);
                            break;
                        }
                        const uint32_t p = br.Peek(16);
                        const uint16_t level = (p >> 8) <= t.limit1   ? t.ac1[p >> 8]
                                               : (p >> 4) <= t.limit2 ? t.ac2[(p >> 4) & 0xFFu]
                                                                      : t.ac3[p & 0x1FFu];
                        if (level & vog::rowsyntax::kAcEscape) ++escapes;
                        else if ((level & 0x1Fu) + 1 > kBits) ++longCodes;
                        else if (level & vog::rowsyntax::kAcRun) ++longRuns;
                        else ++other;
                        const int32_t s = vog::rowsyntax::DecodeAcSymbolSlow(br, t, k, walk);
                        if (s == 0) break;
                        if (s < 0) return state.SkipWithError("bad AC");
                    }
                }
            }
            if (r % 2 == 1) {
                const uint64_t second = quick + ends + escapes + longCodes + longRuns + other - rowStart;
                const uint64_t first = rowStart - pairStart;
                alone += first > second ? first - second : second - first;
            }
        }
    }
    const double all = double(quick + ends + escapes + longCodes + longRuns + other) / 100;
    state.counters["one lookup%"] = double(quick) / all;
    state.counters["block end%"] = double(ends) / all;
    state.counters["ends with DC%"] = ends != 0 ? 100.0 * double(endsWithDc) / double(ends) : 0.0;
    state.counters["escape%"] = double(escapes) / all;
    state.counters["long code%"] = double(longCodes) / all;
    state.counters["long run%"] = double(longRuns) / all;
    state.counters["other slow%"] = double(other) / all;
    state.counters["alone%"] = double(alone) / all;
}
BENCHMARK(BM_Decode1270Roads)->Unit(benchmark::kMillisecond)->Iterations(1);

// Into 8-bit ARGB (the 10-bit inverse transform) and 12.4 RGB (the 12-bit one).
BENCHMARK_CAPTURE(BM_Decode1270Stages, argb8, "argb8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode1270Stages, argb12, "argb12")->Unit(benchmark::kMillisecond);

}  // namespace
