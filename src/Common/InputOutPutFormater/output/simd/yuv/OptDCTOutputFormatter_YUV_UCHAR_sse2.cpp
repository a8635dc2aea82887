/*
 * Writes interleaved 8-bit 4:2:2 from five inputs: macroblock rows, three-plane 8-bit lines,
 * semi-planar 8-bit lines, 16-bit lines of 10-bit codes, and RGB-coded macroblock rows.
 * COptDCTOutputFormatter_YUV_UCHAR adds optConverter to the base class's configuration. Both of
 * its macroblock entries pass through WriteMBRow, which prepares and corrects chroma in place,
 * sets the buffer parameters, and writes each walked line at 8, 4 or 2 pairs per macroblock as
 * columnStep selects. The 4:2:0 paths ask SchedulePairedChroma, ScheduleChroma420 or
 * MakeChromaRowSchedule which chroma line, or which mean of two lines, belongs to each output row.
 * The 10-bit class adds planarConverter and the rows420_ scratch, and the RGB class gathers each
 * line into line_ through a Q14 matrix before packing it.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitLines8_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitSplit28_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/PlanarCallOptions.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/SemiPlanarReduce8_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/WordPick_simd.h"

namespace vog {

namespace {
// A 4:2:0 row of a picture `width` wide: its luma and chroma lines averaged
// or corrected (W, W / 2, W / 2), then reduced (W / 2, W / 4, W / 4).
std::size_t Rows420Words(uint32_t width) { return 3 * std::size_t(width) + 64; }
}  // namespace

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // The base class does the configuration and sets ready, and its status is returned unchanged.
    // optConverter is configured only when info is present.
    const int32_t status = CBaseDCTOutputFormatter_YUV_UCHAR::OutputDataFormatSetParameters(info);
    if (info != nullptr) optConverter.SetParameters(info);
    return status;
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::WriteMBRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount,
                                                            uint64_t pixelLimit, OutPutFormattingStruct* opts,
                                                            bool widthEntry) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);

    // A 4:2:2 pixel is two output bytes, and the unit passed to SetOutBufParams is one byte.
    samplesPerPixel = 2;
    // Only the macroblock entry prepares chroma, and only for sampling modes 32 and 8. It works in
    // place on mbData before the colour correction, which the width entry also skips.
    if (!widthEntry && (samplingMode == 32 || samplingMode == 8) && mbCount != 0)
        outwalk::ChromaPrePass(mb, blockOffsets, samplingMode, resolution, o.splitChromaHalves != 0,
                               outwalk::ChromaPrePassRule::TenBitRounding);
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 1);
    if (!widthEntry && colorConversion != 0 && mbCount != 0)
        optConverter.PerformColorConversion(mb, mb, uint16_t(mbCount > 0xFFFF ? 0xFFFF : mbCount), &o);
    outwalk::ApplyPartialRow(*this, o);
    // The width entry serves only sampling mode 1. Its refusal comes after the buffer parameters
    // and the partial-row settings have already been applied.
    if (widthEntry && samplingMode != 1) return kFmtSimdModeNotProvided;
    // Other resolutions succeed with nothing written.
    if (resolution != 1 && resolution != 2 && resolution != 4) return kFmtSuccess;
    // The macroblock entry writes only the two defined orders; the width
    // entry writes any other as order 1.
    if (!widthEntry && componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const bool order2 = componentOrder == 2;

    // The pixel limit caps the visible width only on the width entry; the macroblock entry passes
    // all ones.
    const uint32_t visible = outkit::RowVisiblePixels(*this, true, widthEntry ? pixelLimit : ~0ull);
    outwalk::WalkOptions w;
    w.stripAdvance = samplesPerMB;
    // Pairs per macroblock: columnStep 1 gives 8, 2 gives 4, and 3 or 4 gives 2 (integer
    // division). A columnStep of 0 or above 4 counts as 1 and gives 8.
    const uint32_t n = 8 / (columnStep != 0 && columnStep <= 4 ? columnStep : 1);
    outkit::WalkRow(*this, o, mb, mbCount, visible, w, [&](const outkit::RowLine& r) {
        uint8_t* out = dst + r.dst;
        // n can only be 8, 4 or 2, so the final branch covers 2.
        if (n == 8) outkit::MBLine422To8<Clamp, 8>(r, out, order2);
        else if (n == 4) outkit::MBLine422To8<Clamp, 4>(r, out, order2);
        else outkit::MBLine422To8<Clamp, 2>(r, out, order2);
    });
    return kFmtSuccess;
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                  unsigned long, unsigned long mbCount,
                                                                                  OutPutFormattingStruct* opts) {
    // The first-line argument is ignored.
    return WriteMBRow(mbData, dst, mbCount, ~0ull, opts, false);
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                   unsigned long pixels,
                                                                                   OutPutFormattingStruct* opts) {
    // Pixels of the line at the configured resolution; macroblocks covering them.
    const uint32_t r = resolution == 2 ? 2 : resolution == 4 ? 4 : 1;
    const uint64_t perMB = 16 / r;
    const uint64_t lineWidth = uint64_t(pixels) / r;
    // At half resolution, 100 pixels gives a 50-pixel line and 8 pixels per macroblock, so ceil(50
    // / 8) = 7 macroblocks are walked.
    return WriteMBRow(mbData, dst, (lineWidth + perMB - 1) / perMB, lineWidth, opts, true);
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long,
                                                                             unsigned long, OutPutFormattingStruct*) {
    // Nothing is written for this entry.
    return kFmtSuccess;
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::ExtractInterleavedDataFromPlanarData(
    uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long firstLine, unsigned long nLines,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    // The 4:2:0 path leaves the pitch alone, and sampling modes other than 1 and 256 succeed
    // silently.
    if (samplingMode == 256) return Planar420(y, cb, cr, dst, nLines, opts);
    if (samplingMode != 1) return kFmtSuccess;
    const uint32_t W = width;
    // The pitch is set before the odd-width check, so a refused call still updates it.
    pitch = 2 * W;
    if (W & 1u) return kFmtOddWidth;
    if (nLines == 0 || W == 0) return kFmtSuccess;
    // Example: W = 1920 with 3000 row bytes caps a line at 750 pairs instead of 960.
    const uint64_t R = dstRowBytes != 0 ? dstRowBytes : 2 * W;
    // A line never runs past one row of the client's buffer.
    const uint32_t pairs = uint64_t(W / 2) < R / 4 ? W / 2 : uint32_t(R / 4);
    const uint32_t G = W >> 4;
    uint64_t lineBytes = R, lumaStride = 0, chromaStride = 0, first = 0;
    // A single-line call reads y, cb and cr at offset 0 whatever firstLine is. From two lines on,
    // input lines are 32G luma and 16G chroma bytes apart starting at firstLine, and output lines
    // are rowSpacing rows apart.
    if (nLines >= 2) {
        const uint32_t m = opts != nullptr ? opts->rowSpacing : 1;
        lineBytes = m * R;
        lumaStride = 32ull * G;
        chromaStride = 16ull * G;
        first = firstLine;
    }
    const bool correct = colorConversion == 1;
    // The correction writes into the base class's line buffers, so they must exist; the caller's
    // planes then stay unmodified.
    if (correct && (lumaLine == nullptr || cbLine == nullptr || crLine == nullptr)) return kFmtLineBufferAlloc;
    const bool order2 = componentOrder == 2;
    for (unsigned long k = 0; k < nLines; ++k) {
        const uint64_t L = first + k;
        const uint8_t* yl = y + L * lumaStride;
        const uint8_t* cbl = cb + L * chromaStride;
        const uint8_t* crl = cr + L * chromaStride;
        if (correct) {
            optConverter.PerformPlanarColorConversion_8Bit(yl, cbl, crl, lumaLine, cbLine, crLine);
            yl = lumaLine, cbl = cbLine, crl = crLine;
        }
        outkit::PlanarLine8To422(yl, cbl, crl, pairs, order2, dst + k * lineBytes);
    }
    return kFmtSuccess;
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::Planar420(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                                           uint8_t* dst, unsigned long nLines,
                                                           const OutPutFormattingStruct* opts) {
    const uint32_t f = resolution;
    // Other resolutions succeed with nothing written.
    if (f != 1 && f != 2 && f != 4) return kFmtSuccess;
    const uint32_t W = width, G = W >> 4;
    const uint32_t R = dstRowBytes;
    const uint32_t m = opts != nullptr ? opts->rowSpacing : 1;
    // Rows are spaced by the row bytes rounded down to 16, times the interval. Example: 3850 row
    // bytes at interval 2 gives 7680.
    const uint64_t rowPitch = uint64_t(m) * 16 * (R / 16);
    outkit::Chroma420Request q;
    q.lines = nLines;
    q.perLine = opts != nullptr && opts->chromaEveryRow == 1;
    q.phase = opts != nullptr && opts->chromaOnOddRows != 0;
    q.topEdge = opts != nullptr && opts->atPictureTop != 0;
    q.bottomEdge = opts != nullptr && opts->atPictureBottom != 0;
    q.resolution = f;
    // The chroma rows beside the call are read where the edge flags promise
    // them; without a record nothing beyond the call is read.
    q.neighbours = opts != nullptr;
    const uint64_t lumaStride = 32ull * G, chromaStride = q.perLine ? 8ull * G : 16ull * G;
    // Rows are 32G luma and 8G or 16G chroma bytes apart: only the width in
    // whole 16-pixel groups lies inside a row.
    uint32_t pairs = 16 * G / (2 * f);
    // Example: W = 1920 at half resolution gives G = 120 and 480 pairs.
    if (R != 0 && pairs > R / 4) pairs = R / 4;  // never past the client's row
    // Correction runs only when Correction8Defined accepts the colour space.
    const bool correct = colorConversion != 0 && outkit::Correction8Defined(colorSpace);
    // Any order other than 1 is written as order 2.
    const bool order2 = componentOrder != 1;
    const uint32_t cs = colorSpace;
    outkit::ScheduleChroma420(q, [&](const outkit::Chroma420Row& row) {
        const uint8_t* yl = y + uint64_t(f == 4 ? 2 * row.row : row.row) * lumaStride;
        const int64_t at = int64_t(row.a) * int64_t(chromaStride), bt = int64_t(row.b) * int64_t(chromaStride);
        const uint8_t* ba = cb + at;
        const uint8_t* ra = cr + at;
        const uint8_t* bb = cb + bt;
        const uint8_t* rb = cr + bt;
        // The mean of two chroma lines rounds up: 100 and 101 give 101.
        auto chroma = [&](uint32_t k, int* b, int* r) {
            *b = row.mean ? (ba[k] + bb[k] + 1) >> 1 : ba[k];
            *r = row.mean ? (ra[k] + rb[k] + 1) >> 1 : ra[k];
        };
        uint8_t* out = dst + row.row * rowPitch;
        for (uint32_t i = 0; i < pairs; ++i) {
            // Pair i samples chroma index f * i and luma indices 2 * f * i and 2 * f * i + f.
            // Example: f = 4, i = 1 gives chroma 4 and luma 8 and 12.
            const uint32_t k0 = f * i;          // chroma pair written
            int b, r;
            chroma(k0, &b, &r);
            int y0 = yl[2 * k0], y1 = yl[2 * k0 + f];
            if (correct) {
                const outkit::Correction8 c0 = outkit::Correction8For(cs, b, r);
                // The second luma sample is corrected by its own source pair,
                // except on the phase-shifted quarter rows, which correct
                // after sampling.
                int d1 = c0.dY;
                if (f != 1 && !(f == 4 && q.phase)) {
                    int b1, r1;
                    chroma(k0 + f / 2, &b1, &r1);
                    d1 = outkit::Correction8For(cs, b1, r1).dY;
                }
                // Luma loses its dY, chroma gains dCb and dCr, and every sample is then clamped to
                // 0..255 whatever the Clamp parameter is.
                y0 -= c0.dY, y1 -= d1, b += c0.dCb, r += c0.dCr;
            }
            outkit::PutPair422(out + 4 * i, outkit::Clamp255(y0), outkit::Clamp255(y1), outkit::Clamp255(b),
                               outkit::Clamp255(r), order2);
        }
    });
    return kFmtSuccess;
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_YUV_UCHAR<Clamp>::ExtractInterleavedDataFromMixedPlanarData(
    uint8_t* y, uint8_t* c, uint8_t* dst, unsigned long, unsigned long n, OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    if (samplingMode != 1 && samplingMode != 256) return kFmtSuccess;
    const uint32_t f = resolution;
    if (f != 1 && f != 2 && f != 4) return kFmtSuccess;
    const uint32_t W = width;
    // An odd width is refused before anything is written.
    if (W & 1u) return kFmtOddWidth;
    const uint64_t W16 = W & ~15u;
    const uint64_t R = dstRowBytes;
    const uint64_t m = outkit::Interval(opts);
    const outkit::Flags420 q = outkit::FlagsOf(opts);
    outkit::Line8Out out;
    out.order2 = componentOrder != 1;
    out.correct = colorConversion != 0 && outkit::Correction8Defined(colorSpace);
    out.colorSpace = colorSpace;
    // Whole 16-pixel groups at full and half resolution; at quarter
    // resolution every pair whose samples lie inside the line.
    out.pairs = uint32_t(f == 1 ? W16 / 2 : f == 2 ? W16 / 4 : W / 8);
    if (R != 0 && out.pairs > R / 4) out.pairs = uint32_t(R / 4);  // never past the client's row
    // Example: row bytes 3850 at interval 1 gives rows 3840 bytes apart.
    const uint64_t rowPitch = m * 16 * (R / 16);
    const uint32_t step = f;

    if (samplingMode == 1) {
        // Reduced lines may lie one width (not two) apart.
        const uint64_t planePitch = f == 1 ? 2 * W16 : f == 2 ? (compactPlanes == 1 ? W16 : 2 * W16)
                                                              : (compactPlanes == 1 ? W : 2ull * W);
        // At quarter resolution only n / 2 rows are written, each from every second plane line: 5
        // lines give 2 rows, spaced interval x row bytes without rounding.
        const unsigned long count = f == 4 ? n / 2 : n;
        const uint64_t src = f == 4 ? 2 * planePitch : planePitch;
        const uint64_t outStep = f == 4 ? m * R : rowPitch;
        for (unsigned long j = 0; j < count; ++j) {
            const uint64_t at = uint64_t(j) * src;
            // Both chroma arguments point at the same line, so sampling mode 1 never averages
            // chroma.
            outkit::SemiPlanar8Reduced(y + at, c + at, c + at, step, false, out, dst + j * outStep);
        }
        return kFmtSuccess;
    }

    if (f != 4) {
        // Full resolution takes the mean of two chroma lines where half
        // resolution takes the second of them.
        const int64_t chromaPitch = int64_t(q.perLine ? W16 : 2 * W16);
        outkit::SchedulePairedChroma(n, q.perLine, q.phase, q.topEdge, q.bottomEdge, [&](const outkit::ChromaPick& p) {
            const uint8_t* cb = c + p.b * chromaPitch;
            const uint8_t* ca = f == 1 ? c + p.a * chromaPitch : cb;
            // Output row j reads luma line j at 2 * W16 bytes per line.
            outkit::SemiPlanar8Reduced(y + uint64_t(p.row) * 2 * W16, ca, cb, step, false, out,
                                       dst + p.row * rowPitch);
        });
        return kFmtSuccess;
    }
    // Quarter resolution: row r is the full-resolution line 2r, sampled, with
    // that line's chroma rows of the shared plan; only the rows of whole line
    // pairs of the call are written. A width of an odd number of 16-pixel
    // groups puts its rows the row bytes apart.
    const int64_t chromaPitch = int64_t(q.perLine ? W : 2ull * W);
    // A width with an odd number of 16-pixel groups spaces rows by the unrounded row bytes: 1936
    // (121 groups) does, 1920 (120 groups) does not.
    const uint64_t quarterPitch = W % 32 != 0 ? m * R : rowPitch;
    const outkit::ChromaRowSchedule plan =
        outkit::MakeChromaRowSchedule(q.perLine, q.phase, q.topEdge, q.bottomEdge, long(n));
    const long rows = long(n / 2);
    for (long r = 0; r < rows; ++r) {
        const outkit::ChromaRowPair p = plan.Rows(2 * r);
        const long a = p.a, b = p.b;
        // Without the phase shift each luma sample is corrected by its own
        // pair before sampling; with it, by the sampled pair beside it.
        outkit::SemiPlanar8Reduced(y + uint64_t(r) * 4 * W, c + a * chromaPitch, c + b * chromaPitch, 4, q.phase,
                                   out, dst + uint64_t(r) * quarterPitch);
    }
    return kFmtSuccess;
}

// ---- 10-bit planar input -------------------------------------------------

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_YUV_UCHAR_10BitIn<CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // A null info clears ready so the extract calls answer kFmtNotConfigured.
    if (info == nullptr) {
        this->ready = 0;
        return kFmtNullBuffer;
    }
    this->SetParameters(info);
    planarConverter.SetParameters(info);
    this->ready = 1;
    // Only the 4:2:0 rows need it: the other paths still run when it fails.
    return rows420_.Resize(Rows420Words(this->width)) ? kFmtSuccess : kFmtLineBufferAlloc;
}

namespace {
template <ClippingControl CC>
void Line10(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, bool order2, uint8_t* dst) {
    // CC is a template constant, so each instance keeps just one of the three line writers.
    if (CC == kClipSSE41) outkit::Line10To422_SSE41(y, cb, cr, pairs, order2, dst);
    else if (CC == kClipSSE2) outkit::PlanarLine16To422<outkit::Map10SSE2>(y, cb, cr, pairs, order2, dst);
    else outkit::PlanarLine16To422<outkit::Map10None>(y, cb, cr, pairs, order2, dst);
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_YUV_UCHAR_10BitIn<CC>::ExtractInterleavedDataFromPlanarData(
    uint8_t* yLine, uint8_t* cbIn, uint8_t* crIn, uint8_t* dst, unsigned long first, unsigned long n,
    OutPutFormattingStruct* opts) {
    if (this->ready == 0) return kFmtNotConfigured;
    if (yLine == nullptr || cbIn == nullptr || crIn == nullptr || dst == nullptr) return kFmtNullBuffer;
    // Sampling mode 256 returns before the pitch or the placement is set.
    if (this->samplingMode == 256)
        return Planar420Lines10(reinterpret_cast<uint16_t*>(yLine), reinterpret_cast<uint16_t*>(cbIn),
                                reinterpret_cast<uint16_t*>(crIn), dst, n, opts);
    const uint32_t W = this->width;
    const uint32_t P = this->dstRowBytes != 0 ? this->dstRowBytes : 2 * W;
    this->pitch = P;
    const outwalk::PlanarPlacement place = outwalk::PlacePlanarRows(
        dst, this->pictureStructure, n, first, P, uint64_t(this->lines / 2) * P + this->interFieldGap);
    if (place.status != kFmtSuccess) {
        // If placement fails, the pitch goes back to the natural 2W.
        this->pitch = 2 * W;
        return place.status;
    }
    const bool order2 = this->componentOrder == 2;
    uint16_t* y = reinterpret_cast<uint16_t*>(yLine);
    uint16_t* cb = reinterpret_cast<uint16_t*>(cbIn);
    uint16_t* cr = reinterpret_cast<uint16_t*>(crIn);
    const bool convert = this->colorConversion != 0;

    if (this->resolution == 2 || this->resolution == 4) {
        // Every second (fourth) line and sample; rare, so pair by pair.
        if (this->samplingMode != 1) return kFmtSuccess;
        const uint32_t f = this->resolution;
        // Example: W = 1920 at quarter resolution gives 240 pairs unless P / 4 is smaller.
        const uint32_t pairs = W / (2 * f) < P / 4 ? W / (2 * f) : P / 4;
        // Every f-th input line makes one output row, written P bytes apart: 9 lines at f = 4 give
        // 2 rows.
        for (unsigned long i = 0; i < n / f; ++i) {
            uint16_t* yl = y + uint64_t(i) * f * W;
            uint16_t* cbl = cb + uint64_t(i) * f * (W / 2);
            uint16_t* crl = cr + uint64_t(i) * f * (W / 2);
            // The conversion overwrites the caller's lines, and a failing conversion stops the
            // call after the earlier rows are already written.
            if (convert && planarConverter.PerformPlanarColorConversion_10Bit(yl, cbl, crl, yl, cbl, crl) != 0)
                return kFmtNotProvided;
            uint8_t* out = dst + uint64_t(i) * P;
            for (uint32_t k = 0; k < pairs; ++k)
                outkit::PutPair422(out + 4 * k, outkit::Map10To8<CC>(yl[2 * f * k]),
                                   outkit::Map10To8<CC>(yl[2 * f * k + f]), outkit::Map10To8<CC>(cbl[f * k]),
                                   outkit::Map10To8<CC>(crl[f * k]), order2);
        }
        return kFmtSuccess;
    }
    if (this->resolution != 1) return kFmtSuccess;
    const uint32_t pairs = W / 2 < P / 4 ? W / 2 : P / 4;
    // A rowSpacing of 0, or a missing record, counts as 1.
    const uint32_t s = opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1;
    return outwalk::WalkPlanar10(this->samplingMode, W, convert, planarConverter, scratch_, y, cb, cr, n, opts, false,
                                 [&](uint32_t i, const outwalk::PlanarRow& row, bool mode256) {
                                     // A row goes to the placement's address, or, when the walk
                                     // reports mode 256, to i * s * P.
                                     uint8_t* out = mode256 ? dst + uint64_t(i) * s * P : place.Row(i);
                                     Line10<CC>(row.y, row.cb, row.cr, pairs, order2, out);
                                 });
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_YUV_UCHAR_10BitIn<CC>::Planar420Lines10(uint16_t* y, uint16_t* cb, uint16_t* cr,
                                                                      uint8_t* dst, unsigned long n,
                                                                      const OutPutFormattingStruct* opts) {
    const uint32_t f = this->resolution;
    if (f != 1 && f != 2 && f != 4) return kFmtSuccess;
    const uint32_t W = this->width;
    if (W & 1u) return kFmtOddWidth;
    // This refuses the call when the resize in OutputDataFormatSetParameters failed.
    if (rows420_.size() < Rows420Words(W)) return kFmtLineBufferAlloc;
    const outkit::Flags420 q = outkit::FlagsOf(opts);
    // Rows the interval x the row bytes (rounded down to 16) apart; without
    // row bytes, one natural row of this resolution.
    const uint64_t R = this->dstRowBytes != 0 ? 16 * (this->dstRowBytes / 16) : 2ull * W / f;
    const uint64_t rowPitch = outkit::Interval(opts) * R;
    // Plane lines: W luma words (half resolution: whole groups of 16), the
    // chroma lines of the even plane lines only.
    const uint64_t L = f == 2 ? W & ~15u : W;
    uint32_t pairs = uint32_t(f == 1 ? W / 2 : f == 2 ? L / 4 : W / 8);
    if (pairs > R / 4) pairs = uint32_t(R / 4);
    // Full resolution writes the two defined orders only; the reduced rows
    // write any other order as order 2.
    const uint32_t order = this->componentOrder;
    // Full resolution writes nothing for other orders, while reduced rows write them as order 2.
    if (f == 1 && order != 1 && order != 2) return kFmtSuccess;
    const bool order2 = order != 1;
    const bool convert = this->colorConversion != 0;
    // Six scratch regions of W + 8, three of W/2 + 8, W/4 + 8 and W/4 words fit within
    // Rows420Words(W).
    uint16_t* sy = rows420_.data();
    uint16_t* scb = sy + W + 8;
    uint16_t* scr = scb + W / 2 + 8;
    uint16_t* dy = scr + W / 2 + 8;
    uint16_t* dcb = dy + W / 2 + 8;
    uint16_t* dcr = dcb + W / 4 + 8;

    // Row `row` from luma plane line `lumaAt` and chroma lines a and b
    // (their mean), averaged first and corrected once, then reduced.
    auto writeRow = [&](uint64_t row, uint64_t lumaAt, long a, long b) {
        const uint16_t* yl = y + lumaAt * L;
        const uint16_t* bl = cb + a * int64_t(L);
        const uint16_t* rl = cr + a * int64_t(L);
        if (a != b) {
            // Averaged chroma goes into scb and scr, and the correction that follows reads from
            // and writes to those same lines.
            outkit::MeanU16Line(bl, cb + b * int64_t(L), scb, uint32_t(L / 2));
            outkit::MeanU16Line(rl, cr + b * int64_t(L), scr, uint32_t(L / 2));
            bl = scb, rl = scr;
        }
        if (convert) {
            planarConverter.PerformPlanarColorConversion_10Bit(yl, bl, rl, sy, scb, scr);
            yl = sy, bl = scb, rl = scr;
        }
        if (f != 1) {
            // Every f-th word is picked: 2 * pairs luma words and pairs words of each chroma.
            outkit::PickWords(yl, f, 2 * pairs, dy);
            outkit::PickWords(bl, f, pairs, dcb);
            outkit::PickWords(rl, f, pairs, dcr);
            yl = dy, bl = dcb, rl = dcr;
        }
        Line10<CC>(yl, bl, rl, pairs, order2, dst + row * rowPitch);
    };

    if (f == 1) {
        outkit::SchedulePairedChroma(n, false, q.phase, q.topEdge, q.bottomEdge,
                                     [&](const outkit::ChromaPick& p) { writeRow(p.row, 2ull * p.row, p.a, p.b); });
        return kFmtSuccess;
    }
    const uint64_t H = n / 2;
    if (f == 2) {
        // Rows 2j and 2j + 1 share chroma line j; shifted by a row with the
        // phase flag, the first row taking line 0 as well.
        for (uint64_t r = 0; r < 2 * H; ++r) {
            const long j = long(q.phase ? (r == 0 ? 0 : (r - 1) / 2) : r / 2);
            writeRow(r, 2 * r, j, j);
        }
        return kFmtSuccess;
    }
    // Quarter resolution: row r is full-resolution row 2r (luma plane line
    // 4r, chroma line r); only rows of whole pairs of the call are written.
    for (uint64_t r = 0; r < H; ++r) writeRow(r, 4 * r, long(r), long(r));
    return kFmtSuccess;
}

// ---- RGB-coded streams -----------------------------------------------------

namespace {
// Room for one line's 16-bit Y, Cb and Cr codes of a picture `width` wide.
bool SizeLine(std::vector<uint16_t>& line, uint32_t width) {
    try {
        // Y takes W + 32 words and each chroma takes (W + 32) / 2, so 2 * (W + 32) words hold all
        // three. An allocation failure leaves the vector empty and returns false.
        line.assign(2 * (std::size_t(width) + 32), 0);
    } catch (const std::bad_alloc&) {
        line.clear();
        return false;
    }
    return true;
}
}  // namespace

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_YUV_UCHAR<Clamp>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    const int32_t status = CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    if (info == nullptr) return status;
    // A sizing failure clears ready, so later extract calls answer kFmtNotConfigured.
    if (!SizeLine(line_, width)) {
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    return status;
}

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_YUV_UCHAR<Clamp>::WriteRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount,
                                                             uint64_t pixelLimit, OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    samplesPerPixel = 2;
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 1);
    outwalk::ApplyPartialRow(*this, o);
    // Other resolutions or orders succeed with nothing written, but only after the buffer
    // parameters and partial-row settings are applied.
    if (resolution != 1 && resolution != 2 && resolution != 4) return kFmtSuccess;
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    // This guards against a line_ that is smaller than the current width needs.
    if (line_.size() < 2 * (std::size_t(width) + 32)) return kFmtLineBufferAlloc;
    const bool order2 = componentOrder == 2;
    const outkit::Q14Matrix& k = outkit::Q14MatrixFor(matrixSelector);
    const uint32_t visible = outkit::RowVisiblePixels(*this, true, pixelLimit);
    uint16_t* y = line_.data();
    uint16_t* cb = y + width + 32;
    uint16_t* cr = cb + (width + 32) / 2;
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    // Pairs per macroblock come from columnStep as in WriteMBRow: 8, 4 or 2.
    const uint32_t n = 8 / (columnStep != 0 && columnStep <= 4 ? columnStep : 1);
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outkit::WalkRow(*this, o, mb, mbCount, visible, w, [&](const outkit::RowLine& r) {
        // Each gather writes one line's Y, Cb and Cr words into line_ through the Q14 matrix and
        // returns the number of pairs, which PlanarLine16To422 then packs with Map16High.
        const uint32_t pairs = n == 8   ? outkit::GatherRgbLine<8>(r, k, y, cb, cr)
                               : n == 4 ? outkit::GatherRgbLine<4>(r, k, y, cb, cr)
                                        : outkit::GatherRgbLine<2>(r, k, y, cb, cr);
        outkit::PlanarLine16To422<outkit::Map16High<Clamp>>(y, cb, cr, pairs, order2, dst + r.dst);
    });
    return kFmtSuccess;
}

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_YUV_UCHAR<Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                     unsigned long,
                                                                                     unsigned long mbCount,
                                                                                     OutPutFormattingStruct* opts) {
    return WriteRow(mbData, dst, mbCount, ~0ull, opts);
}

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_YUV_UCHAR<Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                      unsigned long pixels,
                                                                                      OutPutFormattingStruct* opts) {
    const uint32_t r = resolution == 2 ? 2 : resolution == 4 ? 4 : 1;
    const uint64_t perMB = 16 / r;
    const uint64_t lineWidth = uint64_t(pixels) / r;
    // At quarter resolution, 100 pixels gives a 25-pixel line and ceil(25 / 4) = 7 macroblocks.
    return WriteRow(mbData, dst, (lineWidth + perMB - 1) / perMB, lineWidth, opts);
}

template class COptDCTRGBOutputFormatter_YUV_UCHAR<true>;
template class COptDCTRGBOutputFormatter_YUV_UCHAR<false>;
template class COptDCTOutputFormatter_YUV_UCHAR<true>;
template class COptDCTOutputFormatter_YUV_UCHAR<false>;
template class COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipNone>;
template class COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipSSE2>;
template class COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipSSE41>;

// The level is ignored, and the clip flag alone chooses the instance.
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_UCHAR(int, bool clip) {
    return outkit::CreateByClampFlag<COptDCTOutputFormatter_YUV_UCHAR>(clip);
}

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_UCHAR(int level, bool clip) {
    return outkit::CreateByClampFlagAtSimdLevel<COptDCTRGBOutputFormatter_YUV_UCHAR>(level, clip);
}

CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_YUV_UCHAR_10BitIn>(level, clip);
}

}  // namespace vog
