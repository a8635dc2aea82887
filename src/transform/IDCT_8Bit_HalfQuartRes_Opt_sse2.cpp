// The SIMD 8-bit half/quarter-resolution transform: SSE2 on 16-bit lanes
// with truncating high-half products.
#include "transform/IDCT_8Bit.h"
#include "transform/IDCT_8Bit_Reduced.h"
#include "transform/IDCT_simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

using namespace idct;

namespace {

// Lane-wise 16-bit add and subtract that wrap on overflow rather than saturate, like every other
// 16-bit step in this transform.
inline __m128i Add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }

// The product forms: mh(x << p, c) << q.
inline __m128i Q15a(__m128i x, int c) { return MulQ(x, c, 1, 0); }
inline __m128i Q15b(__m128i x, int c) { return MulQ(x, c, 0, 1); }
inline __m128i Q14a(__m128i x, int c) { return MulQ(x, c, 1, 1); }
inline __m128i Q14b(__m128i x, int c) { return MulQ(x, c, 0, 2); }
inline __m128i Q13a(__m128i x, int c) { return MulQ(x, c, 1, 2); }
inline __m128i Q13c(__m128i x, int c) { return MulQ(x, c, 2, 1); }

// Vertical 8-point pass; `m2` is the core's first product of p2 + p3.
inline void Vertical(const __m128i* p, __m128i m2, __m128i* V) {
    // Same butterfly shape as Lee32 in IDCT_Common.h, with truncating 16-bit products: E0..E3 come
    // from p[0..3], O0..O3 from p[4..7], and V[n] = En + On for n < 4, mirrored as V[7-n] = En -
    // On.
    const __m128i e0 = Add(p[0], p[1]), e1 = Sub(p[0], p[1]);
    const __m128i k0 = Q15b(Add(p[2], m2), 17734), k1 = Q14a(Sub(p[2], m2), 21407);
    const __m128i m1 = Q15a(Add(p[5], p[6]), 23170);
    const __m128i a0 = Add(p[4], m1), a1 = Sub(p[4], m1), t = Add(p[4], p[6]);
    const __m128i m3 = Q15b(Add(Add(p[5], p[7]), t), 23170);
    const __m128i k2 = Q15b(Add(t, m3), 17734), k3 = Q14a(Sub(t, m3), 21407);
    const __m128i E0 = Add(e0, k0), E3 = Sub(e0, k0), E1 = Add(e1, k1), E2 = Sub(e1, k1);
    const __m128i O0 = Q14b(Add(a0, k2), 8352), O1 = Q14b(Add(a1, k3), 9852);
    const __m128i O2 = Q14b(Sub(a1, k3), 14745), O3 = Q13a(Sub(a0, k2), 20995);
    V[0] = Add(E0, O0);
    V[1] = Add(E1, O1);
    V[2] = Add(E2, O2);
    V[3] = Add(E3, O3);
    V[4] = Sub(E3, O3);
    V[5] = Sub(E2, O2);
    V[6] = Sub(E1, O1);
    V[7] = Sub(E0, O0);
}

// Luma: 4-point horizontal pass on rows 0, 2, 4, 6; V[y] lanes 0-3 (and
// again 4-7) are line y before the final rounding.
inline void LumaCore(const __m128i* x, __m128i* V) {
    // Only input rows 0, 2, 4 and 6 are read, each scaled by its own weight row; the odd rows
    // never reach the output.
    const __m128i a0 = _mm_slli_epi16(_mm_mulhi_epi16(x[0], Load(mmx_IDCT_Weights_Luma[0])), 3);
    const __m128i a2 = _mm_slli_epi16(_mm_mulhi_epi16(x[2], Load(mmx_IDCT_Weights_Luma[1])), 3);
    const __m128i a1 = _mm_slli_epi16(_mm_mulhi_epi16(x[4], Load(mmx_IDCT_Weights_Luma[2])), 3);
    const __m128i a3 = _mm_slli_epi16(_mm_mulhi_epi16(x[6], Load(mmx_IDCT_Weights_Luma[3])), 3);
    // The even half of Vertical applied to a0, a2, a1, a3, giving the four output columns h[0..3].
    const __m128i m = Q15a(Add(a1, a3), 23170);
    const __m128i k0 = Q15b(Add(a1, m), 17734), k1 = Q14a(Sub(a1, m), 21407);
    const __m128i s = Add(a0, a2), d = Sub(a0, a2);
    const __m128i h[4] = {Add(s, k0), Add(d, k1), Sub(d, k1), Sub(s, k0)};
    __m128i z[8];
    Transpose4x8Doubled(h, z);
    // Luma gives Vertical a Q15b first product and chroma a Q15a one, so each caller picks how
    // that product truncates.
    Vertical(z, Q15b(Add(z[2], z[3]), 23170), V);
}

