/*
 * Defines the 16.16 YCbCr-to-RGB matrix table and the four pixel-pair converters. Each converter
 * hands its client layout to one template, ConvertPair, which turns two 14-bit luma samples and
 * their chroma into two four-component pixels. Only the signed 2.14 variant takes black and white
 * levels from its caller; the others pass zero levels, which their layouts ignore.
 */
#include "Common/InputOutPutFormater/output/common/RGBOutputArithmetic.h"

namespace vog {

using namespace rgbout;

// m0 m1 m2 / m3 m4 m5 / m6 m7 m8; luma weight 1.0 with no black offset.
const int32_t YUVToRGBCoefficientMatrix[kYUVToRGBMatrixCount][9] = {
    {65536, 0, 117504, 65536, 13954, 34903, 65536, 138453, 0},  // BT.709, 255/224 chroma
    {65536, 0, 100904, 65536, 12004, 29996, 65536, 118896, 0},  // BT.709, 219/224
    {65536, 0, 104597, 65536, 25675, 53279, 65536, 132201, 0},  // BT.601, 255/224
    {65536, 0, 104597, 65536, 25675, 53279, 65536, 132201, 0},  // BT.601, 255/224
    {65536, 0, 104448, 65536, 24759, 53109, 65536, 132798, 0},  // FCC, 255/224
    {65536, 0, 104597, 65536, 25675, 53279, 65536, 132201, 0},  // BT.601, 255/224
    {65536, 0, 104597, 65536, 25675, 53279, 65536, 132201, 0},  // BT.601, 255/224
    {65536, 0, 117579, 65536, 16907, 35559, 65536, 136230, 0},  // SMPTE 240M, 255/224
    {65536, 0, 89832, 65536, 22048, 45756, 65536, 113536, 0},   // BT.601, 219/224
};

namespace {

// L is a layout from RGBOutputArithmetic.h: FromCode10 encodes each component, Put writes it, and
// kBytes scales the positions in `order`, so pixel i's components land at samples 4i +
// order[0..3].
template <class L>
void ConvertPair(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                 const unsigned short* cr, unsigned char step, _zelBool rec601, const S214Levels& lv) {
    const YCbCrToRgbCoefficients& k = RgbCoefficients(rec601 != 0);
    // Dropping the four low bits of a 14-bit sample gives the 10-bit code that ConvertCode10
    // expects.
    const int32_t cb0 = cb[0] >> 4, cr0 = cr[0] >> 4;
    const Rgb first = ConvertCode10(y[0] >> 4, cb0, cr0, k);
    // The second pixel takes the rounded mean of this chroma and the chroma `step` samples on, so
    // codes 500 and 503 give (1003 + 1) >> 1 = 502.
    const Rgb second = ConvertCode10(y[1] >> 4, (cb0 + (cb[step] >> 4) + 1) >> 1, (cr0 + (cr[step] >> 4) + 1) >> 1, k);
    uint8_t* o = static_cast<uint8_t*>(out);
    const Rgb* px[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        const unsigned base = 4u * unsigned(i);
        // Alpha is stored as a raw 0, not through the layout's encoding.
        L::Put(o + (base + order[0]) * L::kBytes, 0);
        L::Put(o + (base + order[1]) * L::kBytes, L::FromCode10(px[i]->r, lv));
        L::Put(o + (base + order[2]) * L::kBytes, L::FromCode10(px[i]->g, lv));
        L::Put(o + (base + order[3]) * L::kBytes, L::FromCode10(px[i]->b, lv));
    }
}

}  // namespace

void YUVtoRGB_SHORT(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                    const unsigned short* cr, unsigned char step, _zelBool rec601) {
    ConvertPair<RgbShortLayout>(out, order, y, cb, cr, step, rec601, S214Levels{});
}

void YUVtoRGB_USHORT_10_6(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                          const unsigned short* cr, unsigned char step, _zelBool rec601) {
    ConvertPair<RgbUshort10_6Layout>(out, order, y, cb, cr, step, rec601, S214Levels{});
}

void YUVtoRGB8(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
               const unsigned short* cr, unsigned char step, _zelBool rec601) {
    ConvertPair<RgbUcharLayout>(out, order, y, cb, cr, step, rec601, S214Levels{});
}

void YUVtoRGBA_USHORT_S214(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                           const unsigned short* cr, unsigned char step, _zelBool rec601, uint64_t scale,
                           uint64_t offset) {
    S214Levels lv;
    // Only the low 32 bits of each argument are kept, so both levels are non-negative.
    lv.scale = int64_t(scale & 0xFFFFFFFFu);
    lv.offset = int64_t(offset & 0xFFFFFFFFu);
    ConvertPair<RgbUshort2_14Layout>(out, order, y, cb, cr, step, rec601, lv);
}

}  // namespace vog
