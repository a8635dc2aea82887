// Reference output for streams coded as RGB 4:4:4: decoded 12-block
// macroblocks already hold red, green and blue, which are placed, rescaled
// and ordered into three- or four-component client pixels.
#ifndef VOG_FORMATTER_DCTRGBOUTPUTFORMATTER_RGB_H
#define VOG_FORMATTER_DCTRGBOUTPUTFORMATTER_RGB_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/RGBOutputArithmetic.h"

namespace vog {

template <class L>
class RgbCodedOutput : public CDCTOutputFormatter {
public:
    RgbCodedOutput() = default;
    ~RgbCodedOutput() override = default;

    // One macroblock row of mbCount 12-block macroblocks. -1 not configured,
    // -2 null buffer, 3 for a component order other than 4, 8, 64 and 128, or
    // a sampling mode that is not the pixel width of that order (2 for the
    // three-component orders, 4 for the four-component ones).
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                        OutPutFormattingStruct*) override {
        return kFmtOrderNotProvided;
    }
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t*, uint8_t*, uint8_t*, uint8_t*, unsigned long,
                                                 unsigned long, OutPutFormattingStruct*) override {
        return kFmtOrderNotProvided;
    }
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t*, uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                      OutPutFormattingStruct*) override {
        return L::kCodedMixedStub;
    }
};

extern template class RgbCodedOutput<rgbout::RgbShortLayout>;
extern template class RgbCodedOutput<rgbout::RgbUcharLayout>;
extern template class RgbCodedOutput<rgbout::RgbUshort10_6Layout>;
extern template class RgbCodedOutput<rgbout::RgbUshort2_14Layout>;

class CBaseDCTRGBOutputFormatter_RGB_SHORT : public RgbCodedOutput<rgbout::RgbShortLayout> {};
class CBaseDCTRGBOutputFormatter_RGB_UCHAR : public RgbCodedOutput<rgbout::RgbUcharLayout> {};
class CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6 : public RgbCodedOutput<rgbout::RgbUshort10_6Layout> {};
class CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14 : public RgbCodedOutput<rgbout::RgbUshort2_14Layout> {};

}  // namespace vog

#endif
