/*
 * Converts interleaved 4:2:2 float YCbCr into coded samples, either as macroblocks or as rows of
 * the planar path. FloatFamily scales each float to a 16-bit level and shifts it to the coded
 * depth. Group does this for 16 pixels at a time with SSE2 vectors; Tail does it one pixel pair at
 * a time with the same scalar arithmetic. Both entry points run the common checks, refuse depths
 * other than 8, 10 and 12, and refuse pitches shorter than the pixels they read. They then pass a
 * family built with the level shift to MacroblockRow or PlanarRows.
 */
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_FLOAT.h"

#include <cstring>

#include "Common/InputOutPutFormater/input/simd/OptInput422_simd.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

namespace vog {

using namespace optinput;

namespace {

constexpr float kLumaScale = 56064.0f, kLumaOffset = 4096.5f;
constexpr float kChromaScale = 57344.0f, kChromaOffset = 32768.5f;

// Copying the four bytes reads a float from any alignment without breaking aliasing rules.
float LoadFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

class FloatFamily {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    FloatFamily(const Formatter& f, int32_t shift)
        : swapped_(f.componentOrder == 2), twelve_(f.bitDepth == 12), eight_(f.bitDepth == 8),
          luma_(LumaLevels(f, shift)), chroma_(ChromaLevels(f, shift)) {
        // Lanes follow the words of a pair: Y Cb Y Cr, or Cb Y Cr Y.
        scale_ = swapped_ ? _mm_setr_ps(kChromaScale, kLumaScale, kChromaScale, kLumaScale)
                          : _mm_setr_ps(kLumaScale, kChromaScale, kLumaScale, kChromaScale);
        offset_ = swapped_ ? _mm_setr_ps(kChromaOffset, kLumaOffset, kChromaOffset, kLumaOffset)
                           : _mm_setr_ps(kLumaOffset, kChromaOffset, kLumaOffset, kChromaOffset);
    }

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        // A pixel is 8 bytes (two floats), so a group of 16 pixels spans 128 bytes. Each pass
        // below loads 8 floats and packs them to 8 words.
        const uint8_t* px = line.main + 128 * g;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_packs_epi32(Level16(Load(px + 32 * i)), Level16(Load(px + 32 * i + 16)));
        for (int i = 0; i < 4; ++i) {
            if (swapped_) w[i] = optin::SwapWordPairs(w[i]);
            // Level16 gave 10-bit values here, and this rounds them to 8 bits the same way Code
            // does: 940 becomes (940 + 2) >> 2 = 235.
            if (eight_) w[i] = _mm_srli_epi16(_mm_add_epi16(w[i], _mm_set1_epi16(2)), 2);
        }
        optin::StoreLevelled(w, luma_, chroma_, out);
    }

    // An odd last pixel: Y1 repeats its Y, Cr the Cr of the pair before
    // (0.0 on a one-pixel line).
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 128 * g;
        // In a pair's second pixel, the same offsets hold Y1 and Cr.
        const int yPos = swapped_ ? 4 : 0, cbPos = swapped_ ? 0 : 4;
        // The previous pair's Cr is its last float (px - 4) in Y Cb Y Cr order, or its third float
        // (px - 8) in Cb Y Cr Y order.
        float lastCr = g != 0 ? LoadFloat(px - (swapped_ ? 8 : 4)) : 0.0f;
        for (unsigned i = 0; i < pixels; i += 2) {
            const uint8_t* p = px + 8 * i;
            const float y0 = LoadFloat(p + yPos), cb = LoadFloat(p + cbPos);
            float y1 = y0, cr = lastCr;
            if (i + 1 < pixels) {
                y1 = LoadFloat(p + 8 + yPos);
                cr = LoadFloat(p + 8 + cbPos);
            }
            lastCr = cr;
            PutTailPair(out, i, luma_, chroma_, Code(y0, kLumaScale, kLumaOffset), Code(y1, kLumaScale, kLumaOffset),
                        Code(cb, kChromaScale, kChromaOffset), Code(cr, kChromaScale, kChromaOffset));
        }
    }

private:
    // The 16-bit level, limited in floating point first so that NaN and
    // values past the 32-bit range give 0 and 65535, then shifted to 10 bits
    // (12 bits at depth 12).
    __m128i Level16(__m128 v) const {
        __m128 s = _mm_add_ps(_mm_mul_ps(v, scale_), offset_);
        s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
        const __m128i x = _mm_cvtps_epi32(s);
        // For example, 60160 becomes 940 at 10 bits (>> 6) or 3760 at 12 bits (>> 4).
        return twelve_ ? _mm_srli_epi32(x, 4) : _mm_srli_epi32(x, 6);
    }
    int32_t Code(float v, float scale, float offset) const {
        __m128 s = _mm_add_ss(_mm_mul_ss(_mm_set_ss(v), _mm_set_ss(scale)), _mm_set_ss(offset));
        s = _mm_min_ss(_mm_max_ss(s, _mm_setzero_ps()), _mm_set_ss(65535.0f));
        const int32_t x = _mm_cvtss_si32(s);
        if (twelve_) return x >> 4;
        return eight_ ? ((x >> 6) + 2) >> 2 : x >> 6;
    }
    __m128 Load(const uint8_t* p) const { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }

    bool swapped_, twelve_, eight_;
    Levels luma_, chroma_;
    __m128 scale_, offset_;
};

bool DepthServed(const Formatter& f) { return f.bitDepth == 8 || f.bitDepth == 10 || f.bitDepth == 12; }
// Two floats per pixel give 8 bytes per pixel.
uint64_t NaturalPitch(const Formatter& f) { return 8ull * f.width; }

}  // namespace

int32_t COptDCTInputFormatter_YUV_FLOAT::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                          unsigned long, unsigned long nMB,
                                                                          InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    samplesPerPixel = 2;
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    if (samplingMode != 1) return kFmtSimdModeNotProvided;
    const uint64_t rowPitch = SourcePitch(*this, NaturalPitch(*this));
    const uint64_t pixels = LinePixels(*this, uint64_t(nMB) * 16);
    // The pitch must hold every pixel the walk reads, at 8 bytes each.
    if (!DepthServed(*this) || pixels * 8 > rowPitch) return kFmtNotProvided;
    const FloatFamily fam(*this, inputwalk::LevelShift(*this));
    return MacroblockRow(*this, fam, inputwalk::ImageLines{src}, dst, nMB, pixels, opts, rowPitch);
}

int32_t COptDCTInputFormatter_YUV_FLOAT::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                              unsigned long firstLine,
                                                                              unsigned long endLine,
                                                                              InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (!DepthServed(*this) || NaturalPitch(*this) > SourcePitch(*this, NaturalPitch(*this)))
        return kFmtNotProvided;
    // The planar path takes its level shift from opts through PlanarShift, unlike the macroblock
    // path.
    const FloatFamily fam(*this, inputwalk::PlanarShift(*this, opts));
    return PlanarRows(*this, fam, inputwalk::ImageLines{src}, dst, firstLine, endLine, NaturalPitch(*this));
}

}  // namespace vog
