// Creation functions of the SIMD output formatters for RGB-coded streams into
// RGB layouts: the factory builds these classes only through this header, so
// a family that lands here adds its function here and its case in the
// factory. Each picks the class of the SIMD level and clipping asked for.
#ifndef VOG_FORMATTER_OUTPUT_SIMD_RGB_CODED_SIMDRGBCODEDOUTPUTPRODUCTS_H
#define VOG_FORMATTER_OUTPUT_SIMD_RGB_CODED_SIMDRGBCODEDOUTPUTPRODUCTS_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// The 8-bit class exists at every SIMD level (SSE2 only).
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_UCHAR(bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_10_6(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_SHORT(int level, bool clip);
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_2_14(int level, bool clip);

}  // namespace vog

#endif
