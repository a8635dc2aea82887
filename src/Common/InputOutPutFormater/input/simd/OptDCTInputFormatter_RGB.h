// SIMD input formatters for interleaved RGB pixels of profiles coded as
// YCbCr 4:2:2: the Q14 matrix on 16-bit working values, 4:2:2 chroma (left
// pixel of each pair, or a [1 2 1] filter within each 16 pixels), one
// rounding to the coded depth. Macroblocks (8-block 4:2:2; four-block with
// block layouts 2 and 8; six-block in sampling modes 8 and 32) and the
// planes of the resampled path (16-bit samples, or 8-bit codes in sampling
// modes 1, 256 and 512); the width-based entry stays the base default (-8).
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERRGB_H
#define VOG_FORMATTER_OPTINPUTFORMATTERRGB_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// The four classes differ only in how a source component becomes the
// 16-bit working value.
class COptDCTInputFormatter_RGB : public CDCTInputFormatter {
public:
    enum class Source { Uchar, Short, Ushort106, S214 };
    explicit COptDCTInputFormatter_RGB(Source source) : source_(source) {}

    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;

private:
    Source source_;
};

// 8-bit components: w = x * 256.
class COptDCTInputFormatter_RGB_UCHAR : public COptDCTInputFormatter_RGB {
public:
    COptDCTInputFormatter_RGB_UCHAR() : COptDCTInputFormatter_RGB(Source::Uchar) {}
};
// 16-bit full-range words read as unsigned: w = ((x - x / 256 + 32) >> 6) * 64.
class COptDCTInputFormatter_RGB_SHORT : public COptDCTInputFormatter_RGB {
public:
    COptDCTInputFormatter_RGB_SHORT() : COptDCTInputFormatter_RGB(Source::Short) {}
};
// 16-bit words, 10 significant bits at the top: the whole word.
class COptDCTInputFormatter_RGB_USHORT_10_6 : public COptDCTInputFormatter_RGB {
public:
    COptDCTInputFormatter_RGB_USHORT_10_6() : COptDCTInputFormatter_RGB(Source::Ushort106) {}
};
// Signed 2.14 mapped onto the black and white levels.
class COptDCTInputFormatter_RGB_USHORT_2_14 : public COptDCTInputFormatter_RGB {
public:
    COptDCTInputFormatter_RGB_USHORT_2_14() : COptDCTInputFormatter_RGB(Source::S214) {}
};

}  // namespace vog

#endif
