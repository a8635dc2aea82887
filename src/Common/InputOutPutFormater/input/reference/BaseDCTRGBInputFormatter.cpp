/*
 * Codes RGB pixels of four layouts as three full-resolution components, each brought to the coded
 * depth by Reduce, clamped to the luma limits and level-shifted. LayoutOf finds where R, G and B
 * lie in a pixel from the component order. The macroblock walk then visits each of a macroblock
 * row's sixteen lines and fills every macroblock's sixteen columns from that line.
 */
#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"

namespace vog {

using namespace inputwalk;

namespace {

// Components per pixel and the places of R, G, B within a pixel.
struct PixelLayout {
    unsigned components;
    unsigned r, g, b;
};

// An unknown order returns false and leaves *out unwritten.
bool LayoutOf(uint32_t order, PixelLayout* out) {
    switch (order) {
        case 4: *out = {4, 1, 2, 3}; return true;
        case 8: *out = {4, 2, 1, 0}; return true;
        case 64: *out = {3, 0, 1, 2}; return true;
        case 128: *out = {3, 2, 1, 0}; return true;
        default: return false;
    }
}

}  // namespace

int32_t CBaseDCTRGBInputFormatter::Reduce(uint16_t c) const {
    const unsigned b = bitDepth;
    switch (component_) {
        case Component::Uchar:
            return RoundToBits(c, 8, b);
        // At b = 10 full scale is 1020: 65535 gives 1020, and 32768 gives exactly 510.5, which the
        // shift takes down to 510.
        case Component::Short:
            // 255 x 2^(b - 8) full scale at every coded depth (10-bit codes
            // at 12-bit coding would code the picture two bits too dark).
            return int32_t((int64_t(c) * (int64_t(255) << (b - 8)) + 32768) >> 16);
        case Component::Ushort106:
            // Masking with 0xFFC0 drops the six low bits, so only the top ten take part in the
            // rounding.
            return RoundToBits(c & 0xFFC0u, 16, b);
        default:
            return RoundToBits(S214ComponentTo16(int16_t(c)), 16, b);
    }
}

int32_t CBaseDCTRGBInputFormatter::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long,
                                                                    unsigned long nMB, InPutFormattingStruct* opts) {
    // An unknown order answers before samplesPerPixel is set; the sampling and depth checks come
    // after it, so they may fail with samplesPerPixel already written.
    int32_t status = CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    PixelLayout layout;
    if (!LayoutOf(componentOrder, &layout)) return kFmtOrderNotProvided;
    samplesPerPixel = uint8_t(layout.components);
    if ((samplingMode != 2 && samplingMode != 4) || !DepthServed(*this) || width < 1) return kFmtNotProvided;

    const std::size_t compBytes = component_ == Component::Uchar ? 1 : 2;
    const std::size_t pixelBytes = layout.components * compBytes;
    // A zero srcRowBytes means packed lines: for example 1920 pixels of four 16-bit components
    // give 1920 x 8 = 15360 bytes.
    const uint64_t rowPitch = srcRowBytes != 0 ? srcRowBytes : uint64_t(width) * pixelBytes;
    const int32_t shift = LevelShift(*this);  // always applied
    const unsigned place[3] = {layout.r, layout.g, layout.b};
    const uint64_t lastPixel = uint64_t(width) - 1;

    return WalkMacroblockRow(
        *this, opts, dst, nMB, kMB444Bytes, shift - 1, rowPitch, FieldOffset(*this, rowPitch),
        [&](const LineOffset& off, unsigned y) {
            const uint8_t* line = src + off.lines + off.field;
            const unsigned half = y / 8, row = y % 8;
            for (unsigned long k = 0; k < nMB; ++k) {
                uint8_t* mb = dst + std::size_t(k) * kMB444Bytes;
                for (unsigned i = 0; i < 16; ++i) {
                    // Columns past the picture repeat its last column.
                    const uint64_t x = std::min<uint64_t>(uint64_t(k) * 16 + i, lastPixel);
                    const uint8_t* px = line + x * pixelBytes;
                    for (unsigned c = 0; c < 3; ++c) {
                        const uint8_t* at = px + place[c] * compBytes;
                        const uint16_t raw = compBytes == 1 ? *at : LoadU16(at);
                        const int entry = 8 + 4 * int(c) + 2 * int(half) + int(i / 8);
                        Store(BlockRow(mb, *this, entry, row) + 2 * (i % 8), ClampLuma(*this, Reduce(raw)) - shift);
                    }
                }
            }
        });
}

int32_t CBaseDCTRGBInputFormatter::ExtractPlanarDataFromInterleavedData(uint8_t*, uint8_t*, unsigned long,
                                                                        unsigned long, InPutFormattingStruct*) {
    return kFmtOrderNotProvided;
}

}  // namespace vog
