// Every 4:2:0 line plan of the SIMD output classes (and of the reference
// 8-bit YCbCr class from 10-bit planes), cut into calls: a
// picture written in calls of 1, 2, 3 and 5 units (a unit is a line, or a
// line pair where the plan pairs lines) gives the bytes of one call over all
// its lines. The chroma planes carry a poisoned row before and after the
// picture's own; calls at the picture's edges set the edge flags, so the
// poison never shows (it is changed between runs and the bytes must not
// move), while calls inside the picture read the rows beside them.
// Then a call with no record: it reads nothing beside its own rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "OutputTestUtil.h"
#include "SimdInputModel.h"
#include "support/TestSupport.h"

namespace simd_output_420_call_split_test {

using namespace vog;
using Formatter = std::unique_ptr<CDCTOutputFormatter>;

// How a product takes its planes.
enum class Entry {
    RgbPlanes8,  // 8-bit Y, Cb, Cr planes into RGB
    RgbSemi8,    // 8-bit luma and interleaved Cb, Cr into RGB
    Yuv8,        // 8-bit Y, Cb, Cr planes into 4:2:2 YCbCr (any output resolution)
    RgbPlanar10, // 16-bit planes of 10-bit samples into RGB (paired plans only)
    Words8,      // 8-bit Y, Cb, Cr planes into 16-bit YCbCr words (whole 32-pixel groups)
    WordsSemi8,  // 8-bit luma and interleaved Cb, Cr into 16-bit YCbCr words
    V210Planes8, // 8-bit Y, Cb, Cr planes into v210
    V210Semi8,   // 8-bit luma and interleaved Cb, Cr into v210
    YuvPlanar10  // 16-bit planes of 10-bit samples into 4:2:2 words or v210 (paired plans only)
};

struct Product {
    const char* name;
    Entry entry;
    Formatter (*make)(int level);
    unsigned pixelBytes;  // output bytes a pixel (YCbCr: two a pixel)
    unsigned width;
    unsigned rowBytes = 0;  // an output row's bytes where not width x pixelBytes (v210)
    bool everyResolution = false;  // served at half and quarter resolution too
    // Line r of a call lands on frame row first + 2r of the destination
    // (else on row r from the call's destination).
    bool frameRowsTwoApart = false;
    // An odd line count's last line takes a chroma line of its own, so a
    // call of n lines reads (n + 1) / 2 chroma lines.
    bool oddLineOwnChroma = false;
};
const Product kProducts[] = {
    {"planes short", Entry::RgbPlanes8,
     [](int l) { return Formatter(createOptDCTOutputFormatter_RGB_SHORT(l, false)); }, 8, 72},
    {"planes uchar", Entry::RgbPlanes8, [](int) { return Formatter(createOptDCTOutputFormatter_RGB_UCHAR(true)); }, 4,
     1001},
    {"planes 10_6", Entry::RgbPlanes8,
     [](int l) { return Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6(l, false)); }, 8, 72},
    {"planes 2_14", Entry::RgbPlanes8,
     [](int l) { return Formatter(createOptOutputFormatter_RGB_USHORT_2_14(l, true)); }, 8, 40},
    {"semi short", Entry::RgbSemi8, [](int l) { return Formatter(createOptDCTOutputFormatter_RGB_SHORT(l, false)); }, 8,
     72},
    {"semi uchar", Entry::RgbSemi8, [](int) { return Formatter(createOptDCTOutputFormatter_RGB_UCHAR(false)); }, 4,
     1001},
    {"semi 10_6", Entry::RgbSemi8,
     [](int l) { return Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6(l, true)); }, 8, 72},
    {"semi 2_14", Entry::RgbSemi8, [](int l) { return Formatter(createOptOutputFormatter_RGB_USHORT_2_14(l, false)); },
     8, 48},
    {"ycbcr8", Entry::Yuv8, [](int l) { return Formatter(createOptDCTOutputFormatter_YUV_UCHAR(l, true)); }, 2, 64},
    {"ycbcr8 semi", Entry::RgbSemi8, [](int l) { return Formatter(createOptDCTOutputFormatter_YUV_UCHAR(l, false)); },
     2, 64, 0, true},
    {"planar10 short", Entry::RgbPlanar10,
     [](int l) { return Formatter(createOptDCTOutputFormatter_RGB_SHORT_10BitIn(l, false)); }, 8, 48},
    {"planar10 uchar", Entry::RgbPlanar10,
     [](int) { return Formatter(createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(true)); }, 4, 48},
    {"planar10 10_6", Entry::RgbPlanar10,
     [](int l) { return Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn(l, true)); }, 8, 32},
    {"planar10 2_14", Entry::RgbPlanar10,
     [](int l) { return Formatter(createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(l, false)); }, 8, 48},
    {"ycbcr planes 10_6", Entry::Words8,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_USHORT_10_6(l, true)); }, 4, 96},
    {"ycbcr planes 2_14", Entry::Words8,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_USHORT_2_14(l, false)); }, 4, 64},
    {"ycbcr semi 10_6", Entry::WordsSemi8,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_USHORT_10_6(l, false)); }, 4, 80},
    {"ycbcr semi 2_14", Entry::WordsSemi8,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_USHORT_2_14(l, true)); }, 4, 48},
    {"v210 planes", Entry::V210Planes8, [](int l) { return Formatter(createOptDCTOutputFormatterYUV_V210(l, true)); },
     0, 96, 256},
    {"v210 semi", Entry::V210Semi8, [](int l) { return Formatter(createOptDCTOutputFormatterYUV_V210(l, false)); },
     0, 80, 224},
    {"ycbcr planar10 10_6", Entry::YuvPlanar10,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn(l, true)); }, 4, 40},
    {"ycbcr planar10 2_14", Entry::YuvPlanar10,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn(l, false)); }, 4, 48},
    {"v210 planar10", Entry::YuvPlanar10,
     [](int l) { return Formatter(createOptDCTOutputFormatterYUV_V210_10BitIn(l, true)); }, 0, 96, 256, false, true, true},
    // The reference 8-bit YCbCr class of the same planes (any level).
    {"reference ycbcr8 planar10", Entry::YuvPlanar10,
     [](int) { return Formatter(new CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn); }, 2, 64, 0, true},
};

