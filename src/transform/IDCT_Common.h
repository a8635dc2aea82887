// Helpers shared by the inverse transforms: call checks, explicit 16/32-bit
// wrap-around arithmetic and bounds-checked plane placement.
//
// Everything here has internal linkage (`static inline`, or types in an
// anonymous namespace): the header is also included by the SSE4.1 translation
// units, and the linker must not merge their copies into code that runs at
// SIMD level 3.
#ifndef VOG_TRANSFORM_IDCT_COMMON_H
#define VOG_TRANSFORM_IDCT_COMMON_H

#include <cstddef>
#include <cstdint>

#include "transform/InverseDCT.h"

namespace vog {
namespace idct {
namespace {

// ---- arithmetic -----------------------------------------------------------
// Coefficients come from untrusted streams, so every intermediate that the
// algorithms keep to 16 or 32 bits is reduced explicitly instead of relying
// on signed overflow.

// Low 16 bits as a signed value.
static inline int32_t Cut16(int64_t v) { return int16_t(uint16_t(uint64_t(v) & 0xFFFFu)); }

static inline int32_t Sat16(int64_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : int32_t(v)); }

static inline int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : int32_t(v));
}

// 32-bit two's complement arithmetic.
static inline int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
static inline int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
static inline int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// (a x c + 2^(s-1)) >> s with the product and sum kept to 32 bits, as a
// 32-bit SIMD lane computes it.
static inline int32_t RoundMul32(int32_t a, int32_t c, int s) {
    return Add32(Mul32(a, c), int32_t(1) << (s - 1)) >> s;
}

// The same product taken exactly (c < 2^15, so the result always fits);
// equal to RoundMul32 wherever that one does not overflow. The butterflies
// need it for the product of the three-term sum p5 + p7 + p4 + p6, the only
// one whose 32-bit product overflows on legal pictures (up to about 2.27e9
// for 10- and 12-bit two-level blocks, which are also the worst case of all
// legal blocks; the next largest, about 1.83e9, stays inside).
static inline int32_t RoundMulWide(int32_t a, int32_t c, int s) {
    return int32_t((int64_t(a) * c + (int64_t(1) << (s - 1))) >> s);
}

// High half of the signed 16 x 16-bit product.
static inline int32_t MulHi16(int32_t a, int32_t c) { return (int32_t(int16_t(a)) * int32_t(int16_t(c))) >> 16; }

// 16-bit lane helpers: every result wraps to 16 bits.
static inline int32_t W16(int64_t v) { return Cut16(v); }
static inline int32_t Shl16(int32_t v, int s) { return Cut16(int64_t(uint32_t(v) << s)); }

// mulhi(a << p, c) << q on a 16-bit value with the pre-shift taken at full
// width, formed as MulQ in IDCT_simd.h forms it: c << p = k x 2^16 + r, the
// high product k x a + mulhi(a, r).
static inline int32_t MulQ16(int32_t a, int32_t c, int p, int q) {
    const int32_t C = c << p, k = (C + 32768) >> 16, r = C - k * 65536;
    const int32_t v = int16_t(a);
    return Shl16(Cut16(((v * r) >> 16) + k * v), q);
}

// ---- 32-bit butterflies of the 10- and 12-bit full-resolution transforms --
// Inputs p[0..7] hold the frequencies 0, 4, 2, 6, 1, 5, 3, 7; outputs y[n]
// are sample positions 0..7. The first form takes every product at full
// precision; the second halves four product inputs and takes them at 14
// bits, keeping the second pass inside 32 bits.

enum class LeePass { kFirst, kSecond };

template <LeePass Pass>
static inline void Lee32(const int32_t* p, int32_t* y) {
    const int32_t a = RoundMul32(Add32(p[5], p[6]), 23170, 15);
    const int32_t s = Add32(p[4], p[6]);
    const int32_t b = RoundMul32(Add32(p[2], p[3]), 23170, 15);
    const int32_t c = RoundMulWide(Add32(Add32(p[5], p[7]), s), 23170, 15);
    const int32_t e0 = Add32(p[0], p[1]), e1 = Sub32(p[0], p[1]);
    const int32_t d = RoundMul32(Sub32(p[2], b), 21407, 14);
    const int32_t F = Add32(p[4], a), f = Sub32(p[4], a);
    int32_t g, h, O0, O1;
    const int32_t q = RoundMul32(Sub32(s, c), 21407, 14);
    if (Pass == LeePass::kFirst) {
        g = RoundMul32(Add32(p[2], b), 17734, 15);
        h = RoundMul32(Add32(s, c), 17734, 15);
        O0 = RoundMul32(Add32(F, h), 16705, 15);
        O1 = RoundMul32(Add32(f, q), 19705, 15);
    } else {
        g = RoundMul32(Add32(p[2], b) >> 1, 17734, 14);
        h = RoundMul32(Add32(s, c) >> 1, 17734, 14);
        O0 = RoundMul32(Add32(F, h) >> 1, 16705, 14);
        O1 = RoundMul32(Add32(f, q) >> 1, 19705, 14);
    }
    const int32_t O3 = RoundMul32(Sub32(F, h), 20995, 13);
    const int32_t O2 = RoundMul32(Sub32(f, q), 29490, 15);
    const int32_t E0 = Add32(e0, g), E3 = Sub32(e0, g), E1 = Add32(e1, d), E2 = Sub32(e1, d);
    y[0] = Add32(E0, O0);
    y[1] = Add32(E1, O1);
    y[2] = Add32(E2, O2);
    y[3] = Add32(E3, O3);
    y[4] = Sub32(E3, O3);
    y[5] = Sub32(E2, O2);
    y[6] = Sub32(E1, O1);
    y[7] = Sub32(E0, O0);
}

