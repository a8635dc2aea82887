/*
 * Converts interleaved RGB lines to YCbCr 4:2:2 for four input formatters, whose components are
 * 8-bit, 16-bit, 16-bit with the low 6 bits cleared on the planar path, or signed 2.14. Each pixel
 * pair goes through RGBPairSource::Pair. It gathers the two pixels, reduces their components to
 * bitDepth bits, applies the Rec.601 or Rec.709 matrix, clamps the results and, when the flag is
 * set, filters the chroma across neighbouring pairs. The macro gives each class its two extract
 * entry points; they check the buffers with Checks422 and hand the source to the shared
 * macroblock-row or planar-line walk. Filter history carries from pair to pair and restarts at
 * BeginSegment.
 */
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"

namespace vog {

using namespace inputwalk;

namespace {

// Rows Y, Cb, Cr of the RGB-to-YCbCr matrices, times 16384; the chroma
// rows are scaled by 224 / 219 so video-range RGB lands in video range.
const int32_t kRec709[3][3] = {{3483, 11718, 1183}, {-1920, -6459, 8379}, {8379, -7611, -768}};
const int32_t kRec601[3][3] = {{4899, 9617, 1868}, {-2828, -5551, 8379}, {8379, -7016, -1363}};

// The shift floors toward minus infinity, so negative chroma sums round down.
int32_t Shift14(int64_t v) { return int32_t(v >> 14); }  // arithmetic

// Two pixels of components already at `bits` bits.
void MatrixPair(const int32_t rgb[2][3], int16_t* Y, int16_t* Cb, int16_t* Cr, _zelBool rec601, uint8_t bits,
                bool bothChroma) {
    const int32_t (*k)[3] = rec601 != 0 ? kRec601 : kRec709;
    // 2^(bits+13) is half of 2^bits scaled by 16384, which centres chroma. At 8 bits a grey pixel
    // gets Cb = Cr = 128, because each chroma row sums to 0. The added 8192 rounds to nearest.
    const int64_t offset = int64_t(1) << (bits + 13);
    for (int p = 0; p < 2; ++p) {
        const int32_t r = rgb[p][0], g = rgb[p][1], b = rgb[p][2];
        // Each luma row sums to 16384, so at 8 bits r = g = b = 255 gives Y = 255.
        Y[p] = int16_t(Shift14(int64_t(k[0][0]) * r + int64_t(k[0][1]) * g + int64_t(k[0][2]) * b + 8192));
        // Without bothChroma only pixel 0 gets chroma, and Cb[1] and Cr[1] stay unwritten.
        if (p == 0 || bothChroma) {
            Cb[p] = int16_t(Shift14(int64_t(k[1][0]) * r + int64_t(k[1][1]) * g + int64_t(k[1][2]) * b + offset + 8192));
            Cr[p] = int16_t(Shift14(int64_t(k[2][0]) * r + int64_t(k[2][1]) * g + int64_t(k[2][2]) * b + offset + 8192));
        }
    }
}

// Pixel p occupies px[4p .. 4p+3]. R, G and B are read at index[1], index[2] and index[3];
// index[0] is not used here.
template <class Reduce, class T>
void ConvertPair(const T* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr, _zelBool rec601,
                 uint8_t bits, bool bothChroma, Reduce reduce) {
    int32_t rgb[2][3];
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c) rgb[p][c] = reduce(px[4 * p + index[c + 1]]);
    MatrixPair(rgb, Y, Cb, Cr, rec601, bits, bothChroma);
}

// 16-bit components rounded to b bits; the largest round up to 2^b, which
// the clamp after the matrix brings back.
int32_t Reduce16(uint32_t c, uint8_t bits) { return RoundToBits(c, 16, bits); }

// componentOrder 4 selects ARGB; every other order is read as BGRA.
const signed char kIndexARGB[4] = {0, 1, 2, 3};
const signed char kIndexBGRA[4] = {3, 2, 1, 0};

enum class Component { Uchar, Short, Ushort106, S214 };

// Pixel pairs of one RGB line through the class's pair converter, clamped,
// with the chroma filtered and decimated.
class RGBPairSource {
public:
    RGBPairSource(const Formatter& f, Component kind, bool planar)
        : f_(f), kind_(kind), planar_(planar), filter_(f.flag != 0),
          index_(f.componentOrder == 4 ? kIndexARGB : kIndexBGRA) {}

