// The walk that every reference input formatter shares: which client line
// feeds which macroblock line (or plane row) for each picture structure, how
// much of a partial last macroblock row is read, where the blocks of a
// macroblock lie, and the 4:2:2 line conversion. A family supplies only its
// source layout and per-sample arithmetic.
#ifndef VOG_FORMATTER_INPUTFORMATTERWALK_H
#define VOG_FORMATTER_INPUTFORMATTERWALK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace inputwalk {

constexpr std::size_t kMB422Bytes = 1024;  // 8 blocks of 64 samples
constexpr std::size_t kMB444Bytes = 1536;  // 12 blocks
constexpr std::size_t kMB422FourBlockBytes = 512;

// The macroblocks of a 4:2:2 row: eight blocks, or, where a family serves
// the block layouts 2 and 8 as such, four: the upper 8 lines only, luma
// left and right, Cb and Cr at block-offset entries 0, 1, 4 and 6.
enum class Shape422 { EightBlocks, FourBlocks };
inline std::size_t MacroblockBytes(Shape422 shape) {
    return shape == Shape422::FourBlocks ? kMB422FourBlockBytes : kMB422Bytes;
}
inline Shape422 LayoutShape(const Formatter& f) {
    return f.blockLayoutType == 2 || f.blockLayoutType == 8 ? Shape422::FourBlocks : Shape422::EightBlocks;
}

// Where one client line lies relative to the row pointer: a part measured
// in lines of the main pitch and a part that crosses into the other stored
// field. Split layouts scale only the first part for their smaller plane.
struct LineOffset {
    uint64_t lines = 0;
    uint64_t field = 0;
};

// The pointers of one client line: the main image, and for the split 10-bit
// layout the matching line of its 2-bit plane.
struct SourceLine {
    const uint8_t* main = nullptr;
    const uint8_t* aux = nullptr;
};

// Distance from a line of the first stored field to the same line of the second.
inline uint64_t FieldOffset(const Formatter& f, uint64_t bytesPerLine) {
    return uint64_t(f.lines / 2u) * bytesPerLine + f.interFieldGap;
}

// Offsets of line pair `pair` counted from `firstLine` (0 on the macroblock
// path). False for a picture structure this walk does not serve.
inline bool PairOffsets(uint32_t structure, bool onePicture, uint64_t pitch, uint64_t fieldOffset,
                        uint64_t firstLine, uint64_t pair, LineOffset* a, LineOffset* b) {
    switch (structure) {
        case 1:
        case 2:
        case 64:
            if (onePicture) {
                a->lines = firstLine * pitch + pair * 2 * pitch;
                b->lines = a->lines + pitch;
            } else {  // one field of an interleaved frame: every second line
                a->lines = firstLine * 2 * pitch + pair * 4 * pitch;
                b->lines = a->lines + 2 * pitch;
            }
            a->field = b->field = 0;
            return true;
        case 4:
        case 128:
        case 8:
        case 256:
            if (onePicture) {
                // Frame line 2i is line i of the field stored first for
                // structures 4/128, of the field stored second for 8/256.
                const bool secondFirst = structure == 8 || structure == 256;
                a->lines = b->lines = (firstLine * pitch) / 2 + pair * pitch;
                a->field = secondFirst ? fieldOffset : 0;
                b->field = secondFirst ? 0 : fieldOffset;
            } else {  // the row pointer already lies in the field being coded
                a->lines = firstLine * pitch + pair * 2 * pitch;
                b->lines = a->lines + pitch;
                a->field = b->field = 0;
            }
            return true;
        default:
            return false;
    }
}

// The Q14 RGB-to-YCbCr matrices: [selector][row][column], selector 0
// Rec.709 and 1 Rec.601, rows Y, Cb, Cr, columns R, G, B. Each luma row
// sums to 16384 and each chroma row to 0; the chroma rows carry the gain
// 224 / 219 so video-range RGB lands in video-range YCbCr.
constexpr int32_t kRGBToYCbCrQ14[2][3][3] = {
    {{3483, 11718, 1183}, {-1920, -6459, 8379}, {8379, -7611, -768}},
    {{4899, 9617, 1868}, {-2828, -5551, 8379}, {8379, -7016, -1363}},
};
inline const int32_t (*RGBToYCbCrMatrix(uint32_t selector))[3] { return kRGBToYCbCrQ14[selector != 0 ? 1 : 0]; }