// Classes whose 4:2:0 rows follow the record's flags but which are not cut
// into calls here: their calls with no record are checked below.
const Product kNoRecordProducts[] = {
    {"split 2+8 planes", Entry::Words8,
     [](int l) { return Formatter(createOptOutputFormatter_YUV_10Bit_2_8(l, true)); }, 2, 64},
    {"split 2+8 semi", Entry::WordsSemi8,
     [](int l) { return Formatter(createOptOutputFormatter_YUV_10Bit_2_8(l, false)); }, 2, 64},
    {"float semi", Entry::WordsSemi8, [](int) { return Formatter(createOptDCTOutputFormatter_YUV_FLOAT()); }, 8, 48},
    {"float planar10", Entry::YuvPlanar10,
     [](int) { return Formatter(createOptDCTOutputFormatter_YUV_FLOAT_10BitIn()); }, 8, 48},
    {"ycbcr8 planar10", Entry::YuvPlanar10,
     [](int l) { return Formatter(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(l, true)); }, 2, 64, 0, true},
};

// One line plan of a product: per-line or paired chroma, the phase, and the
// output resolution (YCbCr only).
struct Plan {
    bool perLine, phase;
    uint32_t resolution;
};

// Where a picture's rows lie in its planes and its output, for a plan.
struct Geometry {
    uint64_t yPitch, yUsed;  // bytes between luma rows of consecutive lines, bytes read of a row
    uint64_t cPitch, cUsed;  // bytes between chroma rows, bytes read of a row
    long chromaRows;         // the picture's own chroma rows
    uint64_t outRow;         // destination bytes of an output row
    bool pairs;              // the plan takes lines in pairs
    bool halfRows;           // one output row for every two lines (quarter resolution)
    bool twoChromaPlanes;
};
Geometry GeometryOf(const Product& p, const Plan& pl, long H) {
    const uint64_t W = p.width, C = (W + 1) / 2;
    Geometry g{};
    g.twoChromaPlanes = p.entry != Entry::RgbSemi8 && p.entry != Entry::WordsSemi8 && p.entry != Entry::V210Semi8;
    const bool planar10 = p.entry == Entry::RgbPlanar10 || p.entry == Entry::YuvPlanar10;
    g.pairs = !pl.perLine || pl.resolution == 4 || planar10;
    g.halfRows = pl.resolution == 4;
    const bool perLine = pl.perLine && !planar10;
    const uint64_t G = W / 16;
    g.chromaRows = perLine ? H : p.oddLineOwnChroma ? (H + 1) / 2 : H / 2;
    switch (p.entry) {
        case Entry::RgbPlanes8:
            g.yPitch = 32 * ((W + 15) / 16), g.yUsed = W;
            g.cPitch = perLine ? 16 * ((C + 15) / 16) : 16 * ((W + 15) / 16), g.cUsed = C;
            g.outRow = W * p.pixelBytes;
            break;
        case Entry::RgbSemi8:
            g.yPitch = 32 * ((W + 15) / 16), g.yUsed = W;
            g.cPitch = perLine ? g.yPitch / 2 : g.yPitch, g.cUsed = 2 * C;
            g.outRow = W * p.pixelBytes / pl.resolution;
            break;
        case Entry::Yuv8:
            g.yPitch = g.yUsed = 2 * W;
            g.cPitch = g.cUsed = perLine ? W / 2 : W;
            g.outRow = 2 * W / pl.resolution;
            break;
        case Entry::RgbPlanar10:
        case Entry::YuvPlanar10:
            // Luma plane line 2r feeds line r; chroma row k is plane line 2k.
            g.yPitch = 4 * W, g.yUsed = 2 * W;
            g.cPitch = 2 * W, g.cUsed = W;
            break;
        case Entry::Words8:
            // Whole 32-pixel groups; luma rows 32 bytes a 16-pixel group apart,
            // chroma rows 16 (per-line plan: 16 a 32-pixel group).
            g.yPitch = 32 * G, g.yUsed = 32 * (W / 32);
            g.cPitch = perLine ? 16 * (W / 32) : 16 * G, g.cUsed = 16 * (W / 32);
            break;
        case Entry::WordsSemi8:
            g.yPitch = 32 * G, g.yUsed = 16 * G;
            g.cPitch = perLine ? 16 * G : 32 * G, g.cUsed = 16 * G;
            break;
        case Entry::V210Planes8:
            g.yPitch = 32 * G, g.yUsed = 16 * G;
            g.cPitch = perLine ? 8 * G : 16 * G, g.cUsed = 8 * G;
            break;
        case Entry::V210Semi8:
            g.yPitch = 32 * G, g.yUsed = 16 * G;
            g.cPitch = perLine ? 16 * G : 32 * G, g.cUsed = 16 * G;
            break;
    }
    if (p.entry != Entry::RgbPlanes8 && p.entry != Entry::RgbSemi8 && p.entry != Entry::Yuv8)
        g.outRow = p.rowBytes != 0 ? p.rowBytes : W * p.pixelBytes / pl.resolution;
    return g;
}

