// Reference input formatters for RGB sources of RGB-coded 4:4:4 profiles.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"
#include "Common/InputTestUtil.h"

namespace input_dctrgb_test {

using namespace vog;
using namespace vog_test;
using Component = CBaseDCTRGBInputFormatter::Component;

// Builds the reference RGB formatter for a component kind. S214, and any value not named in the
// first three cases, falls to the default branch and gets the 2.14 class.
std::unique_ptr<CDCTInputFormatter> Make(Component c) {
    switch (c) {
        case Component::Uchar: return std::make_unique<CBaseDCTRGBInputFormatter_RGB_UCHAR>();
        case Component::Short: return std::make_unique<CBaseDCTRGBInputFormatter_RGB_SHORT>();
        case Component::Ushort106: return std::make_unique<CBaseDCTRGBInputFormatter_RGB_USHORT_10_6>();
        default: return std::make_unique<CBaseDCTRGBInputFormatter_RGB_USHORT_2_14>();
    }
}
// The four component kinds that every loop in this file walks. Make and Name each handle all four.
const Component kComponents[] = {Component::Uchar, Component::Short, Component::Ushort106, Component::S214};
const char* Name(Component c) {
    // Used only in failure messages. As in Make, anything that is not Uchar, Short or Ushort106
    // prints as 2_14.
    return c == Component::Uchar ? "UCHAR" : c == Component::Short ? "SHORT" : c == Component::Ushort106 ? "10_6" : "2_14";
}

// Places of R, G, B and the component count of each served order.
struct Order {
    // order is copied into PictureShape::order. components is the pixel stride counted in
    // components. r, g and b are the slot indices of each colour within one pixel.
    uint32_t order;
    unsigned components, r, g, b;
    // Passed as FormatterInfo_t::samplingMode. Every four-component order here uses 4, and every
    // three-component order uses 2.
    uint32_t mode;
};
// The four-component orders have one slot the tests never write: slot 0 in the first, slot 3 in
// the second. That slot keeps the buffer's fill byte and must not reach the output.
const Order kOrders[] = {{4, 4, 1, 2, 3, 4}, {8, 4, 2, 1, 0, 4}, {64, 3, 0, 1, 2, 2}, {128, 3, 2, 1, 0, 2}};

// A component brought to b bits and clamped, as the classes state it (the
// 16-bit class at full scale 255 x 2^(b - 8) whatever the depth).
int32_t Code(Component kind, uint16_t c, unsigned b) {
    // hi is the largest b-bit code. r is half of one step of the 16 - b bits that the shifts below
    // drop, so those shifts round to nearest. For b = 10, hi = 1023 and r = 32.
    const int32_t hi = (1 << b) - 1, r = 1 << (15 - b);
    int64_t v;
    switch (kind) {
        // 8-bit input is scaled up exactly, so 255 at b = 10 gives 1020, not 1023.
        case Component::Uchar: v = int64_t(c) << (b - 8); break;
        // Rounded 16-bit scaling. At b = 10, 65535 x 1020 + 32768 = 66878468, and >> 16 gives
        // 1020. 32768 gives 510.
        case Component::Short: v = (int64_t(c) * (255 << (b - 8)) + 32768) >> 16; break;
        // Only the top 10 bits count, so 0xFFC0 and 0xFFFF give the same code. At b = 12, (0xFFC0
        // + 8) >> 4 = 4092.
        case Component::Ushort106: v = ((c & 0xFFC0) + r) >> (16 - b); break;
        default: {
            // Signed 2.14 scaled so that 1.0 (16384) maps to 65535: 16384 x 65535 + 8192 =
            // 1073733632, and >> 14 gives 65535. Negative inputs clamp to 0 and inputs above 1.0
            // clamp to 65535.
            int64_t t = (int64_t(int16_t(c)) * 65535 + 8192) >> 14;
            t = std::min<int64_t>(std::max<int64_t>(t, 0), 65535);
            // Rounds the clamped 16-bit value to b bits. 65535 at b = 10 gives 1024, which the
            // final clamp cuts to 1023.
            v = (t + r) >> (16 - b);
        }
    }
    return int32_t(std::min<int64_t>(std::max<int64_t>(v, 0), hi));
}

// Stored R, G, B of a one-macroblock frame of one repeated pixel.
std::array<int16_t, 3> FormatPixel(Component kind, const Order& o, const std::array<uint16_t, 3>& rgb, unsigned depth) {
    // A fresh formatter per call, so no state carries from one worked example to the next.
    auto fmt = Make(kind);
    PictureShape s;
    // Exactly one 16 x 16 macroblock, so one extraction call with count 1 covers the whole frame.
    s.width = 16, s.lines = 16, s.depth = depth, s.order = o.order;
    FormatterInfo_t info = MakeInfo(s);
    info.samplingMode = o.mode;
    fmt->InputDataFormatSetParameters(&info);
    // UCHAR components take one byte. Every other kind is a 16-bit value, copied in host byte
    // order.
    const size_t compBytes = kind == Component::Uchar ? 1 : 2;
    // Filled with 0x77 so that an unwritten slot holds a known nonzero byte.
    ExactBuffer src(16 * 16 * o.components * compBytes, 0x77);
    for (unsigned p = 0; p < 256; ++p) {
        const unsigned place[3] = {o.r, o.g, o.b};
        for (int c = 0; c < 3; ++c) {
            // Pixel p starts p x components components into the buffer, and place[c] picks the
            // slot of colour c within it.
            uint8_t* at = src.bytes() + (p * o.components + place[c]) * compBytes;
            if (compBytes == 1) {
                *at = uint8_t(rgb[c]);
            } else {
                std::memcpy(at, &rgb[c], 2);
            }
        }
    }
    // One 4:4:4 macroblock is 12 blocks x 64 samples x 2 bytes = 1536 bytes. The guards catch any
    // write past it.
    GuardedBuffer<uint8_t> dst(1536);
    InPutFormattingStruct opts;
    opts.skipLevelShift = 1;  // not read: the shift is always applied
    EXPECT_EQ(0, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
    EXPECT_TRUE(dst.GuardsIntact());
    // R in blocks 0, 1, 6, 7; G in 2, 3, 8, 9; B in 4, 5, 10, 11.
    return {BlockSample(dst.bytes(), 1536, 0, 7, 7, 7), BlockSample(dst.bytes(), 1536, 0, 2, 0, 0),
            BlockSample(dst.bytes(), 1536, 0, 11, 3, 5)};
}

// Each expected value is Code(...) minus the level shift 2^(b-1). For example, UCHAR 255 at b = 10
// gives 1020 - 512 = 508.
TEST(InputDCTRGB, WorkedExamples) {
    using A = std::array<int16_t, 3>;
    // The first order has an unused leading slot, with R, G and B at places 1, 2 and 3.
    const Order& argb = kOrders[0];
    // 16-bit at b = 10: 10-bit codes 1020, 1016, 510, 1.
    EXPECT_EQ((A{508, 504, -2}), FormatPixel(Component::Short, argb, {65535, 65280, 32768}, 10));
    // 64 x 1020 + 32768 = 98048, and >> 16 gives code 1, hence -511. Inputs 0 and 1 both give code
    // 0, hence -512.
    EXPECT_EQ((A{-511, -512, -512}), FormatPixel(Component::Short, argb, {64, 0, 1}, 10));
    // ... and at the other depths, full scale 255 x 2^(b - 8) too.
    EXPECT_EQ((A{2032, -2048, -8}), FormatPixel(Component::Short, argb, {65535, 0, 32768}, 12));
    // At b = 8, 32768 rounds to 128, which equals the shift, so the stored value is 0.
    EXPECT_EQ((A{127, -128, 0}), FormatPixel(Component::Short, argb, {65535, 0, 32768}, 8));
    EXPECT_EQ((A{508, -512, 0}), FormatPixel(Component::Uchar, argb, {255, 0, 128}, 10));
    EXPECT_EQ((A{2032, -2048, 0}), FormatPixel(Component::Uchar, argb, {255, 0, 128}, 12));
    // Masking makes 0xFFC0 and 0xFFFF equal (1023 - 512 = 511), and 0x003F rounds to code 0
    // (-512).
    EXPECT_EQ((A{511, 511, -512}), FormatPixel(Component::Ushort106, argb, {0xFFC0, 0xFFFF, 0x003F}, 10));
    EXPECT_EQ((A{2044, 2044, -2048}), FormatPixel(Component::Ushort106, argb, {0xFFC0, 0xFFFF, 0x003F}, 12));
    // 16384 (1.0) clamps to 1023, 0xFF9C is negative and clamps to 0, and 8192 (0.5) gives 512,
    // which equals the shift.
    EXPECT_EQ((A{511, -512, 0}), FormatPixel(Component::S214, argb, {16384, 0xFF9C, 8192}, 10));
    // 24576 (1.5) and 32767 both exceed 1.0 and clamp to the top. 0x8000, the most negative value,
    // clamps to the bottom.
    EXPECT_EQ((A{511, -512, 511}), FormatPixel(Component::S214, argb, {24576, 0x8000, 32767}, 10));
    // Every order reads its own places: B G R A, R G B and B G R.
    for (const Order& o : kOrders)
        EXPECT_EQ((A{508, -4, -512}), FormatPixel(Component::Uchar, o, {255, 127, 0}, 10)) << o.order;
}

// A 3- or 4-component RGB frame in any picture structure.
class PixelFrame {
public:
    // Builds a picture of random RGB values and an interleaved byte buffer holding them at the
    // order's places. pitch is s.rowBytes when it is nonzero, else a tightly packed row.
    PixelFrame(const PictureShape& s, const Order& o, Component kind, uint32_t seed)
        : shape(s), order(o), compBytes(kind == Component::Uchar ? 1 : 2),
          pitch(s.rowBytes != 0 ? s.rowBytes : s.width * o.components * compBytes),
          rgb(size_t(s.lines) * s.width * 3), buf(FrameBytes(s, pitch), 0x99) {
        // The same seed gives the same frame, so a failure can be replayed.
        std::mt19937 rng(seed);
        const unsigned place[3] = {o.r, o.g, o.b};
        for (unsigned L = 0; L < s.lines; ++L)
            for (unsigned x = 0; x < s.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint32_t r = rng();
                    // Three draws in eight are forced to 0, 0xFFFF or 16384, so clamps and the
                    // 2.14 value 1.0 occur often. The rest take bits 8 to 23 of the draw.
                    uint16_t v = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 0xFFFF : (r & 7) == 2 ? 16384 : uint16_t(r >> 8);
                    // UCHAR keeps only the low byte, so 0xFFFF becomes 255 and 16384 becomes 0.
                    // rgb stores the masked value, which is what the formatter reads.
                    if (compBytes == 1) v &= 0xFF;
                    rgb[(size_t(L) * s.width + x) * 3 + c] = v;
                    // StoredLine gives the byte offset of picture line L for this shape and pitch.
                    // Unwritten bytes keep 0x99.
                    uint8_t* at = buf.bytes() + StoredLine(s, pitch, L) + (size_t(x) * o.components + place[c]) * compBytes;
                    if (compBytes == 1) {
                        *at = uint8_t(v);
                    } else {
                        std::memcpy(at, &v, 2);
                    }
                }
    }
    // Value of colour c (0 R, 1 G, 2 B) at picture line L and column x, as it was written.
    uint16_t At(unsigned L, unsigned x, int c) const { return rgb[(size_t(L) * shape.width + x) * 3 + c]; }
    // The start pointer handed to the formatter for macroblock row r of field field.
    uint8_t* Row(unsigned field, unsigned r) { return buf.bytes() + RowStart(shape, pitch, field, r); }

    PictureShape shape;
    Order order;
    size_t compBytes, pitch;
    // Holds lines x width x 3 values in R, G, B order, whatever the order's places.
    std::vector<uint16_t> rgb;
    ExactBuffer buf;
};

// Block b of a 4:4:4 macroblock: component, lower half, right side.
struct BlockPlace {
    // comp indexes R, G, B as 0, 1, 2. lower and right pick the 8 x 8 quadrant of the 16 x 16
    // macroblock.
    int comp, lower, right;
};
// Blocks 0 to 5 cover the upper 8 lines (R, G, B, each left then right), and blocks 6 to 11 cover
// the lower 8.
const BlockPlace kBlocks[12] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1},
                                {0, 1, 0}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}, {2, 1, 0}, {2, 1, 1}};

