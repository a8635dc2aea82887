// SIMD output into 16-bit 4:2:2 YCbCr words with the 12-bit code in bits
// 15..4, the output of the 12-bit profiles. Macroblocks give s << 2 of each
// decoded sample, the pixels of a width's last partial macroblock
// ((s + 2) >> 2) << 4; ClippingControl 30 and 40 keep the words in
// 0x0100..0xFE00 (12-bit codes 16..4064). No planar roads (they answer 0).
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTERYUV_USHORT_12_4_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTERYUV_USHORT_12_4_H

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutputFormatter.h"

namespace vog {

template <ClippingControl CC>
class COptDCTOutputFormatterYUV_USHORT_12_4 : public CYuvWordOutputFormatter<WordKind::k12_4, CC> {};

}  // namespace vog

#endif