// Rows lo..hi of `pitch` bytes, `used` of the last one: an exact allocation.
struct Plane {
    long lo;
    uint64_t pitch;
    std::vector<uint8_t> bytes;
    Plane(long l, long h, uint64_t p, uint64_t used, std::mt19937& rng, bool words)
        : lo(l), pitch(p), bytes(size_t(uint64_t(h - l) * p + used)) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            // 10-bit samples in 16-bit words: the high byte 0..3.
            bytes[i] = uint8_t(rng());
            if (words && i % 2 == 1) bytes[i] &= 3;
        }
    }
    uint8_t* Row(long r) { return bytes.data() + int64_t(r - lo) * int64_t(pitch); }
    // Rows before and after the picture's own: each byte its complement, so
    // any byte read from them moves the output.
    void Flip(long r, uint64_t used) {
        for (uint64_t i = 0; i < used; ++i) Row(r)[i] = uint8_t(~Row(r)[i]);
    }
};

std::string Where(const Product& p, int level, const Plan& pl) {
    return std::string(p.name) + " level " + std::to_string(level) + " perLine " + std::to_string(pl.perLine) +
           " phase " + std::to_string(pl.phase) + " resolution " + std::to_string(pl.resolution);
}

// A product's formatter, set up for sampling mode 256 over H lines.
Formatter Configured(const Product& p, int level, const Plan& pl, const Geometry& g, long H) {
    Formatter f = p.make(level);
    if (f == nullptr) return f;
    const bool rgb = p.entry == Entry::RgbPlanes8 || p.entry == Entry::RgbSemi8 || p.entry == Entry::RgbPlanar10;
    auto info = vog_test::OutputInfo(uint16_t(p.width), uint16_t(H), 64, rgb ? 8 : 2, pl.resolution, 1);
    info.samplingMode = 256;
    info.dstRowBytes = uint32_t(g.outRow);
    if (f->OutputDataFormatSetParameters(&info) != 0) f.reset();
    return f;
}

