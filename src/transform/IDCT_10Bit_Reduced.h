// Input loading, output placement and the call set-up shared by the
// reference and SIMD 10-bit half/quarter-resolution transforms. Both compute,
// per block, the eight rows of four reduced columns o[y][x] of the vertical
// pass (16-bit values before the final rounding); everything after that is
// here, so the two classes store alike. The 12-bit reduced transforms, which
// work at the 10-bit scale, share the call set-up and the planes.
//
// Internal linkage throughout: the header is compiled into SSE4.1 units too.
#ifndef VOG_TRANSFORM_IDCT_10BIT_REDUCED_H
#define VOG_TRANSFORM_IDCT_10BIT_REDUCED_H

#include <cstring>

#include "transform/IDCT_Common.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace idct {
namespace {

// Byte planes of the half/quarter-resolution planar output.
struct ReducedPlanes10 {
    PlaneRegion luma, second, third;
    int64_t offset[8] = {};
    const PlaneRegion* plane[8] = {};

    BlockPlace Place(unsigned b, uint8_t) const { return {offset[b % 8], plane[b % 8]->lineBytes, plane[b % 8]}; }
};

struct ReducedCall10 {
    bool half = true;
    bool isSigned = false;
    bool planar = false;
    bool interleave = false;
    bool onePicture = false;
    bool quarterInterleaveLuma = false;  // quarter luma in interleave mode needs resolution 4 exactly
    int parity = -1;
    bool swapChromaPlanes = false;  // set before Prepare: blocks 4-5 in the third plane, 6-7 in the second
    ReducedPlanes10 planes;

    ReducedCall10() = default;
    ReducedCall10(const ReducedCall10&) = delete;  // planes point into themselves
    ReducedCall10& operator=(const ReducedCall10&) = delete;

    // The common checks plus the layout checks of this family; 1 to go on.
    int32_t Prepare(const CInverseDCT& t, const int16_t* in, const int16_t* out, uint16_t blockCount,
                    const uint8_t* blockTypes, const IDCTStruct* placement) {
        const int32_t check = CheckCall(t, in, out, blockCount, blockTypes, placement, {false, true});
        if (check != 1) return check;
        half = t.resolution == DF_RES_HALF;
        isSigned = t.signedOutput == 1;
        planar = t.planarOutput == 1 && !isSigned;  // signed results always go to the slots
        interleave = placement->fieldInterleave == 1;
        onePicture = t.onePicturePerFrame != 0;
        quarterInterleaveLuma = t.resolution == DF_RES_QUARTER;
        parity = FieldParity(t.fieldLayout);
        // A one-picture frame is reduced to one field; without a field to
        // keep there is nothing meaningful to write.
        const bool needsParity = !isSigned && onePicture && (planar || !interleave);
        if (needsParity && parity < 0) return kIdctUnsupportedLayout;
        if (planar) {
            if (!onePicture || interleave) return kIdctUnsupportedLayout;
            if (!PlaneGeometryPlausible(t)) return kIdctNullBuffer;
            SetUpPlanes(t, *placement);
            const int rows = half ? 4 : 2;
            auto typeOf = [&](unsigned b) { return blockTypes[b % 8]; };
            if (!AllBlocksFit(planes, blockCount, typeOf, rows, rows)) return kIdctNullBuffer;
        }
        return 1;
    }

