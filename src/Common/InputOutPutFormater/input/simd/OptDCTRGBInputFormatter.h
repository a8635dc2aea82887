// SIMD input formatters for RGB pixels of RGB-coded (4:4:4) profiles: R, G
// and B coded as they are into twelve-block macroblocks, from six component
// orders, by macroblock count or by pixel width. No planar path (3).
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERDCTRGB_H
#define VOG_FORMATTER_OPTINPUTFORMATTERDCTRGB_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

class COptDCTRGBInputFormatter : public CDCTInputFormatter {
public:
    enum class Source { Uchar, Short, Ushort106, Ushort124, S214 };
    explicit COptDCTRGBInputFormatter(Source source) : source_(source) {}

    // Orders 4 (A R G B), 8 (B G R A), 0x800 (R G B x), 0x1000 (x B G R),
    // 64 (R G B), 128 (B G R); any other answers 3 before anything else.
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    // Any width and alignment; the same line table as the entry above.
    // Full-range 16-bit sources keep the base default (-8).
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long pixels,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;

private:
    int32_t Row(uint8_t* src, uint8_t* dst, uint64_t mbCount, uint64_t pixels, bool byWidth,
                InPutFormattingStruct* opts);
    Source source_;
};

// 8-bit components: 10-bit codes 4x.
class COptDCTRGBInputFormatter_RGB_UCHAR : public COptDCTRGBInputFormatter {
public:
    COptDCTRGBInputFormatter_RGB_UCHAR() : COptDCTRGBInputFormatter(Source::Uchar) {}
};
// 16-bit full-range words: 10-bit codes (x * 255 + 8192) >> 14.
class COPtDCTRGBInputFormatter_RGB_SHORT : public COptDCTRGBInputFormatter {
public:
    COPtDCTRGBInputFormatter_RGB_SHORT() : COptDCTRGBInputFormatter(Source::Short) {}
};
// 16-bit words with 10 significant bits at the top, rounded to 10 bits.
class COptDCTRGBInputFormatter_RGB_USHORT_10_6 : public COptDCTRGBInputFormatter {
public:
    COptDCTRGBInputFormatter_RGB_USHORT_10_6() : COptDCTRGBInputFormatter(Source::Ushort106) {}
};
// 16-bit words with 12 significant bits at the top, rounded to the coded depth.
class COptDCTRGBInputFormatter_RGB_USHORT_12_4 : public COptDCTRGBInputFormatter {
public:
    COptDCTRGBInputFormatter_RGB_USHORT_12_4() : COptDCTRGBInputFormatter(Source::Ushort124) {}
};
// Signed 2.14 mapped onto the black and white levels.
class COptDCTRGBInputFormatter_RGB_USHORT_2_14 : public COptDCTRGBInputFormatter {
public:
    COptDCTRGBInputFormatter_RGB_USHORT_2_14() : COptDCTRGBInputFormatter(Source::S214) {}
};

}  // namespace vog

#endif