// Lines of the upper and lower 8-line halves that a macroblock row reads:
// all of them, except on a partial last row flagged by the caller.
struct RowLines {
    unsigned upper = 8;
    unsigned lower = 8;
};

inline RowLines LinesOfRow(const Formatter& f, const InPutFormattingStruct* opts) {
    RowLines r;
    const unsigned beyond = f.paddingLines;
    if (opts != nullptr && opts->lastRowPartial != 0 && beyond != 0) {
        r.upper = beyond >= 16 ? 0 : std::min(8u, 16u - beyond);
        r.lower = beyond >= 8 ? 0 : 8u - beyond;
    }
    return r;
}

inline bool PartialRow(const Formatter& f, const InPutFormattingStruct* opts) {
    return opts != nullptr && opts->lastRowPartial != 0 && f.paddingLines != 0;
}

// "Above the maximum gives the maximum, otherwise below the minimum gives the minimum."
inline int32_t Clamp(int32_t v, uint16_t lo, uint16_t hi) {
    if (v > int32_t(hi)) return hi;
    if (v < int32_t(lo)) return lo;
    return v;
}
inline int32_t ClampLuma(const Formatter& f, int32_t v) { return Clamp(v, f.clipLimits[1], f.clipLimits[0]); }
inline int32_t ClampChroma(const Formatter& f, int32_t v) { return Clamp(v, f.clipLimits[3], f.clipLimits[2]); }

// v, holding `from` significant bits, rounded (or widened) to `to` bits.
inline int32_t RoundToBits(int64_t v, unsigned from, unsigned to) {
    if (to >= from) return int32_t(v << (to - from));
    const unsigned s = from - to;
    return int32_t((v + (int64_t(1) << (s - 1))) >> s);
}

// The level shift 2^(b - 1); the depth is checked by CommonChecks first.
inline int32_t LevelShift(const Formatter& f) { return int32_t(uint16_t(1u << (f.bitDepth - 1))); }
inline int32_t MacroblockShift(const Formatter& f, const InPutFormattingStruct* opts, bool honoursSkip) {
    return honoursSkip && opts != nullptr && opts->skipLevelShift != 0 ? 0 : LevelShift(f);
}
inline int32_t PlanarShift(const Formatter& f, const InPutFormattingStruct* opts) {
    return opts != nullptr && opts->skipLevelShift == 1 ? 0 : LevelShift(f);
}

inline void Store(uint8_t* p, int32_t v) {
    const int16_t s = int16_t(uint16_t(uint32_t(v)));
    std::memcpy(p, &s, 2);
}
inline uint16_t LoadU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int16_t LoadS16(const uint8_t* p) { return int16_t(LoadU16(p)); }

inline uint8_t* BlockRow(uint8_t* mb, const Formatter& f, int entry, unsigned row) {
    return mb + std::size_t(f.blockOffsets[entry]) * 16 + std::size_t(row) * 16;
}
// The same within a macroblock of the given shape: a four-block macroblock's
// blocks never start past its fourth, whatever the table holds, so none
// reaches the next macroblock.
inline uint8_t* BlockRow(uint8_t* mb, const Formatter& f, Shape422 shape, int entry, unsigned row) {
    if (shape == Shape422::EightBlocks) return BlockRow(mb, f, entry, row);
    const std::size_t at = std::min<std::size_t>(std::size_t(f.blockOffsets[entry]) * 16, kMB422FourBlockBytes - 128);
    return mb + at + std::size_t(row) * 16;
}

// The first checks of every operation: configured, then buffers.
inline int32_t CommonChecks(const CDCTInputFormatter& f, const void* src, const void* dst) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (src == nullptr || dst == nullptr) return kFmtNullBuffer;
    return kFmtSuccess;
}
// Coded depths whose shifts stay defined for every source (8 to 16 bits).
inline bool DepthServed(const Formatter& f) { return f.bitDepth >= 8 && f.bitDepth <= 16; }

