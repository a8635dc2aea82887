// Reference RGB output from the 16-bit planar lines of the resampled
// full-resolution path (10-bit codes in 16-bit words): 4:2:2 planes, and 4:2:0
// planes with field-aware vertical chroma interpolation.
#ifndef VOG_FORMATTER_DCTOUTPUTFORMATTER_RGB_10BITIN_H
#define VOG_FORMATTER_DCTOUTPUTFORMATTER_RGB_10BITIN_H

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"

namespace vog {

// Planes Y (`width` words per line), Cb and Cr (`width`/2 words per line),
// lines back to back. Sampling mode 1 places nLines lines by the picture
// structure (a call of at most one line is placed as a frame, without
// touching the configuration); mode 256 writes 2 x floor(nLines / 2) rows,
// row r from luma line 2r, `rowSpacing` rows apart, and needs the options.
// -1 not configured, -2 null buffer, -3 unknown structure, -5 odd width.
template <class Base, class L>
class RgbPlanar10BitIn : public Base {
public:
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
};

class CBaseDCTOutputFormatter_RGB_SHORT_10BitIn
    : public RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_SHORT, rgbout::RgbShortLayout> {};
class CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn
    : public RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_UCHAR, rgbout::RgbUcharLayout> {};
class CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn
    : public RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_USHORT_10_6, rgbout::RgbUshort10_6Layout> {};
class BaseOutputFormatter_RGB_USHORT_2_14_10BitIn
    : public RgbPlanar10BitIn<BaseOutputFormatter_RGB_USHORT_2_14, rgbout::RgbUshort2_14Layout> {};

extern template class RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_SHORT, rgbout::RgbShortLayout>;
extern template class RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_UCHAR, rgbout::RgbUcharLayout>;
extern template class RgbPlanar10BitIn<CBaseDCTOutputFormatter_RGB_USHORT_10_6, rgbout::RgbUshort10_6Layout>;
extern template class RgbPlanar10BitIn<BaseOutputFormatter_RGB_USHORT_2_14, rgbout::RgbUshort2_14Layout>;

}  // namespace vog

#endif
