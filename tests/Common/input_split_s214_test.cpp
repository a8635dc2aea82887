// Reference input formatters for split 10-bit (8-bit image + 2-bit plane)
// and signed 2.14 4:2:2 YCbCr.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"
#include "Common/InputTestUtil.h"

namespace input_split_s214_test {

using namespace vog;
using namespace vog_test;

// Widens by shifting up and narrows by rounding half up. Round(943, 10, 8) = (943 + 2) >> 2 = 236,
// and Round(x, 16, 10) = (x + 32) >> 6.
int32_t Round(int64_t v, unsigned from, unsigned to) {
    return to >= from ? int32_t(v << (to - from)) : int32_t((v + (int64_t(1) << (from - to - 1))) >> (from - to));
}
// Limits a code to 0 through 2^depth - 1.
int32_t Clamp(int32_t v, unsigned depth) { return std::min<int32_t>(std::max<int32_t>(v, 0), (1 << depth) - 1); }

// ---- split 10-bit

// A split client buffer: the 2-bit plane of a stored field (or of the frame)
// first, then its 8-bit image; 10-bit samples per pixel and pair.
class SplitFrame {
public:
    // The image pitch defaults to two bytes per pixel (Y Cb Y Cr per pair) and the plane pitch is
    // a quarter of it, one byte of low bits per four image bytes. Structures 4, 8, 128 and 256
    // store two fields apart, each a plane and then an image, plus the gap. Other structures store
    // the whole frame that way. The 0xC3 fill marks padding bytes that must never be read as
    // samples.
    SplitFrame(const PictureShape& s, uint32_t seed)
        : shape(s), p8(s.rowBytes != 0 ? s.rowBytes : 2 * s.width), p2(p8 / 4),
          separated(s.structure == 4 || s.structure == 8 || s.structure == 128 || s.structure == 256),
          buf(separated ? 2 * FieldSize() : size_t(s.lines) * (p8 + p2), 0xC3),
          samples(size_t(s.lines) * (s.width / 2) * 4) {
        std::mt19937 rng(seed);
        // Slot of logical Y0, Cb, Y1 and Cr: order 2 swaps within each pair and stores Cb Y0 Cr
        // Y1; any other order keeps Y0 Cb Y1 Cr.
        const int pos[4] = {s.order == 2 ? 1 : 0, s.order == 2 ? 0 : 1, s.order == 2 ? 3 : 2, s.order == 2 ? 2 : 3};
        for (unsigned L = 0; L < s.lines; ++L)
            for (unsigned q = 0; q < s.width / 2; ++q) {
                uint8_t low = 0;
                for (int c = 0; c < 4; ++c) {  // logical Y0 Cb Y1 Cr
                    const uint32_t r = rng();
                    // 10-bit samples are 0, 1023 or bits 8 to 17 of the draw.
                    const uint16_t v = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 1023 : uint16_t((r >> 8) & 1023);
                    samples[(size_t(L) * (s.width / 2) + q) * 4 + c] = v;
                    // The image keeps the top eight bits at the stored slot.
                    Image(L)[q * 4 + pos[c]] = uint8_t(v >> 2);
                    // The two low bits of stored slot k go to bits 2k and 2k+1 of the pair's plane
                    // byte. So 0x1B gives slot 0 the value 3, slot 1 the value 2, slot 2 the value
                    // 1 and slot 3 the value 0.
                    low = uint8_t(low | ((v & 3) << (2 * pos[c])));
                }
                Plane(L)[q] = low;
            }
    }
    // One stored field holds half the lines of both the plane and the image, then the gap.
    size_t FieldSize() const { return (shape.lines / 2) * (p8 + p2) + shape.gap; }
    // Start of the stored field holding frame line L, and L's line in it.
    size_t FieldBase(unsigned L) const {
        if (!separated) return 0;
        // Structures 4 and 128 keep odd frame lines in the second stored field; 8 and 256 keep
        // even frame lines there.
        const bool second = (shape.structure == 4 || shape.structure == 128) ? (L & 1) : !(L & 1);
        return second ? FieldSize() : 0;
    }
    unsigned LineInBuffer(unsigned L) const { return separated ? L / 2 : L; }
    unsigned BufferLines() const { return separated ? shape.lines / 2 : shape.lines; }
    uint8_t* Plane(unsigned L) { return buf.bytes() + FieldBase(L) + LineInBuffer(L) * p2; }
    // A field's image starts after its whole plane, that is, after BufferLines plane lines.
    uint8_t* Image(unsigned L) { return buf.bytes() + FieldBase(L) + BufferLines() * p2 + LineInBuffer(L) * p8; }

