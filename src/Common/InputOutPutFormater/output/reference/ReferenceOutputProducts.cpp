/*
 * Defines one creation function for each reference output formatter class, in the order of the
 * header. Each function allocates a new object of its class with new and hands it back as a
 * CDCTOutputFormatter pointer. Nothing here keeps the pointer, so freeing the object falls to the
 * caller. The functions take no arguments and set nothing up, so the caller must configure each
 * object before it will format.
 */
#include "Common/InputOutPutFormater/output/reference/ReferenceOutputProducts.h"

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB_10BitIn.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTRGBOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/reference/BaseOutputFormatter_YUV_10Bit_2_8.h"

namespace vog {

// The float family: its main class, its _10BitIn class for planar 10-bit input, and its RGB-coded
// class.
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_FLOAT() { return new CBaseDCTOutputFormatterYUV_FLOAT; }
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_FLOAT_10BitIn() { return new CBaseDCTOutputFormatterYUV_FLOAT_10BitIn; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_FLOAT() { return new CBaseDCTRGBOutputFormatter_YUV_FLOAT; }
// The 10.6 family, with the same three classes as the float family.
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_10_6() { return new CBaseDCTOutputFormatterYUV_USHORT_10_6; }
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn() { return new CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_USHORT_10_6() { return new CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6; }
// The 2.14 family. Its RGB-coded class appears under the name SHORT_2_14, which is used as it
// stands.
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_2_14() { return new CBaseDCTOutputFormatterYUV_USHORT_2_14; }
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn() { return new CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_SHORT_2_14() { return new CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14; }
// The V210 family, again with its main, _10BitIn and RGB-coded classes.
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_V210() { return new CBaseDCTOutputFormatterYUV_V210; }
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_V210_10BitIn() { return new CBaseDCTOutputFormatterYUV_V210_10BitIn; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_V210() { return new CBaseDCTRGBOutputFormatter_YUV_V210; }
// RGB outputs from YCbCr-coded macroblocks. The 2.14 classes are the only ones here without the C
// prefix, and the names must match their headers exactly.
CDCTOutputFormatter* createBaseOutputFormatter_RGB_USHORT_2_14() { return new BaseOutputFormatter_RGB_USHORT_2_14; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_SHORT() { return new CBaseDCTOutputFormatter_RGB_SHORT; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_UCHAR() { return new CBaseDCTOutputFormatter_RGB_UCHAR; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_USHORT_10_6() { return new CBaseDCTOutputFormatter_RGB_USHORT_10_6; }
// The _10BitIn counterparts of the four RGB classes above, in the same order.
CDCTOutputFormatter* createBaseOutputFormatter_RGB_USHORT_2_14_10BitIn() { return new BaseOutputFormatter_RGB_USHORT_2_14_10BitIn; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_SHORT_10BitIn() { return new CBaseDCTOutputFormatter_RGB_SHORT_10BitIn; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_UCHAR_10BitIn() { return new CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn() { return new CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn; }
// The 8-bit YCbCr family: its main class, its _10BitIn class and its RGB-coded class.
CDCTOutputFormatter* createBaseDCTOutputFormatter_YUV_UCHAR() { return new CBaseDCTOutputFormatter_YUV_UCHAR; }
CDCTOutputFormatter* createBaseDCTOutputFormatter_YUV_UCHAR_10BitIn() { return new CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_UCHAR() { return new CBaseDCTRGBOutputFormatter_YUV_UCHAR; }
// RGB output from RGB-coded macroblocks, one class for each of the four word forms.
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_SHORT() { return new CBaseDCTRGBOutputFormatter_RGB_SHORT; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_UCHAR() { return new CBaseDCTRGBOutputFormatter_RGB_UCHAR; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_USHORT_10_6() { return new CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6; }
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_USHORT_2_14() { return new CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14; }
// The split 10-bit layout, declared with its three classes in BaseOutputFormatter_YUV_10Bit_2_8.h.
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_10Bit_2_8() { return new CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8; }
CDCTOutputFormatter* createBaseOutputFormatter_YUV_10Bit_2_8() { return new CBaseOutputFormatter_YUV_10Bit_2_8; }
CDCTOutputFormatter* createBaseOutputFormatter_YUV_10Bit_2_8_10BitIn() { return new CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn; }

}  // namespace vog
