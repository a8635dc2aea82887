/*
 * Writes interleaved 8-bit YCbCr 4:2:2 from decoded macroblocks, from three 8-bit planes, or from
 * a luma plane with interleaved Cb Cr pairs. Each entry point needs `ready`, which
 * OutputDataFormatSetParameters sets, and places each 4-byte pixel pair by componentPos after
 * SetYCbCrPositions. The macroblock path narrows 16-bit samples with MapSample and may first run a
 * chroma pre-pass. The planar paths copy bytes, and the semi-planar path chooses or averages
 * chroma lines by sampling mode and resolution. ExtractInterleavedDataFromMBData2 turns a pixel
 * width into a macroblock count and delegates to the macroblock path.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"

namespace vog {

// Adding 32 before the shift rounds away the six fraction bits, so 6432 becomes 101. Values from
// 16352 up would give 256, which Clip8 bounds.
uint8_t CBaseDCTOutputFormatter_YUV_UCHAR::MapSample(uint16_t s) { return outwalk::Clip8((int32_t(s) + 32) >> 6); }

int32_t CBaseDCTOutputFormatter_YUV_UCHAR::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // A null info clears `ready`, so every later extraction returns kFmtNotConfigured.
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    memberConverter.SetParameters(info);
    // No path of this family uses the line buffers: their allocation may fail.
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    ready = 1;
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatter_YUV_UCHAR::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                            unsigned long, unsigned long mbCount,
                                                                            OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // With a null opts, a default local record takes its place and receives the writes below.
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);

    samplesPerPixel = 2;
    // The pre-pass runs only in modes 32 and 8 and only when there are macroblocks to walk, before
    // any walk begins.
    if ((samplingMode == 32 || samplingMode == 8) && mbCount != 0)
        outwalk::ChromaPrePass(mb, blockOffsets, samplingMode, resolution, o.splitChromaHalves != 0,
                               outwalk::ChromaPrePassRule::EightBitTruncating, blockLayoutType);
    // The caller's record is changed here when one is given.
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 1);
    outwalk::ApplyPartialRow(*this, o);
    outwalk::SetYCbCrPositions(*this);

    outwalk::WalkOptions w;
    w.stripAdvance = samplesPerMB;
    const uint16_t* pos = componentPos;
    for (unsigned long k = 0; k < mbCount; ++k) {
        // Output blocks are samplesPerMB bytes apart, and input macroblocks are kMB422Samples
        // words apart.
        uint8_t* out = dst + k * samplesPerMB;
        outwalk::WalkMacroblock(*this, o, mb + k * outwalk::kMB422Samples, uint32_t(k), w,
                                [&](const outwalk::Line& ln) {
            uint8_t* row = out + ln.dst;
            outwalk::ForEachPair<1>(*this, ln, [&](uint32_t pair, const uint16_t* const* y, const uint16_t* cb,
                                                   const uint16_t* cr) {
                uint8_t* px = row + 4 * pair;
                px[pos[0]] = MapSample(y[0][0]);
                px[pos[1]] = MapSample(cb[0]);
                px[pos[2]] = MapSample(y[0][1]);
                px[pos[3]] = MapSample(cr[0]);
            });
        });
    }
    return kFmtSuccess;
}

// Writes nothing and reports success.
int32_t CBaseDCTOutputFormatter_YUV_UCHAR::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long,
                                                                       unsigned long, OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatter_YUV_UCHAR::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr,
                                                                                uint8_t* dst, unsigned long,
                                                                                unsigned long lineCount,
                                                                                OutPutFormattingStruct*) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    outwalk::SetYCbCrPositions(*this);
    const uint32_t W = width;
    // pitch is set before the odd-width check, so it changes even when the call then fails.
    pitch = 2 * W;
    if (W & 1u) return kFmtOddWidth;
    if (lineCount == 0 || W == 0) return kFmtSuccess;
    const uint32_t step = dstRowBytes != 0 ? dstRowBytes : 2 * W;
    // Never more than one row pitch per line.
    const uint32_t pairs = W / 2 < step / 4 ? W / 2 : step / 4;
    const uint16_t* pos = componentPos;
    outwalk::ForEachPlanarPair(y, cb, cr, W / 2, lineCount, pairs,
                               [&](unsigned long i, uint32_t k, uint32_t y0, uint32_t y1, uint32_t b, uint32_t r) {
        uint8_t* px = dst + uint64_t(i) * step + 4 * k;
        px[pos[0]] = uint8_t(y0);
        px[pos[1]] = uint8_t(b);
        px[pos[2]] = uint8_t(y1);
        px[pos[3]] = uint8_t(r);
    });
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatter_YUV_UCHAR::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* c,
                                                                                     uint8_t* dst, unsigned long,
                                                                                     unsigned long n,
                                                                                     OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    outwalk::SetYCbCrPositions(*this);
    const uint32_t R = dstRowBytes;
    // A null opts or a rowSpacing of 0 spaces output lines one row apart.
    const uint32_t m = opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1;
    // The output width comes from the row bytes, not from `width`.
    const uint32_t pairs = R / 4;
    if (pairs == 0 || n == 0) return kFmtSuccess;
    const uint16_t* pos = componentPos;
    // Resolutions other than 1, 2 and 4 write nothing.
    const uint32_t f = resolution == 1 ? 1 : resolution == 2 ? 2 : resolution == 4 ? 4 : 0;
    if (f == 0) return kFmtSuccess;

    // One output line from a luma line and one or two chroma lines.
    auto line = [&](unsigned long j, const uint8_t* yl, const uint8_t* c0, const uint8_t* c1) {
        uint8_t* px = dst + uint64_t(j) * m * R;
        for (uint32_t k = 0; k < pairs; ++k, px += 4) {
            // Luma and the Cb Cr pair share the same index 2fk. For example, f = 2 and k = 3 read
            // luma at 12 and 14, Cb at 12 and Cr at 13.
            const uint32_t yi = 2 * f * k, ci = 2 * f * k;
            // The two chroma lines are averaged with rounding up; a null c1 uses c0 alone.
            const uint32_t cbv = c1 == nullptr ? c0[ci] : (c0[ci] + c1[ci] + 1u) >> 1;
            const uint32_t crv = c1 == nullptr ? c0[ci + 1] : (c0[ci + 1] + c1[ci + 1] + 1u) >> 1;
            px[pos[0]] = yl[yi];
            px[pos[1]] = uint8_t(cbv);
            px[pos[2]] = yl[yi + f];
            px[pos[3]] = uint8_t(crv);
        }
    };

    if (samplingMode == 1) {
        // Reduced lines 2R (half) or 8R (quarter) apart, or half as far
        // when the description puts them one width apart.
        const uint64_t span = (f == 4 ? 8ull * R : uint64_t(f) * R) / (f != 1 && compactPlanes == 1 ? 2 : 1);
        const unsigned long count = f == 4 ? n / 2 : n;
        for (unsigned long j = 0; j < count; ++j) line(j, y + j * span, c + j * span, nullptr);
        return kFmtSuccess;
    }
    if (samplingMode != 256) return kFmtSuccess;

    // 4:2:0 chroma by the in-call form of the line plans of
    // ChromaRowPlan420.h: this path takes no edge flags, so no chroma line
    // beyond the call's own is read. Half resolution takes no mean: the
    // later line of a pair. Quarter resolution samples the plan at every
    // second line, output row j being line 2j.
    const bool oddPhase = opts != nullptr && opts->chromaOnOddRows != 0;
    const bool everyRow = opts != nullptr && opts->chromaEveryRow == 1;
    const outkit::ChromaRowSchedule plan = outkit::MakeChromaRowScheduleInCall(everyRow, oddPhase, long(n));
    if (f == 2) {
        // Every second luma line; chroma lines R apart, or 2R where lines pair.
        const int64_t cs = everyRow ? int64_t(R) : 2 * int64_t(R);
        for (long i = 0; i < plan.lines; ++i)
            line(static_cast<unsigned long>(i), y + uint64_t(i) * 2 * R, c + plan.Rows(i).b * cs, nullptr);
        return kFmtSuccess;
    }
    if (f == 4) {
        // Luma lines 4R apart; chroma lines 2R apart, or 4R where lines pair.
        const int64_t cs = everyRow ? 2 * int64_t(R) : 4 * int64_t(R);
        for (unsigned long j = 0; j < n / 2; ++j) {
            // Chroma is averaged only when the plan gives two different lines.
            const outkit::ChromaRowPair p = plan.Rows(long(2 * j));
            line(j, y + uint64_t(j) * 8 * R, c + p.a * cs, p.a != p.b ? c + p.b * cs : nullptr);
        }
        return kFmtSuccess;
    }
    // At full resolution, chroma lines are R/2 apart when every row has chroma, else R apart.
    const int64_t cs = everyRow ? R / 2 : R;
    // The walk passes each output row r, its chroma lines a and b, and whether to average them.
    outwalk::WalkSemiPlanar420(n, opts, [&](unsigned long r, long a, long b, bool mean) {
        line(r, y + r * uint64_t(R), c + a * cs, mean ? c + b * cs : nullptr);
    });
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatter_YUV_UCHAR::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                 OutPutFormattingStruct* opts) {
    // A pixel width becomes the count of macroblocks covering it, starting at macroblock 0.
    return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

}  // namespace vog