// One call of n lines through the product's entry, from line `first` of
// the destination where the entry places lines by it.
int32_t Call(CDCTOutputFormatter& f, Entry e, uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* out, unsigned long first,
             long n, OutPutFormattingStruct* o) {
    const unsigned long count = static_cast<unsigned long>(n);
    switch (e) {
        case Entry::RgbSemi8:
        case Entry::WordsSemi8:
        case Entry::V210Semi8:
            return f.ExtractInterleavedDataFromMixedPlanarData(y, cb, out, 0, count, o);
        default:
            return f.ExtractInterleavedDataFromPlanarData(y, cb, cr, out, first, count, o);
    }
}

bool WordPlanes(const Product& p) { return p.entry == Entry::RgbPlanar10 || p.entry == Entry::YuvPlanar10; }

void CheckPlan(const Product& p, int level, const Plan& pl, std::mt19937& rng) {
    const std::string where = Where(p, level, pl);
    const long H = 30;
    const Geometry g = GeometryOf(p, pl, H);
    Formatter f = Configured(p, level, pl, g, H);
    ASSERT_NE(nullptr, f) << where;
    const bool words = WordPlanes(p);
    // Luma rows of the picture's lines (the 10-bit path: twice as many plane
    // lines, the odd ones unread); chroma rows -1 .. chromaRows, the first
    // and the last poisoned.
    Plane Y(0, H - 1, g.yPitch, g.yUsed, rng, words);
    Plane Cb(-1, g.chromaRows, g.cPitch, g.cUsed, rng, words), Cr(-1, g.chromaRows, g.cPitch, g.cUsed, rng, words);
    const long outRows = g.halfRows ? H / 2 : p.frameRowsTwoApart ? 2 * H - 1 : H;
    const std::vector<uint8_t> untouched(size_t(outRows) * g.outRow, 0x5A);

    auto write = [&](long callLines) {
        std::vector<uint8_t> dst = untouched;
        for (long start = 0; start < H; start += callLines) {
            const long n = std::min(callLines, H - start);
            OutPutFormattingStruct o;
            o.rowSpacing = 1;
            o.chromaEveryRow = pl.perLine ? 1 : 0;
            o.chromaOnOddRows = pl.phase ? 1 : 0;
            o.atPictureTop = start == 0;
            o.atPictureBottom = start + n == H;
            const long crow = g.chromaRows == H ? start : start / 2;
            uint8_t* out = dst.data() + size_t(g.halfRows ? start / 2 : start) * g.outRow;
            unsigned long first = 0;
            if (p.frameRowsTwoApart) out = dst.data(), first = static_cast<unsigned long>(2 * start);
            EXPECT_EQ(0, Call(*f, p.entry, Y.Row(start), Cb.Row(crow), Cr.Row(crow), out, first, n, &o)) << where;
        }
        return dst;
    };
    const std::vector<uint8_t> whole = write(H);
    EXPECT_NE(untouched, whole) << where;
    for (Plane* c : {&Cb, &Cr}) c->Flip(-1, g.cUsed), c->Flip(g.chromaRows, g.cUsed);
    EXPECT_TRUE(whole == write(H)) << where << ": a poisoned row outside the picture was read";
    const long unit = g.pairs ? 2 : 1;
    for (long lines : {1, 2, 3, 5}) EXPECT_TRUE(whole == write(lines * unit)) << where << " calls of " << lines * unit;
}

