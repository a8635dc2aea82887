/*
 * Turns decoded macroblock rows, 8-bit planar or semi-planar lines, 10-bit planar lines and
 * RGB-coded macroblocks into v210 rows, mostly by filling a per-line scratch of 10-bit luma, Cb
 * and Cr fields and handing it to outkit::PackV210Line. OutputDataFormatSetParameters must succeed
 * before any Extract call: it sizes that scratch, and a failed allocation leaves ready at 0, so
 * each Extract then answers kFmtNotConfigured. The macroblock path sends uncommon layouts to the
 * reference base class. For plain full-resolution rows it packs triples of macroblocks straight
 * from the samples and gathers only the remainder. The factories at the end create each class by
 * clipping level.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include <cstring>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitV210_simd.h"

namespace vog {

namespace {

// Fields of one macroblock row line (full resolution), from macroblock
// `first` on, into the line scratch. Answers the pairs written.
template <bool Clamp>
uint32_t GatherMBLine(const outkit::RowLine& r, uint32_t first, uint16_t* y, uint16_t* cb, uint16_t* cr) {
    const outwalk::Line& ln = *r.ln;
    // Each macroblock gives 16 luma fields (8 from left[0], then 8 from right[0]) and 8 Cb and 8
    // Cr, stored at index k - first, so the scratch begins at the first macroblock not yet packed.
    for (uint32_t k = first; k < r.fullMBs; ++k) {
        const uint64_t off = uint64_t(k) * outwalk::kMB422Samples;
        const uint32_t i = k - first;
        const auto ld = [&](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + off)); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16 * i), outkit::Map14To10V<Clamp>(ld(ln.left[0])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16 * i + 8), outkit::Map14To10V<Clamp>(ld(ln.right[0])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + 8 * i), outkit::Map14To10V<Clamp>(ld(ln.cb)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + 8 * i), outkit::Map14To10V<Clamp>(ld(ln.cr)));
    }
    // The partial macroblock follows the last gathered pair; base is 0 when every whole macroblock
    // was already packed. Example: fullMBs 5, first 3, tailPairs 4 gives base 16, tail pairs at
    // 16..19, answer 20.
    const uint64_t off = uint64_t(r.fullMBs) * outwalk::kMB422Samples;
    const uint32_t base = r.fullMBs > first ? 8 * (r.fullMBs - first) : 0;
    // At most eight pairs, one macroblock's worth, are taken from the tail.
    for (uint32_t p = 0; p < r.tailPairs && p < 8; ++p) {
        uint16_t y0, y1;
        outkit::LumaPair<8>(ln, off, p, &y0, &y1);
        y[2 * (base + p)] = outkit::Map14To10<Clamp>(y0);
        y[2 * (base + p) + 1] = outkit::Map14To10<Clamp>(y1);
        cb[base + p] = outkit::Map14To10<Clamp>(ln.cb[off + p]);
        cr[base + p] = outkit::Map14To10<Clamp>(ln.cr[off + p]);
    }
    return base + (r.tailPairs < 8 ? r.tailPairs : 8);
}

// Whole macroblocks of a line from phase 0, three (eight v210 groups) at a
// time straight from the row's samples. Answers the macroblocks written.
template <bool Clamp>
uint32_t PackMBLine(const outkit::RowLine& r, uint8_t* out) {
    const outwalk::Line& ln = *r.ln;
    uint32_t k = 0;
    // Three macroblocks are 48 pixels, eight six-pixel groups of 16 bytes, hence the 128-byte
    // step; a remainder of one or two whole macroblocks is left to GatherMBLine. Example: fullMBs
    // 7 packs macroblocks 0..5 and answers 6.
    for (; k + 3 <= r.fullMBs; k += 3, out += 128) {
        outkit::PackV210Groups8(
            [&](int c, __m128i* b, __m128i* cr, __m128i* y0, __m128i* y1) {
                // c selects the macroblock within the current triple.
                const uint64_t off = uint64_t(k + c) * outwalk::kMB422Samples;
                const auto ld = [&](const uint16_t* p) {
                    return outkit::Map14To10V<Clamp>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + off)));
                };
                *b = ld(ln.cb), *cr = ld(ln.cr), *y0 = ld(ln.left[0]), *y1 = ld(ln.right[0]);
            },
            out);
    }
    return k;
}

// 10-bit codes to fields: cut to 10 bits, or clamped to 4..1016.
template <bool Clamp>
void Fields10(const uint16_t* s, uint16_t* d, uint32_t n) {
    uint32_t i = 0;
    const __m128i mask = _mm_set1_epi16(0x3FF);
    // Eight codes per SSE2 step; the scalar loop below takes the last n mod 8.
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (Clamp) {
            // Unsigned bounds in SSE2: saturating subtraction and a select.
            const __m128i k4 = _mm_set1_epi16(4), k1016 = _mm_set1_epi16(1016), z = _mm_setzero_si128();
            // below is all ones where v <= 4 (the saturating difference is 0), and those lanes
            // take 4; inside is all ones where v <= 1016, and the other lanes take 1016. Example:
            // 2 becomes 4, 1020 and 0xFFFF become 1016.
            const __m128i below = _mm_cmpeq_epi16(_mm_subs_epu16(v, k4), z);
            v = _mm_or_si128(_mm_and_si128(below, k4), _mm_andnot_si128(below, v));
            const __m128i inside = _mm_cmpeq_epi16(_mm_subs_epu16(v, k1016), z);
            v = _mm_or_si128(_mm_and_si128(inside, v), _mm_andnot_si128(inside, k1016));
        } else {
            // Unclamped codes keep only their low ten bits: 1030 becomes 6.
            v = _mm_and_si128(v, mask);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
    // Same bounds or mask, one code at a time.
    for (; i < n; ++i) d[i] = Clamp ? uint16_t(s[i] < 4 ? 4 : s[i] > 1016 ? 1016 : s[i]) : uint16_t(s[i] & 0x3FF);
}

}  // namespace

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210<CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // The base class configures first; its failure is returned unchanged and nothing here is
    // sized.
    const int32_t status = CBaseDCTOutputFormatterYUV_V210::OutputDataFormatSetParameters(info);
    if (status != kFmtSuccess) return status;
    ownConverter.SetParameters(info);
    try {
        // Luma runs width + 32 words, then two chroma runs of (width + 32) / 2 each, fitting
        // within 2 × (width + 32) words; the Extract methods check this size before using the
        // scratch. Example: width 1920 gives 3904 words.
        line_.assign(2 * (std::size_t(width) + 32), 0);
    } catch (const std::bad_alloc&) {
        // Clearing ready makes each Extract here answer kFmtNotConfigured until a later successful
        // configuration.
        line_.clear();
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210<CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                             unsigned long first,
                                                                             unsigned long mbCount,
                                                                             OutPutFormattingStruct* opts) {
    constexpr bool kClamp = CC != kClipNone;
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // Only frame rows at sampling mode 1 and full resolution, outside field and side-by-side
    // calls, take the SIMD walk below.
    const bool plain = samplingMode == 1 && resolution == 1 &&
                       (opts == nullptr || (opts->fieldCall == 0 && opts->sideBySide == 0));
    if (!plain) {
        // Field pairs, strips, reduced resolution and the chroma pre-pass
        // modes take the reference walk; the clamp is applied to the row's
        // samples first (the row is the decoder's scratch).
        if (kClamp) {
            uint16_t* s = reinterpret_cast<uint16_t*>(mbData);
            const uint64_t n = uint64_t(mbCount) * outwalk::kMB422Samples;
            // The clamp rewrites the caller's row in place over mbCount whole macroblocks.
            // Example: 20 becomes 64 and 16300 becomes 16271.
            for (uint64_t i = 0; i < n; ++i) s[i] = s[i] < 64 ? 64 : s[i] > 16271 ? 16271 : s[i];
        }
        return CBaseDCTOutputFormatterYUV_V210::ExtractInterleavedDataFromMBData(mbData, dst, first, mbCount, opts);
    }
    const uint32_t P = V210RowPitch();
    // A zero v210 pitch is refused before any formatter state is touched.
    if (P == 0) return kFmtUnsupportedStructure;
    OutPutFormattingStruct none;
    // Without options a local default record stands in, so the calls below can still write into
    // it.
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);

    // SetOutBufParams runs with the v210 pitch as the row size, and the client's dstRowBytes is
    // restored right after, so P does not persist into later calls.
    samplesPerPixel = 1;
    o.twoPlaneLayout = 0;
    const uint32_t clientRowBytes = dstRowBytes;
    dstRowBytes = P;
    SetOutBufParams(&o, 1);
    dstRowBytes = clientRowBytes;
    if (colorConversion != 0 && mbCount != 0)
        memberConverter.PerformColorConversion(mb, mb, uint16_t(mbCount > 0xFFFF ? 0xFFFF : mbCount), &o);
    outwalk::ApplyPartialRow(*this, o);
    // Column decimation or a missing scratch ends the call with success, after conversion and
    // partial-row handling but with no v210 pixels written here.
    if (columnStep != 1 || line_.size() < 2 * (std::size_t(width) + 32)) return kFmtSuccess;

    const bool single = mbCount == 1;
    // Only a one-macroblock call continues at a carried phase, and only 10 or 20; any other value
    // or a longer call starts at phase 0.
    const uint32_t phase = single && (o.carriedV210Phase == 10 || o.carriedV210Phase == 20) ? o.carriedV210Phase : 0;
    const uint32_t visible = outkit::RowVisiblePixels(*this, false);
    uint16_t* y = line_.data();
    // Same scratch layout as sized in OutputDataFormatSetParameters: luma, then Cb, then Cr.
    uint16_t* cb = y + width + 32;
    uint16_t* cr = cb + (width + 32) / 2;
    outwalk::WalkOptions w;
    // r.dst in the callback is each line's byte offset from dst.
    w.v210Strip = true;
    w.clipToPitch = false;
    outkit::WalkRow(*this, o, mb, mbCount, visible, w, [&](const outkit::RowLine& r) {
        // Three macroblocks fill eight whole groups, so the rest of the line
        // starts at phase 0 again.
        const uint32_t packed = phase == 0 ? PackMBLine<kClamp>(r, dst + r.dst) : 0;
        // GatherMBLine resumes at the first macroblock PackMBLine left, and PackV210Line writes it
        // 128 bytes per packed triple further on. Example: packed 6 puts the rest at r.dst + 256.
        // With a carried phase nothing is packed directly, and the whole line goes through the
        // scratch.
        const uint32_t pairs = GatherMBLine<kClamp>(r, packed, y, cb, cr);
        outkit::PackV210Line(y, cb, cr, pairs, phase, dst + r.dst + 128 * (packed / 3), true);
    });
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210<CC>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                              unsigned long pixels,
                                                                              OutPutFormattingStruct* opts) {
    // The pixel count becomes macroblocks through outwalk::MacroblocksForPixels; first is read
    // only on the reference path, so ~0ul just fills the slot.
    return ExtractInterleavedDataFromMBData(mbData, dst, ~0ul, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

// ---- 8-bit planes and semi-planar data --------------------------------------

template <ClippingControl CC>
template <class Chroma>
void COptDCTOutputFormatterYUV_V210<CC>::Write8BitLine(const uint8_t* luma, Chroma&& chroma, uint8_t* row,
                                                        uint64_t clearBytes) {
    // Example: width 1000 gives w16 992, 62 blocks and 496 pairs; the last 8 pixels get no fields.
    const uint32_t w16 = width & ~15u;
    // The 8-bit correction is applied only when conversion is on and Correction8Defined accepts
    // the color space.
    const bool correct = colorConversion != 0 && outkit::Correction8Defined(colorSpace);
    uint16_t* fy = line_.data();
    uint16_t* fcb = fy + width + 32;
    uint16_t* fcr = fcb + (width + 32) / 2;
    // The row is zeroed first, so bytes PackV210Line does not reach read as zero.
    std::memset(row, 0, clearBytes);
    for (uint32_t o = 0; o < w16; o += 16) {
        __m128i cb, cr;
        // chroma supplies the 8 Cb and 8 Cr samples, widened to 16 bits, of this 16-pixel block.
        chroma(o, &cb, &cr);
        outkit::Block8To10(luma + o, cb, cr, correct, colorSpace, fy + o, fcb + o / 2, fcr + o / 2);
    }
    outkit::PackV210Line(fy, fcb, fcr, w16 / 2, 0, row, true);
}

template <ClippingControl CC>
template <class Fn>
void COptDCTOutputFormatterYUV_V210<CC>::Schedule8Bit(unsigned long lineCount, const OutPutFormattingStruct* opts,
                                                      Fn&& fn) const {
    outkit::Chroma420Request q;
    q.lines = lineCount;
    // A null record leaves perLine, phase and both edge flags false.
    q.perLine = opts != nullptr && opts->chromaEveryRow == 1;
    q.phase = opts != nullptr && opts->chromaOnOddRows != 0;
    q.topEdge = opts != nullptr && opts->atPictureTop != 0;
    q.bottomEdge = opts != nullptr && opts->atPictureBottom != 0;
    // The chroma lines beside the call are read where the edge flags
    // promise them; without a record nothing beyond the call is read.
    q.neighbours = opts != nullptr;
    outkit::ScheduleChroma420(q, [&](const outkit::Chroma420Row& r) { fn(r.row, r.a, r.b, r.mean); });
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210<CC>::ExtractInterleavedDataFromPlanarData(
    uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long firstLine, unsigned long nLines,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t B = V210RowPitch();
    if (B == 0) return kFmtUnsupportedStructure;
    // Sampling mode 256 is served only at full resolution; modes other than 1 and 256 return
    // success without writing.
    const bool mode256 = samplingMode == 256 && resolution == 1;
    if (samplingMode != 1 && !mode256) return kFmtSuccess;
    if (line_.size() < 2 * (std::size_t(width) + 32)) return kFmtLineBufferAlloc;
    OutPutFormattingStruct none;
    // Without options rowSpacing is 1, so output lines land on adjacent rows.
    none.rowSpacing = 1;
    const OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    // Luma lines are S = 2 × w16 bytes apart, mode-1 chroma lines w16 apart, and f multiplies the
    // output row step. Example: width 1000 gives w16 992 and S 1984.
    const uint64_t w16 = width & ~15u, S = 2 * w16, f = o.rowSpacing;
    auto pick = [](const uint8_t* b, const uint8_t* r, const uint8_t* b2, const uint8_t* r2) {
        // The picker reads 8 Cb and 8 Cr bytes at half the luma offset. When a second line is
        // given, it takes their rounded-up byte mean (100 and 103 give 102), then widens to 16
        // bits.
        return [=](uint32_t off, __m128i* cbv, __m128i* crv) {
            const __m128i zero = _mm_setzero_si128();
            auto ld = [&](const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + off / 2)); };
            __m128i vb = ld(b), vr = ld(r);
            if (b2 != nullptr) vb = _mm_avg_epu8(vb, ld(b2)), vr = _mm_avg_epu8(vr, ld(r2));
            *cbv = _mm_unpacklo_epi8(vb, zero);
            *crv = _mm_unpacklo_epi8(vr, zero);
        };
    };
    if (!mode256) {
        // Input line m counts from firstLine, but output row k lies k × f pitches from dst
        // whatever firstLine is.
        for (unsigned long k = 0; k < nLines; ++k) {
            const uint64_t m = uint64_t(firstLine) + k;
            Write8BitLine(y + m * S, pick(cb + m * w16, cr + m * w16, nullptr, nullptr), dst + k * f * B, B);
        }
        return kFmtSuccess;
    }
    // Rows lie R apart; each is cleared over R so that none reaches the next.
    const uint64_t R = B & ~15u, P = o.chromaEveryRow == 1 ? w16 / 2 : w16;
    // n, a and b come from the 4:2:0 schedule; a and b are signed chroma line indices that may
    // name a line beside the call.
    Schedule8Bit(nLines, opts, [&](uint32_t n, int64_t a, int64_t b, bool mean) {
        Write8BitLine(y + n * S,
                      pick(cb + a * int64_t(P), cr + a * int64_t(P), mean ? cb + b * int64_t(P) : nullptr,
                           mean ? cr + b * int64_t(P) : nullptr),
                      dst + n * f * R, R);
    });
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210<CC>::ExtractInterleavedDataFromMixedPlanarData(
    uint8_t* y, uint8_t* c, uint8_t* dst, unsigned long, unsigned long nLines, OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t B = V210RowPitch();
    if (B == 0) return kFmtUnsupportedStructure;
    // The semi-planar rows are the same at every output resolution.
    const bool mode256 = samplingMode == 256;
    if (samplingMode != 1 && !mode256) return kFmtSuccess;
    if (line_.size() < 2 * (std::size_t(width) + 32)) return kFmtLineBufferAlloc;
    OutPutFormattingStruct none;
    none.rowSpacing = 1;
    const OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    const uint64_t w16 = width & ~15u, S = 2 * w16, f = o.rowSpacing;
    // Output rows lie R apart and are cleared over R in both modes of this method.
    const uint64_t R = B & ~15u;
    // Interleaved chroma: 16 bytes give 8 pairs, Cb in each low byte and Cr in each high byte,
    // averaged with a second line as in the planar picker.
    auto pick = [](const uint8_t* a, const uint8_t* b) {
        return [=](uint32_t off, __m128i* cbv, __m128i* crv) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + off));
            if (b != nullptr) v = _mm_avg_epu8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + off)));
            *cbv = _mm_and_si128(v, _mm_set1_epi16(0xFF));
            *crv = _mm_srli_epi16(v, 8);
        };
    };
    if (!mode256) {
        // firstLine is ignored: luma, chroma and output line n all count from the passed pointers.
        for (unsigned long n = 0; n < nLines; ++n) Write8BitLine(y + n * S, pick(c + n * S, nullptr), dst + n * f * R, R);
        return kFmtSuccess;
    }
    // Chroma lines are w16 apart with chroma on every row, S apart otherwise.
    const int64_t P = int64_t(o.chromaEveryRow == 1 ? w16 : S);
    Schedule8Bit(nLines, opts, [&](uint32_t n, int64_t a, int64_t b, bool mean) {
        Write8BitLine(y + n * S, pick(c + a * P, mean ? c + b * P : nullptr), dst + n * f * R, R);
    });
    return kFmtSuccess;
}

// ---- 10-bit planar input -------------------------------------------------

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210_10BitIn<CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // The parent sizes line_; its failure is returned before the planar scratch is sized.
    const int32_t status = COptDCTOutputFormatterYUV_V210<CC>::OutputDataFormatSetParameters(info);
    if (status != kFmtSuccess) return status;
    planarConverter.SetParameters(info);
    // A failed scratch sizing clears ready, so later calls answer kFmtNotConfigured.
    if (!outwalk::SizePlanarScratch(scratch_, this->width)) {
        this->ready = 0;
        return kFmtLineBufferAlloc;
    }
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatterYUV_V210_10BitIn<CC>::ExtractInterleavedDataFromPlanarData(
    uint8_t* yLine, uint8_t* cbIn, uint8_t* crIn, uint8_t* dst, unsigned long first, unsigned long lineCount,
    OutPutFormattingStruct* opts) {
    constexpr bool kClamp = CC != kClipNone;
    if (this->ready == 0) return kFmtNotConfigured;
    if (yLine == nullptr || cbIn == nullptr || crIn == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t W = this->width;
    // line is the v210 byte size of a W-pixel line.
    const uint32_t line = V210LineBytes(W);
    const uint32_t P = this->V210RowPitch();
    // pitch ends at P on success and at line on each refusal below.
    this->pitch = P != 0 ? P : line;
    if (P == 0) return kFmtUnsupportedStructure;
    const uint32_t R = this->dstRowBytes;
    const outwalk::PlanarPlacement place = outwalk::PlacePlanarRows(
        dst, this->pictureStructure, lineCount, first, P, uint64_t(this->lines / 2) * P + this->interFieldGap);
    if (place.status != kFmtSuccess) {
        this->pitch = line;
        return place.status;
    }
    // Sampling mode 1 places the call's lines as frame or field rows; every
    // other mode places line k two frame rows after line k - 1, or on the
    // next row of the first stored field area.
    const uint64_t firstBytes = uint64_t(first) * P;
    // Example: first 10, P 5120, k 3: a frame gives offset 81920 (row 16 = first + 2k), a field
    // area gives 40960 (row 8 = first / 2 + k).
    auto rowOf = [&](uint32_t k) -> uint8_t* {
        if (this->samplingMode == 1) return place.Row(k);
        return place.frame ? dst + firstBytes + 2 * uint64_t(k) * P : dst + firstBytes / 2 + uint64_t(k) * P;
    };
    // An odd width drops its last pixel: W 1921 gives 960 pairs, and written is the v210 size of
    // 1920 pixels.
    const uint32_t pairs = W / 2;
    const uint32_t written = V210LineBytes(2 * pairs);
    uint16_t* fy = this->line_.data();
    uint16_t* fcb = fy + W + 32;
    uint16_t* fcr = fcb + (W + 32) / 2;
    outwalk::Rows420Rules rules;
    // The walk writes an odd count's last line and leaves converted luma in the caller's plane.
    rules.oddLastLine = true;
    rules.lumaInPlace = true;
    return outwalk::WalkPlanar10(
        this->samplingMode, W, this->colorConversion != 0, planarConverter, scratch_,
        reinterpret_cast<uint16_t*>(yLine), reinterpret_cast<uint16_t*>(cbIn), reinterpret_cast<uint16_t*>(crIn),
        lineCount, opts, true,
        [&](uint32_t i, const outwalk::PlanarRow& row, bool) {
            uint8_t* out = rowOf(i);
            // Luma, Cb and Cr go through the same cut or clamp before packing at phase 0; an R of
            // 0 or at most written clears nothing after.
            Fields10<kClamp>(row.y, fy, 2 * pairs);
            Fields10<kClamp>(row.cb, fcb, pairs);
            Fields10<kClamp>(row.cr, fcr, pairs);
            outkit::PackV210Line(fy, fcb, fcr, pairs, 0, out, true);
            // The rest of the client's row is cleared, as the reference does.
            if (R > written) std::memset(out + written, 0, R - written);
        },
        rules);
}

// ---- RGB-coded streams -----------------------------------------------------

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_YUV_V210<CC>::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    const int32_t status = CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    // Without info the base status is returned and no scratch is sized.
    if (info == nullptr) return status;
    try {
        // Four runs of width + 32 words: 16-bit Y, Cb, Cr first, then their 10-bit fields.
        // Example: width 1920 gives 7808 words.
        line_.assign(4 * (std::size_t(width) + 32), 0);
    } catch (const std::bad_alloc&) {
        line_.clear();
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    return status;
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_YUV_V210<CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                 unsigned long, unsigned long mbCount,
                                                                                 OutPutFormattingStruct* opts) {
    constexpr bool kClamp = CC != kClipNone;
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t line = V210LineBytes(width);
    // A row narrower than one line would be overrun: refused, not widened.
    if (dstRowBytes != 0 && dstRowBytes < line) return kFmtUnsupportedStructure;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    samplesPerPixel = 1;
    o.twoPlaneLayout = 0;
    const uint32_t clientRowBytes = dstRowBytes;
    // With no client row size, the line size stands in for SetOutBufParams; the client's value,
    // even 0, is restored right after.
    dstRowBytes = clientRowBytes != 0 ? clientRowBytes : line;
    SetOutBufParams(&o, 1);
    dstRowBytes = clientRowBytes;
    outwalk::ApplyPartialRow(*this, o);
    // v210 is written at full resolution only.
    if (resolution != 1 || columnStep != 1) return kFmtSuccess;
    if (line_.size() < 4 * (std::size_t(width) + 32)) return kFmtLineBufferAlloc;
    // matrixSelector picks the Q14 matrix applied to every pixel of the call.
    const outkit::Q14Matrix& k = outkit::Q14MatrixFor(matrixSelector);
    const uint32_t visible = outkit::RowVisiblePixels(*this, false);
    const std::size_t span = width + 32;
    uint16_t* y16 = line_.data();
    uint16_t* cb16 = y16 + span;
    uint16_t* cr16 = cb16 + span / 2;
    // The fields start 2 × span words in, after the 16-bit codes.
    uint16_t* y = line_.data() + 2 * span;
    uint16_t* cb = y + span;
    uint16_t* cr = cb + span / 2;
    outwalk::WalkOptions w;
    // The walk is asked for 4:4:4 chroma lines and gives each line's byte offset as r.dst.
    w.chroma444 = true;
    w.v210Strip = true;
    w.clipToPitch = false;
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outkit::WalkRow(*this, o, mb, mbCount, visible, w, [&](const outkit::RowLine& r) {
        // GatherRgbLine converts the line's pixels with k and answers the pairs; Fields16To10 then
        // cuts or clamps each code into a 10-bit field.
        const uint32_t pairs = outkit::GatherRgbLine<8>(r, k, y16, cb16, cr16);
        outkit::Fields16To10<kClamp>(y16, y, 2 * pairs);
        outkit::Fields16To10<kClamp>(cb16, cb, pairs);
        outkit::Fields16To10<kClamp>(cr16, cr, pairs);
        // Each line starts at phase 0 at its own offset.
        outkit::PackV210Line(y, cb, cr, pairs, 0, dst + r.dst, true);
    });
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_YUV_V210<CC>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                  unsigned long pixels,
                                                                                  OutPutFormattingStruct* opts) {
    // first is unused by this class, so ~0ul only fills the slot.
    return ExtractInterleavedDataFromMBData(mbData, dst, ~0ul, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

// Each class is instantiated for the three ClippingControl levels here, where its SSE2 bodies are
// defined.
template class COptDCTRGBOutputFormatter_YUV_V210<kClipNone>;
template class COptDCTRGBOutputFormatter_YUV_V210<kClipSSE2>;
template class COptDCTRGBOutputFormatter_YUV_V210<kClipSSE41>;
template class COptDCTOutputFormatterYUV_V210<kClipNone>;
template class COptDCTOutputFormatterYUV_V210<kClipSSE2>;
template class COptDCTOutputFormatterYUV_V210<kClipSSE41>;
template class COptDCTOutputFormatterYUV_V210_10BitIn<kClipNone>;
template class COptDCTOutputFormatterYUV_V210_10BitIn<kClipSSE2>;
template class COptDCTOutputFormatterYUV_V210_10BitIn<kClipSSE41>;

// CreateByClippingControl picks the ClippingControl argument of the class template from level and
// clip.
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_V210(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_V210>(level, clip);
}

CDCTOutputFormatter* createOptDCTOutputFormatterYUV_V210_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_V210_10BitIn>(level, clip);
}

}  // namespace vog

namespace vog {
// Same selection by level and clip for the RGB-coded formatter.
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_V210(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_YUV_V210>(level, clip);
}
}  // namespace vog
