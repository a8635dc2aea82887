// The 16-bit road of the 10- and 12-bit full-resolution transforms (level 4):
// its bound recomputed from the butterflies, and blocks at and just past the
// bound in either pass, worst-case pictures and random blocks, all against
// the 32-bit road of level 3 (and the 10-bit reference class).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "transform/IDCT_Lee16_simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/IdctTestUtil.h"

namespace idct_lee16_test {

using namespace idct_test;

// ---- the bound ------------------------------------------------------------

// sum a_k p_k (k = 1..7) + sum b_i e_i, |e_i| <= 1/2 one error per rounding.
struct Affine {
    std::array<double, 8> p{};
    std::vector<double> e;
};

Affine Combine(double x, const Affine& a, double y, const Affine& b) {
    Affine r;
    for (int k = 0; k < 8; ++k) r.p[k] = x * a.p[k] + y * b.p[k];
    r.e.resize(std::max(a.e.size(), b.e.size()));
    for (size_t i = 0; i < a.e.size(); ++i) r.e[i] += x * a.e[i];
    for (size_t i = 0; i < b.e.size(); ++i) r.e[i] += y * b.e[i];
    return r;
}

// The butterflies (Lee32) on affine forms, p[0] = 0: every value they form,
// by name.
struct AffineLee {
    std::vector<std::pair<std::string, Affine>> values;
    size_t errors = 0;

    Affine Keep(const std::string& name, const Affine& a) {
        values.push_back({name, a});
        return a;
    }
    Affine Add(const std::string& n, const Affine& a, const Affine& b) { return Keep(n, Combine(1, a, 1, b)); }
    Affine Sub(const std::string& n, const Affine& a, const Affine& b) { return Keep(n, Combine(1, a, -1, b)); }
    Affine Round(const std::string& n, const Affine& a, double factor) {
        Affine r = Combine(factor, a, 0, a);
        r.e.resize(errors + 1);
        r.e[errors++] = 1;
        return Keep(n, r);
    }
    Affine Mul(const std::string& n, const Affine& a, int c, int s) { return Round(n, a, c / std::ldexp(1.0, s)); }
    Affine Half(const std::string& n, const Affine& a) { return Round(n, a, 0.5); }

    explicit AffineLee(bool second) {
        Affine p[8];
        for (int k = 1; k < 8; ++k) p[k].p[k] = 1;
        const Affine a = Mul("a", Add("p5+p6", p[5], p[6]), 23170, 15);
        const Affine s = Add("s", p[4], p[6]);
        const Affine b = Mul("b", Add("p2+p3", p[2], p[3]), 23170, 15);
        const Affine c = Mul("c", Add("p5+p7+s", Add("p5+p7", p[5], p[7]), s), 23170, 15);
        const Affine e0 = Add("e0", p[0], p[1]), e1 = Sub("e1", p[0], p[1]);
        const Affine d = Mul("d", Sub("p2-b", p[2], b), 21407, 14);
        const Affine F = Add("F", p[4], a), f = Sub("f", p[4], a);
        const Affine q = Mul("q", Sub("s-c", s, c), 21407, 14);
        const Affine gIn = Add("p2+b", p[2], b), hIn = Add("s+c", s, c);
        Affine g, h, O0, O1;
        if (!second) {
            g = Mul("g", gIn, 17734, 15);
            h = Mul("h", hIn, 17734, 15);
            O0 = Mul("O0", Add("F+h", F, h), 16705, 15);
            O1 = Mul("O1", Add("f+q", f, q), 19705, 15);
        } else {
            g = Mul("g", Half("(p2+b)/2", gIn), 17734, 14);
            h = Mul("h", Half("(s+c)/2", hIn), 17734, 14);
            O0 = Mul("O0", Half("(F+h)/2", Add("F+h", F, h)), 16705, 14);
            O1 = Mul("O1", Half("(f+q)/2", Add("f+q", f, q)), 19705, 14);
        }
        const Affine O3 = Mul("O3", Sub("F-h", F, h), 20995, 13);
        const Affine O2 = Mul("O2", Sub("f-q", f, q), 29490, 15);
        const Affine E[4] = {Add("E0", e0, g), Add("E1", e1, d), Sub("E2", e1, d), Sub("E3", e0, g)};
        const Affine O[4] = {O0, O1, O2, O3};
        for (int n = 0; n < 4; ++n) {
            Add("y" + std::to_string(n), E[n], O[n]);
            Sub("y" + std::to_string(7 - n), E[n], O[n]);
        }
    }
};

double Magnitude(const Affine& a, int bound) {
    double m = 0;
    for (double v : a.p) m += std::fabs(v) * bound;
    for (double v : a.e) m += std::fabs(v) * 0.5;
    return m;
}

TEST(IDCTLee16, BoundIsTheLargestThatKeepsEveryValueIn16Bits) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second pass" : "first pass");
        const AffineLee lee(second);
        double atBound = 0, pastBound = 0;
        for (const auto& v : lee.values) {
            EXPECT_LE(Magnitude(v.second, vog::idct::kLee16Bound), 32767) << v.first;
            atBound = std::max(atBound, Magnitude(v.second, vog::idct::kLee16Bound));
            pastBound = std::max(pastBound, Magnitude(v.second, vog::idct::kLee16Bound + 1));
        }
        EXPECT_LE(atBound, 32767);
        EXPECT_GT(pastBound, 32767) << "the bound could be larger";
    }
}

