// Reference input formatters for RGB sources of RGB-coded (4:4:4) profiles:
// R, G and B are coded as they are, each brought to the coded depth,
// clamped and level-shifted into 12-block macroblocks. No planar path.
#ifndef VOG_FORMATTER_INPUTFORMATTER_DCTRGB_H
#define VOG_FORMATTER_INPUTFORMATTER_DCTRGB_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// The four classes differ only in their source component.
class CBaseDCTRGBInputFormatter : public CDCTInputFormatter {
public:
    enum class Component { Uchar, Short, Ushort106, S214 };
    explicit CBaseDCTRGBInputFormatter(Component component) : component_(component) {}

    // Component orders 4 (A R G B), 8 (B G R A), 64 (R G B) and 128 (B G R);
    // any other answers 3 with nothing written.
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    // Not provided: answers 3.
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;

    // One component at the coded depth, before the clamp.
    int32_t Reduce(uint16_t c) const;

private:
    Component component_;
};

class CBaseDCTRGBInputFormatter_RGB_UCHAR : public CBaseDCTRGBInputFormatter {
public:
    CBaseDCTRGBInputFormatter_RGB_UCHAR() : CBaseDCTRGBInputFormatter(Component::Uchar) {}
};

// 16-bit components read as unsigned, 65535 giving 255 x 2^(b - 8).
class CBaseDCTRGBInputFormatter_RGB_SHORT : public CBaseDCTRGBInputFormatter {
public:
    CBaseDCTRGBInputFormatter_RGB_SHORT() : CBaseDCTRGBInputFormatter(Component::Short) {}
};

class CBaseDCTRGBInputFormatter_RGB_USHORT_10_6 : public CBaseDCTRGBInputFormatter {
public:
    CBaseDCTRGBInputFormatter_RGB_USHORT_10_6() : CBaseDCTRGBInputFormatter(Component::Ushort106) {}
};

class CBaseDCTRGBInputFormatter_RGB_USHORT_2_14 : public CBaseDCTRGBInputFormatter {
public:
    CBaseDCTRGBInputFormatter_RGB_USHORT_2_14() : CBaseDCTRGBInputFormatter(Component::S214) {}
};

}  // namespace vog

#endif
