// Inverse transforms of 8-bit streams: the scalar reference classes and the
// SIMD classes, at full and at half/quarter resolution. Their arithmetic
// differs by design: the SIMD classes may be one step away from the
// reference on some samples.
#ifndef VOG_TRANSFORM_IDCT_8BIT_H
#define VOG_TRANSFORM_IDCT_8BIT_H

#include "transform/InverseDCT.h"

namespace vog {

#define VOG_IDCT_CLASS(Name)                                                                        \
    class Name : public CInverseDCT {                                                                \
    public:                                                                                          \
        ~Name() override;                                                                            \
        int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes, \
                           const IDCTStruct* placement) override;                                    \
    }

VOG_IDCT_CLASS(CBaseIDCT_8Bit_FullRes_IEEE);
VOG_IDCT_CLASS(CBaseIDCT_8Bit_Half_QuartRes_IEEE);
VOG_IDCT_CLASS(COptIDCT_8Bit_Half_QuartRes_IEEE);

// SSE2 at SIMD level 3; at level 4 the same results from an SSE4.1 build,
// chosen from the capability word when the object is made.
class COptIDCT_8Bit_FullRes_IEEE : public CInverseDCT {
public:
    COptIDCT_8Bit_FullRes_IEEE();
    ~COptIDCT_8Bit_FullRes_IEEE() override;
    int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount, const uint8_t* blockTypes,
                       const IDCTStruct* placement) override;

private:
    int level_;
};

#undef VOG_IDCT_CLASS

}  // namespace vog

#endif