// Rows 1-7 are held on the road to word limits (the test runs on the words,
// before their products) and pre-scaled as mulhrs(16 c, w) with 16 c
// unsaturated: every word within the limit of its weight must pre-scale
// within the bound with 16 c exact, and the word just past the limit beyond
// it (else a block that fits would leave the road for nothing).
TEST(IDCTLee16, WordLimitsAreTheLargestWordsThatPreScaleWithinTheBound) {
    auto preScaled = [](int c, int w) { return (c * w + 1024) >> 11; };
    const int B = vog::idct::kLee16Bound;
    std::vector<int> weights(vog::IWeights_88 + 8, vog::IWeights_88 + 64);
    for (int w : {1, 1000, 8192, 16383, 16384, 23168, 32767}) weights.push_back(w);
    for (int w : weights) {
        const int t = vog::idct::Lee16WordLimit(w);
        SCOPED_TRACE("weight " + std::to_string(w) + ", limit " + std::to_string(t));
        ASSERT_LE(16 * t, 32767);
        for (int c = -t; c <= t; ++c) ASSERT_LE(std::abs(preScaled(c, w)), B) << "word " << c;
        if (t < 2047) {
            EXPECT_GT(preScaled(t + 1, w), B);
        }
    }
    for (int i = 8; i < 64; ++i) EXPECT_GT(vog::idct::Lee16WordLimit(vog::IWeights_88[i]), 0) << "weight " << i;
}

// ---- blocks at the bound ------------------------------------------------

// A coefficient whose pre-scaled value at (row, column) is `target`, or the
// nearest reachable value towards zero; with `beyond`, the nearest value
// past `target` away from zero. Row 0 carries the first pass's rounding 1.
int CoefficientFor(int target, int row, int column, bool beyond) {
    const int w = vog::IWeights_88[8 * row + column];
    const int round = 1024 + (row == 0 ? 2048 : 0);
    auto value = [&](long c) { return int((c * w + round) >> 11); };
    const long c0 = std::lround(double(target) * 2048 / w);
    long best = 0;
    bool found = false;
    for (long c = std::max(-32768L, c0 - 4); c <= std::min(32767L, c0 + 4); ++c) {
        const int v = value(c);
        const bool ok = beyond ? (target >= 0 ? v > target : v < target) : std::abs(v) <= std::abs(target);
        if (!ok) continue;
        if (!found || std::abs(v - target) < std::abs(value(best) - target)) best = c;
        found = true;
    }
    return int(best);
}

