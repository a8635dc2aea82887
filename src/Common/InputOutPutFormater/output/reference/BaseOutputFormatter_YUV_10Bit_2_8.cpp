/*
 * Writes 10-bit 4:2:2 output split over two buffers. One is an image of each sample's top 8 bits
 * in client order. The other is a plane holding the low 2 bits of a pair's four samples in one
 * byte. PutPair does this split for the macroblock and 16-bit planar paths. The macroblock paths,
 * YCbCr or RGB-coded, move opts->highBitsImage and opts->lowBitsPlane on after each macroblock,
 * the plane by a quarter as much, so the caller's opts ends up past the last macroblock. The
 * semi-planar path writes 8-bit pixels straight into dst.
 */
#include "Common/InputOutPutFormater/output/reference/BaseOutputFormatter_YUV_10Bit_2_8.h"

#include <cstring>

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputRGBToYCbCr.h"

namespace vog {

namespace {

// Four 10-bit values Y0, Cb, Y1, Cr into the image bytes at their positions
// and the pair's plane byte.
inline void PutPair(uint8_t* image, uint8_t* plane, const uint16_t* pos, uint32_t y0, uint32_t cb, uint32_t y1,
                    uint32_t cr) {
    // Value i sends its top 8 bits to image[pos[i]] and its low 2 bits to plane bits 2·pos[i]. For
    // example, Y0 = 0x3FF at position 1 gives image[1] = 0xFF and plane bits 2–3 = 3.
    const uint32_t v[4] = {y0, cb, y1, cr};
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        image[pos[i]] = uint8_t(v[i] >> 2);
        bits |= (v[i] & 3u) << (2 * pos[i]);
    }
    *plane = uint8_t(bits);
}

// Bits 4–13 of a sample: the top 10 bits of a 14-bit value, with the word's two highest bits
// dropped. For example, 0x3FF0 gives 0x3FF.
inline uint32_t Ten14(uint16_t s) { return (s >> 4) & 0x3FFu; }

// The common start of both macroblock paths; answers 1 to go on.
int32_t StartMacroblocks(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, OutPutFormattingStruct* opts) {
    // Returns 1 rather than kFmtSuccess to mean go on. Both split buffers are required, so opts
    // may not be null here.
    if (f.ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr || opts == nullptr || opts->highBitsImage == nullptr ||
        opts->lowBitsPlane == nullptr)
        return kFmtNullBuffer;
    f.samplesPerPixel = 2;
    return 1;
}

void Stepping(CDCTOutputFormatter& f, OutPutFormattingStruct& o) {
    // The two-plane layout is flagged before the buffer parameters are computed. The partial row
    // and YCbCr positions then follow from them.
    o.twoPlaneLayout = 1;
    f.SetOutBufParams(&o, 1);
    outwalk::ApplyPartialRow(f, o);
    outwalk::SetYCbCrPositions(f);
}

// Image and plane positions of a line: the field term is whole in both, the
// row and macroblock terms a quarter as long in the plane.
struct PairTarget {
    uint8_t* image;
    uint8_t* plane;
};
inline PairTarget LineTarget(uint8_t* image, uint8_t* plane, const outwalk::Line& ln) {
    // Only the row and macroblock part of ln.dst is divided by 4 for the plane. For example, dst
    // 4096 with field 1024 gives image + 4096 and plane + 768 + 1024.
    return {image + ln.dst, plane + (ln.dst - ln.field) / 4 + ln.field};
}

}  // namespace

// Takes one pair of 14-bit samples. Returns the plane pointer unchanged; advancing it is left to
// the caller.
uint8_t* YUVtoYUV10_2_8(uint8_t* image, uint8_t* plane, const uint16_t* positions, const uint16_t* y,
                        const uint16_t* cb, const uint16_t* cr) {
    PutPair(image, plane, positions, Ten14(y[0]), Ten14(cb[0]), Ten14(y[1]), Ten14(cr[0]));
    return plane;
}