// One macroblock row: checks the structure, pre-fills a partial last row
// with `fill`, then hands every line that lies inside the picture to
// lineFn(offset, y) with y = 0..15 its line within the macroblocks.
template <class LineFn>
int32_t WalkMacroblockRow(const Formatter& f, const InPutFormattingStruct* opts, uint8_t* dst, unsigned long nMB,
                          std::size_t mbBytes, int32_t fill, uint64_t pitch, uint64_t fieldOffset, LineFn lineFn) {
    LineOffset a, b;
    if (!PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, fieldOffset, 0, 0, &a, &b))
        return kFmtUnsupportedStructure;
    if (PartialRow(f, opts)) {
        uint8_t sample[2];
        Store(sample, fill);
        for (std::size_t i = 0; i < std::size_t(nMB) * mbBytes; i += 2) std::memcpy(dst + i, sample, 2);
    }
    const RowLines rows = LinesOfRow(f, opts);
    for (unsigned y = 0; y < 16; ++y) {
        const bool inside = y < 8 ? y < rows.upper : y - 8 < rows.lower;
        if (!inside) continue;
        PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, fieldOffset, 0, y / 2, &a, &b);
        lineFn((y & 1) ? b : a, y);
    }
    return kFmtSuccess;
}

// Three 16-bit planes of the planar path: a Y plane of N rows of `width`
// samples, then the Cb and Cr planes of N rows of width / 2 samples.
struct Planes {
    uint8_t* y = nullptr;
    uint8_t* cb = nullptr;
    uint8_t* cr = nullptr;
    std::size_t yStride = 0;
    std::size_t cStride = 0;
    uint64_t rows = 0;  // N
};

// The planar walk: lines firstLine .. endLine - 1 in pairs, line firstLine
// to plane row firstLine and on. lineFn(offset, yRow, cbRow, crRow).
template <class LineFn>
int32_t WalkPlanarLines(Formatter& f, uint8_t* dst, unsigned long firstLine, unsigned long endLine, uint64_t pitch,
                        uint64_t fieldOffset, LineFn lineFn) {
    LineOffset a, b;
    if (!PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, fieldOffset, 0, 0, &a, &b))
        return kFmtUnsupportedStructure;
    // Samples are always written as 16 bits: a smaller stride would run
    // each row into the next and the last one past the planes.
    std::size_t sampleBytes;
    if (f.modeWord == 2) {
        sampleBytes = 2;
    } else if (f.modeWord == 3) {
        sampleBytes = 4;
    } else {
        return kFmtNotProvided;
    }
    f.pitch = uint32_t(pitch);
    Planes p;
    p.rows = (f.reserved[0] != 0 ? f.lines / 2u : f.lines) + uint64_t(f.paddingLines);
    p.yStride = std::size_t(f.width) * sampleBytes;
    p.cStride = p.yStride / 2;
    p.y = dst;
    p.cb = p.y + p.yStride * p.rows;
    p.cr = p.cb + p.cStride * p.rows;

    const uint64_t firstPair = firstLine / 2, endPair = endLine / 2;
    uint64_t row = firstLine;
    for (uint64_t q = 0; firstPair + q < endPair; ++q) {
        PairOffsets(f.pictureStructure, f.onePicture != 0, pitch, fieldOffset, firstLine, q, &a, &b);
        for (int half = 0; half < 2; ++half, ++row) {
            if (row >= p.rows) return kFmtSuccess;  // never past the planes
            lineFn(half ? b : a, p.y + row * p.yStride, p.cb + row * p.cStride, p.cr + row * p.cStride);
        }
    }
    return kFmtSuccess;
}

// ---- 4:2:2 line conversion, shared by the YCbCr and RGB-source families.
//
// A pair source yields, for two pixels x0 and x1 of a line, their clamped
// codes Y0, Y1, Cb, Cr. Pixels past the last readable one are given as the
// last readable one, so a row never reads outside the picture and the
// columns beyond it repeat the last column. BeginSegment starts a run of
// pixels whose chroma filter must not look at what came before.

