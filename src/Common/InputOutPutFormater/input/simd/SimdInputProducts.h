// Creation functions of the SIMD input formatters: the factory builds these classes only
// through this header, so a family that lands here adds its function here
// and its case in the factory.
#ifndef VOG_FORMATTER_INPUT_SIMD_SIMDINPUTPRODUCTS_H
#define VOG_FORMATTER_INPUT_SIMD_SIMDINPUTPRODUCTS_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

CDCTInputFormatter* createOptDCTInputFormatter_RGB_SHORT();
CDCTInputFormatter* createOptDCTInputFormatter_RGB_UCHAR();
CDCTInputFormatter* createOptDCTInputFormatter_RGB_USHORT_10_6();
CDCTInputFormatter* createOptDCTInputFormatter_RGB_USHORT_2_14();
CDCTInputFormatter* createOptDCTInputFormatter_YUV_FLOAT();
CDCTInputFormatter* createOptDCTInputFormatter_YUV_UCHAR();
CDCTInputFormatter* createOptDCTInputFormatter_YUV_USHORT_10_6();
CDCTInputFormatter* createOptDCTInputFormatter_YUV_USHORT_12_4();
CDCTInputFormatter* createOptDCTInputFormatter_YUV_V210();
CDCTInputFormatter* createOPtDCTRGBInputFormatter_RGB_SHORT();
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_UCHAR();
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_USHORT_10_6();
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_USHORT_12_4();
CDCTInputFormatter* createOptDCTRGBInputFormatter_RGB_USHORT_2_14();
CDCTInputFormatter* createOptInputFormatter_YUV_10Bit_2_8();
CDCTInputFormatter* createOptDCTInputFormatter_YUV444_USHORT_2_14();
CDCTInputFormatter* createOptInputFormatter_YUV_USHORT_2_14();

}  // namespace vog

#endif
