/*
 * Converts 4:2:2 YCbCr held as two 16-bit words per pixel (a Y word and one chroma word) into
 * coded-depth samples for the macroblock and planar walks. A WordArithmetic, chosen per layout and
 * road by TenBit or TwelveBit, fixes the shifts and rounding that turn a word into a code.
 * WordFamily applies it to 16 pixels at a time with vector shifts in Group and to the last partial
 * pairs one by one in Tail. MacroblockEntry and PlanarEntry check the settings, build the family
 * and hand it to MacroblockRow or PlanarRows.
 */
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_USHORT.h"

#include "Common/InputOutPutFormater/input/simd/OptInput422_simd.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

namespace vog {

using namespace optinput;
using inputwalk::LoadU16;

namespace {

// code = (((w >> a) + r) >> b) << l for every word; the width-based tail of
// the 12-significant-bit layout rounds w to the depth directly instead.
struct WordArithmetic {
    // a drops the ignored low bits, r and b round down to a smaller depth, l widens to a larger
    // one; all zero leaves a word unchanged.
    unsigned a = 0, r = 0, b = 0, l = 0;
    // Read only by Code, so it changes the Tail pairs and never the vector Group path.
    bool roundTail = false;
};

class WordFamily {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    // The shift counts are kept in the low lane of a vector, where _mm_srl_epi16 and _mm_sll_epi16
    // take their count.
    WordFamily(const Formatter& f, const WordArithmetic& m, int32_t shift)
        : m_(m), depth_(f.bitDepth), swapped_(f.componentOrder == 2), luma_(LumaLevels(f, shift)),
          chroma_(ChromaLevels(f, shift)), a_(_mm_cvtsi32_si128(int(m.a))), r_(_mm_set1_epi16(int16_t(m.r))),
          b_(_mm_cvtsi32_si128(int(m.b))), l_(_mm_cvtsi32_si128(int(m.l))) {}

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        // A group is 16 pixels of 4 bytes, so 64 bytes of source.
        const uint8_t* px = line.main + 64 * g;
        __m128i w[4];
        for (int i = 0; i < 4; ++i) {
            w[i] = Load(px + 16 * i);
            if (swapped_) w[i] = optin::SwapWordPairs(w[i]);
            // Ten-bit layout at depth 8 (a=6, r=2, b=2): a word whose top 10 bits hold 514 gives
            // (514 + 2) >> 2 = 129.
            w[i] = _mm_sll_epi16(_mm_srl_epi16(_mm_add_epi16(_mm_srl_epi16(w[i], a_), r_), b_), l_);
        }
        optin::StoreLevelled(w, luma_, chroma_, out);
    }

    // Pairs one at a time. An odd last pixel has only its Y and one chroma
    // word in the line: its partner repeats its Y, and its Cr repeats the Cr
    // of the pair before (the mid level on a one-pixel line).
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 64 * g;
        // Byte offsets of a pixel's Y word and chroma word; component order 2 puts the chroma word
        // first.
        const int yPos = swapped_ ? 2 : 0, cbPos = swapped_ ? 0 : 2;
        // The chroma word of the previous group's last pixel, which is the Cr of its pair; 0x8000
        // is the mid level of a 16-bit word.
        uint32_t lastCr = g != 0 ? LoadU16(px - (swapped_ ? 4 : 2)) : 0x8000u;
        for (unsigned i = 0; i < pixels; i += 2) {
            const uint8_t* p = px + 4 * i;
            const uint32_t y0 = LoadU16(p + yPos), cb = LoadU16(p + cbPos);
            uint32_t y1 = y0, cr = lastCr;
            if (i + 1 < pixels) {
                y1 = LoadU16(p + 4 + yPos);
                cr = LoadU16(p + 4 + cbPos);
            }
            lastCr = cr;
            PutTailPair(out, i, luma_, chroma_, Code(y0), Code(y1), Code(cb), Code(cr));
        }
    }

private:
    int32_t Code(uint32_t w) const {
        // At depth 8: (w + 128) >> 8, so 0x7F80 gives 128 where the truncating form gives 127.
        if (m_.roundTail) return int32_t((w + (1u << (15 - depth_))) >> (16 - depth_));
        return int32_t((((w >> m_.a) + m_.r) >> m_.b) << m_.l);
    }

    WordArithmetic m_;
    unsigned depth_;
    bool swapped_;
    Levels luma_, chroma_;
    __m128i a_, r_, b_, l_;
};

enum class Road { Macroblocks, WidthBased, Planar };

// 10 significant bits: the code is w >> 6, rounded down to 8 bits or widened to 12.
WordArithmetic TenBit(unsigned depth, Road) {
    WordArithmetic m;
    m.a = 6;
    // Below 10 bits the code is rounded: depth 9 gives b=1 and r=1.
    if (depth < 10) {
        m.b = 10 - depth;
        m.r = 1u << (m.b - 1);
    } else {
        // At depth 12, l=2 turns 1023 into 4092; at depth 10 the word is only shifted right by 6.
        m.l = depth - 10;
    }
    return m;
}

