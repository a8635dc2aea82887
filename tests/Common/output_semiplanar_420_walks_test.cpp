// The reference semi-planar 4:2:0 walks (split 10-bit, 8-bit YCbCr at every
// output resolution, and the float, 10.6 and 2.14 families' mixed-planar
// walk) take no edge flags: every line takes its luma and chroma from the
// call's own lines, whatever the record's flags say, and without a record as
// well; except that the float, 10.6 and 2.14 walk, with a chroma line per
// output line and the phase set, averages each line but the last with the
// chroma line before its own, line 0 with the line before the call's first,
// which the caller provides. The expected bytes come from the walks' line
// tables, written out below; the planes are handed over exactly sized (a
// sanitizer run catches a read beside them) and again between poisoned
// lines, whose bytes must not show; a line before the call is distinct
// random bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/reference/BaseOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace output_semiplanar_420_walks_test {

using namespace vog;
using Formatter = std::unique_ptr<CDCTOutputFormatter>;

constexpr uint8_t kFill = 0xEE;

// ---- the line tables ---------------------------------------------------------

// Output line `out` from luma line `y` and chroma line a, or the mean of
// lines a and b. Lines are counted in the pitch of their plane.
struct TableLine {
    long out, y, a, b;
    bool mean;
};
TableLine One(long out, long y, long c) { return {out, y, c, c, false}; }
TableLine Mean(long out, long y, long a, long b) { return {out, y, a, b, true}; }

// Full resolution, the table the walks share. With per-line chroma and the
// phase set, line i < n - 1 takes lines i - 1 and i and the last line n - 2
// alone; where that names the chroma line before the call (line 0, and the
// one line of a one-line call), the float, 10.6 and 2.14 walk reads it
// (`lineBefore`) and the others take line 0 alone.
std::vector<TableLine> FullResolution(bool perLine, bool phase, long n, bool lineBefore) {
    std::vector<TableLine> t;
    if (perLine) {
        const long first = lineBefore ? -1 : 0;
        for (long i = 0; i < n; ++i) {
            if (!phase) t.push_back(One(i, i, i));
            else if (i == n - 1) t.push_back(One(i, i, n >= 2 ? n - 2 : first));
            else if (i == 0) t.push_back(lineBefore ? Mean(0, 0, -1, 0) : One(0, 0, 0));
            else t.push_back(Mean(i, i, i - 1, i));
        }
        return t;
    }
    const long H = n / 2;  // an odd last line is not written
    for (long p = 0; p < H; ++p) {
        if (!phase) {
            t.push_back(One(2 * p, 2 * p, p));
            if (p < H - 1) t.push_back(Mean(2 * p + 1, 2 * p + 1, p, p + 1));
            else t.push_back(One(2 * p + 1, 2 * p + 1, H - 1));
        } else {
            if (p == 0) t.push_back(One(0, 0, 0));
            else t.push_back(Mean(2 * p, 2 * p, p - 1, p));
            t.push_back(One(2 * p + 1, 2 * p + 1, p));
        }
    }
    return t;
}

// Half resolution of the 8-bit walk: no means. The last line of an odd line
// count's pairs takes line 2H - 1's own luma and chroma line H - 1, as for an
// even count (the table's offsets from n would take the luma of the unwritten
// last line and a chroma offset half-way between two chroma lines); a one-line
// call with the phase set takes chroma line 0.
std::vector<TableLine> HalfResolution(bool perLine, bool phase, long n) {
    std::vector<TableLine> t;
    if (perLine) {
        for (long j = 0; j < n; ++j) {
            if (phase && j == n - 1) t.push_back(One(j, j, n >= 2 ? n - 2 : 0));
            else t.push_back(One(j, j, j));
        }
        return t;
    }
    const long H = n / 2;
    for (long p = 0; p < H; ++p) {
        if (!phase) {
            t.push_back(One(2 * p, 2 * p, p));
            t.push_back(One(2 * p + 1, 2 * p + 1, p < H - 1 ? p + 1 : H - 1));
        } else {
            t.push_back(One(2 * p, 2 * p, p));
            t.push_back(One(2 * p + 1, 2 * p + 1, p));
        }
    }
    return t;
}

