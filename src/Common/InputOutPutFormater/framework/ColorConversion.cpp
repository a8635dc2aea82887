// Scalar reference and SSE2 form of the Rec.601/Rec.709 correction.
#include "Common/InputOutPutFormater/framework/ColorConversion.h"

#include <emmintrin.h>

namespace vog {

// Each table repeats its (Cb-term, Cr-term) word pair four times, so every 32-bit lane of a vector
// multiply-add sees the same pair; the scalar form reads only the first two words.
#define VOG_PAIR4(a, b) a, b, a, b, a, b, a, b
alignas(16) const int16_t mmx_Y_ConvCoeff_709[8] = {VOG_PAIR4(15145, 27255)};
alignas(16) const int16_t mmx_Cb_ConvCoeff_709[8] = {VOG_PAIR4(4886, 30046)};
alignas(16) const int16_t mmx_Cr_ConvCoeff_709[8] = {VOG_PAIR4(19674, 6639)};
alignas(16) const int16_t mmx_Y_ConvCoeff_601[8] = {VOG_PAIR4(13017, 25126)};
alignas(16) const int16_t mmx_Cb_ConvCoeff_601[8] = {VOG_PAIR4(2660, 29007)};
alignas(16) const int16_t mmx_Cr_ConvCoeff_601[8] = {VOG_PAIR4(18993, 4352)};
#undef VOG_PAIR4

// ------------------------------------------------------ shared arithmetic

namespace {

// Bundles the three tables of one mode with the sign applied after rounding. ConvertGroup reads
// elements 0 and 1 of each table, and LoadCoefficients loads all eight words.
struct ConversionCoefficients {
    const int16_t* y;   // 8 words: (kYb, kYr) x 4
    const int16_t* cb;
    const int16_t* cr;
    int32_t sign;       // +1, -1, or 0 for clamp only
};

// Mode 8 subtracts the luma correction and adds the chroma corrections (sign +1); mode 4 does the
// reverse (sign -1). Any other mode gets zero tables, so each correction is (0 + 65536) >> 17 = 0
// or (0 + 131072) >> 18 = 0 and only the clamp can change samples.
ConversionCoefficients CoefficientsForMode(uint32_t mode) {
    static const int16_t kZero[8] = {};
    if (mode == 8) return {mmx_Y_ConvCoeff_709, mmx_Cb_ConvCoeff_709, mmx_Cr_ConvCoeff_709, 1};
    if (mode == 4) return {mmx_Y_ConvCoeff_601, mmx_Cb_ConvCoeff_601, mmx_Cr_ConvCoeff_601, -1};
    return {kZero, kZero, kZero, 0};
}

int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// One 4:2:2 group: two luma samples sharing one chroma pair; centre c and
// maximum m of the sample depth. The shifts round toward minus infinity
// before the sign is applied; every correction uses the input chroma.
void ConvertGroup(const ConversionCoefficients& k, int32_t c, int32_t m, int32_t& y0, int32_t& y1, int32_t& cb,
                  int32_t& cr) {
    // Chroma is made signed about the centre first: with c = 512, cb = 600 and cr = 400 give b =
    // 88 and r = -112.
    const int32_t b = cb - c, r = cr - c;
    // Adding half of 2^17 before the arithmetic shift rounds to nearest, with halves going up: a
    // sum of 196608 gives 262144 >> 17 = 2, and -65537 gives -1 >> 17 = -1. The chroma terms round
    // the same way at 2^18.
    const int32_t dY = (k.y[0] * b + k.y[1] * r + 65536) >> 17;
    const int32_t dCb = (k.cb[0] * b + k.cb[1] * r + 131072) >> 18;
    const int32_t dCr = (k.cr[0] * b + k.cr[1] * r + 131072) >> 18;
    // Both luma samples of the group take the same correction, and each of the four results is
    // clamped to [0, m] on its own.
    y0 = Clamp(y0 - k.sign * dY, m);
    y1 = Clamp(y1 - k.sign * dY, m);
    cb = Clamp(cb + k.sign * dCb, m);
    cr = Clamp(cr + k.sign * dCr, m);
}

}  // namespace

// ------------------------------------------------------------- reference

void BaseColorConversion::PerformColorConversion(uint16_t*, uint16_t*, uint16_t, OutPutFormattingStruct*) {}

// Walks width/2 groups of two luma samples, each group sharing one Cb and one Cr. The mode comes
// from the object's colorSpace and the line length from its width.
int32_t BaseColorConversion::PerformPlanarColorConversion_10Bit(const uint16_t* yIn, const uint16_t* cbIn,
                                                                const uint16_t* crIn, uint16_t* yOut,
                                                                uint16_t* cbOut, uint16_t* crOut) {
    // The pointers are checked before anything is read, so a null pointer leaves every output
    // untouched.
    if (!yIn || !cbIn || !crIn || !yOut || !cbOut || !crOut) return 1;
    const ConversionCoefficients k = CoefficientsForMode(colorSpace);
    const uint32_t pairs = width / 2u;
    for (uint32_t p = 0; p < pairs; ++p) {
        // The mask keeps bits above 12 out of the arithmetic; masked values above 1023 are still
        // pulled down to 1023 by the clamp.
        int32_t y0 = yIn[2 * p] & 0xFFF, y1 = yIn[2 * p + 1] & 0xFFF;
        int32_t cb = cbIn[p] & 0xFFF, cr = crIn[p] & 0xFFF;
        ConvertGroup(k, 512, 1023, y0, y1, cb, cr);
        yOut[2 * p] = uint16_t(y0), yOut[2 * p + 1] = uint16_t(y1);
        cbOut[p] = uint16_t(cb), crOut[p] = uint16_t(cr);
    }
    // With an odd width the last luma sample has no chroma pair. For example, width 7 converts
    // three groups and only clamps yOut[6].
    if (width & 1u) yOut[width - 1] = uint16_t(Clamp(yIn[width - 1] & 0xFFF, 1023));
    return 0;
}

// ------------------------------------------------------------------ SIMD

namespace {

// Vector form of ConversionCoefficients. The sign becomes a flag because the vector code negates
// corrections rather than multiplying them.
struct VectorCoefficients {
    __m128i y, cb, cr;
    bool negate;  // mode 4: corrections are subtracted from chroma, added to luma
};

VectorCoefficients LoadCoefficients(const ConversionCoefficients& k) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.y)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.cb)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.cr)), k.sign < 0};
}

