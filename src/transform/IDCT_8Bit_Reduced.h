// Code shared by the reference and SIMD 8-bit half/quarter-resolution
// transforms: the call set-up, the byte planes of the resampled path and the
// placement of the reduced samples. Both classes first compute Hs, eight rows
// of four 8-bit samples per block, with their own arithmetic.
//
// Internal linkage throughout (the header may meet SSE4.1 units).
#ifndef VOG_TRANSFORM_IDCT_8BIT_REDUCED_H
#define VOG_TRANSFORM_IDCT_8BIT_REDUCED_H

#include "transform/IDCT_Common.h"

namespace vog {
namespace idct {
namespace {

struct ReducedPlanes8 {
    PlaneRegion luma, cb, cr;
    int64_t offset[8] = {};
    const PlaneRegion* plane[8] = {};

    BlockPlace Place(unsigned b, uint8_t) const { return {offset[b % 8], plane[b % 8]->lineBytes, plane[b % 8]}; }
};

struct ReducedCall8 {
    bool half = true;
    bool onePicture = false;
    bool planar = false;
    bool interleave = false;
    int parity = -1;
    int rowsPerBlock = 8;  // output lines per block in the planes
    ReducedPlanes8 planes;

    ReducedCall8() = default;
    ReducedCall8(const ReducedCall8&) = delete;  // planes point into themselves
    ReducedCall8& operator=(const ReducedCall8&) = delete;

    // How a class reads the configuration.
    struct Options {
        bool alternateChroma = false;  // Cb/Cr alternating type bytes swap blocks 5 and 6 in the planes
        bool interleave = false;       // the line-interleave flag selects its own macroblock layout
        bool expanded = false;         // signed output: full-size slots, no planes, no field needed
    };

    // Common checks, the picture-structure check and the plane set-up.
    // Returns 1 to go on.
    int32_t Prepare(const CInverseDCT& t, const int16_t* in, const int16_t* out, uint16_t blockCount,
                    const uint8_t* blockTypes, const IDCTStruct* placement, Options options) {
        const int32_t check = CheckCall(t, in, out, blockCount, blockTypes, placement, {false, true});
        if (check != 1) return check;
        half = t.resolution == DF_RES_HALF;
        onePicture = t.onePicturePerFrame != 0;
        planar = t.planarOutput == 1 && !options.expanded;
        interleave = options.interleave && !planar && !options.expanded && placement->fieldInterleave == 1;
        parity = FieldParity(t.fieldLayout);
        // A one-picture frame is reduced to one field; without a field to
        // keep there is nothing meaningful to write.
        if (onePicture && parity < 0 && !options.expanded && !interleave) return kIdctUnsupportedLayout;
        if (!planar) return 1;
        const bool alternateChroma = options.alternateChroma;
        if (placement->singleBand == 1 || placement->fieldInterleave == 1) return kIdctUnsupportedLayout;
        if (!PlaneGeometryPlausible(t)) return kIdctNullBuffer;

        const bool swap56 = alternateChroma && ((blockTypes[4] == kBlockCb && blockTypes[5] == kBlockCr) ||
                                                (blockTypes[6] == kBlockCb && blockTypes[7] == kBlockCr));
        const int s = (half ? 0 : 1) + (onePicture ? 1 : 0);
        const int64_t n = half ? 2 : 4, w = t.planeWidth, lines = int64_t(t.linesPerMB) >> s;
        rowsPerBlock = 8 >> s;
        planes.luma = {0, w / n, lines};
        planes.cb = {planes.luma.lineBytes * lines, w / (2 * n), lines};
        planes.cr = {planes.cb.begin + planes.cb.lineBytes * lines, w / (2 * n), lines};
        const int64_t bw = half ? 4 : 2, R = rowsPerBlock;
        const int64_t y0 = placement->mbOffset >> 1, c0 = placement->mbOffset >> 2;
        const int64_t yl = planes.luma.lineBytes, cl = planes.cb.lineBytes;
        const int64_t cb = planes.cb.begin + c0, cr = planes.cr.begin + c0;
        planes.offset[0] = y0;
        planes.offset[1] = y0 + bw;
        planes.offset[2] = y0 + R * yl;
        planes.offset[3] = y0 + R * yl + bw;
        planes.offset[4] = cb;
        planes.offset[5] = swap56 ? cr : cb + R * cl;
        planes.offset[6] = swap56 ? cb + R * cl : cr;
        planes.offset[7] = cr + R * cl;
        for (int b = 0; b < 4; ++b) planes.plane[b] = &planes.luma;
        planes.plane[4] = &planes.cb;
        planes.plane[5] = swap56 ? &planes.cr : &planes.cb;
        planes.plane[6] = swap56 ? &planes.cb : &planes.cr;
        planes.plane[7] = &planes.cr;
        auto typeOf = [&](unsigned b) { return blockTypes[b % 8]; };
        if (!AllBlocksFit(planes, blockCount, typeOf, rowsPerBlock, int(bw))) return kIdctNullBuffer;
        return 1;
    }

