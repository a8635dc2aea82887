// Level-4 line kernels of the 16-bit YCbCr output families: the SSE4.1
// unsigned clamps.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutputFormatter.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedClamp_sse41.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Yuv16WordMaps_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Yuv16Writers_simd.h"

namespace vog {

namespace {
using C41 = outkit::ClampU16SSE41;

// Bundles a line with its full macroblock count and trailing pair count in the RowLine form the
// macroblock-line writers take. The RowLine keeps a pointer to `ln`, so `ln` must outlive every
// use of the result.
outkit::RowLine Row(const outwalk::Line& ln, uint32_t fullMBs, uint32_t tailPairs) {
    outkit::RowLine r;
    r.ln = &ln;
    r.fullMBs = fullMBs;
    r.tailPairs = tailPairs;
    return r;
}
}  // namespace

// Picks the word packing by `kind`: k2_14 and k12_4 get their own maps, and any other kind falls
// to Words10_6. Every branch uses the SSE4.1 unsigned 16-bit clamp.
void YuvWordMBLine_SSE41(WordKind kind, const outwalk::Line& ln, uint32_t fullMBs, uint32_t tailPairs, uint8_t* out,
                         bool order2, bool widthEntry, const Formatter& f) {
    const outkit::RowLine r = Row(ln, fullMBs, tailPairs);
    if (kind == WordKind::k2_14) outkit::MBLine422Words(r, out, order2, widthEntry, outkit::Words2_14<C41>(f));
    else if (kind == WordKind::k12_4) outkit::MBLine422Words(r, out, order2, widthEntry, outkit::Words12_4<C41>(f));
    else outkit::MBLine422Words(r, out, order2, widthEntry, outkit::Words10_6<C41>(f));
}

// Planar 10-bit sources have only two packings here: k2_14, and Words10_6 for every other kind,
// k12_4 included.
void YuvWordPlanar10Line_SSE41(WordKind kind, const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                               uint32_t pairs, bool order2, uint8_t* out, const Formatter& f) {
    if (kind == WordKind::k2_14) {
        const outkit::Words2_14<C41> w(f);
        outkit::Line422Words(outkit::Planar10Src<decltype(w)>{y, cb, cr, w}, pairs, order2, out);
    } else {
        const outkit::Words10_6<C41> w(f);
        outkit::Line422Words(outkit::Planar10Src<decltype(w)>{y, cb, cr, w}, pairs, order2, out);
    }
}

// 4:4:4 lines pass 0 as the Row tail pairs and give their partial width as tailPixels instead; the
// packing is always Words2_14.
void YuvWord444MBLine_SSE41(const outwalk::Line& ln, uint32_t fullMBs, uint32_t tailPixels, uint8_t* out,
                            bool widthEntry, const Formatter& f) {
    outkit::MBLine444Words(Row(ln, fullMBs, 0), tailPixels, out, widthEntry, outkit::Words2_14<C41>(f));
}

}  // namespace vog
