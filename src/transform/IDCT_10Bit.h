// Inverse transforms of 10-bit streams: reference and SIMD classes at full,
// half and quarter resolution.
#ifndef VOG_TRANSFORM_IDCT_10BIT_H
#define VOG_TRANSFORM_IDCT_10BIT_H

#include "transform/InverseDCT.h"

namespace vog {

class CBaseIDCT_10Bit_FullRes_IEEE : public CInverseDCT {
public:
    ~CBaseIDCT_10Bit_FullRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;
};

class CBaseIDCT_10Bit_Half_QuartRes_IEEE : public CInverseDCT {
public:
    ~CBaseIDCT_10Bit_Half_QuartRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;
};

// Level 3 uses SSE2 only, level 4 the SSE4.1 32-bit multiply. Each level is
// instantiated in its own translation unit.
template <int Level>
class COptIDCT_10Bit_FullRes_IEEE : public CInverseDCT {
public:
    COptIDCT_10Bit_FullRes_IEEE();
    ~COptIDCT_10Bit_FullRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;
    uint32_t SlotStepsDepth(const uint8_t* blockTypes) const override;
};

// SSE2 at both levels.
template <int Level>
class COptIDCT_10Bit_Half_QuartRes_IEEE : public CInverseDCT {
public:
    COptIDCT_10Bit_Half_QuartRes_IEEE();
    ~COptIDCT_10Bit_Half_QuartRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;
};

extern template class COptIDCT_10Bit_FullRes_IEEE<3>;
extern template class COptIDCT_10Bit_FullRes_IEEE<4>;
extern template class COptIDCT_10Bit_Half_QuartRes_IEEE<3>;
extern template class COptIDCT_10Bit_Half_QuartRes_IEEE<4>;

}  // namespace vog

#endif
