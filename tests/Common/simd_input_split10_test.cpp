// SIMD input formatter for split 10-bit 4:2:2 YCbCr (8-bit image plus a
// plane of 2-bit low parts): against the reference class, which shares its
// arithmetic, over every picture structure with both codings.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <memory>

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_10Bit_2_8.h"
#include "Common/SimdInputModel.h"

namespace simd_input_split10_test {

using namespace vog;
using namespace vog_test;

// A split client frame: for frame structures the whole bit plane then the
// whole image; for field-separated ones each stored field's bit plane then
// its image, the gap after the first. Exactly as long as its bytes.
class SplitFrame {
public:
    SplitFrame(const PictureShape& s, size_t pitch, std::mt19937& rng)
        : s_(s), r_(pitch), l_(pitch / 4), field_((s.lines / 2) * (pitch + pitch / 4) + s.gap),
          separated_(s.structure == 4 || s.structure == 8 || s.structure == 128 || s.structure == 256),
          buf_(separated_ ? 2 * field_ - s.gap : s.lines * (pitch + pitch / 4)) {
        for (size_t i = 0; i < buf_.size(); ++i) {
            const uint32_t v = rng();
            buf_.bytes()[i] = uint8_t((v & 7) == 0 ? 0x00 : (v & 7) == 1 ? 0xFF : v >> 8);
        }
    }
    // Image and bit-plane pointers of frame line L.
    uint8_t* Image(unsigned L) { return Base(L) + (separated_ ? (s_.lines / 2) * l_ + (L / 2) * r_ : s_.lines * l_ + L * r_); }
    uint8_t* Bits(unsigned L) { return Base(L) + (separated_ ? (L / 2) * l_ : L * l_); }
    // The row pointers of macroblock row r of field f: its first line, in the
    // field stored first for a frame coded from separated fields.
    unsigned FirstLine(unsigned f, unsigned r) const {
        if (s_.onePicture) return separated_ ? 16 * r + (StoredFirst() ? 0 : 1) : 16 * r;
        return FrameLine(s_, f, r, 0);
    }
    InPutFormattingStruct Options(unsigned f, unsigned r) {
        InPutFormattingStruct o;
        const unsigned L = FirstLine(f, r);
        o.highBitsImage = Image(L);
        o.lowBitsPlane = Bits(L);
        return o;
    }

private:
    bool StoredFirst() const { return s_.structure == 4 || s_.structure == 128; }
    uint8_t* Base(unsigned L) {
        if (!separated_) return buf_.bytes();
        const bool firstStored = (L % 2 == 0) == StoredFirst();
        return buf_.bytes() + (firstStored ? 0 : field_);
    }
    PictureShape s_;
    size_t r_, l_, field_;
    bool separated_;
    ExactBuffer buf_;
};

struct PlaneBufferPair {
    PlaneBufferPair(unsigned width, unsigned rows)
        : a(size_t(width) * rows * 2 + size_t(width / 2) * rows * 4, 0x5A),
          b(size_t(width) * rows * 2 + size_t(width / 2) * rows * 4, 0x5A) {}
    GuardedBuffer<uint8_t> a, b;
};

void CheckShape(const PictureShape& s, std::mt19937& rng) {
    SCOPED_TRACE(Describe(s));
    const size_t pitch = s.rowBytes ? s.rowBytes : 2 * s.width;
    SplitFrame frame(s, pitch, rng);
    const FormatterInfo_t info = MakeInfo(s);
    COptInputFormatter_YUV_10Bit_2_8 opt;
    CBaseInputFormatterYUV_10_2_8 ref;
    opt.InputDataFormatSetParameters(&info);
    ref.InputDataFormatSetParameters(&info);
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s), nMB = s.width / 16;
    const unsigned planeRows = s.lines + LinesBeyond(s);
    for (unsigned f = 0; f < fields; ++f)
        for (unsigned r = 0; r < rows; ++r) {
            InPutFormattingStruct o = frame.Options(f, r);
            o.lastRowPartial = r + 1 == rows;
            GuardedBuffer<uint8_t> a(nMB * 1024 + 2, 0x5A), b(nMB * 1024 + 2, 0x5A);
            if (s.width % 16 == 0) {
                ASSERT_EQ(0, opt.ExtractMBDataFromInterleavedData(nullptr, a.bytes(), 0, nMB, &o));
                ASSERT_EQ(0, ref.ExtractMBDataFromInterleavedData(nullptr, b.bytes(), 0, nMB, &o));
            }
            ASSERT_TRUE(a.GuardsIntact());
            const unsigned inside = std::min(16u, CodedLines(s) - 16 * r);
            for (unsigned k = 0; k < (s.width % 16 == 0 ? nMB : 0); ++k)
                for (unsigned blk = 0; blk < 8; ++blk)
                    for (unsigned i = 0; i < 8; ++i) {
                        const unsigned y = (blk == 2 || blk == 3 || blk == 5 || blk == 7) ? 8 + i : i;
                        for (unsigned c = 0; c < 8; ++c) {
                            const int16_t got = BlockSample(a.bytes(), 1024, k, blk, i, c);
                            // Lines below the picture hold 0 (the reference fills its own value).
                            const int16_t want = y < inside ? BlockSample(b.bytes(), 1024, k, blk, i, c) : 0;
                            if (want != got)
                                FAIL() << "got " << got << " want " << want << ", field " << f << " row " << r << " mb " << k << " block " << blk
                                                 << " (" << i << "," << c << ")";
                        }
                    }
            const unsigned end = inside;
            PlaneBufferPair planes(s.width, planeRows);
            ASSERT_EQ(0, opt.ExtractPlanarDataFromInterleavedData(o.lowBitsPlane, planes.a.bytes(), 0, end, &o));
            ASSERT_EQ(0, ref.ExtractPlanarDataFromInterleavedData(o.lowBitsPlane, planes.b.bytes(), 0, end, &o));
            ASSERT_TRUE(planes.a.GuardsIntact());
            // An odd width's chroma rows are laid out differently by the
            // reference (half-sample strides); its luma plane is compared.
            const size_t compared = s.width % 2 ? size_t(s.width) * planeRows * 2 : planes.a.size();
            for (size_t i = 0; i < compared; ++i)
                if (planes.a[i] != planes.b[i]) FAIL() << "planes, field " << f << " row " << r << " byte " << i;
        }
}

