// COptIDCT_12Bit_Half_QuartRes_IEEE<Level>: include only from the unit that
// instantiates the level. The transform runs on 16-bit lanes (SSE2 at both
// levels); the reduced samples are placed by scalar code, since no decoder
// configuration reaches this class.
#ifndef VOG_TRANSFORM_IDCT_12BIT_HALFQUARTRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_12BIT_HALFQUARTRES_OPT_IMPL_H

#include "transform/IDCT_10Bit_Reduced.h"
#include "transform/IDCT_12Bit.h"
#include "transform/IDCT_simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace idct {
namespace {

// Plain 16-bit adds and subtracts, wrapping on overflow, used for every step of Core12.
static inline __m128i Add12(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
static inline __m128i Sub12(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }

// z[y] lanes 0-3 (again 4-7): line y of the vertical pass, before rounding.
static inline void Core12(const __m128i* X, bool luma, __m128i* z) {
    __m128i Y[4];
    // Luma uses only input rows 0, 2, 4 and 6, each with its own weight vector and no doubling
    // after the high-half multiply. Its four-point pass gives Y[0..3] as e0+k0, e1+k1, e1-k1,
    // e0-k0.
    if (luma) {
        const __m128i p0 = _mm_mulhi_epi16(X[0], Load(mmx_IDCT_Weights_Luma[0]));
        const __m128i p1 = _mm_mulhi_epi16(X[2], Load(mmx_IDCT_Weights_Luma[1]));
        const __m128i p2 = _mm_mulhi_epi16(X[4], Load(mmx_IDCT_Weights_Luma[2]));
        const __m128i p3 = _mm_mulhi_epi16(X[6], Load(mmx_IDCT_Weights_Luma[3]));
        const __m128i m = MulQ(Add12(p2, p3), 23170, 1, 0);
        const __m128i k0 = MulQ(Add12(p2, m), 17734, 1, 0), k1 = MulQ(Sub12(p2, m), 21407, 1, 1);
        const __m128i e0 = Add12(p0, p1), e1 = Sub12(p0, p1);
        Y[0] = Add12(e0, k0);
        Y[1] = Add12(e1, k1);
        Y[2] = Sub12(e1, k1);
        Y[3] = Sub12(e0, k0);
    } else {
        // Chroma runs the full eight-row horizontal pass but keeps only its outputs 0, 2, 4 and 6
        // as Y[0..3]. Rows 0-1 take the first weight vector, rows 2-7 the second.
        const __m128i w0 = Load(mmx_IDCT_Weights_8bit_HR[0]), w1 = Load(mmx_IDCT_Weights_8bit_HR[1]);
        __m128i p[8];
        for (int r = 0; r < 8; ++r) p[r] = _mm_mulhi_epi16(X[r], r < 2 ? w0 : w1);
        const __m128i m2 = MulQ(Add12(p[2], p[3]), 23170, 1, 0);
        const __m128i k0 = MulQ(Add12(p[2], m2), 17734, 1, 0), k1 = MulQ(Sub12(p[2], m2), 21407, 1, 1);
        const __m128i m1 = MulQ(Add12(p[5], p[6]), 23170, 1, 0);
        const __m128i t = Add12(p[4], p[6]);
        const __m128i m3 = MulQ(Add12(Add12(p[5], p[7]), t), 23170, 1, 0);
        const __m128i k2 = MulQ(Add12(t, m3), 17734, 0, 1), k3 = MulQ(Sub12(t, m3), 21407, 1, 1);
        const __m128i a0 = Add12(p[4], m1), a1 = Sub12(p[4], m1);
        const __m128i O0 = MulQ(Add12(a0, k2), 8352, 0, 2), O1 = MulQ(Add12(a1, k3), 9852, 0, 2);
        const __m128i O2 = MulQ(Sub12(a1, k3), 14745, 1, 1), O3 = MulQ(Sub12(a0, k2), 20995, 2, 1);
        const __m128i e0 = Add12(p[0], p[1]), e1 = Sub12(p[0], p[1]);
        Y[0] = Add12(Add12(e0, k0), O0);
        Y[1] = Add12(Sub12(e1, k1), O2);
        Y[2] = Sub12(Sub12(e0, k0), O3);
        Y[3] = Sub12(Add12(e1, k1), O1);
    }
    __m128i g[8];
    // Both branches leave four vectors, which the transpose turns into the eight inputs g of the
    // vertical pass.
    Transpose4x8Doubled(Y, g);

    // Luma keeps every product at the a-forms; chroma takes the b-forms for
    // the cosine products of its vertical pass.
    const int q = luma ? 1 : 0, r = luma ? 0 : 1;  // Q15a = MulQ(1, 0), Q15b = MulQ(0, 1)
    const __m128i m2 = MulQ(Add12(g[2], g[3]), 23170, 1, 0);
    const __m128i m1 = MulQ(Add12(g[5], g[6]), 23170, 1, 0);
    const __m128i t = Add12(g[4], g[6]);
    const __m128i m3 = MulQ(Add12(Add12(g[5], g[7]), t), 23170, q, r);
    const __m128i k0 = MulQ(Add12(g[2], m2), 17734, q, r), k1 = MulQ(Sub12(g[2], m2), 21407, 1, 1);
    const __m128i k2 = MulQ(Add12(t, m3), 17734, q, r), k3 = MulQ(Sub12(t, m3), 21407, 1, 1);
    const __m128i a0 = Add12(g[4], m1), a1 = Sub12(g[4], m1);
    const int oq = luma ? 1 : 0, orr = luma ? 1 : 2;  // Q14a = MulQ(1, 1), Q14b = MulQ(0, 2)
    const __m128i O0 = MulQ(Add12(a0, k2), 8352, oq, orr), O1 = MulQ(Add12(a1, k3), 9852, oq, orr);
    const __m128i O2 = MulQ(Sub12(a1, k3), 14745, oq, orr), O3 = MulQ(Sub12(a0, k2), 20995, 1, 2);
    const __m128i P = Add12(g[0], g[1]), N = Sub12(g[0], g[1]);
    const __m128i E0 = Add12(P, k0), E3 = Sub12(P, k0), E1 = Add12(N, k1), E2 = Sub12(N, k1);
    z[0] = Add12(E0, O0);
    z[7] = Sub12(E0, O0);
    z[1] = Add12(E1, O1);
    z[6] = Sub12(E1, O1);
    z[2] = Add12(E2, O2);
    z[5] = Sub12(E2, O2);
    z[3] = Add12(E3, O3);
    z[4] = Sub12(E3, O3);
}

// Rounded average (a + b + 1) >> 1: 3 and 4 give 4.
static inline int32_t Avg12(int32_t a, int32_t b) { return (a + b + 1) >> 1; }

// Places the reduced samples of one block, from the vertical-pass lines z.
static inline void Store12(const ReducedCall10& call, unsigned b, bool luma, const int32_t z[8][4], int16_t* out) {
    int16_t* slot = out + 64 * size_t(b);
    const int p = call.parity;
    // Signed output ignores the interleave setting and writes full-width positions: chroma puts
    // each sample twice, once at each word of its column pair, as (z + 8) >> 4.
    if (call.isSigned) {
        // Expanded output: signed samples repeated at full-size positions.
        if (!luma) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 4; ++x)
                    slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(W16(z[y][x] + 8) >> 4);
            return;
        }
        // With no parity known, nothing is written for a signed luma block. Prepare does not
        // reject this case for signed output.
        if (p < 0) return;
        int32_t u[8][4];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) u[y][x] = W16(W16(2 * z[y][x]) + 8) >> 3;
        if (call.half) {
            for (int y = p; y < 8; y += 2)
                for (int x = 0; x < 4; ++x) slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(u[y][x]);
            return;
        }
        // Lines p and p+4 each take the 2x2 average with the line two below and write it into four
        // words per column pair. Lines p+2 and p+6 are left unwritten.
        for (int y = p; y < 8; y += 4)
            for (int c = 0; c < 2; ++c) {
                const int32_t v = Avg12(Avg12(u[y][2 * c], u[y + 2][2 * c]), Avg12(u[y][2 * c + 1], u[y + 2][2 * c + 1]));
                for (int i = 0; i < 4; ++i) slot[8 * y + 4 * c + i] = int16_t(v);
            }
        return;
    }

    // Unsigned 10-bit samples.
    int32_t s[8][4];
    // Luma adds 4100 to the doubled line and divides by 8; chroma adds 8200 and divides by 16.
    // Both clamp to 0..1023, and z = 0 gives 512 for each.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            s[y][x] = luma ? Clamp(W16(W16(2 * z[y][x]) + 4100) >> 3, 0, 1023) : Clamp(W16(z[y][x] + 8200) >> 4, 0, 1023);
    // Quarter luma of lines a and b: vertical pairs halved, then the two
    // neighbours averaged; `eightBit` first reduces the samples to 8 bits.
    auto quarter = [&](int a, int bLine, int c, bool eightBit) {
        // Vertical sums are halved without rounding, and the horizontal step rounds. Example
        // (eight-bit): 255 and 253 over 254 and 253 give h0 = 254, h1 = 253 and result 254.
        auto V = [&](int y, int x) { return eightBit ? s[y][x] >> 2 : s[y][x] << 4; };
        const int32_t h0 = (V(a, 2 * c) + V(bLine, 2 * c)) >> 1, h1 = (V(a, 2 * c + 1) + V(bLine, 2 * c + 1)) >> 1;
        return Avg12(h0, h1);
    };
    static const int kAll[8] = {0, 2, 4, 6, 1, 3, 5, 7};

    // Prepare allows planar output only with one picture and a known parity, so p is valid here.
    // Reduced row i goes to place.offset plus i line steps of the block's plane.
    if (call.planar) {
        const BlockPlace place = call.planes.Place(b, 0);
        uint8_t* base = reinterpret_cast<uint8_t*>(out);
        for (int i = 0; i < (call.half ? 4 : 2); ++i) {
            uint8_t* d = base + place.offset + i * place.rowStep;
            if (call.half) {
                for (int x = 0; x < 4; ++x) d[x] = uint8_t(s[p + 2 * i][x] >> 2);
            } else {
                const int a = p + 4 * i;
                for (int c = 0; c < 2; ++c)
                    d[c] = uint8_t(luma ? quarter(a, a + 2, c, true) & ~1 : s[a][2 * c] >> 2);
            }
        }
        return;
    }
    if (call.half) {
        // The all-lines case never reads p, which Prepare leaves unchecked when the output is
        // interleaved.
        const bool all = call.interleave || !call.onePicture;
        for (int i = 0; i < (all ? 8 : 4); ++i) {
            const int y = all ? kAll[i] : p + 2 * i;
            for (int x = 0; x < 4; ++x) slot[4 * i + x] = int16_t(s[y][x] << 4);
        }
        return;
    }
    // Quarter resolution: one or two groups of eight words, two line pairs each.
    int pairs[4][2];
    int groups;
    // Pairs are listed two per group of eight words. Interleave uses natural order, and one
    // picture forms a single group from field p's lines. Two pictures put 0/1 and 4/5 in group one
    // and 2/3 and 6/7 in group two, the same words as the 10-bit quarter store.
    if (call.interleave) {
        const int sel[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
        for (int i = 0; i < 4; ++i) pairs[i][0] = sel[i][0], pairs[i][1] = sel[i][1];
        groups = 2;
    } else if (call.onePicture) {
        pairs[0][0] = p, pairs[0][1] = p + 2, pairs[1][0] = p + 4, pairs[1][1] = p + 6;
        groups = 1;
    } else {
        const int sel[4][2] = {{0, 1}, {4, 5}, {2, 3}, {6, 7}};
        for (int i = 0; i < 4; ++i) pairs[i][0] = sel[i][0], pairs[i][1] = sel[i][1];
        groups = 2;
    }
    for (int gi = 0; gi < groups; ++gi) {
        int16_t* g = slot + 8 * gi;
        for (int half = 0; half < 2; ++half) {
            const int a = pairs[2 * gi + half][0], bLine = pairs[2 * gi + half][1];
            for (int c = 0; c < 2; ++c) {
                int32_t v;
                if (!luma) {
                    // Chroma keeps a line: the pair's first, or every second line when interleaved.
                    const int line = call.interleave ? 2 * (2 * gi + half) : a;
                    v = s[line][2 * c] << 4;
                } else if (call.interleave) {
                    // Interleaved luma rounds the vertical average at 10 bits, drops to 8 bits,
                    // rounds the horizontal average, then scales back by << 6.
                    const int32_t h0 = Avg12(s[a][2 * c], s[bLine][2 * c]) >> 2;
                    const int32_t h1 = Avg12(s[a][2 * c + 1], s[bLine][2 * c + 1]) >> 2;
                    v = Avg12(h0, h1) << 6;
                } else {
                    // One picture reduces to 8 bits first and scales by 64, so its low six bits
                    // are zero. Two pictures average at the 14-bit scale.
                    v = call.onePicture ? quarter(a, bLine, c, true) << 6 : quarter(a, bLine, c, false);
                }
                g[2 * half + c] = int16_t(v);
            }
        }
        // Words 4-7 of each group are zero for luma and for interleaved chroma. Other chroma
        // repeats word 0 in words 4-5 and word 2 in words 6-7.
        for (int i = 4; i < 8; ++i) g[i] = (luma || call.interleave) ? 0 : (i < 6 ? g[0] : g[2]);
    }
}

}  // namespace
}  // namespace idct

