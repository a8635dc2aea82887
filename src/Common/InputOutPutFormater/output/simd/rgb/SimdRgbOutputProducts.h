// Creation functions of the SIMD output formatters that write RGB from
// YCbCr-coded streams: the factory builds these classes only through this
// header. Each picks the class of the SIMD level and clamping asked for.
#ifndef VOG_FORMATTER_OUTPUT_SIMD_RGB_SIMDRGBOUTPUTPRODUCTS_H
#define VOG_FORMATTER_OUTPUT_SIMD_RGB_SIMDRGBOUTPUTPRODUCTS_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// ClippingControl families: null for clip at a level other than 3 or 4.
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_SHORT(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_USHORT_10_6(int level, bool clip);
// Clamp-flag families (SSE2 only): every level.
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR(bool clip);
CDCTOutputFormatter* createOptOutputFormatter_RGB_USHORT_2_14(int level, bool clip);

// The resampled road's classes (10-bit planar lines).
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_SHORT_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(int level, bool clip);
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(bool clip);

}  // namespace vog

#endif
