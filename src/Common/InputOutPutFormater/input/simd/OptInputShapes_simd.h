// Macroblock and plane shapes beyond the 8-block 4:2:2 rows and the 16-bit
// planes, for any 4:2:2 family of the shared walk (its Group and Tail give
// one line's 16 lumas and 8 Cb and Cr values):
// - four-block macroblocks (512 bytes, the upper 8 lines: luma left and
//   right, Cb, Cr at block-offset entries 0, 1, 4 and 6);
// - six-block macroblocks (768 bytes: luma upper left, upper right, lower
//   left, lower right, then one Cb and one Cr block, in that fixed order,
//   since the block-offset table describes 8-block macroblocks):
//   4:2:0 takes Cr from lines 4k, 4k + 1 and Cb from lines 4k + 2, 4k + 3
//   into block rows 2k, 2k + 1; 4:1:1 puts the chroma of pixels 0, 4, 8, 12
//   of lines 2r and 2r + 1 into block row r;
// - 8-bit planes: lines four at a time, a trailing pair, chroma on every
//   line or, for 4:2:0 planes, one chroma row per two lines holding the
//   rounded-up mean of their chroma bytes.
#ifndef VOG_FORMATTER_OPTINPUTSHAPES_H
#define VOG_FORMATTER_OPTINPUTSHAPES_H

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

namespace vog {
namespace optinput {

enum class MBShape { FourBlock, Sampled420, Sampled411 };

inline std::size_t ShapeBytes(MBShape shape) { return shape == MBShape::FourBlock ? 512 : 768; }

// One macroblock row in a shape other than the 8-block one. Mirrors
// MacroblockRow: whole macroblocks, one of the remaining pixels, then
// macroblocks of zeros; on a flagged partial last row the row's macroblocks
// are cleared and only the picture's lines read. Four-block macroblocks read
// the upper 8 lines only.
template <class Family, class Locate>
int32_t ShapedMacroblockRow(const Formatter& f, const Family& fam, Locate locate, uint8_t* dst, uint64_t mbCount,
                            uint64_t pixels, const InPutFormattingStruct* opts, uint64_t pitch, MBShape shape) {
    static_assert(Family::kOutputs == 4, "a 4:2:2 family");
    LineTable table;
    if (!table.Build(f, pitch)) return kFmtUnsupportedStructure;
    const std::size_t mbBytes = ShapeBytes(shape);
    const RowSplit split = SplitAndClearRow(f, opts, dst, mbCount, pixels, mbBytes);
    const uint64_t whole = split.whole, read = split.read;
    const unsigned tail = split.tail;
    inputwalk::RowLines rows = inputwalk::LinesOfRow(f, opts);
    if (shape == MBShape::FourBlock) rows.lower = 0;
    auto at = [&](int entry) { return std::size_t(f.blockOffsets[entry] & 0xFF) * 16; };
    // Four-block places within the macroblock: no block starts past the
    // fourth, so no table entry reaches the next macroblock.
    const std::size_t four[4] = {std::min<std::size_t>(at(0), 384), std::min<std::size_t>(at(1), 384),
                                 std::min<std::size_t>(at(4), 384), std::min<std::size_t>(at(6), 384)};
    for (unsigned y = 0; y < 16; ++y) {
        const unsigned half = y / 8, row = y % 8;
        if (row >= (half ? rows.lower : rows.upper)) continue;
        const inputwalk::SourceLine line = locate(table.line[y]);
        for (uint64_t m = 0; m < read; ++m) {
            uint8_t* mb = dst + std::size_t(m) * mbBytes;
            alignas(16) int16_t chroma[2][8] = {};
            int16_t* out[4];
            if (shape == MBShape::FourBlock) {
                for (unsigned k = 0; k < 4; ++k) out[k] = reinterpret_cast<int16_t*>(mb + four[k] + 16 * row);
            } else {
                out[0] = reinterpret_cast<int16_t*>(mb + 256 * half + 16 * row);
                out[1] = out[0] + 64;
                out[2] = chroma[0], out[3] = chroma[1];
            }
            if (m < whole) {
                fam.Group(line, m, out);
            } else {
                fam.Tail(line, m, tail, out);
            }
            if (shape == MBShape::FourBlock) continue;
            int16_t* cb = reinterpret_cast<int16_t*>(mb + 512);
            int16_t* cr = reinterpret_cast<int16_t*>(mb + 640);
            if (shape == MBShape::Sampled420) {
                // Lines 4k, 4k + 1 give Cr, lines 4k + 2, 4k + 3 Cb.
                const unsigned k = y / 4, phase = y % 4;
                if (phase < 2) {
                    std::memcpy(cr + 8 * (2 * k + phase), chroma[1], 16);
                } else {
                    std::memcpy(cb + 8 * (2 * k + phase - 2), chroma[0], 16);
                }
            } else {
                // Pairs 0, 2, 4, 6 into the left or right half of row y / 2.
                const unsigned at4 = 8 * (y / 2) + 4 * (y % 2);
                for (int c = 0; c < 2; ++c) {
                    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(chroma[c]));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>((c ? cr : cb) + at4),
                                     vecIdiom_collectEven_epi16_nopack(v, v));
                }
            }
        }
    }
    return kFmtSuccess;
}

// ---- 8-bit planes.

// The 16 lumas and 8 Cb and Cr values of one group as bytes, saturated.
struct Bytes8 {
    __m128i y, cb, cr;  // cb and cr in the low 8 bytes
};

