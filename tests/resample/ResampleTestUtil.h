// Shared pieces of the resampler tests: configuration records as the SDK
// fills them, an output formatter that records what it is handed, and the
// capability words of the SIMD levels.
#ifndef VOG_TESTS_RESAMPLE_RESAMPLETESTUTIL_H
#define VOG_TESTS_RESAMPLE_RESAMPLETESTUTIL_H

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "resample/ResampleData.h"
#include "resample/Resampler.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace resample_test {

// The record of a decoder at full resolution (upsample 1) or an encoder.
inline ICodecResampleData_t QualityRecord(bool up, int32_t inputWidth, int32_t outputWidth, int32_t kind,
                                          int32_t planeLines) {
    ICodecResampleData_t r;
    r.upsample = up ? 1 : 0;
    r.inputWidth = inputWidth;
    r.outputWidth = outputWidth;
    r.filterType = kind;
    r.planeLines = planeLines;
    r.resolution = 1;
    r.componentType = 1;
    r.colorSpace = 8;
    r.fieldOrder = 64;
    r.onePicture = 1;
    r.offsetInput = 1;
    r.draftUpFactor = 4;
    r.draftDownFactor = 3;
    r.draftScale = 2048;
    r.draftTaps = 8;
    return r;
}

// The record of a decoder at half (2) or quarter (4) resolution.
inline ICodecResampleData_t DraftRecord(int32_t kind, int32_t resolution, int32_t inputWidth, int32_t outputWidth,
                                        int32_t planeLines) {
    ICodecResampleData_t r = QualityRecord(true, inputWidth, outputWidth, kind, planeLines);
    r.resolution = resolution;
    return r;
}

using vog_test::CapsForLevel;

// Records every planar line it is handed (as 16-bit or 8-bit samples).
class RecordingFormatter : public vog::CDCTOutputFormatter {
public:
    struct Call {
        uint8_t* dest;
        unsigned long firstLine;
        unsigned long lineCount;
        bool hasRecord;
        uint8_t* lowBitsPlane;
        uint8_t* highBitsImage;
        std::vector<int32_t> y, cb, cr;
    };

    RecordingFormatter(long lumaSamples, bool sixteenBit) : luma_(lumaSamples), sixteen_(sixteenBit) {}

    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 vog::OutPutFormattingStruct* opts) override {
        Call c;
        c.dest = dst;
        c.firstLine = firstLine;
        c.lineCount = lineCount;
        c.hasRecord = opts != nullptr;
        c.lowBitsPlane = opts != nullptr ? opts->lowBitsPlane : nullptr;
        c.highBitsImage = opts != nullptr ? opts->highBitsImage : nullptr;
        c.y = Read(yLine, luma_);
        c.cb = Read(cbLine, luma_ / 2);
        c.cr = Read(crLine, luma_ / 2);
        calls.push_back(std::move(c));
        return status;
    }

    std::vector<Call> calls;
    int32_t status = 0;

private:
    std::vector<int32_t> Read(const uint8_t* line, long n) const {
        std::vector<int32_t> v(size_t(n), 0);
        for (long i = 0; i < n; ++i) {
            if (sixteen_) {
                int16_t s;
                std::memcpy(&s, line + 2 * i, 2);
                v[size_t(i)] = s;
            } else {
                v[size_t(i)] = line[i];
            }
        }
        return v;
    }

    long luma_;
    bool sixteen_;
};

}  // namespace resample_test

#endif
