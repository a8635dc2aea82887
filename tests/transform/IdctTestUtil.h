// Shared fixtures of the inverse-transform tests: configurations, guarded
// buffers, coefficient blocks and the random source.
#ifndef VOG_TESTS_TRANSFORM_IDCT_TEST_UTIL_H
#define VOG_TESTS_TRANSFORM_IDCT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sdk/codec/CodecDescriptions.h"
#include "threads/CpuDetect.h"
#include "transform/InverseDCT.h"
#include "support/TestSupport.h"

namespace idct_test {

using vog::CInverseDCT;
using vog::IDCTStruct;
using GuardedBuffer = vog_test::GuardedBuffer<int16_t>;
using vog_test::SimdLevels;
using vog_test::TestSeed;

inline const uint8_t kTypes422[8] = {1, 1, 1, 1, 2, 2, 3, 3};
inline const uint8_t kTypes444[12] = {4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};

// The configuration a decoder gives its transform.
inline DCTInfo_t DecoderInfo(uint32_t resolution = 1, uint32_t onePicture = 0,
                             uint32_t fieldLayout = DF_FIELDS_INTERLEAVED) {
    DCTInfo_t info;
    info.scanOrder = 1;
    info.secondFlag = 1;
    info.fieldLayout = fieldLayout;
    info.resolution = resolution;
    info.onePicture = onePicture;
    info.linesPerMB = 16;
    info.planeWidth = 1920;
    info.blocksPerMB = 8;
    info.coefficientClamp = 1;
    return info;
}

inline std::unique_ptr<CInverseDCT> Configured(CInverseDCT* t, const DCTInfo_t& info) {
    std::unique_ptr<CInverseDCT> owned(t);
    if (owned) owned->SetInverseDCTParameters(&info);
    return owned;
}

// A block with the given (index, value) coefficients, zero elsewhere.
inline void SetBlock(int16_t* block, std::initializer_list<std::pair<int, int>> coefficients) {
    for (int i = 0; i < 64; ++i) block[i] = 0;
    for (const auto& c : coefficients) block[c.first] = int16_t(c.second);
}

// Coefficient blocks of the kinds that decoders meet or that damaged streams
// produce.
enum class BlockKind {
    kPicture,   // a few low frequencies of moderate amplitude
    kDense,     // every coefficient within `range`
    kExtreme,   // every coefficient at or near the 16-bit limits
    kSparseMax  // a few coefficients at -32768 or 32767
};

inline void FillRandomBlock(std::mt19937& rng, int16_t* block, BlockKind kind, int range) {
    std::uniform_int_distribution<int> any(-range, range - 1);
    std::uniform_int_distribution<int> index(0, 63);
    std::uniform_int_distribution<int> coin(0, 1);
    switch (kind) {
        case BlockKind::kPicture: {
            for (int i = 0; i < 64; ++i) block[i] = 0;
            const int n = 1 + index(rng) % 10;
            for (int k = 0; k < n; ++k) {
                // Low frequencies sit at small natural indices.
                const int u = index(rng) % 4, v = index(rng) % 4;
                const int rev[8] = {0, 4, 2, 6, 1, 5, 3, 7};
                block[8 * rev[u] + rev[v]] = int16_t(any(rng) / (1 + u + v));
            }
            block[0] = int16_t(any(rng));
            break;
        }
        case BlockKind::kDense:
            for (int i = 0; i < 64; ++i) block[i] = int16_t(any(rng));
            break;
        case BlockKind::kExtreme: {
            std::uniform_int_distribution<int> near(0, 15);
            for (int i = 0; i < 64; ++i) block[i] = int16_t(coin(rng) ? 32767 - near(rng) : -32768 + near(rng));
            break;
        }
        case BlockKind::kSparseMax:
            for (int i = 0; i < 64; ++i) block[i] = 0;
            for (int k = 0; k < 4; ++k) block[index(rng)] = int16_t(coin(rng) ? 32767 : -32768);
            break;
    }
}


// Index of the first differing word, or -1.
inline long FirstDifference(const int16_t* a, const int16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

// Orthonormal forward DCT of 8x8 samples (row y, column x), rounded and
// placed in the decoder's working layout, scaled by `gain` (1 for 8- and
// 10-bit coefficients).
inline void ForwardDct(const double samples[8][8], int16_t* block, double gain = 1.0) {
    static const auto kCos = [] {
        std::array<std::array<double, 8>, 8> c{};  // c[frequency][position]
        for (int f = 0; f < 8; ++f)
            for (int x = 0; x < 8; ++x) c[f][x] = std::cos((2 * x + 1) * f * 3.14159265358979323846 / 16);
        return c;
    }();
    const int rev[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double acc = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) acc += samples[y][x] * kCos[u][x] * kCos[v][y];
            const double cu = u == 0 ? std::sqrt(0.5) : 1.0, cv = v == 0 ? std::sqrt(0.5) : 1.0;
            block[8 * rev[u] + rev[v]] = int16_t(std::lround(gain * 0.25 * cu * cv * acc));
        }
    }
}

