// Bodies of the classes in YuvWordOutputFormatter.h, included by the
// families' level-3 units, which instantiate them.
#ifndef VOG_FORMATTER_YUVWORDOUTPUT_SIMD_H
#define VOG_FORMATTER_YUVWORDOUTPUT_SIMD_H

#include <new>
#include <type_traits>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Yuv16WordMaps_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Yuv16Writers_simd.h"
#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutputFormatter.h"

namespace vog {
namespace yuvword {

// Maps a WordKind and a clamp policy to the outkit word packer: this primary template serves
// k2_14, and the two specializations below pick the 10.6 and 12.4 packers.
template <WordKind K, class C>
struct WordsFor {
    using type = outkit::Words2_14<C>;
};
template <class C>
struct WordsFor<WordKind::k10_6, C> {
    using type = outkit::Words10_6<C>;
};
template <class C>
struct WordsFor<WordKind::k12_4, C> {
    using type = outkit::Words12_4<C>;
};
// The SSE2 clamp policy of an instance (level 4 goes through the SSE4.1
// kernels wherever it clamps).
template <ClippingControl CC>
using ClampOf = typename std::conditional<CC == kClipNone, outkit::NoClampU16, outkit::ClampU16SSE2>::type;
// The packer a main-class instance uses on its SSE2 and scalar roads: kClipNone gets NoClampU16,
// and every other clipping setting gets ClampU16SSE2.
template <WordKind K, ClippingControl CC>
using Words = typename WordsFor<K, ClampOf<CC>>::type;

// Pixels a 4:2:2 line writes: the picture width (an odd one rounded up to a
// whole pair), at most `limit`, and never past the row pitch.
inline uint32_t PairPixels(const CDCTOutputFormatter& f, uint64_t limit) {
    // The width is rounded up to a whole pair, so width 721 gives 722 and width 720 stays 720.
    uint64_t v = (uint64_t(f.width) + 1) & ~1ull;
    // A smaller limit is rounded up to a pair as well, so limit 101 gives 102. The macroblock
    // entry passes ~0ull, which is never below v, so this round-up cannot wrap for it.
    if (limit < v) v = (limit + 1) & ~1ull;
    // A zero samplesPerPixel skips the pitch cap, so the division below never divides by zero.
    if (f.samplesPerPixel != 0) {
        // Room in pixels, rounded down to a pair: pitch 1440 at 2 samples per pixel gives 720, so
        // a 722-pixel line is cut to 720.
        const uint64_t room = (f.pitch / f.samplesPerPixel) & ~1ull;
        if (room < v) v = room;
    }
    return uint32_t(v);
}

// Rows to step between written lines: the record's rowSpacing when a record is given and the
// spacing is nonzero, else 1.
inline uint32_t LineInterval(const OutPutFormattingStruct* o) { return o != nullptr && o->rowSpacing != 0 ? o->rowSpacing : 1; }

// An 8-bit line of pairs (luma pairs 2k, 2k+1 with chroma k), its chroma
// taken as the mean of two lines when `cbB` is given, corrected by the
// Rec.601 / Rec.709 step when `convert`. Lines needing a change are built
// in the formatter's line buffers (w pixels); answers false without them.
struct Line8 {
    // y points at 2 * pairs luma bytes, and cb and cr at pairs bytes each.
    const uint8_t *y, *cb, *cr;
};
inline bool Build8BitLine(CDCTOutputFormatter& f, Line8* l, const uint8_t* cbB, const uint8_t* crB, uint32_t pairs,
                          bool convert, uint32_t colorSpace) {
    // With no second chroma line and no correction, the plane pointers are used as they are and
    // the line buffers are not touched.
    if (cbB == nullptr && !convert) return true;
    // Any change needs all three line buffers, so a missing one answers false before anything is
    // written.
    if (f.lumaLine == nullptr || f.cbLine == nullptr || f.crLine == nullptr) return false;
    uint8_t *y = f.lumaLine, *cb = f.cbLine, *cr = f.crLine;
    for (uint32_t k = 0; k < pairs; ++k) {
        int b = l->cb[k], r = l->cr[k];
        // Rounded mean of the two chroma lines: 100 and 103 give (203 + 1) >> 1 = 102.
        if (cbB != nullptr) b = (b + cbB[k] + 1) >> 1, r = (r + crB[k] + 1) >> 1;
        int y0 = l->y[2 * k], y1 = l->y[2 * k + 1];
        if (convert) {
            // The correction is looked up from the already averaged chroma, so the mean always
            // comes before the correction.
            const outkit::Correction8 c = outkit::Correction8For(colorSpace, b, r);
            y0 -= c.dY, y1 -= c.dY, b += c.dCb, r += c.dCr;
        }
        // Each result is clamped to 0..255, so a corrected luma of -3 is stored as 0.
        y[2 * k] = outkit::Clamp255(y0), y[2 * k + 1] = outkit::Clamp255(y1);
        cb[k] = outkit::Clamp255(b), cr[k] = outkit::Clamp255(r);
    }
    // Luma moves to the buffer only when it was corrected, while chroma always moves, because
    // either the mean or the correction rewrote it.
    if (convert) l->y = y;
    l->cb = cb, l->cr = cr;
    return true;
}

}  // namespace yuvword

// ---- main class ---------------------------------------------------------

template <WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter<K, CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // A null info clears ready, so every extraction answers kFmtNotConfigured until a later good
    // configuration.
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    // The base status is handed back, yet ready is set below whatever it is, so a failed
    // line-buffer allocation still leaves the macroblock roads usable.
    const int32_t status = CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    converter_.SetParameters(info);
    ready = 1;
    return status;
}

