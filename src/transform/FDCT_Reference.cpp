/*
 * Scalar integer 8x8 forward transforms behind the reference classes. Each block function runs a
 * row pass over the eight rows. ColumnPasses then hands each horizontal frequency's column to a
 * column pass and cuts the results to 16 bits in natural order, F[8u + k] for vertical frequency
 * u. The first 8-bit algorithm keeps its row results in 16 bits; the second and both wide
 * transforms share CommonRowPass and keep 32. RunBlocks pairs a block function with an order
 * writer.
 */
#include "transform/FDCT_Reference.h"

#include <cstring>

#include "transform/FDCT_Constants.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace fdct {
namespace {

// Two's complement cut and wrapping 32-bit arithmetic, written on unsigned
// values so that no signed operation can overflow.
int16_t Cut16(int32_t x) { return int16_t(uint16_t(uint32_t(x))); }
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t Mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// (x + r) >> n, the shift arithmetic.
int32_t Rsh(int32_t x, int32_t r, int n) { return Add(x, r) >> n; }

// Row pass shared by the second 8-bit algorithm and the 10- and 12-bit
// transforms: R[8y + k] for row y and horizontal frequency k.
void CommonRowPass(const int16_t* in, int32_t* R) {
    for (int y = 0; y < 8; ++y) {
        const int16_t* x = in + 8 * y;
        const int32_t s07 = Cut16(x[0] + x[7]), s16 = Cut16(x[1] + x[6]);
        const int32_t s25 = Cut16(x[2] + x[5]), s34 = Cut16(x[3] + x[4]);
        const int32_t d07 = Cut16(x[0] - x[7]), d16 = Cut16(x[1] - x[6]);
        const int32_t d25 = Cut16(x[2] - x[5]), d34 = Cut16(x[3] - x[4]);
        const int32_t e0 = Cut16(s07 + s34), e1 = Cut16(s16 + s25);
        const int32_t e2 = Cut16(s16 - s25), e3 = Cut16(s07 - s34);
        // Products of 16-bit values by 15-bit constants fit 32 bits.
        const int32_t a = d34 * kC3 + d07 * kS3;
        const int32_t c = d07 * kC3 - d34 * kS3;
        const int32_t b = d16 * kC1 - d25 * kS1;
        const int32_t d = d25 * kC1 + d16 * kS1;
        int32_t* r = R + 8 * y;
        // A row of equal samples x gives e0 = e1 = 4x and zero differences, so r[0] = 8x × 32768
        // and every other entry is 0; for x = 10, r[0] = 2621440.
        r[0] = Add(e0 * 32768, e1 * 32768);
        r[4] = Sub(e0 * 32768, e1 * 32768);
        r[2] = e2 * kS2 + e3 * kC2;
        r[6] = e3 * kS2 - e2 * kC2;
        r[1] = Add(Add(d, c), Add(b, a));
        r[7] = Sub(Add(d, c), Add(b, a));
        r[3] = Sub(c, d);
        r[5] = Sub(a, b);
    }
}

// Column pass of the second 8-bit algorithm on P[y] = R[8y + k].
void Type2Column(const int32_t* P, int k, int32_t* F) {
    const int32_t s07 = Add(P[0], P[7]), s16 = Add(P[1], P[6]);
    const int32_t s25 = Add(P[2], P[5]), s34 = Add(P[3], P[4]);
    // Differences are brought down to 16 bits so that their products with the Q15 constants below
    // stay within 32 bits; the sums keep full width.
    const int32_t d07 = Cut16(Rsh(Sub(P[0], P[7]), 4096, 13));
    const int32_t d16 = Cut16(Rsh(Sub(P[1], P[6]), 4096, 13));
    const int32_t d25 = Cut16(Rsh(Sub(P[2], P[5]), 4096, 13));
    const int32_t d34 = Cut16(Rsh(Sub(P[3], P[4]), 4096, 13));
    const int32_t t0 = Add(s07, s34), t1 = Add(s16, s25);
    const int32_t e3 = Cut16(Rsh(Sub(s07, s34), 4096, 13));
    const int32_t e2 = Cut16(Rsh(Sub(s16, s25), 4096, 13));
    const int32_t a = d34 * kC3 + d07 * kS3;
    const int32_t c = d07 * kC3 - d34 * kS3;
    const int32_t b = d16 * kC1 - d25 * kS1;
    const int32_t d = d25 * kC1 + d16 * kS1;
    // Cutting z to 16 bits before the weight (at most 32767) keeps the product and rounding term
    // inside 32 bits; halves round upward.
    auto fin = [](int32_t z, int32_t m) { return (Cut16(z) * m + 0x40000) >> 19; };
    const int32_t mE = EvenWeight(k), mR = OddWeight(k);

    // For a block of all 10s, column k = 0 sees P[y] = 2621440: t0 = t1 = 10485760, (t0 + t1 +
    // 4096) >> 13 = 2560 and fin(2560, 16383) = 80, with every other coefficient 0.
    F[0] = fin(Rsh(Add(t0, t1), 4096, 13), mE);
    F[4] = fin(Rsh(Sub(t0, t1), 4096, 13), mE);
    F[2] = fin(Rsh(e2 * kS2 + e3 * kC2, 16384, 15), mR);
    F[6] = fin(Rsh(e3 * kS2 - e2 * kC2, 16384, 15), mR);
    int32_t p = Add(a, b) >> 1, q = Add(d, c) >> 1;
    // For class B, p and q are shifted down by 14 and multiplied by kC4, a net factor of about
    // sqrt(2), before sharing the shift of 19.
    if (IsClassB(k)) {
        p = Cut16(Rsh(p, 8192, 14)) * kC4;
        q = Cut16(Rsh(q, 8192, 14)) * kC4;
    }
    F[1] = Rsh(Add(p, q), 0x40000, 19);
    F[7] = Rsh(Sub(q, p), 0x40000, 19);
    F[3] = fin(Rsh(Sub(c, d), 16384, 15), mR);
    // Outside class B, F[5] goes through fin with kC4, a net factor of about 1/sqrt(2) against the
    // class-B path.
    F[5] = IsClassB(k) ? Rsh(Sub(a, b), 0x40000, 19) : fin(Rsh(Sub(a, b), 16384, 15), kC4);
}

// Column pass of the 10- and 12-bit transforms.
void WideColumn(const int32_t* P, int k, const WideScaling& sc, int32_t* F) {
    // Sums are pre-shifted by sumShift (1 or 3) and differences by diffShift (14 or 16), so with
    // kScaling12 every intermediate is four times smaller.
    const int32_t s07 = Rsh(Add(P[0], P[7]), sc.sumRound, sc.sumShift);
    const int32_t s16 = Rsh(Add(P[1], P[6]), sc.sumRound, sc.sumShift);
    const int32_t s25 = Rsh(Add(P[2], P[5]), sc.sumRound, sc.sumShift);
    const int32_t s34 = Rsh(Add(P[3], P[4]), sc.sumRound, sc.sumShift);
    const int32_t d07 = Cut16(Rsh(Sub(P[0], P[7]), sc.diffRound, sc.diffShift));
    const int32_t d16 = Cut16(Rsh(Sub(P[1], P[6]), sc.diffRound, sc.diffShift));
    const int32_t d25 = Cut16(Rsh(Sub(P[2], P[5]), sc.diffRound, sc.diffShift));
    const int32_t d34 = Cut16(Rsh(Sub(P[3], P[4]), sc.diffRound, sc.diffShift));
    const int32_t t0 = Rsh(Add(s07, s34), 1, 1), t1 = Rsh(Add(s16, s25), 1, 1);
    const int32_t e3 = Cut16(Rsh(Sub(s07, s34), 8192, 14));
    const int32_t e2 = Cut16(Rsh(Sub(s16, s25), 8192, 14));
    const int32_t a = Rsh(d34 * kC3 + d07 * kS3, 1, 1);
    const int32_t c = Rsh(d07 * kC3 - d34 * kS3, 1, 1);
    const int32_t b = Rsh(d16 * kC1 - d25 * kS1, 1, 1);
    const int32_t d = Rsh(d25 * kC1 + d16 * kS1, 1, 1);
    // fin drops n bits, multiplies by the weight with wrapping Mul, drops two more and then rounds
    // away 17, with ties going upward.
    auto fin = [](int32_t z, int n, int32_t m) { return Rsh(Mul(z >> n, m) >> 2, 0x10000, 17); };
    const int32_t mE = EvenWeight(k), mR = OddWeight(k);

    // With kScaling10 the all-10 block gives t0 + t1 = 5242880, so fin(5243904, 11, 16383) = 80;
    // with kScaling12, a block of all 40s reaches the same sum and also gives 80, a quarter of the
    // 320 the 10-bit scaling gives.
    F[0] = fin(Add(Add(t0, t1), 1024), 11, mE);
    F[4] = fin(Add(Sub(t0, t1), 1024), 11, mE);
    F[2] = fin(e2 * kS2 + e3 * kC2 + 4096, 13, mR);
    F[6] = fin(e3 * kS2 - e2 * kC2 + 4096, 13, mR);
    int32_t p = Add(a, b) >> 1, q = Add(d, c) >> 1;
    if (IsClassB(k)) {
        p = Mul(Rsh(p, 4096, 13), kC4) >> 1;
        q = Mul(Rsh(q, 4096, 13), kC4) >> 1;
    }
    F[1] = Rsh(Add(p, q), 0x10000, 17);
    F[7] = Rsh(Sub(q, p), 0x10000, 17);
    F[3] = fin(Add(Sub(c, d), 4096), 13, mR);
    F[5] = IsClassB(k) ? Rsh(Sub(a, b), 0x10000, 17) : fin(Add(Sub(a, b), 4096), 13, kC4);
}

// First 8-bit algorithm, row pass: r[8y + k], all 16-bit.
void Type1RowPass(const int16_t* in, int16_t* r) {
    using namespace t1;
    auto mr = [](int32_t x, int32_t m, int32_t round, int shift) {
        return int32_t(Cut16((x * m + round) >> shift));
    };
    for (int y = 0; y < 8; ++y) {
        const int16_t* x = in + 8 * y;
        const int32_t S07 = Cut16(32 * Cut16(x[0] + x[7])), S16 = Cut16(32 * Cut16(x[1] + x[6]));
        const int32_t S25 = Cut16(32 * Cut16(x[2] + x[5])), S34 = Cut16(32 * Cut16(x[3] + x[4]));
        // Shifting a Q15 factor by 10, and the Q13 kRow7 by 8, leaves each difference at the same
        // ×32 scale as S07 to S34.
        const int32_t D07 = mr(Cut16(x[0] - x[7]), kRow1, 512, 10);
        const int32_t D16 = mr(Cut16(x[1] - x[6]), kRow3, 512, 10);
        const int32_t D25 = mr(Cut16(x[2] - x[5]), kRow5, 512, 10);
        const int32_t D34 = mr(Cut16(x[3] - x[4]), kRow7, 128, 8);
        const int32_t A = Cut16(S07 + S34), B = Cut16(S16 + S25);
        const int32_t C = mr(Cut16(S07 - S34), kQ2, 16384, 15);
        const int32_t Dv = mr(Cut16(S16 - S25), kQ6, 8192, 14);
        const int32_t E = mr(Cut16(C - Dv), kC4, 16384, 15);
        const int32_t Fo = Cut16(D07 + D34), H = Cut16(D16 + D25);
        const int32_t G = mr(Cut16(D07 - D34), kQ2, 16384, 15);
        const int32_t I = mr(Cut16(D16 - D25), kQ6, 8192, 14);
        // Halving keeps the unwrapped 17-bit difference within 16 bits, and kC4 with a shift of 14
        // instead of 15 restores the factor of two.
        const int32_t J = mr((Fo - H) >> 1, kC4, 8192, 14);  // F - H halved from 17 bits
        const int32_t K = mr(Cut16(G - I), kC4, 16384, 15);
        const int32_t L = Cut16(G + I + K);
        int16_t* o = r + 8 * y;
        // A row of all 10s gives A = B = 1280, so o[0] = 2560 and, with zero differences, all
        // other outputs are 0.
        o[0] = Cut16(A + B);
        o[1] = Cut16(Fo + H + L);
        o[2] = Cut16(C + Dv + E);
        o[3] = Cut16(L + J);
        o[4] = Cut16(A - B);
        o[5] = Cut16(J + K);
        o[6] = Cut16(E);
        o[7] = Cut16(K);
    }
}

// First 8-bit algorithm, column pass on P[y] = r[8y + k]: F(u, k) for u = 0..7.
void Type1Column(const int32_t* P, int k, int32_t* F) {
    using namespace t1;
    auto mr = [](int32_t x, int32_t m, int32_t round, int shift) { return Rsh(Mul(x, m), round, shift); };
    // Sums are halved with ties going up; the Q14 factors with a shift of 15, and kRow7 with 14,
    // halve the differences to match.
    const int32_t s07 = (P[0] + P[7] + 1) >> 1, s16 = (P[1] + P[6] + 1) >> 1;
    const int32_t s25 = (P[2] + P[5] + 1) >> 1, s34 = (P[3] + P[4] + 1) >> 1;
    const int32_t D07 = mr(P[0] - P[7], kCol1, 16384, 15);
    const int32_t D16 = mr(P[1] - P[6], kCol3, 16384, 15);
    const int32_t D25 = mr(P[2] - P[5], kCol5, 16384, 15);
    const int32_t D34 = mr(P[3] - P[4], kRow7, 8192, 14);
    const int32_t E0 = Add(s07, s34), E1 = Add(s16, s25);
    const int32_t G = mr(Sub(s07, s34), kCol2, 8192, 14);
    const int32_t H = mr(Sub(s16, s25), kQ6, 8192, 14);
    const int32_t K = mr(Sub(G, H), kCol4, 8192, 14);
    const int32_t Fo = Add(D07, D34), Fh = Add(D16, D25);
    const int32_t Gd = mr(Sub(D07, D34), kCol2, 8192, 14);
    const int32_t Hd = mr(Sub(D16, D25), kQ6, 8192, 14);
    const int32_t J = mr(Sub(Fo, Fh), kCol4, 8192, 14);
    const int32_t Kd = mr(Sub(Gd, Hd), kCol4, 8192, 14);
    const int32_t L = Add(Add(Gd, Kd), Hd);
    const int32_t V[8] = {Add(E0, E1), Add(Add(Fo, L), Fh), Add(Add(K, G), H), Add(L, J),
                          Sub(E0, E1), Add(J, Kd),          K,                  Kd};
    // The weight is 8191 when u and k are both 0 or 4, kC4 when one is and 16384 otherwise. A
    // product of exactly 0x80000 rounds to 1 for even u and to 0 for odd u. All 10s give V[0] =
    // 10240, so F[0] = (10240 × 8191 + 0x80000) >> 20 = 80.
    for (int u = 0; u < 8; ++u) F[u] = Rsh(Mul(V[u], FinalWeight(u, k)), FinalRound(u), 20);
}

// Runs `column` once per horizontal frequency over the row results and
// cuts the coefficients to 16 bits.
template <typename Value, typename Column>
void ColumnPasses(const Value* rows, int16_t* F, Column column) {
    // Column k of the row results becomes P, so out[u] lands at F[8u + k]: rows of F hold vertical
    // frequencies, columns horizontal ones.
    for (int k = 0; k < 8; ++k) {
        int32_t P[8], out[8];
        for (int y = 0; y < 8; ++y) P[y] = rows[8 * y + k];
        column(P, k, out);
        for (int u = 0; u < 8; ++u) F[8 * u + k] = Cut16(out[u]);
    }
}

}  // namespace

