// Fields of the interlaced thin-raster profiles (1260 coded as one picture,
// 1244 as two fields), at the coded width and resampled to the frame width:
// the inter-field gap of the fields-one-after-the-other layout, and the one
// field kept at half and quarter resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/DecodeHarness.h"

namespace thin_raster_fields_test {

using namespace dectest;

// How a frame reaches the buffer: resampled to the frame width (width
// source 1) or at its coded width (4).
struct Road {
    uint32_t id, widthSource;
};
constexpr Road kRoads[] = {{1260, 1}, {1260, 4}, {1244, 1}, {1244, 4}};

std::string RoadName(const Road& r) {
    return std::to_string(r.id) + (r.widthSource == 1 ? " resampled" : " coded width");
}

const vogtest::CodedFrame& NaturalFrame(uint32_t id) {
    static vogtest::CodedFrame* frames[2] = {nullptr, nullptr};
    vogtest::CodedFrame*& f = frames[id == 1260 ? 0 : 1];
    if (f == nullptr) {
        f = new vogtest::CodedFrame(id);
        const Picture422 pic = NaturalPicture(f->entry.width, f->entry.height, f->entry.bitDepth, 5);
        EXPECT_NE(SimpleEncoder(f->entry, pic).Encode(*f), 0u);
    }
    return *f;
}

struct PixelLayout {
    uint32_t type, order, colorVolume;
};

// The pixel layouts a road is checked with. Resampled, the resampler places
// the lines: every layout the create entry admits there with fields one
// after the other. At the coded width the formatters place them: a few of
// different kinds (8-bit, split 10-bit, v210, 16-bit RGB).
std::vector<PixelLayout> Layouts(const Road& road) {
    if (road.widthSource != 1) return {{0x1, 1, 1}, {0x40, 2, 1}, {0x400, 2, 1}, {0x4, 4, 2}};
    const uint32_t types[] = {0x1, 0x4, 0x8, 0x10, 0x40, 0x400, 0x20000};
    const uint32_t orders[] = {1, 2, 4, 8, 64, 128, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000};
    const uint32_t volumes[] = {1, 2, 32};
    std::vector<PixelLayout> admitted;
    for (uint32_t type : types)
        for (uint32_t order : orders)
            for (uint32_t volume : volumes) {
                DecodeSetup s;
                s.id = road.id, s.widthSource = road.widthSource, s.fieldOrder = 4;
                s.componentType = type, s.order = order, s.colorVolume = volume;
                DecoderHandle d;
                if (MakeDecoder(s, d) == 0) admitted.push_back({type, order, volume});
            }
    EXPECT_GE(admitted.size(), 21u) << RoadName(road);
    return admitted;
}

// Fields one after the other with a gap of 16 and 64 bytes against the
// gap-free decode: the first field's area as without a gap, the gap's bytes
// untouched, the second field's area right behind the gap, down to the
// buffer's last byte. The gap-free decode goes into a buffer of another
// fill, so a byte left unwritten by either decode shows as a difference.
// (Where the gap-free fields land is the next test's business.)
TEST(ThinRasterFields, SecondFieldStartsBehindTheGap) {
    for (const Road& road : kRoads) {
        const vogtest::CodedFrame& f = NaturalFrame(road.id);
        const std::vector<PixelLayout> layouts = Layouts(road);
        for (const PixelLayout& l : layouts) {
            DecodeSetup s;
            s.id = road.id, s.widthSource = road.widthSource, s.fieldOrder = 4, s.threads = 3;
            s.componentType = l.type, s.order = l.order, s.colorVolume = l.colorVolume;
            const GuardedDecode base = DecodeGuarded(s, f.bytes, 0x00);
            const std::string what = RoadName(road) + " type " + std::to_string(l.type) + " order " +
                                     std::to_string(l.order) + " volume " + std::to_string(l.colorVolume);
            ASSERT_EQ(base.decoded, 0) << what;
            ASSERT_TRUE(base.guardsIntact) << what;
            const size_t field = base.bytes.size() / 2;
            for (uint32_t gap : {16u, 64u}) {
                s.gap = gap;
                const uint8_t fill = 0xC3;
                const GuardedDecode out = DecodeGuarded(s, f.bytes, fill);
                ASSERT_EQ(out.decoded, 0) << what << " gap " << gap;
                EXPECT_TRUE(out.guardsIntact) << what << " gap " << gap;
                ASSERT_EQ(out.bytes.size(), base.bytes.size() + gap) << what;
                size_t firstDiff = SIZE_MAX;
                for (size_t i = 0; i < out.bytes.size() && firstDiff == SIZE_MAX; ++i) {
                    uint8_t want;
                    if (i < field) want = base.bytes[i];
                    else if (i < field + gap) want = fill;
                    else want = base.bytes[i - gap];
                    if (out.bytes[i] != want) firstDiff = i;
                }
                EXPECT_EQ(firstDiff, SIZE_MAX)
                    << what << " gap " << gap << ": field area " << field << " bytes, first wrong byte at "
                    << firstDiff;
            }
        }
    }
}

// The gap-free placement itself for 8-bit 4:2:2: the first field's area holds
// the interleaved decode's even lines, the second its odd lines.
TEST(ThinRasterFields, FieldAreasHoldTheInterleavedLines) {
    for (const Road& road : kRoads) {
        const vogtest::CodedFrame& f = NaturalFrame(road.id);
        DecodeSetup s;
        s.id = road.id, s.widthSource = road.widthSource, s.threads = 3;
        s.fieldOrder = 1;
        const GuardedDecode interleaved = DecodeGuarded(s, f.bytes, 0x00);
        s.fieldOrder = 4;
        const GuardedDecode fields = DecodeGuarded(s, f.bytes, 0xFF);
        ASSERT_EQ(interleaved.decoded, 0) << RoadName(road);
        ASSERT_EQ(fields.decoded, 0) << RoadName(road);
        ASSERT_EQ(interleaved.bytes.size(), fields.bytes.size());
        const size_t width = road.widthSource == 1 ? 1920 : 1440, rb = 2 * width, lines = 540;
        ASSERT_EQ(fields.bytes.size(), 2 * lines * rb);
        for (size_t i = 0; i < 2 * lines; ++i) {
            const size_t at = (i % 2) * lines * rb + (i / 2) * rb;
            ASSERT_EQ(0, std::memcmp(&fields.bytes[at], &interleaved.bytes[i * rb], rb)) << RoadName(road) << " line " << i;
        }
    }
}

// A picture whose two fields differ everywhere: field 1 dark, field 2
// bright, each with its own ramp that repeats every 16 field lines, in luma
// and both chroma planes. Lines taken from the wrong field, or out of order,
// miss the line means by far more than coding error.
constexpr double kRampStep = 4.0;

double FieldLevel(int component, uint32_t parity, double fieldLine) {
    const double ramp = std::fmod(fieldLine, 16.0);
    switch (component) {
        case 0: return (parity == 0 ? 40.0 : 150.0) + kRampStep * ramp;
        case 1: return (parity == 0 ? 80.0 : 170.0) + 3.0 * ramp;
        default: return (parity == 0 ? 200.0 : 100.0) - 3.0 * ramp;
    }
}

Picture422 TwoFieldPicture(uint32_t width, uint32_t height) {
    Picture422 p;
    p.width = width, p.height = height, p.bits = 8;
    const uint32_t cw = width / 2;
    p.y.resize(size_t(width) * height);
    p.cb.resize(size_t(cw) * height);
    p.cr.resize(size_t(cw) * height);
    for (uint32_t line = 0; line < height; ++line) {
        const uint32_t parity = line & 1, fieldLine = line >> 1;
        for (uint32_t x = 0; x < width; ++x)
            p.y[size_t(line) * width + x] = uint16_t(std::lround(FieldLevel(0, parity, fieldLine)));
        for (uint32_t x = 0; x < cw; ++x) {
            p.cb[size_t(line) * cw + x] = uint16_t(std::lround(FieldLevel(1, parity, fieldLine)));
            p.cr[size_t(line) * cw + x] = uint16_t(std::lround(FieldLevel(2, parity, fieldLine)));
        }
    }
    return p;
}

// The picture coded as `id` at its coded raster; for 1260 with every
// macroblock either frame-coded or coded as two fields (upper half the first
// field's lines, lower half the second's, field-swap flag set).
std::vector<uint8_t> TwoFieldFrame(uint32_t id, bool fieldCodedMacroblocks) {
    vogtest::CodedFrame f(id);
    const Picture422 pic = TwoFieldPicture(f.entry.width, f.entry.height);
    if (!fieldCodedMacroblocks) {
        EXPECT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);
        return f.bytes;
    }
    // Lines of each 16-line band regrouped by field: coding that picture
    // frame-wise is coding the original one field-wise.
    // Whole bands: the last macroblock row's lower half holds lines below
    // the picture, which the grouping must still take from the second field.
    Picture422 grouped = pic;
    grouped.height = (pic.height + 15) & ~15u;
    grouped.y.resize(size_t(grouped.width) * grouped.height);
    grouped.cb.resize(size_t(grouped.width / 2) * grouped.height);
    grouped.cr.resize(size_t(grouped.width / 2) * grouped.height);
    for (uint32_t line = 0; line < grouped.height; ++line) {
        const uint32_t band = line & ~15u, j = line & 15;
        const uint32_t from = std::min(band + (j < 8 ? 2 * j : 2 * (j - 8) + 1), pic.height - 1);
        std::memcpy(&grouped.y[size_t(line) * pic.width], &pic.y[size_t(from) * pic.width], pic.width * 2);
        std::memcpy(&grouped.cb[size_t(line) * pic.width / 2], &pic.cb[size_t(from) * pic.width / 2], pic.width);
        std::memcpy(&grouped.cr[size_t(line) * pic.width / 2], &pic.cr[size_t(from) * pic.width / 2], pic.width);
    }
    const SimpleEncoder enc(f.entry, grouped);
    const bool built = BuildFrame(f, [&](uint32_t k, uint32_t r) {
        std::vector<MacroblockLevels> row;
        for (uint32_t m = 0; m < f.formatter.mbColumns; ++m) {
            row.push_back(enc.Macroblock(k, r, m, 2));
            row.back().flag = 1;
        }
        return row;
    });
    EXPECT_TRUE(built);
    return f.bytes;
}

