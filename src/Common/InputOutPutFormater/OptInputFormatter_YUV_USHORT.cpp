/*
 * Converts 4:2:2 sources of 16-bit words, two words per pixel, whose significant bits sit at the
 * top of each word into samples of the configured depth. Two layouts are served: ten significant
 * bits (10_6) and twelve (12_4). A family fills the shift and rounding settings of a WordCodec,
 * which decodes 16 pixels at a time through Deinterleave or one pair at a time by component
 * offsets, then clamps through ClampShift. Each public entry only picks its family and road and
 * hands off to MacroblockEntry or PlanarEntry. The width-based macroblock entry counts macroblocks
 * by rounding the pixel width up to a multiple of 16.
 */
#include "Common/InputOutPutFormater/OptInputFormatter_YUV_USHORT.h"

#include "Common/InputOutPutFormater/OptInputFormatterSimd422.h"

namespace vog {

using namespace optin;
using inputwalk::LoadU16;

namespace {

// code = (((w >> a) + r) >> b) << l per 16-bit word; the width-based tail
// of the 12-significant-bit layout instead rounds w to the depth directly.
struct WordCodec {
    // The shift counts and rounding addend of the formula above; all zero leave a word unchanged.
    unsigned a = 0, r = 0, b = 0, l = 0;
    bool swap = false;
    // Read only by the scalar Code, so Group's vector path always uses the shift formula.
    bool roundPairs = false;
    unsigned depth = 10;
    // Word offsets of Y0, Y1, Cb and Cr within a pair, used only by Pair.
    inputwalk::PairOrder order{0, 1, 2, 3};
    ClampShift cs;
    // Vector copies of a, r, b and l, valid only after Finish.
    __m128i va, vr, vb, vl;