    // Four 1-byte components or four 2-byte components per pixel.
    std::size_t PixelBytes() const { return kind_ == Component::Uchar ? 4 : 8; }
    void BeginSegment() { first_ = true; }

    // Writes Y0, Y1, Cb and Cr of the pair into v.
    void Pair(const SourceLine& line, uint64_t x0, uint64_t x1, int32_t v[4]) {
        // Past the picture both pixels are its last one: gather them.
        uint8_t pixels[16];
        const std::size_t n = PixelBytes();
        const uint8_t* at = line.main + x0 * n;
        // x1 differs from x0 + 1 only when the pair is clamped at the right edge; both pixels are
        // then copied next to each other into pixels.
        if (x1 != x0 + 1) {
            std::memcpy(pixels, line.main + x0 * n, n);
            std::memcpy(pixels + n, line.main + x1 * n, n);
            at = pixels;
        }
        int16_t Y[2], Cb[2], Cr[2];
        Convert(at, Y, Cb, Cr);
        const int32_t cb0 = ClampChroma(f_, Cb[0]), cr0 = ClampChroma(f_, Cr[0]);
        v[0] = ClampLuma(f_, Y[0]);
        v[1] = ClampLuma(f_, Y[1]);
        // Unfiltered chroma is pixel 0's alone.
        if (!filter_) {
            v[2] = cb0, v[3] = cr0;
            return;
        }
        const int32_t cb1 = ClampChroma(f_, Cb[1]), cr1 = ClampChroma(f_, Cr[1]);
        // The first pair of a segment uses its own chroma as the left neighbour. Example: prev
        // 100, cb0 120, cb1 140 give (100 + 240 + 140) / 4 = 120.
        if (first_) prevCb_ = cb0, prevCr_ = cr0, first_ = false;
        v[2] = (prevCb_ + 2 * cb0 + cb1) / 4;
        v[3] = (prevCr_ + 2 * cr0 + cr1) / 4;
        // The pair's second pixel becomes the left neighbour of the next pair.
        prevCb_ = cb1, prevCr_ = cr1;
    }

private:
    void Convert(const uint8_t* at, int16_t* Y, int16_t* Cb, int16_t* Cr) const {
        const _zelBool rec601 = f_.matrixSelector != 0 ? 1 : 0;
        const uint8_t bits = f_.bitDepth;
        if (kind_ == Component::Uchar) {
            RGBTOYUV(at, index_, Y, Cb, Cr, rec601, bits, filter_);
            return;
        }
        uint16_t words[8];
        std::memcpy(words, at, sizeof words);  // source lines need not be 2-byte aligned
        if (kind_ == Component::S214) {
            RGBS214TOYUV(words, index_, Y, Cb, Cr, rec601, bits, filter_);
            return;
        }
        // Only the planar path clears the low 6 bits; the macroblock path converts the words
        // unchanged.
        if (kind_ == Component::Ushort106 && planar_) {
            for (uint16_t& w : words) w &= 0xFFC0;
        }
        RGBTOYUV(words, index_, Y, Cb, Cr, rec601, bits, filter_);
    }

