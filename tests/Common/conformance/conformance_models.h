// Scalar models of the SIMD formatter families, shared by each family's own
// test and the conformance registry: where a family's reference twin does
// not share its arithmetic (or it has none), its model states the result.
#ifndef VOG_TESTS_COMMON_CONFORMANCE_MODELS_H
#define VOG_TESTS_COMMON_CONFORMANCE_MODELS_H

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "Common/SimdInputModel.h"
#include "Common/SimdInputTestUtil.h"

namespace vog_test {
namespace models {

inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t LoadS16(const uint8_t* p) { return int16_t(LoadU16(p)); }

// 8-bit 4:2:2 YCbCr.
namespace yuv8 {
// The stored sample of one 8-bit line: widened by a shift, clamped by the
// SDK's limits (a no-op), level-shifted. An odd width's last pixel has no
// Y1 or Cr in the line: Y1 repeats its Y, Cr the pair before (else 128).
inline ModelLine YuvModel(const uint8_t* line, const PictureShape& s) {
    ModelLine m;
    const bool swapped = s.order == 2;
    const unsigned widen = s.depth - 8;
    const int32_t shift = 1 << (s.depth - 1);
    auto at = [&](unsigned pair, int slot) { return int32_t(line[4 * pair + slot]); };
    const int yo[2] = {swapped ? 1 : 0, swapped ? 3 : 2};
    const int cbo = swapped ? 0 : 1, cro = swapped ? 2 : 3;
    for (unsigned x = 0; x < s.width; ++x) m.comp[0].push_back((at(x / 2, yo[x & 1]) << widen) - shift);
    if (s.width & 1) m.comp[0].push_back(m.comp[0].back());
    int32_t lastCr = 128;
    for (unsigned p = 0; 2 * p < s.width; ++p) {
        const int32_t cr = 2 * p + 1 < s.width ? at(p, cro) : lastCr;
        m.comp[1].push_back((at(p, cbo) << widen) - shift);
        m.comp[2].push_back((cr << widen) - shift);
        lastCr = cr;
    }
    return m;
}

}  // namespace yuv8

// 16-bit 4:2:2 YCbCr words with 10 and 12 significant bits.
namespace ushort {
inline int32_t Clamp(int32_t v, unsigned depth) { return std::min<int32_t>(std::max<int32_t>(v, 0), (1 << depth) - 1); }

// The codes before the level shift.
inline int32_t Code106(uint16_t w, unsigned d) {
    const int32_t c = w >> 6;
    return Clamp(d < 10 ? (c + (1 << (9 - d))) >> (10 - d) : c << (d - 10), d);
}
inline int32_t Code124(uint16_t w, unsigned d, bool rounded) {
    return Clamp(rounded && d < 12 ? (w + (1 << (15 - d))) >> (16 - d) : w >> (16 - d), d);
}

inline constexpr uint8_t kMidWord[2] = {0x00, 0x80};

}  // namespace ushort

// Float 4:2:2 YCbCr: rounding to nearest, ties to even.
namespace flt {
inline int32_t Clamp(int32_t v, unsigned depth) { return std::min<int32_t>(std::max<int32_t>(v, 0), (1 << depth) - 1); }

// The 16-bit level of a sample, then its code at the depth.
inline int32_t FloatCode(float v, bool luma, unsigned depth) {
    const float s = luma ? v * 56064.0f + 4096.5f : v * 57344.0f + 32768.5f;
    const int32_t x = !(s > 0.0f) ? 0 : s >= 65535.0f ? 65535 : int32_t(std::nearbyint(s));
    const int32_t c = depth == 12 ? x >> 4 : depth == 8 ? ((x >> 6) + 2) >> 2 : x >> 6;
    return Clamp(c, depth);
}

inline float LoadFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline constexpr uint8_t kMidFloat[4] = {0, 0, 0, 0};

}  // namespace flt

// Signed 2.14 YCbCr, 4:2:2 and 4:4:4.
namespace s214 {
struct LevelSet {
    uint16_t black, white, chroma;
};
inline constexpr LevelSet kLevelSets[] = {{16, 235, 112}, {0, 255, 128}, {32, 200, 90}, {10, 300, 120}};

inline int64_t Limit16(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// The stored sample of one 2.14 word.
inline int32_t S214Sample(int16_t v, bool luma, unsigned d, const LevelSet& l, Road road, bool tail, int32_t shift) {
    const int64_t range = int64_t(l.white) - l.black;
    int64_t x16;
    if (luma)
        x16 = road == Road::ByWidth && tail ? Limit16((v * range + l.black * 16384 + 32) >> 6)
                                            : Limit16(((v * range + 128) >> 6) + l.black * 256);
    else
        x16 = Limit16((int64_t(v) * l.chroma + 16384 * 64 + 16) >> 5);
    int64_t x;
    if (road == Road::Planar)
        x = x16 >> (16 - d);
    else if (tail)
        x = (x16 + (1 << (15 - d))) >> (16 - d);
    else
        x = std::min<int64_t>(x16 + (1 << (15 - d)), 65535) >> (16 - d);
    x = std::min<int64_t>(std::max<int64_t>(x, 0), (1 << d) - 1);
    return int32_t(x) - shift;
}

// 4:4:4: three words a pixel, one column each in the model.
inline ModelLine Model444(const uint8_t* line, const PictureShape& s, const LevelSet& l, Road road, int32_t shift) {
    ModelLine m;
    const unsigned tailFrom = s.width / 16 * 16;
    for (unsigned x = 0; x < s.width; ++x)
        for (int c = 0; c < 3; ++c)
            m.comp[c].push_back(S214Sample(LoadS16(line + 6 * x + 2 * c), c == 0, s.depth, l, road,
                                           road == Road::ByWidth && x >= tailFrom, shift));
    return m;
}

}  // namespace s214

// RGB sources of YCbCr-coded profiles.
namespace rgb {
enum class Kind { Uchar, Short, Ushort106, S214 };


struct Settings {
    unsigned depth = 8;
    bool rec601 = false;
    bool filter = false;
    int32_t black = 16, white = 235;
    bool skip = false;
};

// The 16-bit working value of one component.
inline int64_t Working(Kind k, uint16_t x, const Settings& st) {
    switch (k) {
        case Kind::Uchar: return int64_t(x) * 256;
        case Kind::Short: return ((int64_t(x) - (x >> 8) + 32) / 64) * 64;
        case Kind::Ushort106: return x;
        default: {
            const int64_t t = int64_t(int16_t(x)) * (st.white - st.black) + 128;
            const int64_t w = (t >= 0 ? t / 64 : -((-t + 63) / 64)) + st.black * 256;
            return std::min<int64_t>(65535, std::max<int64_t>(0, w));
        }
    }
}

inline int64_t FloorShift(int64_t v, unsigned s) { return v >= 0 ? v >> s : -((-v + (int64_t(1) << s) - 1) >> s); }

// Stored value of a 16-bit-scale sample: rounded to the depth, limited to
// signed 16 bits, clamped to 0 .. 2^b - 1, level-shifted.
inline int32_t Stored(int64_t q, const Settings& st) {
    const unsigned s = 16 - st.depth;
    int64_t v = FloorShift(q + (int64_t(1) << (s - 1)), s);
    v = std::max<int64_t>(-32768, std::min<int64_t>(32767, v));
    v = std::max<int64_t>(0, std::min<int64_t>((1 << st.depth) - 1, v));
    return int32_t(v - (st.skip ? 0 : 1 << (st.depth - 1)));
}

inline ModelLine RgbModel(const uint8_t* line, const PictureShape& s, Kind kind, unsigned bytes, const Settings& st) {
    static const int64_t k709[3][3] = {{3483, 11718, 1183}, {-1920, -6459, 8379}, {8379, -7611, -768}};
    static const int64_t k601[3][3] = {{4899, 9617, 1868}, {-2828, -5551, 8379}, {8379, -7016, -1363}};
    const int64_t(*k)[3] = st.rec601 ? k601 : k709;
    unsigned place[3];  // R, G, B within a pixel
    switch (s.order) {
        case 4: place[0] = 1, place[1] = 2, place[2] = 3; break;
        case 0x800: place[0] = 0, place[1] = 1, place[2] = 2; break;
        case 0x1000: place[0] = 3, place[1] = 2, place[2] = 1; break;
        default: place[0] = 2, place[1] = 1, place[2] = 0; break;
    }
    std::vector<int64_t> c16[3];
    for (unsigned x = 0; x < s.width; ++x) {
        int64_t w[3];
        for (int c = 0; c < 3; ++c) {
            const uint8_t* at = line + (4 * x + place[c]) * bytes;
            w[c] = Working(kind, bytes == 1 ? *at : uint16_t(at[0] | at[1] << 8), st);
        }
        for (int row = 0; row < 3; ++row) {
            const int64_t v = FloorShift(k[row][0] * w[0] + k[row][1] * w[1] + k[row][2] * w[2] + 8192, 14);
            c16[row].push_back(row == 0 ? v : v + 32768);
        }
    }
    ModelLine m;
    for (unsigned x = 0; x < s.width; ++x) m.comp[0].push_back(Stored(c16[0][x], st));
    for (unsigned j = 0; 2 * j < s.width; ++j) {
        for (int row = 1; row < 3; ++row) {
            const std::vector<int64_t>& v = c16[row];
            int64_t q = v[2 * j];
            if (st.filter) {
                const int64_t left = (2 * j) % 16 == 0 ? v[2 * j] : v[2 * j - 1];
                const int64_t right = 2 * j + 1 < s.width ? v[2 * j + 1] : v[2 * j];
                q = FloorShift(left + 2 * v[2 * j] + right, 2);
            }
            m.comp[row].push_back(Stored(q, st));
        }
    }
    return m;
}

}  // namespace rgb

// RGB sources into the shapes beyond 8-block 4:2:2 macroblocks and 16-bit
// planes: the 4:2:2 line of rgb::RgbModel, placed by each shape's rules.
namespace rgbshapes {

enum class Shape { FourBlock, Mode420, Mode411 };

inline size_t MBBytes(Shape s) { return s == Shape::FourBlock ? 512 : 768; }

// Samples of one macroblock row; lines[y] is the model of line y of the
// row, null below the picture (those lines stay 0).
// Four-block: lines 0-7 only; luma left and right, Cb and Cr at entries 0,
// 1, 4, 6 of the layout's table (layouts 1 and 2: 0, 8, 24, 16; layout 8:
// 0, 8, 16, 24, in units of 8 samples). Six-block: luma upper left, upper
// right, lower left, lower right, Cb, Cr; 4:2:0 takes Cr rows 2k, 2k + 1
// from lines 4k, 4k + 1 and Cb rows 2k, 2k + 1 from lines 4k + 2, 4k + 3;
// 4:1:1 puts the chroma of pixels 0, 4, 8, 12 of lines 2r, 2r + 1 in row r.
inline std::vector<int16_t> MacroblockRow(Shape shape, uint32_t layout, const ModelLine* const lines[16],
                                          unsigned mbCount) {
    const size_t n = MBBytes(shape) / 2;
    std::vector<int16_t> out(n * mbCount, 0);
    const unsigned cbBlock = layout == 8 ? 2 : 3, crBlock = layout == 8 ? 3 : 2;
    for (unsigned k = 0; k < mbCount; ++k)
        for (unsigned y = 0; y < 16; ++y) {
            const ModelLine* m = lines[y];
            if (m == nullptr || (shape == Shape::FourBlock && y >= 8)) continue;
            int16_t* mb = out.data() + k * n;
            auto put = [&](unsigned block, unsigned row, unsigned col, int32_t v) {
                mb[64 * block + 8 * row + col] = int16_t(v);
            };
            for (unsigned x = 0; x < 16; ++x) {
                const unsigned block = shape == Shape::FourBlock ? x / 8 : 2 * (y / 8) + x / 8;
                put(block, y % 8, x % 8, ModelValue(m->comp[0], 16 * k + x));
            }
            for (unsigned j = 0; j < 8; ++j) {
                const int32_t cb = ModelValue(m->comp[1], 8 * k + j), cr = ModelValue(m->comp[2], 8 * k + j);
                if (shape == Shape::FourBlock) {
                    put(cbBlock, y, j, cb);
                    put(crBlock, y, j, cr);
                } else if (shape == Shape::Mode420) {
                    if (y % 4 < 2) put(5, 2 * (y / 4) + y % 4, j, cr);
                    else put(4, 2 * (y / 4) + y % 4 - 2, j, cb);
                } else if (j % 2 == 0) {
                    put(4, y / 2, 4 * (y % 2) + j / 2, cb);
                    put(5, y / 2, 4 * (y % 2) + j / 2, cr);
                }
            }
        }
    return out;
}

inline uint8_t Byte(int32_t v) { return uint8_t(std::min(255, std::max(0, v))); }

// One call of the 8-bit planes: lines first .. end - 1 of the row into a Y
// plane of `rows` rows of `width` bytes, then Cb and Cr planes of width / 2
// bytes and `rows` rows (sampling mode 1) or rows / 2 (256, 512). Lines go
// four at a time, then a pair; an odd count converts the groups of four
// only and answers -5. In 256 and 512 a chroma row is the rounded-up mean
// of two lines' chroma bytes: lines 4g with 4g + 1 and 4g + 2 with 4g + 3
// for structures 64, 128 and 256, else 4g with 4g + 2 and 4g + 1 with
// 4g + 3, into chroma rows first / 2 + 2g and + 1; a trailing pair is one
// unit. Nothing goes past the planes. line(i) is the byte-scale model of
// line first + i. `planes` holds what was there before.
struct Planes8Call {
    unsigned width, rows;
    uint32_t mode, structure;
    unsigned first, end;
};
inline int32_t Planes8(const Planes8Call& c, const std::function<ModelLine(unsigned)>& line,
                       std::vector<uint8_t>& planes) {
    const bool averaged = c.mode != 1;
    const bool framePairs = c.structure == 64 || c.structure == 128 || c.structure == 256;
    const unsigned W = c.width, cw = W / 2, chromaRows = averaged ? c.rows / 2 : c.rows;
    uint8_t* Y = planes.data();
    uint8_t* Cb = Y + size_t(W) * c.rows;
    uint8_t* Cr = Cb + size_t(cw) * chromaRows;
    const unsigned count = c.end > c.first ? c.end - c.first : 0;
    const bool odd = count % 2 == 1;
    const unsigned converted = odd ? count / 4 * 4 : count;
    std::vector<ModelLine> m;
    for (unsigned i = 0; i < converted; ++i) m.push_back(line(i));
    for (unsigned i = 0; i < converted; ++i) {
        const unsigned row = c.first + i;
        if (row >= c.rows) break;
        for (unsigned x = 0; x < W; ++x) Y[size_t(row) * W + x] = Byte(m[i].comp[0][x]);
        if (averaged) continue;
        for (unsigned q = 0; q < cw; ++q) {
            Cb[size_t(row) * cw + q] = Byte(m[i].comp[1][q]);
            Cr[size_t(row) * cw + q] = Byte(m[i].comp[2][q]);
        }
    }
    if (averaged)
        for (unsigned g = 0; 4 * g < converted; ++g) {
            const unsigned base = 4 * g, lines = std::min(4u, converted - base);
            if (c.first + base >= c.rows) break;
            for (unsigned u = 0; u < lines / 2; ++u) {
                const unsigned a = base + (lines == 4 && !framePairs ? u : 2 * u);
                const unsigned b = base + (lines == 4 && !framePairs ? u + 2 : 2 * u + 1);
                const unsigned row = c.first / 2 + 2 * g + u;
                if (row >= chromaRows) continue;
                for (unsigned q = 0; q < cw; ++q) {
                    Cb[size_t(row) * cw + q] = uint8_t((Byte(m[a].comp[1][q]) + Byte(m[b].comp[1][q]) + 1) / 2);
                    Cr[size_t(row) * cw + q] = uint8_t((Byte(m[a].comp[2][q]) + Byte(m[b].comp[2][q]) + 1) / 2);
                }
            }
            if (c.first + base + lines > c.rows) break;
        }
    return odd ? -5 : 0;
}

}  // namespace rgbshapes

// RGB sources of RGB-coded profiles.
namespace dctrgb {
enum class Kind { Uchar, Short, Ushort106, Ushort124, S214 };


struct Settings {
    unsigned depth = 10;  // coded depth of the 12_4 and 2.14 layouts
    int32_t black = 16, white = 235;
    uint16_t lumaMax = 0, lumaMin = 0;  // 0, 0: 0 .. 2^b - 1
    bool skip = false;
};

inline int64_t FloorDiv64(int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
inline int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return int32_t(std::max(lo, std::min(hi, v))); }

// Code of one sample. `partial`: pixel of a width's last partial macroblock.
inline int32_t Code(Kind k, uint16_t x, unsigned b, bool partial, const Settings& st, bool byWidth) {
    const int64_t lo = st.lumaMax ? st.lumaMin : 0, hi = st.lumaMax ? st.lumaMax : (1 << b) - 1;
    const int32_t shift = (k == Kind::S214 && byWidth && st.skip) ? 0 : 1 << (b - 1);
    int64_t v;
    switch (k) {
        case Kind::Uchar: v = 4 * int64_t(x); break;
        case Kind::Short: v = (int64_t(x) * 255 + 8192) >> 14; break;
        case Kind::Ushort106: v = partial ? x >> 6 : std::min(65535, x + 32) >> 6; break;
        case Kind::Ushort124:
            v = partial ? x >> (16 - b) : std::min(65535, x + (b == 12 ? 8 : 32)) >> (16 - b);
            break;
        default: {
            const int64_t s = int16_t(x), span = st.white - st.black;
            if (partial) {
                const int64_t w = Clamp(FloorDiv64(s * span + st.black * 16384 + 32), 0, 65535);
                v = b == 12 ? (w + 8) >> 4 : (w + 32) >> 6;
            } else {
                const int64_t w = Clamp(FloorDiv64(s * span + 128) + st.black * 256, 0, 65535);
                v = b == 12 ? w >> 4 : w >> 6;
            }
            if (!partial && !byWidth) return Clamp(v, 0, (1 << b) - 1) - shift;
        }
    }
    // Whole macroblocks of the other layouts are not clamped by the limits.
    if (!partial && k != Kind::S214) return Clamp(v, 0, (1 << b) - 1) - shift;
    return Clamp(v, lo, hi) - shift;
}

inline bool Places(uint32_t order, unsigned* n, unsigned place[3]) {
    switch (order) {
        case 4: *n = 4, place[0] = 1, place[1] = 2, place[2] = 3; return true;
        case 8: *n = 4, place[0] = 2, place[1] = 1, place[2] = 0; return true;
        case 0x800: *n = 4, place[0] = 0, place[1] = 1, place[2] = 2; return true;
        case 0x1000: *n = 4, place[0] = 3, place[1] = 2, place[2] = 1; return true;
        case 64: *n = 3, place[0] = 0, place[1] = 1, place[2] = 2; return true;
        case 128: *n = 3, place[0] = 2, place[1] = 1, place[2] = 0; return true;
        default: return false;
    }
}

inline unsigned Bytes(Kind k) { return k == Kind::Uchar ? 1 : 2; }
inline bool OwnDepth(Kind k) { return k == Kind::Ushort124 || k == Kind::S214; }

inline ModelLine DctRgbModel(const uint8_t* line, const PictureShape& s, Kind kind, const Settings& st, bool byWidth) {
    unsigned n = 0, place[3] = {0, 0, 0};
    Places(s.order, &n, place);
    const unsigned b = OwnDepth(kind) ? st.depth : 10;
    const unsigned wholePixels = byWidth ? s.width / 16 * 16 : s.width;
    ModelLine m;
    for (unsigned x = 0; x < s.width; ++x)
        for (int c = 0; c < 3; ++c) {
            const uint8_t* at = line + (n * x + place[c]) * Bytes(kind);
            const uint16_t raw = Bytes(kind) == 1 ? *at : uint16_t(at[0] | at[1] << 8);
            m.comp[c].push_back(Code(kind, raw, b, x >= wholePixels, st, byWidth));
        }
    return m;
}

}  // namespace dctrgb


// Output of RGB-coded (4:4:4) macroblocks into 4:2:2 YCbCr: each pixel
// through the Q14 matrix, the chroma of a pair from its first pixel.
namespace rgbcoded {

struct Pixel16 {
    int64_t y, cb, cr;  // 16-bit scale
};

// One pixel of 14-bit R, G, B (above 16383 taken as 16383): floor((k . 4s +
// 8192) / 16384), chroma offset by 32768, each limited to 0..65535.
inline Pixel16 Convert(uint16_t r, uint16_t g, uint16_t b, uint32_t matrixSelector) {
    static const int64_t k709[3][3] = {{3483, 11718, 1183}, {-1920, -6459, 8379}, {8379, -7611, -768}};
    static const int64_t k601[3][3] = {{4899, 9617, 1868}, {-2828, -5551, 8379}, {8379, -7016, -1363}};
    const int64_t(*k)[3] = matrixSelector != 0 ? k601 : k709;
    const int64_t c[3] = {std::min<int64_t>(r, 16383), std::min<int64_t>(g, 16383), std::min<int64_t>(b, 16383)};
    int64_t v[3];
    for (int row = 0; row < 3; ++row) {
        const int64_t t = 4 * (k[row][0] * c[0] + k[row][1] * c[1] + k[row][2] * c[2]) + 8192;
        const int64_t q = t >= 0 ? t / 16384 : -((-t + 16383) / 16384);
        v[row] = std::min<int64_t>(65535, std::max<int64_t>(0, row == 0 ? q : q + 32768));
    }
    return {v[0], v[1], v[2]};
}

// The pixels of output row r of a one-picture frame: row r comes from block
// row r % (8 / res) of the upper or lower blocks, left or right block by x.
inline std::vector<Pixel16> RowPixels(const uint16_t* mb, uint32_t width, uint32_t res, uint32_t r,
                                      uint32_t matrixSelector) {
    const uint32_t n = 8 / res, half = 8 / res, visible = (width / res) & ~1u;
    const bool upper = r < half;
    std::vector<Pixel16> px;
    for (uint32_t x = 0; x < visible; ++x) {
        const uint32_t k = x / (2 * n), side = (x % (2 * n)) / n, i = x % n;
        uint16_t s[3];
        for (uint32_t comp = 0; comp < 3; ++comp)
            s[comp] = mb[k * 768 + ((upper ? 0 : 6) + 2 * comp + side) * 64 + (r % half) * n + i];
        px.push_back(Convert(s[0], s[1], s[2], matrixSelector));
    }
    return px;
}

// 8-bit codes: the high byte, clamped to 1..254 when clamping.
inline void Yuv8Row(const std::vector<Pixel16>& px, uint32_t order, bool clip, uint8_t* row) {
    auto code = [clip](int64_t v) { return uint8_t(clip ? std::min<int64_t>(254, std::max<int64_t>(1, v >> 8)) : v >> 8); };
    for (size_t p = 0; p + 1 < px.size(); p += 2) {
        const uint8_t y0 = code(px[p].y), y1 = code(px[p + 1].y), cb = code(px[p].cb), cr = code(px[p].cr);
        uint8_t* q = row + 2 * p;
        if (order == 2) q[0] = cb, q[1] = y0, q[2] = cr, q[3] = y1;
        else q[0] = y0, q[1] = cb, q[2] = y1, q[3] = cr;
    }
}

// v210 fields Cb Y Cr Y of each pair (10-bit codes v >> 6, clamped to
// 4..1016 when clamping), then zero fields to the end of the line.
inline void V210Row(const std::vector<Pixel16>& px, bool clip, uint32_t lineBytes, uint8_t* row) {
    auto code = [clip](int64_t v) { return uint32_t(clip ? std::min<int64_t>(0xFE00, std::max<int64_t>(0x100, v)) >> 6 : v >> 6); };
    std::vector<uint32_t> seq;
    for (size_t p = 0; p + 1 < px.size(); p += 2) {
        seq.push_back(code(px[p].cb));
        seq.push_back(code(px[p].y));
        seq.push_back(code(px[p].cr));
        seq.push_back(code(px[p + 1].y));
    }
    for (uint32_t w = 0; w < lineBytes / 4; ++w) {
        uint32_t v = 0;
        for (uint32_t f = 0; f < 3; ++f) {
            const size_t i = 3 * size_t(w) + f;
            v |= (i < seq.size() ? seq[i] : 0u) << (10 * f);
        }
        std::memcpy(row + 4 * size_t(w), &v, 4);
    }
}

// The split 10-bit layout: image bytes (code >> 2) of Cb Y Cr Y (order 2)
// or Y Cb Y Cr, one plane byte of the four low-bit pairs per pixel pair;
// codes v >> 6, clamped to 4..1016 when clamping.
inline void Split28Row(const std::vector<Pixel16>& px, uint32_t order, bool clip, uint8_t* image, uint8_t* plane) {
    auto code = [clip](int64_t v) { return uint32_t(clip ? std::min<int64_t>(0xFE00, std::max<int64_t>(0x100, v)) >> 6 : v >> 6); };
    for (size_t p = 0; p + 1 < px.size(); p += 2) {
        const uint32_t y0 = code(px[p].y), y1 = code(px[p + 1].y), cb = code(px[p].cb), cr = code(px[p].cr);
        const uint32_t v[4] = {order == 2 ? cb : y0, order == 2 ? y0 : cb, order == 2 ? cr : y1, order == 2 ? y1 : cr};
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            image[2 * p + i] = uint8_t(v[i] >> 2);
            bits |= (v[i] & 3) << (2 * i);
        }
        plane[p / 2] = uint8_t(bits);
    }
}

// Float pairs Cb Y0 Cr Y1 (order 2) or Y0 Cb Y1 Cr from the 16-bit values,
// scaled by this processor's reciprocal estimates of 56064 and 57344.
inline float FloatScale(float of) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(of))); }
inline void FloatRow(const std::vector<Pixel16>& px, uint32_t order, uint8_t* row) {
    const float rY = FloatScale(56064.0f), rC = FloatScale(57344.0f);
    for (size_t p = 0; p + 1 < px.size(); p += 2) {
        const float y0 = float(px[p].y - 4096) * rY, y1 = float(px[p + 1].y - 4096) * rY;
        const float cb = float(px[p].cb - 32768) * rC, cr = float(px[p].cr - 32768) * rC;
        const float v[4] = {order == 2 ? cb : y0, order == 2 ? y0 : cb, order == 2 ? cr : y1, order == 2 ? y1 : cr};
        std::memcpy(row + 8 * p, v, sizeof v);
    }
}

}  // namespace rgbcoded

