/*
 * Holds one creation function for each reference input formatter class. Each allocates a fresh
 * object with new and returns it as a CDCTInputFormatter pointer, so callers reach it only through
 * the base interface. The functions share no state, cache nothing and may be called in any order.
 * Each call gives a separate object that only the caller points to.
 */
#include "Common/InputOutPutFormater/input/reference/ReferenceInputProducts.h"

#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"

namespace vog {

// Each call builds a new object, so two calls give two independent formatters, each configured and
// released on its own.
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_SHORT() { return new CBaseDCTInputFormatter_RGB_SHORT; }
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_UCHAR() { return new CBaseDCTInputFormatter_RGB_UCHAR; }
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_USHORT_10_6() { return new CBaseDCTInputFormatter_RGB_USHORT_10_6; }
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_USHORT_2_14() { return new CBaseDCTInputFormatter_RGB_USHORT_2_14; }
CDCTInputFormatter* createBaseDCTInputFormatter_YUV_FLOAT() { return new CBaseDCTInputFormatter_YUV_FLOAT; }
CDCTInputFormatter* createBaseDCTInputFormatter_YUV_UCHAR() { return new CBaseDCTInputFormatter_YUV_UCHAR; }
CDCTInputFormatter* createBaseDCTInputFormatter_YUV_USHORT_10_6() { return new CBaseDCTInputFormatter_YUV_USHORT_10_6; }
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_SHORT() { return new CBaseDCTRGBInputFormatter_RGB_SHORT; }
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_UCHAR() { return new CBaseDCTRGBInputFormatter_RGB_UCHAR; }
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_USHORT_10_6() { return new CBaseDCTRGBInputFormatter_RGB_USHORT_10_6; }
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_USHORT_2_14() { return new CBaseDCTRGBInputFormatter_RGB_USHORT_2_14; }
CDCTInputFormatter* createBaseInputFormatterYUV_10_2_8() { return new CBaseInputFormatterYUV_10_2_8; }
CDCTInputFormatter* createBaseInputFormatterYUV_Short_2_14() { return new CBaseInputFormatterYUV_Short_2_14; }
// Builds the reference v210 class itself; the optimised class that derives from it is not created
// here.
CDCTInputFormatter* createBaseInputFormatterYUV_V210() { return new CBaseInputFormatterYUV_V210; }

}  // namespace vog
