// Inverse transforms of 12-bit streams (SIMD only): full resolution, and
// half/quarter resolution at the 10-bit output scale.
#ifndef VOG_TRANSFORM_IDCT_12BIT_H
#define VOG_TRANSFORM_IDCT_12BIT_H

#include "transform/InverseDCT.h"

namespace vog {

// Level 3 composes its 32-bit products from SSE2, level 4 uses the SSE4.1
// multiply; the results are the same.
template <int Level>
class COptIDCT_12Bit_FullRes_IEEE : public CInverseDCT {
public:
    COptIDCT_12Bit_FullRes_IEEE();
    ~COptIDCT_12Bit_FullRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;
    uint32_t SlotStepsDepth(const uint8_t* blockTypes) const override;
};

// SSE2 at both levels.
template <int Level>
class COptIDCT_12Bit_Half_QuartRes_IEEE : public CInverseDCT {
public:
    COptIDCT_12Bit_Half_QuartRes_IEEE();
    ~COptIDCT_12Bit_Half_QuartRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;
};

extern template class COptIDCT_12Bit_FullRes_IEEE<3>;
extern template class COptIDCT_12Bit_FullRes_IEEE<4>;
extern template class COptIDCT_12Bit_Half_QuartRes_IEEE<3>;
extern template class COptIDCT_12Bit_Half_QuartRes_IEEE<4>;

}  // namespace vog

#endif
