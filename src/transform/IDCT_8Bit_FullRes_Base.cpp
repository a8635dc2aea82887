/*
 * Computes the scalar 8-bit full-resolution inverse transform one 64-word block at a time. Each
 * block is scaled by 16, optionally weighted and moved into working order, pre-scaled per
 * coefficient by IWeights_88, and run through Butterfly down its columns and then along the other
 * axis. It is then rounded, level-shifted when unsigned, and handed to StoreBlock16. Intermediates
 * are held in 64 bits and cut to 16 bits only at the points where 16-bit lanes would hold them.
 */
#include "transform/IDCT_8Bit.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

using namespace idct;

namespace {

// Rounded fixed-point product; exact, so that out-of-range inputs cannot
// overflow before the result is cut to 16 bits.
int32_t Q(int64_t a, int32_t c, int s) { return Cut16((a * c + (int64_t(1) << (s - 1))) >> s); }

// One 8-point pass on p[0..7] (frequencies 0, 4, 2, 6, 1, 5, 3, 7); the
// intermediates are cut to 16 bits as 16-bit lanes would, the outputs are not.
void Butterfly(const int32_t* p, int64_t* y) {
    const int32_t a = Q(int64_t(p[5]) + p[6], 23170, 15);
    const int32_t s = Cut16(int64_t(p[4]) + p[6]);
    const int32_t b = Q(int64_t(p[2]) + p[3], 23170, 15);
    // Unlike a and b, the sum p[5] + p[7] is cut on its own before s is added, as a lane-wise add
    // would leave it.
    const int32_t c = Q(int64_t(Cut16(int64_t(p[5]) + p[7])) + s, 23170, 15);
    const int64_t e0 = int64_t(p[0]) + p[1], e1 = int64_t(p[0]) - p[1];
    const int32_t d = Q(int64_t(p[2]) - b, 21407, 14);
    const int32_t g = Q(int64_t(p[2]) + b, 17734, 15);
    const int32_t E0 = Cut16(e0 + g), E3 = Cut16(e0 - g), E1 = Cut16(e1 + d), E2 = Cut16(e1 - d);
    const int32_t h = Q(int64_t(s) + c, 17734, 15);
    const int32_t q = Q(int64_t(s) - c, 21407, 14);
    const int32_t F = Cut16(int64_t(p[4]) + a), f = Cut16(int64_t(p[4]) - a);
    const int32_t O0 = Q(int64_t(F) + h, 16705, 15), O3 = Q(int64_t(F) - h, 20995, 13);
    const int32_t O1 = Q(int64_t(f) + q, 19705, 15), O2 = Q(int64_t(f) - q, 29490, 15);
    // Outputs stay in 64 bits; the caller decides where they are cut.
    y[0] = int64_t(E0) + O0;
    y[1] = int64_t(E1) + O1;
    y[2] = int64_t(E2) + O2;
    y[3] = int64_t(E3) + O3;
    y[4] = int64_t(E3) - O3;
    y[5] = int64_t(E2) - O2;
    y[6] = int64_t(E1) - O1;
    y[7] = int64_t(E0) - O0;
}

}  // namespace

CBaseIDCT_8Bit_FullRes_IEEE::~CBaseIDCT_8Bit_FullRes_IEEE() = default;

int32_t CBaseIDCT_8Bit_FullRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                const uint8_t* blockTypes, const IDCTStruct* placement) {
    const bool isSigned = signedOutput != 0;
    const bool planar = planarOutput == 1 && !isSigned;  // signed results always go to the slots
    // CheckCall returns 1 when the call may go on; any other value becomes the call's result.
    const int32_t check = CheckCall(*this, in, out, blockCount, blockTypes, placement, {false, planar});
    if (check != 1) return check;

    auto typeOf = [&](unsigned b) -> uint8_t {
        const uint8_t t = blockTypes[b % 8];
        return t == kBlockLuma ? kBlockLuma : kBlockCb;  // only luma is told apart
    };
    FullResPlanes planes;
    if (planar) {
        if (const int32_t r = SetUpFullResPlanes(*this, *placement, false, planes)) return r;
        // Every block must fit in the planes before any is written; otherwise the call fails with
        // kIdctNullBuffer.
        if (!AllBlocksFit(planes, blockCount, typeOf, 8, 16)) return kIdctNullBuffer;
    }

    for (unsigned b = 0; b < blockCount; ++b) {
        const int16_t* src = in + 64 * size_t(b);
        const uint8_t type = typeOf(b);

        int64_t A[64];
        if (weightMode == 1) {
            const uint16_t* w = type == kBlockLuma ? lumaWeights : chromaWeights;
            // Weighting always goes with working order: the weighted word is cut, scaled by 16 and
            // moved to its BitReversal slot, whatever transposedInput holds.
            for (int i = 0; i < 64; ++i) A[BitReversal[i]] = int64_t(Cut16(int64_t(src[i]) * w[i])) * 16;
        } else if (transposedInput != 0) {
            for (int i = 0; i < 64; ++i) A[BitReversal[i]] = int64_t(src[i]) * 16;
        } else {
            for (int i = 0; i < 64; ++i) A[i] = int64_t(src[i]) * 16;
        }
        int32_t P[64];
        // Per-coefficient pre-scale at 15 fraction bits, rounded and cut to 16 bits.
        for (int i = 0; i < 64; ++i) P[i] = Q(A[i], IWeights_88[i], 15);

        int64_t B[64];
        for (int j = 0; j < 8; ++j) {
            int32_t p[8];
            int64_t y[8];
            // Column j takes the first pass; its outputs stay uncut until the second pass reads
            // them.
            for (int k = 0; k < 8; ++k) p[k] = P[8 * k + j];
            Butterfly(p, y);
            for (int n = 0; n < 8; ++n) B[8 * n + j] = y[n];
        }

        int16_t result[64];
        for (int x = 0; x < 8; ++x) {
            int32_t z[8];
            int64_t o[8];
            for (int j = 0; j < 8; ++j) z[j] = Cut16(B[8 * x + j]);
            Butterfly(z, o);
            for (int y = 0; y < 8; ++y) {
                const int64_t r = (y % 2 == 0) ? 32 : 31;  // halves up on even rows, down on odd rows
                int32_t s;
                if (isSigned) {
                    s = Cut16((o[y] + r) >> 6);
                } else {
                    // 8192 is 128 at 6 fraction bits, e.g. o = 96 gives (96 + 8192 + 32) >> 6 =
                    // 130 on an even row and (96 + 8192 + 31) >> 6 = 129 on an odd one.
                    s = Clamp((o[y] + 8192 + r) >> 6, 0, 255);
                    // e.g. a sample of 130 is stored as 520 in planes and 8320 in slots.
                    s <<= planar ? 2 : 6;
                }
                result[8 * y + x] = int16_t(s);
            }
        }

        StoreBlock16(out, planar, planes, b, type, result);
    }
    return kIdctOk;
}

}  // namespace vog