template <class PairSource>
void Convert422MacroblockLine(PairSource& s, const Formatter& f, const SourceLine& line, uint8_t* dst,
                              unsigned long nMB, unsigned y, uint64_t lastPixel, int32_t shift,
                              Shape422 shape = Shape422::EightBlocks) {
    const unsigned half = y / 8, row = y % 8;
    const std::size_t mbBytes = MacroblockBytes(shape);
    for (unsigned long k = 0; k < nMB; ++k) {
        uint8_t* mb = dst + std::size_t(k) * mbBytes;
        uint8_t* yl = BlockRow(mb, f, shape, half ? 2 : 0, row);
        uint8_t* yr = BlockRow(mb, f, shape, half ? 3 : 1, row);
        uint8_t* cb = BlockRow(mb, f, shape, half ? 5 : 4, row);
        uint8_t* cr = BlockRow(mb, f, shape, half ? 7 : 6, row);
        s.BeginSegment();
        for (unsigned j = 0; j < 8; ++j) {
            const uint64_t x0 = std::min<uint64_t>(uint64_t(k) * 16 + 2 * j, lastPixel);
            const uint64_t x1 = std::min<uint64_t>(uint64_t(k) * 16 + 2 * j + 1, lastPixel);
            int32_t v[4];
            s.Pair(line, x0, x1, v);
            uint8_t* yp = (j < 4 ? yl : yr) + (2 * j % 8) * 2;
            Store(yp, v[0] - shift);
            Store(yp + 2, v[1] - shift);
            Store(cb + 2 * j, v[2] - shift);
            Store(cr + 2 * j, v[3] - shift);
        }
    }
}

template <class PairSource>
void Convert422PlanarLine(PairSource& s, const Formatter& f, const SourceLine& line, uint8_t* yRow,
                          uint8_t* cbRow, uint8_t* crRow, uint64_t lastPixel, int32_t shift) {
    const uint64_t pairs = f.width / 2u;
    s.BeginSegment();
    for (uint64_t j = 0; j < pairs; ++j) {
        int32_t v[4];
        s.Pair(line, std::min(2 * j, lastPixel), std::min(2 * j + 1, lastPixel), v);
        Store(yRow + 4 * j, v[0] - shift);
        Store(yRow + 4 * j + 2, v[1] - shift);
        Store(cbRow + 2 * j, v[2] - shift);
        Store(crRow + 2 * j, v[3] - shift);
    }
    if (f.width & 1u) {  // the odd last pixel: luma only, the chroma rows are full
        int32_t v[4];
        s.Pair(line, lastPixel, lastPixel, v);
        Store(yRow + 4 * pairs, v[0] - shift);
    }
}

// Positions of Y0, Cb, Y1, Cr within a 4:2:2 pixel pair.
struct PairOrder {
    int y0, cb, y1, cr;
};
inline PairOrder PairOrderFor(uint32_t componentOrder) {
    return componentOrder == 2 ? PairOrder{1, 0, 3, 2} : PairOrder{0, 1, 2, 3};
}

// A 4:2:2 YCbCr source read through Codec:
//   static constexpr std::size_t kPairBytes;  bytes of one pixel pair in the main image
//   int32_t Code(const SourceLine&, uint64_t pair, int component, bool luma) const;  unclamped code
template <class Codec>
class YCbCrPairSource {
public:
    YCbCrPairSource(const Formatter& f, const Codec& codec)
        : f_(f), codec_(codec), order_(PairOrderFor(f.componentOrder)) {}
    void BeginSegment() {}
    void Pair(const SourceLine& line, uint64_t x0, uint64_t x1, int32_t v[4]) const {
        const uint64_t pair = x1 / 2;  // x0 and x1 always share a pair
        v[0] = ClampLuma(f_, codec_.Code(line, pair, (x0 & 1) ? order_.y1 : order_.y0, true));
        v[1] = ClampLuma(f_, codec_.Code(line, pair, (x1 & 1) ? order_.y1 : order_.y0, true));
        v[2] = ClampChroma(f_, codec_.Code(line, pair, order_.cb, false));
        v[3] = ClampChroma(f_, codec_.Code(line, pair, order_.cr, false));
    }

private:
    const Formatter& f_;
    const Codec& codec_;
    PairOrder order_;
};

// Last pixel a 4:2:2 YCbCr row may read: the second pixel of its last whole
// pair (an odd width's last pixel has no complete pair in the buffer).
inline uint64_t LastWholePairPixel(const Formatter& f) { return uint64_t(f.width / 2u) * 2 - 1; }

