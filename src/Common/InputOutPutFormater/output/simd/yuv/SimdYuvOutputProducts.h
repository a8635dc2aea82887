// Creation functions of the SIMD output formatters writing YCbCr: the factory
// builds these classes only through this header, so a family that lands here
// adds its function here and its case in the factory. Each picks the class of
// the SIMD level and clipping asked for.
#ifndef VOG_FORMATTER_OUTPUT_SIMD_YUV_SIMDYUVOUTPUTPRODUCTS_H
#define VOG_FORMATTER_OUTPUT_SIMD_YUV_SIMDYUVOUTPUTPRODUCTS_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_UCHAR(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_UCHAR(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_V210(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_V210(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_V210_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptOutputFormatter_YUV_10Bit_2_8(int level, bool clip);
CDCTOutputFormatter* createOptOutputFormatter_YUV_10Bit_2_8_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_10Bit_2_8(int level, bool clip);
// The float classes exist at every level and volume.
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_FLOAT();
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV_FLOAT_10BitIn();
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_FLOAT();
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_10_6(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_USHORT_10_6(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_12_4(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_2_14(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_USHORT_2_14(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV444_USHORT_2_14(int level, bool clip);

}  // namespace vog

#endif
