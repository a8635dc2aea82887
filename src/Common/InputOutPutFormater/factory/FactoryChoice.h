// The factory's choice of class, as a pure function of the request: which
// class (or creation function) serves it and which clamp variant that yields.
// Construction is a separate step (Factory.cpp).
#ifndef VOG_FORMATTER_FACTORYCHOICE_H
#define VOG_FORMATTER_FACTORYCHOICE_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "sdk/types/DF_Types.h"

namespace vog {

// Every product of the factory, named as the factory's tables name them: the
// class it constructs itself, or the creation function it calls.
#define VOG_FACTORY_PRODUCTS(X) \
    /* 8-bit inverse transforms. */ \
    X(CBaseIDCT_8Bit_FullRes_IEEE) \
    X(CBaseIDCT_8Bit_Half_QuartRes_IEEE) \
    X(COptIDCT_8Bit_FullRes_IEEE) \
    X(COptIDCT_8Bit_Half_QuartRes_IEEE) \
    /* Resamplers. */ \
    X(CBaseQualityPolyLine) \
    X(CBaseDraftPolyLine) \
    X(COptQualityPolyLine) \
    X(COptiDraftPolyLine) \
    /* Input formatters, RGB-coded streams. */ \
    X(COptDCTInputFormatter_YUV444_USHORT_2_14) \
    X(COptDCTRGBInputFormatter_RGB_UCHAR) \
    X(COptDCTRGBInputFormatter_RGB_USHORT_10_6) \
    X(COptDCTRGBInputFormatter_RGB_USHORT_2_14) \
    X(COPtDCTRGBInputFormatter_RGB_SHORT) \
    X(COptDCTRGBInputFormatter_RGB_USHORT_12_4) \
    X(CBaseDCTRGBInputFormatter_RGB_UCHAR) \
    X(CBaseDCTRGBInputFormatter_RGB_USHORT_10_6) \
    X(CBaseDCTRGBInputFormatter_RGB_USHORT_2_14) \
    X(CBaseDCTRGBInputFormatter_RGB_SHORT) \
    /* Input formatters, YCbCr-coded streams (YCbCr and RGB sources). */ \
    X(COptDCTInputFormatter_YUV_UCHAR) \
    X(COptDCTInputFormatter_YUV_USHORT_10_6) \
    X(COptDCTInputFormatter_YUV_USHORT_12_4) \
    X(COptInputFormatter_YUV_USHORT_2_14) \
    X(COptInputFormatter_YUV_10Bit_2_8) \
    X(COptDCTInputFormatter_YUV_FLOAT) \
    X(COptDCTInputFormatter_YUV_V210) \
    X(CBaseDCTInputFormatter_YUV_UCHAR) \
    X(CBaseDCTInputFormatter_YUV_USHORT_10_6) \
    X(CBaseInputFormatterYUV_Short_2_14) \
    X(CBaseInputFormatterYUV_10_2_8) \
    X(CBaseDCTInputFormatter_YUV_FLOAT) \
    X(CBaseInputFormatterYUV_V210) \
    X(COptDCTInputFormatter_RGB_UCHAR) \
    X(COptDCTInputFormatter_RGB_USHORT_10_6) \
    X(COptDCTInputFormatter_RGB_USHORT_2_14) \
    X(COptDCTInputFormatter_RGB_SHORT) \
    X(CBaseDCTInputFormatter_RGB_UCHAR) \
    X(CBaseDCTInputFormatter_RGB_USHORT_10_6) \
    X(CBaseDCTInputFormatter_RGB_USHORT_2_14) \
    X(CBaseDCTInputFormatter_RGB_SHORT) \
    /* Output formatters, RGB-coded streams into RGB buffers. */ \
    X(CBaseDCTRGBOutputFormatter_RGB_UCHAR) \
    X(CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6) \
    X(CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14) \
    X(CBaseDCTRGBOutputFormatter_RGB_SHORT) \
    X(createOptDCTOutputFormatter_YUV444_USHORT_2_14) \
    X(createOptDCTRGBOutputFormatter_RGB_UCHAR) \
    X(createOptDCTRGBOutputFormatter_RGB_USHORT_10_6) \
    X(createOptDCTRGBOutputFormatter_RGB_USHORT_2_14) \
    X(createOptDCTRGBOutputFormatter_RGB_SHORT) \
    X(createOptDCTRGBOutputFormatter_RGB_USHORT_12_4) \
    /* Output formatters, RGB-coded streams into YCbCr buffers. */ \
    X(CBaseDCTRGBOutputFormatter_YUV_UCHAR) \
    X(CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6) \
    X(CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14) \
    X(CBaseDCTRGBOutputFormatter_YUV_FLOAT) \
    X(CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8) \
    X(CBaseDCTRGBOutputFormatter_YUV_V210) \
    X(createOptDCTRGBOutputFormatter_YUV_UCHAR) \
    X(createOptDCTRGBOutputFormatter_YUV_USHORT_10_6) \
    X(createOptDCTRGBOutputFormatter_YUV_USHORT_2_14) \
    X(COptDCTRGBOutputFormatter_YUV_FLOAT) \
    X(createOptDCTRGBOutputFormatter_YUV_10Bit_2_8) \
    X(createOptDCTRGBOutputFormatter_YUV_V210) \
    /* Output formatters, YCbCr-coded streams, macroblock path. */ \
    X(CBaseDCTOutputFormatter_YUV_UCHAR) \
    X(CBaseDCTOutputFormatterYUV_USHORT_10_6) \
    X(CBaseDCTOutputFormatterYUV_USHORT_2_14) \
    X(CBaseOutputFormatter_YUV_10Bit_2_8) \
    X(CBaseDCTOutputFormatterYUV_FLOAT) \
    X(CBaseDCTOutputFormatterYUV_V210) \
    X(createOptDCTOutputFormatter_YUV_UCHAR) \
    X(createOptDCTOutputFormatterYUV_USHORT_10_6) \
    X(createOptDCTOutputFormatterYUV_USHORT_12_4) \
    X(createOptDCTOutputFormatterYUV_USHORT_2_14) \
    X(createOptOutputFormatter_YUV_10Bit_2_8) \
    X(COptDCTOutputFormatter_YUV_FLOAT) \
    X(createOptDCTOutputFormatterYUV_V210) \
    X(CBaseDCTOutputFormatter_RGB_UCHAR) \
    X(CBaseDCTOutputFormatter_RGB_USHORT_10_6) \
    X(BaseOutputFormatter_RGB_USHORT_2_14) \
    X(CBaseDCTOutputFormatter_RGB_SHORT) \
    X(createOptDCTOutputFormatter_RGB_UCHAR) \
    X(createOptDCTOutputFormatter_RGB_USHORT_10_6) \
    X(createOptOutputFormatter_RGB_USHORT_2_14) \
    X(createOptDCTOutputFormatter_RGB_SHORT) \
    /* Output formatters from the quality resampler's 16-bit planar lines. */ \
    X(CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn) \
    X(CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn) \
    X(CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn) \
    X(CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn) \
    X(CBaseDCTOutputFormatterYUV_FLOAT_10BitIn) \
    X(CBaseDCTOutputFormatterYUV_V210_10BitIn) \
    X(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn) \
    X(createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn) \
    X(createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn) \
    X(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn) \
    X(COptDCTOutputFormatter_YUV_FLOAT_10BitIn) \
    X(createOptDCTOutputFormatterYUV_V210_10BitIn) \
    X(CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn) \
    X(CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn) \
    X(BaseOutputFormatter_RGB_USHORT_2_14_10BitIn) \
    X(CBaseDCTOutputFormatter_RGB_SHORT_10BitIn) \
    X(createOptDCTOutputFormatter_RGB_UCHAR_10BitIn) \
    X(createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn) \
    X(createOptOutputFormatter_RGB_USHORT_2_14_10BitIn) \
    X(createOptDCTOutputFormatter_RGB_SHORT_10BitIn)

enum class FactoryProduct : uint16_t {
    None = 0,
#define VOG_FACTORY_ENUM(name) name,
    VOG_FACTORY_PRODUCTS(VOG_FACTORY_ENUM)
#undef VOG_FACTORY_ENUM
};

// Which variant of its family a product is.
enum class ClampVariant : uint8_t {
    NotApplicable,  // a class without clamp variants
    Clip0,          // ClippingControl 0 (no clamp)
    Clip30,         // ClippingControl 30 (clamp, SSE2)
    Clip40,         // ClippingControl 40 (clamp, SSE4.1)
    FlagOff,        // clamp-flag class, flag false
    FlagOn,         // clamp-flag class, flag true
};

struct FactoryChoice {
    FactoryProduct product = FactoryProduct::None;  // None: the request answers null
    ClampVariant clamp = ClampVariant::NotApplicable;
    int level = 0;      // SIMD level handed to a creation function
    bool clip = false;  // clip argument handed to a creation function

    bool IsNull() const { return product == FactoryProduct::None; }
};

// Text of a product (its name); "None" for None.
const char* FactoryProductName(FactoryProduct product);

// The choices. `baseline` and `compressedRGB` are the factory's two switches.
FactoryChoice ChooseInverseDCT8Bit(bool baseline, uint32_t resolution);
FactoryChoice ChooseResampler(bool baseline, uint32_t resolution);
FactoryChoice ChooseInputFormatter(bool baseline, bool compressedRGB, uint32_t componentType, uint32_t colorSpace,
                                   ColorVolume volume);
FactoryChoice ChooseOutputFormatter(bool baseline, bool compressedRGB, uint32_t componentType, uint32_t resolution,
                                    bool resample, uint32_t colorSpace, ColorVolume volume, int level);

}  // namespace vog

#endif