uint8_t* YUVtoYUV10_2_8_16Bit(uint8_t* image, uint8_t* plane, const uint16_t* positions, const uint16_t* y,
                              const uint16_t* cb, const uint16_t* cr) {
    // For 16-bit samples, >> 6 keeps the top 10 bits.
    PutPair(image, plane, positions, y[0] >> 6, cb[0] >> 6, y[1] >> 6, cr[0] >> 6);
    return plane;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    // The converter is set up first. The base call's return value is not used.
    memberConverter.SetParameters(info);
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);  // line buffers unused here
    ready = 1;
    return kFmtSuccess;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                             unsigned long, unsigned long mbCount,
                                                                             OutPutFormattingStruct* opts) {
    const int32_t start = StartMacroblocks(*this, mbData, dst, opts);
    if (start != 1) return start;
    OutPutFormattingStruct& o = *opts;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);
    // Only sampling modes 32 and 8 with at least one macroblock run the chroma pre-pass on mbData,
    // with the 8-bit truncating rule, before any line is walked.
    if ((samplingMode == 32 || samplingMode == 8) && mbCount != 0)
        outwalk::ChromaPrePass(mb, blockOffsets, samplingMode, resolution, o.splitChromaHalves != 0,
                               outwalk::ChromaPrePassRule::EightBitTruncating, blockLayoutType);
    // Stepping comes after the pre-pass and before the walk.
    Stepping(*this, o);
    outwalk::WalkOptions w;
    w.stripAdvance = samplesPerMB;
    for (unsigned long k = 0; k < mbCount; ++k) {
        // The line targets come from opts as it stands at the start of each macroblock. The loop's
        // end moves opts on.
        uint8_t* image = o.highBitsImage;
        uint8_t* plane = o.lowBitsPlane;
        outwalk::WalkMacroblock(*this, o, mb + k * outwalk::kMB422Samples, uint32_t(k), w,
                                [&](const outwalk::Line& ln) {
            const PairTarget t = LineTarget(image, plane, ln);
            outwalk::ForEachPair<1>(*this, ln, [&](uint32_t pair, const uint16_t* const* y, const uint16_t* cb,
                                                   const uint16_t* cr) {
                // Y0, Cb, Y1 and Cr are taken from bits 4–13 of the 16-bit samples.
                PutPair(t.image + 4 * pair, t.plane + pair, componentPos, Ten14(y[0][0]), Ten14(cb[0]),
                        Ten14(y[0][1]), Ten14(cr[0]));
            });
        });
        // The image advances samplesPerMB bytes and the plane one byte per four. For example,
        // samplesPerMB 32 moves the plane 8 bytes.
        o.highBitsImage += samplesPerMB;
        o.lowBitsPlane += samplesPerMB / 4;
    }
    return kFmtSuccess;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long,
                                                                        unsigned long, OutPutFormattingStruct*) {
    // Planar output from macroblocks is accepted and writes nothing.
    return kFmtSuccess;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb,
                                                                                 uint8_t* cr, uint8_t*, unsigned long,
                                                                                 unsigned long n,
                                                                                 OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr) return kFmtNullBuffer;
    // An empty call succeeds before opts is checked. The dst argument is unused, since the output
    // goes to opts' two buffers.
    if (n == 0) return kFmtSuccess;
    if (opts == nullptr || opts->highBitsImage == nullptr || opts->lowBitsPlane == nullptr) return kFmtNullBuffer;
    outwalk::SetYCbCrPositions(*this);
    const uint32_t W = width, half = (W + 1) / 2;
    // Pitch defaults to 2W; the plane pitch is a quarter of it. For example, p = 1920 gives 480.
    const uint64_t p = dstRowBytes != 0 ? dstRowBytes : 2ull * W, planePitch = p >> 2;
    // A row holds ceil(W / 2) pairs but only its pitch: with an odd width at
    // a pitch of 2W the last pair's second half would land on the next row,
    // and past the buffer after the last one. That pair keeps its image
    // bytes inside the pitch; its plane byte lies past the plane's pitch.
    const outwalk::PitchCut cut = outwalk::CutAtPitch(half, p, 4);
    uint8_t* const image = opts->highBitsImage;
    uint8_t* const plane = opts->lowBitsPlane;
    // Pairs per row: the whole ones, plus one more when a tail of bytes is left.
    outwalk::ForEachPlanarPair(y, cb, cr, half, n, cut.whole + (cut.tailBytes != 0 ? 1 : 0),
                               [&](unsigned long i, uint32_t k, uint32_t y0, uint32_t y1, uint32_t b, uint32_t r) {
        if (k < cut.whole) {
            // 8-bit samples are moved to the top of 10 bits, so every written plane pair is 0.
            PutPair(image + i * p + 4 * k, plane + i * planePitch + k, componentPos, y0 << 2, b << 2, y1 << 2,
                    r << 2);
            return;
        }
        // The cut pair is built in locals, and only its first tailBytes image bytes are copied.
        // Its plane bits are not written.
        uint8_t px[4], bits;
        PutPair(px, &bits, componentPos, y0 << 2, b << 2, y1 << 2, r << 2);
        std::memcpy(image + i * p + 4 * k, px, cut.tailBytes);
    });
    return kFmtSuccess;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* c,
                                                                                      uint8_t* dst, unsigned long,
                                                                                      unsigned long n,
                                                                                      OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    outwalk::SetYCbCrPositions(*this);
    // Luma, chroma and output rows all use dstRowBytes. Output rows are also spaced by the row
    // spacing.
    const uint32_t R = dstRowBytes;
    const uint32_t pairs = R / 4;
    const uint32_t s = opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1;
    // A pitch under 4 bytes leaves no whole pair, so nothing is written.
    if (pairs == 0) return kFmtSuccess;
    const uint16_t* pos = componentPos;
    auto line = [&](unsigned long r, const uint8_t* ca, const uint8_t* cb) {
        const uint8_t* yl = y + uint64_t(r) * R;
        uint8_t* px = dst + uint64_t(r) * s * R;
        for (uint32_t k = 0; k < pairs; ++k, px += 4) {
            px[pos[0]] = yl[2 * k];
            // c holds interleaved Cb and Cr. With a second chroma line the value is the rounded
            // mean: 100 and 103 give 102.
            px[pos[1]] = cb == nullptr ? ca[2 * k] : uint8_t((ca[2 * k] + cb[2 * k] + 1) >> 1);
            px[pos[2]] = yl[2 * k + 1];
            px[pos[3]] = cb == nullptr ? ca[2 * k + 1] : uint8_t((ca[2 * k + 1] + cb[2 * k + 1] + 1) >> 1);
        }
    };
    if (samplingMode == 1) {
        // Sampling mode 1 has its own chroma line per row.
        for (unsigned long r = 0; r < n; ++r) line(r, c + uint64_t(r) * R, nullptr);
    } else if (samplingMode == 256) {
        // With chromaEveryRow set to 1, chroma lines are half a pitch apart instead of a full
        // pitch. Sampling modes other than 1 and 256 write nothing and succeed.
        const bool every = opts != nullptr && opts->chromaEveryRow == 1;
        const int64_t cs = every ? R / 2 : R;
        // For each row, WalkSemiPlanar420 gives the chroma line indices a and b and whether to
        // average them.
        outwalk::WalkSemiPlanar420(n, opts, [&](unsigned long r, long a, long b, bool mean) {
            line(r, c + a * cs, mean ? c + b * cs : nullptr);
        });
    }
    return kFmtSuccess;
}

