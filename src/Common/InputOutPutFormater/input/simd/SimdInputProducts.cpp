/*
 * Creation functions for the SIMD input formatters. Each function allocates one concrete formatter
 * with new and returns it through the CDCTInputFormatter base pointer. Nothing here keeps or frees
 * the object, so the caller owns it. Only the signed 2.14 4:2:2 creator picks its class at run
 * time: it queries S214InputKernelsAvailable and otherwise builds the reference class.
 */
#include "Common/InputOutPutFormater/input/simd/SimdInputProducts.h"

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_FLOAT.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_USHORT.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_USHORT_2_14.h"

namespace vog {

// Each creator takes no arguments and keeps no state, so every call returns a separate new object.
CDCTInputFormatter* createOptDCTInputFormatter_RGB_SHORT() { return new COptDCTInputFormatter_RGB_SHORT; }
CDCTInputFormatter* createOptDCTInputFormatter_RGB_UCHAR() { return new COptDCTInputFormatter_RGB_UCHAR; }
CDCTInputFormatter* createOptDCTInputFormatter_RGB_USHORT_10_6() { return new COptDCTInputFormatter_RGB_USHORT_10_6; }
CDCTInputFormatter* createOptDCTInputFormatter_RGB_USHORT_2_14() { return new COptDCTInputFormatter_RGB_USHORT_2_14; }
CDCTInputFormatter* createOptDCTInputFormatter_YUV_FLOAT() { return new COptDCTInputFormatter_YUV_FLOAT; }
CDCTInputFormatter* createOptDCTInputFormatter_YUV_UCHAR() { return new COptDCTInputFormatter_YUV_UCHAR; }
CDCTInputFormatter* createOptDCTInputFormatter_YUV_USHORT_10_6() { return new COptDCTInputFormatter_YUV_USHORT_10_6; }
CDCTInputFormatter* createOptDCTInputFormatter_YUV_USHORT_12_4() { return new COptDCTInputFormatter_YUV_USHORT_12_4; }
CDCTInputFormatter* createOptDCTInputFormatter_YUV_V210() { return new COptDCTInputFormatter_YUV_V210; }
CDCTInputFormatter* createOPtDCTRGBInputFormatter_RGB_SHORT() { return new COPtDCTRGBInputFormatter_RGB_SHORT; }
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_UCHAR() { return new COptDCTRGBInputFormatter_RGB_UCHAR; }
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_USHORT_10_6() { return new COptDCTRGBInputFormatter_RGB_USHORT_10_6; }
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_USHORT_12_4() { return new COptDCTRGBInputFormatter_RGB_USHORT_12_4; }
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_USHORT_2_14() { return new COptDCTRGBInputFormatter_RGB_USHORT_2_14; }
CDCTInputFormatter* createOptInputFormatter_YUV_10Bit_2_8() { return new COptInputFormatter_YUV_10Bit_2_8; }
// This class is built with no availability check here, so it is created even where
// S214InputKernelsAvailable would report false.
CDCTInputFormatter* createOptDCTInputFormatter_YUV444_USHORT_2_14() { return new COptDCTInputFormatter_YUV444_USHORT_2_14; }
// The signed 2.14 SIMD classes need SSE4.1 at both levels; without it the
// 4:2:2 layout keeps its reference class, and the 4:4:4 class (which has
// none) refuses every call with -8.
CDCTInputFormatter* createOptInputFormatter_YUV_USHORT_2_14() {
    // The check runs on each call, so the class is chosen at creation time, and an object already
    // made keeps its class. Both branches return the same base type, so callers cannot tell from
    // the pointer which class they received.
    if (S214InputKernelsAvailable()) return new COptInputFormatter_YUV_USHORT_2_14;
    return new CBaseInputFormatterYUV_Short_2_14;
}

}  // namespace vog