int Sign(double v) { return v < 0 ? -1 : 1; }

enum class Depth { kTenBit, kTwelveBit };

// Every block through level 4 against level 3 (and, for 10 bits, the
// reference class), in the decoder's output form, four blocks per call.
// The classes compared at a depth: level 4 (the 16-bit road), level 3 (the
// 32-bit road) and, at 10 bits, the reference class.
std::vector<std::unique_ptr<CInverseDCT>> ClassesFor(Depth depth) {
    std::vector<std::unique_ptr<CInverseDCT>> classes;
    const DCTInfo_t info = DecoderInfo(1);
    if (depth == Depth::kTenBit) {
        classes.push_back(Configured(vog::createIDCT_10Bit_IEEE(false, DF_RES_FULL, 4), info));
        classes.push_back(Configured(vog::createIDCT_10Bit_IEEE(false, DF_RES_FULL, 3), info));
        classes.push_back(Configured(vog::createIDCT_10Bit_IEEE(true, DF_RES_FULL, 0), info));
    } else {
        classes.push_back(Configured(vog::createInverseDCT12Bit(DF_RES_FULL, 4), info));
        classes.push_back(Configured(vog::createInverseDCT12Bit(DF_RES_FULL, 3), info));
    }
    return classes;
}

struct Compare {
    Depth depth;
    std::vector<int16_t> blocks;  // 64 words each

    void Run() const {
        if (!vog_test::Level4Available()) GTEST_SKIP() << "no level 4 on this processor";
        const size_t count = blocks.size() / 64;
        const std::vector<std::unique_ptr<CInverseDCT>> classes = ClassesFor(depth);
        IDCTStruct pl;
        for (size_t b = 0; b < count; b += 8) {
            const size_t n = std::min<size_t>(8, count - b);
            std::vector<std::vector<int16_t>> outs;
            for (auto& t : classes) {
                GuardedBuffer in(64 * n), out(64 * n, 0x5555);
                std::copy(blocks.begin() + 64 * b, blocks.begin() + 64 * (b + n), in.data());
                ASSERT_EQ(t->InverseDCT(in.data(), out.data(), uint16_t(n), kTypes422, &pl), 0);
                ASSERT_TRUE(in.GuardsIntact() && out.GuardsIntact());
                outs.push_back(out.Copy());
            }
            for (size_t c = 1; c < outs.size(); ++c) {
                const long diff = FirstDifference(outs[0].data(), outs[c].data(), 64 * n);
                ASSERT_EQ(diff, -1) << "class " << c << ", block " << b + diff / 64 << " word " << diff % 64 << ": "
                                    << outs[0][diff] << " vs " << outs[c][diff];
            }
        }
    }
};

// Blocks whose pre-scaled rows 1-7 (first pass) or whose first-pass columns
// 1-7 (second pass: only row 0 nonzero, so every first-pass row equals it)
// follow the sign pattern that makes one value of the butterflies largest,
// at magnitudes around the bound; every column takes another value, and
// column 0 / the DC word run from zero to the extremes.
std::vector<int16_t> BoundBlocks() {
    std::vector<int16_t> out;
    const AffineLee lee[2] = {AffineLee(false), AffineLee(true)};
    const int dcs[] = {0, 1, -1, 4000, -4000, 32767, -32768};
    int dcIndex = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const auto& values = lee[pass].values;
        for (int delta : {-1, 0, 1, 2}) {
            const int magnitude = vog::idct::kLee16Bound + delta;
            for (size_t v0 = 0; v0 < values.size(); v0 += 8) {
                for (int flip : {1, -1}) {
                    int16_t block[64] = {};
                    for (int j = 0; j < 8; ++j) {
                        const Affine& form = values[(v0 + j) % values.size()].second;
                        if (pass == 0) {
                            for (int k = 1; k < 8; ++k) {
                                const int t = flip * Sign(form.p[k]) * magnitude;
                                block[8 * k + j] = int16_t(CoefficientFor(t, k, j, delta > 0));
                            }
                        } else if (j > 0) {
                            // z = (row 0 pre-scaled) >> 1, the pattern of column 0's form.
                            const int t = 2 * flip * Sign(form.p[j]) * magnitude;
                            block[j] = int16_t(CoefficientFor(t, 0, j, delta > 0));
                        }
                    }
                    block[0] = int16_t(dcs[dcIndex++ % 7]);
                    out.insert(out.end(), block, block + 64);
                }
            }
        }
    }
    return out;
}