// Output of RGB-coded (4:4:4) macroblocks into the RGB layouts. Each sample
// model maps one decoded sample (14-bit scale) to one output component;
// `single`: the pixel goes through the per-pixel form (the partly covered
// macroblock of the width entry).
namespace rgbcodedrgb {

// 12.4 words: (s + 2) >> 2, at most 4095, in the top twelve bits; clamped
// to 16..4064.
inline uint16_t Model12_4(uint16_t s, bool clamp, bool /*single*/) {
    uint32_t t = (uint32_t(s) + 2) >> 2;
    if (t > 4095) t = 4095;
    if (clamp) t = t > 4064 ? 4064 : t < 16 ? 16 : t;
    return uint16_t(t << 4);
}

// 8-bit: whole macroblocks round to 10 bits and then to 8, single pixels
// once; clamp keeps 1..254.
inline uint16_t Model8(uint16_t s, bool clamp, bool single) {
    uint32_t t;
    if (single) {
        t = (uint32_t(s) + 32 > 16383 ? 16383 : uint32_t(s) + 32) >> 6;
    } else {
        t = ((((uint32_t(s) + 8) & 0xFFFF) >> 4) + 2) >> 2;
    }
    if (clamp) t = t > 254 ? 254 : t < 1 ? 1 : t;
    return uint16_t(t > 255 ? 255 : t);
}

// 10.6 words: (s + 8) >> 4, at most 1023, in the top ten bits; clamped to
// 4..1016.
inline uint16_t Model10_6(uint16_t s, bool clamp, bool /*single*/) {
    uint32_t t = (uint32_t(s) + 8) >> 4;
    if (t > 1023) t = 1023;
    if (clamp) t = t > 1016 ? 1016 : t < 4 ? 4 : t;
    return uint16_t(t << 6);
}

// Signed 16-bit layout: 10-bit streams limit the sample to 0..16320 (read
// as signed) first; the code is widened as (s << 2) + (s >> 6), at most
// 65535, and clamped to 0x0100..0xFE00.
inline uint16_t ModelShort(uint16_t s, bool clamp, bool limit10) {
    if (limit10) s = int16_t(s) < 0 ? 0 : int16_t(s) > 16320 ? 16320 : s;
    uint32_t w = uint32_t(uint16_t(s << 2)) + (s >> 6);
    if (w > 65535) w = 65535;
    if (clamp) w = w > 0xFE00 ? 0xFE00 : w < 0x0100 ? 0x0100 : w;
    return uint16_t(w);
}

// Signed 2.14 words for the levels black, white (8-bit scale): shift
// 6 + ceil(log2(range)); whole macroblocks with the rounded scale
// (range / 2 + 2^(shift+8)) / range and the difference taken modulo 2^16,
// single pixels with the truncated scale 2^(shift+8) / range and the 16-bit
// rounding; saturated to 16 bits. Clamp limits the sample to 64..16256.
inline uint16_t Model2_14(uint16_t s, bool clamp, bool single, int black, int white) {
    const int range = white - black;
    int shift = 6;
    while (range > 1 && (1 << (shift - 6)) < range) ++shift;
    if (clamp) s = s < 64 ? 64 : s > 16256 ? 16256 : s;
    const int64_t black14 = uint16_t(black * 64);
    int64_t v;
    if (single) {
        const int64_t tscale = (int64_t(1) << (shift + 8)) / range;
        v = ((int64_t(s) - black14) * tscale + ((int64_t(1) << (shift - 1)) & 0xFFFF)) >> shift;
    } else {
        const int64_t scale = (range / 2 + (int64_t(1) << (shift + 8))) / range;
        v = (int64_t(int16_t(uint16_t(s - black14))) * scale + (int64_t(1) << (shift - 1))) >> shift;
    }
    return uint16_t(int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v));
}