    void SetUpPlanes(const CInverseDCT& t, const IDCTStruct& pl) {
        const int64_t n = half ? 2 : 4;
        const int64_t w = t.planeWidth, lines = t.linesPerMB / n;
        planes.luma = {0, w / n, lines};
        planes.second = {planes.luma.lineBytes * lines, w / (2 * n), lines};
        planes.third = {planes.second.begin + planes.second.lineBytes * lines, w / (2 * n), lines};
        const int64_t bw = half ? 4 : 2, rl = bw;  // bytes per block row, lines per block
        const int64_t y0 = pl.mbOffset, c0 = pl.mbOffset >> 1;
        const int64_t yl = planes.luma.lineBytes, cl = planes.second.lineBytes;
        const bool band = pl.singleBand == 1;
        int64_t cb = planes.second.begin + c0, cr = planes.third.begin + c0;
        if (swapChromaPlanes) {
            const int64_t t2 = cb;
            cb = cr;
            cr = t2;
        }
        planes.offset[0] = y0;
        planes.offset[1] = y0 + bw;
        planes.offset[2] = band ? y0 + 2 * bw : y0 + rl * yl;
        planes.offset[3] = band ? y0 + 3 * bw : y0 + rl * yl + bw;
        planes.offset[4] = cb;
        planes.offset[5] = band ? cb + bw : cb + rl * cl;
        planes.offset[6] = cr;
        planes.offset[7] = band ? cr + bw : cr + rl * cl;
        for (int b = 0; b < 4; ++b) planes.plane[b] = &planes.luma;
        planes.plane[4] = planes.plane[5] = swapChromaPlanes ? &planes.third : &planes.second;
        planes.plane[6] = planes.plane[7] = swapChromaPlanes ? &planes.second : &planes.third;
    }

    // Working input in the decoder's layout, scaled by 8 (or weighted).
    static void LoadInput(const CInverseDCT& t, const int16_t* src, bool luma, int16_t* X) {
        if (t.weightMode == 1) {
            const int16_t* w = reinterpret_cast<const int16_t*>(luma ? t.lumaWeights : t.chromaWeights);
            for (int z = 0; z < 64; ++z) X[IZigZag88[z]] = int16_t(Sat16(int32_t(src[z]) * w[z]));
        } else if (t.transposedInput != 0) {
            for (int i = 0; i < 64; ++i) X[BitReversal[i]] = int16_t(Shl16(src[i], 3));
        } else {
            for (int i = 0; i < 64; ++i) X[i] = int16_t(Shl16(src[i], 3));
        }
    }

    static int32_t NonNegative(int32_t v) { return v < 0 ? 0 : v; }
    static int32_t LumaSample(int32_t o) { return Clamp(Sat16(o + 4100) >> 3, 0, 1023); }
    static int32_t ChromaSample(int32_t o) { return Clamp(o >> 4, 0, 1023); }

    // Writes block b from its vertical-pass rows o[y][x].
    void Store(unsigned b, bool luma, const int32_t o[8][4], int16_t* out) const {
        int16_t* slot = out + 64 * size_t(b);
        if (isSigned) return StoreSigned(luma, o, slot);

        int32_t S[8][4];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) S[y][x] = luma ? LumaSample(o[y][x]) : ChromaSample(o[y][x]);

        if (planar) return StorePlanar(b, luma, S, reinterpret_cast<uint8_t*>(out));
        if (interleave) return StoreInterleaved(luma, S, slot);

        if (half) {
            // Even rows first, or only the kept field's rows.
            static const int kAll[8] = {0, 2, 4, 6, 1, 3, 5, 7};
            const int rows = onePicture ? 4 : 8;
            for (int i = 0; i < rows; ++i) {
                const int y = onePicture ? parity + 2 * i : kAll[i];
                for (int x = 0; x < 4; ++x) slot[4 * i + x] = int16_t(S[y][x] << 4);
            }
            return;
        }
        // Quarter: (first row, second row, word) per quarter row.
        int pairs[4][3];
        int count;
        if (onePicture) {
            const int p = parity;
            const int sel[2][3] = {{p, p + 2, 0}, {p + 4, p + 6, 2}};
            std::memcpy(pairs, sel, sizeof sel);
            count = 2;
        } else {
            const int sel[4][3] = {{0, 1, 0}, {2, 3, 8}, {4, 5, 2}, {6, 7, 10}};
            std::memcpy(pairs, sel, sizeof sel);
            count = 4;
        }
        for (int i = 0; i < count; ++i) {
            const int ya = pairs[i][0], yb = pairs[i][1], word = pairs[i][2];
            for (int k = 0; k < 2; ++k) {
                if (luma) {
                    slot[word + k] = int16_t(QuarterLuma(S[ya], S[yb], k));
                } else {
                    // Chroma is decimated: it keeps the pair's first row.
                    slot[word + k] = int16_t(S[ya][2 * k] << 4);
                }
            }
        }
        if (luma) {
            for (int i = 4; i < 8; ++i) slot[i] = 0;
            if (!onePicture)
                for (int i = 12; i < 16; ++i) slot[i] = 0;
        }
    }

