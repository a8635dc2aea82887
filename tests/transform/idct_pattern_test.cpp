// Worst-case legal pictures through every inverse class: the separable
// two-level 8x8 patterns (high where bit y of a row mask XOR bit x of a
// column mask is 1, low elsewhere) at several swings, taken through the
// project's forward transform of the same depth, then through each inverse
// class at each resolution, against a double-precision model of what the
// class computes. Classes that must agree are compared word for word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/SanitizedBuild.h"
#include "transform/IdctTestUtil.h"
#include "transform/ForwardDCT.h"
#include "transform/ZigZagTables.h"

namespace idct_pattern_test {

using namespace idct_test;
using vog::CForwardDCT;

// Every pattern in optimised builds; under sanitizers and in debug builds a
// strided subset that still holds every row mask and every column mask.
#if defined(NDEBUG)
constexpr bool kAllPatterns = !vogtest::kSanitizedBuild;
#else
constexpr bool kAllPatterns = false;
#endif

constexpr double kPi = 3.14159265358979323846;
const int kRev[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pattern {
    uint8_t rows = 0, cols = 0;
    int low = 0, high = 0;
};

int Sample(const Pattern& p, int y, int x) { return (((p.rows >> y) ^ (p.cols >> x)) & 1) ? p.high : p.low; }

// Levels of a swing centred in the sample range: 100% is 0 and the maximum.
Pattern Levels(int bits, double swing, uint8_t rows, uint8_t cols) {
    const int top = (1 << bits) - 1;
    const int low = int(std::lround(top * (1 - swing) / 2));
    return {rows, cols, low, top - low};
}

std::vector<Pattern> Patterns(int bits, double swing) {
    std::vector<Pattern> p;
    for (int r = 0; r < 256; ++r) {
        if (kAllPatterns) {
            for (int c = 0; c < 256; ++c) p.push_back(Levels(bits, swing, uint8_t(r), uint8_t(c)));
        } else {
            // Column masks 37r + 17t: every column mask appears for each t.
            for (int t = 0; t < 16; ++t) p.push_back(Levels(bits, swing, uint8_t(r), uint8_t((37 * r + 17 * t) & 255)));
        }
    }
    return p;
}

// ---- forward transform ------------------------------------------------------

std::unique_ptr<CForwardDCT> MakeForward(int bits) {
    CForwardDCT* f = bits == 8    ? vog::createOptFDCT_8Bit_FullRes_IEEE(1, 0)
                     : bits == 10 ? vog::createOptFDCT_10Bit_FullRes_IEEE(1, 0)
                                  : vog::createForwardDCT12Bit(3);
    std::unique_ptr<CForwardDCT> owned(f);
    if (!owned) return owned;
    owned->SetForwardDCTFunc(1);  // the encoder's algorithm
    DCTInfo_t info;
    info.scanOrder = 1;
    info.blocksPerMB = 1;
    owned->SetForwardDCTParameters(&info);
    return owned;
}

// Coefficient blocks in the decoder's layout, as the decoder stores them
// from the scan order.
void ForwardBlocks(int bits, const std::vector<Pattern>& patterns, std::vector<int16_t>& blocks) {
    auto forward = MakeForward(bits);
    ASSERT_TRUE(forward);
    const int shift = 1 << (bits - 1);
    const size_t n = patterns.size();
    std::vector<int16_t> samples(64 * n), scan(64 * n);
    for (size_t i = 0; i < n; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) samples[64 * i + 8 * y + x] = int16_t(Sample(patterns[i], y, x) - shift);
    for (size_t first = 0; first < n; first += 8192) {
        const size_t count = std::min<size_t>(8192, n - first);
        ASSERT_EQ(forward->ForwardDCT(samples.data() + 64 * first, scan.data() + 64 * first,
                                      static_cast<unsigned short>(count), nullptr, nullptr),
                  0);
    }
    blocks.assign(64 * n, 0);
    for (size_t i = 0; i < n; ++i)
        for (int z = 0; z < 64; ++z) blocks[64 * i + vog::IZigZag88[z]] = scan[64 * i + z];
}

// ---- the model ----------------------------------------------------------------

// Orthonormal bases: A8[k][n] for the 8-point inverse, A4[k][n] for the
// 4-point inverse of the four lowest of eight frequencies (the extra 1/sqrt 2
// keeps the mean of the 8-point signal).
struct Bases {
    double A8[8][8], A4[4][4];
    Bases() {
        for (int k = 0; k < 8; ++k)
            for (int n = 0; n < 8; ++n) A8[k][n] = (k == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * n + 1) * k * kPi / 16);
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 4; ++n)
                A4[k][n] = (k == 0 ? 0.5 : std::sqrt(0.5)) * std::sqrt(0.5) * std::cos((2 * n + 1) * k * kPi / 8);
    }
};
const Bases kBases;

