// What both conversion entries of every RGB-coded output class share: the
// prologue (checks, components per pixel, stepping, partial last row,
// resolution) and the walk of the row's lines, each handed to the class's
// line kernel.
#ifndef VOG_FORMATTER_RGBCODEDROW_SIMD_H
#define VOG_FORMATTER_RGBCODEDROW_SIMD_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Rgb444Walk_simd.h"

namespace vog {
namespace rgbcoded {

struct RowRequest {
    uint64_t mbCount = 0;
    uint64_t pixelLimit = ~0ull;  // pixels of a line at the configured resolution (width entry)
    bool reduced = false;         // the class converts at half and quarter resolution
};

// Bytes: bytes per output sample. line(Rgb444Line&) writes one line.
// Answers -1 not configured, -2 null buffer, 3 for a resolution the class
// does not convert (after the stepping is recomputed), else 0; orders
// without a layout write nothing.
template <int Bytes, class LineFn>
int32_t WriteRow(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, const RowRequest& q,
                 OutPutFormattingStruct* opts, LineFn&& line) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    f.samplesPerPixel = outkit::RgbComponentsOf(f.componentOrder);
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    o.twoPlaneLayout = 0;
    f.SetOutBufParams(&o, uint8_t(Bytes));
    outwalk::ApplyPartialRow(f, o);
    const uint32_t r = f.resolution;
    if (r != 1 && !(q.reduced && (r == 2 || r == 4))) return kFmtOrderNotProvided;
    // A reduced line is written only when both of its source lines lie in
    // the picture, so the last row never reaches past the reduced height.
    if (r != 1) {
        f.upperRows = uint16_t(f.upperRows / r * r);
        f.lowerRows = uint16_t(f.lowerRows / r * r);
    }
    if (!outkit::RgbOrderWritten(f.componentOrder)) return kFmtSuccess;
    const uint32_t visible = outkit::Visible444(f, q.pixelLimit);
    outkit::WalkRow444<Bytes>(f, o, reinterpret_cast<const uint16_t*>(mbData), dst, q.mbCount, visible, line);
    return kFmtSuccess;
}

// The width entry's request: the pixels of a line at the configured
// resolution and the macroblocks that cover them.
inline RowRequest WidthRequest(const CDCTOutputFormatter& f, unsigned long pixels, bool reduced) {
    const uint32_t r = f.resolution == 2 ? 2 : f.resolution == 4 ? 4 : 1;
    const uint64_t perMB = 16 / r;
    RowRequest q;
    q.pixelLimit = uint64_t(pixels) / r;
    q.mbCount = (q.pixelLimit + perMB - 1) / perMB;
    q.reduced = reduced;
    return q;
}

}  // namespace rgbcoded
}  // namespace vog

#endif
