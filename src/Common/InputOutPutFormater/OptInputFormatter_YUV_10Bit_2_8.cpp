/*
 * Unpacks a two-plane 4:2:2 source into 16-bit samples. One plane holds each sample's top eight
 * bits, and the other holds one byte per pixel pair carrying the four samples' low two bits.
 * SplitFamily joins the two parts into a 10-bit value, scales it to the configured depth, handles
 * the swapped component order and applies luma and chroma levels, either for 16 pixels at once
 * with SSE2 or for one pair at a time. GeometryOf and LineAt turn the input walk's line offsets
 * into matching pointers into both planes. The macroblock entry fills the 16 lines of each
 * macroblock from line pairs, and the planar entry writes whole lines into separate Y, Cb and Cr
 * planes, finishing past the last 16-pixel group with scalar pairs.
 */
#include "Common/InputOutPutFormater/OptInputFormatter_YUV_10Bit_2_8.h"

#include "Common/InputOutPutFormater/OptInputFormatterSimd422.h"
#include "Common/InputOutPutFormater/OptInputWalk.h"

namespace vog {

using namespace optinput;

namespace {

// One line of the two planes.
struct SplitLine {
    // Four bytes per pixel pair: the top eight bits of each of its samples, in stored order.
    const uint8_t* image;
    // One byte per pixel pair: bits 2k and 2k+1 are the low two bits of the pair's sample k.
    const uint8_t* bits;
};

// Every setting is read from the formatter once, at construction, and the object is const
// afterwards, so one instance serves every line of an extraction call.
class SplitFamily {
public:
    // componentOrder 2 marks the swapped pair layout; shift only reaches the luma and chroma level
    // tables.
    SplitFamily(const Formatter& f, int32_t shift)
        : swapped_(f.componentOrder == 2), depth_(f.bitDepth), luma_(LumaLevels(f, shift)),
          chroma_(ChromaLevels(f, shift)) {}

