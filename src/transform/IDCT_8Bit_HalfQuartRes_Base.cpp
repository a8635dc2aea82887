/*
 * Decodes 8-bit blocks to eight rows of four samples each, in plain integer code that follows
 * 16-bit lane arithmetic step by step. InverseDCT checks the call, gives up on signed output, and
 * turns each non-skipped block's coefficients into 16-bit working words scaled by 16. Luma blocks
 * go through LumaBlock and chroma blocks through ChromaBlock. Each of these first reduces every
 * column j to four values, then runs an eight-point vertical pass on each reduced column. The 8x4
 * result goes either into the planes or into the block's own slot.
 */
#include "transform/IDCT_8Bit.h"
#include "transform/IDCT_8Bit_Reduced.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

using namespace idct;

namespace {

// High products of the 16-bit lanes this class mirrors; exact in 64 bits so
// that no input can overflow them.
int64_t Hp(int64_t v, int64_t c) { return (v * c) >> 16; }
// Hp floors the product while Hr first adds 2^14, so they differ. Example: Hp(3, 16384) = 49152 >>
// 16 = 0, but Hr(3, 16384) = 65536 >> 16 = 1.
int64_t Hr(int64_t v, int64_t c) { return (v * c + 16384) >> 16; }

// Pre-scale of the luma path by horizontal frequency u (0..3) and column j.
int32_t LumaFactor(int u, int j) {
    // Columns 0 and 1 take kLow and columns 2..7 take kHigh. Example: u = 0, j = 0 with x = 16c
    // gives 8 * Hp(16c, 4096) = 8 * ((16c * 4096) >> 16) = 8c.
    static const int32_t kLow[4] = {4096, 5792, 4095, 5792}, kHigh[4] = {5792, 8191, 5791, 8191};
    return j < 2 ? kLow[u] : kHigh[u];
}

// Rows 0..7 of the luma vertical pass for one reduced column.
void LumaVertical(const int32_t* z, int32_t* Hs) {
    // Each 2 * Hp and 4 * Hp step doubles or quadruples a floored high product, so its low one or
    // two bits are zero. Every intermediate is cut to 16 bits, as a lane would hold it.
    const int32_t s = Cut16(int64_t(z[4]) + z[6]);
    const int32_t b = Cut16(2 * Hp(int64_t(z[2]) + z[3], 23170));
    const int32_t c = Cut16(2 * Hp(int64_t(Cut16(int64_t(z[5]) + z[7])) + s, 23170));
    const int32_t a = Cut16(2 * Hp(int64_t(z[5]) + z[6], 23170));
    const int64_t e0 = int64_t(z[0]) + z[1], e1 = int64_t(z[0]) - z[1];
    const int32_t F = Cut16(int64_t(z[4]) + a), f = Cut16(int64_t(z[4]) - a);
    const int32_t g = Cut16(2 * Hp(int64_t(z[2]) + b, 17734));
    const int32_t d = Cut16(2 * Hp(int64_t(z[2]) - b, 42814));
    const int32_t q = Cut16(2 * Hp(int64_t(s) - c, 42814));
    const int32_t h = Cut16(2 * Hp(int64_t(s) + c, 17734));
    const int32_t E0 = Cut16(e0 + g), E3 = Cut16(e0 - g), E1 = Cut16(e1 + d), E2 = Cut16(e1 - d);
    const int32_t O0 = Cut16(4 * Hp(int64_t(F) + h, 8352)), O1 = Cut16(4 * Hp(int64_t(f) + q, 9852));
    const int32_t O2 = Cut16(4 * Hp(int64_t(f) - q, 14745)), O3 = Cut16(4 * Hp(int64_t(F) - h, 41990));
    const int64_t o[8] = {int64_t(E0) + O0, int64_t(E1) + O1, int64_t(E2) + O2, int64_t(E3) + O3,
                          int64_t(E3) - O3, int64_t(E2) - O2, int64_t(E1) - O1, int64_t(E0) - O0};
    // Exact halves round up on even rows and down on odd rows.
    for (int r = 0; r < 8; ++r) Hs[r] = Clamp((o[r] + (r % 2 == 0 ? 8224 : 8223)) >> 6, 0, 255);
}

// For a DC-only block with x[0] = 16c, only P[0] = 8c at j = 0 is nonzero, so y[0][n] = 8c for
// every n. The vertical pass then gives (8c + 8224) >> 6 on even rows: c = 4 gives 129, while odd
// rows give 8255 >> 6 = 128.
void LumaBlock(const int32_t* x, int32_t Hs[8][4]) {
    static const int kRowOfU[4] = {0, 4, 2, 6};
    int32_t y[8][4];
    for (int j = 0; j < 8; ++j) {
        int32_t P[4];
        // Only rows 0, 4, 2 and 6 of x are read, so coefficients in the other rows never reach the
        // luma output.
        for (int u = 0; u < 4; ++u) P[u] = Cut16(8 * Hp(x[8 * kRowOfU[u] + j], LumaFactor(u, j)));
        const int64_t T = Hp(2 * int64_t(P[3]) + 2 * int64_t(P[1]), 23170);
        const int64_t e0 = int64_t(P[0]) + P[2], e1 = int64_t(P[0]) - P[2];
        const int32_t g = Cut16(2 * Hp(P[1] + T, 17734));
        const int32_t d = Cut16(2 * Hp(2 * int64_t(P[1]) - 2 * T, 21407));
        y[j][0] = Cut16(e0 + g);
        y[j][1] = Cut16(e1 + d);
        y[j][2] = Cut16(e1 - d);
        y[j][3] = Cut16(e0 - g);
    }
    // The reduced values of column n across all eight j form the vertical input z.
    for (int n = 0; n < 4; ++n) {
        int32_t z[8], col[8];
        for (int j = 0; j < 8; ++j) z[j] = y[j][n];
        LumaVertical(z, col);
        for (int r = 0; r < 8; ++r) Hs[r][n] = col[r];
    }
}

// Unlike the luma pass, products round through Hr, and the same offset goes into e0 and e1. Every
// row then clamps o >> 6 with no odd-row adjustment.
void ChromaVertical(const int32_t* z, int32_t* Hs) {
    const int32_t s = Cut16(int64_t(z[4]) + z[6]);
    const int32_t A = Cut16(Hr(int64_t(z[5]) + z[6], 46340));
    const int64_t T = Hr(2 * int64_t(z[3]) + 2 * int64_t(z[2]), 23170);
    const int32_t c = Cut16(2 * Hr(int64_t(Cut16(int64_t(z[5]) + z[7])) + s, 23170));
    // The level shift and rounding enter with the DC term, alike for every row.
    const int32_t e0 = Cut16(int64_t(z[0]) + z[1] + 8224), e1 = Cut16(int64_t(z[0]) - z[1] + 8224);
    const int32_t d = Cut16(2 * Hr(2 * int64_t(z[2]) - 2 * T, 21407));
    const int32_t g = Cut16(2 * Hr(z[2] + T, 17734));
    const int32_t F = Cut16(int64_t(z[4]) + A), f = Cut16(int64_t(z[4]) - A);
    const int32_t h = Cut16(2 * Hr(int64_t(s) + c, 17734));
    const int32_t q = Cut16(2 * Hr(int64_t(s) - c, 42814));
    const int32_t E0 = Cut16(int64_t(e0) + g), E3 = Cut16(int64_t(e0) - g);
    const int32_t E1 = Cut16(int64_t(e1) + d), E2 = Cut16(int64_t(e1) - d);
    const int32_t O0 = Cut16(4 * Hr(int64_t(F) + h, 8352)), O3 = Cut16(4 * Hr(int64_t(F) - h, 41990));
    const int32_t O2 = Cut16(4 * Hr(int64_t(f) - q, 14745)), O1 = Cut16(4 * Hr(int64_t(f) + q, 9852));
    const int64_t o[8] = {int64_t(E0) + O0, int64_t(E1) + O1, int64_t(E2) + O2, int64_t(E3) + O3,
                          int64_t(E3) - O3, int64_t(E2) - O2, int64_t(E1) - O1, int64_t(E0) - O0};
    for (int r = 0; r < 8; ++r) Hs[r] = Clamp(o[r] >> 6, 0, 255);
}

// The even outputs 0, 2, 4, 6 of the 8-point horizontal transform.
void ChromaBlock(const int32_t* x, int32_t Hs[8][4]) {
    int32_t y[8][4];
    for (int j = 0; j < 8; ++j) {
        int32_t p[4];
        int64_t Q[8];
        // Rows 0..3 are doubled and cut at once. Rows 4..7 stay unscaled: Q[4] and Q[7] are cut
        // here, and Q[5] and Q[6] are cut only where they are used.
        for (int k = 0; k < 4; ++k) p[k] = Cut16(2 * Hr(x[8 * k + j], IWeights_88[8 * k + j]));
        for (int k = 4; k < 8; ++k) Q[k] = Hr(x[8 * k + j], IWeights_88[8 * k + j]);
        Q[4] = Cut16(Q[4]);
        Q[7] = Cut16(Q[7]);
        const int32_t A = Cut16(Hr(Q[5] + Q[6], 92680));
        const int32_t s = Cut16(2 * (Cut16(Q[6]) + Q[4]));
        const int32_t m = Cut16(2 * Cut16(Q[7] + Cut16(Q[5])));
        const int32_t c = Cut16(2 * Hr(int64_t(m) + s, 23170));
        const int64_t e0 = int64_t(p[0]) + p[1], e1 = int64_t(p[0]) - p[1];
        const int64_t b = 2 * Hr(2 * int64_t(p[3]) + 2 * int64_t(p[2]), 23170);
        const int32_t d = Cut16(2 * Hr(2 * int64_t(p[2]) - b, 21407));
        const int32_t f = Cut16(2 * Q[4] - A), F = Cut16(A + 2 * Q[4]);
        const int32_t g = Cut16(Hr(b + 2 * int64_t(p[2]), 17734));
        const int32_t h = Cut16(2 * Hr(int64_t(s) + c, 17734));
        const int32_t q = Cut16(2 * Hr(int64_t(s) - c, 42814));
        // These sums are stored uncut and go back to 16 bits only when the vertical pass reads
        // them.
        y[j][0] = int32_t(int64_t(Cut16(e0 + g)) + Cut16(4 * Hr(Cut16(int64_t(h) + F), 8352)));
        y[j][1] = int32_t(int64_t(Cut16(e1 - d)) + Cut16(2 * Hr(Cut16(int64_t(f) - q), 29490)));
        y[j][2] = int32_t(int64_t(Cut16(e0 - g)) - Cut16(2 * Hr(Cut16(int64_t(F) - h), 83980)));
        y[j][3] = int32_t(int64_t(Cut16(e1 + d)) - Cut16(4 * Hr(Cut16(int64_t(f) + q), 9852)));
    }
    for (int n = 0; n < 4; ++n) {
        int32_t z[8], col[8];
        for (int j = 0; j < 8; ++j) z[j] = Cut16(y[j][n]);  // cut when read
        ChromaVertical(z, col);
        for (int r = 0; r < 8; ++r) Hs[r][n] = col[r];
    }
}

}  // namespace