// Shared by both macroblock entries: widthEntry selects the width entry's rules (no colour
// conversion, sampling mode 1 only, any order written as order 1).
template <WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter<K, CC>::WriteMBRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount,
                                                   uint64_t pixelLimit, OutPutFormattingStruct* opts,
                                                   bool widthEntry) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // A default-constructed local record is used when opts is null, so the writes below always
    // have a target.
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);
    // Two samples per pixel is set before SetOutBufParams and PairPixels, which both read it.
    samplesPerPixel = 2;
    // With a record given, this clears the caller's own twoPlaneLayout.
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 2);
    // The conversion runs in place on the macroblock data, and its count is narrowed to 16 bits:
    // 70000 macroblocks are converted as 65535.
    if (!widthEntry && colorConversion != 0 && mbCount != 0)
        converter_.PerformColorConversion(mb, mb, uint16_t(mbCount > 0xFFFF ? 0xFFFF : mbCount), &o);
    outwalk::ApplyPartialRow(*this, o);
    // The width entry handles only sampling mode 1, and the error it answers otherwise depends on
    // the word kind.
    if (widthEntry && samplingMode != 1) return K == WordKind::k2_14 ? kFmtOrderNotProvided : kFmtSimdModeNotProvided;
    // Only resolution 1 is written; any other resolution answers success with nothing written.
    if (resolution != 1) return kFmtSuccess;
    // The macroblock entry writes only the two defined orders; the width
    // entry writes any other as order 1.
    if (!widthEntry && componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const bool order2 = componentOrder == 2;
    // Pixels per line: the width entry with 100 pixels on a 720-wide picture writes 100, and the
    // macroblock entry writes the width capped by the pitch.
    const uint32_t visible = yuvword::PairPixels(*this, pixelLimit);
    outwalk::WalkOptions w;
    w.stripAdvance = samplesPerMB;
    // The packer takes its settings from the formatter state, so it is built after SetOutBufParams
    // and ApplyPartialRow.
    const yuvword::Words<K, CC> words(*this);
    // WalkRow calls the lambda once per output line, and r.dst is doubled to reach the byte offset
    // in dst.
    outkit::WalkRow(*this, o, mb, mbCount, visible, w, [&](const outkit::RowLine& r) {
        uint8_t* out = dst + 2 * r.dst;
        // CC is a template argument, so each instance keeps only one of the two roads: SSE4.1
        // clipping goes through the level-4 kernel, and every other setting through the packer.
        if (CC == kClipSSE41)
            YuvWordMBLine_SSE41(K, *r.ln, r.fullMBs, r.tailPairs, out, order2, widthEntry, *this);
        else
            outkit::MBLine422Words(r, out, order2, widthEntry, words);
    });
    return kFmtSuccess;
}

template <WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter<K, CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                         unsigned long, unsigned long mbCount,
                                                                         OutPutFormattingStruct* opts) {
    // The macroblock entry has no pixel limit, so only the width and the pitch bound a line.
    return WriteMBRow(mbData, dst, mbCount, ~0ull, opts, false);
}

