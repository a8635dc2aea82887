// Members of COptFDCT_8Bit_FullRes_IEEE. Included only by the translation
// unit that instantiates one level (FDCT_Opt_sse2.cpp, FDCT_Opt_sse41.cpp).
#ifndef VOG_TRANSFORM_FDCT_8BIT_IMPL_H
#define VOG_TRANSFORM_FDCT_8BIT_IMPL_H

#include "transform/FDCT_8Bit.h"
#include "transform/FDCT_simd.h"

namespace vog {

// Starts on the first algorithm, as the scalar class does, until SetForwardDCTFunc is called.
template <int Level>
COptFDCT_8Bit_FullRes_IEEE<Level>::COptFDCT_8Bit_FullRes_IEEE()
    : transformFunc(&COptFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1) {}

template <int Level>
COptFDCT_8Bit_FullRes_IEEE<Level>::~COptFDCT_8Bit_FullRes_IEEE() = default;

template <int Level>
int32_t COptFDCT_8Bit_FullRes_IEEE<Level>::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                      const unsigned char* blockTypes,
                                                      const FDCTStruct* divisors) {
    return (this->*transformFunc)(in, out, mbCount, blockTypes, divisors);
}

template <int Level>
int32_t COptFDCT_8Bit_FullRes_IEEE<Level>::SetForwardDCTFunc(_zelBool useSecond) {
    // As in the scalar class, only exactly 1 selects the second algorithm.
    transformFunc = useSecond == 1 ? &COptFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type2
                                   : &COptFDCT_8Bit_FullRes_IEEE::ForwardDCT_Type1;
    return kFDCTSuccess;
}

template <int Level>
int32_t COptFDCT_8Bit_FullRes_IEEE<Level>::ForwardDCT_Type1(const short* in, short* out, unsigned short mbCount,
                                                            const unsigned char* blockTypes,
                                                            const FDCTStruct* divisors) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    // Any flag but 1, including 0 and 2, turns quantising on; the output is zig-zag either way,
    // but it holds raw coefficients only for 1.
    const bool quantise = zigZagOutput != 1;
    // Quantising needs the type bytes and both tables; if any is missing, the call returns
    // kFDCTNullBuffer before writing any output.
    if (quantise && (blockTypes == nullptr || divisors == nullptr || divisors->lumaDivisors == nullptr ||
                     divisors->chromaDivisors == nullptr))
        return kFDCTNullBuffer;

    const size_t blocks = BlockCount(mbCount);
    for (size_t i = 0; i < blocks; ++i) {
        __m128i F[8];
        fdct::simd::Type1Block<Level>(in + 64 * i, F);
        if (!quantise) {
            fdct::simd::StoreZigZag<Level>(F, out + 64 * i);
            continue;
        }
        // The quantiser reads the zig-zag coefficients from this scratch block, so out receives
        // only the quotients.
        alignas(16) int16_t zigZag[64];
        fdct::simd::StoreZigZag<Level>(F, zigZag);
        // Only a type byte of exactly 1 picks the luma table, and the type bytes repeat every
        // blocksPerMB blocks.
        const float* table =
            blockTypes[i % blocksPerMB] == 1 ? divisors->lumaDivisors : divisors->chromaDivisors;
        fdct::simd::QuantiseBlock(zigZag, table, out + 64 * i);
    }
    return kFDCTSuccess;
}

template <int Level>
int32_t COptFDCT_8Bit_FullRes_IEEE<Level>::ForwardDCT_Type2(const short* in, short* out, unsigned short mbCount,
                                                            const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    // Ignores blockTypes and divisors, never quantises, and hands the whole run of blocks to the
    // SIMD helper in one call.
    fdct::simd::Type2BlocksZigZag<Level>(in, out, BlockCount(mbCount));
    return kFDCTSuccess;
}

}  // namespace vog

#endif
