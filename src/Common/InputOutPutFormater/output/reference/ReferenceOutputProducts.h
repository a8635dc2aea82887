// Creation functions of the reference output formatters: the factory builds these classes only
// through this header, so a family that lands here adds its function here
// and its case in the factory.
#ifndef VOG_FORMATTER_OUTPUT_REFERENCE_REFERENCEOUTPUTPRODUCTS_H
#define VOG_FORMATTER_OUTPUT_REFERENCE_REFERENCEOUTPUTPRODUCTS_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Each function returns a newly allocated formatter. The base class has a virtual destructor, so
// the caller can delete the object through this pointer.
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_FLOAT();
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_FLOAT_10BitIn();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_FLOAT();
// Each YCbCr family has three functions: its main class, its _10BitIn class and its RGB-coded
// class.
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_10_6();
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_USHORT_10_6();
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_2_14();
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn();
// This name says SHORT, while its two siblings say USHORT; callers must use it as spelled.
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_SHORT_2_14();
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_V210();
CDCTOutputFormatter* createBaseDCTOutputFormatterYUV_V210_10BitIn();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_V210();
// From here on the formatters produce RGB words. The plain and _10BitIn versions come in matching
// order.
CDCTOutputFormatter* createBaseOutputFormatter_RGB_USHORT_2_14();
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_SHORT();
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_UCHAR();
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_USHORT_10_6();
CDCTOutputFormatter* createBaseOutputFormatter_RGB_USHORT_2_14_10BitIn();
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_SHORT_10BitIn();
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_UCHAR_10BitIn();
CDCTOutputFormatter* createBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn();
CDCTOutputFormatter* createBaseDCTOutputFormatter_YUV_UCHAR();
CDCTOutputFormatter* createBaseDCTOutputFormatter_YUV_UCHAR_10BitIn();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_UCHAR();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_SHORT();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_UCHAR();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_USHORT_10_6();
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_RGB_USHORT_2_14();
// The split 10-bit functions come last, in the same order as the definitions.
CDCTOutputFormatter* createBaseDCTRGBOutputFormatter_YUV_10Bit_2_8();
CDCTOutputFormatter* createBaseOutputFormatter_YUV_10Bit_2_8();
CDCTOutputFormatter* createBaseOutputFormatter_YUV_10Bit_2_8_10BitIn();

}  // namespace vog

#endif