    // Average of a 2x2 square at the 14-bit scale.
    static int32_t QuarterLuma(const int32_t* a, const int32_t* b, int k) {
        const uint32_t v0 = (uint32_t(a[2 * k] << 4) + uint32_t(b[2 * k] << 4)) >> 1;
        const uint32_t v1 = (uint32_t(a[2 * k + 1] << 4) + uint32_t(b[2 * k + 1] << 4)) >> 1;
        return int32_t((v0 + v1 + 1) >> 1);
    }

    // Signed results at the sample scale, repeated to full-resolution width.
    void StoreSigned(bool luma, const int32_t o[8][4], int16_t* slot) const {
        if (!luma) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 4; ++x) slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(o[y][x] >> 4);
            return;
        }
        if (parity < 0) return;
        const int p = parity;
        if (half) {
            for (int y = p; y < 8; y += 2)
                for (int x = 0; x < 4; ++x)
                    slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(W16(o[y][x] + 8) >> 3);
            return;
        }
        for (int pair = 0; pair < 2; ++pair) {
            const int ya = p + 4 * pair, yb = ya + 2;
            for (int k = 0; k < 2; ++k) {
                int32_t V[2];
                for (int h = 0; h < 2; ++h) {
                    const int x = 2 * k + h;
                    const int32_t ua = NonNegative(W16(o[ya][x] + 2056) >> 3);
                    const int32_t ub = NonNegative(W16(o[yb][x] + 2056) >> 3);
                    V[h] = (ua + ub + 1) >> 1;
                }
                const int16_t q = int16_t(((V[0] + V[1] + 1) >> 1) - 256);
                for (int i = 0; i < 4; ++i) slot[8 * ya + 4 * k + i] = q;
            }
        }
    }

    // Line-interleave mode: all rows, even rows first; quarter rows in natural order.
    void StoreInterleaved(bool luma, const int32_t S[8][4], int16_t* slot) const {
        if (half) {
            static const int kAll[8] = {0, 2, 4, 6, 1, 3, 5, 7};
            for (int i = 0; i < 8; ++i)
                for (int x = 0; x < 4; ++x) slot[4 * i + x] = int16_t(S[kAll[i]][x] << 4);
            return;
        }
        static const int kWord[4] = {0, 2, 8, 10};
        if (luma) {
            if (!quarterInterleaveLuma) return;
            for (int k = 0; k < 4; ++k) {
                for (int c = 0; c < 2; ++c) {
                    int32_t Wv[2];
                    for (int h = 0; h < 2; ++h) {
                        const int x = 2 * c + h;
                        Wv[h] = ((S[2 * k][x] + S[2 * k + 1][x] + 1) >> 1) >> 2;
                    }
                    slot[kWord[k] + c] = int16_t(((Wv[0] + Wv[1] + 1) >> 1) << 6);
                }
            }
        } else {
            static const int kRow[4] = {0, 2, 4, 6};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 2; ++c) slot[kWord[k] + c] = int16_t(S[kRow[k]][2 * c] << 4);
        }
        for (int i = 4; i < 8; ++i) slot[i] = 0;
        for (int i = 12; i < 16; ++i) slot[i] = 0;
    }

    // Planar bytes of one field, in picture order.
    void StorePlanar(unsigned b, bool luma, const int32_t S[8][4], uint8_t* base) const {
        const BlockPlace place = planes.Place(b, 0);
        const int p = parity;
        if (half) {
            for (int i = 0; i < 4; ++i) {
                uint8_t* d = base + place.offset + i * place.rowStep;
                for (int x = 0; x < 4; ++x) d[x] = uint8_t(S[p + 2 * i][x] >> 2);
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            uint8_t* d = base + place.offset + i * place.rowStep;
            const int ya = p + 4 * i;
            for (int k = 0; k < 2; ++k)
                d[k] = luma ? uint8_t(QuarterLuma(S[ya], S[ya + 2], k) >> 6) : uint8_t(S[ya][2 * k] >> 2);
        }
    }
};

}  // namespace
}  // namespace idct
}  // namespace vog

#endif
