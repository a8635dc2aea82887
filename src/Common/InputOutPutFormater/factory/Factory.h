// The one place where the engines get their pixel formatters, 8-bit inverse
// transform and thin-raster resampler. Every object handed out is a new,
// unconfigured heap object owned by the caller.
#ifndef VOG_FORMATTER_FACTORY_H
#define VOG_FORMATTER_FACTORY_H

#include <cstdint>

#include "Common/InputOutPutFormater/factory/FactoryChoice.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "sdk/types/DF_Types.h"

namespace vog {


class CInverseDCT;
class CResampler;

class Factory {
public:
    // Baseline (the reference classes) exactly when the processor offers no
    // SIMD level; compressed RGB off.
    Factory();

    int32_t SetBaseline(_zelBool on);
    int32_t SetCompressedRGB(_zelBool on);
    bool Baseline() const { return baseline_ != 0; }
    bool CompressedRGB() const { return compressedRGB_ != 0; }

    CInverseDCT* NewCInverseDCT8Bit(DF_Resolution_t resolution);
    CDCTInputFormatter* NewCDCTInputFormatter(DF_ComponentType_t type, DF_ColorSpace_t space, ColorVolume volume);
    CDCTOutputFormatter* NewCDCTOutputFormatter(DF_ComponentType_t type, DF_Resolution_t resolution,
                                                _zelBool resample, DF_ColorSpace_t space, ColorVolume volume,
                                                int32_t level);
    CResampler* NewResampler(DF_Resolution_t resolution);

    // What a choice constructs: at most one member is set, the one of the
    // product's kind; none for a null choice or a family not built (yet).
    struct Product {
        CInverseDCT* inverseDCT = nullptr;
        CDCTInputFormatter* input = nullptr;
        CDCTOutputFormatter* output = nullptr;
        CResampler* resampler = nullptr;
    };
    static Product Construct(const FactoryChoice& choice);

private:
    _zelBool baseline_;
    _zelBool compressedRGB_ = 0;
};

}  // namespace vog

#endif
