// The walk every SIMD input formatter shares: the line table of a macroblock
// row (by picture structure and the one-picture flag), the partial last row,
// block placement through the block-offset table, whole macroblocks plus a
// scalar tail for the width-based entry, and the planar line pairs. A family
// supplies only its 16-pixel vector conversion and a scalar conversion of the
// same arithmetic for the pixels a whole group would read past the line.
//
// Family interface (an object built per call, holding its constants):
//   static constexpr std::size_t kMBBytes;      1024 (4:2:2) or 1536 (4:4:4)
//   static constexpr unsigned kOutputs;         4 (Y left, Y right, Cb, Cr)
//                                               or 6 (c0 left, c0 right, c1.., c2..)
//   void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[kOutputs]) const;
//        pixels 16g .. 16g + 15 of the line; every output gets 8 samples
//   void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels,
//             int16_t* const out[kOutputs]) const;
//        pixels 16g .. 16g + pixels - 1 (pixels 1..15), reading none beyond
//        them; columns past them are left alone (the walker has zeroed them)
// The walks take a locator, locate(const inputwalk::LineOffset&) giving the
// SourceLine of a line (inputwalk::ImageLines for one interleaved image;
// split layouts scale the line part of the offset for their second plane).
#ifndef VOG_FORMATTER_OPTINPUTWALK_H
#define VOG_FORMATTER_OPTINPUTWALK_H

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"

namespace vog {
namespace optinput {

// Planar sample size other than the 16-bit planes the walk writes.
constexpr int32_t kFmtPlanarSampleSize = -6;

// The offsets of the 16 lines of one macroblock row. Line r follows the
// table of the reference walk: pair r / 2, its first or second line.
struct LineTable {
    inputwalk::LineOffset line[16];

