/*
 * Codes interleaved 4:2:2 YCbCr lines of 8-bit, 16-bit or 32-bit float samples at the formatter's
 * bit depth. Each class builds a small codec and hands it to the shared walks YCbCrMacroblockRow
 * or YCbCrPlanarLines, which visit the lines and place the values. The codec's Code turns
 * component c of pixel pair `pair` on a source line into a coded value, and its kPairBytes is the
 * span of one pair. The byte count passed with the codec is width times the bytes per pixel: 2, 4
 * or 8.
 */
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"

namespace vog {

using namespace inputwalk;

namespace {

// Each pair spans four bytes, and component c is the byte at offset c within it; that 8-bit sample
// is rounded to `bits`.
struct UcharCodec {
    static constexpr std::size_t kPairBytes = 4;
    unsigned bits;
    int32_t Code(const SourceLine& l, uint64_t pair, int c, bool) const {
        return RoundToBits(l.main[pair * kPairBytes + c], 8, bits);
    }
};

// The macroblock path drops the six low bits before rounding to the coded
// depth; the planar path rounds from the whole word. They differ by design.
struct Ushort106Codec {
    static constexpr std::size_t kPairBytes = 8;
    unsigned bits;
    bool planar;
    int32_t Code(const SourceLine& l, uint64_t pair, int c, bool) const {
        // Component c is the 16-bit word at byte 2c of the eight-byte pair; on the macroblock path
        // x >> 6 keeps its top ten bits, so 0xFFC0 enters the rounding as 1023.
        const uint16_t x = LoadU16(l.main + pair * kPairBytes + 2 * c);
        return planar ? RoundToBits(x, 16, bits) : RoundToBits(x >> 6, 10, bits);
    }
};

struct FloatCodec {
    static constexpr std::size_t kPairBytes = 16;
    unsigned bits;
    int32_t Code(const SourceLine& l, uint64_t pair, int c, bool luma) const {
        float v;
        // A pair is four 32-bit floats; memcpy reads component c without needing the line to be
        // float-aligned.
        std::memcpy(&v, l.main + pair * kPairBytes + 4 * c, 4);
        return RoundToBits(luma ? FloatLumaTo16(v) : FloatChromaTo16(v), 16, bits);
    }
};

// trunc(v) limited to 0..65535; NaN gives 0 rather than an undefined conversion.
uint16_t Limit16(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 65535.0f) return 65535;
    return uint16_t(v);
}

}  // namespace

// The added 0.5 makes Limit16's truncation round to nearest: 0.0 gives 4096, 1.0 gives 60160.5, so
// 60160, and 0.5 gives 32128.
uint16_t FloatLumaTo16(float y) { return Limit16(y * 56064.0f + 4096.5f); }
// 0.0 gives 32768, +0.5 gives 61440 and -0.5 gives 4096, so half a unit spans 28672 codes either
// side of the midpoint.
uint16_t FloatChromaTo16(float c) { return Limit16(c * 57344.0f + 32768.5f); }

int32_t CBaseDCTInputFormatter_YUV_UCHAR::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                           unsigned long, unsigned long nMB,
                                                                           InPutFormattingStruct* opts) {
    const UcharCodec codec{bitDepth};
    // The codec carries this formatter's bitDepth as its target; 2 x width bytes is a line of
    // two-byte pixels, one luma and one chroma byte each.
    return YCbCrMacroblockRow(*this, codec, src, dst, nMB, opts, 2ull * width, true);
}

int32_t CBaseDCTInputFormatter_YUV_UCHAR::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                               unsigned long firstLine,
                                                                               unsigned long endLine,
                                                                               InPutFormattingStruct* opts) {
    const UcharCodec codec{bitDepth};
    return YCbCrPlanarLines(*this, codec, src, dst, firstLine, endLine, opts, 2ull * width);
}

int32_t CBaseDCTInputFormatter_YUV_USHORT_10_6::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                 unsigned long, unsigned long nMB,
                                                                                 InPutFormattingStruct* opts) {
    const Ushort106Codec codec{bitDepth, false};
    return YCbCrMacroblockRow(*this, codec, src, dst, nMB, opts, 4ull * width, false);
}

int32_t CBaseDCTInputFormatter_YUV_USHORT_10_6::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                     unsigned long firstLine,
                                                                                     unsigned long endLine,
                                                                                     InPutFormattingStruct* opts) {
    const Ushort106Codec codec{bitDepth, true};
    return YCbCrPlanarLines(*this, codec, src, dst, firstLine, endLine, opts, 4ull * width);
}

int32_t CBaseDCTInputFormatter_YUV_FLOAT::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                           unsigned long, unsigned long nMB,
                                                                           InPutFormattingStruct* opts) {
    const FloatCodec codec{bitDepth};
    return YCbCrMacroblockRow(*this, codec, src, dst, nMB, opts, 8ull * width, false);
}

int32_t CBaseDCTInputFormatter_YUV_FLOAT::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                               unsigned long firstLine,
                                                                               unsigned long endLine,
                                                                               InPutFormattingStruct* opts) {
    const FloatCodec codec{bitDepth};
    return YCbCrPlanarLines(*this, codec, src, dst, firstLine, endLine, opts, 8ull * width);
}

}  // namespace vog