// What a class of the given output scale makes of one block, clamped to
// the sample range: full[y][x] the 8x8 inverse, low[y][n] the 4-point
// inverse of the low horizontal frequencies.
struct Scale {
    int sampleBits;  // output sample range 0 .. 2^bits - 1
    double gain;     // output samples per unit of the inverse transform
    int wordShift;   // macroblock words hold sample << wordShift
};

struct ModelBlock {
    double full[8][8];
    double low[8][4];
};

void Model(const int16_t* w, const Scale& s, ModelBlock& m) {
    const double top = (1 << s.sampleBits) - 1, mid = 1 << (s.sampleBits - 1);
    double F[8][8];  // F[u][v], u horizontal, v vertical frequency
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) F[u][v] = w[8 * kRev[u] + kRev[v]];
    double H[8][8] = {}, L[8][4] = {};  // per vertical frequency
    for (int v = 0; v < 8; ++v) {
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u) H[v][x] += F[u][v] * kBases.A8[u][x];
        for (int n = 0; n < 4; ++n)
            for (int u = 0; u < 4; ++u) L[v][n] += F[u][v] * kBases.A4[u][n];
    }
    auto clamp = [&](double a) { return std::min(top, std::max(0.0, mid + s.gain * a)); };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double a = 0;
            for (int v = 0; v < 8; ++v) a += H[v][x] * kBases.A8[v][y];
            m.full[y][x] = clamp(a);
        }
        for (int n = 0; n < 4; ++n) {
            double a = 0;
            for (int v = 0; v < 8; ++v) a += L[v][n] * kBases.A8[v][y];
            m.low[y][n] = clamp(a);
        }
    }
}

// The output words of one block in the decoder's configuration (two field
// pictures, all rows) and the model value of each, in samples.
struct Expected {
    int word;
    double value;
};

void ExpectedWords(const ModelBlock& m, int resolution, bool luma, std::vector<Expected>& e) {
    e.clear();
    if (resolution == 1) {
        for (int i = 0; i < 64; ++i) e.push_back({i, m.full[i / 8][i % 8]});
        return;
    }
    // Half resolution: luma low-passes, chroma keeps the even columns.
    auto half = [&](int y, int n) { return luma ? m.low[y][n] : m.full[y][2 * n]; };
    if (resolution == 2) {
        static const int kRows[8] = {0, 2, 4, 6, 1, 3, 5, 7};
        for (int i = 0; i < 8; ++i)
            for (int n = 0; n < 4; ++n) e.push_back({4 * i + n, half(kRows[i], n)});
        return;
    }
    // Quarter: row pairs (0,1) (4,5) (2,3) (6,7) at words 0, 2, 8, 10; luma
    // the mean of the 2x2 square, chroma the first row's even sample.
    static const int kPairs[4][2] = {{0, 0}, {4, 2}, {2, 8}, {6, 10}};
    for (const auto& p : kPairs) {
        const int y = p[0];
        for (int k = 0; k < 2; ++k) {
            const double v = luma ? (half(y, 2 * k) + half(y, 2 * k + 1) + half(y + 1, 2 * k) + half(y + 1, 2 * k + 1)) / 4
                                  : half(y, 2 * k);
            e.push_back({p[1] + k, v});
        }
    }
}