    // Only the clamp is set here; the family must set a, r, b, l and roundPairs first and then
    // call Finish, or the vector fields stay unset.
    WordCodec(const Formatter& f, int32_t shift) : cs(f, shift) {}
    void Finish(const Formatter& f) {
        swap = f.componentOrder == 2;
        order = inputwalk::PairOrderFor(f.componentOrder);
        depth = f.bitDepth;
        // _mm_srl_epi16 takes its count from the low 64 bits of a register; _mm_cvtsi32_si128 puts
        // it there and zeroes the rest.
        va = _mm_cvtsi32_si128(int(a));
        vr = _mm_set1_epi16(int16_t(r));
        vb = _mm_cvtsi32_si128(int(b));
        vl = _mm_cvtsi32_si128(int(l));
    }
    __m128i Code(__m128i w) const {
        w = _mm_srl_epi16(w, va);
        w = _mm_srl_epi16(_mm_add_epi16(w, vr), vb);
        return _mm_sll_epi16(w, vl);
    }
    int32_t Code(uint32_t w) const {
        // Rounds the word straight to the depth. At depth 10, a word of 4064 gives (4064 + 32) >>
        // 6 = 64, where the truncating shift gives 63.
        if (roundPairs) return int32_t((w + (1u << (15 - depth))) >> (16 - depth));
        return int32_t((((w >> a) + r) >> b) << l);
    }
    Group422 Group(const SourceLine& line, uint64_t x) const {
        // Four bytes per pixel, so the 16 pixels from x span 64 bytes, read as four registers.
        const uint8_t* p = line.main + x * 4;
        __m128i w[4];
        for (int i = 0; i < 4; ++i) {
            w[i] = LoadU(p + 16 * i);
            // The swap precedes decoding so that Deinterleave receives the words in their
            // converted positions.
            if (swap) w[i] = SwapWordPairs(w[i]);
            w[i] = Code(w[i]);
        }
        Group422 g = Deinterleave(w);
        g.yLeft = cs.Luma(g.yLeft);
        g.yRight = cs.Luma(g.yRight);
        g.cb = cs.Chroma(g.cb);
        g.cr = cs.Chroma(g.cr);
        return g;
    }
    void Pair(const SourceLine& line, uint64_t pair, int32_t v[4]) const {
        // Eight bytes per pair; each component is fetched at twice its word offset from order.
        const uint8_t* p = line.main + pair * 8;
        v[0] = cs.Luma(Code(LoadU16(p + 2 * order.y0)));
        v[1] = cs.Luma(Code(LoadU16(p + 2 * order.y1)));
        v[2] = cs.Chroma(Code(LoadU16(p + 2 * order.cb)));
        v[3] = cs.Chroma(Code(LoadU16(p + 2 * order.cr)));
    }
};

// 10 significant bits: the code is w >> 6, rounded to 8 bits or widened to 12.
struct Family106 {
    static constexpr uint64_t kPairBytes = 8;
    // Depths outside 8 to 12 are refused before any decoding.
    bool DepthServed(unsigned bits) const { return bits >= 8 && bits <= 12; }
    bool HonoursSkip() const { return false; }
    WordCodec MakeCodec(const Formatter& f, Road, int32_t shift) const {
        WordCodec c(f, shift);
        c.a = 6;
        // Below 10 bits, rounding drops b bits. At depth 8, b = 2 and r = 2, so a word of 32832
        // gives ((32832 >> 6) + 2) >> 2 = 128.
        if (f.bitDepth < 10) {
            c.b = 10u - f.bitDepth;
            c.r = 1u << (c.b - 1);
        } else {
            // Depth 10 or more widens instead: at depth 12, the same word gives 513 << 2 = 2052.
            c.l = f.bitDepth - 10u;
        }
        c.Finish(f);
        return c;
    }
};

// 12 significant bits: the code is w >> (16 - depth), truncating; the tail
// pairs of the width-based entry round instead.
struct Family124 {
    static constexpr uint64_t kPairBytes = 8;
    bool DepthServed(unsigned bits) const { return bits >= 8 && bits <= 12; }
    bool HonoursSkip() const { return false; }
    WordCodec MakeCodec(const Formatter& f, Road road, int32_t shift) const {
        WordCodec c(f, shift);
        // Truncates straight to the depth: a shift of 4 at depth 12, or 8 at depth 8 (the top
        // eight bits).
        c.a = 16u - f.bitDepth;
        // Rounding applies only on the width-based road and only below 12 bits; at 12 the scalar
        // and vector codes both truncate.
        c.roundPairs = road == Road::WidthBased && f.bitDepth < 12;
        c.Finish(f);
        return c;
    }
};

}  // namespace

int32_t COptDCTInputFormatter_YUV_USHORT_10_6::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                unsigned long, unsigned long nMB,
                                                                                InPutFormattingStruct* opts) {
    // nMB comes from the caller and the line width from the formatter's width.
    return MacroblockEntry(*this, Family106{}, src, dst, nMB, width, Road::Macroblocks, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_10_6::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                                 unsigned long widthPixels,
                                                                                 InPutFormattingStruct* opts) {
    // The macroblock count is the pixel width rounded up to 16: 1921 pixels give 121 macroblocks,
    // the last one partly past the width.
    return MacroblockEntry(*this, Family106{}, src, dst, (widthPixels + 15) / 16, widthPixels, Road::WidthBased,
                           opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_10_6::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                    unsigned long firstLine,
                                                                                    unsigned long endLine,
                                                                                    InPutFormattingStruct* opts) {
    // Line range and plane layout are left to PlanarEntry; only the 10_6 family is chosen here.
    return PlanarEntry(*this, Family106{}, src, dst, firstLine, endLine, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_12_4::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                unsigned long, unsigned long nMB,
                                                                                InPutFormattingStruct* opts) {
    // The same macroblock road as the 10_6 class, with the 12-bit family.
    return MacroblockEntry(*this, Family124{}, src, dst, nMB, width, Road::Macroblocks, opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_12_4::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                                 unsigned long widthPixels,
                                                                                 InPutFormattingStruct* opts) {
    // Same rounding up as the 10_6 entry; this road also turns on roundPairs below 12 bits.
    return MacroblockEntry(*this, Family124{}, src, dst, (widthPixels + 15) / 16, widthPixels, Road::WidthBased,
                           opts);
}

int32_t COptDCTInputFormatter_YUV_USHORT_12_4::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                    unsigned long firstLine,
                                                                                    unsigned long endLine,
                                                                                    InPutFormattingStruct* opts) {
    // Planar road with the 12-bit family; roundPairs stays off here.
    return PlanarEntry(*this, Family124{}, src, dst, firstLine, endLine, opts);
}

}  // namespace vog