    // False for a picture structure the walk does not serve.
    bool Build(const Formatter& f, uint64_t pitch) {
        const uint64_t field = inputwalk::FieldOffset(f, pitch);
        for (unsigned pair = 0; pair < 8; ++pair)
            if (!inputwalk::PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, field, 0, pair,
                                        &line[2 * pair], &line[2 * pair + 1]))
                return false;
        return true;
    }
};

inline bool StructureServed(const Formatter& f) {
    inputwalk::LineOffset a, b;
    return inputwalk::PairOffsets(f.pictureStructure, f.onePicture != 0, 0, 0, 0, 0, &a, &b);
}

// Row pitch of the source: the row bytes, or the layout's natural pitch.
inline uint64_t SourcePitch(const Formatter& f, uint64_t naturalPitch) {
    return f.srcRowBytes != 0 ? f.srcRowBytes : naturalPitch;
}

// Byte offsets, within a macroblock, of the blocks a family fills for the
// upper (half 0) or lower half, in its output order: 4:2:2 Y left, Y right,
// Cb, Cr; 4:4:4 each component's left and right block.
template <class Family>
inline void BlockPlaces(const Formatter& f, unsigned half, std::size_t out[Family::kOutputs]) {
    auto at = [&](int entry) { return std::size_t(f.blockOffsets[entry] & 0xFF) * 16; };
    if constexpr (Family::kOutputs == 4) {
        out[0] = at(half ? 2 : 0), out[1] = at(half ? 3 : 1);
        out[2] = at(half ? 5 : 4), out[3] = at(half ? 7 : 6);
    } else {
        for (int c = 0; c < 3; ++c)
            for (int side = 0; side < 2; ++side) out[2 * c + side] = at(8 + 4 * c + 2 * int(half) + side);
    }
}

// Source bytes of one 16-pixel group, for the families that stream one
// interleaved image and are walked a macroblock at a time (0: the others).
template <class Family>
inline auto SourceGroupBytes(const Family& fam, int) -> decltype(std::size_t(fam.SourceGroupBytes())) {
    return fam.SourceGroupBytes();
}
template <class Family>
inline std::size_t SourceGroupBytes(const Family&, long) { return 0; }

// Whole macroblocks of a row with all 16 lines by a family's own loop, for
// the families that have one (false: the walk converts them).
template <class Family>
inline auto OwnMacroblocks(const Family& fam, const inputwalk::SourceLine lines[16],
                           const std::size_t places[2][Family::kOutputs], uint8_t* dst, uint64_t count, int)
    -> decltype(bool(fam.Macroblocks(lines, places, dst, count))) {
    return fam.Macroblocks(lines, places, dst, count);
}
template <class Family>
inline bool OwnMacroblocks(const Family&, const inputwalk::SourceLine*, const std::size_t (*)[Family::kOutputs],
                           uint8_t*, uint64_t, long) {
    return false;
}

// Whole macroblocks of a row over the lines present (any count, `offsets`
// giving each line's output places within a macroblock) by a family's own
// loop, for the families that have one (false: the walk converts them).
template <class Family>
inline auto OwnMacroblockLines(const Family& fam, const inputwalk::SourceLine* lines,
                               const std::size_t (*offsets)[Family::kOutputs], unsigned count, uint8_t* dst,
                               uint64_t whole, int)
    -> decltype(bool(fam.MacroblockLines(lines, offsets, count, dst, whole))) {
    return fam.MacroblockLines(lines, offsets, count, dst, whole);
}
template <class Family>
inline bool OwnMacroblockLines(const Family&, const inputwalk::SourceLine*, const std::size_t (*)[Family::kOutputs],
                               unsigned, uint8_t*, uint64_t, long) {
    return false;
}

// The macroblock row walked one macroblock at a time, all its lines, for
// families that stream one interleaved image: a macroblock's output stays
// in the first-level cache while it is filled, where a line-by-line walk
// sends every group's stores to lines of four blocks far apart. Source
// lines and output are prefetched a few macroblocks ahead.
template <class Family, class Locate>
int32_t MacroblockMajor(const Family& family, Locate locate, const LineTable& table, const inputwalk::RowLines& rows,
                        const std::size_t places[2][Family::kOutputs], uint8_t* dst, uint64_t whole, unsigned tail,
                        std::size_t groupBytes) {
    // A copy the output stores cannot alias, so the family's constants
    // stay in registers instead of being reloaded after every store.
    const Family fam = family;
    constexpr uint64_t kAhead = 4;  // macroblocks
    inputwalk::SourceLine lines[16];
    std::size_t offsets[16][Family::kOutputs];
    unsigned count = 0;
    for (unsigned y = 0; y < 16; ++y) {
        const unsigned half = y / 8, row = y % 8;
        if (row >= (half ? rows.lower : rows.upper)) continue;
        lines[count] = locate(table.line[y]);
        for (unsigned k = 0; k < Family::kOutputs; ++k) offsets[count][k] = std::size_t(row) * 16 + places[half][k];
        ++count;
    }
    auto convert = [&](uint64_t m, auto&& group) {
        uint8_t* mb = dst + std::size_t(m) * Family::kMBBytes;
        for (unsigned i = 0; i < count; ++i) {
            int16_t* out[Family::kOutputs];
            for (unsigned k = 0; k < Family::kOutputs; ++k) out[k] = reinterpret_cast<int16_t*>(mb + offsets[i][k]);
            group(lines[i], out);
        }
    };
    if (OwnMacroblockLines(fam, lines, offsets, count, dst, whole, 0) ||
        (count == 16 && OwnMacroblocks(fam, lines, places, dst, whole, 0))) {
        if (tail != 0)
            convert(whole,
                    [&](const inputwalk::SourceLine& line, int16_t* const* out) { fam.Tail(line, whole, tail, out); });
        return kFmtSuccess;
    }
    if (count == 16) {
        // Every line present (the usual case): a straight loop whose output
        // addresses are a base per half plus constant displacements, so the walk costs little beside the
        // conversion itself.
        for (uint64_t m = 0; m < whole; ++m) {
            uint8_t* mb = dst + std::size_t(m) * Family::kMBBytes;
            if (m + kAhead < whole) {
                // Only the cache lines a group starts: a 32-byte group needs none every other time.
                const uint64_t from = ((m + kAhead) * groupBytes + 63) & ~uint64_t(63);
                const uint64_t to = (m + kAhead + 1) * groupBytes;
                for (uint64_t b = from; b < to; b += 64)
                    for (unsigned i = 0; i < 16; ++i)
                        _mm_prefetch(reinterpret_cast<const char*>(lines[i].main) + b, _MM_HINT_T0);
                const char* out = reinterpret_cast<const char*>(mb + kAhead * Family::kMBBytes);
                for (std::size_t b = 0; b < Family::kMBBytes; b += 64) _mm_prefetch(out + b, _MM_HINT_T0);
            }
            for (unsigned half = 0; half < 2; ++half) {
                int16_t* base[Family::kOutputs];
                for (unsigned k = 0; k < Family::kOutputs; ++k)
                    base[k] = reinterpret_cast<int16_t*>(mb + places[half][k]);
#pragma GCC unroll 8
                for (unsigned row = 0; row < 8; ++row) {
                    int16_t* out[Family::kOutputs];
                    for (unsigned k = 0; k < Family::kOutputs; ++k) out[k] = base[k] + 8 * row;
                    fam.Group(lines[8 * half + row], m, out);
                }
            }
        }
        if (tail != 0)
            convert(whole,
                    [&](const inputwalk::SourceLine& line, int16_t* const* out) { fam.Tail(line, whole, tail, out); });
        return kFmtSuccess;
    }
    for (uint64_t m = 0; m < whole; ++m) {
        if (m + kAhead < whole) {
            const uint64_t from = ((m + kAhead) * groupBytes + 63) & ~uint64_t(63), to = (m + kAhead + 1) * groupBytes;
            for (unsigned i = 0; i < count; ++i)
                for (uint64_t b = from; b < to; b += 64)
                    _mm_prefetch(reinterpret_cast<const char*>(lines[i].main) + b, _MM_HINT_T0);
            // The output too: its lines are rarely in cache before the row is written.
            const char* out = reinterpret_cast<const char*>(dst + std::size_t(m + kAhead) * Family::kMBBytes);
            for (std::size_t b = 0; b < Family::kMBBytes; b += 64) _mm_prefetch(out + b, _MM_HINT_T0);
        }
        convert(m, [&](const inputwalk::SourceLine& line, int16_t* const* out) { fam.Group(line, m, out); });
    }
    if (tail != 0)
        convert(whole,
                [&](const inputwalk::SourceLine& line, int16_t* const* out) { fam.Tail(line, whole, tail, out); });
    return kFmtSuccess;
}

// A row's split into whole macroblocks and a tail of fewer than 16 pixels
// (`read` counts both), with the macroblocks no picture pixel reaches
// cleared, and the read ones too where the row is partial.
struct RowSplit {
    uint64_t whole;
    unsigned tail;
    uint64_t read;
};
inline RowSplit SplitAndClearRow(const Formatter& f, const InPutFormattingStruct* opts, uint8_t* dst,
                                 uint64_t mbCount, uint64_t pixels, std::size_t mbBytes) {
    pixels = std::min<uint64_t>(pixels, 16 * mbCount);
    const RowSplit s{pixels / 16, unsigned(pixels % 16), (pixels + 15) / 16};
    if (inputwalk::PartialRow(f, opts)) std::memset(dst, 0, std::size_t(s.whole) * mbBytes);
    if (mbCount > s.whole)
        std::memset(dst + std::size_t(s.whole) * mbBytes, 0, std::size_t(mbCount - s.whole) * mbBytes);
    return s;
}

// One macroblock row of `mbCount` macroblocks from the first `pixels`
// pixels of each line: whole macroblocks of 16 pixels, then one of the
// remaining pixels, then macroblocks of zeros. The caller has made its own
// checks; this one refuses an unsupported structure before writing. The row
// is zeroed where no picture line or pixel reaches.
template <class Family, class Locate>
int32_t MacroblockRow(const Formatter& f, const Family& fam, Locate locate, uint8_t* dst, uint64_t mbCount,
                      uint64_t pixels, const InPutFormattingStruct* opts, uint64_t pitch) {
    LineTable table;
    if (!table.Build(f, pitch)) return kFmtUnsupportedStructure;
    const std::size_t mbBytes = Family::kMBBytes;
    const RowSplit split = SplitAndClearRow(f, opts, dst, mbCount, pixels, mbBytes);
    const uint64_t whole = split.whole, read = split.read;
    const unsigned tail = split.tail;
    const inputwalk::RowLines rows = inputwalk::LinesOfRow(f, opts);
    std::size_t places[2][Family::kOutputs];
    BlockPlaces<Family>(f, 0, places[0]);
    BlockPlaces<Family>(f, 1, places[1]);
    const std::size_t ahead = SourceGroupBytes(fam, 0);
    if (ahead != 0) return MacroblockMajor(fam, locate, table, rows, places, dst, whole, tail, ahead);
    for (unsigned y = 0; y < 16; ++y) {
        const unsigned half = y / 8, row = y % 8;
        if (row >= (half ? rows.lower : rows.upper)) continue;
        const inputwalk::SourceLine line = locate(table.line[y]);
        int16_t* out[Family::kOutputs];
        for (unsigned k = 0; k < Family::kOutputs; ++k)
            out[k] = reinterpret_cast<int16_t*>(dst + std::size_t(row) * 16 + places[half][k]);
        for (uint64_t m = 0; m < whole; ++m) {
            fam.Group(line, m, out);
            for (unsigned k = 0; k < Family::kOutputs; ++k) out[k] += mbBytes / 2;
        }
        if (read > whole) fam.Tail(line, whole, tail, out);
    }
    return kFmtSuccess;
}

// Macroblocks a row asks for, and the pixels of each line it may read: never
// more than the configured width, so a count or width beyond the picture
// reads nothing past the line and gets macroblocks of zeros.
inline uint64_t MacroblocksForWidth(uint64_t pixels) { return (pixels + 15) / 16; }
inline uint64_t LinePixels(const Formatter& f, uint64_t asked) { return std::min<uint64_t>(asked, f.width); }

// One 4:2:2 plane row set: `width` pixels of a line into the Y, Cb and Cr rows.
template <class Family>
void PlanarLine(const Family& fam, const inputwalk::SourceLine& line, uint64_t width, int16_t* y, int16_t* cb,
                int16_t* cr) {
    const uint64_t groups = width / 16;
    for (uint64_t g = 0; g < groups; ++g) {
        int16_t* out[4] = {y + 16 * g, y + 16 * g + 8, cb + 8 * g, cr + 8 * g};
        fam.Group(line, g, out);
    }
    const unsigned tail = unsigned(width % 16);
    if (tail != 0) {
        // The tail writes whole 8-sample rows only where a full group would;
        // it goes through scratch so the plane rows end where the picture does.
        alignas(16) int16_t scratch[4][8] = {};
        int16_t* out[4] = {scratch[0], scratch[1], scratch[2], scratch[3]};
        fam.Tail(line, groups, tail, out);
        const std::size_t chroma = tail / 2;  // an odd last pixel has no chroma column in the plane
        std::memcpy(y + 16 * groups, scratch[0], 2 * std::min(tail, 8u));
        if (tail > 8) std::memcpy(y + 16 * groups + 8, scratch[1], 2 * (tail - 8));
        std::memcpy(cb + 8 * groups, scratch[2], 2 * chroma);
        std::memcpy(cr + 8 * groups, scratch[3], 2 * chroma);
    }
}

// The planar walk of the 4:2:2 families, after the ready and pointer checks:
// records the stride, refuses an unserved structure (-3), planar sample size
// (-6) or sampling mode (12), then converts lines first .. end - 1 in pairs
// into 16-bit planes, never past the planes' last row.
// The first step of every planar walk: records the stride (the natural
// pitch when the structure is refused, -3) and gives the source pitch.
inline int32_t PlanarPitch(Formatter& f, uint64_t naturalPitch, uint64_t* pitch) {
    f.pitch = uint32_t(naturalPitch);
    if (!StructureServed(f)) return kFmtUnsupportedStructure;
    *pitch = SourcePitch(f, naturalPitch);
    f.pitch = uint32_t(f.onePicture != 0 ? *pitch : 2 * *pitch);
    return kFmtSuccess;
}

// Rows of each plane of the planar path: the frame's lines, or a field's
// with the half-height flag, and the lines beyond the last macroblock row.
inline uint64_t PlaneRows(const Formatter& f) {
    return (f.reserved[0] != 0 ? f.lines / 2u : f.lines) + uint64_t(f.paddingLines);
}

template <class Family, class Locate>
int32_t PlanarRows(Formatter& f, const Family& fam, Locate locate, uint8_t* dst, unsigned long first,
                   unsigned long end, uint64_t naturalPitch) {
    uint64_t pitch = 0;
    const int32_t status = PlanarPitch(f, naturalPitch, &pitch);
    if (status != kFmtSuccess) return status;
    if (f.modeWord != 2) return kFmtPlanarSampleSize;
    if (f.samplingMode != 1) return kFmtSimdModeNotProvided;

    const uint64_t width = f.width;
    const uint64_t rows = PlaneRows(f);
    const std::size_t yStride = std::size_t(width) * 2;
    const std::size_t cStride = std::size_t(width / 2) * 2;
    uint8_t* yPlane = dst;
    uint8_t* cbPlane = yPlane + yStride * rows;
    uint8_t* crPlane = cbPlane + cStride * rows;
    const uint64_t field = inputwalk::FieldOffset(f, pitch);

    uint64_t row = first;
    for (uint64_t q = 0; first / 2 + q < end / 2; ++q) {
        inputwalk::LineOffset a, b;
        inputwalk::PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, field, first, q, &a, &b);
        for (int second = 0; second < 2; ++second, ++row) {
            if (row >= rows) return kFmtSuccess;
            const inputwalk::LineOffset& off = second ? b : a;
            PlanarLine(fam, locate(off), width,
                       reinterpret_cast<int16_t*>(yPlane + row * yStride),
                       reinterpret_cast<int16_t*>(cbPlane + row * cStride),
                       reinterpret_cast<int16_t*>(crPlane + row * cStride));
        }
    }
    return kFmtSuccess;
}

