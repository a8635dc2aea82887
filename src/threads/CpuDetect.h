// Processor capability detection: the capability word every choice of SIMD
// code is made from, filled once at library initialisation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace vog {

// Capability word bits.
constexpr uint32_t kCpuMMX = 0x1;
constexpr uint32_t kCpuSSE = 0x2;
constexpr uint32_t kCpuSSE2 = 0x4;
constexpr uint32_t kCpuSSE3 = 0x8;
constexpr uint32_t kCpuSSE41 = 0x10;
constexpr uint32_t kCpuSSE42 = 0x20;
constexpr uint32_t kCpuSSE4a = 0x40;
constexpr uint32_t kCpuSSSE3 = 0x80;
constexpr uint32_t kCpuAVX = 0x100;
constexpr uint32_t kCpuAVX2 = 0x200;
constexpr uint32_t kCpuF16C = 0x400;
constexpr uint32_t kCpuAVX512CD = 0x800;
constexpr uint32_t kCpuAVX512ER = 0x1000;
constexpr uint32_t kCpuAVX512F = 0x2000;
constexpr uint32_t kCpuAVX512PF = 0x4000;
constexpr uint32_t kCpuIntel = 0x10000000;
constexpr uint32_t kCpuAMD = 0x20000000;

// Bits that grant each SIMD level.
constexpr uint32_t kSimdLevel4Bits = kCpuSSE41 | kCpuSSE42;
constexpr uint32_t kSimdLevel3Bits = kCpuSSE3 | kCpuSSSE3;

// 4: SSE4.1 code allowed, 3: SSE2/SSE3 code allowed, 0: scalar code only.
constexpr int SimdLevelFromCapabilities(uint32_t caps) {
    if (caps & kSimdLevel4Bits) return 4;
    if (caps & kSimdLevel3Bits) return 3;
    return 0;
}

struct InstructionSet {
    struct InstructionSet_Internal {
        // Results of one CPUID query.
        struct _CPU_REGS {
            uint32_t eax;
            uint32_t ebx;
            uint32_t ecx;
            uint32_t edx;
        };
    };
    using CpuRegs = InstructionSet_Internal::_CPU_REGS;

    // A processor (or a hypervisor) may report any highest leaf; only this
    // many leaves of each range are queried and kept, so a bogus report
    // cannot make detection loop for ever. Real processors stay far below.
    static constexpr uint32_t kMaxLeaves = 0x100;
    static constexpr uint32_t kExtendedBase = 0x80000000u;

    uint32_t highestBasicLeaf = 0;     // as reported by leaf 0
    uint32_t highestExtendedLeaf = 0;  // as reported by leaf 0x80000000
    char vendor[13] = {};              // 12 characters, cut at a zero byte
    char brand[49] = {};               // up to 48 characters
    bool isIntel = false;
    bool isAMD = false;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;
    uint32_t leaf7Ecx = 0;
    uint32_t leaf81Ecx = 0;
    uint32_t leaf81Edx = 0;
    // Fixed storage keeps the record constant-initialised and trivially
    // destructible, so it is valid before and after static construction.
    CpuRegs basicLeaves[kMaxLeaves] = {};  // leaves 0 .. basicLeafCount-1
    uint32_t basicLeafCount = 0;
    CpuRegs extendedLeaves[kMaxLeaves] = {};  // leaves 0x80000000 ..
    uint32_t extendedLeafCount = 0;
    uint32_t spare = 0;
    uint32_t capabilities = 0;
};

static_assert(std::is_trivially_destructible<InstructionSet>::value,
              "the record must outlive every static destructor");

// The single door to the CPUID instruction: (leaf, sub-leaf) -> registers.
using CpuidFn = std::function<InstructionSet::CpuRegs(uint32_t leaf, uint32_t subLeaf)>;

// Executes CPUID on this processor; all zero where there is no CPUID.
InstructionSet::CpuRegs NativeCpuid(uint32_t leaf, uint32_t subLeaf);

// Fills `is` from scratch using `cpuid` (recorded register sets in tests).
void DetectInstructionSet(InstructionSet& is, const CpuidFn& cpuid);

// Detects this processor into the library's record.
void static_init_cpu();
const InstructionSet* get_cpu();
uint32_t get_cpu_capabilities();
std::string get_cpu_vendor();
std::string get_cpu_brand();

inline int GetSimdLevel() { return SimdLevelFromCapabilities(get_cpu_capabilities()); }

// Test hook: replaces the capability word and returns the previous one.
// Not for use while encoders or decoders exist.
uint32_t set_cpu_capabilities_for_test(uint32_t caps);

// Forces the capability word for one scope, e.g. to exercise scalar code
// on a processor with SSE4.1.
class ScopedCapabilityOverride {
public:
    explicit ScopedCapabilityOverride(uint32_t caps)
        : saved_(set_cpu_capabilities_for_test(caps)) {}
    ~ScopedCapabilityOverride() { set_cpu_capabilities_for_test(saved_); }
    ScopedCapabilityOverride(const ScopedCapabilityOverride&) = delete;
    ScopedCapabilityOverride& operator=(const ScopedCapabilityOverride&) = delete;

private:
    uint32_t saved_;
};

}  // namespace vog