// ---- the classes ----------------------------------------------------------------

// Bound on the distance from the model, in output steps: the classes'
// fixed-point rounding, never a wrapped intermediate (which costs hundreds
// of steps). The reduced paths at the 10-bit scale keep fewer fraction bits
// than the 8-bit ones (their luma pre-scale drops the coefficient's lowest
// bit), which costs up to about 6 steps at 10 bits (1.5 at 8 bits) on these
// patterns, wrap or no wrap.
constexpr double kFullTolerance = 3.0;
constexpr double kReduced10Tolerance = 8.0;

struct ClassUnderTest {
    std::string name;
    int coefficientBits;  // depth of the forward transform feeding it
    Scale scale;
    std::vector<int> resolutions;
    std::function<CInverseDCT*(DF_Resolution_t)> make;
    double tolerance;    // at reduced resolution; full resolution takes kFullTolerance
    std::string group;   // classes of one group are compared with the group's first class
    int agreeSteps = 0;  // 0: identical output words; 1: within one output step
    std::string sameAs = "";  // classes naming the same set here give identical words
};

std::vector<ClassUnderTest> Classes(int family) {
    std::vector<ClassUnderTest> c;
    const Scale s8{8, 1.0, 6}, s10{10, 1.0, 4}, s12{12, 4.0, 2};
    if (family == 8) {
        c.push_back({"8-bit reference", 8, s8, {1, 2, 4},
                     [](DF_Resolution_t r) { return vog::createIDCT_8Bit_IEEE(true, r); }, 3.0, "8"});
        // The SIMD classes equal the reference or are one step away. The
        // full-resolution class has a build per SIMD level (chosen when the
        // object is made), and the builds agree word for word.
        for (int level : SimdLevels())
            c.push_back({"8-bit SIMD level " + std::to_string(level), 8, s8, {1, 2, 4},
                         [level](DF_Resolution_t r) {
                             vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
                             return vog::createIDCT_8Bit_IEEE(false, r);
                         },
                         3.0, "8", 1, "8 SIMD"});
    } else if (family == 10) {
        c.push_back({"10-bit reference", 10, s10, {1, 2, 4},
                     [](DF_Resolution_t r) { return vog::createIDCT_10Bit_IEEE(true, r, 0); }, kReduced10Tolerance,
                     "10"});
        for (int level : SimdLevels())
            c.push_back({"10-bit level " + std::to_string(level), 10, s10, {1, 2, 4},
                         [level](DF_Resolution_t r) { return vog::createIDCT_10Bit_IEEE(false, r, level); },
                         kReduced10Tolerance, "10"});
    } else {
        for (int level : SimdLevels()) {
            auto make = [level](DF_Resolution_t r) { return vog::createInverseDCT12Bit(r, level); };
            c.push_back({"12-bit level " + std::to_string(level), 12, s12, {1}, make, 0.0, "12 full"});
            // The reduced classes work at the 10-bit scale.
            c.push_back({"12-bit level " + std::to_string(level) + " reduced", 12, s10, {2, 4}, make,
                         kReduced10Tolerance, "12 reduced"});
        }
    }
    return c;
}

// Runs `blocks` through the class, every block with type byte `type`.
std::vector<int16_t> Inverse(const ClassUnderTest& k, int resolution, uint8_t type, const std::vector<int16_t>& blocks) {
    auto t = Configured(k.make(DF_Resolution_t(resolution)), DecoderInfo(uint32_t(resolution)));
    std::vector<int16_t> out(blocks.size(), 0);
    EXPECT_TRUE(t);
    if (!t) return out;
    uint8_t types[12];
    std::fill(types, types + 12, type);
    IDCTStruct placement;
    const size_t n = blocks.size() / 64;
    for (size_t first = 0; first < n; first += 8192) {
        const size_t count = std::min<size_t>(8192, n - first);
        EXPECT_EQ(t->InverseDCT(const_cast<int16_t*>(blocks.data()) + 64 * first, out.data() + 64 * first,
                                static_cast<unsigned short>(count), types, &placement),
                  0);
    }
    return out;
}

