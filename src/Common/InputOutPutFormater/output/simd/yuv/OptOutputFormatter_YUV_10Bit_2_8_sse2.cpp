/*
 * Implements the three split 2/8 formatters on top of shared walk and line toolkits. Each extract
 * entry point that first checks ready depends on OutputDataFormatSetParameters having run; after
 * rejecting null buffers, it hands per-line work to a kernel chosen by the ClippingControl
 * template argument. The macroblock paths (YCbCr and RGB) fix the row geometry with StartSplitRow,
 * then WalkRow calls a lambda per output line that fills a line record and writes into the
 * client's high-bits image and low-bits plane. The planar paths compute line addresses from
 * width-derived strides, and in sampling mode 256 SchedulePairedChroma decides which two chroma
 * lines feed each output row.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include <cstring>

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitLines8_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitSplit28_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/PlanarCallOptions.h"

namespace vog {

namespace {

// Picks the macroblock line kernel for CC: SSE4.1 has its own entry point, the other levels
// instantiate Split28FromMB with a per-level code policy. CC is a template constant, so each
// instantiation effectively keeps one branch.
template <ClippingControl CC>
void MBLine(const outkit::Split28MBLine& l) {
    if (CC == kClipSSE41) outkit::Split28MBLine_SSE41(l);
    else if (CC == kClipSSE2) outkit::Split28FromMB<outkit::Codes14SSE2>(l);
    else outkit::Split28FromMB<outkit::Codes14None>(l);
}
// Same dispatch for lines of 16-bit planar codes, using the Codes10 policies.
template <ClippingControl CC>
void Line10(const outkit::Split28Line& l) {
    if (CC == kClipSSE41) outkit::Split28Line10_SSE41(l);
    else if (CC == kClipSSE2) outkit::Split28FromLine<outkit::Codes10SSE2>(l);
    else outkit::Split28FromLine<outkit::Codes10None>(l);
}
// Same dispatch for RGB-coded macroblock lines, using the Codes16 policies.
template <ClippingControl CC>
void RgbLine(const outkit::Split28RgbLine& l) {
    if (CC == kClipSSE41) outkit::Split28RgbLine_SSE41(l);
    else if (CC == kClipSSE2) outkit::Split28FromRgb<outkit::Codes16SSE2>(l);
    else outkit::Split28FromRgb<outkit::Codes16None>(l);
}

// Both client planes are required; the paths that write through the record's plane pointers check
// this before writing anything.
bool HasPlanes(const OutPutFormattingStruct* o) {
    return o != nullptr && o->highBitsImage != nullptr && o->lowBitsPlane != nullptr;
}
using outkit::Interval;

// The geometry shared by both macroblock paths: bytes as units, the plane
// pair of each field one after the other.
void StartSplitRow(CDCTOutputFormatter& f, OutPutFormattingStruct& o) {
    // These two settings come before SetOutBufParams because it receives the same record and the
    // formatter's sample size; ApplyPartialRow then adjusts the parameters it produced.
    f.samplesPerPixel = 2;
    o.twoPlaneLayout = 1;
    f.SetOutBufParams(&o, 1);
    outwalk::ApplyPartialRow(f, o);
}

// Distance of the second field's plane pair from the first's: a field of
// both planes plus the inter-field gap.
uint64_t SplitFieldBytes(const CDCTOutputFormatter& f, uint64_t pitch) {
    const uint64_t F = uint64_t(f.lines / 2) * pitch;
    return F + F / 4 + f.interFieldGap;
}

}  // namespace

// ---- YCbCr-coded macroblocks, 8-bit planes and semi-planar lines ----------

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8<CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // Clearing ready makes every later extract call that checks it answer kFmtNotConfigured
    // instead of running on stale parameters.
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    // The formatter's own fields are filled before the converter reads the same info.
    SetParameters(info);
    optConverter.SetParameters(info);
    // The line buffers serve no path of this class, so their failure is not one.
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    ready = 1;
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8<CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                unsigned long, unsigned long mbCount,
                                                                                OutPutFormattingStruct* opts) {
    // Refused before any buffer is looked at.
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr || !HasPlanes(opts)) return kFmtNullBuffer;
    OutPutFormattingStruct& o = *opts;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);
    // The chroma pre-pass rewrites mb in place for sampling modes 32 and 8 only, and it runs
    // before colour conversion, which then sees the rewritten chroma.
    if ((samplingMode == 32 || samplingMode == 8) && mbCount != 0)
        outwalk::ChromaPrePass(mb, blockOffsets, samplingMode, resolution, o.splitChromaHalves != 0,
                               outwalk::ChromaPrePassRule::TenBitRounding);
    StartSplitRow(*this, o);
    // Converts mb in place. The count is passed as uint16_t, so it saturates instead of wrapping:
    // 70000 macroblocks become 65535, not 4464.
    if (colorConversion != 0 && mbCount != 0)
        optConverter.PerformColorConversion(mb, mb, uint16_t(mbCount > 0xFFFF ? 0xFFFF : mbCount), &o);
    // At reduced resolution the pre-pass, geometry and conversion have already been applied to mb
    // and o before this refusal.
    if (resolution != 1) return kFmtOrderNotProvided;
    // Any other component order writes nothing yet reports success.
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const bool order2 = componentOrder == 2;
    outwalk::WalkOptions w;
    w.stripAdvance = samplesPerMB;
    // WalkRow calls the lambda once per output line; fullMBs and tailPairs split the visible width
    // into whole macroblocks plus leftover pairs.
    outkit::WalkRow(*this, o, mb, mbCount, outkit::RowVisiblePixels(*this, true), w, [&](const outkit::RowLine& r) {
        outkit::Split28MBLine l;
        l.left = r.ln->left[0], l.right = r.ln->right[0], l.cb = r.ln->cb, l.cr = r.ln->cr;
        l.fullMBs = r.fullMBs, l.tailPairs = r.tailPairs, l.order2 = order2;
        // Derives this line's image and plane addresses from the client's two planes and the
        // walk's line record.
        outkit::Split28Rows(o.highBitsImage, o.lowBitsPlane, *r.ln, &l.image, &l.plane);
        MBLine<CC>(l);
    });
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8<CC>::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long,
                                                                           unsigned long, OutPutFormattingStruct*) {
    // Planar extraction from macroblocks is not served; it writes nothing and reports success.
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8<CC>::ExtractInterleavedDataFromPlanarData(
    uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long firstLine, unsigned long lineCount,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr) return kFmtNullBuffer;
    const uint32_t W = width, G = W >> 4;
    outkit::Line8Out out;
    out.order2 = componentOrder == 2;
    out.correct = colorConversion != 0;
    out.colorSpace = colorSpace;
    // The interval multiplies every destination row step below.
    const uint32_t I = Interval(opts);
    if (samplingMode == 256) {
        if (dst == nullptr) return kFmtNullBuffer;
        const outkit::Flags420 q = outkit::FlagsOf(opts);
        // Row step at dst is dstRowBytes rounded down to a multiple of 16, times the interval.
        // Example: 3850 rounds to 3840, and an interval of 2 gives 7680.
        const uint64_t S = uint64_t(dstRowBytes & ~15u) * I;
        // Per-line chroma packs lines at 16 * (W >> 5) bytes, otherwise 16 * G. Example: W 1920
        // gives 960 versus 1920.
        const uint64_t chromaPitch = q.perLine ? 16ull * (W >> 5) : 16ull * G;
        // Overrides the earlier setting: here every order other than 1 counts as order 2.
        out.order2 = componentOrder != 1;
        out.pairs = W / 2;
        // Each pair takes four bytes of the row, so the count is capped at a quarter of
        // dstRowBytes. Example: W 1920 asks for 960 pairs; dstRowBytes 3000 allows 750.
        if (dstRowBytes != 0 && out.pairs > dstRowBytes / 4) out.pairs = dstRowBytes / 4;
        auto line = [&](uint8_t* p, long i) { return p + i * int64_t(chromaPitch); };
        // Called once per output row with the row index and two chroma line indices a and b;
        // Planar8Line receives both lines of each chroma component.
        outkit::SchedulePairedChroma(lineCount, q.perLine, q.phase, q.topEdge, q.bottomEdge,
                                     [&](const outkit::ChromaPick& c) {
                                         outkit::Planar8Line(y + uint64_t(c.row) * 32 * G, line(cb, c.a),
                                                             line(cb, c.b), line(cr, c.a), line(cr, c.b), out,
                                                             dst + c.row * S);
                                     });
        return kFmtSuccess;
    }
    // Sampling modes other than 1 and 256 write nothing and report success.
    if (samplingMode != 1) return kFmtSuccess;
    // An odd width has no whole last pair: refused before anything is written.
    if (W & 1u) return kFmtOddWidth;
    // An empty request succeeds before the planes are checked.
    if (lineCount == 0) return kFmtSuccess;
    if (!HasPlanes(opts)) return kFmtNullBuffer;
    // Without a client pitch the image row is two bytes per pixel.
    const uint64_t P = dstRowBytes != 0 ? dstRowBytes : 2ull * W;
    out.pairs = W / 2 < P / 4 ? W / 2 : uint32_t(P / 4);  // never past the client's row
    for (unsigned long k = 0; k < lineCount; ++k) {
        const uint64_t n = firstLine + k;
        const uint8_t* cbl = cb + n * 16 * G;
        const uint8_t* crl = cr + n * 16 * G;
        outkit::Planar8Line(y + n * 32 * G, cbl, cbl, crl, crl, out, opts->highBitsImage + k * P * I);
        std::memset(opts->lowBitsPlane + k * (P >> 2) * I, 0, out.pairs);
    }
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8<CC>::ExtractInterleavedDataFromMixedPlanarData(
    uint8_t* y, uint8_t* c, uint8_t* dst, unsigned long, unsigned long lineCount, OutPutFormattingStruct* opts) {
    // Only sampling modes 1 and 256 are served; others write nothing and succeed.
    if (samplingMode != 1 && samplingMode != 256) return kFmtSuccess;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t G = width >> 4;
    const uint64_t S = uint64_t(dstRowBytes & ~15u) * Interval(opts);
    outkit::Line8Out out;
    out.order2 = componentOrder != 1;
    out.correct = colorConversion != 0;
    out.colorSpace = colorSpace;
    // Not capped by the destination row: W 1928 gives G 120 and 960 pairs, leaving the last 8
    // pixels unwritten.
    out.pairs = 8 * G;  // whole spans of 16 pixels
    if (samplingMode == 1) {
        for (unsigned long n = 0; n < lineCount; ++n) {
            // In mode 1 each interleaved chroma line is 32 * G bytes, passed twice as both chroma
            // sources.
            const uint8_t* cl = c + n * 32 * G;
            outkit::SemiPlanar8Line(y + n * 32 * G, cl, cl, 1, out, dst + n * S);
        }
        return kFmtSuccess;
    }
    const outkit::Flags420 q = outkit::FlagsOf(opts);
    // Chroma lines are 16 * G bytes apart in per-line mode, otherwise 32 * G.
    const int64_t chromaPitch = q.perLine ? 16 * int64_t(G) : 32 * int64_t(G);
    outkit::SchedulePairedChroma(lineCount, q.perLine, q.phase, q.topEdge, q.bottomEdge,
                                 [&](const outkit::ChromaPick& p) {
                                     outkit::SemiPlanar8Line(y + uint64_t(p.row) * 32 * G, c + p.a * chromaPitch,
                                                             c + p.b * chromaPitch, 1, out, dst + p.row * S);
                                 });
    return kFmtSuccess;
}

// ---- 10-bit planar lines -------------------------------------------------------

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8_10BitIn<CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        this->ready = 0;
        return kFmtNullBuffer;
    }
    this->SetParameters(info);
    planarConverter.SetParameters(info);
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);  // line buffers unused here
    // ready is set before the resize, so a failed resize still leaves sampling mode 1 usable.
    this->ready = 1;
    const std::size_t W = this->width;
    // Luma needs W samples and each chroma needs W / 2 plus 8 samples of slack. Example: W 1920
    // gives 1920 + 2 * 968 = 3856 samples.
    return row_.Resize(W + 2 * (W / 2 + 8)) ? kFmtSuccess : kFmtLineBufferAlloc;
}

template <ClippingControl CC>
int32_t COptOutputFormatter_YUV_10Bit_2_8_10BitIn<CC>::ExtractInterleavedDataFromPlanarData(
    uint8_t* yIn, uint8_t* cbIn, uint8_t* crIn, uint8_t*, unsigned long first, unsigned long n,
    OutPutFormattingStruct* opts) {
    if (this->ready == 0) return kFmtNotConfigured;
    if (yIn == nullptr || cbIn == nullptr || crIn == nullptr) return kFmtNullBuffer;
    const uint32_t W = this->width, C = W / 2;
    const uint64_t R = this->dstRowBytes != 0 ? this->dstRowBytes : 2ull * W;
    // Every call rewrites the shared pitch with the row size in use, truncated to 32 bits.
    this->pitch = uint32_t(R);
    if (this->samplingMode != 1 && this->samplingMode != 256) return kFmtSuccess;
    if (!HasPlanes(opts)) return kFmtNullBuffer;
    const uint64_t fieldBytes = SplitFieldBytes(*this, R);
    const outwalk::PlanarPlacement image =
        outwalk::PlacePlanarRows(opts->highBitsImage, this->pictureStructure, n, first, R, fieldBytes);
    const outwalk::PlanarPlacement plane =
        outwalk::PlacePlanarRows(opts->lowBitsPlane, this->pictureStructure, n, first, R / 4, fieldBytes);
    if (image.status != kFmtSuccess) return image.status;
    uint16_t* y = reinterpret_cast<uint16_t*>(yIn);
    uint16_t* cb = reinterpret_cast<uint16_t*>(cbIn);
    uint16_t* cr = reinterpret_cast<uint16_t*>(crIn);
    const bool convert = this->colorConversion != 0;
    outkit::Split28Line l;
    l.order2 = this->componentOrder == 2;
    // Each pair owns four image bytes, so the count stops at a quarter of R.
    l.pairs = C < R / 4 ? C : uint32_t(R / 4);  // never past the client's row

    if (this->samplingMode == 1) {
        for (unsigned long k = 0; k < n; ++k) {
            // Source lines are packed at W luma and C chroma samples and indexed by k alone; only
            // output placement depends on first.
            uint16_t* yl = y + uint64_t(k) * W;
            uint16_t* cbl = cb + uint64_t(k) * C;
            uint16_t* crl = cr + uint64_t(k) * C;
            // Mode 1 corrects the caller's lines in place before splitting them.
            if (convert) planarConverter.PerformPlanarColorConversion_10Bit(yl, cbl, crl, yl, cbl, crl);
            l.y = yl, l.cb = cbl, l.cr = crl;
            l.image = image.Row(k), l.plane = plane.Row(k);
            Line10<CC>(l);
        }
        return kFmtSuccess;
    }

    // Sampling mode 256: row r from luma line 2r, chroma from every other
    // chroma line (C(k) = line 2k), averaged first and corrected once.
    if (n < 2) return kFmtSuccess;
    // Catches a failed resize in OutputDataFormatSetParameters; mode 256 needs the scratch row.
    if (row_.size() < std::size_t(W) + 2 * (C + 8)) return kFmtLineBufferAlloc;
    uint16_t* sy = row_.data();
    uint16_t* scb = sy + W;
    // The 8 slack samples after Cb keep Cr from starting directly at its end.
    uint16_t* scr = scb + C + 8;
    const outkit::Flags420 q = outkit::FlagsOf(opts);
    const uint64_t step = R * Interval(opts);
    // With the phase flag set, output starts at the second placed row.
    const unsigned long start = q.phase ? 1 : 0;
    uint8_t* image0 = image.Row(start);
    uint8_t* plane0 = plane.Row(start);
    outkit::SchedulePairedChroma(n, false, q.phase, q.topEdge, q.bottomEdge, [&](const outkit::ChromaPick& p) {
        const uint16_t* ya = y + uint64_t(p.row) * 2 * W;
        const uint16_t* ba = cb + p.a * int64_t(W);
        const uint16_t* ra = cr + p.a * int64_t(W);
        // When both picks name the same line, it is used directly, without averaging.
        if (p.a != p.b) {
            const uint16_t* bb = cb + p.b * int64_t(W);
            const uint16_t* rb = cr + p.b * int64_t(W);
            outkit::MeanU16Line(ba, bb, scb, C);
            outkit::MeanU16Line(ra, rb, scr, C);
            ba = scb, ra = scr;
        }
        if (convert) {
            // Mode 256 writes the corrected samples to the scratch row, so the caller's planes are
            // left unchanged.
            planarConverter.PerformPlanarColorConversion_10Bit(ya, ba, ra, sy, scb, scr);
            ya = sy, ba = scb, ra = scr;
        }
        l.y = ya, l.cb = ba, l.cr = ra;
        l.image = image0 + p.row * step, l.plane = plane0 + p.row * (step / 4);
        Line10<CC>(l);
    });
    return kFmtSuccess;
}

// ---- RGB-coded streams -----------------------------------------------------------

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_YUV_10Bit_2_8<CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                      unsigned long,
                                                                                      unsigned long mbCount,
                                                                                      OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    // The RGB path requires the same buffers as the YCbCr macroblock path.
    if (mbData == nullptr || dst == nullptr || !HasPlanes(opts)) return kFmtNullBuffer;
    OutPutFormattingStruct& o = *opts;
    StartSplitRow(*this, o);
    // Whole macroblock spans of a reduced picture would not fit its buffer.
    if (resolution != 1) return kFmtOrderNotProvided;
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const bool order2 = componentOrder == 2;
    outwalk::WalkOptions w;
    // Marks the macroblocks as carrying all three components at full resolution.
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outkit::WalkRow(*this, o, mb, mbCount, outkit::RowVisiblePixels(*this, true), w, [&](const outkit::RowLine& r) {
        outkit::Split28RgbLine l;
        // Copies the left and right sources of each of the three components for this line.
        for (int i = 0; i < 3; ++i) l.left[i] = r.ln->left[i], l.right[i] = r.ln->right[i];
        // matrixSelector tells the kernel which Q14 matrix to apply.
        l.fullMBs = r.fullMBs, l.tailPairs = r.tailPairs, l.order2 = order2, l.matrixSelector = matrixSelector;
        outkit::Split28Rows(o.highBitsImage, o.lowBitsPlane, *r.ln, &l.image, &l.plane);
        RgbLine<CC>(l);
    });
    return kFmtSuccess;
}

// Explicit instantiations for the three clipping levels, so the factories below can reach them
// from this file.
template class COptOutputFormatter_YUV_10Bit_2_8<kClipNone>;
template class COptOutputFormatter_YUV_10Bit_2_8<kClipSSE2>;
template class COptOutputFormatter_YUV_10Bit_2_8<kClipSSE41>;
template class COptOutputFormatter_YUV_10Bit_2_8_10BitIn<kClipNone>;
template class COptOutputFormatter_YUV_10Bit_2_8_10BitIn<kClipSSE2>;
template class COptOutputFormatter_YUV_10Bit_2_8_10BitIn<kClipSSE41>;
template class COptDCTRGBOutputFormatter_YUV_10Bit_2_8<kClipNone>;
template class COptDCTRGBOutputFormatter_YUV_10Bit_2_8<kClipSSE2>;
template class COptDCTRGBOutputFormatter_YUV_10Bit_2_8<kClipSSE41>;

// Each factory passes its class template and the level and clip arguments to
// CreateByClippingControl.
CDCTOutputFormatter* createOptOutputFormatter_YUV_10Bit_2_8(int level, bool clip) {
    return outkit::CreateByClippingControl<COptOutputFormatter_YUV_10Bit_2_8>(level, clip);
}

CDCTOutputFormatter* createOptOutputFormatter_YUV_10Bit_2_8_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptOutputFormatter_YUV_10Bit_2_8_10BitIn>(level, clip);
}

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_10Bit_2_8(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_YUV_10Bit_2_8>(level, clip);
}

}  // namespace vog