// (c x w + 1024) >> 11: the coefficient times 16 scaled by a Q15 weight,
// exact for every 16-bit coefficient and weight.
static inline int32_t PreScale11(int32_t c, int32_t w) { return (c * w + 1024) >> 11; }

// ---- call checks ------------------------------------------------------------

struct CallNeeds {
    bool blocksPerMB = false;  // the class takes type bytes modulo blocksPerMB
    bool placement = false;    // the class reads the placement record in this call
};

// The checks every InverseDCT makes before touching a buffer. Returns 1 when
// the call may go on, otherwise the status to return (0 for an empty call).
static inline int32_t CheckCall(const CInverseDCT& t, const void* in, const void* out, uint16_t blockCount,
                                const uint8_t* blockTypes, const IDCTStruct* placement, CallNeeds needs) {
    if (t.parametersSet == 0) return kIdctNotConfigured;
    // A period of zero blocks would divide by zero: not a usable configuration.
    if (needs.blocksPerMB && t.blocksPerMB == 0) return kIdctNotConfigured;
    if (in == nullptr || out == nullptr) return kIdctNullBuffer;
    if (blockCount == 0) return kIdctOk;
    if (blockTypes == nullptr) return kIdctNullBuffer;
    if (needs.placement && placement == nullptr) return kIdctNullBuffer;
    if (t.weightMode == 1 && (t.lumaWeights == nullptr || t.chromaWeights == nullptr)) return kIdctNullBuffer;
    return 1;
}

// Field parity picked by a single-field buffer layout: 0 first field, 1
// second field, -1 none.
static inline int FieldParity(uint32_t fieldLayout) {
    if (fieldLayout == DF_FIELD_1_ONLY || fieldLayout == DF_FIELD_1_REDUCED) return 0;
    if (fieldLayout == DF_FIELD_2_ONLY || fieldLayout == DF_FIELD_2_REDUCED) return 1;
    return -1;
}

// ---- planes -----------------------------------------------------------------

// One plane of the planar buffer, in bytes from the buffer start.
struct PlaneRegion {
    int64_t begin = 0;
    int64_t lineBytes = 0;
    int64_t lines = 0;
};

// Where a block's first output row goes and how far apart its rows are.
struct BlockPlace {
    int64_t offset = 0;
    int64_t rowStep = 0;
    const PlaneRegion* plane = nullptr;
};

// True when `rows` rows of `rowBytes` bytes each lie inside single lines of
// the block's plane.
static inline bool PlaceFits(const BlockPlace& p, int rows, int rowBytes) {
    const PlaneRegion& r = *p.plane;
    if (r.lineBytes <= 0 || r.lines <= 0 || rowBytes > r.lineBytes) return false;
    for (int i = 0; i < rows; ++i) {
        const int64_t rel = p.offset + i * p.rowStep - r.begin;
        if (rel < 0) return false;
        const int64_t line = rel / r.lineBytes;
        if (line >= r.lines || rel % r.lineBytes + rowBytes > r.lineBytes) return false;
    }
    return true;
}

// Full-resolution planes: 16-bit samples, a luma plane of linesPerMB lines of
// 2 x planeWidth bytes, then two chroma planes of planeWidth-byte lines.
struct FullResPlanes {
    FullResPlanes() = default;
    FullResPlanes(const FullResPlanes&) = delete;  // points into itself
    FullResPlanes& operator=(const FullResPlanes&) = delete;

    PlaneRegion luma, second, third;
    int64_t offset[8] = {};
    const PlaneRegion* plane[8] = {};
    int64_t lumaStep = 0, chromaStep = 0;  // row steps in bytes

    // Block b of the call (placed as block b mod 8), whose type byte is `type`:
    // luma blocks step by luma lines, all others by chroma lines.
    BlockPlace Place(unsigned b, uint8_t type) const {
        return {offset[b % 8], type == kBlockLuma ? lumaStep : chromaStep, plane[b % 8]};
    }
};

// Plane geometry beyond any picture (and beyond what 64-bit offsets can
// hold safely) cannot describe a real buffer.
static inline bool PlaneGeometryPlausible(const CInverseDCT& t) {
    return t.planeWidth <= (1u << 20) && t.linesPerMB <= (1u << 16);
}