CBaseIDCT_8Bit_Half_QuartRes_IEEE::~CBaseIDCT_8Bit_Half_QuartRes_IEEE() = default;

int32_t CBaseIDCT_8Bit_Half_QuartRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                      const uint8_t* blockTypes, const IDCTStruct* placement) {
    ReducedCall8 call;
    // Any result but 1 is an error code from Prepare, passed straight back.
    const int32_t check = call.Prepare(*this, in, out, blockCount, blockTypes, placement, {});
    if (check != 1) return check;
    // This class provides unsigned samples only.
    if (signedOutput != 0) return kIdctUnsupportedLayout;

    for (unsigned b = 0; b < blockCount; ++b) {
        // Block types repeat every eight blocks here; there is no separate macroblock period.
        const uint8_t type = blockTypes[b % 8];
        if (type == kBlockSkip) continue;
        const bool luma = type == kBlockLuma;
        const int16_t* src = in + 64 * size_t(b);

        // Coefficients times 16 in the working layout, kept to 16 bits.
        int32_t x[64];
        if (weightMode == 1) {
            const uint16_t* w = luma ? lumaWeights : chromaWeights;
            // The product is cut to 16 bits before the scaling by 16, and the result is cut again.
            // Weighted input is always placed through BitReversal, just like transposed input.
            for (int i = 0; i < 64; ++i) x[BitReversal[i]] = Cut16(int64_t(Cut16(int64_t(src[i]) * w[i])) * 16);
        } else if (transposedInput != 0) {
            for (int i = 0; i < 64; ++i) x[BitReversal[i]] = Cut16(int64_t(src[i]) * 16);
        } else {
            // Without weights or transposition, coefficients keep their natural order.
            for (int i = 0; i < 64; ++i) x[i] = Cut16(int64_t(src[i]) * 16);
        }

        // Eight rows of four samples each: half the horizontal resolution of a full block.
        int32_t Hs[8][4];
        if (luma)
            LumaBlock(x, Hs);
        else
            ChromaBlock(x, Hs);

        // In planar mode, out is treated as bytes and the placement decides where each block's
        // rows land. Otherwise each block's samples go into its own 64-word slot.
        if (call.planar)
            call.StorePlanar(b, luma, Hs, reinterpret_cast<uint8_t*>(out));
        else
            call.StoreSlot(luma, Hs, out + 64 * size_t(b), false);
    }
    return kIdctOk;
}

}  // namespace vog
