#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"

#include <cstring>

namespace vog {
namespace outwalk {

namespace {

uint16_t Mean(uint32_t a, uint32_t b) { return uint16_t((a + b + 1) >> 1); }
uint16_t Trim(uint16_t v) { return uint16_t(v & 0xFFC0u); }

// The eight lines of eight samples of a full-resolution half: line j (j < 4)
// the first four samples of rows j and j + 4, line 4 + j the last four of
// rows 3 - j and 7 - j.
void HalfLines(const uint16_t* src, uint16_t L[8][8]) {
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
            L[j][k] = src[8 * j + k], L[j][4 + k] = src[8 * (j + 4) + k];
            L[4 + j][k] = src[8 * (3 - j) + 4 + k], L[4 + j][4 + k] = src[8 * (7 - j) + 4 + k];
        }
}

// Mode 8, full resolution: sixteen rows across `top` and `bottom` from the
// lines of `top`; `late` puts the first copied pair before its means.
void HeightenFull(uint16_t* top, uint16_t* bottom, bool late) {
    uint16_t L[8][8];
    HalfLines(top, L);
    uint16_t o[16][8];
    int n = 0;
    auto copy = [&](int j) { std::memcpy(o[n++], L[j], sizeof L[j]); };
    auto mean = [&](int a, int b) {
        for (int k = 0; k < 8; ++k) o[n][k] = Mean(L[a][k], L[b][k]);
        ++n;
    };
    if (late) copy(0), copy(1);
    for (int j = 0; j < 6; j += 2) copy(j), copy(j + 1), mean(j, j + 2), mean(j + 1, j + 3);
    copy(6), copy(7);
    if (!late) copy(6), copy(7);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 8; ++k) top[8 * i + k] = Trim(o[i][k]), bottom[8 * i + k] = Trim(o[8 + i][k]);
}

// Mode 32, full resolution: each line of `top` widened to sixteen samples,
// its first four into row j of `top`, its last four into row j of `bottom`.
void WidenFull(uint16_t* top, uint16_t* bottom, bool edge) {
    uint16_t L[8][8];
    HalfLines(top, L);
    for (int j = 0; j < 8; ++j) {
        const uint16_t* c = L[j];
        uint16_t w[16];
        for (int k = 0; k < 8; ++k) {
            w[2 * k] = c[k];
            w[2 * k + 1] = Mean(c[k], c[k < 7 ? k + 1 : 7]);
        }
        if (edge) w[7] = c[3];
        for (int k = 0; k < 8; ++k) top[8 * j + k] = Trim(w[k]), bottom[8 * j + k] = Trim(w[8 + k]);
    }
}

// Mode 8, half resolution (rows of four samples, taken down to 10 bits): Cr
// from the rows r of its upper block, Cb from the rows s of the Cr lower
// block.
void HeightenHalf(uint16_t* crT, uint16_t* crB, uint16_t* cbT, uint16_t* cbB) {
    uint16_t r[4][4], s[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r[i][k] = uint16_t(crT[4 * i + k] >> 6), s[i][k] = uint16_t(crB[4 * i + k] >> 6);
    auto put = [](uint16_t* block, int row, const uint16_t* a, const uint16_t* b) {
        for (int k = 0; k < 4; ++k) block[4 * row + k] = uint16_t(Mean(a[k], b[k]) << 6);
    };
    const uint16_t* rows[2][8] = {{r[0], r[0], r[1], r[1], r[2], r[2], r[3], r[3]},
                                  {r[0], r[1], r[1], r[2], r[2], r[3], r[3], r[3]}};
    const uint16_t* cbRows[2][8] = {{s[0], s[0], s[0], s[1], s[1], s[2], s[2], s[3]},
                                    {s[0], s[0], s[1], s[1], s[2], s[2], s[3], s[3]}};
    for (int i = 0; i < 8; ++i) {
        put(i < 4 ? crT : crB, i % 4, rows[0][i], rows[1][i]);
        put(i < 4 ? cbT : cbB, i % 4, cbRows[0][i], cbRows[1][i]);
    }
}

// Mode 8, quarter resolution (rows of two samples, taken down to 10 bits):
// the upper Cb block's first two rows become (mean, second row), the lower
// block's its mean twice.
void HeightenQuarter(uint16_t* cbT, uint16_t* cbB) {
    for (int k = 0; k < 2; ++k) {
        const uint16_t a = uint16_t(cbT[k] >> 6), b = uint16_t(cbT[2 + k] >> 6);
        const uint16_t a2 = uint16_t(cbB[k] >> 6), b2 = uint16_t(cbB[2 + k] >> 6);
        cbT[k] = uint16_t(Mean(a, b) << 6), cbT[2 + k] = uint16_t(b << 6);
        cbB[k] = cbB[2 + k] = uint16_t(Mean(a2, b2) << 6);
    }
}

}  // namespace

void ChromaPrePass(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t resolution, bool edge) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    if (mode == 32 && resolution == 1) {
        WidenFull(crT, crB, edge);
        WidenFull(cbT, cbB, edge);
    } else if (mode == 8) {
        if (resolution == 1) {
            HeightenFull(crT, crB, false);
            HeightenFull(cbT, cbB, true);
        } else if (resolution == 2) {
            HeightenHalf(crT, crB, cbT, cbB);
        } else if (resolution == 4) {
            HeightenQuarter(cbT, cbB);
        }
    }
}

}  // namespace outwalk
}  // namespace vog
