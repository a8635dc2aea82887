#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_UCHAR.h"

#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

#include <algorithm>

namespace vog {

using namespace optinput;

namespace {

// Samples are widened to the coded depth by a shift (no rounding), clamped
// to the component's limits and level-shifted.
class YUVUcharFamily {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;
    static constexpr std::size_t SourceGroupBytes() { return 32; }

    YUVUcharFamily(const Formatter& f, int32_t shift)
        : swapped_(f.componentOrder == 2), widen_(unsigned(f.bitDepth) - 8),
          luma_(LumaLevels(f, shift)), chroma_(ChromaLevels(f, shift)) {}

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 32 * g;
        const __m128i a = Load(px), b = Load(px + 16);
        const __m128i mask = _mm_set1_epi16(0x00FF);
        __m128i ya, yb, ca, cb;
        if (swapped_) {
            ya = _mm_srli_epi16(a, 8), yb = _mm_srli_epi16(b, 8);
            ca = _mm_and_si128(a, mask), cb = _mm_and_si128(b, mask);
        } else {
            ya = _mm_and_si128(a, mask), yb = _mm_and_si128(b, mask);
            ca = _mm_srli_epi16(a, 8), cb = _mm_srli_epi16(b, 8);
        }
        // ca, cb hold Cb Cr pairs: the even words are Cb, the odd ones Cr,
        // each below 256, so the packs keep them.
        const __m128i low = _mm_set1_epi32(0xFFFF);
        __m128i cbv = _mm_packs_epi32(_mm_and_si128(ca, low), _mm_and_si128(cb, low));
        __m128i crv = _mm_packs_epi32(_mm_srli_epi32(ca, 16), _mm_srli_epi32(cb, 16));
        if (widen_ != 0) {
            const __m128i w = _mm_cvtsi32_si128(int(widen_));
            ya = _mm_sll_epi16(ya, w), yb = _mm_sll_epi16(yb, w);
            cbv = _mm_sll_epi16(cbv, w), crv = _mm_sll_epi16(crv, w);
        }
        Store(out[0], luma_.Apply(ya));
        Store(out[1], luma_.Apply(yb));
        Store(out[2], chroma_.Apply(cbv));
        Store(out[3], chroma_.Apply(crv));
    }

    // Pairs one at a time. An odd last pixel has only its Y and Cb in the
    // line: its missing partner repeats its Y, and its Cr repeats the Cr of
    // the pair before (the mid level on a one-pixel line).
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 32 * g;
        int32_t lastCr = g != 0 ? (swapped_ ? px[-2] : px[-1]) : 128;
        for (unsigned i = 0; i < pixels; i += 2) {
            const uint8_t* p = px + 2 * i;
            int32_t y0, y1, cb, cr;
            if (i + 1 < pixels) {
                y0 = swapped_ ? p[1] : p[0];
                cb = swapped_ ? p[0] : p[1];
                y1 = swapped_ ? p[3] : p[2];
                cr = swapped_ ? p[2] : p[3];
            } else {
                y0 = swapped_ ? p[1] : p[0];
                cb = swapped_ ? p[0] : p[1];
                y1 = y0;
                cr = lastCr;
            }
            lastCr = cr;
            PutTailPair(out, i, luma_, chroma_, y0 << widen_, y1 << widen_, cb << widen_, cr << widen_);
        }
    }

    // Whether the byte form below serves these settings: 8-bit coding, the
    // usual level shift, and clamp limits that an 8-bit sample can meet.
    bool BytesServe(int32_t shift) const {
        auto fits = [](const Levels& l) { return l.loS <= 255 && l.hiS >= 0; };
        return widen_ == 0 && shift == 128 && fits(luma_) && fits(chroma_);
    }

protected:
    bool swapped_;
    unsigned widen_;
    Levels luma_, chroma_;
};

