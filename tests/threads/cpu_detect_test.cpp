/*
 * Checks processor feature detection against recorded register sets supplied through a query
 * function, then against the real processor. RecordedCpu holds one register set per leaf number,
 * answers zeros for leaves it lacks, and counts every query, so each table case can fix which
 * leaves exist and what they report. Detection's output, an InstructionSet, is checked for its
 * capability word, vendor, brand, highest leaves and kept leaf lists. The last tests run the
 * global detection entry points twice, compare them with the compiler's own detection, and nest
 * capability overrides.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "threads/CpuDetect.h"

namespace vog {
namespace cpu_detect_test {

using Regs = InstructionSet::CpuRegs;
// Start of the extended leaf range; extended leaves are named as kExt plus an offset, so kExt + 1
// is the first extended feature leaf.
constexpr uint32_t kExt = 0x80000000u;

// Copies the first four characters, in memory order, into one word, so storing that word in a
// register and reading its bytes back gives the same characters.
uint32_t Pack(const char* four) {
    uint32_t v = 0;
    std::memcpy(&v, four, 4);
    return v;
}

// A processor described by recorded register sets; leaves without a record
// answer zeros. Counts the queries so runaway loops show up.
struct RecordedCpu {
    // Register sets keyed by leaf number, in the order eax, ebx, ecx, edx.
    std::map<uint32_t, Regs> leaves;
    int queries = 0;
    // Set when any query passes a sub-leaf other than zero; every table case expects it to stay
    // false.
    bool nonZeroSubLeaf = false;

    // The vendor's twelve characters are split so that ebx, then edx, then ecx spell them in
    // order; leaf kExt reports the highest extended leaf in eax.
    RecordedCpu(const char* vendor, uint32_t highestBasic, uint32_t highestExtended) {
        leaves[0] = {highestBasic, Pack(vendor), Pack(vendor + 8), Pack(vendor + 4)};
        leaves[kExt] = {highestExtended, 0, 0, 0};
    }
    // The brand is zero-padded or cut to 48 bytes and spread 16 bytes per leaf over kExt + 2 to
    // kExt + 4; a 32-character brand fills the first two leaves and leaves the third all zeros.
    void SetBrand(const std::string& brand) {
        char bytes[48] = {};
        std::memcpy(bytes, brand.data(), brand.size() < 48 ? brand.size() : 48);
        for (uint32_t i = 0; i < 3; ++i) {
            Regs r;
            std::memcpy(&r, bytes + 16 * i, 16);
            leaves[kExt + 2 + i] = r;
        }
    }
    // The returned function captures this, so the RecordedCpu must outlive every call made through
    // it.
    CpuidFn Fn() {
        return [this](uint32_t leaf, uint32_t subLeaf) {
            ++queries;
            if (subLeaf != 0) nonZeroSubLeaf = true;
            auto it = leaves.find(leaf);
            return it == leaves.end() ? Regs{0, 0, 0, 0} : it->second;
        };
    }
};

InstructionSet Detect(RecordedCpu& cpu) {
    InstructionSet is;
    DetectInstructionSet(is, cpu.Fn());
    return is;
}

// Only the SSE3 family bits decide the level: either SSE4 bit gives 4, else either of SSE3 and
// SSSE3 gives 3, else 0; with every bit set, the SSE4 bits win and the result is 4.
TEST(SimdLevel, FromCapabilityWord) {
    struct Case {
        uint32_t caps;
        int level;
    } cases[] = {
        {0, 0},
        {kCpuMMX | kCpuSSE | kCpuSSE2, 0},
        {kCpuAVX | kCpuAVX2 | kCpuAVX512F | kCpuSSE4a | kCpuIntel | kCpuAMD, 0},
        {kCpuSSE3, 3},
        {kCpuSSSE3, 3},
        {kCpuSSE3 | kCpuSSSE3 | kCpuAVX, 3},
        {kCpuSSE41, 4},
        {kCpuSSE42, 4},
        {kCpuSSE42 | kCpuSSE3, 4},
        {0xFFFFFFFFu, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(SimdLevelFromCapabilities(c.caps), c.level) << std::hex << c.caps;
}

// Each source bit lights exactly its own capability bit and nothing else.
TEST(CpuDetect, EachFeatureBitMapsToItsCapability) {
    // Names the four source registers detection reads: leaf 1 ecx and edx, leaf 7 ebx and the
    // first extended leaf's ecx.
    enum Reg { L1Ecx, L1Edx, L7Ebx, L81Ecx };
    struct Case {
        Reg reg;
        unsigned bit;
        uint32_t cap;
    } cases[] = {
        {L1Edx, 23, kCpuMMX},       {L1Edx, 25, kCpuSSE},       {L1Edx, 26, kCpuSSE2},
        {L1Ecx, 0, kCpuSSE3},       {L1Ecx, 19, kCpuSSE41},     {L1Ecx, 20, kCpuSSE42},
        {L81Ecx, 6, kCpuSSE4a},     {L1Ecx, 9, kCpuSSSE3},      {L1Ecx, 28, kCpuAVX},
        {L7Ebx, 5, kCpuAVX2},       {L1Ecx, 29, kCpuF16C},      {L7Ebx, 28, kCpuAVX512CD},
        {L7Ebx, 27, kCpuAVX512ER},  {L7Ebx, 16, kCpuAVX512F},   {L7Ebx, 26, kCpuAVX512PF},
    };
    for (const Case& c : cases) {
        // A fresh processor per case, with highest leaves 7 and kExt + 1 so all four source
        // registers are read; the AMD vendor adds kCpuAMD to every expected word.
        RecordedCpu cpu("AuthenticAMD", 7, kExt + 1);
        const uint32_t v = 1u << c.bit;
        switch (c.reg) {
            case L1Ecx: cpu.leaves[1].ecx = v; break;
            case L1Edx: cpu.leaves[1].edx = v; break;
            case L7Ebx: cpu.leaves[7].ebx = v; break;
            case L81Ecx: cpu.leaves[kExt + 1].ecx = v; break;
        }
        EXPECT_EQ(Detect(cpu).capabilities, c.cap | kCpuAMD) << "bit " << c.bit;
    }
}

TEST(CpuDetect, AllSourceBitsSetGiveOnlyTheListedCapabilities) {
    RecordedCpu cpu("AuthenticAMD", 7, kExt + 1);
    cpu.leaves[1] = {~0u, ~0u, ~0u, ~0u};
    cpu.leaves[7] = {~0u, ~0u, ~0u, ~0u};
    cpu.leaves[kExt + 1] = {~0u, ~0u, ~0u, ~0u};
    // With every bit of the four source registers set, the word must be exactly 0x7FFF plus the
    // vendor bit, so no other source bit turns on a capability.
    EXPECT_EQ(Detect(cpu).capabilities, 0x7FFFu | kCpuAMD);
}

// Recorded processors and what detection must make of them.
TEST(CpuDetect, RecordedProcessors) {
    // Source bit positions, matching the mapping the previous test checks.
    constexpr uint32_t kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19, kSse42 = 1u << 20;
    constexpr uint32_t kMmxSseSse2 = (1u << 23) | (1u << 25) | (1u << 26);
    constexpr uint32_t kLeaf7All = (1u << 5) | (1u << 16) | (1u << 26) | (1u << 27) | (1u << 28);
    constexpr uint32_t kSse4a = 1u << 6;
    const std::string kBrand = "Example Processor 9000 @ 3.00GHz";
    struct Case {
        const char* name;
        const char* vendor;
        uint32_t highestBasic, leaf1Ecx, leaf1Edx, leaf7Ebx;
        uint32_t highestExtended, leaf81Ecx;
        uint32_t caps;
        int level;
        bool hasBrand;
    } cases[] = {
        {"SSE4.2 without SSE4.1", "GenuineIntel", 1, kSse42, kMmxSseSse2, 0, 0, 0,
         kCpuSSE42 | kCpuMMX | kCpuSSE | kCpuSSE2 | kCpuIntel, 4, false},
        {"SSSE3 without SSE3", "GenuineIntel", 1, kSsse3, kMmxSseSse2, 0, 0, 0,
         kCpuSSSE3 | kCpuMMX | kCpuSSE | kCpuSSE2 | kCpuIntel, 3, false},
        {"MMX SSE SSE2 only", "AuthenticAMD", 1, 0, kMmxSseSse2, 0, 0, 0,
         kCpuMMX | kCpuSSE | kCpuSSE2 | kCpuAMD, 0, false},
        {"highest basic leaf 0", "GenuineIntel", 0, ~0u, ~0u, ~0u, 0, 0, kCpuIntel, 0, false},
        {"highest basic leaf 6", "GenuineIntel", 6, kSse3 | kSse41, 0, kLeaf7All, 0, 0,
         kCpuSSE3 | kCpuSSE41 | kCpuIntel, 4, false},
        {"highest basic leaf 7", "GenuineIntel", 7, kSse3, 0, kLeaf7All, 0, 0,
         kCpuSSE3 | kCpuAVX2 | kCpuAVX512CD | kCpuAVX512ER | kCpuAVX512F | kCpuAVX512PF | kCpuIntel, 3,
         false},
        {"extended leaf 0x80000003: no brand", "AuthenticAMD", 1, kSse3, 0, 0, kExt + 3, kSse4a,
         kCpuSSE3 | kCpuSSE4a | kCpuAMD, 3, false},
        {"extended leaf 0x80000004: brand", "AuthenticAMD", 1, kSse3, 0, 0, kExt + 4, kSse4a,
         kCpuSSE3 | kCpuSSE4a | kCpuAMD, 3, true},
        {"extended leaf 0x80000000: no SSE4a", "AuthenticAMD", 1, kSse3, 0, 0, kExt, kSse4a,
         kCpuSSE3 | kCpuAMD, 3, false},
        {"no extended leaves", "AuthenticAMD", 1, kSse3, 0, 0, 0x20, kSse4a, kCpuSSE3 | kCpuAMD, 3, false},
        {"other vendor", "OtherVendorX", 1, kSse3, 0, 0, kExt + 4, kSse4a, kCpuSSE3, 3, true},
        {"Intel ignores SSE4a", "GenuineIntel", 1, kSse3, 0, 0, kExt + 4, kSse4a, kCpuSSE3 | kCpuIntel,
         3, true},
        {"vendor compare is exact", "genuineintel", 1, kSse41, 0, 0, 0, 0, kCpuSSE41, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedCpu cpu(c.vendor, c.highestBasic, c.highestExtended);
        // Leaf 1, leaf 7 and the first extended leaf are recorded in every case, so only the
        // highest leaf values and the vendor decide whether they are read. For example, "highest
        // basic leaf 0" sets every feature bit yet expects only kCpuIntel, and "highest basic leaf
        // 6" drops all of leaf 7.
        cpu.leaves[1] = {0x000906EA, 0, c.leaf1Ecx, c.leaf1Edx};
        cpu.leaves[7] = {0, c.leaf7Ebx, 0, 0};
        cpu.leaves[kExt + 1] = {0, 0, c.leaf81Ecx, 0};
        // A brand is always recorded; hasBrand says whether detection reaches it, which takes a
        // highest extended leaf of at least kExt + 4. SSE4a needs at least kExt + 1 and an AMD
        // vendor.
        cpu.SetBrand(kBrand);

        const InstructionSet is = Detect(cpu);
        EXPECT_EQ(is.capabilities, c.caps) << std::hex << is.capabilities;
        EXPECT_EQ(SimdLevelFromCapabilities(is.capabilities), c.level);
        EXPECT_EQ(std::string(is.vendor), c.vendor);
        EXPECT_EQ(is.isIntel, std::strcmp(c.vendor, "GenuineIntel") == 0);
        EXPECT_EQ(is.isAMD, std::strcmp(c.vendor, "AuthenticAMD") == 0);
        EXPECT_EQ(std::string(is.brand), c.hasBrand ? kBrand : "");
        EXPECT_EQ(is.highestBasicLeaf, c.highestBasic);
        EXPECT_EQ(is.highestExtendedLeaf, c.highestExtended);
        EXPECT_EQ(is.spare, 0u);
        EXPECT_FALSE(cpu.nonZeroSubLeaf);
    }
}

// The lists hold every leaf from the range start to the highest leaf, in
// order, and the saved registers come from the right leaves.
TEST(CpuDetect, KeepsEveryLeafInOrder) {
    RecordedCpu cpu("GenuineIntel", 0x0D, kExt + 8);
    for (uint32_t i = 1; i <= 0x0D; ++i) cpu.leaves[i] = {i, i + 100, i + 200, i + 300};
    for (uint32_t i = 1; i <= 8; ++i) cpu.leaves[kExt + i] = {i, i + 1000, i + 2000, i + 3000};

    const InstructionSet is = Detect(cpu);
    // Each list starts at its range's first leaf: basic leaves 0 to 0x0D give 0x0E entries,
    // extended leaves kExt to kExt + 8 give 9.
    ASSERT_EQ(is.basicLeafCount, 0x0Eu);
    ASSERT_EQ(is.extendedLeafCount, 9u);
    EXPECT_EQ(is.basicLeaves[0].eax, 0x0Du);
    for (uint32_t i = 1; i <= 0x0D; ++i) EXPECT_EQ(is.basicLeaves[i].ecx, i + 200);
    EXPECT_EQ(is.extendedLeaves[0].eax, kExt + 8);
    for (uint32_t i = 1; i <= 8; ++i) EXPECT_EQ(is.extendedLeaves[i].edx, i + 3000);
    // Traced from the fill pattern: leaf 1 ecx is 1 + 200 = 201, leaf 7 ebx is 7 + 100 = 107, and
    // leaf kExt + 1 ecx is 1 + 2000 = 2001.
    EXPECT_EQ(is.leaf1Ecx, 201u);
    EXPECT_EQ(is.leaf1Edx, 301u);
    EXPECT_EQ(is.leaf7Ebx, 107u);
    EXPECT_EQ(is.leaf7Ecx, 207u);
    EXPECT_EQ(is.leaf81Ecx, 2001u);
    EXPECT_EQ(is.leaf81Edx, 3001u);
    // Each kept leaf is queried once, plus exactly two more queries.
    EXPECT_EQ(cpu.queries, 0x0E + 9 + 2);
}

TEST(CpuDetect, BrandIsCutAtFirstZeroAndMayFillAllLeaves) {
    const struct {
        std::string recorded, expected;
    } cases[] = {
        {"", ""},
        {std::string("Short\0Hidden", 12), "Short"},
        {std::string(48, 'B'), std::string(48, 'B')},
    };
    for (const auto& c : cases) {
        RecordedCpu cpu("AuthenticAMD", 1, kExt + 4);
        cpu.SetBrand(c.recorded);
        EXPECT_EQ(std::string(Detect(cpu).brand), c.expected);
    }
}

// Hypervisors and broken processors can report any highest leaf; detection
// must stay bounded and keep the leaves it needs.
TEST(CpuDetect, HugeHighestLeavesAreBounded) {
    // Cases where the highest leaves reach or exceed kMaxLeaves; in the last, leaves 0 to
    // kMaxLeaves would be kMaxLeaves + 1 entries, so that case too must be cut.
    const uint32_t cases[][2] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x7FFFFFFFu, 0xFFFFFFFEu},
        {InstructionSet::kMaxLeaves, kExt + InstructionSet::kMaxLeaves},
    };
    for (const auto& c : cases) {
        RecordedCpu cpu("GenuineIntel", c[0], c[1]);
        cpu.leaves[1] = {0, 0, 1u << 19, 0};
        cpu.leaves[7] = {0, 1u << 5, 0, 0};
        cpu.SetBrand("Bounded");
        const InstructionSet is = Detect(cpu);
        // The reported highest leaves stay as recorded while the kept lists stop at kMaxLeaves and
        // the query count stays bounded.
        EXPECT_EQ(is.highestBasicLeaf, c[0]);
        EXPECT_EQ(is.highestExtendedLeaf, c[1]);
        EXPECT_EQ(is.basicLeafCount, InstructionSet::kMaxLeaves);
        EXPECT_EQ(is.extendedLeafCount, InstructionSet::kMaxLeaves);
        EXPECT_LE(cpu.queries, 2 * static_cast<int>(InstructionSet::kMaxLeaves) + 2);
        // Leaf 1, leaf 7 and the brand leaves still sit inside the cap, so the SSE4.1 and AVX2
        // bits and the brand are still found.
        EXPECT_EQ(is.capabilities, kCpuSSE41 | kCpuAVX2 | kCpuIntel);
        EXPECT_STREQ(is.brand, "Bounded");
    }
}

// A second run replaces the first one's results rather than adding to them.
TEST(CpuDetect, RerunStartsFromEmptyRecord) {
    RecordedCpu rich("AuthenticAMD", 7, kExt + 4);
    rich.leaves[1] = {0, 0, ~0u, ~0u};
    rich.leaves[7] = {0, ~0u, 0, 0};
    rich.leaves[kExt + 1] = {0, 0, ~0u, 0};
    rich.SetBrand("Rich");
    RecordedCpu bare("OtherVendorX", 0, 0);

    InstructionSet is;
    DetectInstructionSet(is, rich.Fn());
    ASSERT_NE(is.capabilities, 0u);
    // The bare processor has highest leaves 0 and 0, so only leaf 0 is kept and no extended leaf
    // at all, since 0 lies below kExt.
    DetectInstructionSet(is, bare.Fn());
    EXPECT_EQ(is.capabilities, 0u);
    EXPECT_STREQ(is.brand, "");
    EXPECT_STREQ(is.vendor, "OtherVendorX");
    EXPECT_FALSE(is.isAMD);
    EXPECT_EQ(is.basicLeafCount, 1u);
    EXPECT_EQ(is.extendedLeafCount, 0u);
    // Every saved register from the rich run must be cleared, not just left unread.
    EXPECT_EQ(is.leaf1Ecx | is.leaf1Edx | is.leaf7Ebx | is.leaf7Ecx | is.leaf81Ecx | is.leaf81Edx, 0u);
}

TEST(CpuDetect, ThisProcessorIsStableAcrossRuns) {
    // Initialisation may run again, and on the same processor must give the same capability word,
    // vendor and brand, with get_cpu() reporting the same record.
    static_init_cpu();
    const uint32_t caps = get_cpu_capabilities();
    const std::string vendor = get_cpu_vendor();
    const std::string brand = get_cpu_brand();
    EXPECT_EQ(get_cpu_capabilities(), caps);

    static_init_cpu();
    EXPECT_EQ(get_cpu_capabilities(), caps);
    EXPECT_EQ(get_cpu_vendor(), vendor);
    EXPECT_EQ(get_cpu_brand(), brand);
    EXPECT_EQ(get_cpu()->capabilities, caps);
    EXPECT_STREQ(get_cpu()->vendor, vendor.c_str());
}

#if defined(__x86_64__) || defined(__i386__)
// The compiler's own detection is an independent witness for the bits that
// need no operating-system support.
TEST(CpuDetect, ThisProcessorAgreesWithCompilerDetection) {
    static_init_cpu();
    const uint32_t caps = get_cpu_capabilities();
    // The compiler's detection needs its own initialisation before the supports and vendor checks.
    __builtin_cpu_init();
    EXPECT_EQ((caps & kCpuMMX) != 0, __builtin_cpu_supports("mmx") != 0);
    EXPECT_EQ((caps & kCpuSSE) != 0, __builtin_cpu_supports("sse") != 0);
    EXPECT_EQ((caps & kCpuSSE2) != 0, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ((caps & kCpuSSE3) != 0, __builtin_cpu_supports("sse3") != 0);
    EXPECT_EQ((caps & kCpuSSSE3) != 0, __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ((caps & kCpuSSE41) != 0, __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ((caps & kCpuSSE42) != 0, __builtin_cpu_supports("sse4.2") != 0);
    EXPECT_EQ((caps & kCpuIntel) != 0, __builtin_cpu_is("intel") != 0);
    EXPECT_EQ((caps & kCpuAMD) != 0, __builtin_cpu_is("amd") != 0);
#if defined(__x86_64__)
    // Every x86-64 processor has the MMX, SSE and SSE2 baseline.
    EXPECT_EQ(caps & (kCpuMMX | kCpuSSE | kCpuSSE2), kCpuMMX | kCpuSSE | kCpuSSE2);
#endif
}
#endif

TEST(CpuDetect, OverrideForcesLevelAndRestores) {
    static_init_cpu();
    const uint32_t real = get_cpu_capabilities();
    {
        // Overrides nest: inside the inner one the level follows its word, leaving it restores the
        // outer word, and leaving the outer one restores the detected word.
        ScopedCapabilityOverride scalar(kCpuMMX | kCpuSSE | kCpuSSE2);
        EXPECT_EQ(GetSimdLevel(), 0);
        {
            ScopedCapabilityOverride level3(kCpuSSE3 | kCpuSSE2);
            EXPECT_EQ(GetSimdLevel(), 3);
            EXPECT_EQ(get_cpu()->capabilities, kCpuSSE3 | kCpuSSE2);
        }
        EXPECT_EQ(get_cpu_capabilities(), kCpuMMX | kCpuSSE | kCpuSSE2);
    }
    EXPECT_EQ(get_cpu_capabilities(), real);
    // The level follows the restored word, so nothing is cached from inside the overrides.
    EXPECT_EQ(GetSimdLevel(), SimdLevelFromCapabilities(real));
}

}  // namespace
}  // namespace vog
