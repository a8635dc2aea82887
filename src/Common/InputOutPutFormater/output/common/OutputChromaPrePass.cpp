#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"

#include <cstring>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"

namespace vog {
namespace outwalk {

namespace {

// Samples are read as signed values with arithmetic shifts.
uint16_t Q(uint16_t x) { return uint16_t(Clip8(int16_t(x) >> 6) << 6); }
uint16_t A(uint16_t a, uint16_t b) { return uint16_t(Clip8((int32_t(int16_t(a)) + int16_t(b)) >> 7) << 6); }

// Each row c0..c7 of `top` becomes 16 samples: 8 back into the row, 8 into
// the same row of `bottom`.
void WidenRows(uint16_t* top, uint16_t* bottom, bool splitHalves) {
    for (int r = 0; r < 8; ++r) {
        uint16_t c[8];
        std::memcpy(c, top + 8 * r, sizeof c);
        uint16_t* t = top + 8 * r;
        uint16_t* b = bottom + 8 * r;
        t[0] = Q(c[0]), t[1] = A(c[0], c[1]), t[2] = Q(c[1]), t[3] = A(c[1], c[2]);
        t[4] = Q(c[2]), t[5] = A(c[2], c[3]), t[6] = Q(c[3]), t[7] = splitHalves ? Q(c[3]) : A(c[3], c[4]);
        b[0] = Q(c[4]), b[1] = A(c[4], c[5]), b[2] = Q(c[5]), b[3] = A(c[5], c[6]);
        b[4] = Q(c[6]), b[5] = A(c[6], c[7]), b[6] = Q(c[7]), b[7] = Q(c[7]);
    }
}

void Requantise(uint16_t* block) {
    for (int i = 0; i < 64; ++i) block[i] = Q(block[i]);
}

void HalfResWiden(uint16_t* top, uint16_t* bottom) {
    Requantise(top);
    Requantise(bottom);
    uint16_t s[64];
    std::memcpy(s, top, sizeof s);
    for (int j = 0; j < 4; ++j) {
        std::memcpy(top + 4 + 4 * j, s + 8 + 8 * j, 8);
        std::memcpy(bottom + 4 * j, s + 4 + 8 * j, 8);
    }
}

void QuarterResWiden(uint16_t* top, uint16_t* bottom) {
    Requantise(top);
    Requantise(bottom);
    uint16_t s[8];
    std::memcpy(s, top, sizeof s);
    top[2] = s[4], top[3] = s[5];
    bottom[0] = s[2], bottom[1] = s[3], bottom[2] = s[6], bottom[3] = s[7];
}

// Column by column, rows r0..r7 of `top` (two fields interleaved) become 16
// rows across `top` and `bottom`. `lateField` selects the phase in which each
// field's interpolated rows trail its copied rows.
void HeightenColumns(uint16_t* top, uint16_t* bottom, bool lateField) {
    for (int col = 0; col < 8; ++col) {
        uint16_t r[8];
        for (int i = 0; i < 8; ++i) r[i] = top[8 * i + col];
        uint16_t o[16];
        if (!lateField) {
            const uint16_t v[16] = {Q(r[0]),       Q(r[1]),       A(r[0], r[2]), A(r[1], r[3]),
                                    Q(r[2]),       Q(r[3]),       A(r[2], r[4]), A(r[3], r[5]),
                                    Q(r[4]),       Q(r[5]),       A(r[4], r[6]), A(r[5], r[7]),
                                    Q(r[6]),       Q(r[7]),       Q(r[6]),       Q(r[7])};
            std::memcpy(o, v, sizeof o);
        } else {
            const uint16_t v[16] = {Q(r[0]),       Q(r[1]),       Q(r[0]),       Q(r[1]),
                                    A(r[0], r[2]), A(r[1], r[3]), Q(r[2]),       Q(r[3]),
                                    A(r[2], r[4]), A(r[3], r[5]), Q(r[4]),       Q(r[5]),
                                    A(r[4], r[6]), A(r[5], r[7]), Q(r[6]),       Q(r[7])};
            std::memcpy(o, v, sizeof o);
        }
        for (int i = 0; i < 8; ++i) top[8 * i + col] = o[i], bottom[8 * i + col] = o[8 + i];
    }
}

}  // namespace

void ChromaPrePass(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t resolution, bool splitHalves) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    if (mode == 32) {
        if (resolution == 1) {
            WidenRows(crT, crB, splitHalves);
            WidenRows(cbT, cbB, splitHalves);
        } else if (resolution == 2) {
            HalfResWiden(crT, crB);
            HalfResWiden(cbT, cbB);
        } else if (resolution == 4) {
            QuarterResWiden(crT, crB);
            QuarterResWiden(cbT, cbB);
        }
    } else if (mode == 8) {
        if (resolution == 1) {
            HeightenColumns(crT, crB, false);
            HeightenColumns(cbT, cbB, true);
        } else if (resolution == 2) {
            uint16_t s[16], t[16];
            std::memcpy(s, crT, sizeof s);
            std::memcpy(t, cbT, sizeof t);
            for (int j = 0; j < 4; ++j) {
                crT[j] = Q(s[j]), crT[4 + j] = A(s[j], s[4 + j]);
                crT[8 + j] = Q(s[4 + j]), crT[12 + j] = A(s[4 + j], s[8 + j]);
                crB[j] = Q(s[8 + j]), crB[4 + j] = A(s[8 + j], s[12 + j]);
                crB[8 + j] = crB[12 + j] = Q(s[12 + j]);
                cbT[j] = cbT[4 + j] = Q(t[j]), cbT[8 + j] = A(t[j], t[4 + j]), cbT[12 + j] = Q(t[4 + j]);
                cbB[j] = A(t[4 + j], t[8 + j]), cbB[4 + j] = Q(t[8 + j]);
                cbB[8 + j] = A(t[8 + j], t[12 + j]), cbB[12 + j] = Q(t[12 + j]);
            }
        } else if (resolution == 4) {
            uint16_t s[8], c[8];
            std::memcpy(s, crT, sizeof s);
            std::memcpy(c, cbT, sizeof c);
            for (int j = 0; j < 4; ++j) crT[j] = Q(s[j]), crB[j] = Q(s[4 + j]);
            const uint16_t v[8] = {Q(c[0]),       Q(c[1]),       A(c[0], c[2]), A(c[1], c[3]),
                                   A(c[2], c[4]), A(c[3], c[5]), A(c[4], c[6]), A(c[5], c[7])};
            std::memcpy(cbT, v, sizeof v);
            std::memcpy(cbB, v + 4, 4 * sizeof(uint16_t));
        }
    }
}

}  // namespace outwalk
}  // namespace vog