// 12 significant bits: the code is w >> (16 - depth), truncating; the tail
// pairs of the width-based entry round instead.
WordArithmetic TwelveBit(unsigned depth, Road road) {
    WordArithmetic m;
    m.a = 16 - depth;
    // Only depths under 12 take the rounded tail; at 12 every pair truncates like the whole
    // macroblocks.
    m.roundTail = road == Road::WidthBased && depth < 12;
    return m;
}

using Arithmetic = WordArithmetic (*)(unsigned, Road);

bool DepthServed(const Formatter& f) { return f.bitDepth >= 8 && f.bitDepth <= 12; }

// Lines are 4 bytes a pixel. Row bytes shorter than the line asked for are
// refused: the last line would end past the buffer.
uint64_t NaturalPitch(const Formatter& f) { return 4ull * f.width; }

int32_t MacroblockEntry(CDCTInputFormatter& f, Arithmetic arith, Road road, uint8_t* src, uint8_t* dst,
                        uint64_t mbCount, uint64_t pixels, InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    // Set before StructureServed and the macroblock walk run.
    f.samplesPerPixel = 2;
    if (!StructureServed(f)) return kFmtUnsupportedStructure;
    // Only sampling mode 1 is served here; other modes get a distinct status from the
    // unsupported-depth case below.
    if (f.samplingMode != 1) return kFmtSimdModeNotProvided;
    const uint64_t pitch = SourcePitch(f, NaturalPitch(f));
    pixels = LinePixels(f, pixels);
    // A line of pixels * 4 bytes must fit in the row pitch, so the last line's read stays inside
    // its row.
    if (!DepthServed(f) || pixels * 4 > pitch) return kFmtNotProvided;
    // The macroblock road takes its level shift from LevelShift(f), without the options that the
    // planar road passes to PlanarShift.
    const WordFamily fam(f, arith(f.bitDepth, road), inputwalk::LevelShift(f));
    return MacroblockRow(f, fam, inputwalk::ImageLines{src}, dst, mbCount, pixels, opts, pitch);
}

int32_t PlanarEntry(CDCTInputFormatter& f, Arithmetic arith, uint8_t* src, uint8_t* dst, unsigned long firstLine,
                    unsigned long endLine, InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    // A source pitch smaller than 4 * width is refused before anything is written.
    if (!DepthServed(f) || NaturalPitch(f) > SourcePitch(f, NaturalPitch(f))) return kFmtNotProvided;
    const WordFamily fam(f, arith(f.bitDepth, Road::Planar), inputwalk::PlanarShift(f, opts));
    // Rows are read at the natural pitch of 4 * width bytes.
    return PlanarRows(f, fam, inputwalk::ImageLines{src}, dst, firstLine, endLine, NaturalPitch(f));
}

}  // namespace

int32_t COptDCTInputFormatter_YUV_USHORT_10_6::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                unsigned long, unsigned long nMB,
                                                                                InPutFormattingStruct* opts) {
    // Each macroblock spans 16 pixels, so nMB = 3 covers 48 pixels.
    return MacroblockEntry(*this, TenBit, Road::Macroblocks, src, dst, nMB, uint64_t(nMB) * 16, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_10_6::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                                 unsigned long widthPixels,
                                                                                 InPutFormattingStruct* opts) {
    // The macroblock count follows from the pixel width, and the width itself bounds the Tail
    // pairs.
    return MacroblockEntry(*this, TenBit, Road::WidthBased, src, dst, MacroblocksForWidth(widthPixels),
                           widthPixels, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_10_6::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                    unsigned long firstLine,
                                                                                    unsigned long endLine,
                                                                                    InPutFormattingStruct* opts) {
    return PlanarEntry(*this, TenBit, src, dst, firstLine, endLine, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_12_4::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                unsigned long, unsigned long nMB,
                                                                                InPutFormattingStruct* opts) {
    return MacroblockEntry(*this, TwelveBit, Road::Macroblocks, src, dst, nMB, uint64_t(nMB) * 16, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_12_4::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                                 unsigned long widthPixels,
                                                                                 InPutFormattingStruct* opts) {
    // The width-based road is the only one on which TwelveBit sets roundTail.
    return MacroblockEntry(*this, TwelveBit, Road::WidthBased, src, dst,
                           MacroblocksForWidth(widthPixels), widthPixels, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_12_4::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                    unsigned long firstLine,
                                                                                    unsigned long endLine,
                                                                                    InPutFormattingStruct* opts) {
    return PlanarEntry(*this, TwelveBit, src, dst, firstLine, endLine, opts);
}

}  // namespace vog