// Smooth picture-like samples of 0..maxValue, level-shifted to be signed.
inline void PictureSamples(std::mt19937& rng, double samples[8][8], int maxValue) {
    std::uniform_int_distribution<int> level(0, maxValue), noise(-maxValue / 12, maxValue / 12), slope(-3, 3);
    const int mean = level(rng), sx = slope(rng) * maxValue / 256, sy = slope(rng) * maxValue / 256;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int s = mean + sx * (x - 4) + sy * (y - 4) + noise(rng);
            s = s < 0 ? 0 : (s > maxValue ? maxValue : s);
            samples[y][x] = s - (maxValue + 1) / 2;
        }
}

// ---- one-block worked values ----------------------------------------------

// A transform class under test, made for a resolution.
struct Variant {
    std::string name;
    bool reference = false;
    long level = 0;
    std::function<CInverseDCT*(DF_Resolution_t)> make;
};

struct Config {
    uint32_t resolution = 1;
    uint32_t onePicture = 0;
    uint32_t fieldLayout = DF_FIELDS_INTERLEAVED;
    uint32_t signedOutput = 0;
};

inline DCTInfo_t InfoFor(const Config& c) {
    DCTInfo_t info = DecoderInfo(c.resolution, c.onePicture, c.fieldLayout);
    info.signedOutput = c.signedOutput;
    return info;
}

// Transforms one block whose type bytes are all `type` into a slot
// pre-filled with -1 and returns the slot.
inline std::vector<int16_t> RunBlock(const Variant& v, const Config& c, uint8_t type,
                                     const std::vector<std::pair<int, int>>& coefficients, IDCTStruct pl = {}) {
    auto t = Configured(v.make(DF_Resolution_t(c.resolution)), InfoFor(c));
    GuardedBuffer in(64), out(64, -1);
    for (int i = 0; i < 64; ++i) in[i] = 0;
    for (const auto& k : coefficients) in[k.first] = int16_t(k.second);
    const uint8_t types[12] = {type, type, type, type, type, type, type, type, type, type, type, type};
    EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 1, types, &pl), 0);
    EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());
    return out.Copy();
}

constexpr int kUnchanged = -100000;  // expected word: left as it was (-1)

inline std::vector<int> Everywhere(int v) { return std::vector<int>(64, v); }

inline std::vector<int> ByRow(std::vector<int> rowValues) {
    std::vector<int> e(64);
    for (int i = 0; i < 64; ++i) e[i] = rowValues[i / 8];
    return e;
}

inline std::vector<int> ByColumn(std::vector<int> columnValues) {
    std::vector<int> e(64);
    for (int i = 0; i < 64; ++i) e[i] = columnValues[i % 8];
    return e;
}

// The given leading words, the rest left as they were.
inline std::vector<int> Leading(std::vector<int> words) {
    words.resize(64, kUnchanged);
    return words;
}

inline std::vector<int> Repeat(std::vector<int> pattern, int times) {
    std::vector<int> r;
    for (int i = 0; i < times; ++i) r.insert(r.end(), pattern.begin(), pattern.end());
    return r;
}

inline void ExpectSlot(const std::vector<int16_t>& got, const std::vector<int>& want) {
    for (int i = 0; i < 64; ++i) {
        const int w = want[i] == kUnchanged ? -1 : want[i];
        EXPECT_EQ(got[i], w) << "word " << i;
    }
}

struct WorkedCase {
    std::string name;
    Config config;
    uint8_t type;
    std::vector<std::pair<int, int>> coefficients;
    std::vector<int> expected;
};

inline void RunWorkedCases(const std::vector<Variant>& variants, const std::vector<WorkedCase>& cases) {
    for (const Variant& v : variants) {
        for (const WorkedCase& c : cases) {
            SCOPED_TRACE(v.name + ": " + c.name);
            ExpectSlot(RunBlock(v, c.config, c.type, c.coefficients), c.expected);
        }
    }
}

}  // namespace idct_test

#endif