// ---- Sample arithmetic shared by the families.

// Clamp limits and level shift of one component, as vectors and scalars.
struct Levels {
    __m128i lo, hi, shift;
    int32_t loS, hiS, shiftS;
    void Set(uint16_t lower, uint16_t upper, int32_t levelShift) {
        loS = int16_t(lower), hiS = int16_t(upper), shiftS = levelShift;
        lo = _mm_set1_epi16(int16_t(lower));
        hi = _mm_set1_epi16(int16_t(upper));
        shift = _mm_set1_epi16(int16_t(levelShift));
    }
    // Clamped as signed 16-bit values (maximum first), then level-shifted.
    __m128i Apply(__m128i v) const { return _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(v, lo), hi), shift); }
    int16_t Apply(int32_t v) const {
        const int32_t s = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
        const int32_t c = s < loS ? loS : s;
        return int16_t(uint16_t(uint32_t((c > hiS ? hiS : c) - shiftS)));
    }
};

inline Levels LumaLevels(const Formatter& f, int32_t shift) {
    Levels l;
    l.Set(f.clipLimits[1], f.clipLimits[0], shift);
    return l;
}
inline Levels ChromaLevels(const Formatter& f, int32_t shift) {
    Levels l;
    l.Set(f.clipLimits[3], f.clipLimits[2], shift);
    return l;
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The tail pair at pixel i (even) of a 16-pixel group: its two lumas in the
// left or right luma output, its chroma in the Cb and Cr outputs.
inline void PutTailPair(int16_t* const out[4], unsigned i, int16_t y0, int16_t y1, int16_t cb, int16_t cr) {
    int16_t* yRow = i < 8 ? out[0] + i : out[1] + (i - 8);
    yRow[0] = y0;
    yRow[1] = y1;
    out[2][i / 2] = cb;
    out[3][i / 2] = cr;
}
inline void PutTailPair(int16_t* const out[4], unsigned i, const Levels& luma, const Levels& chroma, int32_t y0,
                        int32_t y1, int32_t cb, int32_t cr) {
    PutTailPair(out, i, luma.Apply(y0), luma.Apply(y1), chroma.Apply(cb), chroma.Apply(cr));
}

// The even 16-bit lanes of a, then of b: a0 a2 a4 a6 b0 b2 b4 b6, never
// saturated (each lane is sign-extended before the pack).
inline __m128i vecIdiom_collectEven_epi16_nopack(__m128i a, __m128i b) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}