    // The row pointers the encoder hands over for macroblock row r of field f.
    void RowPointers(unsigned f, unsigned r, InPutFormattingStruct& o) {
        // L is the first frame line of macroblock row r of field f.
        const unsigned L = FrameLine(shape, f, r, 0);
        // For separated one-picture shapes, the pointers use L for structures 4 and 128 and L + 1
        // for 8 and 256. When L is even, each choice is a line of the stored field at offset zero.
        const unsigned first = separated && shape.onePicture ? (shape.structure == 4 || shape.structure == 128 ? L : L + 1)
                                                             : L;
        o.lowBitsPlane = Plane(first);
        o.highBitsImage = Image(first);
    }
    // Luma of pixel x is slot 0 or 2 of pair x / 2. Cb (slot 1) and Cr (slot 3) are shared by both
    // pixels of the pair.
    uint16_t At(int comp, unsigned L, unsigned x) const {
        const size_t base = size_t(L) * (shape.width / 2);
        if (comp == 0) return samples[(base + x / 2) * 4 + (x & 1) * 2];
        return samples[(base + x / 2) * 4 + (comp == 1 ? 1 : 3)];
    }

    PictureShape shape;
    size_t p8, p2;
    bool separated;
    ExactBuffer buf;
    std::vector<uint16_t> samples;
};

void CheckSplit(const PictureShape& s, uint32_t seed) {
    SplitFrame frame(s, seed);
    CBaseInputFormatterYUV_10_2_8 fmt;
    const FormatterInfo_t info = MakeInfo(s);
    ASSERT_EQ(0, fmt.InputDataFormatSetParameters(&info));
    const int32_t shift = 1 << (s.depth - 1);
    // The reference code is the 10-bit sample rounded to the coded depth and clamped; 943 at 8
    // bits gives 236.
    const CodeFn code = [&](int c, unsigned L, unsigned x) { return Clamp(Round(frame.At(c, L, x), 10, s.depth), s.depth); };
    const unsigned nMB = (s.width + 15) / 16;
    // The last pixel covered is the second pixel of the last full pair, (width / 2) * 2 - 1.
    CheckMacroblockRows(s, nMB, Expect422{(s.width / 2) * 2 - 1, shift, shift - 1}, code,
                        [&](unsigned f, unsigned r, InPutFormattingStruct& o, uint8_t* dst) {
                            frame.RowPointers(f, r, o);
                            // The source argument is null; the samples are reached only through
                            // the row pointers just set in o.
                            return fmt.ExtractMBDataFromInterleavedData(nullptr, dst, 0, nMB, &o);
                        });
    // Every macroblock row of the planar road, not just the first, reads
    // the lines its row pointers give.
    CheckPlanarRows(s, shift, code, [&](unsigned f, unsigned r, unsigned a, unsigned b, InPutFormattingStruct& o, uint8_t* p) {
        frame.RowPointers(f, r, o);
        // The planar path receives the low-bits plane pointer as its source argument.
        return fmt.ExtractPlanarDataFromInterleavedData(o.lowBitsPlane, p, a, b, &o);
    });
}

TEST(InputSplit10, EveryPictureStructureWidthAndPartialRow) {
    const uint32_t seed = TestSeed();
    for (uint32_t structure : {64u, 1u, 4u, 128u, 8u, 256u})
        for (bool one : {true, false})
            for (unsigned depth : {8u, 10u}) {
                PictureShape s;
                s.structure = structure, s.onePicture = one, s.width = 48, s.lines = 72, s.depth = depth;
                // Order 2 (swapped pairs) is used at depth 8 and order 1 at depth 10.
                s.order = depth == 8 ? 2 : 1;
                s.gap = (structure == 4 || structure == 8) ? 64 : 0;
                CheckSplit(s, seed + structure);
                if (HasFatalFailure()) return;
            }
    struct Case {
        uint32_t structure;
        bool one;
        unsigned width, lines;
        uint32_t rowBytes;
    };
    // 1080 lines give a partial last row; a 128-byte row pitch pads a 40-pixel line of 80 image
    // bytes; a width of 2 leaves one pair in a single macroblock.
    const Case cases[] = {{64, true, 32, 1080, 0}, {1, false, 32, 1080, 0}, {4, false, 40, 40, 128},
                          {8, true, 24, 36, 0},    {64, true, 2, 18, 0}};
    for (const Case& c : cases) {
        PictureShape s;
        s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines, s.depth = 10;
        s.rowBytes = c.rowBytes;
        CheckSplit(s, seed + c.lines);
        if (HasFatalFailure()) return;
    }
}

TEST(InputSplit10, WorkedExampleAndStatusCodes) {
    // Image bytes Y0 Cb Y1 Cr = EB 80 10 80 with low bits 0x1B: 943, 514, 65, 512.
    std::vector<uint8_t> image(32 * 16), plane(8 * 16);
    for (size_t i = 0; i < image.size(); i += 4) image[i] = 0xEB, image[i + 1] = 0x80, image[i + 2] = 0x10, image[i + 3] = 0x80;
    for (uint8_t& b : plane) b = 0x1B;
    PictureShape s;
    s.width = 16, s.lines = 16;
    struct Case {
        unsigned depth;
        std::array<int16_t, 4> stored;  // Y0, Y1, Cb, Cr
    };
    // At depth 10 the stored samples are 943 - 512 = 431, 65 - 512 = -447, 514 - 512 = 2 and 0. At
    // depth 8, 943 rounds to 236 and 65 rounds to 16, giving 108 and -112.
    for (const Case& c : {Case{10, {431, -447, 2, 0}}, Case{8, {108, -112, 1, 0}}}) {
        s.depth = c.depth;
        CBaseInputFormatterYUV_10_2_8 fmt;
        const FormatterInfo_t info = MakeInfo(s);
        fmt.InputDataFormatSetParameters(&info);
        InPutFormattingStruct o;
        o.lowBitsPlane = plane.data(), o.highBitsImage = image.data();
        GuardedBuffer<uint8_t> dst(1024);
        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
        // Row 7, columns 6 and 7 of block 3 are one pair's Y0 and Y1; blocks 5 and 7 hold its Cb
        // and Cr.
        EXPECT_EQ(c.stored, (std::array<int16_t, 4>{BlockSample(dst.bytes(), 1024, 0, 3, 7, 6),
                                                    BlockSample(dst.bytes(), 1024, 0, 3, 7, 7),
                                                    BlockSample(dst.bytes(), 1024, 0, 5, 7, 7),
                                                    BlockSample(dst.bytes(), 1024, 0, 7, 7, 7)}));
    }

    // A formatter without parameters returns -1 on both paths.
    CBaseInputFormatterYUV_10_2_8 fmt;
    GuardedBuffer<uint8_t> dst(1024, 0x11), planes(16 * 16 * 4, 0x11);
    InPutFormattingStruct o;
    o.lowBitsPlane = plane.data(), o.highBitsImage = image.data();
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(-1, fmt.ExtractPlanarDataFromInterleavedData(plane.data(), planes.bytes(), 0, 16, &o));
    FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    // ExtractMBDataFromInterleavedData2 returns -8.
    EXPECT_EQ(-8, fmt.ExtractMBDataFromInterleavedData2(nullptr, dst.bytes(), 16, &o));
    // A null options struct, a null destination, a null planar source, or a missing plane or image
    // pointer each return -2.
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, nullptr));
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(nullptr, nullptr, 0, 1, &o));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(nullptr, planes.bytes(), 0, 16, &o));
    InPutFormattingStruct noPlane = o, noImage = o;
    noPlane.lowBitsPlane = nullptr, noImage.highBitsImage = nullptr;
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &noPlane));
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &noImage));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(plane.data(), planes.bytes(), 0, 16, &noImage));
    // Picture structure 16 is rejected with -3; sampling mode 4 is rejected with -8.
    info.pictureStructure = 16;
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-3, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(-3, fmt.ExtractPlanarDataFromInterleavedData(plane.data(), planes.bytes(), 0, 16, &o));
    info.pictureStructure = 64, info.samplingMode = 4;
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-8, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    // No failing call wrote either output buffer.
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
    for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x11, planes[i]);
}

