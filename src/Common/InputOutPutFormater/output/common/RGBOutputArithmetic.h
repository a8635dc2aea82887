// Arithmetic shared by the reference RGB output formatters: the YCbCr-to-RGB
// coefficients, the clip table, the signed 2.14 encoding and the per-layout
// sample encodings (a traits type per client layout).
#ifndef VOG_FORMATTER_RGBOUTPUTARITHMETIC_H
#define VOG_FORMATTER_RGBOUTPUTARITHMETIC_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// BT.709 / BT.601 YCbCr-to-RGB coefficients times 2^14 x 219/224: luma keeps
// video levels, so RGB comes out at video levels too.
struct YCbCrToRgbCoefficients {
    int32_t kR, kGr, kGb, kB;
};
constexpr YCbCrToRgbCoefficients kRgbCoefficients709{25226, 7499, 3001, 29724};
constexpr YCbCrToRgbCoefficients kRgbCoefficients601{22458, 11439, 5512, 28384};
inline const YCbCrToRgbCoefficients& RgbCoefficients(bool rec601) {
    return rec601 ? kRgbCoefficients601 : kRgbCoefficients709;
}

// 16.16 matrices of the semi-planar RGB paths, m0..m8 (m4 and m5 subtracted).
constexpr int kYUVToRGBMatrixCount = 9;
extern const int32_t YUVToRGBCoefficientMatrix[kYUVToRGBMatrixCount][9];

namespace rgbout {

inline int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : int32_t(v); }

// Floor division by 2^n of a signed value.
inline int64_t FloorShift(int64_t v, int n) { return v >= 0 ? v >> n : -((-v + (int64_t(1) << n) - 1) >> n); }

struct Rgb {
    int32_t r, g, b;
};

// 10-bit codes to 10-bit video-level RGB.
inline Rgb ConvertCode10(int64_t y, int64_t cb, int64_t cr, const YCbCrToRgbCoefficients& k) {
    const int64_t Y = 16384 * y + 8192;
    return {Clamp(FloorShift(Y + k.kR * (cr - 512), 14), 0, 1023),
            Clamp(FloorShift(Y - k.kGr * (cr - 512) - k.kGb * (cb - 512), 14), 0, 1023),
            Clamp(FloorShift(Y + k.kB * (cb - 512), 14), 0, 1023)};
}

// 8-bit codes to 8-bit video-level RGB.
inline Rgb ConvertCode8(int64_t y, int64_t cb, int64_t cr, const YCbCrToRgbCoefficients& k) {
    const int64_t Y = 16384 * y + 8192;
    return {Clamp(FloorShift(Y + k.kR * (cr - 128), 14), 0, 255),
            Clamp(FloorShift(Y - k.kGb * (cb - 128) - k.kGr * (cr - 128), 14), 0, 255),
            Clamp(FloorShift(Y + k.kB * (cb - 128), 14), 0, 255)};
}

// Black and white of the signed 2.14 encoding, in 64 bits so that any 8-bit
// level pair is exact (the black ratio needs up to 34 bits).
struct S214Levels {
    int64_t scale = 0;   // floor(2^18 / (white - black))
    int64_t offset = 0;  // floor((black << 26) / (white - black))
};
inline S214Levels LevelsOf(const Formatter& f) {
    S214Levels lv;
    const int64_t range = int64_t(f.whiteLevel) - int64_t(f.blackLevel);
    if (range > 0) {
        lv.scale = (int64_t(1) << 18) / range;
        lv.offset = (int64_t(f.blackLevel) << 26) / range;
    }
    return lv;
}

// A 16-bit sample (10-bit code << 6, or 8-bit code << 8) as signed 2.14:
// floor((value x scale - offset) / 4096). The default levels stay well inside
// 16 bits; custom levels saturate rather than wrap.
inline uint16_t Y_HW16_To_S214(uint32_t value, const S214Levels& lv) {
    const int64_t v = FloorShift(int64_t(value) * lv.scale - lv.offset, 12);
    return uint16_t(int16_t(Clamp(v, -32768, 32767)));
}

// Unaligned little-endian access to macroblock samples and client words.
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// ----------------------------------------------------- client layouts
// Each layout says how a component value becomes a client sample.
//   FromCode10:    a converted 10-bit component (YCbCr-coded streams)
//   FromCodedRgb:  a 14-bit decoded sample of an RGB-coded stream
//   FromCode8:     an 8-bit component (8-bit planar inputs)

