/*
 * Sets the float traits' two scale factors from fixed IEEE single bit patterns.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_FLOAT.h"

#include <cstring>

namespace vog {

namespace {
float FromBits(uint32_t bits) {
    float f;
    // memcpy reinterprets the bits without aliasing.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
}  // namespace

const float FloatYUVTraits::kY = FromBits(0x3795A025u);
const float FloatYUVTraits::kC = FromBits(0x37924925u);

}  // namespace vog
