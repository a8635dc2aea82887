/*
 * Computes reduced-resolution inverse transforms of 10-bit blocks in scalar code that keeps every
 * intermediate to 16 bits with W16 and forms products with MulQ16. InverseDCT lets ReducedCall10
 * check the call and load each block. It skips blocks typed kBlockSkip and sends luma blocks
 * through LumaBlock and all others through ChromaBlock. Both build an 8-row by 4-column result: a
 * horizontal stage per input column, then LumaVertical or ChromaVertical on each reduced column,
 * ending in OutputButterfly. ReducedCall10 then stores that result.
 */
#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_10Bit_Reduced.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

using namespace idct;

namespace {

// mulhi(a << p, c) << q on 16-bit lanes, as the SIMD classes form it.
int32_t Mul(int32_t a, int32_t c, int p, int q) { return MulQ16(a, c, p, q); }

// Last stage of both vertical passes: even and odd halves into eight rows.
void OutputButterfly(int32_t E0, int32_t E1, int32_t E2, int32_t E3, int32_t O0, int32_t O1, int32_t O2,
                     int32_t O3, int32_t* o) {
    // Row k and row 7 - k share E_k and O_k, one taking the sum and the other the difference; each
    // is wrapped to 16 bits.
    o[0] = W16(E0 + O0);
    o[1] = W16(E1 + O1);
    o[2] = W16(E2 + O2);
    o[3] = W16(E3 + O3);
    o[4] = W16(E3 - O3);
    o[5] = W16(E2 - O2);
    o[6] = W16(E1 - O1);
    o[7] = W16(E0 - O0);
}

// Vertical 8-point pass of the luma path on z[0..7] (frequencies 0, 4, 2, 6,
// 1, 5, 3, 7), giving the eight rows.
void LumaVertical(const int32_t* z, int32_t* o) {
    // As a worked product, Mul(1000, 23170, 0, 1) is ((1000 * 23170) >> 16) << 1 = 353 << 1 = 706.
    const int32_t b = Mul(W16(z[2] + z[3]), 23170, 0, 1);
    // Frequencies 0 and 4 give P and N, which carry E0/E3 and E1/E2.
    const int32_t P = W16(z[0] + z[1]), N = W16(z[0] - z[1]);
    const int32_t c = Mul(W16(z[2] + b), 17734, 0, 1);
    const int32_t d = Mul(W16(z[2] - b), 21407, 0, 2);
    const int32_t E0 = W16(P + c), E3 = W16(P - c), E1 = W16(N + d), E2 = W16(N - d);
    // The odd half uses z[4..7] (frequencies 1, 5, 3, 7), giving O0..O3.
    const int32_t a = Mul(W16(z[5] + z[6]), 23170, 0, 1);
    const int32_t s = W16(z[4] + z[6]);
    const int32_t m = Mul(W16(W16(z[5] + z[7]) + s), 23170, 0, 1);
    const int32_t F = W16(z[4] + a), f = W16(z[4] - a);
    const int32_t g = Mul(W16(s + m), 17734, 0, 1);
    const int32_t h = Mul(W16(s - m), 21407, 0, 2);
    // Each odd term takes its own final shift q (3 for O3, 2 for the others) after its product.
    const int32_t O0 = Mul(W16(F + g), 8352, 0, 2), O3 = Mul(W16(F - g), 20995, 0, 3);
    const int32_t O1 = Mul(W16(f + h), 9852, 0, 2), O2 = Mul(W16(f - h), 14745, 0, 2);
    OutputButterfly(E0, E1, E2, E3, O0, O1, O2, O3, o);
}

// Vertical pass of the chroma path; K carries rounding and level shift.
void ChromaVertical(const int32_t* z, int32_t K, int32_t* o) {
    // K is added to the DC term only, but A feeds both P and N, so it reaches every one of the
    // eight rows.
    const int32_t A = W16(z[0] + K);
    const int32_t P = W16(A + z[1]), N = W16(A - z[1]);
    // Shifting before the product (p = 1) keeps a bit the luma form drops: Mul(1000, 23170, 1, 0)
    // = 46340000 >> 16 = 707, against 706 for (0, 1).
    const int32_t a = Mul(W16(z[5] + z[6]), 23170, 1, 0);
    const int32_t m = Mul(W16(W16(z[7] + z[5]) + W16(z[6] + z[4])), 23170, 0, 1);
    const int32_t b = Mul(W16(z[2] + z[3]), 23170, 1, 0);
    const int32_t s = W16(z[6] + z[4]);
    const int32_t F = W16(z[4] + a), f = W16(z[4] - a);
    const int32_t c = Mul(W16(z[2] + b), 17734, 0, 1);
    const int32_t d = Mul(W16(z[2] - b), 21407, 1, 1);
    const int32_t g = Mul(W16(s + m), 17734, 0, 1);
    const int32_t h = Mul(W16(s - m), 21407, 1, 1);
    const int32_t E0 = W16(P + c), E3 = W16(P - c), E1 = W16(N + d), E2 = W16(N - d);
    const int32_t O0 = Mul(W16(F + g), 8352, 0, 2), O3 = Mul(W16(F - g), 20995, 1, 2);
    const int32_t O2 = Mul(W16(f - h), 14745, 0, 2), O1 = Mul(W16(f + h), 9852, 0, 2);
    OutputButterfly(E0, E1, E2, E3, O0, O1, O2, O3, o);
}

// Luma: a 4-point horizontal transform of the four lowest horizontal
// frequencies (rows 0, 2, 4, 6), then the vertical pass per reduced column.
void LumaBlock(const int16_t* X, int32_t o[8][4]) {
    int32_t Y[8][4];
    for (int j = 0; j < 8; ++j) {
        // Each of the four rows read is weighted by its row of mmx_IDCT_Weights_Luma through the
        // high product, then doubled by Shl16.
        const int32_t a0 = Shl16(MulHi16(X[j], mmx_IDCT_Weights_Luma[0][j]), 1);
        const int32_t a2 = Shl16(MulHi16(X[16 + j], mmx_IDCT_Weights_Luma[1][j]), 1);
        const int32_t a1 = Shl16(MulHi16(X[32 + j], mmx_IDCT_Weights_Luma[2][j]), 1);
        const int32_t a3 = Shl16(MulHi16(X[48 + j], mmx_IDCT_Weights_Luma[3][j]), 1);
        const int32_t t = Mul(W16(a3 + a1), 23170, 0, 1);
        const int32_t s = W16(a0 + a2), d = W16(a0 - a2);
        const int32_t e = Mul(W16(a1 + t), 17734, 0, 1);
        const int32_t f = Mul(W16(a1 - t), 21407, 0, 2);
        // The four outputs come in order s + e, d + f, d - f, s - e, a 4-point butterfly.
        Y[j][0] = W16(s + e);
        Y[j][1] = W16(d + f);
        Y[j][2] = W16(d - f);
        Y[j][3] = W16(s - e);
    }
    // Column x of Y becomes column x of the 8x4 result after the vertical pass.
    for (int x = 0; x < 4; ++x) {
        int32_t z[8], r[8];
        for (int j = 0; j < 8; ++j) z[j] = Y[j][x];
        LumaVertical(z, r);
        for (int y = 0; y < 8; ++y) o[y][x] = r[y];
    }
}

// Chroma: the even columns of the 8-point horizontal transform, then the
// vertical pass per reduced column.
void ChromaBlock(const int16_t* X, int32_t K, int32_t o[8][4]) {
    int32_t Z[8][4];
    for (int j = 0; j < 8; ++j) {
        int32_t p[8];
        // Rows 0 and 1 use weight row 0; rows 2 to 7 use weight row 1.
        for (int k = 0; k < 8; ++k) p[k] = MulHi16(X[8 * k + j], mmx_IDCT_Weights_8bit_HR[k < 2 ? 0 : 1][j]);
        const int32_t m = Mul(W16(W16(p[7] + p[5]) + W16(p[6] + p[4])), 23170, 1, 0);
        const int32_t b = Mul(W16(p[2] + p[3]), 23170, 1, 0);
        const int32_t a = Mul(W16(p[5] + p[6]), 23170, 1, 0);
        const int32_t P = W16(p[0] + p[1]), N = W16(p[0] - p[1]);
        const int32_t d = Mul(W16(p[2] - b), 21407, 1, 1);
        const int32_t c = Mul(W16(p[2] + b), 17734, 1, 0);
        const int32_t F = W16(p[4] + a), f = W16(p[4] - a), s = W16(p[6] + p[4]);
        const int32_t g = Mul(W16(s + m), 17734, 0, 1);
        const int32_t h = Mul(W16(s - m), 21407, 1, 1);
        const int32_t O0 = Mul(W16(F + g), 8352, 0, 2), O3 = Mul(W16(F - g), 20995, 2, 1);
        const int32_t O2 = Mul(W16(f - h), 14745, 1, 1), O1 = Mul(W16(f + h), 9852, 0, 2);
        const int32_t E0 = W16(P + c), E3 = W16(P - c), E1 = W16(N + d), E2 = W16(N - d);
        // Z[j][x] is output 2x in OutputButterfly's order: E0 + O0, E2 + O2, E3 - O3 and E1 - O1
        // are outputs 0, 2, 4 and 6.
        Z[j][0] = W16(E0 + O0);
        Z[j][1] = W16(E2 + O2);
        Z[j][2] = W16(E3 - O3);
        Z[j][3] = W16(E1 - O1);
    }
    // Each of the four reduced columns goes through ChromaVertical with the same K.
    for (int x = 0; x < 4; ++x) {
        int32_t z[8], r[8];
        for (int j = 0; j < 8; ++j) z[j] = Z[j][x];
        ChromaVertical(z, K, r);
        for (int y = 0; y < 8; ++y) o[y][x] = r[y];
    }
}

}  // namespace

CBaseIDCT_10Bit_Half_QuartRes_IEEE::~CBaseIDCT_10Bit_Half_QuartRes_IEEE() = default;

int32_t CBaseIDCT_10Bit_Half_QuartRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                       const uint8_t* blockTypes, const IDCTStruct* placement) {
    ReducedCall10 call;
    // Prepare returns 1 when the call may go on; any other value is returned unchanged.
    const int32_t check = call.Prepare(*this, in, out, blockCount, blockTypes, placement);
    if (check != 1) return check;

    for (unsigned b = 0; b < blockCount; ++b) {
        // Types repeat every 8 blocks, whatever blocksPerMB is.
        const uint8_t type = blockTypes[b % 8];
        // A skipped block gets no Store call in this loop.
        if (type == kBlockSkip) continue;
        const bool luma = type == kBlockLuma;
        int16_t X[64];
        call.LoadInput(*this, in + 64 * size_t(b), luma, X);
        int32_t o[8][4];
        if (luma)
            LumaBlock(X, o);
        else
            ChromaBlock(X, call.isSigned ? 8 : 8200, o);
        // Store writes the block's 8x4 result, placed by its index and whether it is luma.
        call.Store(b, luma, o, out);
    }
    return kIdctOk;
}

}  // namespace vog