template <WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter<K, CC>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                          unsigned long pixels,
                                                                          OutPutFormattingStruct* opts) {
    // Macroblocks are rounded up from the pixel count: 33 pixels give 3 macroblocks, and the limit
    // 33 is rounded up to 34.
    return WriteMBRow(mbData, dst, (uint64_t(pixels) + 15) / 16, pixels, opts, true);
}

template <WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter<K, CC>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr,
                                                                             uint8_t* dst, unsigned long firstLine,
                                                                             unsigned long n,
                                                                             OutPutFormattingStruct* opts) {
    // The 12.4 family has no planar road and answers success with nothing written.
    if (K == WordKind::k12_4) return kFmtSuccess;
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    // Only modes 1 and 256 are handled; other modes answer an error for 10.6 and success with
    // nothing written for 2.14.
    if (samplingMode != 1 && samplingMode != 256)
        return K == WordKind::k10_6 ? kFmtSimdModeNotProvided : kFmtSuccess;
    // G counts whole 16-pixel groups, and the luma stride is 32 * G bytes: width 720 gives G = 45
    // and a stride of 1440.
    const uint32_t W = width, G = W >> 4;
    if (samplingMode == 1 && (W & 1u)) return kFmtOddWidth;
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    const bool order2 = componentOrder == 2;
    const uint32_t interval = yuvword::LineInterval(opts);
    const yuvword::Words<K, kClipNone> words(*this);
    const uint64_t lumaStride = 32ull * G;
    if (samplingMode == 1) {
        // Without a set row size, each line takes 4 bytes per pixel: width 720 gives 2880.
        const uint64_t P = dstRowBytes != 0 ? dstRowBytes : 4ull * W;
        // Each pair takes 8 bytes of output, so width 720 with P = 2000 writes min(360, 250) = 250
        // pairs.
        const uint32_t pairs = uint32_t(W / 2 < P / 8 ? W / 2 : P / 8);  // never past the row
        // The correction applies only when colorConversion is exactly 1 and the colour space has
        // one defined.
        const bool convert = colorConversion == 1 && outkit::Correction8Defined(colorSpace);
        // Correction needs the line buffers, so without them the call stops before any line is
        // written.
        if (convert && lumaLine == nullptr) return kFmtLineBufferAlloc;
        for (unsigned long k = 0; k < n; ++k) {
            const uint64_t L = firstLine + k;
            // Planes are addressed by the absolute line firstLine + k, and the output by k alone.
            yuvword::Line8 l{y + L * lumaStride, cb + L * 16 * G, cr + L * 16 * G};
            yuvword::Build8BitLine(*this, &l, nullptr, nullptr, pairs, convert, colorSpace);
            outkit::Line422Words(outkit::Planar8Src<decltype(words)>{l.y, l.cb, l.cr, words}, pairs, order2,
                                 dst + k * interval * P);
        }
        return kFmtSuccess;
    }
    // Sampling mode 256: whole 32-pixel groups within the width.
    outkit::Chroma420Request q;
    q.lines = n;
    // Chroma on every row only when chromaEveryRow is exactly 1.
    q.perLine = opts != nullptr && opts->chromaEveryRow == 1;
    q.phase = opts != nullptr && opts->chromaOnOddRows != 0;
    q.topEdge = opts != nullptr && opts->atPictureTop != 0;
    q.bottomEdge = opts != nullptr && opts->atPictureBottom != 0;
    // The chroma lines beside the call are read where the edge flags
    // promise them; without a record nothing beyond the call is read.
    q.neighbours = opts != nullptr;
    // The row size is rounded down to 16 bytes and scaled by the interval: 2890 bytes at interval
    // 1 gives 2880.
    const uint64_t rowPitch = uint64_t(interval) * 16 * (dstRowBytes / 16);
    // Only whole 32-pixel groups are written: width 720 gives 22 groups, 352 pairs, 704 pixels.
    uint32_t pairs = 16 * (W / 32);
    if (dstRowBytes != 0 && pairs > dstRowBytes / 8) pairs = dstRowBytes / 8;
    // Per-line chroma rows are 16 * (W >> 5) bytes apart (352 for width 720), and shared 4:2:0
    // rows 16 * G bytes apart (720).
    const uint64_t chromaStride = q.perLine ? 16ull * (W >> 5) : 16ull * G;
    // No correction when chroma comes on every row.
    const bool convert = colorConversion != 0 && !q.perLine && outkit::Correction8Defined(colorSpace);
    int32_t status = kFmtSuccess;
    // The scheduler calls back per output row with the chroma row index a, and with b to average
    // with when row.mean is set.
    outkit::ScheduleChroma420(q, [&](const outkit::Chroma420Row& row) {
        // Chroma offsets are computed in signed 64-bit arithmetic.
        const int64_t a = row.a * int64_t(chromaStride), b = row.b * int64_t(chromaStride);
        yuvword::Line8 l{y + uint64_t(row.row) * lumaStride, cb + a, cr + a};
        const uint8_t* cbB = row.mean ? cb + b : nullptr;
        const uint8_t* crB = row.mean ? cr + b : nullptr;
        // A row that needs the line buffers and has none is skipped, and the call answers
        // kFmtLineBufferAlloc after the schedule finishes.
        if (!yuvword::Build8BitLine(*this, &l, cbB, crB, pairs, convert, colorSpace)) {
            status = kFmtLineBufferAlloc;
            return;
        }
        outkit::Line422Words(outkit::Planar8Src<decltype(words)>{l.y, l.cb, l.cr, words}, pairs, order2,
                             dst + row.row * rowPitch);
    });
    return status;
}

