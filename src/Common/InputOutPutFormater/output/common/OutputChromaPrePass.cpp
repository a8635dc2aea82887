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
// `top`, the rest into `bottom` (dropped when null), w samples a row. Each
// field's rows f0 .. fm-1 become f0, A(f0, f1), f1, ..., A(fm-2, fm-1),
// fm-1, fm-1 (early phase) or f0, f0, A(f0, f1), f1, ..., A(fm-2, fm-1),
// fm-1 (late phase).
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
            uint16_t* block = o < n ? top : bottom;
            if (block == nullptr) continue;
            uint16_t* out = block + w * (o % n);
            for (int k = 0; k < w; ++k) out[k] = i == j ? Ar::Copy(a[k]) : Ar::Mean(a[k], b[k]);
        }
    }
}

// A line of eight samples widened to sixteen, the first eight into `first`,
// the rest into `second` (dropped when null): g0, A(g0, g1), g1, ..., g7,
// g7; with `edge` the first half ends on g3 instead of A(g3, g4).
template <class Ar>
void Widen(const uint16_t* g, bool edge, uint16_t* first, uint16_t* second) {
    uint16_t w[16];
    for (int k = 0; k < 8; ++k) {
        w[2 * k] = Ar::Copy(g[k]);
        w[2 * k + 1] = k == 7 || (k == 3 && edge) ? Ar::Copy(g[k]) : Ar::Mean(g[k], g[k + 1]);
    }
    std::memcpy(first, w, sizeof w / 2);
    if (second != nullptr) std::memcpy(second, w + 8, sizeof w / 2);
}

// Full resolution: the eight lines of `top` widened (mode 32), line j into
// row j of both blocks, or heightened (mode 8) as two fields into the
// sixteen rows of both; a null `bottom` drops its half. The lines are the
// block's rows as stored, or gathered across the halves of the rows (line
// j < 4 the first four samples of rows j and j + 4, line 4 + j the last four
// of rows 3 - j and 7 - j).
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
        for (int j = 0; j < 8; ++j)
            Widen<Ar>(L[j], edge, top + 8 * j, bottom != nullptr ? bottom + 8 * j : nullptr);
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
// rule, one component: both blocks cut to 8-bit steps; then, of the upper
// block's first rows as cut (nine of four samples, or four of two), the even
// ones from the second on close up in it and the odd ones move into the
// lower block, when there is one.
void SplitRows(uint16_t* top, uint16_t* bottom, int w) {
    for (uint16_t* block : {top, bottom})
        for (int i = 0; i < 64 && block != nullptr; ++i) block[i] = EightBitSteps::Copy(block[i]);
    uint16_t s[64];
    std::memcpy(s, top, sizeof s);
    uint16_t* const pair[2] = {top, bottom};
    const int rows = w == 4 ? 9 : 4;
    for (int r = 1; r < rows; ++r)
        if (pair[r % 2] != nullptr) std::memcpy(pair[r % 2] + w * (r / 2), s + w * r, w * sizeof(uint16_t));
}

// The chroma blocks of the 8-bit rule in a block layout (numbers of 64-sample
// blocks, -1 for none), and whether the layout's Cb pair is rebuilt as Cr is.
struct LayoutChroma {
    int crUpper, crLower, cbUpper, cbLower;
    bool cbLikeCr;
};
LayoutChroma ChromaOfLayout(uint32_t blockLayout) {
    switch (blockLayout) {
    case 3: return {4, 5, 6, 7, true};
    case 5: return {5, 7, 4, 6, false};
    case 1:
    case 2: return {2, -1, 3, -1, false};
    case 8: return {3, -1, 2, -1, false};
    default: return {6, 7, 4, 5, false};
    }
}

void EightBitRule(uint16_t* mb, uint32_t blockLayout, uint32_t mode, uint32_t res, bool edge) {
    using Ar = EightBitSteps;
    const LayoutChroma c = ChromaOfLayout(blockLayout);
    const auto block = [mb](int n) { return n < 0 ? nullptr : mb + 64 * n; };
    uint16_t* crT = block(c.crUpper);
    uint16_t* crB = block(c.crLower);
    uint16_t* cbT = block(c.cbUpper);
    uint16_t* cbB = block(c.cbLower);
    if (res == 1) {
        FullResolution<Ar>(crT, crB, mode, edge, false, false);
        if (c.cbLikeCr) FullResolution<Ar>(cbT, cbB, mode, edge, true, false);
    } else if (res == 2 && mode == 8) {
        HalfResolution<Ar>(crT, false, crT, crB);
        if (c.cbLikeCr) HalfResolution<Ar>(cbT, true, cbT, cbB);
    } else if ((res == 2 || res == 4) && mode == 32) {
        SplitRows(crT, crB, res == 2 ? 4 : 2);
        SplitRows(cbT, cbB, res == 2 ? 4 : 2);
    } else if (res == 4 && mode == 8) {
        uint16_t cr[8], cb[8];
        std::memcpy(cr, crT, sizeof cr);
        std::memcpy(cb, cbT, sizeof cb);
        for (int k = 0; k < 4; ++k) crT[k] = Ar::Copy(cr[k]);
        for (int k = 0; k < 4 && crB != nullptr; ++k) crB[k] = Ar::Copy(cr[4 + k]);
        const uint16_t v[8] = {Ar::Copy(cb[0]),        Ar::Copy(cb[1]),        Ar::Mean(cb[0], cb[2]),
                               Ar::Mean(cb[1], cb[3]), Ar::Mean(cb[2], cb[4]), Ar::Mean(cb[3], cb[5]),
                               Ar::Mean(cb[4], cb[6]), Ar::Mean(cb[5], cb[7])};
        std::memcpy(cbT, v, sizeof v);
        if (cbB != nullptr) std::memcpy(cbB, v + 4, 4 * sizeof(uint16_t));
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
                   ChromaPrePassRule rule, uint32_t blockLayout) {
    if (mode != 8 && mode != 32) return;
    if (rule == ChromaPrePassRule::EightBitTruncating)
        EightBitRule(mb, blockLayout, mode, resolution, edge);
    else
        TenBitRule(mb, bo, mode, resolution, edge);
}

}  // namespace outwalk
}  // namespace vog