// Chroma: the even columns of the 8-point horizontal pass; the level shift
// and rounding travel with vertical frequency 0 (lane 0).
inline void ChromaCore(const __m128i* x, __m128i* V) {
    const __m128i w0 = Load(mmx_IDCT_Weights_8bit_HR[0]), w1 = Load(mmx_IDCT_Weights_8bit_HR[1]);
    __m128i p[8];
    // Rows 0 and 1 take weight row w0 and rows 2 to 7 take w1, then shift by 1, where luma shifts
    // by 3.
    for (int r = 0; r < 8; ++r) p[r] = _mm_slli_epi16(_mm_mulhi_epi16(x[r], r < 2 ? w0 : w1), 1);
    const __m128i e0 = Add(p[0], p[1]), e1 = Sub(p[0], p[1]);
    const __m128i m2 = Q15a(Add(p[2], p[3]), 23170);
    const __m128i k0 = Q15a(Add(p[2], m2), 17734), k1 = Q14a(Sub(p[2], m2), 21407);
    const __m128i m1 = Q15a(Add(p[5], p[6]), 23170);
    const __m128i a0 = Add(p[4], m1), a1 = Sub(p[4], m1), t = Add(p[4], p[6]);
    const __m128i m3 = Q15b(Add(Add(p[5], p[7]), t), 23170);
    const __m128i k2 = Q15b(Add(t, m3), 17734), k3 = Q14a(Sub(t, m3), 21407);
    // The constant sits in lane 0 only, so it is added once per block through the vertical pass.
    // For this reason the chroma rounding added later is 0, while luma adds 8224 after its
    // transform.
    const __m128i offset = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, 8224);
    // Columns 0, 2, 4, 6 in that order: g[0] = E0 + O0, g[1] = E2 + O2, g[2] = E3 - O3 and g[3] =
    // E1 - O1, matching V[0], V[2], V[4] and V[6] of Vertical.
    const __m128i g[4] = {Add(Add(Add(e0, k0), Q14b(Add(a0, k2), 8352)), offset),
                          Add(Add(Sub(e1, k1), Q14a(Sub(a1, k3), 14745)), offset),
                          Add(Sub(Sub(e0, k0), Q13c(Sub(a0, k2), 20995)), offset),
                          Add(Sub(Add(e1, k1), Q14b(Add(a1, k3), 9852)), offset)};
    __m128i z[8];
    Transpose4x8Doubled(g, z);
    Vertical(z, Q15a(Add(z[2], z[3]), 23170), V);
}

// Lanes 0-3 of a followed by lanes 0-3 of b.
inline __m128i Join(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }

// Two line pairs at once (pair one in lanes 0-3, pair two in lanes 4-7 of
// a and b): words 0-1 and 2-3 the pairs' 2x2 means, words 4-7 zero.
inline __m128i QuarterPairs(__m128i a, __m128i b) {
    const __m128i v = _mm_srli_epi16(Add(a, b), 1);  // S << 6 summed: at most 32640, no wrap
    // The vertical mean v rounds down. even and odd take lanes 0, 2 and 1, 3 of each 64-bit half,
    // and _mm_avg_epu16 rounds the horizontal mean up. For example, column pairs 128 and 64 give
    // 96; the last shuffle packs dwords 0 and 2.
    const __m128i even = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 2, 0)), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i odd = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 1)), _MM_SHUFFLE(3, 3, 3, 1));
    return _mm_move_epi64(_mm_shuffle_epi32(_mm_avg_epu16(even, odd), _MM_SHUFFLE(3, 3, 2, 0)));
}

// Chroma quarter group: S[a][0], S[a][2], S[c][0], S[c][2], S[a][0] twice, S[c][0] twice.
inline __m128i ChromaQuarter(__m128i a, __m128i c) {
    const __m128i ac = _mm_unpacklo_epi32(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 2, 0)),
                                          _mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 2, 0)));
    // The repeated S[a][0] and S[c][0] words match what StoreSlot writes with fillUnused for
    // chroma.
    return _mm_unpacklo_epi64(ac, _mm_shufflelo_epi16(ac, _MM_SHUFFLE(2, 2, 0, 0)));
}

// Rounds halves toward plus infinity: Avg(3, 4) = 4 and Avg(-3, -4) = -3.
int32_t Avg(int32_t a, int32_t b) { return (a + b + 1) >> 1; }