using SampleModel = std::function<uint16_t(uint16_t, bool, bool)>;

// Component slots (0 R, 1 G, 2 B, 3 alpha) in memory order; 0 components
// for orders without a layout.
inline int SlotsOf(uint32_t order, int slot[4]) {
    const int argb[4] = {3, 0, 1, 2}, bgra[4] = {2, 1, 0, 3}, rgba[4] = {0, 1, 2, 3}, abgr[4] = {3, 2, 1, 0};
    const int* s = nullptr;
    int n = 4;
    switch (order) {
        case 4: s = argb; break;
        case 8: s = bgra; break;
        case 2048: s = rgba; break;
        case 4096: s = abgr; break;
        case 64: s = rgba, n = 3; break;
        case 128: s = bgra + 0, n = 3; break;
        default: return 0;
    }
    if (order == 128) {
        slot[0] = 2, slot[1] = 1, slot[2] = 0;
        return 3;
    }
    for (int i = 0; i < n; ++i) slot[i] = s[i];
    return n;
}

struct RowCase {
    int bytes = 1;             // bytes per output sample
    uint32_t order = 4;
    uint32_t resolution = 1;   // 1, 2, 4
    uint32_t width = 16;       // picture width, full-resolution pixels
    uint32_t padding = 0;      // lines beyond the picture (partial last row when non-zero)
    bool widthEntry = false;
    bool clamp = false;
    bool singleAll = false;    // every pixel through the per-pixel form
    uint32_t rowBytes = 0;
    uint32_t dstOffset = 0;    // bytes from the buffer's aligned start
    uint16_t alpha = 0xFFFF;
    uint8_t bitDepth = 12;
    uint16_t black = 16, white = 235;
};

// Writes the client bytes of one macroblock row (line l at l row bytes from
// out + dstOffset) and nothing else.
inline void WriteRgbCodedRow(const RowCase& c, const uint16_t* mb, uint8_t* out, const SampleModel& map) {
    int slot[4];
    const int comps = SlotsOf(c.order, slot);
    if (comps == 0) return;
    const uint32_t r = c.resolution, n = 8 / r, px = 16 / r;
    const uint32_t lines = (16 - c.padding) / r;
    const uint32_t pixels = c.width / r;
    // The partly covered macroblock goes pixel by pixel on either entry.
    const uint32_t wholeMBs = pixels / px;
    for (uint32_t l = 0; l < lines; ++l) {
        const bool upper = l < 8 / r;
        const uint32_t row = l % (8 / r);
        for (uint32_t x = 0; x < pixels; ++x) {
            const uint32_t m = x / px, j = x % px, side = j >= n ? 1 : 0, i = j % n;
            const bool single = c.singleAll || m >= wholeMBs;
            uint16_t v[4];
            for (int k = 0; k < 3; ++k) {
                const uint32_t blk = (upper ? 0 : 6) + 2 * k + side;
                v[k] = map(mb[m * 768 + blk * 64 + row * n + i], c.clamp, single);
            }
            v[3] = c.alpha;
            uint8_t* p = out + c.dstOffset + size_t(l) * c.rowBytes + size_t(x) * comps * c.bytes;
            for (int k = 0; k < comps; ++k) {
                if (c.bytes == 1) p[k] = uint8_t(v[slot[k]]);
                else std::memcpy(p + 2 * k, &v[slot[k]], 2);
            }
        }
    }
}