// The row and line loops of every 4:2:2 family once its checks are done:
// `source` yields clamped pair codes, `locate(offset)` the SourceLine. A row
// of four-block macroblocks reads and writes the upper 8 lines only, and a
// partial last row's fill covers its nMB x 512 bytes.
template <class Source, class Locate>
int32_t MacroblockRow422(const Formatter& f, Source& source, Locate locate, uint8_t* dst, unsigned long nMB,
                         const InPutFormattingStruct* opts, uint64_t pitch, uint64_t fieldOffset, int32_t shift,
                         uint64_t lastPixel, Shape422 shape = Shape422::EightBlocks) {
    return WalkMacroblockRow(f, opts, dst, nMB, MacroblockBytes(shape), LevelShift(f) - 1, pitch, fieldOffset,
                             [&](const LineOffset& off, unsigned y) {
                                 if (shape == Shape422::FourBlocks && y >= 8) return;
                                 Convert422MacroblockLine(source, f, locate(off), dst, nMB, y, lastPixel, shift,
                                                          shape);
                             });
}

template <class Source, class Locate>
int32_t PlanarLines422(Formatter& f, Source& source, Locate locate, uint8_t* dst, unsigned long firstLine,
                       unsigned long endLine, uint64_t pitch, uint64_t fieldOffset, int32_t shift,
                       uint64_t lastPixel) {
    return WalkPlanarLines(f, dst, firstLine, endLine, pitch, fieldOffset,
                           [&](const LineOffset& off, uint8_t* yRow, uint8_t* cbRow, uint8_t* crRow) {
                               Convert422PlanarLine(source, f, locate(off), yRow, cbRow, crRow, lastPixel, shift);
                           });
}

// Lines of a single interleaved image at `src`.
struct ImageLines {
    const uint8_t* src;
    SourceLine operator()(const LineOffset& off) const {
        SourceLine line;
        line.main = src + off.lines + off.field;
        return line;
    }
};

// The checks every 4:2:2 operation with one source image makes before it
// writes anything: configured, buffers, 4:2:2 mode, a served depth, and at
// least one whole pixel pair.
// `samplesPerPixel`, when non-zero, is stored as the pixel step once the
// buffers are known good.
inline int32_t Checks422(CDCTInputFormatter& f, const void* src, const void* dst, uint8_t samplesPerPixel = 0) {
    const int32_t status = CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    if (samplesPerPixel != 0) f.samplesPerPixel = samplesPerPixel;
    if (f.samplingMode != 1 || !DepthServed(f) || f.width < 2) return kFmtNotProvided;
    return kFmtSuccess;
}

// The macroblock and planar operations of a 4:2:2 YCbCr family with one
// source image (no split planes). `honoursSkip`: the macroblock path skips
// the level shift when the caller asks.
template <class Codec>
int32_t YCbCrMacroblockRow(CDCTInputFormatter& f, const Codec& codec, uint8_t* src, uint8_t* dst, unsigned long nMB,
                           InPutFormattingStruct* opts, uint64_t defaultPitch, bool honoursSkip) {
    const int32_t status = Checks422(f, src, dst, 2);
    if (status != kFmtSuccess) return status;
    const uint64_t pitch = f.srcRowBytes != 0 ? f.srcRowBytes : defaultPitch;
    YCbCrPairSource<Codec> source(f, codec);
    return MacroblockRow422(f, source, ImageLines{src}, dst, nMB, opts, pitch, FieldOffset(f, pitch),
                            MacroblockShift(f, opts, honoursSkip), LastWholePairPixel(f));
}

template <class Codec>
int32_t YCbCrPlanarLines(CDCTInputFormatter& f, const Codec& codec, uint8_t* src, uint8_t* dst,
                         unsigned long firstLine, unsigned long endLine, InPutFormattingStruct* opts,
                         uint64_t defaultPitch) {
    const int32_t status = Checks422(f, src, dst);
    if (status != kFmtSuccess) return status;
    const uint64_t pitch = f.srcRowBytes != 0 ? f.srcRowBytes : defaultPitch;
    YCbCrPairSource<Codec> source(f, codec);
    return PlanarLines422(f, source, ImageLines{src}, dst, firstLine, endLine, pitch, FieldOffset(f, pitch),
                          PlanarShift(f, opts), LastWholePairPixel(f));
}

}  // namespace inputwalk
}  // namespace vog

#endif