// Unsigned saturating pack of signed 32-bit lanes to 16 bits, with SSE2.
inline __m128i PackUs32(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(65535);
    const __m128i bias = _mm_set1_epi32(32768);
    a = _mm_and_si128(a, _mm_cmpgt_epi32(a, zero));
    b = _mm_and_si128(b, _mm_cmpgt_epi32(b, zero));
    const __m128i aBig = _mm_cmpgt_epi32(a, top), bBig = _mm_cmpgt_epi32(b, top);
    a = _mm_or_si128(_mm_andnot_si128(aBig, a), _mm_and_si128(aBig, top));
    b = _mm_or_si128(_mm_andnot_si128(bBig, b), _mm_and_si128(bBig, top));
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000)));
}

// Eight pixels of four 16-bit components (four vectors of two pixels each)
// into one vector per component.
inline void Transpose4x8(__m128i a, __m128i b, __m128i c, __m128i d, __m128i comp[4]) {
    const __m128i t0 = _mm_unpacklo_epi16(a, b), t1 = _mm_unpackhi_epi16(a, b);
    const __m128i t2 = _mm_unpacklo_epi16(c, d), t3 = _mm_unpackhi_epi16(c, d);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    comp[0] = _mm_unpacklo_epi64(u0, u2);
    comp[1] = _mm_unpackhi_epi64(u0, u2);
    comp[2] = _mm_unpacklo_epi64(u1, u3);
    comp[3] = _mm_unpackhi_epi64(u1, u3);
}