    // Pixels x .. x + 15 of a line: 32 image bytes and 8 bytes of low bits.
    optin::Group422 Group(const SplitLine& l, uint64_t x) const {
        const __m128i zero = _mm_setzero_si128();
        // Sixteen pixels are 32 samples at one high byte each, so pixel x starts at byte 2 * x and
        // the group spans two registers.
        const __m128i img0 = Load(l.image + 2 * x), img1 = Load(l.image + 2 * x + 16);
        // Pair index x / 2 addresses the bit plane (two pixels per pair); the 8-byte load covers
        // the group's eight pairs, widened to eight 16-bit words.
        const __m128i bits = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l.bits + x / 2)), zero);
        // Each pair's bit byte repeated over its four samples; the multiply
        // moves the sample's two bits to the top of the word.
        const __m128i b01 = _mm_unpacklo_epi16(bits, bits), b23 = _mm_unpackhi_epi16(bits, bits);
        // rep[i] holds pair 2i's bit byte in its first four words and pair 2i+1's in its last
        // four, lining up word for word with hi[i], which holds the same two pairs' eight high
        // bytes.
        const __m128i rep[4] = {_mm_unpacklo_epi32(b01, b01), _mm_unpackhi_epi32(b01, b01),
                                _mm_unpacklo_epi32(b23, b23), _mm_unpackhi_epi32(b23, b23)};
        // Each factor moves sample k's bit field to bits 14-15, and mullo keeps only the low 16
        // bits, so higher fields fall off. For a bit byte of 228 (binary 11 10 01 00), words 0 to
        // 3 yield 0, 1, 2 and 3 after the shift by 14.
        const __m128i place = _mm_setr_epi16(16384, 4096, 1024, 256, 16384, 4096, 1024, 256);
        const __m128i hi[4] = {_mm_unpacklo_epi8(img0, zero), _mm_unpackhi_epi8(img0, zero),
                               _mm_unpacklo_epi8(img1, zero), _mm_unpackhi_epi8(img1, zero)};
        __m128i w[4];
        for (int i = 0; i < 4; ++i) {
            const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(rep[i], place), 14);
            // High byte times four plus the low field gives the 10-bit sample: for example, high
            // 128 and low 1 give 513, which Depth then scales.
            w[i] = Depth(_mm_or_si128(_mm_slli_epi16(hi[i], 2), low));
            // componentOrder 2 stores a pair as Cb, Y0, Cr, Y1 (see Pair); such words go through
            // SwapWordPairs after depth scaling and before Deinterleave.
            if (swapped_) w[i] = optin::SwapWordPairs(w[i]);
        }
        optin::Group422 g = optin::Deinterleave(w);
        // Levels are applied only after the samples are split into their luma and chroma
        // registers, because the two use different tables.
        g.yLeft = luma_.Apply(g.yLeft);
        g.yRight = luma_.Apply(g.yRight);
        g.cb = chroma_.Apply(g.cb);
        g.cr = chroma_.Apply(g.cr);
        return g;
    }

    // Pair p: Y0, Y1, Cb, Cr.
    void Pair(const SplitLine& l, uint64_t p, int16_t v[4]) const {
        int32_t s[4];
        // The same join as Group in scalar form: sample k is 4 * its high byte plus bits 2k..2k+1
        // of the pair's bit byte, scaled by Depth.
        for (int k = 0; k < 4; ++k) s[k] = Depth(4 * l.image[4 * p + k] + ((l.bits[p] >> (2 * k)) & 3));
        // Stored positions of Y0, Y1, Cb and Cr: 0, 2, 1, 3 normally, and 1, 3, 0, 2 for the
        // swapped order.
        const int y0 = swapped_ ? 1 : 0, y1 = swapped_ ? 3 : 2, cb = swapped_ ? 0 : 1, cr = swapped_ ? 2 : 3;
        v[0] = luma_.Apply(s[y0]);
        v[1] = luma_.Apply(s[y1]);
        v[2] = chroma_.Apply(s[cb]);
        v[3] = chroma_.Apply(s[cr]);
    }

private:
    // Below depth 10, two bits are dropped with rounding, so 513 becomes (513 + 2) >> 2 = 128 at
    // depth 8. At depth 10 the value is unchanged, and above it shifts left, so 513 becomes 2052
    // at depth 12.
    __m128i Depth(__m128i v) const {
        if (depth_ < 10) return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(2)), 2);
        return _mm_slli_epi16(v, int(depth_) - 10);
    }
    // Scalar twin of the vector Depth; both must give the same value so that tail pairs match the
    // SIMD groups on the same line.
    int32_t Depth(int32_t v) const { return depth_ < 10 ? (v + 2) >> 2 : v << (depth_ - 10); }

    bool swapped_;
    unsigned depth_;
    Levels luma_, chroma_;
};

// Image pitch R (row bytes, or 2 x width), the bit plane's R / 4, and the
// stride from a stored field to the other: both its planes and the gap.
struct SplitGeometry {
    uint64_t pitch;
    uint64_t fieldOffset;
};
SplitGeometry GeometryOf(const Formatter& f) {
    SplitGeometry g;
    g.pitch = SourcePitch(f, 2ull * f.width);
    // A stored field holds lines / 2 image lines plus as many bit-plane lines of a quarter pitch
    // each. For example, a pitch of 3840 and 1080 lines give 540 * (3840 + 960) = 2,592,000 bytes
    // plus interFieldGap.
    g.fieldOffset = uint64_t(f.lines / 2u) * (g.pitch + g.pitch / 4) + f.interFieldGap;
    return g;
}
SplitLine LineAt(const InPutFormattingStruct* opts, const inputwalk::LineOffset& off) {
    // off.lines is a byte offset within the image plane; the bit plane has one byte per four image
    // bytes, so it takes a quarter of that offset. The field offset is added unscaled to both
    // planes.
    return SplitLine{opts->highBitsImage + off.lines + off.field, opts->lowBitsPlane + off.lines / 4 + off.field};
}