TEST(SimdInputSplit10, AgreesWithTheReferenceEverywhere) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        unsigned i = 0;
        for (uint32_t structure : {64u, 1u, 2u, 4u, 128u, 8u, 256u})
            for (bool one : {true, false})
                for (unsigned width : {16u, 40u, 1000u, 1001u, 1920u}) {
                    PictureShape s;
                    s.structure = structure, s.onePicture = one, s.width = width;
                    s.lines = one ? 40 : 2 * 20;
                    s.depth = i % 2 ? 8 : 10, s.order = (i / 2) % 2 ? 2 : 1;
                    s.gap = (structure == 4 || structure == 8 || structure == 128 || structure == 256) ? 36 : 0;
                    s.rowBytes = i % 3 == 0 ? uint32_t(2 * width + 12) : 0;
                    ++i;
                    CheckShape(s, rng);
                    if (HasFatalFailure()) return;
                }
    }
}

// Order 1, bytes 0x80 0x40 0xFF 0x00 with bits 0xC9: Y0 513, Cb 258, Y1 1020,
// Cr 3; order 2 reads the same bytes as Cb 513, Y0 258, Cr 1020, Y1 3.
TEST(SimdInputSplit10, WorkedValuesAndStatuses) {
    COptInputFormatter_YUV_10Bit_2_8 fmt;
    std::vector<uint8_t> image(32 * 16), bits(8 * 16, 0xC9);
    for (size_t i = 0; i < image.size(); i += 4) image[i] = 0x80, image[i + 1] = 0x40, image[i + 2] = 0xFF, image[i + 3] = 0;
    InPutFormattingStruct o;
    o.highBitsImage = image.data(), o.lowBitsPlane = bits.data();
    GuardedBuffer<uint8_t> dst(1024, 0x11);
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(-1, fmt.ExtractPlanarDataFromInterleavedData(bits.data(), dst.bytes(), 0, 2, &o));
    PictureShape s;
    s.width = 16, s.lines = 16, s.depth = 10;
    FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-8, fmt.ExtractMBDataFromInterleavedData2(image.data(), dst.bytes(), 16, &o));
    InPutFormattingStruct none = o;
    none.lowBitsPlane = nullptr;
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(image.data(), dst.bytes(), 0, 1, &none));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(bits.data(), dst.bytes(), 0, 2, &none));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(bits.data(), nullptr, 0, 2, &o));
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);

    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(1, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0));
    EXPECT_EQ(508, BlockSample(dst.bytes(), 1024, 0, 0, 0, 1));
    EXPECT_EQ(-254, BlockSample(dst.bytes(), 1024, 0, 4, 0, 0));
    EXPECT_EQ(-509, BlockSample(dst.bytes(), 1024, 0, 6, 0, 0));
    o.skipLevelShift = 5;
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(513, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0));
    o.skipLevelShift = 0;
    info.bitDepth = 8, info.componentOrder = 2;
    info.clipLimits[0] = info.clipLimits[2] = 255;
    fmt.InputDataFormatSetParameters(&info);
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(((258 + 2) >> 2) - 128, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0));  // Y0 258
    EXPECT_EQ(((3 + 2) >> 2) - 128, BlockSample(dst.bytes(), 1024, 0, 0, 0, 1));    // Y1 3
    EXPECT_EQ(((513 + 2) >> 2) - 128, BlockSample(dst.bytes(), 1024, 0, 4, 0, 0));  // Cb 513
    EXPECT_EQ(127, BlockSample(dst.bytes(), 1024, 0, 6, 0, 0));                      // Cr 1020 -> 256 -> 255
    info.pictureStructure = 16;
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-3, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
    EXPECT_EQ(-3, fmt.ExtractPlanarDataFromInterleavedData(bits.data(), dst.bytes(), 0, 2, &o));
}

}  // namespace
