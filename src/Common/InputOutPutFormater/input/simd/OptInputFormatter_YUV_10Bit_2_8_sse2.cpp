/*
 * Rebuilds 10-bit 4:2:2 samples from two sources: an 8-bit interleaved image and a plane holding
 * one byte per pixel pair, two low bits per sample. The samples are rescaled to the configured
 * depth and passed through luma and chroma levels. Every 16 pixels become four 8-sample outputs.
 * SplitLines points the shared walk at matching lines of both planes. SplitFamily's Group handles
 * 16 whole pixels with SSE2, and Tail handles a partial group one pair at a time. Both entries
 * check configuration, buffers and depth before they build the family for MacroblockRow or
 * PlanarRows.
 */
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_10Bit_2_8.h"

#include "Common/InputOutPutFormater/input/simd/OptInput422_simd.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

namespace vog {

using namespace optinput;

namespace {

class SplitFamily {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    // Component order 2 means the image holds Cb Y0 Cr Y1, as Pair's index choice shows.
    SplitFamily(const Formatter& f, int32_t shift)
        : swapped_(f.componentOrder == 2), depth_(f.bitDepth), luma_(LumaLevels(f, shift)),
          chroma_(ChromaLevels(f, shift)) {}

    // Pixels 16g .. 16g + 15: 32 image bytes and 8 bytes of low bits.
    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        const __m128i zero = _mm_setzero_si128();
        // Two image bytes per pixel, so 16 pixels take 32 bytes.
        const uint8_t* image = line.main + 32 * g;
        const __m128i img0 = Load(image), img1 = Load(image + 16);
        const __m128i bits =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line.aux + 8 * g)), zero);
        // Each pair's bit byte repeated over its four samples; the multiply
        // moves the sample's two bits to the top of the word.
        const __m128i b01 = _mm_unpacklo_epi16(bits, bits), b23 = _mm_unpackhi_epi16(bits, bits);
        // rep[0] holds pair 0's byte in its first four words and pair 1's in the next four, one
        // copy per sample in memory order.
        const __m128i rep[4] = {_mm_unpacklo_epi32(b01, b01), _mm_unpackhi_epi32(b01, b01),
                                _mm_unpacklo_epi32(b23, b23), _mm_unpackhi_epi32(b23, b23)};
        // Sample k's bits sit at 2k and 2k + 1. Multiplying by 2^(14 - 2k) lifts them to bits
        // 14-15, mullo drops anything higher, and the shift right by 14 extracts them.
        const __m128i place = _mm_setr_epi16(16384, 4096, 1024, 256, 16384, 4096, 1024, 256);
        const __m128i hi[4] = {_mm_unpacklo_epi8(img0, zero), _mm_unpackhi_epi8(img0, zero),
                               _mm_unpacklo_epi8(img1, zero), _mm_unpackhi_epi8(img1, zero)};
        __m128i w[4];
        for (int i = 0; i < 4; ++i) {
            const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(rep[i], place), 14);
            // For example, high byte 0xFF with low bits 3 gives (255 << 2) | 3 = 1023 before the
            // depth change.
            w[i] = Depth(_mm_or_si128(_mm_slli_epi16(hi[i], 2), low));
            // Deinterleave expects Y0 Cb Y1 Cr, so the other order is swapped first.
            if (swapped_) w[i] = optin::SwapWordPairs(w[i]);
        }
        optin::StoreLevelled(w, luma_, chroma_, out);
    }

    // Pairs one at a time. An odd last pixel's low bits lie past the bit
    // plane's line: it repeats the pixel before it, chroma included.
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        int16_t v[4] = {0, 0, 0, 0};
        // A lone pixel at the tail's start needs the previous group's last pair. With g = 0
        // nothing precedes it, and the values stay zero.
        if (g != 0) Pair(line, 8 * g - 1, v);
        for (unsigned i = 0; i < pixels; i += 2) {
            if (i + 1 < pixels) {
                Pair(line, 8 * g + i / 2, v);
            } else {
                // With 5 pixels, pixel 4 reuses Y1, Cb and Cr of pair 8g + 1.
                v[0] = v[1];
            }
            PutTailPair(out, i, v[0], v[1], v[2], v[3]);
        }
    }