// Depths 8 to 12 are served; other depths make both entries return kFmtNotProvided before anything
// is written.
bool DepthServed(const Formatter& f) { return f.bitDepth >= 8 && f.bitDepth <= 12; }

inline void Store8(int16_t* p, __m128i v) { Store(p, v); }

}  // namespace

// Writes 16 lines of nMB macroblocks, each covering 16 pixels, from the two planes in opts; the
// src argument is neither read nor checked.
int32_t COptInputFormatter_YUV_10Bit_2_8::ExtractMBDataFromInterleavedData(uint8_t*, uint8_t* dst, unsigned long,
                                                                           unsigned long nMB,
                                                                           InPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (opts == nullptr || opts->highBitsImage == nullptr || opts->lowBitsPlane == nullptr || dst == nullptr)
        return kFmtNullBuffer;
    // Set before StructureServed and GeometryOf, which both receive this formatter.
    samplesPerPixel = 2;
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    if (samplingMode != 1) return kFmtSimdModeNotProvided;
    const SplitGeometry g = GeometryOf(*this);
    // Each macroblock reads 32 image bytes of a line, so nMB * 32 must fit in the pitch; a pitch
    // of 3840 allows at most 120.
    if (!DepthServed(*this) || 32ull * nMB > g.pitch) return kFmtNotProvided;
    const SplitFamily fam(*this, inputwalk::MacroblockShift(*this, opts, true));
    // A partial row leaves some lines unwritten below, so the whole output span is cleared first
    // to give those lines zeros.
    if (inputwalk::PartialRow(*this, opts)) std::memset(dst, 0, std::size_t(nMB) * inputwalk::kMB422Bytes);
    const inputwalk::RowLines rows = inputwalk::LinesOfRow(*this, opts);
    for (unsigned y = 0; y < 16; ++y) {
        const unsigned half = y / 8, row = y % 8;
        // rows.upper counts the lines filled in rows 0-7 and rows.lower those in rows 8-15; a
        // skipped line keeps what dst held, which is zero only after the PartialRow clear.
        if (row >= (half ? rows.lower : rows.upper)) continue;
        inputwalk::LineOffset a, b;
        inputwalk::PairOffsets(pictureStructure, onePicture != 0, g.pitch, g.fieldOffset, 0, y / 2, &a, &b);
        const SplitLine line = LineAt(opts, (y & 1) ? b : a);
        for (unsigned long m = 0; m < nMB; ++m) {
            int16_t* out[4];
            // Places422 gives the four 8-sample destinations for this half and row within
            // macroblock m.
            Places422(dst + std::size_t(m) * inputwalk::kMB422Bytes, *this, half, row, out);
            // Macroblock m starts at pixel 16 * m of the line.
            const optin::Group422 s = fam.Group(line, 16ull * m);
            Store8(out[0], s.yLeft);
            Store8(out[1], s.yRight);
            Store8(out[2], s.cb);
            Store8(out[3], s.cr);
        }
    }
    return kFmtSuccess;
}

