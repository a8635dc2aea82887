// One row decoder set up by hand for a profile, reading rows written by the
// test-side row writer, with a recording output formatter in place of the
// real one.
#ifndef VOG_TESTS_DECODER_ROWFIXTURE_H
#define VOG_TESTS_DECODER_ROWFIXTURE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "support/FrameBuilder.h"
#include "decoder/HDDecoder.h"
#include "format/ByteOrder.h"
#include "sdk/codec/CompInfo.h"
#include "sdk/codec/UncompInfo.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"
#include "swl/memory_buffer.h"
#include "transform/InverseDCT.h"
#include "transform/ZigZagTables.h"

namespace dectest {

// Records the calls a row decoder makes and answers a chosen status.
class RecordingFormatter : public vog::CDCTOutputFormatter {
public:
    int32_t answer = 0;
    int calls = 0, calls2 = 0;
    unsigned long lastCount = 0, lastPixels = 0;
    uint32_t lastPartial = 0;
    uint8_t* lastDst = nullptr;

    int32_t ExtractInterleavedDataFromMBData(uint8_t*, uint8_t* dst, unsigned long, unsigned long n,
                                             vog::OutPutFormattingStruct* o) override {
        ++calls;
        lastCount = n;
        lastDst = dst;
        lastPartial = o != nullptr ? o->lastRowPartial : 99;
        return answer;
    }
    int32_t ExtractInterleavedDataFromMBData2(uint8_t*, uint8_t* dst, unsigned long pixels,
                                              vog::OutPutFormattingStruct* o) override {
        ++calls2;
        lastPixels = pixels;
        lastDst = dst;
        lastPartial = o != nullptr ? o->lastRowPartial : 99;
        return answer;
    }
};

struct RowFixture {
    // A row decoder of the given class for the ID (resolution-independent
    // IDs at width x height), full resolution, 8-bit 4:2:2 output (RGB for
    // the 4:4:4 family).
    RowFixture(uint32_t id, bool simd, uint32_t width = 0, uint32_t height = 0) : frame(id, width, height) {
        VOG_Initialize();
        vog::MakeCompInfo(id, width, height, false, comp);
        ColorVolume volume = 0;
        const bool rgb = comp.codingFamily == vog::kCodingFamilyRGB444;
        vog::PopulateUncompInfo(&buffer, &volume, rgb ? 0x4 : 0x1, rgb ? 2 : 1, rgb ? 4 : 1, 4, 1, 64);
        if (simd) decoder.reset(new vog::HDDecoder_IntelSSE2(&buffer, &comp, &frame.entry, volume));
        else decoder.reset(new vog::HDDecoder(&buffer, &comp, &frame.entry, volume));
        formatter = new RecordingFormatter;
        decoder->ReplaceOutputFormatterForTest(formatter);
        const uint32_t n = frame.formatter.mbColumns;
        blocks = BlocksPerMacroblock(frame.entry);
        scratch.resize(size_t(n) * blocks * 64);
        planes.resize(size_t(n) * blocks * 64);
        std::memset(scratch.data(), 0, scratch.size() * 2);
        std::memset(planes.data(), 0, planes.size() * 2);
        decoder->SizeFlagArrays(n);
        vog::HDDecoder& d = *decoder;
        for (int i = 0; i < 64; ++i) {
            d.lumaWeights[vog::DCT_ZigZag1[i]] = uint16_t(frame.entry.lumaWeights[i]);
            d.chromaWeights[vog::DCT_ZigZag1[i]] = uint16_t(frame.entry.chromaWeights[i]);
        }
        d.profileEntry = &frame.entry;
        d.coefficients = scratch.data();
        d.planes = planes.data();
        d.scratchElements = scratch.size();
        d.macroblockRows = 1;
        d.macroblocksPerRow = n;
        d.frameWidth = comp.frameWidth;
        d.frameHeight = comp.linesPerField * comp.fieldsPerFrame;
        d.pixelPatternLength = 2;
        d.bufferFieldOrder = 64;
        d.destination = output;
        d.rowIndex = 0;
        DCTInfo_t info;
        info.scanOrder = 1;
        info.fieldLayout = 64;
        info.resolution = 1;
        info.onePicture = frame.entry.onePicture;
        info.linesPerMB = 16;
        info.planeWidth = int32_t(frame.entry.width);
        info.blocksPerMB = blocks;
        info.coefficientClamp = 1;
        if (d.InverseTransform() != nullptr) d.InverseTransform()->SetInverseDCTParameters(&info);
    }

    // Places one row (exactly `bytes` long, so a read past it is caught by
    // the sanitizers) as the only row of the picture.
    void SetRow(const std::vector<uint8_t>& bytes) {
        row = bytes;
        StoreBE32(index, 0);
        decoder->scanIndex = index;
        decoder->fieldData = row.empty() ? index : row.data();
        decoder->fieldDataBytes = row.size();
    }

    // Writes macroblocks with the row writer and places them.
    void WriteRow(const std::vector<MacroblockLevels>& mbs) {
        std::vector<uint8_t> buf(64 + mbs.size() * 4096);
        RowWriter w(frame.entry, buf.data(), buf.size());
        for (const MacroblockLevels& mb : mbs) w.Macroblock(mb);
        buf.resize(size_t(w.Finish()));
        SetRow(buf);
    }

    static void StoreBE32(unsigned char* p, uint32_t v) { vog::StoreBE32(p, v); }

    vogtest::CodedFrame frame;
    vog::CompInfo_t comp{};
    vog::UncompInfo_t buffer{};
    std::unique_ptr<vog::HDDecoder> decoder;
    RecordingFormatter* formatter = nullptr;  // owned by the decoder
    uint32_t blocks = 8;
    swl::memory::aligned_buffer<int16_t> scratch, planes;
    std::vector<uint8_t> row;
    unsigned char index[8] = {};
    alignas(16) uint8_t output[64] = {};
};

}  // namespace dectest

#endif