// ---- signed 2.14

int16_t GenS214(std::mt19937& rng, bool luma) {
    // Luma draws 0 or 16384 (1.0) one time in eight each, or values from -4096 to 20479. Chroma
    // draws -8192 or 8192, or values from -12288 to 12287, so both ranges reach past their nominal
    // ends.
    const uint32_t r = rng();
    switch (r & 7) {
        case 0: return luma ? 0 : -8192;
        case 1: return luma ? 16384 : 8192;
        case 2: return int16_t(r & 1 ? 32767 : -32768);  // far outside: limited to 16 bits
        default: return int16_t(int32_t((r >> 8) % 24576) - (luma ? 4096 : 12288));
    }
}

// Levels copied into blackLevel, whiteLevel and chromaExcursion of the formatter info.
struct Levels {
    uint16_t black, white, chroma;
};

// Maps 0.0 luma to black * 256 and 1.0 to white * 256 in 16 bits. With 16, 235: 16384 gives
// (16384*219 + 16*16384 + 32) >> 6 = 60160, which is 940 at 10 bits. Chroma 8192 with 112 gives
// ((917504 >> 4) + 65537) >> 1 = 61440, which is 960, and chroma 0 gives 32768, which is 512.
int32_t S214Code(int16_t v, bool luma, unsigned depth, const Levels& l) {
    int64_t x;
    if (luma) {
        x = (int64_t(v) * (l.white - l.black) + l.black * 16384 + 32) >> 6;
    } else {
        x = (((int64_t(v) * l.chroma) >> 4) + 65537) >> 1;
    }
    // Results outside the 16-bit range are limited before rounding to the coded depth.
    x = std::min<int64_t>(std::max<int64_t>(x, 0), 65535);
    return Clamp(Round(x, 16, depth), depth);
}