    // Mean of a 2x2 square of samples at the 14-bit scale (16 x their sum).
    static int32_t QuarterLuma(const int32_t* a, const int32_t* b, int k) {
        return (a[2 * k] + a[2 * k + 1] + b[2 * k] + b[2 * k + 1]) << 4;
    }

    // Row pairs of a quarter-resolution block in storage order, with the
    // slot word each goes to: interlaced (0,1) (4,5) (2,3) (6,7); one field
    // (p, p+2) (p+4, p+6).
    int QuarterPairs(int pairs[4][3]) const {
        if (onePicture) {
            const int p = parity;
            const int sel[2][3] = {{p, p + 2, 0}, {p + 4, p + 6, 2}};
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 3; ++j) pairs[i][j] = sel[i][j];
            return 2;
        }
        const int sel[4][3] = {{0, 1, 0}, {4, 5, 2}, {2, 3, 8}, {6, 7, 10}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) pairs[i][j] = sel[i][j];
        return 4;
    }

    // Macroblock-mode words of one block from its samples Hs. With
    // `fillUnused` the words of a quarter-resolution group that carry no
    // sample are written too (zero for luma, repeats for chroma).
    void StoreSlot(bool luma, const int32_t S[8][4], int16_t* slot, bool fillUnused) const {
        if (half) {
            static const int kAll[8] = {0, 2, 4, 6, 1, 3, 5, 7};
            const int rows = onePicture ? 4 : 8;
            for (int i = 0; i < rows; ++i) {
                const int y = onePicture ? parity + 2 * i : kAll[i];
                for (int x = 0; x < 4; ++x) slot[4 * i + x] = int16_t(S[y][x] << 6);
            }
            return;
        }
        int pairs[4][3];
        const int count = QuarterPairs(pairs);
        for (int i = 0; i < count; ++i) {
            const int ya = pairs[i][0], yb = pairs[i][1], word = pairs[i][2];
            for (int k = 0; k < 2; ++k)
                slot[word + k] = int16_t(luma ? QuarterLuma(S[ya], S[yb], k) : S[ya][2 * k] << 6);
        }
        if (!fillUnused) return;
        for (int group = 0; group < count / 2; ++group) {
            int16_t* g = slot + 8 * group;
            for (int i = 0; i < 4; ++i) g[4 + i] = luma ? 0 : (i < 2 ? g[0] : g[2]);
        }
    }

    // Planar bytes of one block, its lines in picture order.
    void StorePlanar(unsigned b, bool luma, const int32_t S[8][4], uint8_t* base) const {
        const BlockPlace place = planes.Place(b, 0);
        const int first = onePicture ? parity : 0, step = onePicture ? 2 : 1;
        if (half) {
            for (int i = 0; i < rowsPerBlock; ++i) {
                uint8_t* d = base + place.offset + i * place.rowStep;
                for (int x = 0; x < 4; ++x) d[x] = uint8_t(S[first + step * i][x]);
            }
            return;
        }
        for (int i = 0; i < rowsPerBlock; ++i) {
            uint8_t* d = base + place.offset + i * place.rowStep;
            const int ya = first + 2 * step * i, yb = ya + step;
            for (int k = 0; k < 2; ++k)
                d[k] = uint8_t(luma ? QuarterLuma(S[ya], S[yb], k) >> 6 : S[ya][2 * k]);
        }
    }
};

}  // namespace
}  // namespace idct
}  // namespace vog

#endif
