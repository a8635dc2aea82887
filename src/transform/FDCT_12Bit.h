// 12-bit forward transform: coefficients at a quarter of the orthonormal
// scale, so that they cover the 10-bit range. For samples that are all
// multiples of 4 the result is the 10-bit SIMD result of the block divided
// by 4. SIMD classes only; SetForwardDCTFunc has no effect.
#ifndef VOG_TRANSFORM_FDCT_12BIT_H
#define VOG_TRANSFORM_FDCT_12BIT_H

#include "transform/ForwardDCT.h"

namespace vog {

// Output orders as COptFDCT_10Bit_FullRes_IEEE. Member definitions live in
// FDCT_Wide_Impl.h.
template <int Level>
class COptFDCT_12Bit_FullRes_IEEE : public CForwardDCT {
    static_assert(Level == 3 || Level == 4, "SIMD levels are 3 and 4");

public:
    COptFDCT_12Bit_FullRes_IEEE();
    ~COptFDCT_12Bit_FullRes_IEEE() override;
    int32_t ForwardDCT(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                       const FDCTStruct* divisors) override;
    int32_t SetForwardDCTFunc(_zelBool useSecond) override;
};

extern template class COptFDCT_12Bit_FullRes_IEEE<3>;
extern template class COptFDCT_12Bit_FullRes_IEEE<4>;

}  // namespace vog

#endif
