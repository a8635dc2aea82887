// 8-bit forward transforms. Two algorithms: the first (a factorisation on
// 1 / (2 cos) factors, and in its SIMD form an optional built-in quantiser)
// is selected after construction; the second, which the encoder uses, is
// the common row pass with a 32-bit column pass.
#ifndef VOG_TRANSFORM_FDCT_8BIT_H
#define VOG_TRANSFORM_FDCT_8BIT_H

#include "transform/ForwardDCT.h"

namespace vog {

// Scalar reference. Zig-zag output for a non-zero scan-order flag; with the
// flag 0 the second algorithm writes natural order and the first writes row
// k = horizontal frequency k with the vertical frequencies bit-reversed
// (index 8k + j holds F(R(j), k)). Ignores blockTypes and divisors.
class CBaseFDCT_8Bit_FullRes_IEEE : public CForwardDCT {
public:
    using TransformFunc = int32_t (CBaseFDCT_8Bit_FullRes_IEEE::*)(const short*, short*, unsigned short,
                                                                   const unsigned char*, const FDCTStruct*);

    int32_t ForwardDCT(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                       const FDCTStruct* divisors) override;
    int32_t SetForwardDCTFunc(_zelBool useSecond) override;

    int32_t ForwardDCT_Type1(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                             const FDCTStruct* divisors);
    int32_t ForwardDCT_Type2(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                             const FDCTStruct* divisors);

private:
    TransformFunc transformFunc = &CBaseFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1;
};

// SIMD form at level 3 (SSE2) or 4 (SSE4.1); both levels give the same
// results. Always writes zig-zag order. The first algorithm computes the
// reference's coefficients; unless the scan-order flag is 1 it divides the
// coefficient at scan position n by entry n of the block's divisor table
// (luma for type byte 1, chroma otherwise), rounds to nearest with ties to
// even and saturates to 16 bits (NaN quotients give 0). The second
// algorithm equals the reference's zig-zag output.
//
// Member definitions live in FDCT_8Bit_Impl.h, compiled only in the
// translation unit of each level.
template <int Level>
class COptFDCT_8Bit_FullRes_IEEE : public CForwardDCT {
    static_assert(Level == 3 || Level == 4, "SIMD levels are 3 and 4");

public:
    using TransformFunc = int32_t (COptFDCT_8Bit_FullRes_IEEE::*)(const short*, short*, unsigned short,
                                                                  const unsigned char*, const FDCTStruct*);

    COptFDCT_8Bit_FullRes_IEEE();
    ~COptFDCT_8Bit_FullRes_IEEE() override;

    int32_t ForwardDCT(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                       const FDCTStruct* divisors) override;
    int32_t SetForwardDCTFunc(_zelBool useSecond) override;

    int32_t ForwardDCT_Type1(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                             const FDCTStruct* divisors);
    int32_t ForwardDCT_Type2(const short* in, short* out, unsigned short mbCount, const unsigned char* blockTypes,
                             const FDCTStruct* divisors);

private:
    TransformFunc transformFunc;
};

extern template class COptFDCT_8Bit_FullRes_IEEE<3>;
extern template class COptFDCT_8Bit_FullRes_IEEE<4>;

}  // namespace vog

#endif