// Quarter resolution of the 8-bit walk: H = n / 2 lines, line j from luma
// line 2j. With the phase set and shared chroma, even lines 2q take the mean
// of chroma lines max(0, 2q - 1) and 2q; the odd lines' offsets from the
// width (4 x width of luma, 2 x width of chroma: two luma lines and one
// chroma line here, the width being the source's, 2R) make line 2q + 1 the
// mean of chroma lines 2q and 2q + 1. Odd lines are written while below H,
// so none lies past the call's lines. Per-line chroma with the phase set:
// line 0 takes chroma line 0 alone.
std::vector<TableLine> QuarterResolution(bool perLine, bool phase, long n) {
    std::vector<TableLine> t;
    const long H = n / 2;
    for (long j = 0; j < H; ++j) {
        if (!phase) t.push_back(One(j, 2 * j, perLine ? 2 * j : j));
        else if (perLine) t.push_back(j == 0 ? One(0, 0, 0) : Mean(j, 2 * j, 2 * j - 1, 2 * j));
        else t.push_back(j == 0 ? One(0, 0, 0) : Mean(j, 2 * j, j - 1, j));
    }
    return t;
}

// ---- the walks and their units -------------------------------------------------

enum class Units { Bytes, Words106, Words214, Floats };

struct Walk {
    const char* name;
    Formatter (*make)();
    Units units;
    uint32_t resolution;
    uint32_t rowBytes;  // R
    bool lineBefore;    // reads the chroma line before the call where its table names it
};
const Walk kWalks[] = {
    {"split 2+8", [] { return Formatter(new CBaseOutputFormatter_YUV_10Bit_2_8); }, Units::Bytes, 1, 32, false},
    {"ycbcr8", [] { return Formatter(new CBaseDCTOutputFormatter_YUV_UCHAR); }, Units::Bytes, 1, 32, false},
    {"ycbcr8 half", [] { return Formatter(new CBaseDCTOutputFormatter_YUV_UCHAR); }, Units::Bytes, 2, 32, false},
    {"ycbcr8 quarter", [] { return Formatter(new CBaseDCTOutputFormatter_YUV_UCHAR); }, Units::Bytes, 4, 32, false},
    {"10.6", [] { return Formatter(new CBaseDCTOutputFormatterYUV_USHORT_10_6); }, Units::Words106, 1, 32, true},
    {"2.14", [] { return Formatter(new CBaseDCTOutputFormatterYUV_USHORT_2_14); }, Units::Words214, 1, 32, true},
    {"float", [] { return Formatter(new CBaseDCTOutputFormatterYUV_FLOAT); }, Units::Floats, 1, 64, true},
};

// Where a walk's lines lie: luma lines, chroma lines a line apart (per-line
// chroma) or a pair's apart, and the pixel pairs of an output line. Samples of pair k: luma 2fk and 2fk + f, chroma 2fk, 2fk + 1.
struct Layout {
    uint64_t lumaPitch, chromaPitch;
    uint32_t pairs, step, unit;
};
Layout LayoutOf(const Walk& w, bool perLine) {
    const uint64_t R = w.rowBytes;
    Layout l{};
    l.unit = w.units == Units::Bytes ? 1 : w.units == Units::Floats ? 4 : 2;
    if (w.units == Units::Bytes) {
        const uint64_t f = w.resolution;
        l.lumaPitch = f * R;
        l.chromaPitch = perLine ? f * R / 2 : f * R;
        l.pairs = uint32_t(R / 4), l.step = uint32_t(f);
    } else {
        const uint64_t U = R / l.unit;  // units in an output line
        l.lumaPitch = U;
        l.chromaPitch = perLine ? U / 2 : U;
        l.pairs = uint32_t((U + 3) / 4), l.step = 1;
    }
    return l;
}

std::vector<TableLine> TableOf(const Walk& w, bool perLine, bool phase, long n) {
    if (w.resolution == 2) return HalfResolution(perLine, phase, n);
    if (w.resolution == 4) return QuarterResolution(perLine, phase, n);
    return FullResolution(perLine, phase, n, w.lineBefore);
}

