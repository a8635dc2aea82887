// Helpers shared by the tests of SIMD code: the random seed, the SIMD levels
// this processor can run, and buffers with guard bytes on both sides.
#ifndef VOG_TESTS_SUPPORT_TESTSUPPORT_H
#define VOG_TESTS_SUPPORT_TESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "threads/CpuDetect.h"

namespace vog_test {

// Seed of the random tests: VOG_TEST_SEED overrides the fixed default; it is
// printed and recorded with the test's results so a failure can be replayed.
// The dynamic type of an object reached through a smart pointer: typeid on
// `*ptr` there would evaluate an overloaded operator inside typeid.
template <class T>
const std::type_info& DynamicType(const T& object) {
    return typeid(object);
}

inline uint32_t TestSeed() {
    uint32_t seed = 20240611u;
    if (const char* env = std::getenv("VOG_TEST_SEED")) seed = uint32_t(std::strtoul(env, nullptr, 10));
    testing::Test::RecordProperty("seed", std::to_string(seed));
    std::printf("[ SEED     ] %u (set VOG_TEST_SEED to replay)\n", seed);
    return seed;
}

// SIMD levels this processor can run: 3, and 4 with SSE4.1.
inline std::vector<int> SimdLevels() {
    vog::static_init_cpu();
    std::vector<int> levels = {3};
    if (vog::get_cpu_capabilities() & vog::kCpuSSE41) levels.push_back(4);
    return levels;
}

inline bool Level4Available() { return SimdLevels().size() > 1; }

// Capability word granting a SIMD level, for forcing it in a test.
inline uint32_t CapsForLevel(int level) {
    const uint32_t base = vog::kCpuMMX | vog::kCpuSSE | vog::kCpuSSE2 | vog::kCpuSSE3 | vog::kCpuSSSE3;
    return level == 4 ? base | vog::kCpuSSE41 | vog::kCpuSSE42 : base;
}

// Elements of T on a 16-byte boundary with guard bytes on both sides.
template <typename T = int16_t>
class GuardedBuffer {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    explicit GuardedBuffer(size_t count, T fill = T()) : raw_(count * sizeof(T) + 2 * kGuard + 16), count_(count) {
        const uintptr_t addr = reinterpret_cast<uintptr_t>(raw_.data()) + kGuard;
        offset_ = kGuard + ((16 - addr % 16) % 16);
        std::memset(raw_.data(), kGuardByte, raw_.size());
        Fill(fill);
    }
    T* data() { return reinterpret_cast<T*>(raw_.data() + offset_); }
    const T* data() const { return reinterpret_cast<const T*>(raw_.data() + offset_); }
    uint8_t* bytes() { return raw_.data() + offset_; }
    size_t size() const { return count_; }
    T& operator[](size_t i) { return data()[i]; }
    void Fill(T v) {
        // GCC's range analysis, after inlining, can invent an impossible
        // count for the memset this loop becomes; a volatile-free opaque
        // bound keeps it quiet without changing the fill.
        const size_t n = count_;
        if (n > raw_.size()) return;
        for (size_t i = 0; i < n; ++i) data()[i] = v;
    }
    std::vector<T> Copy() const { return std::vector<T>(data(), data() + count_); }
    bool GuardsIntact() const {
        for (size_t i = 0; i < raw_.size(); ++i) {
            if (i >= offset_ && i < offset_ + count_ * sizeof(T)) continue;
            if (raw_[i] != kGuardByte) return false;
        }
        return true;
    }

private:
    std::vector<uint8_t> raw_;
    size_t count_;
    size_t offset_ = 0;
};

}  // namespace vog_test

#endif