void CheckShape(Component kind, const Order& o, const PictureShape& s, uint32_t seed) {
    PixelFrame frame(s, o, kind, seed);
    auto fmt = Make(kind);
    FormatterInfo_t info = MakeInfo(s);
    info.samplingMode = o.mode;
    // ASSERT, so a rejected configuration stops the check before any output is read.
    ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
    // Shapes that are not one picture run as two fields. nMB rounds the width up, so width 7 gives
    // 1 macroblock and width 40 gives 3.
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s), nMB = (s.width + 15) / 16;
    // The level shift, 2^(depth-1), is 512 at depth 10.
    const int32_t shift = 1 << (s.depth - 1);
    for (unsigned f = 0; f < fields; ++f)
        for (unsigned r = 0; r < rows; ++r) {
            // A fresh buffer per row, filled with 0x5A, so output left over from an earlier row
            // cannot pass.
            GuardedBuffer<uint8_t> dst(nMB * 1536, 0x5A);
            InPutFormattingStruct opts;
            // Only the last macroblock row of each field is flagged partial.
            opts.lastRowPartial = r + 1 == rows;
            ASSERT_EQ(0, fmt->ExtractMBDataFromInterleavedData(frame.Row(f, r), dst.bytes(), 0, nMB, &opts))
                << Describe(s);
            ASSERT_TRUE(dst.GuardsIntact());
            for (unsigned k = 0; k < nMB; ++k)
                for (unsigned b = 0; b < 12; ++b)
                    for (unsigned i = 0; i < 8; ++i)
                        for (unsigned c = 0; c < 8; ++c) {
                            const unsigned y = kBlocks[b].lower * 8 + i;
                            // Columns past the picture repeat its last column. With width 40,
                            // macroblock 2, a right block and c = 7 give x = 47, clamped to 39.
                            const unsigned x = std::min(16 * k + kBlocks[b].right * 8 + c, s.width - 1);
                            // Lines at or past CodedLines(s) expect shift - 1 (511 at depth 10).
                            // Every other sample expects Code minus the shift.
                            const int32_t want = 16 * r + y >= CodedLines(s)
                                                     ? shift - 1
                                                     : Code(kind, frame.At(FrameLine(s, f, r, y), x, kBlocks[b].comp), s.depth) - shift;
                            const int16_t got = BlockSample(dst.bytes(), 1536, k, b, i, c);
                            // FAIL is fatal and returns from CheckShape at the first mismatch.
                            if (got != want)
                                FAIL() << Name(kind) << " order " << o.order << " " << Describe(s) << " field " << f
                                       << " row " << r << " mb " << k << " block " << b << " (" << i << "," << c
                                       << "): " << got << " want " << want;
                        }
        }
}