struct KeptFieldCase {
    uint32_t id;
    bool fieldCoded;  // 1260 only
    uint32_t layout;  // 16 first field, 32 second field
    uint32_t resolution;
};

class KeptField : public testing::TestWithParam<KeptFieldCase> {};

// Mean Y, Cb and Cr of each line of 8-bit Y0 Cb Y1 Cr output.
std::vector<std::array<double, 3>> LineMeans(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t lines) {
    std::vector<std::array<double, 3>> means(lines);
    const size_t rb = 2 * size_t(width);
    for (uint32_t k = 0; k < lines; ++k) {
        const uint8_t* row = &bytes[k * rb];
        double sum[3] = {0, 0, 0};
        for (uint32_t p = 0; p < width / 2; ++p) {
            sum[0] += row[4 * p] + row[4 * p + 2];
            sum[1] += row[4 * p + 1];
            sum[2] += row[4 * p + 3];
        }
        means[k] = {sum[0] / width, sum[1] / (width / 2), sum[2] / (width / 2)};
    }
    return means;
}

// At half and quarter resolution at the coded width every output line is
// one line of the kept field (quarter: one line or the mean of two
// neighbours), in field order: each output line's means of Y, Cb and Cr are
// those of its field line(s) in the full-resolution decode of the frame.
// The two fields are far apart and a field line from the next differs by
// the ramp step, so a line of the other field or out of order shows.
TEST_P(KeptField, LinesComeFromOneFieldInOrder) {
    const KeptFieldCase& c = GetParam();
    const std::vector<uint8_t> frame = TwoFieldFrame(c.id, c.fieldCoded);
    const uint32_t codedWidth = 1440, height = 1080;
    DecodeSetup s;
    s.id = c.id, s.widthSource = 4, s.fieldOrder = 1, s.threads = 4;
    const GuardedDecode full = DecodeGuarded(s, frame, 0xEE);
    ASSERT_EQ(full.decoded, 0);
    const std::vector<std::array<double, 3>> frameLines = LineMeans(full.bytes, codedWidth, height);
    // The coded picture is what the fixture meant: both fields' ramps.
    for (uint32_t line = 0; line < height; ++line)
        for (int comp = 0; comp < 3; ++comp)
            ASSERT_NEAR(frameLines[line][comp], FieldLevel(comp, line & 1, line >> 1), 6.0) << line << " " << comp;

    s.fieldOrder = c.layout, s.resolution = c.resolution;
    const uint32_t parity = c.layout == 16 ? 0 : 1;
    const uint32_t span = c.resolution / 2;  // field lines behind one output line
    const uint32_t width = codedWidth / c.resolution, lines = height / c.resolution;
    for (uint32_t threads : {1u, 4u}) {
        s.threads = threads;
        const GuardedDecode out = DecodeGuarded(s, frame, 0xEE);
        ASSERT_EQ(out.created, 0);
        ASSERT_EQ(out.decoded, 0);
        EXPECT_TRUE(out.guardsIntact);
        ASSERT_EQ(out.bytes.size(), size_t(lines) * 2 * width);
        const std::vector<std::array<double, 3>> got = LineMeans(out.bytes, width, lines);
        double worst = 0;
        uint32_t worstLine = 0;
        for (uint32_t k = 0; k < lines; ++k) {
            for (int comp = 0; comp < 3; ++comp) {
                const double first = frameLines[2 * (k * span) + parity][comp];
                double centre = 0;
                for (uint32_t j = 0; j < span; ++j) centre += frameLines[2 * (k * span + j) + parity][comp];
                centre /= span;
                const double miss = std::min(std::fabs(got[k][comp] - first), std::fabs(got[k][comp] - centre));
                if (miss > worst) worst = miss, worstLine = k;
            }
        }
        std::printf("[ MEASURED ] worst line mean off by %.2f (output line %u, %u threads)\n", worst, worstLine, threads);
        EXPECT_LT(worst, 1.5) << "output line " << worstLine << " on " << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CodedWidth, KeptField,
    testing::Values(KeptFieldCase{1260, false, 16, 2}, KeptFieldCase{1260, false, 32, 2},
                    KeptFieldCase{1260, false, 16, 4}, KeptFieldCase{1260, false, 32, 4},
                    KeptFieldCase{1260, true, 16, 2}, KeptFieldCase{1260, true, 32, 4},
                    KeptFieldCase{1244, false, 16, 2}, KeptFieldCase{1244, false, 32, 2},
                    KeptFieldCase{1244, false, 16, 4}, KeptFieldCase{1244, false, 32, 4}),
    [](const testing::TestParamInfo<KeptFieldCase>& i) {
        return std::to_string(i.param.id) + (i.param.fieldCoded ? "_fieldcoded" : "") + "_layout" +
               std::to_string(i.param.layout) + "_res" + std::to_string(i.param.resolution);
    });

}  // namespace
