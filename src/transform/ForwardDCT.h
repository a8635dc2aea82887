// Forward 8x8 transforms: the interface shared by every sample bit depth,
// the per-call divisor record and the creation functions.
//
// Buffers hold consecutive blocks of 64 signed 16-bit values, blocksPerMB
// blocks per macroblock; samples are row-major and level-shifted to signed
// values of the bit depth. Coefficient F(u, v) (u vertical, v horizontal
// frequency) has the natural index 8u + v; zig-zag output writes it at
// ZigZagShort[8u + v]. `out` may be `in`: a block is read whole before any
// of its coefficients is written.
#ifndef VOG_TRANSFORM_FORWARDDCT_H
#define VOG_TRANSFORM_FORWARDDCT_H

#include <cstddef>
#include <cstdint>

#include "sdk/codec/CodecDescriptions.h"
#include "sdk/types/DF_Types.h"

namespace vog {

// Results of ForwardDCT.
enum FDCTStatus : int32_t {
    kFDCTSuccess = 0,
    kFDCTNotConfigured = -1,  // SetForwardDCTParameters has not run
    kFDCTNullBuffer = -2,     // a buffer the call needs is missing
};

// Quantiser steps of the first 8-bit SIMD algorithm: 64 divisors per table,
// one per zig-zag scan position.
struct FDCTStruct {
    const float* lumaDivisors = nullptr;    // blocks whose type byte is 1
    const float* chromaDivisors = nullptr;  // every other block
};

class CForwardDCT {
public:
    CForwardDCT();
    CForwardDCT(const CForwardDCT&) = delete;
    CForwardDCT& operator=(const CForwardDCT&) = delete;
    virtual ~CForwardDCT();

    // Transforms mbCount x blocksPerMB blocks. blockTypes (one byte per
    // block position of a macroblock) and divisors are read only by the
    // quantising 8-bit SIMD algorithm; other callers pass null.
    virtual int32_t ForwardDCT(const short* in, short* out, unsigned short mbCount,
                               const unsigned char* blockTypes, const FDCTStruct* divisors);

    // 8-bit classes: 1 selects the second algorithm, any other value the
    // first. Other bit depths have one algorithm. Returns 0.
    virtual int32_t SetForwardDCTFunc(_zelBool useSecond) = 0;

    // Takes the scan-order flag and the blocks per macroblock from `info`
    // and marks the object configured. 0, or -2 for a null record.
    int32_t SetForwardDCTParameters(const DCTInfo_t* info);

    uint8_t ZigZagOutput() const { return zigZagOutput; }
    uint32_t BlocksPerMB() const { return blocksPerMB; }
    uint32_t ParametersSet() const { return parametersSet; }

protected:
    // What every ForwardDCT answers before touching a buffer: -1 while
    // unconfigured, then -2 for a null buffer, else 0.
    int32_t CheckCall(const short* in, const short* out) const;
    size_t BlockCount(unsigned short mbCount) const;

    uint8_t zigZagOutput = 1;
    uint32_t blocksPerMB = 0;
    uint32_t parametersSet = 0;
};

// New unconfigured transforms owned by the caller, or null. A non-zero
// `reference` gives the scalar class whatever the level; otherwise level 3
// or 4 gives the SIMD class of that level and any other level null.
CForwardDCT* createOptFDCT_8Bit_FullRes_IEEE(_zelBool reference, long level);
CForwardDCT* createOptFDCT_10Bit_FullRes_IEEE(_zelBool reference, long level);
// 12 bits has SIMD classes only: level 3 or 4, else null.
CForwardDCT* createForwardDCT12Bit(long level);

}  // namespace vog

#endif