// Expected client bytes of one macroblock row (structure 64 at full
// resolution, one reduced picture otherwise) in a buffer of `fill`.
inline std::vector<uint8_t> ModelRgbCodedRow(const RowCase& c, const std::vector<uint16_t>& mb, size_t bufBytes,
                                             const SampleModel& map, uint8_t fill = 0x5A) {
    std::vector<uint8_t> out(bufBytes, fill);
    WriteRgbCodedRow(c, mb.data(), out.data(), map);
    return out;
}

}  // namespace rgbcodedrgb

// Output into 16-bit YCbCr words (10.6, 12.4, signed 2.14) from decoded
// 14-bit samples, 10-bit codes and RGB-coded 16-bit values.
namespace words16 {

inline uint16_t Limit(int64_t v, int64_t lo, int64_t hi) { return uint16_t(v < lo ? lo : v > hi ? hi : v); }

// Whole macroblocks of the 10.6 and 12.4 layouts: s << 2 in 16 bits, kept in
// 0x0100..0xFE00 when clamping.
inline uint16_t TopWord(uint16_t s, bool clip) {
    const uint16_t w = uint16_t(s << 2);
    return clip ? Limit(w, 0x0100, 0xFE00) : w;
}
// A width's last partial macroblock: the sample rounded to the depth (at
// most its largest code), kept in the legal codes when clamping.
inline uint16_t TailWord(uint16_t s, bool clip, unsigned depth) {
    const unsigned drop = 14 - depth;
    const int64_t max = (1 << depth) - 1, reserved = 1 << (depth - 8);
    int64_t t = std::min<int64_t>((int64_t(s) + (1 << (drop - 1))) >> drop, max);
    if (clip) t = std::min<int64_t>(std::max<int64_t>(t, reserved), max + 1 - 2 * reserved);
    return uint16_t(t << (16 - depth));
}

// Signed 2.14 at levels (black, white, chroma excursion in 8-bit units):
// luma ((s - 64 b) L + 2^(sY-1)) >> sY with sY = 6 + ceil(log2(w - b)), chroma
// ((s - 8192) C + 2^(sC-1)) >> sC with sC = 7 + ceil(log2 c), saturated.
// Rounded factor L = (R / 2 + 2^(sY+8)) / R, truncated 2^(sY+8) / R.
struct Levels2_14 {
    int64_t black = 16, white = 235, chroma = 112;
};
inline int64_t CeilLog2(int64_t v) {
    int64_t k = 0;
    while ((int64_t(1) << k) < v) ++k;
    return k;
}
inline int16_t Word2_14(int64_t s, bool luma, bool rounded, const Levels2_14& l) {
    const int64_t R = l.white - l.black, c = l.chroma;
    const int64_t sh = luma ? 6 + (R >= 2 ? CeilLog2(R) : 0) : 7 + (c >= 2 ? CeilLog2(c) : 0);
    int64_t f;
    if (luma) f = rounded ? (R / 2 + (int64_t(1) << (sh + 8))) / R : (int64_t(1) << (sh + 8)) / R;
    else f = c != 0 ? (c / 2 + (int64_t(1) << (sh + 7))) / c : 0;
    const int64_t d = int16_t(uint16_t(s - (luma ? 64 * l.black : 8192)));
    const int64_t q = (d * f + (int64_t(1) << (sh - 1))) >> sh;
    return int16_t(q < -32768 ? -32768 : q > 32767 ? 32767 : q);
}
// Decoded sample: limited to 64..16256 when clamping; whole macroblocks
// with the rounded luma factor, a width's last pixels with the truncated one.
inline int16_t Sample2_14(uint16_t s, bool luma, bool clip, bool tail, const Levels2_14& l) {
    if (clip) s = Limit(s, 64, 16256);
    return Word2_14(s, luma, !tail, l);
}

}  // namespace words16