struct Worst {
    double error = 0;
    Pattern pattern;
    int word = 0;
    double got = 0, want = 0;
};

Worst MaxError(const ClassUnderTest& k, int resolution, bool luma, const std::vector<Pattern>& patterns,
               const std::vector<int16_t>& blocks, const std::vector<int16_t>& out) {
    Worst worst;
    std::vector<Expected> e;
    const double unit = 1 << k.scale.wordShift;
    for (size_t i = 0; i < patterns.size(); ++i) {
        ModelBlock m;
        Model(blocks.data() + 64 * i, k.scale, m);
        ExpectedWords(m, resolution, luma, e);
        for (const Expected& x : e) {
            const double got = out[64 * i + x.word] / unit;
            const double err = std::fabs(got - x.value);
            if (err > worst.error) worst = {err, patterns[i], x.word, got, x.value};
        }
    }
    return worst;
}

// Largest difference between the output words of two classes, in stored
// units, and the block where it is.
int MaxWordDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int resolution, bool luma,
                      size_t blocks, size_t* where) {
    ModelBlock none{};
    std::vector<Expected> words;
    ExpectedWords(none, resolution, luma, words);
    int worst = 0;
    for (size_t i = 0; i < blocks; ++i)
        for (const Expected& w : words) {
            const int d = std::abs(a[64 * i + w.word] - b[64 * i + w.word]);
            if (d > worst) {
                worst = d;
                *where = i;
            }
        }
    return worst;
}

const double kSwings[] = {1.0, 0.86, 0.70};

void CheckFamily(int family) {
    const auto classes = Classes(family);
    std::map<std::pair<int, double>, std::pair<std::vector<Pattern>, std::vector<int16_t>>> sets;
    // First output of each group (and of each identical set), by resolution,
    // path and swing.
    std::map<std::tuple<std::string, int, bool, double>, std::pair<std::string, std::vector<int16_t>>> firsts,
        identical;
    for (const ClassUnderTest& k : classes) {
        for (double swing : kSwings) {
            auto& set = sets[{k.coefficientBits, swing}];
            if (set.first.empty()) {
                set.first = Patterns(k.coefficientBits, swing);
                ForwardBlocks(k.coefficientBits, set.first, set.second);
            }
            for (int resolution : k.resolutions) {
                for (bool luma : {true, false}) {
                    if (resolution == 1 && !luma) continue;  // one arithmetic for every block type
                    auto out = Inverse(k, resolution, luma ? 1 : 2, set.second);
                    const Worst w = MaxError(k, resolution, luma, set.first, set.second, out);
                    const double tolerance = resolution == 1 ? kFullTolerance : k.tolerance;
                    std::printf("[ PATTERNS ] %-26s res %d %-6s swing %3d%%: max error %7.2f (rows 0x%02x cols 0x%02x, "
                                "%d/%d, word %d: %.2f, model %.2f)\n",
                                k.name.c_str(), resolution, luma ? "luma" : "chroma", int(std::lround(swing * 100)),
                                w.error, w.pattern.rows, w.pattern.cols, w.pattern.high, w.pattern.low, w.word, w.got,
                                w.want);
                    EXPECT_LE(w.error, tolerance)
                        << k.name << " resolution " << resolution << (luma ? " luma" : " chroma") << " swing " << swing
                        << ": rows 0x" << std::hex << int(w.pattern.rows) << " cols 0x" << int(w.pattern.cols)
                        << std::dec << " word " << w.word << " gives " << w.got << ", model " << w.want;

                    if (!k.sameAs.empty()) {
                        auto& same = identical[{k.sameAs, resolution, luma, swing}];
                        if (same.second.empty()) {
                            same = {k.name, out};
                        } else {
                            size_t at = 0;
                            const int units =
                                MaxWordDifference(same.second, out, resolution, luma, set.first.size(), &at);
                            EXPECT_EQ(units, 0) << k.name << " against " << same.first << ", resolution " << resolution
                                                << (luma ? " luma" : " chroma") << " swing " << swing << ": rows 0x"
                                                << std::hex << int(set.first[at].rows) << " cols 0x"
                                                << int(set.first[at].cols);
                        }
                    }
                    // Classes that must agree, on the words they write.
                    auto& first = firsts[{k.group, resolution, luma, swing}];
                    if (first.second.empty()) {
                        first = {k.name, std::move(out)};
                        continue;
                    }
                    size_t at = 0;
                    const int units = MaxWordDifference(first.second, out, resolution, luma, set.first.size(), &at);
                    const int steps = (units + (1 << k.scale.wordShift) - 1) >> k.scale.wordShift;
                    const Pattern& p = set.first[at];
                    EXPECT_LE(steps, k.agreeSteps)
                        << k.name << " against " << first.first << ", resolution " << resolution
                        << (luma ? " luma" : " chroma") << " swing " << swing << ": rows 0x" << std::hex << int(p.rows)
                        << " cols 0x" << int(p.cols);
                }
            }
        }
    }
}

