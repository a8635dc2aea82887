// 10-bit forward transforms: the common row pass and a column pass that
// halves its sums at every butterfly. SetForwardDCTFunc has no effect.
#ifndef VOG_TRANSFORM_FDCT_10BIT_H
#define VOG_TRANSFORM_FDCT_10BIT_H

#include "transform/ForwardDCT.h"

namespace vog {

// Scalar reference: zig-zag order for a non-zero scan-order flag, natural
// order for 0.
class CBaseFDCT_10Bit_FullRes_IEEE : public CForwardDCT {
public:
    int32_t ForwardDCT(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                       const FDCTStruct* divisors) override;
    int32_t SetForwardDCTFunc(_zelBool useSecond) override;
};

// SIMD form at level 3 or 4, same results at both. With the scan-order flag
// 1 it writes the reference's zig-zag output; with any other value natural
// order with every coefficient multiplied by 8 (three fractional bits).
// Member definitions live in FDCT_Wide_Impl.h.
template <int Level>
class COptFDCT_10Bit_FullRes_IEEE : public CForwardDCT {
    static_assert(Level == 3 || Level == 4, "SIMD levels are 3 and 4");

public:
    COptFDCT_10Bit_FullRes_IEEE();
    ~COptFDCT_10Bit_FullRes_IEEE() override;
    int32_t ForwardDCT(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                       const FDCTStruct* divisors) override;
    int32_t SetForwardDCTFunc(_zelBool useSecond) override;
};

extern template class COptFDCT_10Bit_FullRes_IEEE<3>;
extern template class COptFDCT_10Bit_FullRes_IEEE<4>;

}  // namespace vog

#endif