// Signed (expanded) output: reduced samples repeated at full-size positions.
void StoreExpanded(bool luma, bool half, int parity, const int32_t V[8][4], int16_t* slot) {
    // Chroma already carries its offset, so it only shifts, clamps and writes each sample to two
    // neighbouring words on all eight lines.
    if (!luma) {
        for (int y = 0; y < 8; ++y)
            for (int k = 0; k < 4; ++k)
                slot[8 * y + 2 * k] = slot[8 * y + 2 * k + 1] = int16_t(Clamp(V[y][k] >> 6, 0, 255));
        return;
    }
    // Luma with no field parity writes nothing at all.
    if (parity < 0) return;
    int32_t A[8][4];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) {
            // Saturating before the shift matches _mm_adds_epi16 on the direct path; the largest
            // result is 32767 >> 6 = 511, clamped to 255 below.
            const int32_t a = Sat16(V[y][x] + 8224) >> 6;
            A[y][x] = a < 0 ? 0 : a;
        }
    if (half) {
        // Only the lines of the kept field are written; the other lines of the slot keep whatever
        // they held.
        for (int y = parity; y < 8; y += 2)
            for (int x = 0; x < 4; ++x)
                slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(A[y][x] > 255 ? 255 : A[y][x]);
        return;
    }
    for (int pair = 0; pair < 2; ++pair) {
        const int a = parity + 4 * pair, b = a + 2;
        for (int c = 0; c < 2; ++c) {
            // Lines a and a + 2 are averaged as a 2x2 mean per output word, and the result fills
            // the four words of line a; line b itself is left unwritten.
            int32_t q = Avg(Avg(A[a][2 * c], A[b][2 * c]), Avg(A[a][2 * c + 1], A[b][2 * c + 1]));
            if (q > 255) q = 255;
            for (int i = 0; i < 4; ++i) slot[8 * a + 4 * c + i] = int16_t(q);
        }
    }
}

// Line-interleave layout of the quarter resolution (half resolution stores
// as for an interlaced picture).
void StoreInterleavedQuarter(bool luma, const int32_t S[8][4], int16_t* slot) {
    for (int group = 0; group < 2; ++group) {
        int16_t* g = slot + 8 * group;
        const int base = 4 * group;
        for (int i = 0; i < 2; ++i) {
            for (int c = 0; c < 2; ++c) {
                int32_t v;
                if (luma) {
                    // Each group's words 0-3 hold two averaged line pairs. Words 4-7 are zeroed
                    // below for both luma and chroma.
                    const int a = base + i, b = a + 2;  // lines (0,2), (1,3) then (4,6), (5,7)
                    v = Avg(Avg(S[a][2 * c], S[b][2 * c]), Avg(S[a][2 * c + 1], S[b][2 * c + 1]));
                } else {
                    v = S[base + i][2 * c];  // lines 0 and 1, then 4 and 5
                }
                // v is at most 255, so v << 6 = 16320 fits a 16-bit word.
                g[2 * i + c] = int16_t(v << 6);
            }
        }
        for (int i = 4; i < 8; ++i) g[i] = 0;
    }
}

}  // namespace

COptIDCT_8Bit_Half_QuartRes_IEEE::~COptIDCT_8Bit_Half_QuartRes_IEEE() = default;