// Rounded correction of eight chroma pairs: (k . (b, r) + round) >> shift.
inline __m128i Correction(__m128i brLo, __m128i brHi, __m128i k, __m128i round, int shift) {
    // _mm_madd_epi16 multiplies each interleaved (b, r) word pair by its (kb, kr) pair and adds
    // the two products into one 32-bit lane. This gives kb*b + kr*r for four pairs per call, with
    // the same rounding and shift as ConvertGroup.
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(brLo, k), round), shift);
    const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(brHi, k), round), shift);
    // Narrows the eight 32-bit corrections back to words with signed saturation: pairs 0-3 come
    // from lo, pairs 4-7 from hi.
    return _mm_packs_epi32(lo, hi);
}

inline __m128i ClampWords(__m128i v, __m128i hi) { return _mm_max_epi16(_mm_min_epi16(v, hi), _mm_setzero_si128()); }

// Sixteen luma samples (yLo: 0-7, yHi: 8-15) sharing eight chroma pairs, all
// as 16-bit lanes holding values of at most 12 bits.
inline void ConvertEightPairs(const VectorCoefficients& k, __m128i centre, __m128i max, __m128i& yLo, __m128i& yHi,
                              __m128i& cb, __m128i& cr) {
    // b and r hold eight signed chroma pairs. Interleaving them gives (b, r) word pairs for pairs
    // 0-3 (brLo) and 4-7 (brHi), the layout Correction's multiply-add expects.
    const __m128i b = _mm_sub_epi16(cb, centre);
    const __m128i r = _mm_sub_epi16(cr, centre);
    const __m128i brLo = _mm_unpacklo_epi16(b, r);
    const __m128i brHi = _mm_unpackhi_epi16(b, r);
    __m128i dY = Correction(brLo, brHi, k.y, _mm_set1_epi32(65536), 17);
    __m128i dCb = Correction(brLo, brHi, k.cb, _mm_set1_epi32(131072), 18);
    __m128i dCr = Correction(brLo, brHi, k.cr, _mm_set1_epi32(131072), 18);
    // Negating after the shift matches the scalar form, which multiplies by the sign after
    // shifting. A sum that shifts to -1 becomes +1, not the result of shifting the negated sum.
    if (k.negate) {
        const __m128i zero = _mm_setzero_si128();
        dY = _mm_sub_epi16(zero, dY);
        dCb = _mm_sub_epi16(zero, dCb);
        dCr = _mm_sub_epi16(zero, dCr);
    }
    // Unpacking dY with itself doubles each pair's correction, so it lines up with both luma
    // samples of the pair: lanes 0-3 cover luma 0-7 and lanes 4-7 cover luma 8-15.
    yLo = ClampWords(_mm_sub_epi16(yLo, _mm_unpacklo_epi16(dY, dY)), max);
    yHi = ClampWords(_mm_sub_epi16(yHi, _mm_unpackhi_epi16(dY, dY)), max);
    cb = ClampWords(_mm_add_epi16(cb, dCb), max);
    cr = ClampWords(_mm_add_epi16(cr, dCr), max);
}

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Chroma order of the reduced-resolution macroblock layouts (self-inverse
// shuffles, so the same calls put the samples back).
inline __m128i HalfResOrder(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0)); }
// HalfResOrder swaps the middle two 32-bit units, giving words 0,1,4,5,2,3,6,7. QuarterResOrder
// first swaps words 1 and 2, then the middle units, giving 0,2,4,5,1,3,6,7. QuarterResRestore
// undoes these two steps in reverse order.
inline __m128i QuarterResOrder(__m128i v) {
    return _mm_shuffle_epi32(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
}
inline __m128i QuarterResRestore(__m128i v) {
    return _mm_shufflelo_epi16(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
}

}  // namespace

void OptColorConversion::PerformColorConversion(uint16_t* src, uint16_t* dst, uint16_t mbCount,
                                                const OutPutFormattingStruct* opts) {
    // Only src and dst are checked; a null opts counts as a non-field call.
    if (src == nullptr || dst == nullptr) return;
    const ConversionCoefficients scalar = CoefficientsForMode(colorSpace);
    const VectorCoefficients k = LoadCoefficients(scalar);
    const __m128i centre = _mm_set1_epi16(512), max = _mm_set1_epi16(1023);

    const bool oneField = onePicture == 1 || (opts != nullptr && opts->fieldCall != 0);
    // groups is the number of eight-word rows taken from each block per macroblock: 16 at
    // resolution 1, 8 or 4 at resolution 2, and 4 or 2 otherwise. The first half of the groups
    // read the upper blocks and the second half the lower ones.
    const uint32_t groups = resolution == 1 ? 16 : resolution == 2 ? (oneField ? 4 : 8) : (oneField ? 2 : 4);
    // A four-block macroblock (layouts 2 and 8) has no lower blocks: its
    // table leaves their entries stale, so only the upper groups are walked.
    const bool fourBlocks = blockLayoutType == 2 || blockLayoutType == 8;
    // stride is the macroblock size in words: 256 with four blocks, 512 with eight.
    const uint32_t stride = fourBlocks ? 4 * 64 : 8 * 64;
    const uint32_t walked = fourBlocks ? groups / 2 : groups;
    static const int kUpperBlocks[4] = {0, 1, 4, 6};  // luma left, luma right, Cb, Cr
    static const int kLowerBlocks[4] = {2, 3, 5, 7};

    for (uint32_t mb = 0; mb < mbCount; ++mb) {
        const uint32_t base = mb * stride;
        for (uint32_t g = 0; g < walked; ++g) {
            // Example at resolution 1 with eight blocks: groups = 16, so g = 0-7 use the upper
            // blocks at offsets 0, 8, ..., 56, and g = 8-15 use the lower blocks at the same
            // offsets.
            const int* e = g < groups / 2 ? kUpperBlocks : kLowerBlocks;
            const uint32_t within = 8 * (g % (groups / 2));
            uint32_t at[4];
            // blockOffsets gives a block's position in units of 8 words. The four addresses are
            // this group's rows in the left luma, right luma, Cb and Cr blocks.
            for (int i = 0; i < 4; ++i) at[i] = base + 8u * blockOffsets[e[i]] + within;

            // Samples are stored shifted left by 4, so a logical right shift recovers the 10-bit
            // codes, and the left shift on store restores the layout.
            __m128i yL = _mm_srli_epi16(Load(src + at[0]), 4);
            __m128i yR = _mm_srli_epi16(Load(src + at[1]), 4);
            __m128i cb = _mm_srli_epi16(Load(src + at[2]), 4);
            __m128i cr = _mm_srli_epi16(Load(src + at[3]), 4);
            // Chroma words are permuted so that pair n lines up with luma samples 2n and 2n+1 of
            // yL and yR; resolution 1 needs no permutation.
            if (resolution == 2) {
                cb = HalfResOrder(cb), cr = HalfResOrder(cr);
            } else if (resolution != 1) {
                cb = QuarterResOrder(cb), cr = QuarterResOrder(cr);
            }
            ConvertEightPairs(k, centre, max, yL, yR, cb, cr);
            if (resolution == 2) {
                cb = HalfResOrder(cb), cr = HalfResOrder(cr);
            } else if (resolution != 1) {
                cb = QuarterResRestore(cb), cr = QuarterResRestore(cr);
            }
            // Results go to the same offsets in dst, so src may equal dst.
            Store(dst + at[0], _mm_slli_epi16(yL, 4));
            Store(dst + at[1], _mm_slli_epi16(yR, 4));
            Store(dst + at[2], _mm_slli_epi16(cb, 4));
            Store(dst + at[3], _mm_slli_epi16(cr, 4));
        }
    }
}

void OptColorConversion::PerformPlanarColorConversion_10Bit(const uint16_t* yIn, const uint16_t* cbIn,
                                                            const uint16_t* crIn, uint16_t* yOut, uint16_t* cbOut,
                                                            uint16_t* crOut) {
    if (!yIn || !cbIn || !crIn || !yOut || !cbOut || !crOut) return;
    const ConversionCoefficients scalar = CoefficientsForMode(colorSpace);
    const VectorCoefficients k = LoadCoefficients(scalar);
    const __m128i centre = _mm_set1_epi16(512), max = _mm_set1_epi16(1023), mask = _mm_set1_epi16(0x0FFF);

    const uint32_t pairs = width / 2u;
    uint32_t p = 0;
    // The test p + 8 <= pairs keeps every vector access inside the line. For example, width 38
    // gives 19 pairs: two steps cover 16 pairs and the scalar loop handles the last 3.
    for (; p + 8 <= pairs; p += 8) {
        __m128i yLo = _mm_and_si128(Load(yIn + 2 * p), mask);
        __m128i yHi = _mm_and_si128(Load(yIn + 2 * p + 8), mask);
        __m128i cb = _mm_and_si128(Load(cbIn + p), mask);
        __m128i cr = _mm_and_si128(Load(crIn + p), mask);
        ConvertEightPairs(k, centre, max, yLo, yHi, cb, cr);
        Store(yOut + 2 * p, yLo);
        Store(yOut + 2 * p + 8, yHi);
        Store(cbOut + p, cb);
        Store(crOut + p, cr);
    }
    // The line's last pairs (and an odd last sample) go through the scalar
    // form of the same arithmetic, so nothing past the line is touched.
    for (; p < pairs; ++p) {
        int32_t y0 = yIn[2 * p] & 0xFFF, y1 = yIn[2 * p + 1] & 0xFFF;
        int32_t cb = cbIn[p] & 0xFFF, cr = crIn[p] & 0xFFF;
        ConvertGroup(scalar, 512, 1023, y0, y1, cb, cr);
        yOut[2 * p] = uint16_t(y0), yOut[2 * p + 1] = uint16_t(y1);
        cbOut[p] = uint16_t(cb), crOut[p] = uint16_t(cr);
    }
    if (width & 1u) yOut[width - 1] = uint16_t(Clamp(yIn[width - 1] & 0xFFF, 1023));
}

// Each vector step handles sixteen groups. It widens 32 luma bytes and 16 bytes of each chroma
// plane to words, then converts them as two sets of eight pairs with centre 128 and maximum 255.
void OptColorConversion::PerformPlanarColorConversion_8Bit(const uint8_t* yIn, const uint8_t* cbIn,
                                                           const uint8_t* crIn, uint8_t* yOut, uint8_t* cbOut,
                                                           uint8_t* crOut) {
    if (!yIn || !cbIn || !crIn || !yOut || !cbOut || !crOut) return;
    const ConversionCoefficients scalar = CoefficientsForMode(colorSpace);
    const VectorCoefficients k = LoadCoefficients(scalar);
    const __m128i centre = _mm_set1_epi16(128), max = _mm_set1_epi16(255), zero = _mm_setzero_si128();

    const uint32_t pairs = width / 2u;
    uint32_t p = 0;
    for (; p + 16 <= pairs; p += 16) {
        const __m128i y0 = Load(yIn + 2 * p), y1 = Load(yIn + 2 * p + 16);
        const __m128i cb8 = Load(cbIn + p), cr8 = Load(crIn + p);
        // Zero-extending unpacks turn bytes into words. yA and yB hold luma 0-15 for chroma pairs
        // 0-7 (cbLo, crLo); yC and yD hold luma 16-31 for pairs 8-15.
        __m128i yA = _mm_unpacklo_epi8(y0, zero), yB = _mm_unpackhi_epi8(y0, zero);
        __m128i yC = _mm_unpacklo_epi8(y1, zero), yD = _mm_unpackhi_epi8(y1, zero);
        __m128i cbLo = _mm_unpacklo_epi8(cb8, zero), cbHi = _mm_unpackhi_epi8(cb8, zero);
        __m128i crLo = _mm_unpacklo_epi8(cr8, zero), crHi = _mm_unpackhi_epi8(cr8, zero);
        ConvertEightPairs(k, centre, max, yA, yB, cbLo, crLo);
        ConvertEightPairs(k, centre, max, yC, yD, cbHi, crHi);
        // Unsigned saturating packs return the words, already within [0, 255], to bytes in their
        // original order.
        Store(yOut + 2 * p, _mm_packus_epi16(yA, yB));
        Store(yOut + 2 * p + 16, _mm_packus_epi16(yC, yD));
        Store(cbOut + p, _mm_packus_epi16(cbLo, cbHi));
        Store(crOut + p, _mm_packus_epi16(crLo, crHi));
    }
    for (; p < pairs; ++p) {
        int32_t y0 = yIn[2 * p], y1 = yIn[2 * p + 1], cb = cbIn[p], cr = crIn[p];
        ConvertGroup(scalar, 128, 255, y0, y1, cb, cr);
        yOut[2 * p] = uint8_t(y0), yOut[2 * p + 1] = uint8_t(y1);
        cbOut[p] = uint8_t(cb), crOut[p] = uint8_t(cr);
    }
    // An odd last luma sample is copied unchanged; an 8-bit value cannot exceed the 255 clamp
    // anyway.
    if (width & 1u) yOut[width - 1] = yIn[width - 1];
}

}  // namespace vog
