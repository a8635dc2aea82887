/*
 * Writes interleaved 32-bit float 4:2:2 from three kinds of input: macroblock rows of YCbCr- or
 * RGB-coded streams, semi-planar 8-bit lines, and 16-bit planar lines of 10-bit values. Both
 * macroblock paths start with StartFloatRow, walk the row with outkit::WalkRow and hand each line
 * to FloatFromMB or FloatFromRgb. The planar paths handle sampling mode 1 line by line. Sampling
 * mode 256 goes through SchedulePairedChroma, which names, for each output row, one chroma line or
 * a pair of lines to average. For the YCbCr classes, OutputDataFormatSetParameters sets ready,
 * configures optConverter and sizes row_, which only the 10-bit 4:2:0 path uses as scratch.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitFloat_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitLines8_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/PlanarCallOptions.h"

namespace vog {

namespace {

using outkit::Interval;

// Steps shared by both macroblock paths: floats as units.
void StartFloatRow(CDCTOutputFormatter& f, OutPutFormattingStruct& o) {
    f.samplesPerPixel = 2;
    o.twoPlaneLayout = 0;
    // Each output unit is one 4-byte float, and an interleaved 4:2:2 pixel takes two of them.
    // These settings are made before the callers' resolution and order checks, so a refused call
    // still leaves them in place.
    f.SetOutBufParams(&o, 4);
    outwalk::ApplyPartialRow(f, o);
}

using outkit::Flags420;
using outkit::FlagsOf;

}  // namespace

int32_t COptDCTOutputFormatter_YUV_FLOAT::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        // Clearing ready makes the later extract calls answer kFmtNotConfigured.
        ready = 0;
        return kFmtNullBuffer;
    }
    SetParameters(info);
    optConverter.SetParameters(info);
    ready = 1;
    const std::size_t W = width;
    // row_ holds W luma words plus two chroma lines of W/2 + 8 words each. For W = 1920 that is
    // 1920 + 2 * 968 = 3856 words. A failed resize still leaves ready at 1, so only the path that
    // checks row_.size() refuses.
    return row_.Resize(W + 2 * (W / 2 + 8)) ? kFmtSuccess : kFmtLineBufferAlloc;
}

int32_t COptDCTOutputFormatter_YUV_FLOAT::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                          unsigned long, unsigned long mbCount,
                                                                          OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);
    StartFloatRow(*this, o);
    // The colour correction works in place on the caller's macroblock data and runs before the
    // resolution check, so even a refused reduced-resolution call alters mbData. The count is
    // clamped to 0xFFFF to fit the 16-bit parameter.
    if (colorConversion != 0 && mbCount != 0)
        optConverter.PerformColorConversion(mb, mb, uint16_t(mbCount > 0xFFFF ? 0xFFFF : mbCount), &o);
    if (resolution != 1) return kFmtOrderNotProvided;
    // Other component orders succeed without writing anything.
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const outkit::FloatScale k = outkit::FloatScales();
    float* out = reinterpret_cast<float*>(dst);
    const bool order2 = componentOrder == 2;
    outwalk::WalkOptions w;
    w.stripAdvance = samplesPerMB;
    outkit::WalkRow(*this, o, mb, mbCount, outkit::RowVisiblePixels(*this, true), w, [&](const outkit::RowLine& r) {
        outkit::Split28MBLine l;
        // The YCbCr stream uses only plane 0 of the left and right halves, together with the Cb
        // and Cr pointers of the line.
        l.left = r.ln->left[0], l.right = r.ln->right[0], l.cb = r.ln->cb, l.cr = r.ln->cr;
        l.fullMBs = r.fullMBs, l.tailPairs = r.tailPairs, l.order2 = order2;
        outkit::FloatFromMB(l, out + r.dst, k);
    });
    return kFmtSuccess;
}

int32_t COptDCTOutputFormatter_YUV_FLOAT::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long,
                                                                      unsigned long, OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t COptDCTOutputFormatter_YUV_FLOAT::ExtractInterleavedDataFromPlanarData(uint8_t*, uint8_t*, uint8_t*,
                                                                               uint8_t*, unsigned long,
                                                                               unsigned long,
                                                                               OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t COptDCTOutputFormatter_YUV_FLOAT::ExtractInterleavedDataFromMixedPlanarData(
    uint8_t* y, uint8_t* c, uint8_t* dst, unsigned long, unsigned long lineCount, OutPutFormattingStruct* opts) {
    // This entry has no ready check, and sampling modes other than 1 and 256 succeed with nothing
    // written.
    if (samplingMode != 1 && samplingMode != 256) return kFmtSuccess;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    // Only whole 16-pixel groups are written: W = 100 gives G = 6 and 48 pairs, and the last 4
    // pixels stay unwritten.
    const uint32_t G = width >> 4;
    // Output lines are the row bytes, rounded down to 16, times the line interval apart: 7690 row
    // bytes at interval 2 gives 15360.
    const uint64_t S = uint64_t(dstRowBytes & ~15u) * Interval(opts);
    const uint32_t pairs = 8 * G;  // whole spans of 16 pixels
    const bool order2 = componentOrder != 1, correct = colorConversion != 0;
    const outkit::FloatScale k = outkit::FloatScales();
    auto line = [&](uint64_t j, const uint8_t* yl, const uint8_t* a, const uint8_t* b) {
        outkit::FloatFromSemi8(yl, a, b, pairs, order2, correct, colorSpace, reinterpret_cast<float*>(dst + j * S), k);
    };
    if (samplingMode == 1) {
        // In mode 1 both chroma arguments point at the same interleaved Cb Cr line, so each output
        // line uses only its own chroma.
        for (unsigned long n = 0; n < lineCount; ++n) line(n, y + n * 32 * G, c + n * 32 * G, c + n * 32 * G);
        return kFmtSuccess;
    }
    const Flags420 q = FlagsOf(opts);
    // When chroma comes with every line, chroma lines are 16G bytes apart; otherwise they are 32G
    // apart, like the luma.
    const int64_t chromaPitch = q.perLine ? 16 * int64_t(G) : 32 * int64_t(G);
    // For each output row the schedule gives the row and chroma line indices a and b, chosen from
    // the phase and picture-edge flags.
    outkit::SchedulePairedChroma(lineCount, q.perLine, q.phase, q.topEdge, q.bottomEdge,
                                 [&](const outkit::ChromaPick& p) {
                                     line(p.row, y + uint64_t(p.row) * 32 * G, c + p.a * chromaPitch,
                                          c + p.b * chromaPitch);
                                 });
    return kFmtSuccess;
}

int32_t COptDCTOutputFormatter_YUV_FLOAT_10BitIn::ExtractInterleavedDataFromPlanarData(
    uint8_t* yIn, uint8_t* cbIn, uint8_t* crIn, uint8_t* dst, unsigned long first, unsigned long n,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (yIn == nullptr || cbIn == nullptr || crIn == nullptr || dst == nullptr) return kFmtNullBuffer;
    if (samplingMode != 1 && samplingMode != 256) return kFmtSuccess;
    const uint32_t W = width, C = W / 2;
    const uint64_t B = 8ull * W;
    const bool order2 = componentOrder == 2;
    const bool convert = colorConversion != 0;
    const outkit::FloatScale k = outkit::FloatScales();
    uint16_t* y = reinterpret_cast<uint16_t*>(yIn);
    uint16_t* cb = reinterpret_cast<uint16_t*>(cbIn);
    uint16_t* cr = reinterpret_cast<uint16_t*>(crIn);

    if (samplingMode == 1) {
        // Without client row bytes, a row is 8W bytes: two 4-byte floats per pixel.
        const uint64_t P = dstRowBytes != 0 ? dstRowBytes : B;
        pitch = uint32_t(P);
        // The field offset is half the picture's lines of rows plus the inter-field gap. It is
        // given to PlacePlanarRows together with the picture structure and first line.
        const uint64_t F = uint64_t(lines / 2) * P + interFieldGap;
        const outwalk::PlanarPlacement place = outwalk::PlacePlanarRows(dst, pictureStructure, n, first, P, F);
        if (place.status != kFmtSuccess) {
            // If placement fails, the pitch set just above goes back to the natural 8W.
            pitch = uint32_t(B);
            return place.status;
        }
        if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
        // Each pair writes four floats, which is 16 bytes. Example: W = 1920 (C = 960) with P =
        // 4000 gives 250 pairs.
        const uint32_t pairs = C < P / 16 ? C : uint32_t(P / 16);  // never past the client's row
        for (unsigned long i = 0; i < n; ++i) {
            uint16_t* yl = y + uint64_t(i) * W;
            uint16_t* cbl = cb + uint64_t(i) * C;
            uint16_t* crl = cr + uint64_t(i) * C;
            // In mode 1 the correction overwrites the caller's input lines.
            if (convert) optConverter.PerformPlanarColorConversion_10Bit(yl, cbl, crl, yl, cbl, crl);
            outkit::FloatFrom10(yl, cbl, crl, pairs, order2, reinterpret_cast<float*>(place.Row(i)), k);
        }
        return kFmtSuccess;
    }

    // Sampling mode 256: line j from luma line 2j, C(i) = chroma line 2i,
    // averaged first and corrected once.
    if (n < 2 || (componentOrder != 1 && componentOrder != 2)) return kFmtSuccess;
    // This refuses the 4:2:0 rows when the resize in OutputDataFormatSetParameters failed or never
    // ran.
    if (row_.size() < std::size_t(W) + 2 * (C + 8)) return kFmtLineBufferAlloc;
    uint16_t* sy = row_.data();
    // Scratch layout: sy takes the first W words, scb the next C + 8, and scr the C + 8 after
    // that.
    uint16_t* scb = sy + W;
    uint16_t* scr = scb + C + 8;
    const uint64_t S = uint64_t(dstRowBytes & ~15u) * Interval(opts);
    uint32_t pairs = C;
    // With row bytes of 0 the pairs are not capped and stay at C.
    if (dstRowBytes != 0 && pairs > dstRowBytes / 16) pairs = dstRowBytes / 16;
    const Flags420 q = FlagsOf(opts);
    outkit::SchedulePairedChroma(n, false, q.phase, q.topEdge, q.bottomEdge, [&](const outkit::ChromaPick& p) {
        const uint16_t* ya = y + uint64_t(p.row) * 2 * W;
        const uint16_t* ba = cb + p.a * int64_t(W);
        const uint16_t* ra = cr + p.a * int64_t(W);
        // Two distinct chroma lines are averaged into scratch, while equal indices use the plane
        // line directly.
        if (p.a != p.b) {
            outkit::MeanU16Line(ba, cb + p.b * int64_t(W), scb, C);
            outkit::MeanU16Line(ra, cr + p.b * int64_t(W), scr, C);
            ba = scb, ra = scr;
        }
        // Here the correction writes into scratch, so the caller's planes are not modified, unlike
        // the mode 1 path.
        if (convert) {
            optConverter.PerformPlanarColorConversion_10Bit(ya, ba, ra, sy, scb, scr);
            ya = sy, ba = scb, ra = scr;
        }
        outkit::FloatFrom10(ya, ba, ra, pairs, order2, reinterpret_cast<float*>(dst + p.row * S), k);
    });
    return kFmtSuccess;
}

int32_t COptDCTRGBOutputFormatter_YUV_FLOAT::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                             unsigned long, unsigned long mbCount,
                                                                             OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    StartFloatRow(*this, o);
    // Whole macroblock spans of a reduced picture would not fit its buffer.
    if (resolution != 1) return kFmtOrderNotProvided;
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const outkit::FloatScale k = outkit::FloatScales();
    float* out = reinterpret_cast<float*>(dst);
    const bool order2 = componentOrder == 2;
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outkit::WalkRow(*this, o, mb, mbCount, outkit::RowVisiblePixels(*this, true), w, [&](const outkit::RowLine& r) {
        outkit::Split28RgbLine l;
        // All three planes of both halves are copied, and matrixSelector picks the Q14 matrix that
        // FloatFromRgb applies per pixel.
        for (int i = 0; i < 3; ++i) l.left[i] = r.ln->left[i], l.right[i] = r.ln->right[i];
        l.fullMBs = r.fullMBs, l.tailPairs = r.tailPairs, l.order2 = order2, l.matrixSelector = matrixSelector;
        outkit::FloatFromRgb(l, out + r.dst, k);
    });
    return kFmtSuccess;
}

// These factories take no level or clip flag and build one class each.
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_FLOAT() { return new COptDCTOutputFormatter_YUV_FLOAT; }
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_FLOAT_10BitIn() {
    return new COptDCTOutputFormatter_YUV_FLOAT_10BitIn;
}
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_FLOAT() { return new COptDCTRGBOutputFormatter_YUV_FLOAT; }

}  // namespace vog