    const Formatter& f_;
    Component kind_;
    bool planar_;
    bool filter_;
    const signed char* index_;
    bool first_ = true;
    int32_t prevCb_ = 0, prevCr_ = 0;
};

// The pitch falls back to width x pixel bytes when srcRowBytes is 0, and width - 1 is passed as
// the last valid pixel. The 10.6 kind alone reports that it does not honour the skip shift.
int32_t RGBMacroblockRow(CDCTInputFormatter& f, Component kind, uint8_t* src, uint8_t* dst, unsigned long nMB,
                         InPutFormattingStruct* opts) {
    const int32_t status = Checks422(f, src, dst, 4);
    if (status != kFmtSuccess) return status;
    RGBPairSource source(f, kind, false);
    const uint64_t pitch = f.srcRowBytes != 0 ? f.srcRowBytes : uint64_t(f.width) * source.PixelBytes();
    const bool honoursSkip = kind != Component::Ushort106;
    // Block layouts 2 and 8 give four-block macroblocks 512 bytes apart, as
    // the SIMD classes write them: a row of them fits nMB x 512 bytes.
    return MacroblockRow422(f, source, ImageLines{src}, dst, nMB, opts, pitch, FieldOffset(f, pitch),
                            MacroblockShift(f, opts, honoursSkip), uint64_t(f.width) - 1, LayoutShape(f));
}

// Same checks, pitch and edge as the macroblock path, but with the planar shift and no layout
// shape.
int32_t RGBPlanarLines(CDCTInputFormatter& f, Component kind, uint8_t* src, uint8_t* dst, unsigned long firstLine,
                       unsigned long endLine, InPutFormattingStruct* opts) {
    const int32_t status = Checks422(f, src, dst);
    if (status != kFmtSuccess) return status;
    RGBPairSource source(f, kind, true);
    const uint64_t pitch = f.srcRowBytes != 0 ? f.srcRowBytes : uint64_t(f.width) * source.PixelBytes();
    return PlanarLines422(f, source, ImageLines{src}, dst, firstLine, endLine, pitch, FieldOffset(f, pitch),
                          PlanarShift(f, opts), uint64_t(f.width) - 1);
}

}  // namespace

// Maps 2.14 to 16 bits with rounding and clamps to 0..65535. Example: 8192 (0.5) gives (8192 x
// 65535 + 8192) >> 14 = 32768, and every negative code gives 0.
uint16_t S214ComponentTo16(int16_t c) {
    const int64_t t = (int64_t(c) * 65535 + 8192) >> 14;
    return uint16_t(t < 0 ? 0 : t > 65535 ? 65535 : t);
}

void RGBTOYUV(const uint16_t* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr,
              _zelBool rec601, uint8_t bits, bool bothChroma) {
    ConvertPair(px, index, Y, Cb, Cr, rec601, bits, bothChroma, [bits](uint16_t c) { return Reduce16(c, bits); });
}

// 8-bit components are rounded from 8 bits to the target depth.
void RGBTOYUV(const uint8_t* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr, _zelBool rec601,
              uint8_t bits, bool bothChroma) {
    ConvertPair(px, index, Y, Cb, Cr, rec601, bits, bothChroma,
                [bits](uint8_t c) { return RoundToBits(c, 8, bits); });
}

// Signed 2.14 words are first widened to 16 bits, then reduced like 16-bit components.
void RGBS214TOYUV(const uint16_t* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr,
                  _zelBool rec601, uint8_t bits, bool bothChroma) {
    ConvertPair(px, index, Y, Cb, Cr, rec601, bits, bothChroma,
                [bits](uint16_t c) { return Reduce16(S214ComponentTo16(int16_t(c)), bits); });
}

// Expands to both extract entry points of one class, bound to its component kind.
#define VOG_RGB_INPUT_CLASS(Class, Kind)                                                                          \
    int32_t Class::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB, \
                                                    InPutFormattingStruct* opts) {                                \
        return RGBMacroblockRow(*this, Kind, src, dst, nMB, opts);                                                \
    }                                                                                                             \
    int32_t Class::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,      \
                                                        unsigned long endLine, InPutFormattingStruct* opts) {     \
        return RGBPlanarLines(*this, Kind, src, dst, firstLine, endLine, opts);                                   \
    }

// One expansion for each of the four component kinds.
VOG_RGB_INPUT_CLASS(CBaseDCTInputFormatter_RGB_UCHAR, Component::Uchar)
VOG_RGB_INPUT_CLASS(CBaseDCTInputFormatter_RGB_SHORT, Component::Short)
VOG_RGB_INPUT_CLASS(CBaseDCTInputFormatter_RGB_USHORT_10_6, Component::Ushort106)
VOG_RGB_INPUT_CLASS(CBaseDCTInputFormatter_RGB_USHORT_2_14, Component::S214)

#undef VOG_RGB_INPUT_CLASS

}  // namespace vog