private:
    // Pair p: Y0, Y1, Cb, Cr.
    void Pair(const inputwalk::SourceLine& l, uint64_t p, int16_t v[4]) const {
        int32_t s[4];
        // The scalar form of Group's bit extraction: 4 x high byte plus the two bits at 2k of the
        // pair's byte.
        for (int k = 0; k < 4; ++k) s[k] = Depth(4 * l.main[4 * p + k] + ((l.aux[p] >> (2 * k)) & 3));
        const int y0 = swapped_ ? 1 : 0, y1 = swapped_ ? 3 : 2, cb = swapped_ ? 0 : 1, cr = swapped_ ? 2 : 3;
        v[0] = luma_.Apply(s[y0]);
        v[1] = luma_.Apply(s[y1]);
        v[2] = chroma_.Apply(s[cb]);
        v[3] = chroma_.Apply(s[cr]);
    }
    __m128i Depth(__m128i v) const {
        // Below 10 bits, the two low bits are rounded off.
        if (depth_ < 10) return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(2)), 2);
        // At 12 bits the 10-bit sample is scaled up, so 1023 becomes 4092.
        return _mm_slli_epi16(v, int(depth_) - 10);
    }
    int32_t Depth(int32_t v) const { return depth_ < 10 ? (v + 2) >> 2 : v << (depth_ - 10); }

    bool swapped_;
    unsigned depth_;
    Levels luma_, chroma_;
};

// The lines of both planes from the caller's row pointers. The image pitch
// is R (row bytes, or 2 x width), the bit plane's R / 4, and a stored field
// holds both planes: the second lies (R + R / 4) x (H / 2) + gap after the
// first, where the walk's own field step counts the image alone.
struct SplitLines {
    const uint8_t* image;
    const uint8_t* bits;
    uint64_t fieldOffset;
    inputwalk::SourceLine operator()(const inputwalk::LineOffset& off) const {
        // The walk's own field step counts the image alone, so the second field's combined offset
        // is added here to both planes.
        const uint64_t field = off.field != 0 ? fieldOffset : 0;
        inputwalk::SourceLine line;
        line.main = image + off.lines + field;
        // The bit plane's pitch is a quarter of the image's, so an image offset of 3840 maps to
        // 960.
        line.aux = bits + off.lines / 4 + field;
        return line;
    }
};
SplitLines LinesOf(const Formatter& f, const InPutFormattingStruct* opts, uint64_t pitch) {
    // For a 1920-wide, 1080-line image at natural pitch, this gives 540 x (3840 + 960) = 2592000
    // plus the gap.
    return SplitLines{opts->highBitsImage, opts->lowBitsPlane,
                      uint64_t(f.lines / 2u) * (pitch + pitch / 4) + f.interFieldGap};
}

// The depths Depth can produce from the 10-bit samples.
bool DepthServed(const Formatter& f) { return f.bitDepth >= 8 && f.bitDepth <= 12; }
uint64_t NaturalPitch(const Formatter& f) { return 2ull * f.width; }

}  // namespace

int32_t COptInputFormatter_YUV_10Bit_2_8::ExtractMBDataFromInterleavedData(uint8_t*, uint8_t* dst, unsigned long,
                                                                           unsigned long nMB,
                                                                           InPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (opts == nullptr || opts->highBitsImage == nullptr || opts->lowBitsPlane == nullptr || dst == nullptr)
        return kFmtNullBuffer;
    // Set before StructureServed, which runs with two samples per pixel.
    samplesPerPixel = 2;
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    if (samplingMode != 1) return kFmtSimdModeNotProvided;
    const uint64_t rowPitch = SourcePitch(*this, NaturalPitch(*this));
    const uint64_t pixels = LinePixels(*this, uint64_t(nMB) * 16);
    // Rejects a row of pixels wider than the pitch: 2 bytes each must fit in rowPitch.
    if (!DepthServed(*this) || width < 2 || 2 * pixels > rowPitch) return kFmtNotProvided;
    // The shift comes from the macroblock rule of the walk, not from the planar one.
    const SplitFamily fam(*this, inputwalk::MacroblockShift(*this, opts, true));
    return MacroblockRow(*this, fam, LinesOf(*this, opts, rowPitch), dst, nMB, pixels, opts, rowPitch);
}

int32_t COptInputFormatter_YUV_10Bit_2_8::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                               unsigned long firstLine,
                                                                               unsigned long endLine,
                                                                               InPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    // Planar output also requires src, although the lines are read through opts.
    if (src == nullptr || dst == nullptr || opts == nullptr || opts->highBitsImage == nullptr ||
        opts->lowBitsPlane == nullptr)
        return kFmtNullBuffer;
    const uint64_t rowPitch = SourcePitch(*this, NaturalPitch(*this));
    // The whole natural row must fit in the pitch, since planar output covers the full width.
    if (!DepthServed(*this) || width < 2 || NaturalPitch(*this) > rowPitch) return kFmtNotProvided;
    const SplitFamily fam(*this, inputwalk::PlanarShift(*this, opts));
    return PlanarRows(*this, fam, LinesOf(*this, opts, rowPitch), dst, firstLine, endLine, NaturalPitch(*this));
}

}  // namespace vog
