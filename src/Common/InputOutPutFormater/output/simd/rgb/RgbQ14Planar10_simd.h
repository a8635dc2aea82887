// The planar entry of the SIMD YCbCr-to-RGB classes of the resampled road:
// 16-bit planes of 10-bit samples, placed by the picture structure as the
// reference planar walk places them, each line handed to the class's planar
// line kernel (RgbQ14Line_simd.h). Sampling mode 1 converts the call's lines
// as they are; the 4:2:0 rows (mode 256) take luma line 2r and a chroma line
// of their own or the mean of two by the paired plans of ChromaRowPlan420.h,
// built on the 16-bit scale in chunks on the stack. Level-3 units only.
#ifndef VOG_FORMATTER_RGBQ14PLANAR10_SIMD_H
#define VOG_FORMATTER_RGBQ14PLANAR10_SIMD_H

#include <algorithm>
#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Line_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"

namespace vog {
namespace rgbq14 {

struct Planar10Request {
    uint32_t pixelBytes = 8;
    bool anyModeIs420 = false;  // every mode but 1 runs the 4:2:0 rows
    bool meanOfScaled = false;  // the 4:2:0 mean of the 16-bit-scale words (keeps the half step)
    int32_t otherModeStatus = kFmtSimdModeNotProvided;  // modes neither 1 nor 256
};

// Answers -1 not configured, -2 null plane or destination (or no options
// for the 4:2:0 rows), -3 unknown structure of a multi-line call, the
// request's status for another mode, else 0. A call of at most one line is
// a frame row and leaves the configured structure alone. Rows never run into
// the next row: at most row bytes / pixel bytes pixels are written.
template <class LineFn>
int32_t WritePlanar10(CDCTOutputFormatter& f, uint8_t* y8, uint8_t* cb8, uint8_t* cr8, uint8_t* dst,
                      unsigned long firstLine, unsigned long lineCount, const OutPutFormattingStruct* opts,
                      const Planar10Request& q, LineFn&& line) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (y8 == nullptr || cb8 == nullptr || cr8 == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint64_t W = f.width, C = W / 2;
    const uint64_t P = f.dstRowBytes != 0 ? f.dstRowBytes : W * q.pixelBytes;
    f.pitch = uint32_t(P);
    const outwalk::PlanarPlacement place = outwalk::PlacePlanarRows(
        dst, f.pictureStructure, lineCount, firstLine, P, uint64_t(f.lines / 2) * P + f.interFieldGap);
    if (place.status != kFmtSuccess) {
        f.pitch = uint32_t(W * q.pixelBytes);
        return place.status;
    }
    const uint32_t mode = f.samplingMode;
    const bool rows420 = mode == 256 || (q.anyModeIs420 && mode != 1);
    if (mode != 1 && !rows420) return q.otherModeStatus;
    if (W < 2) return kFmtSuccess;

    const uint16_t* y = reinterpret_cast<const uint16_t*>(y8);
    const uint16_t* cb = reinterpret_cast<const uint16_t*>(cb8);
    const uint16_t* cr = reinterpret_cast<const uint16_t*>(cr8);
    PlanarLineArgs a;
    a.order = f.componentOrder, a.rec601 = f.matrixSelector != 0;
    a.width = uint32_t(W), a.chroma = uint32_t(C);
    const uint64_t total = std::min<uint64_t>(W, P / q.pixelBytes);
    a.pixels = uint32_t(total);
    if (!rows420) {
        for (unsigned long i = 0; i < lineCount; ++i) {
            a.y = y + i * W, a.cb = cb + i * C, a.cr = cr + i * C;
            a.out = place.Row(i);
            line(a);
        }
        return kFmtSuccess;
    }

    if (opts == nullptr) return kFmtNullBuffer;
    const uint64_t rowStride = uint64_t(opts->rowSpacing) * P;
    // Chroma row k is plane line 2k; the rows beside the call are read where
    // the edge flags promise them (ChromaRowPlan420.h).
    const outkit::ChromaRowSchedule plan = outkit::MakeChromaRowSchedule(
        false, opts->chromaOnOddRows != 0, opts->atPictureTop != 0, opts->atPictureBottom != 0, long(lineCount));
    constexpr uint32_t kChunk = 256;  // pixels; a multiple of the 16-pixel group
    uint16_t sy[kChunk], scb[kChunk / 2], scr[kChunk / 2];
    a.scaled = true;
    for (long r = 0; r < plan.lines; ++r) {
        const outkit::ChromaRowPair rows = plan.Rows(r);
        const int64_t ca = 2 * rows.a * int64_t(C), cbLine = 2 * rows.b * int64_t(C);
        const uint16_t* Y = y + uint64_t(2 * r) * W;
        const uint16_t *cbA = cb + ca, *cbB = cb + cbLine;
        const uint16_t *crA = cr + ca, *crB = cr + cbLine;
        auto mean = [&](uint16_t s, uint16_t t) -> uint16_t {
            if (q.meanOfScaled) return uint16_t((uint32_t(uint16_t(s << 6)) + uint16_t(t << 6) + 1) >> 1);
            return uint16_t(((uint32_t(s) + t + 1) >> 1) << 6);
        };
        uint8_t* out = dst + uint64_t(r) * rowStride;
        for (uint64_t x0 = 0; x0 < total; x0 += kChunk) {
            const uint32_t span = uint32_t(std::min<uint64_t>(kChunk, W - x0));
            for (uint32_t i = 0; i < span; ++i) sy[i] = uint16_t(Y[x0 + i] << 6);
            // An odd width's last pixel takes the last chroma sample.
            for (uint32_t k = 0; k < (span + 1) / 2; ++k) {
                const uint64_t c = std::min<uint64_t>(x0 / 2 + k, C - 1);
                scb[k] = mean(cbA[c], cbB[c]);
                scr[k] = mean(crA[c], crB[c]);
            }
            a.y = sy, a.cb = scb, a.cr = scr;
            a.out = out + x0 * q.pixelBytes;
            a.width = span, a.chroma = (span + 1) / 2;
            a.pixels = uint32_t(std::min<uint64_t>(span, total - x0));
            line(a);
        }
    }
    return kFmtSuccess;
}

}  // namespace rgbq14
}  // namespace vog

#endif