// The same arithmetic on 8-bit samples in byte lanes: clamped with byte
// minimum and maximum (luma and chroma limits in alternate bytes), level
// shifted by flipping the top bit, then sign-extended into words.
template <bool Swapped>
class YUVUchar8Family : public YUVUcharFamily {
public:
    YUVUchar8Family(const Formatter& f, int32_t shift) : YUVUcharFamily(f, shift) {
        auto limit = [](int32_t lumaLimit, int32_t chromaLimit) {
            const uint8_t y = uint8_t(std::clamp(lumaLimit, 0, 255)), c = uint8_t(std::clamp(chromaLimit, 0, 255));
            return Swapped ? _mm_set1_epi16(int16_t(c | (y << 8))) : _mm_set1_epi16(int16_t(y | (c << 8)));
        };
        lo_ = limit(luma_.loS, chroma_.loS);
        hi_ = limit(luma_.hiS, chroma_.hiS);
    }

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 32 * g;
        const __m128i flip = _mm_set1_epi8(char(0x80)), lowBytes = _mm_set1_epi16(0x00FF);
        const __m128i a = _mm_xor_si128(_mm_min_epu8(_mm_max_epu8(Load(px), lo_), hi_), flip);
        const __m128i b = _mm_xor_si128(_mm_min_epu8(_mm_max_epu8(Load(px + 16), lo_), hi_), flip);
        __m128i chroma;  // Cb Cr of the 8 pairs, in byte order
        if constexpr (Swapped) {
            Store(out[0], _mm_srai_epi16(a, 8));
            Store(out[1], _mm_srai_epi16(b, 8));
            chroma = _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        } else {
            Store(out[0], _mm_srai_epi16(_mm_slli_epi16(a, 8), 8));
            Store(out[1], _mm_srai_epi16(_mm_slli_epi16(b, 8), 8));
            chroma = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        }
        Store(out[2], _mm_srai_epi16(_mm_slli_epi16(chroma, 8), 8));
        Store(out[3], _mm_srai_epi16(chroma, 8));
    }

private:
    __m128i lo_, hi_;
};

// Depths this family widens to: 8 to 12 bits.
bool DepthServed(const Formatter& f) { return f.bitDepth >= 8 && f.bitDepth <= 12; }

int32_t MacroblockEntry(CDCTInputFormatter& f, uint8_t* src, uint8_t* dst, uint64_t mbCount, uint64_t pixels,
                        InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    f.samplesPerPixel = 2;
    if (!StructureServed(f)) return kFmtUnsupportedStructure;
    if (f.samplingMode != 1 || !DepthServed(f)) return kFmtNotProvided;
    const int32_t shift = inputwalk::MacroblockShift(f, opts, true);
    const YUVUcharFamily fam(f, shift);
    auto row = [&](const auto& family) {
        return MacroblockRow(f, family, inputwalk::ImageLines{src}, dst, mbCount, LinePixels(f, pixels), opts,
                             SourcePitch(f, 2ull * f.width));
    };
    if (fam.BytesServe(shift))
        return f.componentOrder == 2 ? row(YUVUchar8Family<true>(f, shift)) : row(YUVUchar8Family<false>(f, shift));
    return row(fam);
}

}  // namespace

int32_t COptDCTInputFormatter_YUV_UCHAR::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                          unsigned long, unsigned long nMB,
                                                                          InPutFormattingStruct* opts) {
    return MacroblockEntry(*this, src, dst, nMB, uint64_t(nMB) * 16, opts);
}

int32_t COptDCTInputFormatter_YUV_UCHAR::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                           unsigned long pixels,
                                                                           InPutFormattingStruct* opts) {
    return MacroblockEntry(*this, src, dst, MacroblocksForWidth(pixels), pixels, opts);
}

int32_t COptDCTInputFormatter_YUV_UCHAR::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                              unsigned long firstLine,
                                                                              unsigned long endLine,
                                                                              InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (!DepthServed(*this)) return kFmtNotProvided;
    const YUVUcharFamily fam(*this, inputwalk::PlanarShift(*this, opts));
    return PlanarRows(*this, fam, inputwalk::ImageLines{src}, dst, firstLine, endLine, 2ull * width);
}

}  // namespace vog