struct RgbShortLayout {
    static constexpr uint8_t kBytes = 2;
    static constexpr bool kChromaPrePass = true;
    static constexpr bool kSixteenBitPlanar = true;  // planar input works at the 16-bit scale
    static constexpr int kPlanarMeanRounding = 0;
    static constexpr uint16_t kCodedAlpha = 65535;
    static constexpr int32_t kCodedMixedStub = kFmtSuccess;
    static uint16_t FromCode10(int32_t v, const S214Levels&) { return uint16_t(uint32_t(v) << 6); }
    static uint16_t FromCodedRgb(uint32_t s, const S214Levels&) {
        const uint32_t t = s < 16320 ? s : 16320;  // code 1020 and above reach 65535
        return uint16_t(4 * t + (t >> 6));
    }
    static void Put(uint8_t* p, uint16_t v) { Store16(p, v); }
};

struct RgbUcharLayout {
    static constexpr uint8_t kBytes = 1;
    static constexpr bool kChromaPrePass = true;
    static constexpr bool kSixteenBitPlanar = false;
    static constexpr int kPlanarMeanRounding = 1;
    static constexpr uint16_t kCodedAlpha = 255;
    static constexpr int32_t kCodedMixedStub = kFmtSuccess;
    static uint16_t FromCode10(int32_t v, const S214Levels&) { return uint16_t(Clamp((int64_t(v) + 2) >> 2, 1, 255)); }
    static uint16_t FromCodedRgb(uint32_t s, const S214Levels& lv) { return FromCode10(int32_t((s + 8) >> 4), lv); }
    static uint16_t FromCode8(int32_t x, const S214Levels&) { return uint16_t(x); }
    static void Put(uint8_t* p, uint16_t v) { *p = uint8_t(v); }
};

// Rounded 10-bit code of a 14-bit sample; 12-bit white (16376 and above)
// would round to 1024, which the 10-bit layouts cannot hold.
inline uint32_t CodedRgbCode10(uint32_t s) {
    const uint32_t c = (s + 8) >> 4;
    return c < 1023 ? c : 1023;
}

struct RgbUshort10_6Layout {
    static constexpr uint8_t kBytes = 2;
    static constexpr bool kChromaPrePass = false;
    static constexpr bool kSixteenBitPlanar = false;
    static constexpr int kPlanarMeanRounding = 0;
    static constexpr uint16_t kCodedAlpha = 65535;
    static constexpr int32_t kCodedMixedStub = kFmtOrderNotProvided;
    static uint16_t FromCode10(int32_t v, const S214Levels&) { return uint16_t(uint32_t(v) << 6); }
    static uint16_t FromCodedRgb(uint32_t s, const S214Levels&) { return uint16_t(CodedRgbCode10(s) << 6); }
    static void Put(uint8_t* p, uint16_t v) { Store16(p, v); }
};

struct RgbUshort2_14Layout {
    static constexpr uint8_t kBytes = 2;
    static constexpr bool kChromaPrePass = true;
    static constexpr bool kSixteenBitPlanar = false;
    static constexpr int kPlanarMeanRounding = 0;
    static constexpr uint16_t kCodedAlpha = 16384;  // 1.0
    static constexpr int32_t kCodedMixedStub = kFmtOrderNotProvided;
    static uint16_t FromCode10(int32_t v, const S214Levels& lv) { return Y_HW16_To_S214(uint32_t(v) << 6, lv); }
    static uint16_t FromCodedRgb(uint32_t s, const S214Levels& lv) {
        return Y_HW16_To_S214(CodedRgbCode10(s) << 6, lv);
    }
    static uint16_t FromCode8(int32_t x, const S214Levels& lv) { return Y_HW16_To_S214(uint32_t(x) << 8, lv); }
    static void Put(uint8_t* p, uint16_t v) { Store16(p, v); }
};

}  // namespace rgbout

// Free pixel-pair converters with the macroblock arithmetic: y holds two luma
// samples, cb/cr the co-sited chroma with the next chroma `step` samples on;
// samples are 14-bit. Positions in `order`: alpha, red, green, blue.
void YUVtoRGB_SHORT(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                    const unsigned short* cr, unsigned char step, _zelBool rec601);
void YUVtoRGB_USHORT_10_6(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                          const unsigned short* cr, unsigned char step, _zelBool rec601);
void YUVtoRGB8(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
               const unsigned short* cr, unsigned char step, _zelBool rec601);
void YUVtoRGBA_USHORT_S214(void* out, const unsigned short* order, const unsigned short* y, const unsigned short* cb,
                           const unsigned short* cr, unsigned char step, _zelBool rec601, uint64_t scale,
                           uint64_t offset);

}  // namespace vog

#endif