// Four-component pixels, 8 of them from `px`, one 16-bit vector per
// component. `bytes` is 1 (8-bit components, widened) or 2.
inline void Components4x8(const uint8_t* px, unsigned bytes, __m128i comp[4]) {
    if (bytes == 2) {
        Transpose4x8(Load(px), Load(px + 16), Load(px + 32), Load(px + 48), comp);
    } else {
        const __m128i zero = _mm_setzero_si128();
        const __m128i v0 = Load(px), v1 = Load(px + 16);
        Transpose4x8(_mm_unpacklo_epi8(v0, zero), _mm_unpackhi_epi8(v0, zero), _mm_unpacklo_epi8(v1, zero),
                     _mm_unpackhi_epi8(v1, zero), comp);
    }
}

// Where R, G and B lie in a pixel, and how many components it has.
struct RGBPlaces {
    unsigned components;
    unsigned r, g, b;
};

// The component orders of interleaved RGB pixels: 4 A R G B, 8 B G R A,
// 0x800 R G B x, 0x1000 x B G R, 64 R G B, 128 B G R. False for any other.
inline bool RGBPlacesOf(uint32_t order, RGBPlaces* out) {
    switch (order) {
        case 4: *out = {4, 1, 2, 3}; return true;
        case 8: *out = {4, 2, 1, 0}; return true;
        case 0x800: *out = {4, 0, 1, 2}; return true;
        case 0x1000: *out = {4, 3, 2, 1}; return true;
        case 64: *out = {3, 0, 1, 2}; return true;
        case 128: *out = {3, 2, 1, 0}; return true;
        default: return false;
    }
}

