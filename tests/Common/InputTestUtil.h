// Shared fixtures of the input formatter tests: a formatter description as
// the SDK builds it, a client frame stored in any picture structure (with
// guard bytes, so ASan and the guard check catch reads or writes outside it),
// and a naive model of which frame line each macroblock line comes from.
#ifndef VOG_TESTS_COMMON_INPUT_TEST_UTIL_H
#define VOG_TESTS_COMMON_INPUT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "support/TestSupport.h"

namespace vog_test {

struct PictureShape {
    uint32_t structure = 64;
    bool onePicture = true;
    unsigned width = 32;
    unsigned lines = 32;   // frame lines
    unsigned depth = 8;
    uint32_t order = 1;
    uint32_t gap = 0;      // inter-field gap of field-separated buffers
    uint32_t rowBytes = 0; // 0: the class's default pitch
};

inline std::string Describe(const PictureShape& s) {
    return "structure " + std::to_string(s.structure) + " onePicture " + std::to_string(s.onePicture) + " width " +
           std::to_string(s.width) + " lines " + std::to_string(s.lines) + " depth " + std::to_string(s.depth) +
           " order " + std::to_string(s.order) + " rowBytes " + std::to_string(s.rowBytes);
}

// Lines of the coded picture (a field when two fields are coded), its
// macroblock rows and the lines of the last row below it.
inline unsigned CodedLines(const PictureShape& s) { return s.onePicture ? s.lines : s.lines / 2; }
inline unsigned MacroblockRows(const PictureShape& s) { return (CodedLines(s) + 15) / 16; }
inline unsigned LinesBeyond(const PictureShape& s) { return MacroblockRows(s) * 16 - CodedLines(s); }

inline ::FormatterInfo_t MakeInfo(const PictureShape& s) {
    ::FormatterInfo_t info;
    info.samplingMode = 1;
    info.pictureStructure = s.structure;
    info.componentOrder = s.order;
    info.resolution = 1;
    info.bitDepth = uint8_t(s.depth);
    const uint16_t hi = uint16_t((1u << s.depth) - 1);
    info.clipLimits[0] = hi, info.clipLimits[1] = 0, info.clipLimits[2] = hi, info.clipLimits[3] = 0;
    info.srcRowBytes = s.rowBytes;
    info.interFieldGap = s.gap;
    info.lines = uint16_t(s.lines);
    info.width = uint16_t(s.width);
    info.mbRows = uint16_t(MacroblockRows(s));
    info.mbColumns = uint16_t((s.width + 15) / 16);
    info.paddingLines = uint16_t(LinesBeyond(s));
    info.onePicture = s.onePicture ? 1 : 0;
    info.blockLayoutType = 7;
    info.colorSpace = 8;
    info.modeWord = 2;
    info.flag = 0;
    return info;
}

// Where frame line L is stored: its byte offset in a buffer of the given
// pitch, for each picture structure.
inline size_t FieldBytes(const PictureShape& s, size_t pitch) { return (s.lines / 2) * pitch + s.gap; }
inline size_t StoredLine(const PictureShape& s, size_t pitch, unsigned L) {
    switch (s.structure) {
        case 4:
        case 128:
            return (L % 2) * FieldBytes(s, pitch) + (L / 2) * pitch;
        case 8:
        case 256:
            return (1 - L % 2) * FieldBytes(s, pitch) + (L / 2) * pitch;
        default:
            return L * pitch;
    }
}
inline size_t FrameBytes(const PictureShape& s, size_t pitch) {
    const bool separated = s.structure == 4 || s.structure == 8 || s.structure == 128 || s.structure == 256;
    return separated ? 2 * FieldBytes(s, pitch) : s.lines * pitch;
}

// Frame line of line y of macroblock row r of field f.
inline unsigned FrameLine(const PictureShape& s, unsigned field, unsigned r, unsigned y) {
    const unsigned codedLine = 16 * r + y;
    return s.onePicture ? codedLine : 2 * codedLine + field;
}

// Pointer the encoder hands over for macroblock row r of field f: the
// row's first line within the field being coded (for a frame coded as one
// picture from a field-separated buffer, within the field stored first).
inline size_t RowStart(const PictureShape& s, size_t pitch, unsigned field, unsigned r) {
    const bool separated = s.structure == 4 || s.structure == 8 || s.structure == 128 || s.structure == 256;
    if (s.onePicture) return separated ? 8 * r * pitch : 16 * r * pitch;
    return StoredLine(s, pitch, FrameLine(s, field, r, 0));
}

// Sample (row i, column c) of block b of macroblock k.
inline int16_t BlockSample(const uint8_t* mbData, size_t mbBytes, unsigned k, unsigned b, unsigned i, unsigned c) {
    int16_t v;
    std::memcpy(&v, mbData + k * mbBytes + b * 128 + (i * 8 + c) * 2, 2);
    return v;
}

inline int16_t PlaneSample(const uint8_t* plane, size_t stride, unsigned row, unsigned x) {
    int16_t v;
    std::memcpy(&v, plane + row * stride + 2 * x, 2);
    return v;
}


// ---- 4:2:2 checks against a model of the picture.
//
// code(comp, L, x): the clamped code of frame line L before the level shift:
// comp 0 luma of pixel x, 1 Cb and 2 Cr of the pair whose first pixel is x
// (past the picture, x is the last readable pixel: the columns beyond
// repeat it).
using CodeFn = std::function<int32_t(int comp, unsigned L, unsigned x)>;
// call(field, row, options, dst): formats macroblock row `row` of `field`.
using RowCall = std::function<int32_t(unsigned field, unsigned row, vog::InPutFormattingStruct& opts, uint8_t* dst)>;

struct Expect422 {
    unsigned lastPixel;  // last pixel the row may read
    int32_t shift;       // level shift subtracted
    int32_t fill;        // value of the lines below the picture on the last row
};

inline int32_t Expected422(const PictureShape& s, const Expect422& e, const CodeFn& code, unsigned field, unsigned r,
                           unsigned k, unsigned b, unsigned i, unsigned c) {
    const unsigned y = (b == 2 || b == 3 || b == 5 || b == 7) ? 8 + i : i;
    if (16 * r + y >= CodedLines(s)) return e.fill;
    const unsigned L = FrameLine(s, field, r, y);
    if (b < 4) {
        const unsigned x = std::min(16 * k + (b & 1) * 8 + c, e.lastPixel);
        return code(0, L, x) - e.shift;
    }
    const unsigned x = std::min(16 * k + 2 * c, e.lastPixel);
    return code(b < 6 ? 1 : 2, L, x) - e.shift;
}

// Formats every macroblock row of every coded field and compares each
// sample with the model; the destination carries guard bytes.
inline void CheckMacroblockRows(const PictureShape& s, unsigned nMB, const Expect422& e, const CodeFn& code,
                                const RowCall& call) {
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    for (unsigned f = 0; f < fields; ++f) {
        for (unsigned r = 0; r < rows; ++r) {
            GuardedBuffer<uint8_t> dst(nMB * 1024, 0x5A);
            vog::InPutFormattingStruct opts;
            opts.lastRowPartial = r + 1 == rows ? 1 : 0;
            ASSERT_EQ(0, call(f, r, opts, dst.bytes())) << Describe(s) << " field " << f << " row " << r;
            ASSERT_TRUE(dst.GuardsIntact()) << Describe(s);
            for (unsigned k = 0; k < nMB; ++k)
                for (unsigned b = 0; b < 8; ++b)
                    for (unsigned i = 0; i < 8; ++i)
                        for (unsigned c = 0; c < 8; ++c) {
                            const int32_t want = Expected422(s, e, code, f, r, k, b, i, c);
                            const int16_t got = BlockSample(dst.bytes(), 1024, k, b, i, c);
                            if (got != want) {
                                FAIL() << Describe(s) << " field " << f << " row " << r << " mb " << k << " block "
                                       << b << " (" << i << "," << c << "): got " << got << " want " << want;
                            }
                        }
        }
    }
}

// Planes of `planeRows` rows: Y of width samples, Cb and Cr of width / 2.
struct PlaneBuffer {
    PlaneBuffer(unsigned width, unsigned planeRows)
        : w(width), n(planeRows), buf(size_t(width) * planeRows * 2 + size_t(width / 2) * planeRows * 4, 0x5A) {}
    int16_t Y(unsigned row, unsigned x) const { return PlaneSample(bytes(), 2 * w, row, x); }
    int16_t Cb(unsigned row, unsigned p) const { return PlaneSample(bytes() + size_t(2) * w * n, w, row, p); }
    int16_t Cr(unsigned row, unsigned p) const { return PlaneSample(bytes() + size_t(3) * w * n, w, row, p); }
    const uint8_t* bytes() const { return const_cast<GuardedBuffer<uint8_t>&>(buf).bytes(); }
    unsigned w, n;
    GuardedBuffer<uint8_t> buf;
};

// call(field, row, firstLine, endLine, options, planes): one planar call.
using PlanarCall = std::function<int32_t(unsigned field, unsigned row, unsigned firstLine, unsigned endLine,
                                         vog::InPutFormattingStruct& opts, uint8_t* planes)>;

// Plane rows firstRow .. endRow - 1 hold frame lines lineOf(row).
inline void CheckPlaneRows(const PictureShape& s, const PlaneBuffer& p, unsigned firstRow, unsigned endRow,
                           int32_t shift, const CodeFn& code, const std::function<unsigned(unsigned)>& lineOf,
                           const std::string& what) {
    for (unsigned row = firstRow; row < endRow; ++row) {
        const unsigned L = lineOf(row);
        for (unsigned x = 0; x < s.width; ++x) {
            const int32_t want = code(0, L, x) - shift;
            if (p.Y(row, x) != want) FAIL() << what << " Y row " << row << " x " << x << ": " << p.Y(row, x) << " want " << want;
        }
        for (unsigned q = 0; q < s.width / 2; ++q) {
            const int32_t cb = code(1, L, 2 * q) - shift, cr = code(2, L, 2 * q) - shift;
            if (p.Cb(row, q) != cb) FAIL() << what << " Cb row " << row << " pair " << q << ": " << p.Cb(row, q) << " want " << cb;
            if (p.Cr(row, q) != cr) FAIL() << what << " Cr row " << row << " pair " << q << ": " << p.Cr(row, q) << " want " << cr;
        }
    }
}

// The encoder's planar road: each macroblock row from its row pointer with
// firstLine 0 and endLine the row's lines inside the picture.
inline void CheckPlanarRows(const PictureShape& s, int32_t shift, const CodeFn& code, const PlanarCall& call) {
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    for (unsigned f = 0; f < fields; ++f) {
        for (unsigned r = 0; r < rows; ++r) {
            const unsigned end = std::min(16u, CodedLines(s) - 16 * r);
            PlaneBuffer planes(s.width, s.lines + LinesBeyond(s));
            vog::InPutFormattingStruct opts;
            ASSERT_EQ(0, call(f, r, 0, end, opts, planes.buf.bytes())) << Describe(s);
            ASSERT_TRUE(planes.buf.GuardsIntact()) << Describe(s);
            // Lines go in pairs: an odd end leaves its last line out.
            CheckPlaneRows(s, planes, 0, end & ~1u, shift, code, [&](unsigned y) { return FrameLine(s, f, r, y); },
                           Describe(s) + " field " + std::to_string(f) + " row " + std::to_string(r));
        }
    }
}

// A client buffer of exactly the bytes asked for, on the heap: under ASan a
// read one byte before or after it fails the test.
class ExactBuffer {
public:
    explicit ExactBuffer(size_t n, uint8_t fill = 0) : data_(new uint8_t[n == 0 ? 1 : n]), size_(n) {
        std::memset(data_.get(), fill, n);
    }
    uint8_t* bytes() { return data_.get(); }
    size_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_;
};

// A 4:2:2 client frame of Raw components (8-bit, 16-bit or float), stored
// in the shape's picture structure and component order, with random values
// drawn by gen(rng, luma).
template <class Raw>
class Frame422 {
public:
    using Gen = std::function<Raw(std::mt19937&, bool luma)>;
    Frame422(const PictureShape& s, size_t defaultPitch, uint32_t seed, const Gen& gen)
        : shape(s), pitch(s.rowBytes != 0 ? s.rowBytes : defaultPitch), raw_(size_t(s.lines) * (s.width / 2) * 4),
          buf(FrameBytes(s, pitch), 0xC3) {
        std::mt19937 rng(seed);
        const int pos[4] = {s.order == 2 ? 1 : 0, s.order == 2 ? 0 : 1, s.order == 2 ? 3 : 2, s.order == 2 ? 2 : 3};
        for (unsigned L = 0; L < s.lines; ++L)
            for (unsigned p = 0; p < s.width / 2; ++p)
                for (int c = 0; c < 4; ++c) {  // logical order Y0 Cb Y1 Cr
                    const Raw v = gen(rng, c == 0 || c == 2);
                    raw_[(size_t(L) * (s.width / 2) + p) * 4 + c] = v;
                    std::memcpy(buf.bytes() + StoredLine(s, pitch, L) + (size_t(p) * 4 + pos[c]) * sizeof(Raw), &v,
                                sizeof(Raw));
                }
    }
    // Raw value of comp 0 luma, 1 Cb, 2 Cr of pixel x.
    Raw At(int comp, unsigned L, unsigned x) const {
        const size_t base = size_t(L) * (shape.width / 2);
        if (comp == 0) return raw_[(base + x / 2) * 4 + (x & 1) * 2];
        return raw_[(base + x / 2) * 4 + (comp == 1 ? 1 : 3)];
    }
    uint8_t* Row(unsigned field, unsigned r) { return buf.bytes() + RowStart(shape, pitch, field, r); }

    PictureShape shape;
    size_t pitch;
    std::vector<Raw> raw_;
    ExactBuffer buf;
};

}  // namespace vog_test

#endif