template <class T>
void Put(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);
}
// One unit from a 16-bit-scale value. 2.14 with the default levels (black
// 16, white 235, chroma 112): luma the low 16 bits of (v x 1197 - 4902930)
// >> 12, chroma of (v x 37449 - 1227133513) >> 17 read as signed, both in
// 32-bit arithmetic.
void PutUnit(Units u, uint8_t* at, uint32_t v16, bool chroma) {
    if (u == Units::Words106) return Put(at, uint16_t(v16));
    if (u == Units::Words214) {
        if (!chroma) return Put(at, uint16_t((v16 * 1197u - 4902930u) >> 12));
        return Put(at, uint16_t(int32_t(v16 * 37449u - 1227133513u) >> 17));
    }
    const float kY = 1.0f / 56064.0f, kC = 1.0f / 57344.0f;
    Put(at, chroma ? float(int32_t(v16) - 32768) * kC : float(int32_t(v16) - 4096) * kY);
}

// The destination a table writes: Y0 Cb Y1 Cr in every pair (component
// order 1), lines R bytes apart. c0: chroma line 0.
std::vector<uint8_t> Expected(const Walk& w, const Layout& l, const std::vector<TableLine>& table,
                              const std::vector<uint8_t>& y, const uint8_t* c0, size_t bytes) {
    std::vector<uint8_t> out(bytes, kFill);
    for (const TableLine& t : table) {
        const uint8_t* yl = y.data() + t.y * l.lumaPitch;
        const uint8_t* ca = c0 + t.a * int64_t(l.chromaPitch);
        const uint8_t* cb = c0 + t.b * int64_t(l.chromaPitch);
        uint8_t* px = out.data() + t.out * w.rowBytes;
        for (uint32_t k = 0; k < l.pairs; ++k, px += 4 * l.unit) {
            const uint32_t s = l.step, y0 = yl[2 * s * k], y1 = yl[2 * s * k + s];
            const uint32_t b0 = ca[2 * s * k], b1 = cb[2 * s * k], r0 = ca[2 * s * k + 1], r1 = cb[2 * s * k + 1];
            if (w.units == Units::Bytes) {
                px[0] = uint8_t(y0), px[2] = uint8_t(y1);
                px[1] = uint8_t(t.mean ? (b0 + b1 + 1) >> 1 : b0);
                px[3] = uint8_t(t.mean ? (r0 + r1 + 1) >> 1 : r0);
            } else {
                PutUnit(w.units, px, 256 * y0, false);
                PutUnit(w.units, px + 2 * l.unit, 256 * y1, false);
                PutUnit(w.units, px + l.unit, t.mean ? 128 * (b0 + b1) : 256 * b0, true);
                PutUnit(w.units, px + 3 * l.unit, t.mean ? 128 * (r0 + r1) : 256 * r0, true);
            }
        }
    }
    return out;
}

// The lines handed over (`before` of them before the call's first, then the
// call's own), lines of `pitch` bytes, exactly, or between a poisoned line
// before and after them; data() is the call's first line.
struct Plane {
    std::vector<uint8_t> bytes;
    size_t first = 0;
    Plane(const std::vector<uint8_t>& given, uint64_t pitch, long before, int poison) {
        first = size_t(before) * pitch;
        if (poison < 0) {
            bytes = given;
            return;
        }
        first += pitch;
        bytes.assign(given.size() + 2 * pitch, uint8_t(poison));
        std::memcpy(bytes.data() + pitch, given.data(), given.size());
    }
    uint8_t* data() { return bytes.data() + first; }
};

struct Record {
    const char* name;
    bool given, perLine, phase, edges;
};
const Record kRecords[] = {
    {"none", false, false, false, false},
    {"paired", true, false, false, false},       {"paired, edges", true, false, false, true},
    {"paired odd", true, false, true, false},    {"paired odd, edges", true, false, true, true},
    {"per line", true, true, false, false},      {"per line, edges", true, true, false, true},
    {"per line odd", true, true, true, false},   {"per line odd, edges", true, true, true, true},
};