// Output of YCbCr-coded 4:2:2 macroblocks into the RGB layouts: every
// sample widened to the 16-bit scale (14-bit sample x 4, chroma centred on
// 32768), the Q14 matrix with the chroma products of an odd pixel averaged
// (floor) with the next pair's and the last pair of a macroblock line its
// own neighbour, each component limited to 0..65535, then the layout's
// word.
namespace ycbcrrgb {

enum class Layout { Short, Uchar, Ushort10_6, S214 };

struct Q14 {
    int64_t kR, kGb, kGr, kB;
};
inline Q14 WeightsOf(bool rec601) { return rec601 ? Q14{22458, 5512, 11439, 28384} : Q14{25226, 3001, 7499, 29724}; }

inline int64_t Floor(int64_t v, int s) { return v >= 0 ? v >> s : -((-v + (int64_t(1) << s) - 1) >> s); }
inline int64_t Limit16(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// R, G, B (16-bit scale) of a pixel of luma y16 whose chroma (centred
// 16-bit values) is pair a, or the floor of the mean of the products of
// pairs a and b when `mean`.
inline void Pixel16(int64_t y16, int64_t cbA, int64_t crA, int64_t cbB, int64_t crB, bool mean, bool rec601,
                    int64_t out[3]) {
    const Q14 k = WeightsOf(rec601);
    int64_t t[3] = {k.kR * crA, k.kGb * cbA + k.kGr * crA, k.kB * cbA};
    if (mean) {
        const int64_t u[3] = {k.kR * crB, k.kGb * cbB + k.kGr * crB, k.kB * cbB};
        for (int c = 0; c < 3; ++c) t[c] = Floor(t[c] + u[c], 1);
    }
    const int64_t L = y16 * 16384 + 8192;
    out[0] = Limit16(Floor(L + t[0], 14));
    out[1] = Limit16(Floor(L - t[1], 14));
    out[2] = Limit16(Floor(L + t[2], 14));
}
// A word (14-bit sample x 4, or 10-bit code x 64) on the 16-bit scale.
inline int64_t Luma16(uint32_t s, int shift) { return int64_t(uint16_t(s << shift)); }
inline int64_t Chroma16(uint32_t s, int shift) { return int64_t(int16_t(uint16_t(uint16_t(s << shift) - 32768))); }

// Pixel i of a macroblock line of n pairs (14-bit samples); the last pair
// is its own neighbour.
inline void Pixel(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, unsigned n, unsigned i, bool rec601,
                  int64_t out[3]) {
    const unsigned j = i / 2;
    const bool mean = i % 2 == 1 && j + 1 < n;
    const unsigned m = mean ? j + 1 : j;
    Pixel16(Luma16(y[i], 2), Chroma16(cb[j], 2), Chroma16(cr[j], 2), Chroma16(cb[m], 2), Chroma16(cr[m], 2), mean,
            rec601, out);
}

// The layout's word of a 16-bit-scale component. `planar`: the words of
// the 10-bit planar lines (16-bit layout as converted, 2.14 clamped on the
// 16-bit value before the level mapping).
inline uint16_t Word(Layout l, int64_t v, bool clamp, int black, int white, bool planar = false) {
    if (planar && (l == Layout::Short || l == Layout::S214)) {
        if (clamp) v = std::min<int64_t>(std::max<int64_t>(v, 256), 65024);
        if (l == Layout::Short) return uint16_t(v);
        clamp = false;
    }
    switch (l) {
        case Layout::Short: {
            const int64_t w = std::min<int64_t>(v + (v >> 8), 65535);
            return uint16_t(clamp ? std::min<int64_t>(std::max<int64_t>(w, 256), 65024) : w);
        }
        case Layout::Uchar: {
            const int64_t c = (std::min<int64_t>(v, 65407) + 128) >> 8;
            return uint16_t(clamp ? std::min<int64_t>(std::max<int64_t>(c, 1), 254) : c);
        }
        case Layout::Ushort10_6: {
            const int64_t w = v & 0xFFC0;
            return uint16_t(clamp ? std::min<int64_t>(std::max<int64_t>(w, 256), 65024) : w);
        }
        case Layout::S214: {
            const int range = white - black;
            int shift = 6;
            while (range > 1 && (1 << (shift - 6)) < range) ++shift;
            const int64_t scale = (range / 2 + (int64_t(1) << (shift + 8))) / range;
            const int64_t d = int16_t(uint16_t((v >> 2) - black * 64));
            int64_t w = std::min<int64_t>(std::max<int64_t>(Floor(d * scale + (int64_t(1) << (shift - 1)), shift), -32768),
                                          32767);
            if (clamp) {
                // The images of the 8-bit codes 1 and 254, with the truncated scale.
                const int64_t tscale = (int64_t(1) << (shift + 8)) / range;
                const int64_t lo = int16_t(Floor((64 - black * 64) * tscale + (int64_t(1) << (shift - 1)), shift));
                const int64_t hi = int16_t(Floor((16256 - black * 64) * tscale + (int64_t(1) << (shift - 1)), shift));
                w = std::max(std::min(w, hi), lo);
            }
            return uint16_t(int16_t(w));
        }
    }
    return 0;
}

inline uint16_t AlphaOf(Layout l) {
    return l == Layout::Uchar ? 0xFF : l == Layout::S214 ? 0x4000 : 0xFFFF;
}

}  // namespace ycbcrrgb

// 8-bit planes and semi-planar data in sampling mode 256: which chroma rows
// feed each output line, and the lines of the RGB engines. Chroma rows are
// counted from the call's first; row -1 and the row after the call's own
// exist unless the edge flag says the picture ends there.
namespace planes8 {

// {a, b}: the rounded-up byte mean of rows a and b (a == b: the row alone).
struct RowPair {
    long a = 0, b = 0;
    bool written = false;
};
inline RowPair Pair(long a, long b) { return {a, b, true}; }

// Full resolution (and every RGB engine): lines of a paired plan past
// 2 x floor(n / 2) are not written.
inline RowPair FullRows(bool perLine, bool phase, bool top, bool bottom, long n, long i) {
    if (perLine && !phase) return Pair(i, i);
    if (perLine) {
        if (top && i == 0) return Pair(0, 0);
        if (bottom && i == n - 1) return Pair(n - 2, n - 2);
        return Pair(i - 1, i);
    }
    if (i >= 2 * (n / 2)) return {};
    const long k = i / 2;
    if (!phase) {
        if (i % 2 == 0) return Pair(k, k);
        return bottom && i == 2 * (n / 2) - 1 ? Pair(k, k) : Pair(k, k + 1);
    }
    if (i % 2 == 1) return Pair(k, k);
    return top && i == 0 ? Pair(0, 0) : Pair(k - 1, k);
}
// Half resolution: one row, no mean; the row above the first line is not
// read at a flagged top.
inline RowPair HalfRows(bool perLine, bool phase, bool top, bool bottom, long n, long i) {
    if (perLine) {
        const long c = !phase ? i : top && i == 0 ? 0 : i - 1;
        return Pair(c, c);
    }
    if (i >= 2 * (n / 2)) return {};
    const long k = i / 2;
    const long c = phase || i % 2 == 0 ? k : bottom && i == 2 * (n / 2) - 1 ? k : k + 1;
    return Pair(c, c);
}
// Quarter resolution: output row r (r < n / 2) from luma line 2r.
inline RowPair QuarterRows(bool perLine, bool phase, bool top, long r) {
    const long c = perLine ? 2 * r : r;
    if (!phase) return Pair(c, c);
    if (r == 0 && (!perLine || top)) return Pair(0, 0);
    return Pair(c - 1, c);
}

// R, G, B on the 16-bit scale of `pixels` pixels from 8-bit planes: luma
// and centred chroma times `scale`, the Q14 matrix, an odd pixel's chroma
// products the floor of the mean with the next pair's inside its 16-pixel
// group, the last pixel of a group its own pair's.
inline void Q14Line(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t pixels, int64_t scale,
                    bool rec601, std::vector<int64_t>& rgb) {
    rgb.assign(3 * pixels, 0);
    for (size_t x = 0; x < pixels; ++x) {
        const size_t groupEnd = std::min(x / 16 * 16 + 16, pixels);
        const size_t j = x / 2, m = x % 2 == 1 && x + 1 < groupEnd ? j + 1 : j;
        ycbcrrgb::Pixel16(int64_t(y[x]) * scale, (int64_t(cb[j]) - 128) * scale, (int64_t(cr[j]) - 128) * scale,
                          (int64_t(cb[m]) - 128) * scale, (int64_t(cr[m]) - 128) * scale, m != j, rec601,
                          &rgb[3 * x]);
    }
}

// The same from semi-planar data: the Q13 table entry `index` (green from
// Cb and Cr, blue from Cb, red from Cr), chroma words 257 x code - 32768,
// an odd pixel's products the rounded-up mean with the next pair's across
// groups, the line's last pixel its own pair's.
inline void Q13Line(const uint8_t* y, const uint8_t* cbcr, size_t pixels, int64_t scale, unsigned index,
                    std::vector<int64_t>& rgb) {
    static const int64_t kTable[9][4] = {{1744, 4362, 17306, 14688}, {1500, 3749, 14862, 12613},
                                         {3209, 6659, 16525, 13074}, {3209, 6659, 16525, 13074},
                                         {3094, 6638, 16599, 13056}, {3209, 6659, 16525, 13074},
                                         {3209, 6659, 16525, 13074}, {2113, 4444, 17028, 14697},
                                         {2756, 5719, 14192, 11229}};
    const int64_t* k = kTable[index];
    rgb.assign(3 * pixels, 0);
    auto terms = [&](size_t j, int64_t t[3]) {
        const int64_t b = 257 * int64_t(cbcr[2 * j]) - 32768, r = 257 * int64_t(cbcr[2 * j + 1]) - 32768;
        t[0] = k[3] * r, t[1] = k[0] * b + k[1] * r, t[2] = k[2] * b;
    };
    for (size_t x = 0; x < pixels; ++x) {
        int64_t t[3], u[3];
        terms(x / 2, t);
        if (x % 2 == 1 && x + 1 < pixels) {
            terms(x / 2 + 1, u);
            for (int c = 0; c < 3; ++c) t[c] = ycbcrrgb::Floor(t[c] + u[c] + 1, 1);
        }
        const int64_t L = int64_t(y[x]) * scale * 8192 + 4096;
        rgb[3 * x] = ycbcrrgb::Limit16(ycbcrrgb::Floor(L + t[0], 13));
        rgb[3 * x + 1] = ycbcrrgb::Limit16(ycbcrrgb::Floor(L - t[1], 13));
        rgb[3 * x + 2] = ycbcrrgb::Limit16(ycbcrrgb::Floor(L + t[2], 13));
    }
}

// The layout's word of a 16-bit-scale component on these entries: only the
// 8-bit layout clamps (and only from planes), 2.14 through its level mapping.
inline uint16_t Word(ycbcrrgb::Layout l, int64_t v, bool clamp, int black, int white) {
    switch (l) {
        case ycbcrrgb::Layout::Short: return uint16_t(v);
        case ycbcrrgb::Layout::Ushort10_6: return uint16_t(v & 0xFFC0);
        default: return ycbcrrgb::Word(l, v, clamp && l == ycbcrrgb::Layout::Uchar, black, white);
    }
}

}  // namespace planes8

// Semi-planar lines (sampling modes 1 and 256) and 4:2:0 planes of 10-bit
// words into 8-bit 4:2:2 YCbCr, with the optional Rec.601/709 correction.
namespace yuv8planes {

// One call: the configuration and options that shape it.
struct Call {
    uint32_t W = 0, mode = 1, res = 1, compact = 0, order = 2;
    uint32_t colorSpace = 0;  // 8 or 4: corrected to that space; 0: no correction
    uint64_t rowBytes = 0;    // as configured (0 kept)
    uint8_t spacing = 1;
    unsigned long n = 0;
    bool perLine = false, phase = false, top = false, bottom = false;
};

inline uint8_t Clamp8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
inline void PutPair(uint8_t* p, int y0, int y1, int cb, int cr, uint32_t order) {
    if (order == 1) p[0] = uint8_t(y0), p[1] = uint8_t(cb), p[2] = uint8_t(y1), p[3] = uint8_t(cr);
    else p[0] = uint8_t(cb), p[1] = uint8_t(y0), p[2] = uint8_t(cr), p[3] = uint8_t(y1);
}

// The correction of a chroma pair (8-bit codes): luma lowered by dY, chroma
// raised by dCb, dCr; sums shifted with rounding towards minus infinity,
// the sign of the space applied after.
struct Correction {
    int dY = 0, dCb = 0, dCr = 0;
};
inline Correction CorrectionOf(uint32_t space, int cbCode, int crCode) {
    static const int k709[6] = {15145, 27255, 4886, 30046, 19674, 6639};
    static const int k601[6] = {13017, 25126, 2660, 29007, 18993, 4352};
    const int* k = space == 4 ? k601 : k709;
    const int s = space == 4 ? -1 : 1, b = cbCode - 128, r = crCode - 128;
    auto floorShift = [](int v, int n) { return v >= 0 ? v >> n : -((-v + (1 << n) - 1) >> n); };
    return {s * floorShift(k[0] * b + k[1] * r + 65536, 17), s * floorShift(k[2] * b + k[3] * r + 131072, 18),
            s * floorShift(k[4] * b + k[5] * r + 131072, 18)};
}

// One output line from a semi-planar luma line and the chroma lines a and b
// (their rounded mean): every step-th pair; each luma sample corrected by
// its own pair's chroma (with sampledPairs, by the sampled pair's).
inline void SemiLine(const uint8_t* y, const uint8_t* ca, const uint8_t* cb, uint32_t step, uint32_t pairs,
                     bool sampledPairs, const Call& c, uint8_t* out) {
    auto chroma = [&](uint32_t k, int* b, int* r) {
        *b = (ca[2 * k] + cb[2 * k] + 1) / 2;
        *r = (ca[2 * k + 1] + cb[2 * k + 1] + 1) / 2;
    };
    for (uint32_t p = 0; p < pairs; ++p) {
        const uint32_t x0 = 2 * step * p, x1 = x0 + step;
        int b, r;
        chroma(step * p, &b, &r);
        int y0 = y[x0], y1 = y[x1];
        if (c.colorSpace != 0) {
            const Correction k0 = CorrectionOf(c.colorSpace, b, r);
            int b1, r1;
            chroma(sampledPairs ? step * p : x1 / 2, &b1, &r1);
            const Correction k1 = CorrectionOf(c.colorSpace, b1, r1);
            y0 -= k0.dY, y1 -= k1.dY, b += k0.dCb, r += k0.dCr;
        }
        PutPair(out + 4 * p, Clamp8(y0), Clamp8(y1), Clamp8(b), Clamp8(r), c.order);
    }
}

// Chroma lines (a, b) of output line `row` of a semi-planar 4:2:0 call at
// full or half resolution, or false for a line the call does not write.
inline bool SemiChromaOf(const Call& c, uint32_t row, long* a, long* b) {
    const long n = long(c.n), j = long(row);
    if (c.perLine) {
        if (j >= n) return false;
        *a = *b = j;
        if (c.phase) {
            *a = j - 1;
            if (c.bottom && j == n - 1) *a = *b = n - 2;
            if (c.top && j == 0) *a = *b = 0;  // no line above a flagged top
        }
        return true;
    }
    const long h = n / 2;
    if (j >= 2 * h) return false;
    const long k = j / 2;
    *a = *b = k;
    if (!c.phase && j % 2 == 1) *b = (c.bottom && k == h - 1) ? k : k + 1;
    if (c.phase && j % 2 == 0) *a = (c.top && k == 0) ? 0 : k - 1;
    return true;
}

// Semi-planar lines: luma lines from y, chroma lines from ch (line -1 before
// it). Mode 1: luma and chroma lines 2 W16 apart (W16: the width rounded
// down to 16) at full resolution, at half W16 when compact, at quarter W
// when compact and 2 W otherwise, and at quarter resolution every second
// line. Mode 256: luma lines 2 W16 apart and chroma lines W16 (one a line)
// or 2 W16 (one a pair), at quarter resolution 4 W, W and 2 W. Pairs of the
// whole 16-pixel groups (quarter: every eighth pixel), never past the row
// bytes; rows 16 floor(row bytes / 16) x spacing apart, at quarter
// resolution row bytes x spacing in mode 1 and where the width is not a
// multiple of 32. Lines are written in ascending order.
inline void Semi(const Call& c, const uint8_t* y, const uint8_t* ch, uint8_t* out) {
    const uint32_t W = c.W, f = c.res, W16 = W & ~15u;
    const uint64_t R = c.rowBytes, m = c.spacing;
    uint32_t pairs = f == 1 ? W16 / 2 : f == 2 ? W16 / 4 : W / 8;
    if (R != 0) pairs = std::min<uint32_t>(pairs, uint32_t(R / 4));
    const uint64_t pitch16 = m * 16 * (R / 16);
    if (c.mode == 1) {
        const uint64_t lp = f == 1 ? 2 * W16 : f == 2 ? (c.compact ? W16 : 2 * W16) : (c.compact ? W : 2 * W);
        const uint32_t count = f == 4 ? uint32_t(c.n / 2) : uint32_t(c.n);
        for (uint32_t j = 0; j < count; ++j) {
            const uint64_t at = (f == 4 ? 2 * j : j) * lp;
            SemiLine(y + at, ch + at, ch + at, f, pairs, false, c, out + j * (f == 4 ? m * R : pitch16));
        }
        return;
    }
    if (f != 4) {
        const int64_t cp = c.perLine ? W16 : 2 * W16;
        for (uint32_t j = 0; j < c.n; ++j) {
            long a, b;
            if (!SemiChromaOf(c, j, &a, &b)) continue;
            const uint8_t* cb = ch + b * cp;
            const uint8_t* ca = f == 1 ? ch + a * cp : cb;
            SemiLine(y + uint64_t(j) * 2 * W16, ca, cb, f, pairs, false, c, out + j * pitch16);
        }
        return;
    }
    const int64_t cp = c.perLine ? W : 2 * int64_t(W);
    const uint64_t pitch = W % 32 ? m * R : pitch16;
    for (uint32_t r = 0; r < c.n / 2; ++r) {
        long a = c.perLine ? 2 * long(r) : long(r), b = a;
        if (c.phase) a = (r == 0 && c.top) ? 0 : b - 1;  // no chroma line above a flagged top
        SemiLine(y + uint64_t(r) * 4 * W, ch + a * cp, ch + b * cp, 4, pairs, c.phase, c, out + r * pitch);
    }
}

// A 10-bit word as an 8-bit code: clamped to 4..1016 and rounded, or
// rounded with the add saturating (the top words never wrap to black).
inline uint8_t Code10(uint16_t v, bool clip) {
    if (clip) return uint8_t((std::min<uint32_t>(std::max<uint32_t>(v, 4), 1016) + 2) >> 2);
    return uint8_t(std::min<uint32_t>(std::min<uint32_t>(v + 2u, 0xFFFFu) >> 2, 255));
}

// Corrects a line triple of 10-bit words in place (W, W / 2, W / 2).
using Correct10 = std::function<void(uint16_t* y, uint16_t* cb, uint16_t* cr)>;

// 4:2:0 planes of 10-bit words: plane lines L apart (L = W16 at half
// resolution, else W), chroma line j at plane line j (line -1 before the
// chroma pointers); each row's chroma the rounded mean of its two lines,
// corrected once, then every res-th sample. Full resolution: rows of the
// paired plan from luma line r, orders 1 and 2 only; half: row r from luma
// line 2r and one chroma line; quarter: row r from luma line 4r and chroma
// line r. Rows 16 floor(row bytes / 16) x spacing apart (row bytes 0: the
// natural 2 W / res).
inline void Planes420Ten(const Call& c, bool clip, const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                         const Correct10& correct, uint8_t* out) {
    const uint32_t W = c.W, f = c.res;
    const uint64_t R = c.rowBytes == 0 ? 2ull * W / f : 16 * (c.rowBytes / 16);
    const uint64_t pitch = R * c.spacing;
    const uint64_t L = f == 2 ? W & ~15u : W;
    uint32_t pairs = f == 1 ? W / 2 : f == 2 ? uint32_t(L / 4) : W / 8;
    pairs = std::min<uint32_t>(pairs, uint32_t(R / 4));
    auto row = [&](uint64_t r, uint64_t lumaLine, long a, long b) {
        std::vector<uint16_t> ly(y + lumaLine * L, y + lumaLine * L + W), lb(W / 2 + 1), lr(W / 2 + 1);
        for (uint32_t i = 0; i < W / 2; ++i) {
            lb[i] = uint16_t((cb[a * int64_t(L) + i] + cb[b * int64_t(L) + i] + 1u) >> 1);
            lr[i] = uint16_t((cr[a * int64_t(L) + i] + cr[b * int64_t(L) + i] + 1u) >> 1);
        }
        if (c.colorSpace != 0) correct(ly.data(), lb.data(), lr.data());
        for (uint32_t p = 0; p < pairs; ++p)
            PutPair(out + r * pitch + 4 * p, Code10(ly[2 * f * p], clip), Code10(ly[2 * f * p + f], clip),
                    Code10(lb[f * p], clip), Code10(lr[f * p], clip), c.order);
    };
    if (f == 1 && c.order != 1 && c.order != 2) return;
    const long H = long(c.n / 2);
    if (f == 1) {
        for (long r = 0; r < 2 * H; ++r) {
            const long k = r / 2;
            long a = k, b = k;
            if (!c.phase && r % 2 == 1 && !(c.bottom && k == H - 1)) b = k + 1;
            if (c.phase && r % 2 == 0 && !(c.top && k == 0)) a = k - 1;
            row(uint64_t(r), 2 * uint64_t(r), a, b);
        }
    } else if (f == 2) {
        for (long r = 0; r < 2 * H; ++r) {
            const long j = c.phase ? (r == 0 ? 0 : (r - 1) / 2) : r / 2;
            row(uint64_t(r), 2 * uint64_t(r), j, j);
        }
    } else {
        for (long r = 0; r < H; ++r) row(uint64_t(r), 4 * uint64_t(r), r, r);
    }
}

}  // namespace yuv8planes

// Sampling mode 256 into the 16-bit YCbCr words (10.6, signed 2.14) from
// 8-bit planes, semi-planar data and 10-bit planes, and into v210 from 8-bit
// planes and semi-planar data (v210 from 10-bit planes: v210planes10).
// Output row i takes luma line i (10-bit planes: plane line 2i) and the
// chroma lines of the line plans of planes8::FullRows: lines numbered from
// the call's first, -1 the line before it and the one after the call's own
// read where no edge flag says the picture ends there; 10-bit planes take
// the paired plans.
namespace words420 {

enum class Kind { Words10_6, Words2_14, V210 };

struct Call {
    Kind kind = Kind::Words10_6;
    unsigned road = 0;         // 8: 8-bit planes, 16: semi-planar, 32: 10-bit planes
    uint32_t W = 0, order = 2;
    uint32_t colorSpace = 0;   // 8 or 4: corrected to that space; 0: no correction
    uint64_t rowBytes = 0;     // as configured
    uint8_t spacing = 1;
    unsigned long n = 0;
    bool perLine = false, phase = false, top = false, bottom = false;
    bool clip = false;
    words16::Levels2_14 levels;
};

inline uint64_t V210Bytes(uint64_t pixels) { return 16 * ((pixels + 5) / 6); }

// A line of pairs in the layout: the samples already as the layout's
// values (16-bit words, or 10-bit v210 fields), luma 2k, 2k + 1 with chroma k.
inline void PutLine(const Call& c, const std::vector<uint32_t>& y, const std::vector<uint32_t>& cb,
                    const std::vector<uint32_t>& cr, uint8_t* row) {
    const size_t pairs = cb.size();
    if (c.kind == Kind::V210) {
        std::vector<uint32_t> seq;
        for (size_t k = 0; k < pairs; ++k) seq.insert(seq.end(), {cb[k], y[2 * k], cr[k], y[2 * k + 1]});
        for (size_t w = 0; 3 * w < seq.size(); ++w) {
            uint32_t v = 0;
            for (size_t f = 0; f < 3 && 3 * w + f < seq.size(); ++f) v |= seq[3 * w + f] << (10 * f);
            std::memcpy(row + 4 * w, &v, 4);
        }
        return;
    }
    const bool order1 = c.order == 1;
    for (size_t k = 0; k < pairs; ++k) {
        const uint16_t v[4] = {uint16_t(order1 ? y[2 * k] : cb[k]), uint16_t(order1 ? cb[k] : y[2 * k]),
                               uint16_t(order1 ? y[2 * k + 1] : cr[k]), uint16_t(order1 ? cr[k] : y[2 * k + 1])};
        std::memcpy(row + 8 * k, v, 8);
    }
}

// The layout's value of an 8-bit sample: 10.6 v x 256, 2.14 the rounded
// factor on v x 64 (saturated), v210 v x 4; no clamp.
inline uint32_t Of8(const Call& c, int v, bool luma) {
    switch (c.kind) {
        case Kind::Words10_6: return uint32_t(v) << 8;
        case Kind::Words2_14: return uint16_t(words16::Word2_14(int64_t(v) * 64, luma, true, c.levels));
        default: return uint32_t(v) * 4;
    }
}
// The layout's value of a 10-bit word: 10.6 the word << 6 in 16 bits, kept in
// 0x0100..0xFE00 when clamping; 2.14 the word limited to 4..1016 when
// clamping, << 4 in 16 bits; v210 the word limited likewise, else its low
// ten bits.
inline uint32_t Of10(const Call& c, uint16_t v, bool luma) {
    switch (c.kind) {
        case Kind::Words10_6: {
            const uint16_t w = uint16_t(v << 6);
            return c.clip ? words16::Limit(w, 0x0100, 0xFE00) : w;
        }
        case Kind::Words2_14: {
            if (c.clip) v = words16::Limit(v, 4, 1016);
            return uint16_t(words16::Word2_14(uint16_t(v << 4), luma, true, c.levels));
        }
        default: return c.clip ? words16::Limit(v, 4, 1016) : v & 0x3FFu;
    }
}

// 8-bit roads. Planes: luma lines 32 G bytes apart (G = floor(W / 16));
// chroma lines 16 G (per-line plan: 16 floor(W / 32) for the words, 8 G for
// v210); semi-planar chroma lines 32 G (per-line: 16 G). Words: whole
// 32-pixel groups from planes, whole 16-pixel groups from semi-planar data,
// never past non-zero row bytes; rows 16 floor(row bytes / 16) x spacing
// apart; the correction on every row but the planes' per-line plan; orders
// 1 and 2 from planes (nothing else), semi-planar any other as 2. v210:
// whole 16-pixel groups, rows (row bytes or a v210 line, rounded down to
// 16) x spacing apart, each cleared over that many bytes; every row
// corrected.
inline void Eight(const Call& c, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out) {
    const bool semi = c.road == 16, v210 = c.kind == Kind::V210;
    const int64_t G = c.W / 16;
    int64_t cp;
    if (semi) cp = c.perLine ? 16 * G : 32 * G;
    else cp = c.perLine ? (v210 ? 8 * G : 16 * int64_t(c.W / 32)) : 16 * G;
    uint64_t pairs = v210 || semi ? 8 * uint64_t(G) : 16 * uint64_t(c.W / 32);
    uint64_t pitch;
    if (v210) {
        pitch = ((c.rowBytes != 0 ? c.rowBytes : V210Bytes(c.W)) & ~uint64_t(15));
    } else {
        if (c.rowBytes != 0) pairs = std::min<uint64_t>(pairs, c.rowBytes / 8);
        pitch = 16 * (c.rowBytes / 16);
        if (!semi && c.order != 1 && c.order != 2) return;
    }
    const bool correct = c.colorSpace != 0 && (semi || v210 || !c.perLine);
    Call k = c;
    if (semi && k.order != 1) k.order = 2;
    const long n = long(c.n);
    for (long i = 0; i < n; ++i) {
        const planes8::RowPair r = planes8::FullRows(c.perLine, c.phase, c.top, c.bottom, n, i);
        if (!r.written) continue;
        const uint8_t* yl = y + i * 32 * G;
        std::vector<uint32_t> vy(2 * pairs), vb(pairs), vr(pairs);
        for (uint64_t p = 0; p < pairs; ++p) {
            int b, q;
            if (semi) {
                b = (cb[r.a * cp + 2 * int64_t(p)] + cb[r.b * cp + 2 * int64_t(p)] + 1) / 2;
                q = (cb[r.a * cp + 2 * int64_t(p) + 1] + cb[r.b * cp + 2 * int64_t(p) + 1] + 1) / 2;
            } else {
                b = (cb[r.a * cp + int64_t(p)] + cb[r.b * cp + int64_t(p)] + 1) / 2;
                q = (cr[r.a * cp + int64_t(p)] + cr[r.b * cp + int64_t(p)] + 1) / 2;
            }
            int y0 = yl[2 * p], y1 = yl[2 * p + 1];
            if (correct) {
                const yuv8planes::Correction d = yuv8planes::CorrectionOf(c.colorSpace, b, q);
                y0 = yuv8planes::Clamp8(y0 - d.dY), y1 = yuv8planes::Clamp8(y1 - d.dY);
                b = yuv8planes::Clamp8(b + d.dCb), q = yuv8planes::Clamp8(q + d.dCr);
            }
            vy[2 * p] = Of8(c, y0, true), vy[2 * p + 1] = Of8(c, y1, true);
            vb[p] = Of8(c, b, false), vr[p] = Of8(c, q, false);
        }
        uint8_t* row = out + uint64_t(i) * c.spacing * pitch;
        if (v210) std::memset(row, 0, pitch);
        PutLine(k, vy, vb, vr, row);
    }
}

// 10-bit planes into the words: luma plane line 2i for row i (lines W words
// apart), chroma line k at k W words (-1 before the pointers), rows (row
// bytes or 4 W) x spacing apart, pairs up to the row, orders 1 and 2 only.
// The correction (`correct`, when the call asks for it) works on copies:
// 10.6 corrects the rounded mean of the row's two chroma lines once; 2.14
// corrects each of the two lines with the row's luma and then takes their
// mean, its luma corrected with the lines' plain mean.
inline void Ten(const Call& c, const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                const std::function<void(uint16_t*, uint16_t*, uint16_t*)>& correct, uint8_t* out) {
    const uint64_t W = c.W;
    if (c.order != 1 && c.order != 2) return;
    const uint64_t pitch = c.rowBytes != 0 ? c.rowBytes : 4 * W;
    const uint64_t pairs = std::min<uint64_t>(W / 2, pitch / 8);
    const long n = long(c.n);
    auto line = [&](const uint16_t* p, long k) {
        std::vector<uint16_t> l(W / 2 + 1);
        std::copy(p + k * int64_t(W), p + k * int64_t(W) + int64_t(W / 2), l.begin());
        return l;
    };
    auto mean = [&](const std::vector<uint16_t>& u, const std::vector<uint16_t>& v) {
        std::vector<uint16_t> m(W / 2 + 1);
        for (uint64_t k = 0; k < W / 2; ++k) m[k] = uint16_t((u[k] + v[k] + 1u) >> 1);
        return m;
    };
    for (long i = 0; i < n; ++i) {
        const planes8::RowPair r = planes8::FullRows(false, c.phase, c.top, c.bottom, n, i);
        if (!r.written) continue;
        const std::vector<uint16_t> y0(y + uint64_t(i) * 2 * W, y + uint64_t(i) * 2 * W + W);
        std::vector<uint16_t> ly = y0, lb = mean(line(cb, r.a), line(cb, r.b)), lr = mean(line(cr, r.a), line(cr, r.b));
        if (c.colorSpace != 0) correct(ly.data(), lb.data(), lr.data());
        if (c.colorSpace != 0 && c.kind == Kind::Words2_14 && r.a != r.b) {
            std::vector<uint16_t> ya = y0, ba = line(cb, r.a), ra = line(cr, r.a);
            std::vector<uint16_t> yb = y0, bb = line(cb, r.b), rb = line(cr, r.b);
            correct(ya.data(), ba.data(), ra.data());
            correct(yb.data(), bb.data(), rb.data());
            lb = mean(ba, bb), lr = mean(ra, rb);
        }
        std::vector<uint32_t> vy(2 * pairs), vb(pairs), vr(pairs);
        for (uint64_t p = 0; p < pairs; ++p) {
            vy[2 * p] = Of10(c, ly[2 * p], true), vy[2 * p + 1] = Of10(c, ly[2 * p + 1], true);
            vb[p] = Of10(c, lb[p], false), vr[p] = Of10(c, lr[p], false);
        }
        PutLine(c, vy, vb, vr, out + uint64_t(i) * c.spacing * pitch);
    }
}

}  // namespace words420

// v210 from 16-bit planes of 10-bit codes, as the quality resampler's class
// takes them. Row pitch R: the row bytes, else 16 ceil(W / 6); field size F:
// floor(height / 2) R plus the gap. A call of fewer than two lines is a
// frame call. Line k of the call goes to:
//   sampling mode 1, frame codes     first + k rows on
//   sampling mode 1, 4 and 128       first R / 2 + (k / 2) R, odd k plus F
//   sampling mode 1, 8 and 256       first R / 2 + (k / 2) R, even k plus F
//   other modes, frame codes         first + 2k rows on
//   other modes, field codes         first R / 2 + k R
// Every mode but 256 takes plane line k (luma W words, chroma W / 2 words a
// line) and corrects it where it lies. Sampling mode 256 takes luma line 2k
// and chroma line k / 2 (chroma lines W words apart, line -1 before the
// pointers): phase clear, odd k the mean of lines k / 2 and k / 2 + 1, but
// the line alone for the last line of a whole last pair with the bottom
// flag; phase set, even k the mean of lines k / 2 - 1 and k / 2, but the
// line alone for line 0 with the top flag. An odd count's last line is
// written. The chroma is copied or averaged into scratch lines and corrected
// there, with the caller's luma line corrected where it lies. (Widths off
// the multiple of 16 keep these line distances and write every pair.)
// Fields: limited to 4..1016 when clamping, else their low ten bits; each row
// cleared over R bytes first, the last group completed with zero fields.
namespace v210planes10 {

struct Call {
    uint32_t W = 0, height = 0, structure = 1, mode = 1;
    uint64_t rowBytes = 0, gap = 0;
    unsigned long first = 0, n = 0;
    bool record = true;  // without a record both edges count as flagged
    bool phase = false, top = false, bottom = false;
    bool clip = false;
    bool convert = false;
};

inline uint64_t LineBytes(uint64_t w) { return 16 * ((w + 5) / 6); }

// Byte offset of line k's row from the destination.
inline uint64_t RowOffset(const Call& c, unsigned long k) {
    const uint64_t R = c.rowBytes != 0 ? c.rowBytes : LineBytes(c.W);
    const uint64_t F = uint64_t(c.height / 2) * R + c.gap;
    const uint32_t s = c.n < 2 ? 1 : c.structure;
    const bool field1First = s == 4 || s == 128, field2First = s == 8 || s == 256;
    const uint64_t half = uint64_t(c.first) * R / 2;
    if (c.mode != 1) return field1First || field2First ? half + k * R : (c.first + 2 * uint64_t(k)) * R;
    if (!field1First && !field2First) return (c.first + uint64_t(k)) * R;
    const bool odd = k % 2 == 1;
    return half + (k / 2) * R + ((field1First ? odd : !odd) ? F : 0);
}

// Writes the call's rows at dst and leaves the planes as the call leaves
// them; `correct(y, cb, cr)` corrects one line in place.
inline void Write(const Call& c, uint16_t* y, uint16_t* cb, uint16_t* cr,
                  const std::function<void(uint16_t*, uint16_t*, uint16_t*)>& correct, uint8_t* dst) {
    const uint64_t W = c.W, C = W / 2;
    const uint64_t R = c.rowBytes != 0 ? c.rowBytes : LineBytes(W);
    const bool top = !c.record || c.top, bottom = !c.record || c.bottom;
    auto field = [&](uint16_t v) -> uint32_t {
        return c.clip ? std::min<uint16_t>(std::max<uint16_t>(v, 4), 1016) : v & 0x3FFu;
    };
    for (unsigned long k = 0; k < c.n; ++k) {
        uint16_t* yl;
        std::vector<uint16_t> lb(C), lr(C);
        if (c.mode != 256) {
            yl = y + k * W;
            uint16_t* bl = cb + k * C;
            uint16_t* rl = cr + k * C;
            if (c.convert) correct(yl, bl, rl);
            std::copy(bl, bl + C, lb.begin()), std::copy(rl, rl + C, lr.begin());
        } else {
            yl = y + 2 * k * W;
            const long m = long(k / 2);
            long a = m, b = m;
            if (!c.phase && k % 2 == 1 && !(bottom && c.n % 2 == 0 && k == c.n - 1)) b = m + 1;
            if (c.phase && k % 2 == 0 && !(top && k == 0)) a = m - 1;
            for (uint64_t i = 0; i < C; ++i) {
                lb[i] = uint16_t((cb[a * int64_t(W) + int64_t(i)] + cb[b * int64_t(W) + int64_t(i)] + 1u) >> 1);
                lr[i] = uint16_t((cr[a * int64_t(W) + int64_t(i)] + cr[b * int64_t(W) + int64_t(i)] + 1u) >> 1);
            }
            if (c.convert) correct(yl, lb.data(), lr.data());
        }
        std::vector<uint32_t> seq;
        for (uint64_t p = 0; p < C; ++p)
            seq.insert(seq.end(), {field(lb[p]), field(yl[2 * p]), field(lr[p]), field(yl[2 * p + 1])});
        uint8_t* row = dst + RowOffset(c, k);
        std::memset(row, 0, R);
        for (size_t w = 0; 3 * w < seq.size(); ++w) {
            uint32_t v = 0;
            for (size_t f = 0; f < 3 && 3 * w + f < seq.size(); ++f) v |= seq[3 * w + f] << (10 * f);
            std::memcpy(row + 4 * w, &v, 4);
        }
    }
}

}  // namespace v210planes10

// The chroma pre-pass of the macroblock outputs (sampling modes 8 and 32).
namespace prepass {

// The SIMD classes' rule, sample by sample: c(x) = x >> 6, means
// (a + b + 1) >> 1 of unsigned words, T(x) = x with its 6 low bits cleared. Half resolution
// (mode 8): Cr rebuilt from the four rows of its upper block, Cb from the
// four rows of the Cr lower block; quarter: the first two rows of each Cb
// block. Full resolution: the Cr blocks from the lines of the Cr upper
// block, the Cb blocks from those of the Cb upper block (the second phase
// in mode 8).
inline void PrePassModel(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t res, bool edge) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    auto c = [](uint16_t x) { return uint16_t(x >> 6); };
    auto A = [](uint32_t a, uint32_t b) { return uint16_t((a + b + 1) >> 1); };
    auto T = [](uint32_t x) { return uint16_t(x & 0xFFC0u); };
    if (mode == 8 && res == 2) {
        uint16_t r[4][4], s[4][4];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) r[i][k] = c(crT[4 * i + k]), s[i][k] = c(crB[4 * i + k]);
        // Rows 0-3 of the results go to the upper blocks, rows 4-7 to the
        // lower ones.
        uint16_t cr[8][4], cb[8][4];
        for (int k = 0; k < 4; ++k) {
            const uint16_t crColumn[8] = {r[0][k], A(r[0][k], r[1][k]), r[1][k], A(r[1][k], r[2][k]),
                                          r[2][k], A(r[2][k], r[3][k]), r[3][k], r[3][k]};
            const uint16_t cbColumn[8] = {s[0][k], s[0][k], A(s[0][k], s[1][k]), s[1][k],
                                          A(s[1][k], s[2][k]), s[2][k], A(s[2][k], s[3][k]), s[3][k]};
            for (int i = 0; i < 8; ++i) cr[i][k] = uint16_t(crColumn[i] << 6), cb[i][k] = uint16_t(cbColumn[i] << 6);
        }
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) {
                crT[4 * i + k] = cr[i][k], crB[4 * i + k] = cr[4 + i][k];
                cbT[4 * i + k] = cb[i][k], cbB[4 * i + k] = cb[4 + i][k];
            }
    } else if (mode == 8 && res == 4) {
        for (int k = 0; k < 2; ++k) {
            const uint16_t a = c(cbT[k]), b = c(cbT[2 + k]), a2 = c(cbB[k]), b2 = c(cbB[2 + k]);
            cbT[k] = uint16_t(A(a, b) << 6), cbT[2 + k] = uint16_t(b << 6);
            cbB[k] = cbB[2 + k] = uint16_t(A(a2, b2) << 6);
        }
    } else if (res == 1 && (mode == 8 || mode == 32)) {
        uint16_t* const halves[2][2] = {{crT, crB}, {cbT, cbB}};
        for (int h = 0; h < 2; ++h) {
            uint16_t* top = halves[h][0];
            uint16_t* bottom = halves[h][1];
            uint16_t L[8][8];
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) {
                    L[j][k] = top[8 * j + k], L[j][4 + k] = top[8 * (j + 4) + k];
                    L[4 + j][k] = top[8 * (3 - j) + 4 + k], L[4 + j][4 + k] = top[8 * (7 - j) + 4 + k];
                }
            uint16_t out[16][8];
            for (int k = 0; k < 8; ++k) {
                if (mode == 8) {
                    auto l = [&](int j) { return L[j][k]; };
                    auto m = [&](int i, int j) { return A(L[i][k], L[j][k]); };
                    const uint16_t first[16] = {l(0), l(1), m(0, 2), m(1, 3), l(2), l(3), m(2, 4), m(3, 5),
                                                l(4), l(5), m(4, 6), m(5, 7), l(6), l(7), l(6), l(7)};
                    const uint16_t second[16] = {l(0), l(1), l(0), l(1), m(0, 2), m(1, 3), l(2), l(3),
                                                 m(2, 4), m(3, 5), l(4), l(5), m(4, 6), m(5, 7), l(6), l(7)};
                    for (int i = 0; i < 16; ++i) out[i][k] = h == 0 ? first[i] : second[i];
                } else {
                    const uint16_t* g = L[k];  // line k: its halves widen into rows k and 8 + k
                    const uint16_t e = edge ? g[3] : A(g[3], g[4]);
                    const uint16_t w[16] = {g[0], A(g[0], g[1]), g[1], A(g[1], g[2]), g[2], A(g[2], g[3]), g[3], e,
                                            g[4], A(g[4], g[5]), g[5], A(g[5], g[6]), g[6], A(g[6], g[7]), g[7], g[7]};
                    for (int i = 0; i < 8; ++i) out[k][i] = w[i], out[8 + k][i] = w[8 + i];
                }
            }
            for (int i = 0; i < 8; ++i)
                for (int k = 0; k < 8; ++k) top[8 * i + k] = T(out[i][k]), bottom[8 * i + k] = T(out[8 + i][k]);
        }
    }
}

