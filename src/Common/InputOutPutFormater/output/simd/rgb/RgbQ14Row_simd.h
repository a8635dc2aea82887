// What both macroblock entries of the SIMD YCbCr-to-RGB output classes share:
// the prologue (checks, components per pixel, stepping, partial last row)
// and the walk of a 4:2:2 macroblock row at full, half and quarter
// resolution, each line handed to the class's line kernel
// (RgbQ14Line_simd.h). Placement is the reference walk's; writes stop at the
// picture width and at the width the width entry names. Level-3 units only:
// a level-4 class keeps only its line kernel in its SSE4.1 unit.
#ifndef VOG_FORMATTER_RGBQ14ROW_SIMD_H
#define VOG_FORMATTER_RGBQ14ROW_SIMD_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Line_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Rgb444Walk_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbPixelWriters_simd.h"

namespace vog {
namespace rgbq14 {

struct RowRequest {
    uint64_t mbCount = 0;
    uint64_t pixelLimit = ~0ull;     // pixels of a line at the configured resolution (width entry)
    bool refuseOtherOrders = false;  // orders beyond the four-component ones and 64/128 answer 3
    bool chromaRework = false;       // sampling modes 8 and 32 rework the first macroblock's chroma
};

// The width entry's request: the pixels of a line at the configured
// resolution and the macroblocks that cover them.
inline RowRequest WidthRequest(const CDCTOutputFormatter& f, unsigned long pixels) {
    const uint32_t r = f.resolution == 2 ? 2 : f.resolution == 4 ? 4 : 1;
    const uint64_t perMB = 16 / r;
    RowRequest q;
    q.pixelLimit = uint64_t(pixels) / r;
    q.mbCount = (q.pixelLimit + perMB - 1) / perMB;
    return q;
}

// Bytes: bytes per output sample; line(const LineArgs&) writes one line.
// Answers -1 not configured, -2 null buffer, 3 for an order the class
// refuses, else 0; orders without a four-component layout and resolutions
// other than 1, 2 and 4 write nothing. The side-by-side flag is read as 0:
// its placements run into the neighbouring macroblock. With chromaRework,
// sampling modes 8 and 32 first rebuild the chroma blocks of the row's first
// macroblock in place (the toolkit's pre-pass), also for orders that write
// nothing, as the reference classes do.
template <int Bytes, class LineFn>
int32_t WriteRow(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, const RowRequest& q,
                 OutPutFormattingStruct* opts, LineFn&& line) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t order = f.componentOrder;
    const bool four = outkit::RgbComponentsOf(order) == 4;
    const bool three = order == outkit::kOrderRGB || order == outkit::kOrderBGR;
    if (q.refuseOtherOrders && !four && !three) return kFmtOrderNotProvided;
    f.samplesPerPixel = three && q.refuseOtherOrders ? 3 : 4;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    o.twoPlaneLayout = 0;
    OutPutFormattingStruct w = o;
    w.sideBySide = 0;
    f.SetOutBufParams(&w, uint8_t(Bytes));
    const uint32_t mode = f.samplingMode;
    if (q.chromaRework && q.mbCount != 0 && (mode == 8 || mode == 32))
        outwalk::ChromaPrePass(reinterpret_cast<uint16_t*>(mbData), f.blockOffsets, mode, f.resolution,
                              o.splitChromaHalves != 0, outwalk::ChromaPrePassRule::TenBitRounding);
    outwalk::ApplyPartialRow(f, w);
    const uint32_t r = f.resolution;
    if (!four || q.mbCount == 0 || (r != 1 && r != 2 && r != 4)) return kFmtSuccess;

    const uint32_t px = outwalk::PixelsPerMB(f);
    const uint32_t visible = outkit::Visible444(f, q.pixelLimit);
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    // Macroblocks in chunks whose samples (8 KiB) stay in the first-level
    // cache across the chunk's lines: a whole row walked line by line reads
    // every block row from the second level.
    constexpr uint64_t kChunk = 8;
    for (uint64_t first = 0; first < q.mbCount; first += kChunk) {
        const uint64_t count = q.mbCount - first < kChunk ? q.mbCount - first : kChunk;
        const uint64_t col = first * px;
        if (col >= visible) break;
        uint8_t* const out = dst + col * 4 * Bytes;
        outwalk::WalkMacroblock(f, w, mb + first * outwalk::kMB422Samples, 0, outwalk::WalkOptions{},
                                [&](const outwalk::Line& ln) {
                                    LineArgs l;
                                    l.yl = ln.left[0], l.yr = ln.right[0], l.cb = ln.cb, l.cr = ln.cr;
                                    l.out = out + ln.dst * Bytes;
                                    l.n = px / 2, l.order = order, l.rec601 = f.matrixSelector != 0;
                                    const outkit::LineCover c = outkit::CoverLine(visible, col, px, count);
                                    l.full = c.fullMBs, l.tail = c.tailPixels;
                                    line(l);
                                });
    }
    return kFmtSuccess;
}

}  // namespace rgbq14
}  // namespace vog

#endif
