/*
 * Computes the scalar full-resolution inverse transform of 10-bit blocks. After CheckCall, and for
 * planar output after plane setup and a fit check of every block, each block is loaded and
 * pre-scaled into A in one of three input orders. A Lee32 pass runs down each column of A and a
 * second along each row of the halved result, then 5 bits are rounded off into signed or 10-bit
 * unsigned samples. StoreBlock16 writes the 64 results to the block's slot or its place in the
 * planes.
 */
#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

using namespace idct;

CBaseIDCT_10Bit_FullRes_IEEE::~CBaseIDCT_10Bit_FullRes_IEEE() = default;

int32_t CBaseIDCT_10Bit_FullRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                 const uint8_t* blockTypes, const IDCTStruct* placement) {
    const bool planar = planarOutput == 1;
    // CheckCall returns 1 when the call may go on; any other value is passed back as the result.
    const int32_t check = CheckCall(*this, in, out, blockCount, blockTypes, placement, {false, planar});
    if (check != 1) return check;

    // Type 0 is transformed like any chroma block here.
    auto typeOf = [&](unsigned b) -> uint8_t {
        // Types repeat every 8 blocks whatever blocksPerMB is, so block 10 reads blockTypes[2].
        const uint8_t t = blockTypes[b % 8];
        return t == kBlockSkip ? kBlockCb : t;
    };
    FullResPlanes planes;
    if (planar) {
        if (const int32_t r = SetUpFullResPlanes(*this, *placement, false, planes)) return r;
        if (!AllBlocksFit(planes, blockCount, typeOf, 8, 16)) return kIdctNullBuffer;
    }
    const bool isSigned = signedOutput == 1;

    for (unsigned b = 0; b < blockCount; ++b) {
        const int16_t* src = in + 64 * size_t(b);
        const uint8_t type = typeOf(b);

        // Load and pre-scale in one step (see PreScale11).
        int32_t A[64];
        if (weightMode == 1) {
            const uint16_t* w = type == kBlockLuma ? lumaWeights : chromaWeights;
            for (int i = 0; i < 64; ++i) {
                // The weight is applied in zig-zag order and cut to 16 bits, then doubled; the
                // value lands at BitReversal[i] and is scaled by IWeights_88 in Q15 with rounding.
                const int64_t t2 = 2 * int64_t(Cut16(int64_t(src[ZigZagOrder88[i]]) * w[i]));
                const int k = BitReversal[i];
                A[k] = int32_t((t2 * IWeights_88[k] + 16384) >> 15);
            }
        } else if (transposedInput == 1) {
            for (int i = 0; i < 64; ++i) {
                const int k = BitReversal[i];
                A[k] = PreScale11(src[i], IWeights_88[k]);
            }
        } else {
            for (int i = 0; i < 64; ++i) A[i] = PreScale11(src[i], IWeights_88[i]);
        }

        // Horizontal pass along the columns of A, halving its results.
        int32_t B[64];
        for (int j = 0; j < 8; ++j) {
            int32_t p[8], y[8];
            for (int k = 0; k < 8; ++k) p[k] = A[8 * k + j];
            Lee32<LeePass::kFirst>(p, y);
            for (int n = 0; n < 8; ++n) B[8 * n + j] = Add32(y[n], 1) >> 1;
        }

        // Vertical pass along the rows of B; o[y] is output row y.
        int16_t result[64];
        for (int x = 0; x < 8; ++x) {
            int32_t o[8];
            Lee32<LeePass::kSecond>(B + 8 * x, o);
            for (int y = 0; y < 8; ++y) {
                // Rows 1 and 4 add one more unit of rounding before the shift.
                const int32_t r = (y == 1 || y == 4) ? 16 : 15;
                int32_t s;
                if (isSigned) {
                    s = Cut16(Add32(o[y], r) >> 5);
                } else {
                    // The 16384 offset centres the range: o = 0 on row 0 gives 16399 >> 5 = 512,
                    // and 8192 after the packed shift by 4.
                    s = Clamp(Add32(o[y], 16384 + r) >> 5, 0, 1023);
                    if (!planar) s <<= 4;
                }
                result[8 * y + x] = int16_t(s);
            }
        }

        StoreBlock16(out, planar, planes, b, type, result);
    }
    return kIdctOk;
}

}  // namespace vog