template <int Level>
COptIDCT_12Bit_Half_QuartRes_IEEE<Level>::COptIDCT_12Bit_Half_QuartRes_IEEE() = default;

template <int Level>
COptIDCT_12Bit_Half_QuartRes_IEEE<Level>::~COptIDCT_12Bit_Half_QuartRes_IEEE() = default;

template <int Level>
int32_t COptIDCT_12Bit_Half_QuartRes_IEEE<Level>::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                             const uint8_t* blockTypes,
                                                             const IDCTStruct* placement) {
    using namespace idct;
    ReducedCall10 call;
    // This must be set before Prepare, which lays out the planes: blocks 4-5 then go to the third
    // plane and 6-7 to the second.
    call.swapChromaPlanes = true;
    const int32_t check = call.Prepare(*this, in, out, blockCount, blockTypes, placement);
    if (check != 1) return check;

    for (unsigned b = 0; b < blockCount; ++b) {
        // Types repeat every eight blocks, and skipped blocks leave their slot untouched.
        const uint8_t type = blockTypes[b % 8];
        if (type == kBlockSkip) continue;
        const bool luma = type == kBlockLuma;
        const int16_t* src = in + 64 * size_t(b);

        __m128i X[8];
        // Weighting takes precedence. A weighted block is only reordered by the zigzag table, with
        // its saturated product and no times-8 shift. Otherwise the input is scaled by 8, and
        // bit-reversal reordered when transposed.
        if (weightMode == 1 || transposedInput == 1) {
            alignas(16) int16_t words[64];
            if (weightMode == 1) {
                const int16_t* w = reinterpret_cast<const int16_t*>(luma ? lumaWeights : chromaWeights);
                for (int k = 0; k < 64; ++k) words[IZigZag88[k]] = int16_t(Sat16(int32_t(src[k]) * w[k]));
            } else {
                for (int k = 0; k < 64; ++k) words[BitReversal[k]] = int16_t(Shl16(src[k], 3));
            }
            for (int r = 0; r < 8; ++r) X[r] = Load(words + 8 * r);
        } else {
            for (int r = 0; r < 8; ++r) X[r] = _mm_slli_epi16(Load(src + 8 * r), 3);
        }

        __m128i z[8];
        Core12(X, luma, z);
        int32_t lines[8][4];
        // Only lanes 0-3, the four reduced columns, are read. All placement is then scalar, in
        // Store12.
        for (int y = 0; y < 8; ++y) {
            alignas(16) int16_t v[8];
            Store(v, z[y]);
            for (int x = 0; x < 4; ++x) lines[y][x] = v[x];
        }
        Store12(call, b, luma, lines, out);
    }
    return kIdctOk;
}

}  // namespace vog

#endif