// Where the reference classes' rule finds a 4:2:2 macroblock's chroma in
// each block layout: block numbers (64 samples each), -1 where the layout
// has no such block. Luma keeps blocks 0 to 3, or 0 and 1 in the four-block
// layouts 1, 2 and 8, whose chroma is an upper block each.
struct ChromaBlocksOfLayout {
    int crUpper, crLower, cbUpper, cbLower;
    // Layout 3 keeps the Cb pair right after the Cr pair: full resolution,
    // and mode 8 at half resolution, rebuild it from its upper block as they
    // do Cr, mode 8 in the other phase. Elsewhere Cb keeps its samples there.
    bool cbRebuiltLikeCr;
};
inline ChromaBlocksOfLayout EightBitChromaBlocks(uint32_t layout) {
    switch (layout) {
    case 3: return {4, 5, 6, 7, true};
    case 5: return {5, 7, 4, 6, false};
    case 1:
    case 2: return {2, -1, 3, -1, false};
    case 8: return {3, -1, 2, -1, false};
    default: return {6, 7, 4, 5, false};  // 7, 4, 6 and any value outside 1 to 8
    }
}
inline std::vector<int> LumaBlocks(uint32_t layout) {
    return layout == 1 || layout == 2 || layout == 8 ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2, 3};
}

