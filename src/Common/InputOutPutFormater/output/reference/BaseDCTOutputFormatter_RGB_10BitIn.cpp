/*
 * Converts planar lines of 16-bit words holding 10-bit codes to interleaved four-component RGB
 * rows for each layout L. Planar10ToRgb checks state and buffers and places rows through
 * outwalk::PlacePlanarRows. It then runs Line422 for sampling mode 1, or Line420 for mode 256, on
 * each row. Both read samples through Code and write through PixelWriter, which drops pixels past
 * the row's end. Layouts with kSixteenBitPlanar keep exact doubled-chroma arithmetic on the 16-bit
 * scale; the others work on 10-bit codes.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB_10BitIn.h"

#include <algorithm>

#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"

namespace vog {

using namespace rgbout;

namespace {

// Word i of a plane line: the 16-bit scale keeps only the 10-bit code, the
// other layouts read the word as signed.
template <class L>
int32_t Code(const uint8_t* line, std::size_t i) {
    // The 16-bit-scale layout keeps the low ten bits, so 0x43AC gives 940 (0x3AC); the other
    // layouts keep the whole word as signed, so 0xFFFF reads -1.
    const uint16_t w = Load16(line + 2 * i);
    if (L::kSixteenBitPlanar) return w & 0x3FF;
    return int16_t(w);
}

// Writes one row's pixels at 4 x kBytes bytes each, with alpha always 0; pixels at or past
// `pixels` are dropped, so the row never overruns.
template <class L>
struct PixelWriter {
    uint8_t* row;
    const unsigned* pos;  // R G B A of a pixel
    S214Levels lv;
    std::size_t pixels;   // pixels the row holds

    void Code10(std::size_t x, const Rgb& c) const {
        if (x >= pixels) return;
        uint8_t* px = row + x * 4u * L::kBytes;
        L::Put(px + pos[0] * L::kBytes, L::FromCode10(c.r, lv));
        L::Put(px + pos[1] * L::kBytes, L::FromCode10(c.g, lv));
        L::Put(px + pos[2] * L::kBytes, L::FromCode10(c.b, lv));
        L::Put(px + pos[3] * L::kBytes, 0);
    }
    void Sixteen(std::size_t x, int64_t r, int64_t g, int64_t b) const {
        if (x >= pixels) return;
        uint8_t* px = row + x * 4u * L::kBytes;
        // The 14 fractional bits round to nearest: 1000 x 16384 + 8191 gives 1000, and + 8192
        // gives 1001; results clamp to 0..65535.
        L::Put(px + pos[0] * L::kBytes, uint16_t(Clamp(FloorShift(r + 8192, 14), 0, 65535)));
        L::Put(px + pos[1] * L::kBytes, uint16_t(Clamp(FloorShift(g + 8192, 14), 0, 65535)));
        L::Put(px + pos[2] * L::kBytes, uint16_t(Clamp(FloorShift(b + 8192, 14), 0, 65535)));
        L::Put(px + pos[3] * L::kBytes, 0);
    }
};

// 16-bit-scale pixel with chroma given doubled (sum of two 16-bit values),
// so the mean of two chroma samples stays exact.
template <class L>
void SixteenBitPixel(const PixelWriter<L>& w, std::size_t x, int64_t y16, int64_t cb2, int64_t cr2,
                     const YCbCrToRgbCoefficients& k) {
    // Luma gets 14 fractional bits, and chroma is centred at 65536 (twice 32768); being even, its
    // coefficient products halve exactly.
    const int64_t Y = 16384 * y16;
    const int64_t cb = cb2 - 65536, cr = cr2 - 65536;  // both even
    w.Sixteen(x, Y + k.kR * cr / 2, Y - k.kGb * cb / 2 - k.kGr * cr / 2, Y + k.kB * cb / 2);
}

// One 4:2:2 line; chroma is not interpolated across a macroblock width.
template <class L>
void Line422(const PixelWriter<L>& w, const uint8_t* Y, const uint8_t* Cb, const uint8_t* Cr, std::size_t W,
             const YCbCrToRgbCoefficients& k) {
    for (std::size_t j = 0; j < W / 2; ++j) {
        // Pairs 7, 15, 23 and so on end a 16-pixel block and, like the line's last pair, use their
        // own chroma; pair 6 averages with pair 7, but pair 7 does not reach pair 8.
        const bool own = j % 8 == 7 || j + 1 == W / 2;
        const std::size_t n = own ? j : j + 1;
        const int32_t y0 = Code<L>(Y, 2 * j), y1 = Code<L>(Y, 2 * j + 1);
        const int32_t cb0 = Code<L>(Cb, j), cr0 = Code<L>(Cr, j);
        const int32_t cbn = Code<L>(Cb, n), crn = Code<L>(Cr, n);
        if (L::kSixteenBitPlanar) {
            // 10-bit codes reach the 16-bit scale by a six-bit shift (940 gives 60160). Chroma
            // shifts by seven for its doubled form, and the sum of two codes shifted by six is the
            // doubled mean.
            SixteenBitPixel(w, 2 * j, int64_t(y0) << 6, int64_t(cb0) << 7, int64_t(cr0) << 7, k);
            SixteenBitPixel(w, 2 * j + 1, int64_t(y1) << 6, int64_t(cb0 + cbn) << 6, int64_t(cr0 + crn) << 6, k);
        } else {
            w.Code10(2 * j, ConvertCode10(y0, cb0, cr0, k));
            // The mean adds the layout's rounding term and divides by two, truncating toward zero.
            w.Code10(2 * j + 1, ConvertCode10(y1, (cb0 + cbn + L::kPlanarMeanRounding) / 2,
                                              (cr0 + crn + L::kPlanarMeanRounding) / 2, k));
        }
    }
}

// One 4:2:0 row: chroma lines a and b averaged vertically (the same line for
// none), then every second pixel takes the mean of its neighbours' chroma.
template <class L>
void Line420(const PixelWriter<L>& w, const uint8_t* Y, const uint8_t* cbA, const uint8_t* cbB, const uint8_t* crA,
             const uint8_t* crB, std::size_t W) {
    // This path always uses the 709 coefficients; the last pair takes its own chroma as its
    // neighbour.
    const YCbCrToRgbCoefficients& k = kRgbCoefficients709;
    const std::size_t pairs = W / 2;
    if (L::kSixteenBitPlanar) {
        // Chroma at the 16-bit scale is (a + b) x 32; doubled, (a + b) x 64.
        auto cb2 = [&](std::size_t j) { return int64_t(Code<L>(cbA, j) + Code<L>(cbB, j)) << 6; };
        auto cr2 = [&](std::size_t j) { return int64_t(Code<L>(crA, j) + Code<L>(crB, j)) << 6; };
        for (std::size_t j = 0; j < pairs; ++j) {
            const std::size_t n = j + 1 < pairs ? j + 1 : j;
            SixteenBitPixel(w, 2 * j, int64_t(Code<L>(Y, 2 * j)) << 6, cb2(j), cr2(j), k);
            // Every doubled value is a multiple of 64, so halving the sum of two stays exact.
            SixteenBitPixel(w, 2 * j + 1, int64_t(Code<L>(Y, 2 * j + 1)) << 6, (cb2(j) + cb2(n)) / 2,
                            (cr2(j) + cr2(n)) / 2, k);
        }
        return;
    }
    const bool eightBit = L::kBytes == 1;
    // Reduces a 10-bit code to 8 bits with rounding, clamped to 1..255, so 940 gives 235.
    auto reduce = [](int64_t c) { return int64_t(Clamp(FloorShift(c + 2, 2), 1, 255)); };
    // Both layouts then share one scale. Luma 940 becomes 3760 either way (235 x 16 or 940 x 4),
    // and chroma 512 becomes 0 (128 x 64 - 8192 or 512 x 16 - 8192).
    auto lumaScaled = [&](int64_t y) { return eightBit ? 16 * reduce(y) : 4 * y; };
    auto chromaScaled = [&](int64_t c) { return eightBit ? 64 * reduce(c) - 8192 : 16 * c - 8192; };
    struct Products {
        int64_t r, g, b;
    };
    auto products = [&](std::size_t j) {
        // Chroma lines a and b are averaged with halves rounding up, then scaled, and each
        // coefficient product drops 16 bits.
        const int64_t cb = chromaScaled(FloorShift(int64_t(Code<L>(cbA, j)) + Code<L>(cbB, j) + 1, 1));
        const int64_t cr = chromaScaled(FloorShift(int64_t(Code<L>(crA, j)) + Code<L>(crB, j) + 1, 1));
        return Products{FloorShift(k.kR * cr, 16), FloorShift(k.kGb * cb + k.kGr * cr, 16), FloorShift(k.kB * cb, 16)};
    };
    auto pixel = [&](std::size_t x, int64_t y, const Products& p) {
        const int64_t Ys = lumaScaled(y);
        // Two more bits come off to give a 10-bit code clamped to 0..1023; luma 3760 with zero
        // chroma gives 940. The odd pixel uses the rounded mean of its pair's and the neighbour
        // pair's products.
        w.Code10(x, Rgb{Clamp(FloorShift(Ys + p.r, 2), 0, 1023), Clamp(FloorShift(Ys - p.g, 2), 0, 1023),
                        Clamp(FloorShift(Ys + p.b, 2), 0, 1023)});
    };
    for (std::size_t j = 0; j < pairs; ++j) {
        const std::size_t n = j + 1 < pairs ? j + 1 : j;
        const Products p0 = products(j), p1 = products(n);
        pixel(2 * j, Code<L>(Y, 2 * j), p0);
        pixel(2 * j + 1, Code<L>(Y, 2 * j + 1),
              Products{FloorShift(p0.r + p1.r + 1, 1), FloorShift(p0.g + p1.g + 1, 1), FloorShift(p0.b + p1.b + 1, 1)});
    }
}

template <class L>
int32_t Planar10ToRgb(CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* dst,
                      unsigned long firstLine, unsigned long lineCount, const OutPutFormattingStruct* opts) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;

    const std::size_t W = f.width;
    const std::size_t pixelBytes = 4u * L::kBytes;
    // Row bytes of 0 mean packed rows of W pixels; the pitch member records the value, and a
    // failed placement resets it to the packed length.
    const std::size_t P = f.dstRowBytes != 0 ? f.dstRowBytes : W * pixelBytes;
    f.pitch = uint32_t(P);

    // A call of at most one line is a frame; the configured structure stays.
    const outwalk::PlanarPlacement place = outwalk::PlacePlanarRows(
        dst, f.pictureStructure, lineCount, firstLine, P, uint64_t(f.lines / 2) * P + f.interFieldGap);
    if (place.status != kFmtSuccess) {
        f.pitch = uint32_t(W * pixelBytes);
        return place.status;
    }
    // Placement runs first, so other sampling modes still pass its checks and then return success
    // with no output; an odd width is refused only after placement.
    if (f.samplingMode != 1 && f.samplingMode != 256) return kFmtSuccess;
    if (W & 1) return kFmtOddWidth;

    // Each table gives the positions of R, G, B and A; kArgb puts alpha first, and any order not
    // named below uses it.
    static const unsigned kArgb[4] = {1, 2, 3, 0};  // R G B A
    static const unsigned kBgra[4] = {2, 1, 0, 3};
    static const unsigned kRgba[4] = {0, 1, 2, 3};
    static const unsigned kAbgr[4] = {3, 2, 1, 0};
    const unsigned* pos = f.componentOrder == DF_ORDER_BGRA       ? kBgra
                          : f.componentOrder == DF_ORDER_4COMP_C ? kRgba
                          : f.componentOrder == DF_ORDER_4COMP_D ? kAbgr
                                                                 : kArgb;
    const S214Levels lv = LevelsOf(f);
    const std::size_t C = W / 2;
    // A row never runs into the next one, whatever the row bytes.
    const std::size_t pixels = std::min(W, (f.dstRowBytes != 0 ? f.dstRowBytes : P) / pixelBytes);

    if (f.samplingMode == 1) {
        const YCbCrToRgbCoefficients& k = RgbCoefficients(f.matrixSelector != 0);
        for (unsigned long i = 0; i < lineCount; ++i) {
            Line422(PixelWriter<L>{place.Row(i), pos, lv, pixels}, y + 2 * i * W, cb + 2 * i * C, cr + 2 * i * C, W, k);
        }
        return kFmtSuccess;
    }

    // Mode 256 needs the options record for its row spacing and chroma phase.
    if (opts == nullptr) return kFmtNullBuffer;
    const std::size_t rowBytes = f.dstRowBytes != 0 ? f.dstRowBytes : P;
    const std::size_t rowStride = std::size_t(opts->rowSpacing) * rowBytes;
    const long n = long(lineCount);
    // An odd last line is dropped, and output rows lie rowSpacing rows apart.
    const long rows = 2 * (n / 2);
    // Chroma lines beyond the call's own are not read: a row whose partner
    // line is missing takes its own line, as at the picture's edge.
    for (long r = 0; r < rows; ++r) {
        long a, b;
        // Even phase: even rows take their own chroma line. Odd rows average lines r-1 and r+1, or
        // use r-1 alone at the picture bottom or when r+1 runs past the call; with n 4, row 1 uses
        // 0 and 2, and row 3 uses 2 alone. Odd phase: odd rows take line r-1, row 0 takes itself
        // alone, and later even rows average r-2 and r.
        if (opts->chromaOnOddRows == 0) {
            if (r % 2 == 0) {
                a = b = r;
            } else {
                const bool edge = (opts->atPictureBottom != 0 && r == rows - 1) || r + 1 >= n;
                a = r - 1, b = edge ? r - 1 : r + 1;
            }
        } else {
            if (r % 2 == 1) {
                a = b = r - 1;
            } else {
                const bool edge = (opts->atPictureTop != 0 && r == 0) || r < 2;
                a = edge ? r : r - 2, b = r;
            }
        }
        const uint8_t* Y = y + 2 * (2 * std::size_t(r)) * W;
        Line420(PixelWriter<L>{dst + std::size_t(r) * rowStride, pos, lv, pixels}, Y, cb + 2 * std::size_t(a) * C,
                cb + 2 * std::size_t(b) * C, cr + 2 * std::size_t(a) * C, cr + 2 * std::size_t(b) * C, W);
    }
    return kFmtSuccess;
}

}  // namespace

template <class Base, class L>
int32_t RgbPlanar10BitIn<Base, L>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr,
                                                                        uint8_t* dst, unsigned long firstLine,
                                                                        unsigned long lineCount,
                                                                        OutPutFormattingStruct* opts) {
    return Planar10ToRgb<L>(*this, y, cb, cr, dst, firstLine, lineCount, opts);
}

template class RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_SHORT, RgbShortLayout>;
template class RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_UCHAR, RgbUcharLayout>;
template class RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_USHORT_10_6, RgbUshort10_6Layout>;
template class RgbPlanar10BitIn<BaseOutputFormatter_RGB_USHORT_2_14, RgbUshort2_14Layout>;

}  // namespace vog
