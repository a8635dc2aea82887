#include "Common/InputOutPutFormater/factory/Factory.h"

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/reference/BaseOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB_10BitIn.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTRGBOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_FLOAT.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_USHORT.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/COptDCTRGBOutputFormatter_RGB_SHORT.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/COptDCTRGBOutputFormatter_RGB_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/COptDCTRGBOutputFormatter_RGB_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/COptDCTRGBOutputFormatter_RGB_USHORT_12_4.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/COptDCTRGBOutputFormatter_RGB_USHORT_2_14.h"
#include "resample/DraftPolyLine.h"
#include "resample/QualityPolyLine.h"
#include "threads/CpuDetect.h"
#include "transform/IDCT_8Bit.h"

namespace vog {

Factory::Factory() : baseline_(vog::GetSimdLevel() == 0 ? 1 : 0) {}

int32_t Factory::SetBaseline(_zelBool on) {
    baseline_ = on;
    return 0;
}

int32_t Factory::SetCompressedRGB(_zelBool on) {
    compressedRGB_ = on;
    return 0;
}

CInverseDCT* Factory::NewCInverseDCT8Bit(DF_Resolution_t resolution) {
    return Construct(ChooseInverseDCT8Bit(Baseline(), resolution)).inverseDCT;
}

CDCTInputFormatter* Factory::NewCDCTInputFormatter(DF_ComponentType_t type, DF_ColorSpace_t space,
                                                   ColorVolume volume) {
    return Construct(ChooseInputFormatter(Baseline(), CompressedRGB(), type, space, volume)).input;
}

CDCTOutputFormatter* Factory::NewCDCTOutputFormatter(DF_ComponentType_t type, DF_Resolution_t resolution,
                                                     _zelBool resample, DF_ColorSpace_t space, ColorVolume volume,
                                                     int32_t level) {
    return Construct(ChooseOutputFormatter(Baseline(), CompressedRGB(), type, resolution, resample != 0, space,
                                           volume, level))
        .output;
}

CResampler* Factory::NewResampler(DF_Resolution_t resolution) {
    return Construct(ChooseResampler(Baseline(), resolution)).resampler;
}

// Each family adds its case here as it lands, e.g.
//   case FactoryProduct::createOptDCTOutputFormatter_RGB_SHORT:
//       p.output = createOptDCTOutputFormatter_RGB_SHORT(choice.level, choice.clip);
//       break;
// Allocation failures are not caught: they reach the SDK entry, which
// reports them; new releases the storage of a constructor that throws.
Factory::Product Factory::Construct(const FactoryChoice& choice) {
    Product p;
    switch (choice.product) {
        case FactoryProduct::CBaseIDCT_8Bit_FullRes_IEEE:
            p.inverseDCT = new CBaseIDCT_8Bit_FullRes_IEEE;
            break;
        case FactoryProduct::CBaseIDCT_8Bit_Half_QuartRes_IEEE:
            p.inverseDCT = new CBaseIDCT_8Bit_Half_QuartRes_IEEE;
            break;
        case FactoryProduct::COptIDCT_8Bit_FullRes_IEEE:
            p.inverseDCT = new COptIDCT_8Bit_FullRes_IEEE;
            break;
        case FactoryProduct::COptIDCT_8Bit_Half_QuartRes_IEEE:
            p.inverseDCT = new COptIDCT_8Bit_Half_QuartRes_IEEE;
            break;
        case FactoryProduct::CBaseQualityPolyLine:
            p.resampler = new CBaseQualityPolyLine;
            break;
        case FactoryProduct::CBaseDraftPolyLine:
            p.resampler = new CBaseDraftPolyLine;
            break;
        case FactoryProduct::COptQualityPolyLine:
            p.resampler = new COptQualityPolyLine;
            break;
        case FactoryProduct::COptiDraftPolyLine:
            p.resampler = new COptiDraftPolyLine;
            break;
        // Input formatters. Until a layout's SIMD class lands, its optimised
        // choice is served by the reference class (the same results).
        case FactoryProduct::CBaseDCTInputFormatter_YUV_UCHAR:
            p.input = new CBaseDCTInputFormatter_YUV_UCHAR;
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_UCHAR:
            p.input = new COptDCTInputFormatter_YUV_UCHAR;
            break;
        case FactoryProduct::CBaseDCTInputFormatter_YUV_USHORT_10_6:
            p.input = new CBaseDCTInputFormatter_YUV_USHORT_10_6;
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_USHORT_10_6:
            p.input = new COptDCTInputFormatter_YUV_USHORT_10_6;
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_USHORT_12_4:
            p.input = new COptDCTInputFormatter_YUV_USHORT_12_4;
            break;
        case FactoryProduct::CBaseDCTInputFormatter_YUV_FLOAT:
            p.input = new CBaseDCTInputFormatter_YUV_FLOAT;
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_FLOAT:
            p.input = new COptDCTInputFormatter_YUV_FLOAT;
            break;
        case FactoryProduct::CBaseInputFormatterYUV_V210:
            p.input = new CBaseInputFormatterYUV_V210;
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_V210:
            p.input = new COptDCTInputFormatter_YUV_V210;
            break;
        case FactoryProduct::CBaseInputFormatterYUV_10_2_8:
            p.input = new CBaseInputFormatterYUV_10_2_8;
            break;
        case FactoryProduct::COptInputFormatter_YUV_10Bit_2_8:
            p.input = new COptInputFormatter_YUV_10Bit_2_8;
            break;
        case FactoryProduct::CBaseInputFormatterYUV_Short_2_14:
            p.input = new CBaseInputFormatterYUV_Short_2_14;
            break;
        // The signed 2.14 SIMD classes need SSE4.1 at both levels; without it
        // the 4:2:2 layout keeps its reference class, and the 4:4:4 class
        // (which has none) refuses every call with -8.
        case FactoryProduct::COptInputFormatter_YUV_USHORT_2_14:
            if (S214InputKernelsAvailable())
                p.input = new COptInputFormatter_YUV_USHORT_2_14;
            else
                p.input = new CBaseInputFormatterYUV_Short_2_14;
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV444_USHORT_2_14:
            p.input = new COptDCTInputFormatter_YUV444_USHORT_2_14;
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_UCHAR:
            p.input = new CBaseDCTInputFormatter_RGB_UCHAR;
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_UCHAR:
            p.input = new COptDCTInputFormatter_RGB_UCHAR;
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_SHORT:
            p.input = new CBaseDCTInputFormatter_RGB_SHORT;
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_SHORT:
            p.input = new COptDCTInputFormatter_RGB_SHORT;
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_USHORT_10_6:
            p.input = new CBaseDCTInputFormatter_RGB_USHORT_10_6;
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_USHORT_10_6:
            p.input = new COptDCTInputFormatter_RGB_USHORT_10_6;
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_USHORT_2_14:
            p.input = new CBaseDCTInputFormatter_RGB_USHORT_2_14;
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_USHORT_2_14:
            p.input = new COptDCTInputFormatter_RGB_USHORT_2_14;
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_UCHAR:
            p.input = new CBaseDCTRGBInputFormatter_RGB_UCHAR;
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_UCHAR:
            p.input = new COptDCTRGBInputFormatter_RGB_UCHAR;
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_SHORT:
            p.input = new CBaseDCTRGBInputFormatter_RGB_SHORT;
            break;
        case FactoryProduct::COPtDCTRGBInputFormatter_RGB_SHORT:
            p.input = new COPtDCTRGBInputFormatter_RGB_SHORT;
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_USHORT_10_6:
            p.input = new CBaseDCTRGBInputFormatter_RGB_USHORT_10_6;
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_USHORT_10_6:
            p.input = new COptDCTRGBInputFormatter_RGB_USHORT_10_6;
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_USHORT_2_14:
            p.input = new CBaseDCTRGBInputFormatter_RGB_USHORT_2_14;
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_USHORT_2_14:
            p.input = new COptDCTRGBInputFormatter_RGB_USHORT_2_14;
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_USHORT_12_4:
            p.input = new COptDCTRGBInputFormatter_RGB_USHORT_12_4;
            break;
        // RGB output. Until a layout's SIMD class lands, its creation
        // function is served by the reference class of that layout.
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_UCHAR:
        case FactoryProduct::createOptDCTOutputFormatter_RGB_UCHAR:
            p.output = new CBaseDCTOutputFormatter_RGB_UCHAR;
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_USHORT_10_6:
        case FactoryProduct::createOptDCTOutputFormatter_RGB_USHORT_10_6:
            p.output = new CBaseDCTOutputFormatter_RGB_USHORT_10_6;
            break;
        case FactoryProduct::BaseOutputFormatter_RGB_USHORT_2_14:
        case FactoryProduct::createOptOutputFormatter_RGB_USHORT_2_14:
            p.output = new BaseOutputFormatter_RGB_USHORT_2_14;
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_SHORT:
        case FactoryProduct::createOptDCTOutputFormatter_RGB_SHORT:
            p.output = new CBaseDCTOutputFormatter_RGB_SHORT;
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn:
        case FactoryProduct::createOptDCTOutputFormatter_RGB_UCHAR_10BitIn:
            p.output = new CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn;
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn:
        case FactoryProduct::createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn:
            p.output = new CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn;
            break;
        case FactoryProduct::BaseOutputFormatter_RGB_USHORT_2_14_10BitIn:
        case FactoryProduct::createOptOutputFormatter_RGB_USHORT_2_14_10BitIn:
            p.output = new BaseOutputFormatter_RGB_USHORT_2_14_10BitIn;
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_SHORT_10BitIn:
        case FactoryProduct::createOptDCTOutputFormatter_RGB_SHORT_10BitIn:
            p.output = new CBaseDCTOutputFormatter_RGB_SHORT_10BitIn;
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_UCHAR:
            p.output = new CBaseDCTRGBOutputFormatter_RGB_UCHAR;
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_UCHAR:
            p.output = createOptDCTRGBOutputFormatter_RGB_UCHAR(choice.clip);
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_USHORT_12_4:
            p.output = createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6:
            p.output = new CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6;
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_USHORT_10_6:
            p.output = createOptDCTRGBOutputFormatter_RGB_USHORT_10_6(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14:
            p.output = new CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14;
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_USHORT_2_14:
            p.output = createOptDCTRGBOutputFormatter_RGB_USHORT_2_14(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_SHORT:
            p.output = new CBaseDCTRGBOutputFormatter_RGB_SHORT;
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_SHORT:
            p.output = createOptDCTRGBOutputFormatter_RGB_SHORT(choice.level, choice.clip);
            break;
        // Reference output formatters. Until a layout's SIMD class lands, its
        // optimised choice is served by the reference class as well.
        case FactoryProduct::CBaseDCTOutputFormatter_YUV_UCHAR:
            p.output = new CBaseDCTOutputFormatter_YUV_UCHAR;
            break;
        case FactoryProduct::createOptDCTOutputFormatter_YUV_UCHAR:
            p.output = createOptDCTOutputFormatter_YUV_UCHAR(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn:
            p.output = new CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn;
            break;
        case FactoryProduct::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn:
            p.output = createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_UCHAR:
            p.output = new CBaseDCTRGBOutputFormatter_YUV_UCHAR;
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_UCHAR:
            p.output = createOptDCTRGBOutputFormatter_YUV_UCHAR(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseOutputFormatter_YUV_10Bit_2_8:
        case FactoryProduct::createOptOutputFormatter_YUV_10Bit_2_8:
            p.output = new CBaseOutputFormatter_YUV_10Bit_2_8;
            break;
        case FactoryProduct::CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn:
        case FactoryProduct::createOptOutputFormatter_YUV_10Bit_2_8_10BitIn:
            p.output = new CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn;
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8:
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_10Bit_2_8:
            p.output = new CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_FLOAT:
        case FactoryProduct::COptDCTOutputFormatter_YUV_FLOAT:
            p.output = new CBaseDCTOutputFormatterYUV_FLOAT;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_FLOAT_10BitIn:
        case FactoryProduct::COptDCTOutputFormatter_YUV_FLOAT_10BitIn:
            p.output = new CBaseDCTOutputFormatterYUV_FLOAT_10BitIn;
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_FLOAT:
        case FactoryProduct::COptDCTRGBOutputFormatter_YUV_FLOAT:
            p.output = new CBaseDCTRGBOutputFormatter_YUV_FLOAT;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_10_6:
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_10_6:
            p.output = new CBaseDCTOutputFormatterYUV_USHORT_10_6;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn:
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn:
            p.output = new CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn;
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6:
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_USHORT_10_6:
            p.output = new CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_2_14:
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_2_14:
            p.output = new CBaseDCTOutputFormatterYUV_USHORT_2_14;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn:
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn:
            p.output = new CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn;
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14:
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_USHORT_2_14:
            p.output = new CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14;
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_V210:
            p.output = new CBaseDCTOutputFormatterYUV_V210;
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_V210:
            p.output = createOptDCTOutputFormatterYUV_V210(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_V210_10BitIn:
            p.output = new CBaseDCTOutputFormatterYUV_V210_10BitIn;
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_V210_10BitIn:
            p.output = createOptDCTOutputFormatterYUV_V210_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_V210:
            p.output = new CBaseDCTRGBOutputFormatter_YUV_V210;
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_V210:
            p.output = createOptDCTRGBOutputFormatter_YUV_V210(choice.level, choice.clip);
            break;
        default:
            break;
    }
    return p;
}

}  // namespace vog