// The examples the overflows were found with: each class of the family, one
// pattern, the samples of the named row or column against the expected
// levels.
TEST(IdctTwoLevelPatterns, WorkedExamples) {
    struct Case {
        const char* what;
        int family;
        int resolution;
        uint8_t type;
        Pattern pattern;
        std::vector<int> words;     // output words read
        std::vector<int> expected;  // their samples
        int steps;                  // allowed distance
    };
    auto columnOfHalf = [](int n) {  // rows 0..7 of half-resolution column n
        std::vector<int> w;
        for (int y = 0; y < 8; ++y) w.push_back(4 * (y % 2 == 0 ? y / 2 : 4 + y / 2) + n);
        return w;
    };
    auto fullBlock = [](uint8_t rows, uint8_t cols, int high) {
        std::vector<int> e;
        const Pattern p{rows, cols, 0, high};
        for (int i = 0; i < 64; ++i) e.push_back(Sample(p, i / 8, i % 8));
        return e;
    };
    std::vector<int> all(64);
    for (int i = 0; i < 64; ++i) all[i] = i;
    const Case cases[] = {
        // The SIMD class once read 85, 255, 0, 51, 204, 0, 0, 171 here.
        {"8-bit half-resolution luma, column 1", 8, 2, 1, {0x69, 0x61, 38, 217}, columnOfHalf(1),
         {255, 0, 0, 255, 0, 255, 255, 0}, 0},
        // Once 307, 100, 702, 590: the kept even columns all hold the low level.
        {"10-bit half-resolution chroma, row 0", 10, 2, 2, {0xa5, 0x55, 154, 870}, {0, 1, 2, 3},
         {154, 154, 154, 154}, 2},
        // Full white once decoded as black.
        {"10-bit full resolution", 10, 1, 1, {0x0f, 0x55, 0, 1023}, all, fullBlock(0x0f, 0x55, 1023), 1},
        {"12-bit full resolution", 12, 1, 1, {0x0f, 0x55, 0, 4095}, all, fullBlock(0x0f, 0x55, 4095), 2},
    };
    for (const Case& c : cases) {
        for (const ClassUnderTest& k : Classes(c.family)) {
            if (std::find(k.resolutions.begin(), k.resolutions.end(), c.resolution) == k.resolutions.end()) continue;
            SCOPED_TRACE(std::string(c.what) + ", " + k.name);
            std::vector<int16_t> block;
            ForwardBlocks(k.coefficientBits, {c.pattern}, block);
            const auto out = Inverse(k, c.resolution, c.type, block);
            for (size_t i = 0; i < c.words.size(); ++i)
                EXPECT_NEAR(out[c.words[i]] >> k.scale.wordShift, c.expected[i], c.steps) << "word " << c.words[i];
        }
    }
}

TEST(IdctTwoLevelPatterns, EightBitClassesFollowTheModel) { CheckFamily(8); }
TEST(IdctTwoLevelPatterns, TenBitClassesFollowTheModel) { CheckFamily(10); }
TEST(IdctTwoLevelPatterns, TwelveBitClassesFollowTheModel) { CheckFamily(12); }

}  // namespace