void Type1Block(const int16_t* in, int16_t* F) {
    int16_t r[64];
    Type1RowPass(in, r);
    ColumnPasses(r, F, Type1Column);
}

void Type2Block(const int16_t* in, int16_t* F) {
    int32_t R[64];
    CommonRowPass(in, R);
    ColumnPasses(R, F, Type2Column);
}

void Wide10Block(const int16_t* in, int16_t* F) {
    int32_t R[64];
    CommonRowPass(in, R);
    ColumnPasses(R, F, [](const int32_t* P, int k, int32_t* out) { WideColumn(P, k, kScaling10, out); });
}

void Wide12Block(const int16_t* in, int16_t* F) {
    int32_t R[64];
    CommonRowPass(in, R);
    ColumnPasses(R, F, [](const int32_t* P, int k, int32_t* out) { WideColumn(P, k, kScaling12, out); });
}

void WriteZigZag(const int16_t* F, int16_t* out) {
    int16_t copy[64];
    std::memcpy(copy, F, sizeof copy);
    // The copy lets out alias F; natural index i is scattered to position ZigZagShort[i].
    for (int i = 0; i < 64; ++i) out[ZigZagShort[i]] = copy[i];
}

// memmove, not memcpy, because out may be F itself.
void WriteNatural(const int16_t* F, int16_t* out) { std::memmove(out, F, 64 * sizeof(int16_t)); }

void RunBlocks(const int16_t* in, int16_t* out, size_t blocks, void (*block)(const int16_t*, int16_t*),
               OrderWriter write) {
    // Each block is finished in F before its output is written, so out may be the same buffer as
    // in; block i uses samples 64i to 64i + 63.
    for (size_t i = 0; i < blocks; ++i) {
        int16_t F[64];
        block(in + 64 * i, F);
        write(F, out + 64 * i);
    }
}

}  // namespace fdct
}  // namespace vog