TEST(IDCTLee16, BlocksAroundTheBoundMatchTheWideRoad) {
    for (Depth d : {Depth::kTenBit, Depth::kTwelveBit}) {
        SCOPED_TRACE(d == Depth::kTenBit ? "10-bit" : "12-bit");
        Compare{d, BoundBlocks()}.Run();
    }
}

// Random pre-scaled rows within a few steps of the bound, in both passes'
// positions, with random DC words.
TEST(IDCTLee16, RandomBlocksNearTheBoundMatchTheWideRoad) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int B = vog::idct::kLee16Bound;
    std::uniform_int_distribution<int> near(B - 3, B + 3), any(-B - 3, B + 3), word(-32768, 32767), pick(0, 3);
    std::vector<int16_t> blocks;
    for (int i = 0; i < 3000; ++i) {
        int16_t block[64] = {};
        const int shape = pick(rng);
        for (int k = 0; k < 8; ++k) {
            for (int j = 0; j < 8; ++j) {
                if (k == 0 && j == 0) continue;
                // Shapes: rows 1-7 (first pass), row 0 (second pass), both, all small but one.
                if ((shape == 0 && k == 0) || (shape == 1 && k > 0)) continue;
                int t = (shape == 3 ? any(rng) / 8 : (pick(rng) == 0 ? near(rng) * (pick(rng) & 1 ? 1 : -1) : any(rng)));
                if (k == 0) t *= 2;
                block[8 * k + j] = int16_t(CoefficientFor(t, k, j, false));
            }
        }
        if (shape == 3) block[8 * (1 + pick(rng)) + pick(rng)] = int16_t(CoefficientFor(near(rng), 1, 0, false));
        block[0] = int16_t(pick(rng) == 0 ? word(rng) : word(rng) / 8);
        blocks.insert(blocks.end(), block, block + 64);
    }
    for (Depth d : {Depth::kTenBit, Depth::kTwelveBit}) {
        SCOPED_TRACE(d == Depth::kTenBit ? "10-bit" : "12-bit");
        Compare{d, blocks}.Run();
    }
}

// Row 0 is pre-scaled on the road from the high and low words of its
// products, and the road takes it only while the high word is within
// +-1022. Words on both sides of that edge for both row-0 weights (and the
// extremes), alone or with a second column alike, under small rows 1-7 and
// a small DC word that keep the rest of the block on the road.
TEST(IDCTLee16, RowZeroWordsAroundTheRoadsEdgeMatchTheWideRoad) {
    std::vector<int> words = {32767, -32768, -32767, 16384, -16384, 8000, -8000};
    for (int w : {16384, 23168}) {
        const int edge = int(1023L * 65536 / w);
        for (int c = edge - 40; c <= edge + 40; ++c) {
            words.push_back(c);
            words.push_back(-c);
        }
    }
    std::vector<int16_t> blocks;
    int n = 0;
    for (int j = 0; j < 8; ++j) {
        for (int both : {0, 1}) {
            for (int c : words) {
                int16_t block[64] = {};
                block[0] = int16_t(n % 301 - 150);
                block[j] = int16_t(c);
                if (both) block[(j + 3) % 8] = int16_t(c);
                for (int k = 8; k < 64; k += 9) block[k] = int16_t((n + k) % 41 - 20);
                blocks.insert(blocks.end(), block, block + 64);
                ++n;
            }
        }
    }
    for (Depth d : {Depth::kTenBit, Depth::kTwelveBit}) {
        SCOPED_TRACE(d == Depth::kTenBit ? "10-bit" : "12-bit");
        Compare{d, blocks}.Run();
    }
}

