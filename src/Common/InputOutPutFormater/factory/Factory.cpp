/*
 * Builds the codec's inverse DCT, resampler and input and output formatter objects. Each New* call
 * asks a Choose* function for a FactoryChoice, using the baseline switch, the compressed-RGB
 * switch for formatters, and the request's own parameters. Construct then maps the chosen product
 * to one allocation, and the call returns the matching member of the resulting Product. Both
 * switches are plain state read at every New* call, so changing them affects only objects made
 * afterwards. The factory keeps no pointer to what it builds, leaving each object to the caller.
 */
#include "Common/InputOutPutFormater/factory/Factory.h"

#include "Common/InputOutPutFormater/input/reference/ReferenceInputProducts.h"
#include "Common/InputOutPutFormater/input/simd/SimdInputProducts.h"
#include "Common/InputOutPutFormater/output/reference/ReferenceOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "resample/DraftPolyLine.h"
#include "resample/QualityPolyLine.h"
#include "threads/CpuDetect.h"
#include "transform/IDCT_8Bit.h"

namespace vog {

// A SIMD level of 0 starts the factory in baseline mode, so the reference classes are chosen until
// SetBaseline changes it.
Factory::Factory() : baseline_(vog::GetSimdLevel() == 0 ? 1 : 0) {}

// Stores the flag as given and always returns 0; objects already built keep their classes.
int32_t Factory::SetBaseline(_zelBool on) {
    baseline_ = on;
    return 0;
}

// Read only by the input and output formatter requests; the inverse DCT and resampler choices
// ignore it. Always returns 0.
int32_t Factory::SetCompressedRGB(_zelBool on) {
    compressedRGB_ = on;
    return 0;
}

CInverseDCT* Factory::NewCInverseDCT8Bit(DF_Resolution_t resolution) {
    // The product depends only on the baseline switch and resolution; only the inverseDCT member
    // is returned, whatever else the choice named.
    return Construct(ChooseInverseDCT8Bit(Baseline(), resolution)).inverseDCT;
}

CDCTInputFormatter* Factory::NewCDCTInputFormatter(DF_ComponentType_t type, DF_ColorSpace_t space,
                                                   ColorVolume volume) {
    // Only the input member is returned, so a choice naming a product of another kind yields that
    // member as Product left it.
    return Construct(ChooseInputFormatter(Baseline(), CompressedRGB(), type, space, volume)).input;
}

CDCTOutputFormatter* Factory::NewCDCTOutputFormatter(DF_ComponentType_t type, DF_Resolution_t resolution,
                                                     _zelBool resample, DF_ColorSpace_t space, ColorVolume volume,
                                                     int32_t level) {
    // resample is reduced to a bool here; level is forwarded to the choice, and the choice's level
    // and clip reach the optimised creators in Construct.
    return Construct(ChooseOutputFormatter(Baseline(), CompressedRGB(), type, resolution, resample != 0, space,
                                           volume, level))
        .output;
}

CResampler* Factory::NewResampler(DF_Resolution_t resolution) {
    // Only the baseline switch and resolution decide the resampler class.
    return Construct(ChooseResampler(Baseline(), resolution)).resampler;
}

// Each family adds its case here as it lands, e.g.
//   case FactoryProduct::createOptDCTOutputFormatter_RGB_SHORT:
//       p.output = createOptDCTOutputFormatter_RGB_SHORT(choice.level, choice.clip);
//       break;
// Allocation failures are not caught: they reach the SDK entry, which
// reports them; new releases the storage of a constructor that throws.
Factory::Product Factory::Construct(const FactoryChoice& choice) {
    // Each case fills exactly one member, and the default case none, so at most one pointer is set
    // and the rest keep Product's defaults.
    Product p;
    switch (choice.product) {
        // The inverse DCTs come as reference and optimised classes, each in a full-resolution and
        // a half/quarter-resolution variant, all built with plain new and no arguments.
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
        // Resamplers are built the same way: reference or optimised, in quality and draft
        // variants, with no arguments.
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
            // Every input formatter creator takes no arguments, so choice.level and choice.clip
            // are not used for any input product.
            p.input = createBaseDCTInputFormatter_YUV_UCHAR();
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_UCHAR:
            p.input = createOptDCTInputFormatter_YUV_UCHAR();
            break;
        // The two USHORT layouts share the OptInputFormatter_YUV_USHORT code paths, differing only
        // in the family of shift settings.
        case FactoryProduct::CBaseDCTInputFormatter_YUV_USHORT_10_6:
            p.input = createBaseDCTInputFormatter_YUV_USHORT_10_6();
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_USHORT_10_6:
            p.input = createOptDCTInputFormatter_YUV_USHORT_10_6();
            break;
        // Only an optimised creator exists here for the 12_4 input layout.
        case FactoryProduct::COptDCTInputFormatter_YUV_USHORT_12_4:
            p.input = createOptDCTInputFormatter_YUV_USHORT_12_4();
            break;
        case FactoryProduct::CBaseDCTInputFormatter_YUV_FLOAT:
            p.input = createBaseDCTInputFormatter_YUV_FLOAT();
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_FLOAT:
            p.input = createOptDCTInputFormatter_YUV_FLOAT();
            break;
        case FactoryProduct::CBaseInputFormatterYUV_V210:
            p.input = createBaseInputFormatterYUV_V210();
            break;
        case FactoryProduct::COptDCTInputFormatter_YUV_V210:
            p.input = createOptDCTInputFormatter_YUV_V210();
            break;
        // The two-plane 10-bit layout with separate 2-bit low parts, in reference and optimised
        // forms.
        case FactoryProduct::CBaseInputFormatterYUV_10_2_8:
            p.input = createBaseInputFormatterYUV_10_2_8();
            break;
        case FactoryProduct::COptInputFormatter_YUV_10Bit_2_8:
            p.input = createOptInputFormatter_YUV_10Bit_2_8();
            break;
        case FactoryProduct::CBaseInputFormatterYUV_Short_2_14:
            p.input = createBaseInputFormatterYUV_Short_2_14();
            break;
        case FactoryProduct::COptInputFormatter_YUV_USHORT_2_14:
            p.input = createOptInputFormatter_YUV_USHORT_2_14();
            break;
        // The 4:4:4 USHORT 2_14 input has only an optimised creator here.
        case FactoryProduct::COptDCTInputFormatter_YUV444_USHORT_2_14:
            p.input = createOptDCTInputFormatter_YUV444_USHORT_2_14();
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_UCHAR:
            p.input = createBaseDCTInputFormatter_RGB_UCHAR();
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_UCHAR:
            p.input = createOptDCTInputFormatter_RGB_UCHAR();
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_SHORT:
            p.input = createBaseDCTInputFormatter_RGB_SHORT();
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_SHORT:
            p.input = createOptDCTInputFormatter_RGB_SHORT();
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_USHORT_10_6:
            p.input = createBaseDCTInputFormatter_RGB_USHORT_10_6();
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_USHORT_10_6:
            p.input = createOptDCTInputFormatter_RGB_USHORT_10_6();
            break;
        case FactoryProduct::CBaseDCTInputFormatter_RGB_USHORT_2_14:
            p.input = createBaseDCTInputFormatter_RGB_USHORT_2_14();
            break;
        case FactoryProduct::COptDCTInputFormatter_RGB_USHORT_2_14:
            p.input = createOptDCTInputFormatter_RGB_USHORT_2_14();
            break;
        // The DCTRGB input classes are a separate group from the DCT RGB classes above, with their
        // own reference and optimised creators.
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_UCHAR:
            p.input = createBaseDCTRGBInputFormatter_RGB_UCHAR();
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_UCHAR:
            p.input = createOptDCTRGBInputFormatter_RGB_UCHAR();
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_SHORT:
            p.input = createBaseDCTRGBInputFormatter_RGB_SHORT();
            break;
        case FactoryProduct::COPtDCTRGBInputFormatter_RGB_SHORT:
            p.input = createOPtDCTRGBInputFormatter_RGB_SHORT();
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_USHORT_10_6:
            p.input = createBaseDCTRGBInputFormatter_RGB_USHORT_10_6();
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_USHORT_10_6:
            p.input = createOptDCTRGBInputFormatter_RGB_USHORT_10_6();
            break;
        case FactoryProduct::CBaseDCTRGBInputFormatter_RGB_USHORT_2_14:
            p.input = createBaseDCTRGBInputFormatter_RGB_USHORT_2_14();
            break;
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_USHORT_2_14:
            p.input = createOptDCTRGBInputFormatter_RGB_USHORT_2_14();
            break;
        // The RGB 12_4 layout of the DCTRGB group has only an optimised creator.
        case FactoryProduct::COptDCTRGBInputFormatter_RGB_USHORT_12_4:
            p.input = createOptDCTRGBInputFormatter_RGB_USHORT_12_4();
            break;
        // RGB output.
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_UCHAR:
            // Reference output creators take no arguments; the optimised ones take choice.clip,
            // and all but the 8-bit RGB ones also take choice.level.
            p.output = createBaseDCTOutputFormatter_RGB_UCHAR();
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_USHORT_10_6:
            p.output = createBaseDCTOutputFormatter_RGB_USHORT_10_6();
            break;
        case FactoryProduct::BaseOutputFormatter_RGB_USHORT_2_14:
            p.output = createBaseOutputFormatter_RGB_USHORT_2_14();
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_SHORT:
            p.output = createBaseDCTOutputFormatter_RGB_SHORT();
            break;
        // The optimised output products are named after their creator functions, hence case labels
        // beginning with create.
        case FactoryProduct::createOptDCTOutputFormatter_RGB_UCHAR:
            p.output = createOptDCTOutputFormatter_RGB_UCHAR(choice.clip);
            break;
        case FactoryProduct::createOptDCTOutputFormatter_RGB_USHORT_10_6:
            p.output = createOptDCTOutputFormatter_RGB_USHORT_10_6(choice.level, choice.clip);
            break;
        case FactoryProduct::createOptOutputFormatter_RGB_USHORT_2_14:
            p.output = createOptOutputFormatter_RGB_USHORT_2_14(choice.level, choice.clip);
            break;
        case FactoryProduct::createOptDCTOutputFormatter_RGB_SHORT:
            p.output = createOptDCTOutputFormatter_RGB_SHORT(choice.level, choice.clip);
            break;
        // The 10BitIn variants pass the same arguments as their plain counterparts.
        case FactoryProduct::createOptDCTOutputFormatter_RGB_UCHAR_10BitIn:
            p.output = createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(choice.clip);
            break;
        case FactoryProduct::createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn:
            p.output = createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::createOptOutputFormatter_RGB_USHORT_2_14_10BitIn:
            p.output = createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::createOptDCTOutputFormatter_RGB_SHORT_10BitIn:
            p.output = createOptDCTOutputFormatter_RGB_SHORT_10BitIn(choice.level, choice.clip);
            break;
        // Reference 10BitIn output creators, like the other reference ones, take no arguments.
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn:
            p.output = createBaseDCTOutputFormatter_RGB_UCHAR_10BitIn();
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn:
            p.output = createBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn();
            break;
        case FactoryProduct::BaseOutputFormatter_RGB_USHORT_2_14_10BitIn:
            p.output = createBaseOutputFormatter_RGB_USHORT_2_14_10BitIn();
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_RGB_SHORT_10BitIn:
            p.output = createBaseDCTOutputFormatter_RGB_SHORT_10BitIn();
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_UCHAR:
            // The DCTRGB output group for RGB layouts follows the same rule: reference creators
            // take nothing, optimised creators take clip and, above 8 bits, level.
            p.output = createBaseDCTRGBOutputFormatter_RGB_UCHAR();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_UCHAR:
            p.output = createOptDCTRGBOutputFormatter_RGB_UCHAR(choice.clip);
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_USHORT_12_4:
            p.output = createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6:
            p.output = createBaseDCTRGBOutputFormatter_RGB_USHORT_10_6();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_USHORT_10_6:
            p.output = createOptDCTRGBOutputFormatter_RGB_USHORT_10_6(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14:
            p.output = createBaseDCTRGBOutputFormatter_RGB_USHORT_2_14();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_USHORT_2_14:
            p.output = createOptDCTRGBOutputFormatter_RGB_USHORT_2_14(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_RGB_SHORT:
            p.output = createBaseDCTRGBOutputFormatter_RGB_SHORT();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_RGB_SHORT:
            p.output = createOptDCTRGBOutputFormatter_RGB_SHORT(choice.level, choice.clip);
            break;
        // Reference output formatters. Until a layout's SIMD class lands, its
        // optimised choice is served by the reference class as well.
        case FactoryProduct::CBaseDCTOutputFormatter_YUV_UCHAR:
            // For YUV output, even the 8-bit optimised creators take both level and clip.
            p.output = createBaseDCTOutputFormatter_YUV_UCHAR();
            break;
        case FactoryProduct::createOptDCTOutputFormatter_YUV_UCHAR:
            p.output = createOptDCTOutputFormatter_YUV_UCHAR(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn:
            p.output = createBaseDCTOutputFormatter_YUV_UCHAR_10BitIn();
            break;
        case FactoryProduct::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn:
            p.output = createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_UCHAR:
            p.output = createBaseDCTRGBOutputFormatter_YUV_UCHAR();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_UCHAR:
            p.output = createOptDCTRGBOutputFormatter_YUV_UCHAR(choice.level, choice.clip);
            break;
        // The two-plane 10-bit output layout, in plain, 10BitIn and DCTRGB variants.
        case FactoryProduct::CBaseOutputFormatter_YUV_10Bit_2_8:
            p.output = createBaseOutputFormatter_YUV_10Bit_2_8();
            break;
        case FactoryProduct::createOptOutputFormatter_YUV_10Bit_2_8:
            p.output = createOptOutputFormatter_YUV_10Bit_2_8(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn:
            p.output = createBaseOutputFormatter_YUV_10Bit_2_8_10BitIn();
            break;
        case FactoryProduct::createOptOutputFormatter_YUV_10Bit_2_8_10BitIn:
            p.output = createOptOutputFormatter_YUV_10Bit_2_8_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8:
            p.output = createBaseDCTRGBOutputFormatter_YUV_10Bit_2_8();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_10Bit_2_8:
            p.output = createOptDCTRGBOutputFormatter_YUV_10Bit_2_8(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_FLOAT:
            p.output = createBaseDCTOutputFormatterYUV_FLOAT();
            break;
        case FactoryProduct::COptDCTOutputFormatter_YUV_FLOAT:
            // Both FLOAT output creators take no arguments, so level and clip are not used for
            // either.
            p.output = createOptDCTOutputFormatter_YUV_FLOAT();
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_FLOAT_10BitIn:
            p.output = createBaseDCTOutputFormatterYUV_FLOAT_10BitIn();
            break;
        case FactoryProduct::COptDCTOutputFormatter_YUV_FLOAT_10BitIn:
            p.output = createOptDCTOutputFormatter_YUV_FLOAT_10BitIn();
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_FLOAT:
            p.output = createBaseDCTRGBOutputFormatter_YUV_FLOAT();
            break;
        case FactoryProduct::COptDCTRGBOutputFormatter_YUV_FLOAT:
            p.output = createOptDCTRGBOutputFormatter_YUV_FLOAT();
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_10_6:
            p.output = createBaseDCTOutputFormatterYUV_USHORT_10_6();
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_10_6:
            p.output = createOptDCTOutputFormatterYUV_USHORT_10_6(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn:
            p.output = createBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn();
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn:
            p.output = createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6:
            p.output = createBaseDCTRGBOutputFormatter_YUV_USHORT_10_6();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_USHORT_10_6:
            p.output = createOptDCTRGBOutputFormatter_YUV_USHORT_10_6(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_2_14:
            p.output = createBaseDCTOutputFormatterYUV_USHORT_2_14();
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_2_14:
            p.output = createOptDCTOutputFormatterYUV_USHORT_2_14(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn:
            p.output = createBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn();
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn:
            p.output = createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14:
            p.output = createBaseDCTRGBOutputFormatter_YUV_SHORT_2_14();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_USHORT_2_14:
            p.output = createOptDCTRGBOutputFormatter_YUV_USHORT_2_14(choice.level, choice.clip);
            break;
        // V210 output in plain, 10BitIn and DCTRGB variants, with optimised creators taking level
        // and clip.
        case FactoryProduct::CBaseDCTOutputFormatterYUV_V210:
            p.output = createBaseDCTOutputFormatterYUV_V210();
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_V210:
            p.output = createOptDCTOutputFormatterYUV_V210(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTOutputFormatterYUV_V210_10BitIn:
            p.output = createBaseDCTOutputFormatterYUV_V210_10BitIn();
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_V210_10BitIn:
            p.output = createOptDCTOutputFormatterYUV_V210_10BitIn(choice.level, choice.clip);
            break;
        case FactoryProduct::CBaseDCTRGBOutputFormatter_YUV_V210:
            p.output = createBaseDCTRGBOutputFormatter_YUV_V210();
            break;
        case FactoryProduct::createOptDCTRGBOutputFormatter_YUV_V210:
            p.output = createOptDCTRGBOutputFormatter_YUV_V210(choice.level, choice.clip);
            break;
        case FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_12_4:
            // The 12_4 YUV output and the 4:4:4 2_14 output have only optimised creators here.
            p.output = createOptDCTOutputFormatterYUV_USHORT_12_4(choice.level, choice.clip);
            break;
        case FactoryProduct::createOptDCTOutputFormatter_YUV444_USHORT_2_14:
            p.output = createOptDCTOutputFormatter_YUV444_USHORT_2_14(choice.level, choice.clip);
            break;
        default:
            // Any product not listed above leaves p as constructed.
            break;
    }
    // Returned by value; the caller's New* picks out the one member it serves.
    return p;
}

}  // namespace vog