// R, G and B of 8 pixels as 16-bit vectors (the source samples, unscaled).
// Three-component pixels are gathered one by one: no vector shuffle of
// SSE2 takes them apart cheaply, and no profile on the main road uses them.
inline void RGB8(const uint8_t* px, const RGBPlaces& p, unsigned bytes, __m128i rgb[3]) {
    if (p.components == 4) {
        __m128i comp[4];
        Components4x8(px, bytes, comp);
        rgb[0] = comp[p.r], rgb[1] = comp[p.g], rgb[2] = comp[p.b];
        return;
    }
    alignas(16) uint16_t lanes[3][8];
    const unsigned place[3] = {p.r, p.g, p.b};
    for (unsigned i = 0; i < 8; ++i)
        for (unsigned c = 0; c < 3; ++c) {
            const uint8_t* at = px + (3 * i + place[c]) * bytes;
            lanes[c][i] = bytes == 1 ? *at : inputwalk::LoadU16(at);
        }
    for (unsigned c = 0; c < 3; ++c) rgb[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[c]));
}

// One component of pixel `i` of a line, for the scalar tails.
inline uint16_t RGBComponent(const uint8_t* line, const RGBPlaces& p, unsigned bytes, uint64_t i, unsigned place) {
    const uint8_t* at = line + (p.components * i + place) * bytes;
    return bytes == 1 ? *at : inputwalk::LoadU16(at);
}