// Clamped outputs take the output bias K into column 0 of the second pass
// in 16 bits, and the road takes a block only while every first-pass
// column 0 is at most 32766 - K. Blocks whose largest column 0 lands on
// each side of that edge (from a DC word and one word below it in column
// 0, rows 1-7 otherwise empty), and the same blocks negated.
TEST(IDCTLee16, ColumnZeroAroundTheOutputBiasCeilingMatchesTheWideRoad) {
    using vog::idct::LeePass;
    // The largest first-pass column 0 of a block with words c0 (DC) and c
    // at row `row` of column 0, as the 32-bit road forms it.
    auto largestColumn0 = [](int c0, int row, int c) {
        int32_t p[8] = {}, y[8];
        p[0] = vog::idct::PreScale11(c0, vog::IWeights_88[0]) + 1;
        p[row] = vog::idct::PreScale11(c, vog::IWeights_88[8 * row]);
        vog::idct::Lee32<LeePass::kFirst>(p, y);
        int32_t largest = -65536;
        for (int n = 0; n < 8; ++n) largest = std::max(largest, y[n] >> 1);
        return largest;
    };
    for (Depth d : {Depth::kTenBit, Depth::kTwelveBit}) {
        SCOPED_TRACE(d == Depth::kTenBit ? "10-bit" : "12-bit");
        const int ceiling = 32766 - (d == Depth::kTenBit ? 16384 + 15 : 0x4003);
        std::vector<int16_t> blocks;
        int found = 0;
        for (int row : {1, 2, 4}) {
            for (int c : {100, 300, 500}) {
                // Column 0 grows with the DC word by about 4 a step: every
                // target within two of the edge is met by some DC word.
                for (int c0 = 2000; c0 <= 4091; ++c0) {
                    const int v = largestColumn0(c0, row, c);
                    if (v < ceiling - 4 || v > ceiling + 4) continue;
                    found += v == ceiling || v == ceiling + 1;
                    for (int sign : {1, -1}) {
                        int16_t block[64] = {};
                        block[0] = int16_t(sign * c0);
                        block[8 * row] = int16_t(sign * c);
                        blocks.insert(blocks.end(), block, block + 64);
                    }
                }
            }
        }
        EXPECT_GE(found, 4) << "too few blocks on the edge";
        Compare{d, blocks}.Run();
    }
}

// Worst-case legal pictures: full-swing two-level patterns (checkerboards,
// stripes, single pixels), hard edges in every direction and flat extremes,
// coded by an exact transform at each depth's coefficient scale.
TEST(IDCTLee16, WorstCasePicturesMatchTheWideRoad) {
    for (Depth d : {Depth::kTenBit, Depth::kTwelveBit}) {
        SCOPED_TRACE(d == Depth::kTenBit ? "10-bit" : "12-bit");
        const int maxValue = d == Depth::kTenBit ? 1023 : 4095;
        const double gain = d == Depth::kTenBit ? 1.0 : 0.25;
        std::vector<std::function<bool(int, int)>> patterns = {
            [](int y, int x) { return ((x + y) & 1) != 0; },
            [](int, int x) { return (x & 1) != 0; },
            [](int y, int) { return (y & 1) != 0; },
            [](int y, int x) { return ((x >> 1) + (y >> 1)) % 2 != 0; },
            [](int y, int x) { return x == 3 && y == 4; },
            [](int y, int x) { return !(x == 0 && y == 7); },
            [](int, int) { return true; },
            [](int, int) { return false; },
        };
        for (int edge = 1; edge < 8; ++edge) {
            patterns.push_back([edge](int, int x) { return x >= edge; });
            patterns.push_back([edge](int y, int) { return y >= edge; });
            patterns.push_back([edge](int y, int x) { return x + y >= edge; });
            patterns.push_back([edge](int y, int x) { return x - y >= edge - 4; });
        }
        std::vector<int16_t> blocks;
        for (const auto& pattern : patterns) {
            for (bool inverted : {false, true}) {
                double samples[8][8];
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        samples[y][x] = (pattern(y, x) != inverted ? maxValue : 0) - (maxValue + 1) / 2;
                int16_t block[64];
                ForwardDct(samples, block, gain);
                blocks.insert(blocks.end(), block, block + 64);
            }
        }
        Compare{d, blocks}.Run();
    }
}