// Lines firstLine .. endLine - 1 in pairs into 16-bit planes. The lines end
// at the width: pixels past the last group go pair by pair, and an odd last
// pixel (whose low bits lie past the bit plane's line) repeats the one before.
int32_t COptInputFormatter_YUV_10Bit_2_8::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                               unsigned long firstLine,
                                                                               unsigned long endLine,
                                                                               InPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (src == nullptr || dst == nullptr || opts == nullptr || opts->highBitsImage == nullptr ||
        opts->lowBitsPlane == nullptr)
        return kFmtNullBuffer;
    const SplitGeometry g = GeometryOf(*this);
    // pitch holds 2 × width while StructureServed runs, and is then replaced by the source pitch,
    // doubled unless onePicture is set.
    pitch = uint32_t(2ull * width);
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    pitch = uint32_t(onePicture != 0 ? g.pitch : 2 * g.pitch);
    // Only modeWord 2 is served; any other value returns -6 with nothing written.
    if (modeWord != 2) return -6;
    if (samplingMode != 1) return kFmtSimdModeNotProvided;
    // Width must be at least 2, because an odd last pixel copies the pixel before it, and the
    // line's 2 × width image bytes must fit in the pitch.
    if (!DepthServed(*this) || width < 2 || 2ull * width > g.pitch) return kFmtNotProvided;
    const SplitFamily fam(*this, inputwalk::PlanarShift(*this, opts));

    // Output rows: lines, or half of them when reserved[0] is nonzero, plus paddingLines; the
    // three planes are sized by this count.
    const uint64_t w = width, rows = (reserved[0] != 0 ? lines / 2u : lines) + uint64_t(paddingLines);
    // Y rows hold w 16-bit samples and chroma rows w / 2. For w = 1921, that is 3842 bytes and
    // 1920 bytes.
    const std::size_t yStride = std::size_t(w) * 2, cStride = std::size_t(w / 2) * 2;
    uint8_t* yPlane = dst;
    // The planes lie back to back in dst: all Y rows, then all Cb rows, then all Cr rows.
    uint8_t* cbPlane = yPlane + yStride * rows;
    uint8_t* crPlane = cbPlane + cStride * rows;
    uint64_t row = firstLine;
    // The loop walks line pairs from firstLine / 2 up to endLine / 2, with row counting single
    // lines from firstLine. For firstLine 4 and endLine 10, pairs 2-4 fill rows 4 to 9.
    for (uint64_t q = 0; firstLine / 2 + q < endLine / 2; ++q) {
        inputwalk::LineOffset a, b;
        inputwalk::PairOffsets(pictureStructure, onePicture != 0, g.pitch, g.fieldOffset, firstLine, q, &a, &b);
        for (int second = 0; second < 2; ++second, ++row) {
            // Reaching the row count ends the call with success, even when more pairs were asked
            // for.
            if (row >= rows) return kFmtSuccess;
            const SplitLine line = LineAt(opts, second ? b : a);
            int16_t* yRow = reinterpret_cast<int16_t*>(yPlane + row * yStride);
            int16_t* cbRow = reinterpret_cast<int16_t*>(cbPlane + row * cStride);
            int16_t* crRow = reinterpret_cast<int16_t*>(crPlane + row * cStride);
            // Each SIMD group covers 16 pixels: 16 Y, 8 Cb and 8 Cr samples.
            const uint64_t groups = w / 16;
            for (uint64_t k = 0; k < groups; ++k) {
                const optin::Group422 s = fam.Group(line, 16 * k);
                Store8(yRow + 16 * k, s.yLeft);
                Store8(yRow + 16 * k + 8, s.yRight);
                Store8(cbRow + 8 * k, s.cb);
                Store8(crRow + 8 * k, s.cr);
            }
            int16_t v[4] = {0, 0, 0, 0};
            // The remaining whole pairs go one at a time from pair groups * 8 up to w / 2.
            for (uint64_t p = groups * 8; p < w / 2; ++p) {
                fam.Pair(line, p, v);
                yRow[2 * p] = v[0], yRow[2 * p + 1] = v[1], cbRow[p] = v[2], crRow[p] = v[3];
            }
            if (w & 1) {
                // v already holds the last whole pair when the scalar loop ran; otherwise that
                // pair is decoded here. For w = 33 there are 2 groups and no tail pair, so pair 15
                // is decoded and pixel 32 takes pixel 31's Y.
                if (w / 2 <= groups * 8) fam.Pair(line, w / 2 - 1, v);
                yRow[w - 1] = v[1];
            }
        }
    }
    return kFmtSuccess;
}

}  // namespace vog