// Every picture structure and coding, every order, partial last rows
// (1080 lines: 8 lines of the last row read, 12 per field) and widths that
// are not whole macroblocks, whose last columns repeat the picture's last.
TEST(InputDCTRGB, EveryStructureOrderWidthAndPartialRow) {
    // One seed for the whole run. Each case offsets it by width x lines.
    const uint32_t seed = TestSeed();
    struct Case {
        uint32_t structure;
        bool one;
        unsigned width, lines, depth;
    };
    // Widths 40, 24 and 7 are not whole macroblocks, and 1080 lines leave a partial last row.
    const Case cases[] = {
        {64, true, 32, 32, 10},  {1, false, 32, 64, 12},  {4, true, 32, 48, 10},  {128, false, 16, 64, 8},
        {8, true, 48, 32, 12},   {256, false, 16, 64, 10}, {64, true, 40, 1080, 10}, {1, false, 24, 1080, 12},
        {64, true, 7, 20, 8},
    };
    for (Component kind : kComponents)
        for (const Order& o : kOrders)
            for (const Case& c : cases) {
                PictureShape s;
                s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines;
                // Only structures 4 and 8 get a gap of 16.
                s.depth = c.depth, s.order = o.order, s.gap = (c.structure == 4 || c.structure == 8) ? 16 : 0;
                CheckShape(kind, o, s, seed + c.width * c.lines);
                // Stops the remaining kinds, orders and cases after the first fatal failure in
                // CheckShape.
                if (HasFatalFailure()) return;
            }
}

