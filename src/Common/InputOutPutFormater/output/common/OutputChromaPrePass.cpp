#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"

#include <algorithm>
#include <cstring>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"

namespace vog {
namespace outwalk {

namespace {

// The sample arithmetic of a rule: what a kept sample and the mean of two
// samples become.
struct EightBitSteps {  // signed words, arithmetic shifts
    static uint16_t Copy(uint16_t x) { return uint16_t(Clip8(int16_t(x) >> 6) << 6); }
    static uint16_t Mean(uint16_t a, uint16_t b) {
        return uint16_t(Clip8((int32_t(int16_t(a)) + int16_t(b)) >> 7) << 6);
    }
};
struct TenBitWords {  // whole words, the result's 6 low bits cleared
    static uint16_t Copy(uint16_t x) { return uint16_t(x & 0xFFC0u); }
    static uint16_t Mean(uint16_t a, uint16_t b) { return Copy(uint16_t((uint32_t(a) + b + 1) >> 1)); }
};
struct TenBitSteps {  // samples taken down to 10 bits first
    static uint16_t Copy(uint16_t x) { return uint16_t(x & 0xFFC0u); }
    static uint16_t Mean(uint16_t a, uint16_t b) { return uint16_t(((uint32_t(a >> 6) + (b >> 6) + 1) >> 1) << 6); }
};

// n source rows of w samples (a copy: the destinations may be the source's
// blocks), `fields` interleaved fields, become 2n rows: rows 0 .. n - 1 into
// `top`, the rest into `bottom`, w samples a row. Each field's rows f0 ..
// fm-1 become f0, A(f0, f1), f1, ..., A(fm-2, fm-1), fm-1, fm-1 (early
// phase) or f0, f0, A(f0, f1), f1, ..., A(fm-2, fm-1), fm-1 (late phase).
template <class Ar>
void Heighten(const uint16_t* src, int n, int w, int fields, bool late, uint16_t* top, uint16_t* bottom) {
    const int m = n / fields;
    for (int s = 0; s < 2 * m; ++s) {
        const int e = late && s > 0 ? s - 1 : s;  // the late phase trails the early one by a row
        const int i = e / 2, j = std::min(m - 1, (e + 1) / 2);
        for (int f = 0; f < fields; ++f) {
            const uint16_t* a = src + w * (fields * i + f);
            const uint16_t* b = src + w * (fields * j + f);
            const int o = fields * s + f;
            uint16_t* out = (o < n ? top : bottom) + w * (o % n);
            for (int k = 0; k < w; ++k) out[k] = i == j ? Ar::Copy(a[k]) : Ar::Mean(a[k], b[k]);
        }
    }
}

// A line of eight samples widened to sixteen, the first eight into `first`,
// the rest into `second`: g0, A(g0, g1), g1, ..., g7, g7; with `edge` the
// first half ends on g3 instead of A(g3, g4).
template <class Ar>
void Widen(const uint16_t* g, bool edge, uint16_t* first, uint16_t* second) {
    uint16_t w[16];
    for (int k = 0; k < 8; ++k) {
        w[2 * k] = Ar::Copy(g[k]);
        w[2 * k + 1] = k == 7 || (k == 3 && edge) ? Ar::Copy(g[k]) : Ar::Mean(g[k], g[k + 1]);
    }
    std::memcpy(first, w, sizeof w / 2);
    std::memcpy(second, w + 8, sizeof w / 2);
}

// Full resolution: the eight lines of `top` widened (mode 32), line j into
// row j of both blocks, or heightened (mode 8) as two fields into the
// sixteen rows of both. The lines are the block's rows as stored, or
// gathered across the halves of the rows (line j < 4 the first four samples
// of rows j and j + 4, line 4 + j the last four of rows 3 - j and 7 - j).
template <class Ar>
void FullResolution(uint16_t* top, uint16_t* bottom, uint32_t mode, bool edge, bool late, bool acrossHalves) {
    uint16_t L[8][8];
    if (acrossHalves) {
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                L[j][k] = top[8 * j + k], L[j][4 + k] = top[8 * (j + 4) + k];
                L[4 + j][k] = top[8 * (3 - j) + 4 + k], L[4 + j][4 + k] = top[8 * (7 - j) + 4 + k];
            }
    } else {
        std::memcpy(L, top, sizeof L);
    }
    if (mode == 32) {
        for (int j = 0; j < 8; ++j) Widen<Ar>(L[j], edge, top + 8 * j, bottom + 8 * j);
    } else {
        Heighten<Ar>(&L[0][0], 8, 8, 2, late, top, bottom);
    }
}

// Mode 8 at half resolution: four rows of four samples at src heightened
// into the first sixteen samples of both blocks.
template <class Ar>
void HalfResolution(const uint16_t* src, bool late, uint16_t* top, uint16_t* bottom) {
    uint16_t q[16];
    std::memcpy(q, src, sizeof q);
    Heighten<Ar>(q, 4, 4, 1, late, top, bottom);
}

// Mode 32 at half (rows of four) and quarter (rows of two) resolution, 8-bit
// rule: the samples of `cut` (runs of 64 samples) cut to 8-bit steps; then,
// for Cr and then Cb, of the upper block's first rows as cut (nine of four
// samples, or four of two), the even ones from the second on close up in
// the upper block and the odd ones move into the lower block. The first row
// stays where it is: where a lower block is another pair's upper block, the
// moves into it stand.
void SplitRows(uint16_t* crT, uint16_t* crB, uint16_t* cbT, uint16_t* cbB, uint16_t* const (&cut)[4], int w) {
    for (uint16_t* run : cut)
        for (int i = 0; i < 64; ++i) run[i] = EightBitSteps::Copy(run[i]);
    uint16_t s[2][64];
    std::memcpy(s[0], crT, sizeof s[0]);
    std::memcpy(s[1], cbT, sizeof s[1]);
    uint16_t* const pairs[2][2] = {{crT, crB}, {cbT, cbB}};
    const int rows = w == 4 ? 9 : 4;
    for (int p = 0; p < 2; ++p)
        for (int r = 1; r < rows; ++r)
            std::memcpy(pairs[p][r % 2] + w * (r / 2), s[p] + w * r, w * sizeof(uint16_t));
}

// Whether a set of resolutions (1, 2 and 4 as bits) holds `res`.
bool Serves(uint32_t resolutions, uint32_t res) {
    return (res == 1 || res == 2 || res == 4) && (resolutions & res) != 0;
}

void EightBitRule(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t res, bool edge, EightBitBlocks blocks) {
    using Ar = EightBitSteps;
    // Every block named here lies inside the macroblock: the 4:2:2 entries
    // name blocks 0 to 7, and the runs after an upper block are taken only
    // where the macroblock has room for them.
    const auto roomFor = [](uint16_t entry, uint32_t samples) { return 8u * entry + samples <= kMB422Samples; };
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = Serves(blocks.crLowerAfterUpper, res) && roomFor(bo[6], 128) ? crT + 64 : mb + 8 * bo[7];
    // The two blocks 128 samples past the Cr upper block, where the
    // macroblock holds them.
    uint16_t* next = roomFor(bo[6], 256) ? crT + 128 : nullptr;
    if (res == 1) {
        FullResolution<Ar>(crT, crB, mode, edge, false, false);
        if (next != nullptr) FullResolution<Ar>(next, next + 64, mode, edge, true, false);
    } else if (res == 2 && mode == 8) {
        HalfResolution<Ar>(crT, false, crT, crB);
        if (next != nullptr) HalfResolution<Ar>(next, true, next, next + 64);
    } else if ((res == 2 || res == 4) && mode == 32) {
        const bool fromUpper = blocks.cutFromUpperBlocks && roomFor(bo[6], 128) && roomFor(bo[4], 128);
        uint16_t* const cut[4] = {crT, fromUpper ? crT + 64 : crB, cbT, fromUpper ? cbT + 64 : cbB};
        SplitRows(crT, crB, cbT, cbB, cut, res == 2 ? 4 : 2);
    } else if (res == 4 && mode == 8) {
        uint16_t cr[8], c[8];
        std::memcpy(cr, crT, sizeof cr);
        std::memcpy(c, cbT, sizeof c);
        for (int k = 0; k < 4; ++k) crT[k] = Ar::Copy(cr[k]), crB[k] = Ar::Copy(cr[4 + k]);
        const uint16_t v[8] = {Ar::Copy(c[0]),       Ar::Copy(c[1]),       Ar::Mean(c[0], c[2]), Ar::Mean(c[1], c[3]),
                               Ar::Mean(c[2], c[4]), Ar::Mean(c[3], c[5]), Ar::Mean(c[4], c[6]), Ar::Mean(c[5], c[7])};
        std::memcpy(cbT, v, sizeof v);
        std::memcpy(cbB, v + 4, 4 * sizeof(uint16_t));
    }
}

void TenBitRule(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t res, bool edge) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    if (res == 1) {
        FullResolution<TenBitWords>(crT, crB, mode, edge, false, true);
        FullResolution<TenBitWords>(cbT, cbB, mode, edge, true, true);
    } else if (res == 2 && mode == 8) {
        uint16_t lower[16];
        std::memcpy(lower, crB, sizeof lower);
        HalfResolution<TenBitSteps>(crT, false, crT, crB);
        HalfResolution<TenBitSteps>(lower, true, cbT, cbB);
    } else if (res == 4 && mode == 8) {
        // Rows of two: the upper Cb block becomes (mean, second row), the
        // lower one its mean twice.
        using Ar = TenBitSteps;
        for (int k = 0; k < 2; ++k) {
            cbT[k] = Ar::Mean(cbT[k], cbT[2 + k]), cbT[2 + k] = Ar::Copy(cbT[2 + k]);
            cbB[k] = cbB[2 + k] = Ar::Mean(cbB[k], cbB[2 + k]);
        }
    }
}

}  // namespace

void ChromaPrePass(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t resolution, bool edge,
                   ChromaPrePassRule rule, EightBitBlocks blocks) {
    if (mode != 8 && mode != 32) return;
    if (rule == ChromaPrePassRule::EightBitTruncating)
        EightBitRule(mb, bo, mode, resolution, edge, blocks);
    else
        TenBitRule(mb, bo, mode, resolution, edge);
}

}  // namespace outwalk
}  // namespace vog