TEST(ReferenceSemiPlanar420, ChromaComesFromTheCallsOwnLinesWhateverTheEdgeFlags) {
    const unsigned seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    for (const Walk& w : kWalks)
        for (const Record& r : kRecords)
            for (long n = 1; n <= 7; ++n) {
                const std::string where = std::string(w.name) + ", record " + r.name + ", lines " + std::to_string(n);
                const Layout l = LayoutOf(w, r.perLine);
                Formatter f = w.make();
                auto info = vog_test::OutputInfo(uint16_t(w.resolution * w.rowBytes / 2), 16, 1, 1, w.resolution);
                info.samplingMode = 256;
                info.dstRowBytes = w.rowBytes;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info)) << where;
                // The call's own lines: n luma lines; n chroma lines, or one a
                // pair; and the chroma line before them where the walk reads it.
                const long chromaLines = r.perLine ? n : n / 2;
                const long before = w.lineBefore && r.perLine && r.phase ? 1 : 0;
                std::vector<uint8_t> y(size_t(n) * l.lumaPitch);
                std::vector<uint8_t> c(size_t(before + (chromaLines > 0 ? chromaLines : 1)) * l.chromaPitch);
                for (auto* v : {&y, &c})
                    for (auto& b : *v) b = uint8_t(rng());
                OutPutFormattingStruct o;
                o.rowSpacing = 1;
                o.chromaEveryRow = r.perLine ? 1 : 0;
                o.chromaOnOddRows = r.phase ? 1 : 0;
                o.atPictureTop = o.atPictureBottom = r.edges ? 1 : 0;
                const size_t bytes = size_t(n) * w.rowBytes;
                const std::vector<uint8_t> want = Expected(w, l, TableOf(w, r.perLine, r.phase, n), y,
                                                           c.data() + before * l.chromaPitch, bytes);
                for (int poison : {-1, 0x00, 0xFF}) {
                    Plane yp(y, l.lumaPitch, 0, poison), cp(c, l.chromaPitch, before, poison);
                    vog_test::GuardedBuffer<uint8_t> out(bytes, kFill);
                    ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(yp.data(), cp.data(), out.data(), 0,
                                                                              static_cast<unsigned long>(n),
                                                                              r.given ? &o : nullptr))
                        << where;
                    EXPECT_EQ(want, out.Copy()) << where << ", poison " << poison;
                    EXPECT_TRUE(out.GuardsIntact()) << where;
                }
            }
}

// The 10.6 walk, a chroma line per output line, the phase set, four units
// a row (R 8 bytes: chroma lines 2 bytes apart). Chroma line -1 (Cb 10, Cr
// 20) lies just before the plane pointer, lines 0 and 1 hold (30, 40) and
// (50, 60), luma is 100. Two lines: line 0 takes the mean of lines -1 and 0
// (128 x (a + b)), line 1 line 0 alone. One line: line -1 alone.
TEST(ReferenceSemiPlanar420, TenSixLineZeroAveragesWithTheLineBeforeTheCall) {
    Formatter f(new CBaseDCTOutputFormatterYUV_USHORT_10_6);
    auto info = vog_test::OutputInfo(4, 16, 1, 1, 1);
    info.samplingMode = 256;
    info.dstRowBytes = 8;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    const uint8_t chroma[6] = {10, 20, 30, 40, 50, 60};
    const std::vector<uint8_t> y(8, 100);
    OutPutFormattingStruct o;
    o.rowSpacing = 1;
    o.chromaEveryRow = 1;
    o.chromaOnOddRows = 1;
    const struct {
        unsigned long lines;
        std::vector<uint16_t> want;  // Y0 Cb Y1 Cr of each line
    } cases[] = {
        {2, {25600, 5120, 25600, 7680, 25600, 7680, 25600, 10240}},
        {1, {25600, 2560, 25600, 5120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << c.lines);
        std::vector<uint8_t> cbcr(chroma, chroma + 2 * (c.lines + 1));
        vog_test::GuardedBuffer<uint8_t> out(8 * c.lines, kFill);
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(const_cast<uint8_t*>(y.data()), cbcr.data() + 2,
                                                                  out.data(), 0, c.lines, &o));
        std::vector<uint16_t> got(4 * c.lines);
        std::memcpy(got.data(), out.data(), 8 * c.lines);
        EXPECT_EQ(c.want, got);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

}  // namespace