TEST(InputDCTRGB, StatusCodes) {
    for (Component kind : kComponents) {
        SCOPED_TRACE(Name(kind));
        auto fmt = Make(kind);
        // src holds 16 x 24 pixels of four 2-byte components. dst is filled with 0x11 so that any
        // write by a refused call shows at the end.
        GuardedBuffer<uint8_t> src(16 * 24 * 8), dst(1536, 0x11);
        InPutFormattingStruct opts;
        // Before InputDataFormatSetParameters, extraction is refused with -1.
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        PictureShape s;
        s.width = 16, s.lines = 24, s.depth = 10, s.order = 4;
        FormatterInfo_t info = MakeInfo(s);
        info.samplingMode = 4;
        fmt->InputDataFormatSetParameters(&info);
        opts.lastRowPartial = 1;  // refusals must not pre-fill the row either
        // Once configured, a null source or a null destination gives -2.
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(src.bytes(), nullptr, 0, 1, &opts));
        // For every component kind, the second MB entry point returns -8 and the planar entry
        // point returns 3.
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &opts));
        EXPECT_EQ(3, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 16, &opts));
        // Component orders outside the four served orders give 3.
        for (uint32_t order : {2048u, 4096u, 1u, 2u}) {
            info.componentOrder = order;
            fmt->InputDataFormatSetParameters(&info);
            // Set after configuring, so the check below shows that the refused call leaves
            // samplesPerPixel untouched.
            fmt->samplesPerPixel = 9;
            EXPECT_EQ(3, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts)) << order;
            EXPECT_EQ(9, fmt->samplesPerPixel);
        }
        // Restores a served order so that only the sampling mode is at fault in the next loop.
        info.componentOrder = 4;
        for (uint32_t mode : {1u, 8u, 0u}) {
            info.samplingMode = mode;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts)) << mode;
        }
        // Mode goes back to 4 so that only picture structure 16 is at fault, which gives -3.
        info.samplingMode = 4, info.pictureStructure = 16;
        fmt->InputDataFormatSetParameters(&info);
        EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        // No refused call above wrote any byte of dst, even with lastRowPartial set.
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
    }
}

}  // namespace