// Places the eight blocks of a 4:2:2 macroblock in the full-resolution
// planes. With `swap56`, blocks 5 and 6 change places (Cb/Cr alternating
// blocks). Returns 0, or the status of a placement that cannot be made:
// both flags set (no decoder uses that) or an implausible geometry.
static inline int32_t SetUpFullResPlanes(const CInverseDCT& t, const IDCTStruct& pl, bool swap56,
                                         FullResPlanes& g) {
    if (pl.singleBand == 1 && pl.fieldInterleave == 1) return kIdctUnsupportedLayout;
    if (!PlaneGeometryPlausible(t)) return kIdctNullBuffer;
    const int64_t w = t.planeWidth, h = t.linesPerMB;
    g.luma = {0, 2 * w, h};
    g.second = {2 * w * h, w, h};
    g.third = {2 * w * h + (w & ~int64_t(1)) * h, w, h};
    const int64_t y0 = pl.mbOffset, c0 = pl.mbOffset >> 1;
    const int64_t lumaLine = g.luma.lineBytes, chromaLine = g.second.lineBytes;
    const bool interleave = pl.fieldInterleave == 1, band = pl.singleBand == 1;
    const int64_t lower = interleave ? 1 : 8;  // lines between upper and lower blocks
    const int64_t cb = g.second.begin + c0, cr = g.third.begin + c0;

    g.offset[0] = y0;
    g.offset[1] = y0 + 16;
    g.offset[2] = band ? y0 + 32 : y0 + lower * lumaLine;
    g.offset[3] = band ? y0 + 48 : y0 + lower * lumaLine + 16;
    const int64_t cbLower = band ? cb + 16 : cb + lower * chromaLine;
    const int64_t crLower = band ? cr + 16 : cr + lower * chromaLine;
    g.offset[4] = cb;
    g.offset[5] = swap56 ? cr : cbLower;
    g.offset[6] = swap56 ? cbLower : cr;
    g.offset[7] = crLower;
    for (int b = 0; b < 4; ++b) g.plane[b] = &g.luma;
    g.plane[4] = &g.second;
    g.plane[5] = swap56 ? &g.third : &g.second;
    g.plane[6] = swap56 ? &g.second : &g.third;
    g.plane[7] = &g.third;
    const int64_t stepLines = interleave ? 2 : 1;
    g.lumaStep = stepLines * lumaLine;
    g.chromaStep = stepLines * chromaLine;
    return kIdctOk;
}

// True when every block of a planar call, placed by `planes.Place(b, type)`,
// has `rows` rows of `rowBytes` bytes inside its plane. Checked before the
// first write, so a call that does not fit writes nothing.
template <class Planes, class TypeOf>
static inline bool AllBlocksFit(const Planes& planes, unsigned blockCount, TypeOf typeOf, int rows, int rowBytes) {
    for (unsigned b = 0; b < blockCount; ++b) {
        const uint8_t type = typeOf(b);
        if (type != kBlockSkip && !PlaceFits(planes.Place(b, type), rows, rowBytes)) return false;
    }
    return true;
}

// True when one of the `period` type bytes marks a skipped block.
static inline bool SkipsAny(const uint8_t* blockTypes, unsigned period) {
    for (unsigned i = 0; i < period; ++i)
        if (blockTypes[i] == kBlockSkip) return true;
    return false;
}

// True when a full-resolution transform configured as `t` at `level`
// stores unsigned samples into the blocks' own slots, every block in the
// stored order: the configuration of the level-4 slot road (IDCT_Slots_simd.h).
static inline bool TakesSlotRoad(const CInverseDCT& t, int level, const uint8_t* blockTypes) {
    return level == 4 && t.parametersSet != 0 && t.blocksPerMB != 0 && blockTypes != nullptr &&
           t.planarOutput != 1 && t.signedOutput != 1 && t.weightMode != 1 && t.transposedInput != 1 &&
           !SkipsAny(blockTypes, t.blocksPerMB);
}

// Stores one row of eight 16-bit samples.
static inline void StoreRow16(uint8_t* base, const BlockPlace& p, int row, const int16_t* v) {
    int16_t* d = reinterpret_cast<int16_t*>(base + p.offset + row * p.rowStep);
    for (int i = 0; i < 8; ++i) d[i] = v[i];
}

// Stores a finished block of 64 samples: into its place in the planes, or
// into its own slot of the macroblock output.
template <class Planes>
static inline void StoreBlock16(int16_t* out, bool planar, const Planes& planes, unsigned b, uint8_t type,
                                const int16_t* result) {
    if (planar) {
        uint8_t* base = reinterpret_cast<uint8_t*>(out);
        const BlockPlace place = planes.Place(b, type);
        for (int y = 0; y < 8; ++y) StoreRow16(base, place, y, result + 8 * y);
    } else {
        int16_t* dst = out + 64 * size_t(b);
        for (int i = 0; i < 64; ++i) dst[i] = result[i];
    }
}

}  // namespace
}  // namespace idct
}  // namespace vog

#endif