// The reference classes' rule: Q(x) = clip8(x >> 6) << 6 and
// A(a, b) = clip8((a + b) >> 7) << 6 on words read as signed, every value
// from the samples before the pass, on the chroma blocks of the layout.
// What a rebuilt component would put in a lower block its layout lacks is
// dropped; nothing outside the component's own blocks is written.
inline void EightBitPrePassModel(uint16_t* mb, uint32_t layout, uint32_t mode, uint32_t res, bool split) {
    auto clip8 = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    auto Q = [&](uint16_t x) { return uint16_t(clip8(int16_t(x) >> 6) << 6); };
    auto A = [&](uint16_t a, uint16_t b) { return uint16_t(clip8((int(int16_t(a)) + int(int16_t(b))) >> 7) << 6); };
    const std::vector<uint16_t> old(mb, mb + 512);
    const ChromaBlocksOfLayout b = EightBitChromaBlocks(layout);
    // Sample i of block n, or nowhere for a block the layout lacks.
    uint16_t dropped = 0;
    auto at = [&](int n, int i) -> uint16_t& { return n < 0 ? dropped : mb[64 * n + i]; };
    auto was = [&](int n, int i) { return old[size_t(64 * n + i)]; };
    if (mode == 32 && res == 1) {
        auto widen = [&](int top, int bottom) {
            for (int r = 0; r < 8; ++r) {
                auto c = [&](int k) { return was(top, 8 * r + k); };
                const uint16_t t[8] = {Q(c(0)), A(c(0), c(1)), Q(c(1)), A(c(1), c(2)),
                                       Q(c(2)), A(c(2), c(3)), Q(c(3)), split ? Q(c(3)) : A(c(3), c(4))};
                const uint16_t u[8] = {Q(c(4)), A(c(4), c(5)), Q(c(5)), A(c(5), c(6)),
                                       Q(c(6)), A(c(6), c(7)), Q(c(7)), Q(c(7))};
                for (int k = 0; k < 8; ++k) at(top, 8 * r + k) = t[k], at(bottom, 8 * r + k) = u[k];
            }
        };
        widen(b.crUpper, b.crLower);
        if (b.cbRebuiltLikeCr) widen(b.cbUpper, b.cbLower);
    } else if (mode == 32 && (res == 2 || res == 4)) {
        // Per component: both blocks cut to 8-bit steps, then the upper
        // block's rows (nine of four samples, or four of two) as cut: the
        // even ones close up in it, the odd ones go to the lower block.
        const int w = res == 2 ? 4 : 2, rows = res == 2 ? 9 : 4;
        const int pairs[2][2] = {{b.crUpper, b.crLower}, {b.cbUpper, b.cbLower}};
        for (const auto& p : pairs) {
            for (int n : p)
                for (int i = 0; i < 64 && n >= 0; ++i) at(n, i) = Q(was(n, i));
            for (int r = 1; r < rows; ++r)
                for (int k = 0; k < w; ++k) at(p[r % 2], w * (r / 2) + k) = Q(was(p[0], w * r + k));
        }
    } else if (mode == 8 && res == 1) {
        // Column by column: rows 0-7 of the result into the upper block,
        // 8-15 into the lower one.
        auto heighten = [&](int top, int bottom, bool otherPhase) {
            for (int col = 0; col < 8; ++col) {
                uint16_t r[8];
                for (int i = 0; i < 8; ++i) r[i] = was(top, 8 * i + col);
                const uint16_t first[16] = {Q(r[0]),       Q(r[1]),       A(r[0], r[2]), A(r[1], r[3]),
                                            Q(r[2]),       Q(r[3]),       A(r[2], r[4]), A(r[3], r[5]),
                                            Q(r[4]),       Q(r[5]),       A(r[4], r[6]), A(r[5], r[7]),
                                            Q(r[6]),       Q(r[7]),       Q(r[6]),       Q(r[7])};
                const uint16_t other[16] = {Q(r[0]),       Q(r[1]),       Q(r[0]),       Q(r[1]),
                                            A(r[0], r[2]), A(r[1], r[3]), Q(r[2]),       Q(r[3]),
                                            A(r[2], r[4]), A(r[3], r[5]), Q(r[4]),       Q(r[5]),
                                            A(r[4], r[6]), A(r[5], r[7]), Q(r[6]),       Q(r[7])};
                const uint16_t* o = otherPhase ? other : first;
                for (int i = 0; i < 8; ++i) at(top, 8 * i + col) = o[i], at(bottom, 8 * i + col) = o[8 + i];
            }
        };
        heighten(b.crUpper, b.crLower, false);
        if (b.cbRebuiltLikeCr) heighten(b.cbUpper, b.cbLower, true);
    } else if (mode == 8 && res == 2) {
        // The upper block's first four rows of four become eight, the first
        // four into its first 16 samples, the rest into the lower block's.
        auto heighten = [&](int top, int bottom, bool otherPhase) {
            for (int j = 0; j < 4; ++j) {
                auto s = [&](int row) { return was(top, 4 * row + j); };
                const uint16_t first[8] = {Q(s(0)), A(s(0), s(1)), Q(s(1)), A(s(1), s(2)),
                                           Q(s(2)), A(s(2), s(3)), Q(s(3)), Q(s(3))};
                const uint16_t other[8] = {Q(s(0)), Q(s(0)), A(s(0), s(1)), Q(s(1)),
                                           A(s(1), s(2)), Q(s(2)), A(s(2), s(3)), Q(s(3))};
                const uint16_t* o = otherPhase ? other : first;
                for (int i = 0; i < 4; ++i) at(top, 4 * i + j) = o[i], at(bottom, 4 * i + j) = o[4 + i];
            }
        };
        heighten(b.crUpper, b.crLower, false);
        if (b.cbRebuiltLikeCr) heighten(b.cbUpper, b.cbLower, true);
    } else if (mode == 8 && res == 4) {
        for (int j = 0; j < 4; ++j) at(b.crUpper, j) = Q(was(b.crUpper, j));
        for (int j = 0; j < 4; ++j) at(b.crLower, j) = Q(was(b.crUpper, 4 + j));
        auto c = [&](int k) { return was(b.cbUpper, k); };
        const uint16_t v[8] = {Q(c(0)),       Q(c(1)),       A(c(0), c(2)), A(c(1), c(3)),
                               A(c(2), c(4)), A(c(3), c(5)), A(c(4), c(6)), A(c(5), c(7))};
        for (int k = 0; k < 8; ++k) at(b.cbUpper, k) = v[k];
        for (int k = 0; k < 4; ++k) at(b.cbLower, k) = v[4 + k];
    }
}

}  // namespace prepass

}  // namespace models
}  // namespace vog_test