TEST(InputS214, EveryPictureStructureLevelsAndPartialRows) {
    const uint32_t seed = TestSeed();
    struct Case {
        uint32_t structure;
        bool one;
        unsigned width, lines, depth;
        Levels levels;
    };
    const Case cases[] = {
        {64, true, 48, 64, 10, {16, 235, 112}},   {1, false, 48, 64, 12, {16, 235, 112}},
        {4, true, 48, 64, 8, {0, 255, 128}},      {128, false, 48, 64, 10, {64, 200, 100}},
        {8, true, 48, 64, 12, {16, 235, 112}},    {256, false, 48, 64, 8, {16, 235, 112}},
        {64, true, 40, 1080, 10, {16, 235, 112}}, {1, false, 24, 1080, 12, {1, 254, 127}},
    };
    for (const Case& c : cases) {
        PictureShape s;
        s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines, s.depth = c.depth;
        // A 16-byte gap is set only for structures 4 and 8.
        s.gap = (c.structure == 4 || c.structure == 8) ? 16 : 0;
        // Each pixel carries two 2.14 words, so a line has a pitch of four bytes per pixel.
        Frame422<int16_t> frame(s, 4 * s.width, seed + c.lines, GenS214);
        CBaseInputFormatterYUV_Short_2_14 fmt;
        FormatterInfo_t info = MakeInfo(s);
        info.blackLevel = c.levels.black, info.whiteLevel = c.levels.white, info.chromaExcursion = c.levels.chroma;
        ASSERT_EQ(0, fmt.InputDataFormatSetParameters(&info));
        const int32_t shift = 1 << (s.depth - 1);
        const CodeFn code = [&](int comp, unsigned L, unsigned x) {
            return S214Code(frame.At(comp, L, x), comp == 0, s.depth, c.levels);
        };
        const unsigned nMB = (s.width + 15) / 16;
        CheckMacroblockRows(s, nMB, Expect422{s.width - 1, shift, shift - 1}, code,
                            [&](unsigned f, unsigned r, InPutFormattingStruct& o, uint8_t* dst) {
                                return fmt.ExtractMBDataFromInterleavedData(frame.Row(f, r), dst, 0, nMB, &o);
                            });
        CheckPlanarRows(s, shift, code, [&](unsigned f, unsigned r, unsigned a, unsigned b, InPutFormattingStruct& o,
                                            uint8_t* p) {
            return fmt.ExtractPlanarDataFromInterleavedData(frame.Row(f, r), p, a, b, &o);
        });
        if (HasFatalFailure()) return;
    }
}

TEST(InputS214, WorkedExamples) {
    struct Case {
        int16_t v;
        bool luma;
        Levels levels;
        unsigned depth;
        int32_t code;
    };
    const Levels def{16, 235, 112};
    // 0x6000 is 1.5; it is limited to 65535, which rounds to 1024 and is clamped to 1023.
    const Case cases[] = {
        {0, true, def, 10, 64},        {16384, true, def, 10, 940},  {0, false, def, 10, 512},
        {8192, false, def, 10, 960},   {-8192, false, def, 10, 64},  {0x6000, true, def, 10, 1023},
        {0, true, def, 12, 256},       {16384, true, def, 12, 3760}, {16384, true, {0, 255, 112}, 8, 255},
        {0, true, {0, 255, 112}, 8, 0}, {-32768, false, def, 8, 0},  {32767, false, def, 8, 255},
    };
    for (const Case& c : cases) {
        PictureShape s;
        s.width = 16, s.lines = 16, s.depth = c.depth;
        FormatterInfo_t info = MakeInfo(s);
        info.blackLevel = c.levels.black, info.whiteLevel = c.levels.white, info.chromaExcursion = c.levels.chroma;
        CBaseInputFormatterYUV_Short_2_14 fmt;
        fmt.InputDataFormatSetParameters(&info);
        // Every word of the picture is v, so luma and both chroma components carry the same value.
        std::vector<int16_t> src(16 * 16 * 2, c.v);
        GuardedBuffer<uint8_t> dst(1024);
        InPutFormattingStruct o;
        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 0, 1, &o));
        // Sample (0, 0) of block 0 is luma and of block 4 is chroma.
        const int16_t got = BlockSample(dst.bytes(), 1024, 0, c.luma ? 0 : 4, 0, 0);
        // The stored sample is the code minus half the range at that depth.
        EXPECT_EQ(c.code - (1 << (c.depth - 1)), got) << c.v << (c.luma ? " luma" : " chroma") << " at " << c.depth;
    }
}

}  // namespace
