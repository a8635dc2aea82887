/*
 * Fills one process-wide record from the CPUID instruction and derives from it the capability word
 * that the getters hand out. DetectInstructionSet works through a CpuidFn, so tests can feed
 * recorded register sets while static_init_cpu passes NativeCpuid. It resets the record, stores up
 * to kMaxLeaves leaves of each range, copies out the vendor and brand text, then folds selected
 * register bits into the word. The getters read the record without locking; before static_init_cpu
 * runs, they see the constant-initialised zeros.
 */
#include "threads/CpuDetect.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VOG_HAVE_CPUID 1
#endif

// Detection may run before the library's static constructors, so the record
// must be filled in by the loader, not by a constructor.
#if defined(__clang__)
#define VOG_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define VOG_CONSTINIT __constinit
#else
#define VOG_CONSTINIT
#endif

namespace vog {
namespace {

// Constant-initialised, so a getter called before static_init_cpu reads zeros and an empty vendor
// rather than unconstructed storage.
VOG_CONSTINIT InstructionSet cpu_is{};

constexpr bool Bit(uint32_t reg, unsigned bit) { return ((reg >> bit) & 1u) != 0; }

// Number of leaves to query from `base` up to and including `highest`,
// limited to the record's capacity without overflowing near 0xFFFFFFFF.
uint32_t LeafCount(uint32_t base, uint32_t highest) {
    // Example: base 0 with highest 0x16 gives 23 leaves. A highest below base, such as an extended
    // range reporting 0, gives 0. Highest 0xFFFFFFFF from base 0 is capped at kMaxLeaves without
    // ever computing span + 1.
    if (highest < base) return 0;
    const uint32_t span = highest - base;
    return span >= InstructionSet::kMaxLeaves ? InstructionSet::kMaxLeaves : span + 1;
}

void CopyRegs(char* out, uint32_t reg) { std::memcpy(out, &reg, sizeof reg); }

uint32_t CapabilitiesOf(const InstructionSet& is) {
    uint32_t caps = 0;
    if (Bit(is.leaf1Edx, 23)) caps |= kCpuMMX;
    if (Bit(is.leaf1Edx, 25)) caps |= kCpuSSE;
    if (Bit(is.leaf1Edx, 26)) caps |= kCpuSSE2;
    if (Bit(is.leaf1Ecx, 0)) caps |= kCpuSSE3;
    if (Bit(is.leaf1Ecx, 19)) caps |= kCpuSSE41;
    if (Bit(is.leaf1Ecx, 20)) caps |= kCpuSSE42;
    if (is.isAMD && Bit(is.leaf81Ecx, 6)) caps |= kCpuSSE4a;
    if (Bit(is.leaf1Ecx, 9)) caps |= kCpuSSSE3;
    if (Bit(is.leaf1Ecx, 28)) caps |= kCpuAVX;
    if (Bit(is.leaf7Ebx, 5)) caps |= kCpuAVX2;
    if (Bit(is.leaf1Ecx, 29)) caps |= kCpuF16C;
    if (Bit(is.leaf7Ebx, 28)) caps |= kCpuAVX512CD;
    if (Bit(is.leaf7Ebx, 27)) caps |= kCpuAVX512ER;
    if (Bit(is.leaf7Ebx, 16)) caps |= kCpuAVX512F;
    if (Bit(is.leaf7Ebx, 26)) caps |= kCpuAVX512PF;
    if (is.isIntel) caps |= kCpuIntel;
    if (is.isAMD) caps |= kCpuAMD;
    return caps;
}

}  // namespace

InstructionSet::CpuRegs NativeCpuid(uint32_t leaf, uint32_t subLeaf) {
    InstructionSet::CpuRegs r{0, 0, 0, 0};
#ifdef VOG_HAVE_CPUID
    // Without CPUID the four fields stay zero, so detection then stores only basic leaf 0 and
    // finds an empty vendor and no capabilities.
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
    (void)subLeaf;
#endif
    return r;
}

void DetectInstructionSet(InstructionSet& is, const CpuidFn& cpuid) {
    // Start from an empty record so that a second run gives the same result
    // instead of adding to the first one.
    is = InstructionSet{};

    is.highestBasicLeaf = cpuid(0, 0).eax;
    is.basicLeafCount = LeafCount(0, is.highestBasicLeaf);
    for (uint32_t i = 0; i < is.basicLeafCount; ++i) is.basicLeaves[i] = cpuid(i, 0);

    if (is.basicLeafCount > 0) {
        const InstructionSet::CpuRegs& leaf0 = is.basicLeaves[0];
        CopyRegs(is.vendor + 0, leaf0.ebx);
        CopyRegs(is.vendor + 4, leaf0.edx);
        CopyRegs(is.vendor + 8, leaf0.ecx);
        // The 12 copied bytes are followed by vendor[12], still zero from the reset, so strcmp
        // sees a terminated string.
        if (std::strcmp(is.vendor, "GenuineIntel") == 0)
            is.isIntel = true;
        else if (std::strcmp(is.vendor, "AuthenticAMD") == 0)
            is.isAMD = true;
    }
    // highestBasicLeaf >= 1 means at least 2 leaves were stored, and >= 7 means at least 8, so
    // these indexes always read stored leaves.
    if (is.highestBasicLeaf >= 1) {
        is.leaf1Ecx = is.basicLeaves[1].ecx;
        is.leaf1Edx = is.basicLeaves[1].edx;
    }
    if (is.highestBasicLeaf >= 7) {
        is.leaf7Ebx = is.basicLeaves[7].ebx;
        is.leaf7Ecx = is.basicLeaves[7].ecx;
    }

    constexpr uint32_t ext = InstructionSet::kExtendedBase;
    is.highestExtendedLeaf = cpuid(ext, 0).eax;
    is.extendedLeafCount = LeafCount(ext, is.highestExtendedLeaf);
    for (uint32_t i = 0; i < is.extendedLeafCount; ++i) is.extendedLeaves[i] = cpuid(ext + i, 0);

    // In the same way, highestExtendedLeaf >= ext + 4 means at least five extended leaves were
    // stored, enough for indexes 1 to 4.
    if (is.highestExtendedLeaf >= ext + 1) {
        is.leaf81Ecx = is.extendedLeaves[1].ecx;
        is.leaf81Edx = is.extendedLeaves[1].edx;
    }
    if (is.highestExtendedLeaf >= ext + 4) {
        // Leaves 2 to 4 give 16 bytes each, 48 in all. The 16 zero bytes past them bound strlen at
        // 48, which fits brand and leaves its last byte zero.
        char text[64] = {};
        for (int leaf = 2; leaf <= 4; ++leaf) {
            const InstructionSet::CpuRegs& r = is.extendedLeaves[leaf];
            char* out = text + (leaf - 2) * 16;
            CopyRegs(out + 0, r.eax);
            CopyRegs(out + 4, r.ebx);
            CopyRegs(out + 8, r.ecx);
            CopyRegs(out + 12, r.edx);
        }
        std::memcpy(is.brand, text, std::strlen(text));
    }

    is.spare = 0;
    // Derived last, after every leaf field that CapabilitiesOf reads has been set.
    is.capabilities = CapabilitiesOf(is);
}

void static_init_cpu() { DetectInstructionSet(cpu_is, NativeCpuid); }

const InstructionSet* get_cpu() { return &cpu_is; }

uint32_t get_cpu_capabilities() { return cpu_is.capabilities; }

std::string get_cpu_vendor() { return cpu_is.vendor; }

std::string get_cpu_brand() { return cpu_is.brand; }

// Only the word changes; the stored leaves, vendor and brand stay as detected.
// ScopedCapabilityOverride puts the returned value back.
uint32_t set_cpu_capabilities_for_test(uint32_t caps) {
    const uint32_t previous = cpu_is.capabilities;
    cpu_is.capabilities = caps;
    return previous;
}

}  // namespace vog