int32_t COptIDCT_8Bit_Half_QuartRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                     const uint8_t* blockTypes, const IDCTStruct* placement) {
    const bool expanded = signedOutput == 1;
    ReducedCall8 call;
    ReducedCall8::Options options;
    options.alternateChroma = true;
    options.interleave = true;
    options.expanded = expanded;
    // Any status other than 1 passes through unchanged, including the result of an empty call.
    const int32_t check = call.Prepare(*this, in, out, blockCount, blockTypes, placement, options);
    if (check != 1) return check;
    // The SIMD stores cover signed-free, non-planar output except the quarter-resolution
    // interleave. Expanded, planar and that interleave fall through to the scalar stores below.
    const bool direct = !expanded && !call.planar && !(call.interleave && !call.half);
    const bool allLines = !call.onePicture || call.interleave;  // a half-resolution interleave stores all lines
    // p can be -1, but every direct store that indexes S[p] runs only with onePicture and no
    // interleave, which Prepare rejects when parity < 0.
    const int p = call.parity;

    for (unsigned b = 0; b < blockCount; ++b) {
        // Type bytes repeat every eight blocks, while input and output move on by 64 words per
        // block.
        const uint8_t type = blockTypes[b % 8];
        if (type == kBlockSkip) continue;
        const bool luma = type == kBlockLuma;
        const int16_t* src = in + 64 * size_t(b);

        __m128i x[8];
        if (weightMode == 1 || transposedInput == 1) {
            alignas(16) int16_t words[64];
            if (weightMode == 1) {
                const int16_t* w = reinterpret_cast<const int16_t*>(luma ? lumaWeights : chromaWeights);
                int16_t weighted[64];
                // Coefficient times weight is saturated to 16 bits before any reordering.
                for (int k = 0; k < 64; ++k) weighted[k] = int16_t(Sat16(int32_t(src[k]) * w[k]));
                for (int k = 0; k < 64; ++k) {
                    if (reorderInput == 1)
                        words[IZigZag88[k]] = weighted[k];
                    else if (clampInput == 1)
                        words[k] = int16_t(Shl16(Clamp(weighted[k], -1024, 1023), 4));
                    else
                        words[k] = weighted[k];
                }
            } else {
                for (int k = 0; k < 64; ++k) words[BitReversal[k]] = int16_t(Shl16(src[k], 4));
            }
            for (int r = 0; r < 8; ++r) x[r] = Load(words + 8 * r);
        } else {
            // The shift wraps in each 16-bit lane, so high bits of large coefficients are lost.
            for (int r = 0; r < 8; ++r) x[r] = _mm_slli_epi16(Load(src + 8 * r), 4);
        }

        __m128i V[8];
        if (luma)
            LumaCore(x, V);
        else
            ChromaCore(x, V);
        int16_t* slot = out + 64 * size_t(b);

        if (direct) {
            // Samples at the 14-bit scale.
            __m128i S[8];
            // Saturating add, shift by 6, clamp to [0, 255], then shift back by 6. For example,
            // luma V = 8096 gives 16320 >> 6 = 255, stored as 16320, and V = -8224 stores 0.
            const __m128i round = Splat16(luma ? 8224 : 0);
            for (int y = 0; y < 8; ++y)
                S[y] = _mm_slli_epi16(Clamp16(_mm_srai_epi16(_mm_adds_epi16(V[y], round), 6), 0, 255), 6);
            if (call.half) {
                if (allLines) {
                    Store(slot, Join(S[0], S[2]));
                    Store(slot + 8, Join(S[4], S[6]));
                    Store(slot + 16, Join(S[1], S[3]));
                    Store(slot + 24, Join(S[5], S[7]));
                } else {
                    Store(slot, Join(S[p], S[p + 2]));
                    Store(slot + 8, Join(S[p + 4], S[p + 6]));
                }
            } else if (luma) {
                if (call.onePicture) {
                    // Pairs (p, p+2) and (p+4, p+6) fill words 0-3 of eight.
                    Store(slot, QuarterPairs(Join(S[p], S[p + 4]), Join(S[p + 2], S[p + 6])));
                } else {
                    // Words 0-3 hold pairs (0,1) and (4,5), and words 8-11 hold (2,3) and (6,7),
                    // as in StoreSlot's table.
                    Store(slot, QuarterPairs(Join(S[0], S[4]), Join(S[1], S[5])));
                    Store(slot + 8, QuarterPairs(Join(S[2], S[6]), Join(S[3], S[7])));
                }
            } else {
                if (call.onePicture) {
                    // Chroma takes no vertical mean: only the first line of each pair is stored,
                    // columns 0 and 2.
                    Store(slot, ChromaQuarter(S[p], S[p + 4]));
                } else {
                    Store(slot, ChromaQuarter(S[0], S[4]));
                    Store(slot + 8, ChromaQuarter(S[2], S[6]));
                }
            }
            continue;
        }

        int32_t rows[8][4];
        for (int y = 0; y < 8; ++y) {
            alignas(16) int16_t v[8];
            Store(v, V[y]);
            // Only lanes 0-3 are kept; they already hold each line's four samples.
            for (int i = 0; i < 4; ++i) rows[y][i] = v[i];
        }
        if (expanded) {
            StoreExpanded(luma, call.half, p, rows, slot);
            continue;
        }
        int32_t S[8][4];
        for (int y = 0; y < 8; ++y)
            for (int i = 0; i < 4; ++i) S[y][i] = Clamp(Sat16(rows[y][i] + (luma ? 8224 : 0)) >> 6, 0, 255);
        // Only planar output reaches this store; Prepare checked every block's place before the
        // first write.
        if (call.planar)
            call.StorePlanar(b, luma, S, reinterpret_cast<uint8_t*>(out));
        else
            StoreInterleavedQuarter(luma, S, slot);
    }
    return kIdctOk;
}

}  // namespace vog