template <WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter<K, CC>::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* c,
                                                                                  uint8_t* dst, unsigned long,
                                                                                  unsigned long n,
                                                                                  OutPutFormattingStruct* opts) {
    // Unlike the three-plane entry, an unconfigured formatter answers success here.
    if (K == WordKind::k12_4 || ready == 0) return kFmtSuccess;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    if (samplingMode != 1 && samplingMode != 256) return kFmtSuccess;
    const uint32_t W = width, G = W >> 4;
    // Any order other than 1 is written as order 2 here, where the three-plane entry writes
    // nothing.
    const bool order2 = componentOrder != 1;
    const uint64_t rowPitch = uint64_t(yuvword::LineInterval(opts)) * 16 * (dstRowBytes / 16);
    // Pairs come from whole 16-pixel groups (width 720 gives 360) and are capped by the row size
    // at 8 bytes a pair.
    uint32_t pairs = 8 * G;
    if (dstRowBytes != 0 && pairs > dstRowBytes / 8) pairs = dstRowBytes / 8;
    const bool convert = colorConversion != 0 && outkit::Correction8Defined(colorSpace);
    const yuvword::Words<K, kClipNone> words(*this);
    const bool perLine = samplingMode == 256 && opts != nullptr && opts->chromaEveryRow == 1;
    // Interleaved CbCr rows are 32 * G bytes apart, or 16 * G apart when chroma comes on every
    // row.
    const uint64_t lumaStride = 32ull * G, chromaStride = perLine ? 16ull * G : 32ull * G;
    // Mode 256 may average chroma lines in the buffers, so it checks them up front just as
    // correction does.
    if ((convert || samplingMode == 256) && lumaLine == nullptr) return kFmtLineBufferAlloc;
    // One line: straight from the planes, or split into Cb and Cr lines
    // (mean, correction) in the line buffers first.
    auto line = [&](unsigned long r, const uint8_t* ca, const uint8_t* cbB) {
        const uint8_t* yl = y + r * lumaStride;
        uint8_t* out = dst + r * rowPitch;
        // With no mean and no correction, the interleaved chroma is read straight from the plane.
        if (!convert && cbB == nullptr) {
            outkit::Line422Words(outkit::SemiPlanar8Src<decltype(words)>{yl, ca, words}, pairs, order2, out);
            return;
        }
        uint8_t *sb = cbLine, *sr = crLine;
        for (uint32_t k = 0; k < pairs; ++k) {
            // Even bytes of the interleaved line hold Cb and odd bytes Cr, each averaged with
            // rounding when a second line is given.
            sb[k] = cbB != nullptr ? uint8_t((ca[2 * k] + cbB[2 * k] + 1) >> 1) : ca[2 * k];
            sr[k] = cbB != nullptr ? uint8_t((ca[2 * k + 1] + cbB[2 * k + 1] + 1) >> 1) : ca[2 * k + 1];
        }
        yuvword::Line8 l{yl, sb, sr};
        // The chroma is already split into the buffers, so only the correction is left for
        // Build8BitLine.
        yuvword::Build8BitLine(*this, &l, nullptr, nullptr, pairs, convert, colorSpace);
        outkit::Line422Words(outkit::Planar8Src<decltype(words)>{l.y, l.cb, l.cr, words}, pairs, order2, out);
    };
    if (samplingMode == 1) {
        // Mode 1 counts lines from 0 for the luma, the chroma and the output alike; the unnamed
        // first-line argument is not used.
        for (unsigned long i = 0; i < n; ++i) line(i, c + i * chromaStride, nullptr);
        return kFmtSuccess;
    }
    outkit::Chroma420Request q;
    q.lines = n;
    q.perLine = perLine;
    q.phase = opts != nullptr && opts->chromaOnOddRows != 0;
    q.topEdge = opts != nullptr && opts->atPictureTop != 0;
    q.bottomEdge = opts != nullptr && opts->atPictureBottom != 0;
    // The chroma lines beside the call are read where the edge flags
    // promise them; without a record nothing beyond the call is read.
    q.neighbours = opts != nullptr;
    outkit::ScheduleChroma420(q, [&](const outkit::Chroma420Row& row) {
        line(row.row, c + row.a * int64_t(chromaStride), row.mean ? c + row.b * int64_t(chromaStride) : nullptr);
    });
    return kFmtSuccess;
}