// ---- 16-bit working values of RGB components (the YCbCr-coded RGB
// families work on them; the RGB-coded signed 2.14 family codes them).
enum class WorkingKind { Uchar, Short, Ushort106, S214 };

struct RGBWorking {
    WorkingKind kind;
    uint32_t range;    // white - black, as the 16-bit range vector holds it
    int32_t black256;  // black x 256
    __m128i rangeVec, black256Vec, rangeHigh;

    RGBWorking(const Formatter& f, WorkingKind k) : kind(k) {
        const uint8_t* rv = f.ConstantVector(kVecRange);
        const uint8_t* bv = f.ConstantVector(kVecBlack256);
        range = inputwalk::LoadU16(rv);
        std::memcpy(&black256, bv, 4);
        rangeVec = _mm_load_si128(reinterpret_cast<const __m128i*>(rv));
        black256Vec = _mm_load_si128(reinterpret_cast<const __m128i*>(bv));
        // A signed multiply reads a range of 32768 and above as negative.
        rangeHigh = range >= 32768 ? _mm_set1_epi32(-1) : _mm_setzero_si128();
    }

    // Eight components (16-bit lanes) to eight working values.
    template <WorkingKind K>
    __m128i Vec(__m128i x) const {
        if constexpr (K == WorkingKind::Uchar) {
            return _mm_slli_epi16(x, 8);
        } else if constexpr (K == WorkingKind::Short) {
            const __m128i t = _mm_add_epi16(_mm_sub_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(32));
            return _mm_slli_epi16(_mm_srli_epi16(t, 6), 6);
        } else if constexpr (K == WorkingKind::Ushort106) {
            return x;
        } else {
            const __m128i lo = _mm_mullo_epi16(x, rangeVec);
            const __m128i hi = _mm_add_epi16(_mm_mulhi_epi16(x, rangeVec), _mm_and_si128(x, rangeHigh));
            const __m128i round = _mm_set1_epi32(128);
            const __m128i p0 =
                _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), round), 6), black256Vec);
            const __m128i p1 =
                _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), round), 6), black256Vec);
            return PackUs32(p0, p1);
        }
    }

    int32_t Scalar(uint16_t x) const {
        switch (kind) {
            case WorkingKind::Uchar:
                return int32_t(x) << 8;
            case WorkingKind::Short:
                return ((int32_t(x) - (x >> 8) + 32) >> 6) << 6;
            case WorkingKind::Ushort106:
                return x;
            default: {
                const int32_t w = ((int32_t(int16_t(x)) * int32_t(range) + 128) >> 6) + black256;
                return w < 0 ? 0 : w > 65535 ? 65535 : w;
            }
        }
    }
};

}  // namespace optinput
}  // namespace vog

#endif