// ------------------------------------------------------ 16-bit planar lines

int32_t CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    planarConverter.SetParameters(info);
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);  // line buffers unused here
    // The scratch lines are sized for the width. If that fails, ready is cleared and the formatter
    // stays unusable.
    if (!outwalk::SizePlanarScratch(scratch_, width)) {
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    ready = 1;
    return kFmtSuccess;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn::ExtractInterleavedDataFromPlanarData(
    uint8_t* yLine, uint8_t* cbIn, uint8_t* crIn, uint8_t* dst, unsigned long first, unsigned long n,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (yLine == nullptr || cbIn == nullptr || crIn == nullptr || dst == nullptr || opts == nullptr ||
        opts->highBitsImage == nullptr || opts->lowBitsPlane == nullptr)
        return kFmtNullBuffer;
    const uint32_t W = width;
    // Pitch defaults to 2W and is kept in pitch.
    const uint32_t P = dstRowBytes != 0 ? dstRowBytes : 2 * W;
    pitch = P;
    // One field of both planes and the inter-field gap lie between the two
    // field areas.
    const uint64_t fieldBytes = uint64_t(lines / 2) * P * 5 / 4 + interFieldGap;
    const outwalk::PlanarPlacement image =
        outwalk::PlacePlanarRows(opts->highBitsImage, pictureStructure, n, first, P, fieldBytes);
    const outwalk::PlanarPlacement plane =
        outwalk::PlacePlanarRows(opts->lowBitsPlane, pictureStructure, n, first, P / 4, fieldBytes);
    // Only the image placement's status can stop the call.
    if (image.status != kFmtSuccess) return image.status;
    outwalk::SetYCbCrPositions(*this);
    // Pairs are limited by both the width and the pitch.
    const uint32_t pairs = W / 2 < P / 4 ? W / 2 : P / 4;
    const uint32_t s = opts->rowSpacing != 0 ? opts->rowSpacing : 1;
    uint8_t* image0 = opts->highBitsImage;
    uint8_t* plane0 = opts->lowBitsPlane;
    return outwalk::WalkPlanar10(samplingMode, W, colorConversion != 0, planarConverter, scratch_,
                                 reinterpret_cast<uint16_t*>(yLine), reinterpret_cast<uint16_t*>(cbIn),
                                 reinterpret_cast<uint16_t*>(crIn), n, opts, false,
                                 [&](uint32_t i, const outwalk::PlanarRow& row, bool mode256) {
                                     // In sampling mode 256, rows are s pitches apart from the
                                     // buffer starts. Other modes take their rows from the field
                                     // placements.
                                     uint8_t* im = mode256 ? image0 + uint64_t(i) * s * P : image.Row(i);
                                     uint8_t* pl = mode256 ? plane0 + uint64_t(i) * s * (P / 4) : plane.Row(i);
                                     for (uint32_t k = 0; k < pairs; ++k)
                                         PutPair(im + 4 * k, pl + k, componentPos, row.y[2 * k] & 0x3FFu,
                                                 row.cb[k] & 0x3FFu, row.y[2 * k + 1] & 0x3FFu, row.cr[k] & 0x3FFu);
                                 });
}

// ------------------------------------------------------- RGB-coded streams

int32_t CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                   unsigned long,
                                                                                   unsigned long mbCount,
                                                                                   OutPutFormattingStruct* opts) {
    const int32_t start = StartMacroblocks(*this, mbData, dst, opts);
    if (start != 1) return start;
    OutPutFormattingStruct& o = *opts;
    Stepping(*this, o);
    // Stepping is applied even when nothing is written. Sampling modes other than 1, or zero
    // macroblocks, succeed with no output.
    if (samplingMode != 1 || mbCount == 0) return kFmtSuccess;
    const outwalk::RgbToYCbCrCoefficients& k = outwalk::RgbToYCbCrFor(matrixSelector != 0);
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    for (unsigned long m = 0; m < mbCount; ++m) {
        uint8_t* image = o.highBitsImage;
        uint8_t* plane = o.lowBitsPlane;
        outwalk::WalkMacroblock(*this, o, mb + m * outwalk::kMB444Samples, uint32_t(m), w,
                                [&](const outwalk::Line& ln) {
            const PairTarget t = LineTarget(image, plane, ln);
            outwalk::ForEachPair<3>(*this, ln, [&](uint32_t pair, const uint16_t* const* c, const uint16_t*,
                                                   const uint16_t*) {
                using outwalk::Widen14;
                // RGB is widened by Widen14 and converted at 16 bits. Shifting the chroma sum
                // right by 7 gives the mean's top 10 bits: 0x8000 + 0x8080 = 0x10080, and 0x10080
                // >> 7 = 0x201.
                const outwalk::YCbCr16 a = outwalk::RgbToYCbCr16(Widen14(c[0][0]), Widen14(c[1][0]), Widen14(c[2][0]), k);
                const outwalk::YCbCr16 b = outwalk::RgbToYCbCr16(Widen14(c[0][1]), Widen14(c[1][1]), Widen14(c[2][1]), k);
                // Chroma: the truncated mean of the pair at 10 bits.
                PutPair(t.image + 4 * pair, t.plane + pair, componentPos, uint32_t(a.y) >> 6,
                        uint32_t(a.cb + b.cb) >> 7, uint32_t(b.y) >> 6, uint32_t(a.cr + b.cr) >> 7);
            });
        });
        // Both outputs move on for the next macroblock, the plane by a quarter of the image.
        o.highBitsImage += samplesPerMB;
        o.lowBitsPlane += samplesPerMB / 4;
    }
    return kFmtSuccess;
}

int32_t CBaseOutputFormatter_YUV_10Bit_2_8::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                 OutPutFormattingStruct* opts) {
    // Starts at column 0 with the macroblock count MacroblocksForPixels gives for the pixel count.
    return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

int32_t CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                 OutPutFormattingStruct* opts) {
    // Same as the YCbCr variant, for RGB-coded macroblocks.
    return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

}  // namespace vog