// ---- 10-bit planar input ---------------------------------------------------

template <class Main, WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter10BitIn<Main, K, CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // A null info clears ready, as in the main class.
    if (info == nullptr) {
        this->ready = 0;
        return kFmtNullBuffer;
    }
    // The planar road uses no line buffers: their allocation may fail.
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    planarConverter_.SetParameters(info);
    // Scratch is sized from the width with a factor of 2 for 2.14 and 1 otherwise; a failure
    // leaves the formatter unconfigured.
    if (!outwalk::SizePlanarScratch(scratch_, this->width, K == WordKind::k2_14 ? 2 : 1)) {
        this->ready = 0;
        return kFmtLineBufferAlloc;
    }
    this->ready = 1;
    return kFmtSuccess;
}

template <class Main, WordKind K, ClippingControl CC>
int32_t CYuvWordOutputFormatter10BitIn<Main, K, CC>::ExtractInterleavedDataFromPlanarData(
    uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long first, unsigned long n,
    OutPutFormattingStruct* o) {
    if (this->ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t W = this->width;
    // Four bytes per pixel is the row size when none is set, and also the pitch restored when
    // placement fails.
    const uint32_t N0 = 4 * W;
    const uint32_t P = this->dstRowBytes != 0 ? this->dstRowBytes : N0;
    this->pitch = P;
    // The second field is placed lines / 2 rows after the first plus the inter-field gap: 480
    // lines at pitch 2880 give 691200 bytes plus the gap.
    const outwalk::PlanarPlacement place = outwalk::PlacePlanarRows(
        dst, this->pictureStructure, n, first, P, uint64_t(this->lines / 2) * P + this->interFieldGap);
    if (place.status != kFmtSuccess) {
        this->pitch = N0;
        return place.status;
    }
    const uint32_t mode = this->samplingMode;
    // Unsupported sampling modes answer exactly as the main class does.
    if (mode != 1 && mode != 256) return K == WordKind::k10_6 ? kFmtSimdModeNotProvided : kFmtSuccess;
    if (this->componentOrder != 1 && this->componentOrder != 2) return kFmtSuccess;
    const bool order2 = this->componentOrder == 2;
    // Pairs are capped by the pitch at 8 bytes a pair.
    const uint32_t pairs = W / 2 < P / 8 ? W / 2 : P / 8;
    const uint32_t s = yuvword::LineInterval(o);
    const yuvword::Words<K, CC> words(*this);
    // 2.14 rows of two chroma lines correct each line before the mean.
    outwalk::Rows420Rules rules;
    // Only 2.14 corrects each chroma line before averaging two of them.
    rules.correctBeforeMean = K == WordKind::k2_14;
    // The planes are read as 16-bit codes, and the callback receives the row index, the prepared
    // line and whether mode 256 is in use.
    return outwalk::WalkPlanar10(mode, W, this->colorConversion != 0, planarConverter_, scratch_,
                                 reinterpret_cast<uint16_t*>(y), reinterpret_cast<uint16_t*>(cb),
                                 reinterpret_cast<uint16_t*>(cr), n, o, false,
                                 [&](uint32_t i, const outwalk::PlanarRow& row, bool mode256) {
                                     // Mode 256 rows are spaced i * s * P from dst, and other
                                     // modes take the placement's row addresses.
                                     uint8_t* px = mode256 ? dst + uint64_t(i) * s * P : place.Row(i);
                                     if (CC == kClipSSE41)
                                         YuvWordPlanar10Line_SSE41(K, row.y, row.cb, row.cr, pairs, order2, px,
                                                                   *this);
                                     else
                                         outkit::Line422Words(
                                             outkit::Planar10Src<decltype(words)>{row.y, row.cb, row.cr, words},
                                             pairs, order2, px);
                                 },
                                 rules);
}

// ---- RGB-coded streams -----------------------------------------------------

template <WordKind K, bool Clamp>
int32_t CYuvWordRGBOutputFormatter<K, Clamp>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // The base runs first, and a null info hands back its status without touching line_.
    const int32_t status = CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    if (info == nullptr) return status;
    try {
        // 2 * (width + 32) words hold Y (width + 32), Cb (width / 2 + 16) and Cr in the rest:
        // width 720 gives 1504 words split 752, 376 and 376.
        line_.assign(2 * (std::size_t(width) + 32), 0);
    } catch (const std::bad_alloc&) {
        // After a failed allocation the buffer is emptied and ready cleared, so WriteRow answers
        // kFmtNotConfigured.
        line_.clear();
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    return status;
}

template <WordKind K, bool Clamp>
int32_t CYuvWordRGBOutputFormatter<K, Clamp>::WriteRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount,
                                                       uint64_t pixelLimit, OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    samplesPerPixel = 2;
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 2);
    outwalk::ApplyPartialRow(*this, o);
    if (resolution != 1) return kFmtSuccess;
    if (componentOrder != 1 && componentOrder != 2) return kFmtSuccess;
    // The buffer is checked against the current width before it is used.
    if (line_.size() < 2 * (std::size_t(width) + 32)) return kFmtLineBufferAlloc;
    const bool order2 = componentOrder == 2;
    // The Q14 matrix is chosen by matrixSelector.
    const outkit::Q14Matrix& k = outkit::Q14MatrixFor(matrixSelector);
    const uint32_t visible = yuvword::PairPixels(*this, pixelLimit);
    using C = typename std::conditional<Clamp, outkit::ClampU16SSE2, outkit::NoClampU16>::type;
    const typename yuvword::WordsFor<K, C>::type words(*this);
    uint16_t* y = line_.data();
    uint16_t* cb = y + width + 32;
    uint16_t* cr = cb + width / 2 + 16;
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    outkit::WalkRow(*this, o, reinterpret_cast<uint16_t*>(mbData), mbCount, visible, w,
                    [&](const outkit::RowLine& r) {
                        // Each line is gathered into the Y, Cb and Cr buffers, and the gather
                        // returns how many pairs to pack.
                        const uint32_t pairs = outkit::GatherRgbLine<8>(r, k, y, cb, cr);
                        outkit::Line422Words(outkit::Rgb16Src<decltype(words)>{y, cb, cr, words}, pairs, order2,
                                             dst + 2 * r.dst);
                    });
    return kFmtSuccess;
}

template <WordKind K, bool Clamp>
int32_t CYuvWordRGBOutputFormatter<K, Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                               unsigned long, unsigned long mbCount,
                                                                               OutPutFormattingStruct* opts) {
    // No pixel limit, as in the main class's macroblock entry.
    return WriteRow(mbData, dst, mbCount, ~0ull, opts);
}

template <WordKind K, bool Clamp>
int32_t CYuvWordRGBOutputFormatter<K, Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                unsigned long pixels,
                                                                                OutPutFormattingStruct* opts) {
    // Macroblocks are rounded up from the pixel count, as in the main class's width entry.
    return WriteRow(mbData, dst, (uint64_t(pixels) + 15) / 16, pixels, opts);
}

}  // namespace vog

#endif
