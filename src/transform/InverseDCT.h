// Inverse 8x8 transforms of the decoder: the common interface, the per-call
// placement record and the creation functions of the 8, 10 and 12-bit
// families.
#ifndef VOG_TRANSFORM_INVERSEDCT_H
#define VOG_TRANSFORM_INVERSEDCT_H

#include <cstdint>

#include "sdk/codec/CodecDescriptions.h"
#include "sdk/types/DF_Types.h"

namespace vog {

// Where a macroblock goes in the planes of the resampled path.
struct IDCTStruct {
    uint32_t singleBand = 0;       // 1: the blocks of a macroblock side by side in one band
    int32_t mbOffset = 0;          // byte offset of the macroblock in a luma plane line
    uint32_t fieldInterleave = 0;  // 1: upper and lower blocks on alternate lines
};

// Result codes of InverseDCT.
constexpr int32_t kIdctOk = 0;
constexpr int32_t kIdctNotConfigured = -1;
constexpr int32_t kIdctNullBuffer = -2;  // a buffer is missing, or the planes cannot hold the output
// The planar placement or picture structure asked for cannot be produced
// (a combination no decoder configuration uses); nothing is written.
constexpr int32_t kIdctUnsupportedLayout = -3;

// Block-type bytes: one per block of a macroblock.
constexpr uint8_t kBlockSkip = 0;
constexpr uint8_t kBlockLuma = 1;
constexpr uint8_t kBlockCb = 2;
constexpr uint8_t kBlockCr = 3;
constexpr uint8_t kBlock444First = 4;

class CInverseDCT {
public:
    CInverseDCT();
    virtual ~CInverseDCT();

    // Transforms blockCount consecutive blocks of 64 coefficients. Macroblock
    // mode writes each block's results into its own 64-word slot of `out`
    // (`in` may equal `out`); planar mode writes one macroblock into the
    // planes that start at `out`, placed by `placement`, and refuses
    // (kIdctNullBuffer) a placement that would leave the planes the
    // configuration describes. `blockTypes` holds the type bytes of one
    // macroblock (at least 8, and at least blocksPerMB). The reduced-resolution
    // classes read `placement` in every call, the full-resolution ones in
    // planar mode. The base class does nothing and returns 1.
    virtual int32_t InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                               const uint8_t* blockTypes, const IDCTStruct* placement);

    // 10 or 12 when InverseDCT with these type bytes (one macroblock's)
    // gives, for every call, what idct::SlotStepsOf<depth> gives block by
    // block: the level-4 full-resolution transform of that depth into the
    // blocks' own slots. A caller may then run the steps itself, spread
    // over other work. 0 otherwise.
    virtual uint32_t SlotStepsDepth(const uint8_t* blockTypes) const;

    // Copies the configuration; the pointer must be valid.
    int32_t SetInverseDCTParameters(const DCTInfo_t* info);

    CInverseDCT(const CInverseDCT&) = delete;
    CInverseDCT& operator=(const CInverseDCT&) = delete;

    uint32_t fieldLayout = 0;         // DF_BufferFieldOrder_t of the client buffer
    uint32_t resolution = 0;          // DF_Resolution_t
    uint32_t planarOutput = 0;
    uint32_t linesPerMB = 0;
    uint32_t planeWidth = 0;          // luma samples per plane line
    uint32_t onePicturePerFrame = 1;
    uint32_t weightMode = 0;
    const uint16_t* lumaWeights = nullptr;
    const uint16_t* chromaWeights = nullptr;
    uint32_t parametersSet = 0;
    uint32_t mismatchControl = 0;
    uint32_t reorderInput = 0;        // coefficients arrive in zig-zag scan order
    uint32_t clampInput = 0;
    uint32_t signedOutput = 0;
    uint32_t transposedInput = 0;     // coefficients arrive in natural order
    uint32_t blocksPerMB = 0;
};

// 8-bit family: the reference classes when `reference` is set (the
// factory's baseline choice), otherwise the SIMD classes (SSE2, the same at
// levels 3 and 4). Resolution 1 gives the full-resolution class, any other
// value the half/quarter class. Never null; the object is not configured.
CInverseDCT* createIDCT_8Bit_IEEE(_zelBool reference, DF_Resolution_t resolution);

// 10-bit family; null for a SIMD class at a level other than 3 or 4.
CInverseDCT* createIDCT_10Bit_IEEE(_zelBool reference, DF_Resolution_t resolution, long level);

// 12-bit family (SIMD only); null at a level other than 3 or 4.
CInverseDCT* createInverseDCT12Bit(DF_Resolution_t resolution, long level);

}  // namespace vog

#endif