namespace conformance {

// road: the Road bit of the call (conformance_registry.h).
using InputModelFn = vog_test::ModelLine (*)(const uint8_t* line, const vog_test::PictureShape& s, unsigned road);

// One output call as a model sees it: the configured description, the
// macroblocks handed over, the road, whether codes are clamped; the model
// writes the client bytes it expects into `expected`, prepared as the
// product's buffer was.
struct OutputCall {
    const FormatterInfo_t* info;
    const uint16_t* macroblocks;
    unsigned road;
    bool clip;
    size_t pitch;
    size_t imageOffset = 0;  // split layout: the image after the low-bits plane (pitch / 4 a row)

    // The planar road: the call's planes (10-bit words) and lines.
    const uint16_t* planes[3] = {nullptr, nullptr, nullptr};
    unsigned long first = 0, count = 0;
    // Copies of the 10-bit planes at the same offsets, which a model that
    // changes the caller's planes leaves as the call leaves them.
    uint16_t* planesAfter[3] = {nullptr, nullptr, nullptr};
    // 8-bit planes (luma, Cb, Cr; semi-planar: luma and the Cb, Cr pairs) at
    // the call's row 0, and the call's options record.
    const uint8_t* planes8[3] = {nullptr, nullptr, nullptr};
    const vog::OutPutFormattingStruct* options = nullptr;
};
using OutputModelFn = void (*)(const OutputCall& call, uint8_t* expected);

}  // namespace conformance

#endif
