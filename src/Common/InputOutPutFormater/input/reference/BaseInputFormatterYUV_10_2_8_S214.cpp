/*
 * Serves two 4:2:2 YCbCr sources whose samples need decoding before rounding: 10-bit samples split
 * across an 8-bit image and a plane of 2-bit remainders, and signed 2.14 fixed point. Each source
 * has a codec whose Code gives component c of a pixel pair. The split source adds SplitLines to
 * find both planes' lines and drives MacroblockRow422 and PlanarLines422 through YCbCrPairSource.
 * The 2.14 source goes through the shared YCbCrMacroblockRow and YCbCrPlanarLines.
 */
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"

namespace vog {

using namespace inputwalk;

namespace {

// A sample is 4 x its image byte plus its two bits, which sit at bits 2i
// and 2i + 1 of the pair's plane byte for the pair's component i.
struct Split10Codec {
    static constexpr std::size_t kPairBytes = 4;
    unsigned bits;
    int32_t Code(const SourceLine& l, uint64_t pair, int c, bool) const {
        // Example: image byte 128 with plane byte 0x0C gives component 1 the bits (0x0C >> 2) & 3
        // = 3, so s = 515.
        const uint32_t s = 4u * l.main[pair * kPairBytes + c] + ((l.aux[pair] >> (2 * c)) & 3u);
        return RoundToBits(s, 10, bits) & 0xFFFF;
    }
};

struct S214Codec {
    static constexpr std::size_t kPairBytes = 8;
    unsigned bits;
    // range, lumaBias and excursion are copied from the formatter when the codec is built, so one
    // set of levels serves every sample of a call.
    uint32_t range;
    uint32_t lumaBias;
    uint16_t excursion;
    int32_t Code(const SourceLine& l, uint64_t pair, int c, bool luma) const {
        const int16_t v = LoadS16(l.main + pair * kPairBytes + 2 * c);
        const uint16_t x16 = luma ? S214LumaTo16(v, range, lumaBias) : S214ChromaTo16(v, excursion);
        return RoundToBits(x16, 16, bits) & 0xFFFF;
    }
};

int32_t Limit16(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : int32_t(v); }

// The split layout's planes: image pitch P8 (row bytes, or 2 x width), the
// 2-bit plane a quarter of it, and a stored field holding both planes.
struct SplitGeometry {
    uint64_t pitch;
    uint64_t fieldOffset;
};
SplitGeometry SplitGeometryOf(const Formatter& f) {
    SplitGeometry g;
    // With no srcRowBytes the image has two bytes per pixel: 1920 pixels give 3840.
    g.pitch = f.srcRowBytes != 0 ? f.srcRowBytes : 2ull * f.width;
    // A stored field holds lines / 2 lines of both planes, then the gap: 1080 lines of pitch 3840
    // give 540 x 4800 = 2592000 bytes plus interFieldGap.
    g.fieldOffset = uint64_t(f.lines / 2u) * (g.pitch + g.pitch / 4) + f.interFieldGap;
    return g;
}
// Lines of both planes; the 2-bit plane's lines are a quarter as long.
struct SplitLines {
    const InPutFormattingStruct* opts;
    SourceLine operator()(const LineOffset& off) const {
        SourceLine line;
        line.main = opts->highBitsImage + off.lines + off.field;
        // The line offset is quartered for the 2-bit plane, while the field offset is added
        // unscaled.
        line.aux = opts->lowBitsPlane + off.lines / 4 + off.field;
        return line;
    }
};

}  // namespace

uint16_t S214LumaTo16(int16_t y, uint32_t range, uint32_t lumaBias) {
    // At y = 0 the result is lumaBias >> 6, and each 1.0 (16384) adds 16384 x range >> 6 = 256 x
    // range.
    return uint16_t(Limit16((int64_t(y) * range + lumaBias) >> 6));
}

uint16_t S214ChromaTo16(int16_t c, uint16_t excursion) {
    // 0.0 gives 65537 >> 1 = 32768; 0.5 (8192) gives (512 x excursion + 65537) >> 1 = 32768 + 256
    // x excursion, the odd 65537 taking halves upward.
    return uint16_t(Limit16((((int64_t(c) * excursion) >> 4) + 65537) >> 1));
}

int32_t CBaseInputFormatterYUV_10_2_8::ExtractMBDataFromInterleavedData(uint8_t*, uint8_t* dst, unsigned long,
                                                                        unsigned long nMB,
                                                                        InPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (opts == nullptr || opts->highBitsImage == nullptr || dst == nullptr || opts->lowBitsPlane == nullptr)
        return kFmtNullBuffer;
    // samplesPerPixel is written before the sampling, depth and width checks, so it is set even
    // when the call answers kFmtNotProvided.
    samplesPerPixel = 2;
    if (samplingMode != 1 || !DepthServed(*this) || width < 2) return kFmtNotProvided;
    const SplitGeometry g = SplitGeometryOf(*this);
    const Split10Codec codec{bitDepth};
    YCbCrPairSource<Split10Codec> source(*this, codec);
    return MacroblockRow422(*this, source, SplitLines{opts}, dst, nMB, opts, g.pitch, g.fieldOffset,
                            MacroblockShift(*this, opts, true), LastWholePairPixel(*this));
}

// The caller's row pointers locate both planes of the lines asked for; the
// source pointer (the 2-bit plane row) is only checked.
int32_t CBaseInputFormatterYUV_10_2_8::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                            unsigned long firstLine,
                                                                            unsigned long endLine,
                                                                            InPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (src == nullptr || dst == nullptr || opts == nullptr || opts->highBitsImage == nullptr ||
        opts->lowBitsPlane == nullptr)
        return kFmtNullBuffer;
    if (samplingMode != 1 || !DepthServed(*this) || width < 2) return kFmtNotProvided;
    const SplitGeometry g = SplitGeometryOf(*this);
    const Split10Codec codec{bitDepth};
    YCbCrPairSource<Split10Codec> source(*this, codec);
    return PlanarLines422(*this, source, SplitLines{opts}, dst, firstLine, endLine, g.pitch, g.fieldOffset,
                          PlanarShift(*this, opts), LastWholePairPixel(*this));
}

int32_t CBaseInputFormatterYUV_Short_2_14::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                            unsigned long, unsigned long nMB,
                                                                            InPutFormattingStruct* opts) {
    // The codec takes the levels at call time; 4 x width bytes is a line of one 16-bit luma and
    // one 16-bit chroma word per pixel.
    const S214Codec codec{bitDepth, range, lumaBias, chromaExcursion};
    return YCbCrMacroblockRow(*this, codec, src, dst, nMB, opts, 4ull * width, true);
}

int32_t CBaseInputFormatterYUV_Short_2_14::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                unsigned long firstLine,
                                                                                unsigned long endLine,
                                                                                InPutFormattingStruct* opts) {
    const S214Codec codec{bitDepth, range, lumaBias, chromaExcursion};
    return YCbCrPlanarLines(*this, codec, src, dst, firstLine, endLine, opts, 4ull * width);
}

}  // namespace vog