// Level 4 takes its 16-bit road in pairs of blocks and holds a block back
// for its partner. Every order of blocks of each road (16-bit, first pass
// too wide, second pass too wide, flat), runs of odd and even length and
// skipped blocks between them: level 4 against level 3 (and the reference
// class at 10 bits where no block is skipped), skipped slots untouched.
TEST(IDCTLee16, EveryMixOfRoadsInACallMatchesTheWideRoad) {
    if (!vog_test::Level4Available()) GTEST_SKIP() << "no level 4 on this processor";
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Pre-scaled, the small words stay far inside the bound in both passes
    // and the DC word inside row 0's range; one word of 30000 in rows 1-7
    // saturates, one of -2000 in row 0 puts a first-pass column past it.
    std::uniform_int_distribution<int> small(-60, 60), dc(-1000, 1000);
    auto makeBlock = [&](int kind, int16_t* block) {
        std::fill(block, block + 64, int16_t(0));
        block[0] = int16_t(dc(rng));
        if (kind == 3) return;  // flat
        for (int k = 1; k < 64; ++k) block[k] = int16_t(small(rng) / (1 + k / 8));
        if (kind == 1) block[8 * 3 + 5] = 30000;
        if (kind == 2) block[6] = -2000;
    };
    // Blocks 1 and 5 of every eight are skipped on the second run.
    const uint8_t withSkips[8] = {1, 0, 1, 1, 2, 0, 3, 3};
    for (Depth d : {Depth::kTenBit, Depth::kTwelveBit}) {
        SCOPED_TRACE(d == Depth::kTenBit ? "10-bit" : "12-bit");
        const std::vector<std::unique_ptr<CInverseDCT>> classes = ClassesFor(d);
        IDCTStruct pl;
        for (int length = 1; length <= 5; ++length) {
            int orders = 1;
            for (int i = 0; i < length; ++i) orders *= 4;
            for (int order = 0; order < orders; ++order) {
                std::vector<int16_t> blocks(64 * length);
                for (int i = 0, o = order; i < length; ++i, o /= 4) makeBlock(o % 4, &blocks[64 * i]);
                for (const uint8_t* types : {kTypes422, withSkips}) {
                    std::vector<std::vector<int16_t>> outs;
                    for (auto& t : classes) {
                        GuardedBuffer in(64 * length), out(64 * length, 0x5555);
                        std::copy(blocks.begin(), blocks.end(), in.data());
                        ASSERT_EQ(t->InverseDCT(in.data(), out.data(), uint16_t(length), types, &pl), 0);
                        ASSERT_TRUE(in.GuardsIntact() && out.GuardsIntact());
                        outs.push_back(out.Copy());
                    }
                    // The reference class does not skip blocks: compared where none is.
                    const size_t compared = types == withSkips ? 2 : outs.size();
                    for (size_t c = 1; c < compared; ++c) {
                        const long diff = FirstDifference(outs[0].data(), outs[c].data(), 64 * length);
                        ASSERT_EQ(diff, -1) << "order " << order << " of " << length << ", class " << c
                                            << ", word " << diff << ": " << outs[0][diff] << " vs " << outs[c][diff];
                    }
                    if (types != withSkips) continue;
                    for (int i = 1; i < length; i += 4) {
                        for (int k = 0; k < 64; ++k) ASSERT_EQ(outs[0][64 * i + k], 0x5555) << "skipped block " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