template <class Family>
inline Bytes8 GroupBytes(const Family& fam, const inputwalk::SourceLine& line, uint64_t g, unsigned pixels) {
    alignas(16) int16_t v[4][8] = {};
    int16_t* out[4] = {v[0], v[1], v[2], v[3]};
    if (pixels == 16) {
        fam.Group(line, g, out);
    } else {
        fam.Tail(line, g, pixels, out);
    }
    auto vec = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v[i])); };
    Bytes8 b;
    b.y = _mm_packus_epi16(vec(0), vec(1));
    b.cb = _mm_packus_epi16(vec(2), vec(2));
    b.cr = _mm_packus_epi16(vec(3), vec(3));
    return b;
}

// Stores the first n bytes of v (n <= 16).
inline void StoreBytes(uint8_t* p, __m128i v, unsigned n) {
    if (n == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return;
    }
    alignas(16) uint8_t b[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(b), v);
    std::memcpy(p, b, n);
}

// The 8-bit planar walk after the ready and pointer checks: records the
// stride, refuses an unserved structure (-3) or sampling mode (12), then
// converts lines first .. end - 1 into a Y plane of W bytes a row and Cb
// and Cr planes of W / 2 bytes a row (half as many rows in sampling modes
// 256 and 512), never past the planes' last row. The family must give its
// values on the 8-bit scale: the walk only saturates them to bytes. Lines
// go four at a time and a trailing pair after them; an odd line count
// converts the groups of four and answers -5.
template <class Family, class Locate>
int32_t PlanarRows8(Formatter& f, const Family& fam, Locate locate, uint8_t* dst, unsigned long first,
                    unsigned long end, uint64_t naturalPitch) {
    uint64_t pitch = 0;
    const int32_t status = PlanarPitch(f, naturalPitch, &pitch);
    if (status != kFmtSuccess) return status;
    const uint32_t mode = f.samplingMode;
    if (mode != 1 && mode != 256 && mode != 512) return kFmtSimdModeNotProvided;
    const bool averaged = mode != 1;
    // Frame lines pair with the next line; the lines of interleaved fields
    // with the next line of their own field.
    const bool framePairs = f.pictureStructure == 64 || f.pictureStructure == 128 || f.pictureStructure == 256;

    const uint64_t W = f.width, rows = PlaneRows(f);
    const uint64_t chromaW = W / 2, chromaRows = averaged ? rows / 2 : rows;
    uint8_t* yPlane = dst;
    uint8_t* cbPlane = yPlane + W * rows;
    uint8_t* crPlane = cbPlane + chromaW * chromaRows;
    const uint64_t field = inputwalk::FieldOffset(f, pitch);
    const uint64_t count = end > first ? end - first : 0;
    const uint64_t groups = count / 4;
    const bool odd = (count & 1) != 0;
    const uint64_t pairs = 2 * groups + (!odd && count % 4 == 2 ? 1 : 0);
    const uint64_t fullGroups = W / 16;
    const unsigned tail = unsigned(W % 16);

    // Lines 0 .. n - 1 from pair 2q on; with averaged chroma, unit u of the
    // lines shares chroma row chromaFirst + u.
    for (uint64_t p = 0; p < pairs; p += 2) {
        const unsigned n = p + 1 < pairs ? 4 : 2;
        inputwalk::SourceLine lines[4];
        for (unsigned i = 0; i < n; i += 2) {
            inputwalk::LineOffset a, b;
            inputwalk::PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, field, first, p + i / 2, &a, &b);
            lines[i] = locate(a), lines[i + 1] = locate(b);
        }
        const uint64_t row0 = first + 2 * p;
        if (row0 >= rows) break;
        const unsigned inside = unsigned(std::min<uint64_t>(n, rows - row0));
        const uint64_t chromaRow0 = first / 2 + p;
        // Averaged units: (0, 1) and (2, 3) of frame lines, (0, 2) and (1, 3)
        // of interleaved fields' lines; a pair is one unit.
        const unsigned units = averaged ? n / 2 : n;
        for (uint64_t g = 0; g <= fullGroups; ++g) {
            const unsigned px = g < fullGroups ? 16 : tail;
            if (px == 0) break;
            const unsigned cpx = px / 2;  // an odd last pixel has no chroma column
            for (unsigned u = 0; u < units; ++u) {
                if (!averaged) {
                    if (u >= inside) break;
                    const Bytes8 b = GroupBytes(fam, lines[u], g, px);
                    StoreBytes(yPlane + (row0 + u) * W + 16 * g, b.y, px);
                    StoreBytes(cbPlane + (row0 + u) * chromaW + 8 * g, b.cb, cpx);
                    StoreBytes(crPlane + (row0 + u) * chromaW + 8 * g, b.cr, cpx);
                    continue;
                }
                const unsigned l0 = n == 4 && !framePairs ? u : 2 * u, l1 = n == 4 && !framePairs ? u + 2 : 2 * u + 1;
                const Bytes8 b0 = GroupBytes(fam, lines[l0], g, px), b1 = GroupBytes(fam, lines[l1], g, px);
                if (l0 < inside) StoreBytes(yPlane + (row0 + l0) * W + 16 * g, b0.y, px);
                if (l1 < inside) StoreBytes(yPlane + (row0 + l1) * W + 16 * g, b1.y, px);
                const uint64_t c = chromaRow0 + u;
                if (c >= chromaRows) continue;
                StoreBytes(cbPlane + c * chromaW + 8 * g, _mm_avg_epu8(b0.cb, b1.cb), cpx);
                StoreBytes(crPlane + c * chromaW + 8 * g, _mm_avg_epu8(b0.cr, b1.cr), cpx);
            }
        }
        if (inside < n) break;
    }
    return odd ? kFmtOddWidth : kFmtSuccess;
}

}  // namespace optinput
}  // namespace vog

#endif