TEST(SimdOutput420, EveryLinePlanCutIntoCallsWritesTheSamePicture) {
    const unsigned seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    for (const Product& p : kProducts)
        for (int level : vog_test::SimdLevels())
            for (bool perLine : {false, true})
                for (bool phase : {false, true})
                    for (uint32_t res : {1u, 2u, 4u}) {
                        if (res != 1 && p.entry != Entry::Yuv8 && !p.everyResolution) continue;
                        if (perLine && (p.entry == Entry::RgbPlanar10 || p.entry == Entry::YuvPlanar10))
                            continue;  // no per-line plan
                        // The SIMD 8-bit planes' quarter-resolution paired plan with the
                        // phase set takes row 0 alone at every call: not a picture-wide plan.
                        if (res == 4 && !perLine && phase && p.entry == Entry::Yuv8) continue;
                        CheckPlan(p, level, {perLine, phase, res}, rng);
                    }
}

// A call with no record reads nothing beside its own rows: its chroma rows
// handed over between poisoned rows, then with the poison flipped, then cut
// to the call's rows exactly (a sanitizer run catches a read beside them),
// it writes the same bytes, and nothing outside its rows. A class may refuse
// the call instead, writing nothing.
void CheckNoRecord(const Product& p, int level, uint32_t resolution, long n, std::mt19937& rng) {
    const Plan pl{false, false, resolution};
    const std::string where = Where(p, level, pl) + " lines " + std::to_string(n);
    vog_test::ScopedSimdLevel forced(level);
    const Geometry g = GeometryOf(p, pl, n);
    Formatter f = Configured(p, level, pl, g, n);
    ASSERT_NE(nullptr, f) << where;
    const bool words = WordPlanes(p);
    const long rows = g.chromaRows;
    Plane Y(0, n - 1, g.yPitch, g.yUsed, rng, words);
    Plane Cb(-1, rows, g.cPitch, g.cUsed, rng, words), Cr(-1, rows, g.cPitch, g.cUsed, rng, words);
    Plane exactCb(0, rows - 1, g.cPitch, g.cUsed, rng, words), exactCr(0, rows - 1, g.cPitch, g.cUsed, rng, words);
    for (long r = 0; r < rows; ++r) {
        const uint64_t bytes = r + 1 < rows ? g.cPitch : g.cUsed;
        std::memcpy(exactCb.Row(r), Cb.Row(r), bytes);
        std::memcpy(exactCr.Row(r), Cr.Row(r), bytes);
    }
    const size_t outBytes = size_t(g.halfRows ? n / 2 : p.frameRowsTwoApart ? 2 * n - 1 : n) * g.outRow;
    const std::vector<uint8_t> untouched(outBytes, 0x5A);
    auto write = [&](Plane& cb, Plane& cr, int32_t* status) {
        vog_test::GuardedBuffer<uint8_t> dst(outBytes, 0x5A);
        *status = Call(*f, p.entry, Y.Row(0), cb.Row(0), cr.Row(0), dst.data(), 0, n, nullptr);
        EXPECT_TRUE(dst.GuardsIntact()) << where;
        return dst.Copy();
    };
    int32_t status = 0, flipped = 0, exact = 0;
    const std::vector<uint8_t> got = write(Cb, Cr, &status);
    for (Plane* c : {&Cb, &Cr}) c->Flip(-1, g.cUsed), c->Flip(rows, g.cUsed);
    const std::vector<uint8_t> gotFlipped = write(Cb, Cr, &flipped);
    const std::vector<uint8_t> gotExact = write(exactCb, exactCr, &exact);
    EXPECT_EQ(status, flipped) << where;
    EXPECT_EQ(status, exact) << where;
    if (status != 0) {
        EXPECT_TRUE(got == untouched && gotFlipped == untouched && gotExact == untouched)
            << where << ": a refused call wrote";
        return;
    }
    EXPECT_NE(untouched, got) << where;
    EXPECT_TRUE(gotFlipped == got) << where << ": a poisoned row beside the call was read";
    EXPECT_TRUE(gotExact == got) << where << ": planes cut to the call's rows";
}

TEST(SimdOutput420, NoRecordReadsNothingBesideTheCall) {
    const unsigned seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    std::vector<const Product*> products;
    for (const Product& p : kProducts) products.push_back(&p);
    for (const Product& p : kNoRecordProducts) products.push_back(&p);
    for (const Product* p : products)
        for (int level : vog_test::SimdLevels())
            for (uint32_t res : {1u, 2u, 4u}) {
                if (res != 1 && p->entry != Entry::Yuv8 && !p->everyResolution) continue;
                for (long n : {6L, 7L}) CheckNoRecord(*p, level, res, n, rng);
            }
}

}  // namespace
