/*
 * Checks the tagged-block scheme and the buffer built on it. A tagged block is an allocation whose
 * first four bytes hold a tag naming how it was obtained, and whose usable pointer is 16-byte
 * aligned with an offset byte just before it, from which the base is found again. The layout tests
 * work on plain addresses and arrays, the block tests on real allocations. The buffer tests check
 * that resize, attach, clear and moves hand blocks over and release them by their tag, and a
 * recording allocator shows the order of releases and allocations.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "swl/memory_buffer.h"

// Releases of tagged blocks are checked for their effect on the allocation
// (freed, array-deleted or left alone) by the sanitizer run: a wrong release
// shows up there as a leak, a mismatched deallocation or a use after free.

namespace swl {
namespace memory {
namespace memory_buffer_test {

// Integer form of a pointer, so alignment and distances can be checked with % and -.
std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Reads the four tag bytes at a block's base with memcpy, since a base of any residue need not be
// aligned for a uint32_t.
uint32_t TagAt(const void* base) {
    uint32_t tag;
    std::memcpy(&tag, base, sizeof tag);
    return tag;
}

TEST(TaggedBlockLayout, TagValuesSpellTheirCharacters) {
    uint32_t malc, neu;
    // The expected tags are built the way a base stores them: the four characters copied into one
    // word in native byte order.
    std::memcpy(&malc, "MALC", 4);
    std::memcpy(&neu, "NEW ", 4);
    EXPECT_EQ(tag_malc, malc);
    EXPECT_EQ(tag_new, neu);
}

TEST(TaggedBlockLayout, AlignedAddressAndOffsetByteForBaseResidues) {
    struct Case {
        std::uintptr_t residue, distance;
        unsigned char offset;
    } cases[] = {{0, 32, 15}, {8, 24, 7}, {15, 17, 0}, {1, 31, 14}};
    for (const Case& c : cases) {
        // 0x7F3A2000 is a multiple of 16, so the base's residue is exactly c.residue.
        const std::uintptr_t base = 0x7F3A2000 + c.residue;
        EXPECT_EQ(tagged_block_aligned_address(base), base + c.distance) << c.residue;
        EXPECT_EQ(tagged_block_offset_byte(base), c.offset) << c.residue;
    }
}

TEST(TaggedBlockLayout, EveryResidueLeadsBackToItsBase) {
    // All sixteen residues above 0x1000, which is itself a multiple of 16.
    for (std::uintptr_t base = 0x1000; base < 0x1010; ++base) {
        const std::uintptr_t p = tagged_block_aligned_address(base);
        EXPECT_EQ(p % 16, 0u);
        // The usable bytes start behind the tag and the offset byte and end
        // inside the allocation.
        EXPECT_GE(p, base + 17);
        // tagged_block_spare bounds the gap, which is why the tests that allocate ask for the
        // wanted size plus it.
        EXPECT_LE(p, base + tagged_block_spare);
        // Round trip: the offset byte stored for a base, given together with the aligned pointer,
        // leads back to exactly that base.
        EXPECT_EQ(tagged_block_base_address(p, tagged_block_offset_byte(base)), base);
    }
}

// Formats blocks at chosen residues inside an array, so that the byte layout
// is checked for residues malloc does not hand out.
TEST(TaggedBlockLayout, FormatWritesTagAndOffsetByte) {
    struct Case {
        std::size_t residue, distance;
        unsigned char offset;
    } cases[] = {{0, 32, 15}, {8, 24, 7}, {15, 17, 0}};
    for (const Case& c : cases) {
        // 16 bytes cover the largest residue and the rest holds the gap and some usable bytes;
        // alignas gives area + residue exactly that residue.
        alignas(16) unsigned char area[16 + 64 + 8];
        // 0xEE marks the bytes the format must leave alone.
        std::memset(area, 0xEE, sizeof area);
        unsigned char* base = area + c.residue;
        unsigned char* p = static_cast<unsigned char*>(format_tagged_block(base, tag_malc));
        EXPECT_EQ(p, base + c.distance) << c.residue;
        EXPECT_EQ(Addr(p) % 16, 0u);
        EXPECT_EQ(std::memcmp(base, "MALC", 4), 0);
        EXPECT_EQ(p[-1], c.offset);
        EXPECT_EQ(tagged_block_base(p), base);
        // Only the tag and the offset byte are written.
        for (unsigned char* q = base + 4; q < p - 1; ++q) EXPECT_EQ(*q, 0xEE);
    }
}

TEST(TaggedBlock, AllocatedBlocksAreAlignedTaggedAndUsable) {
    // Size 0 still yields an aligned, tagged block; 15, 16 and 17 straddle one alignment unit.
    for (std::size_t n : {0, 1, 15, 16, 17, 1000}) {
        unsigned char* p = static_cast<unsigned char*>(alloc_tagged_block(n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % 16, 0u);
        void* base = tagged_block_base(p);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(TagAt(base), tag_malc);
        EXPECT_LE(Addr(p) - Addr(base), tagged_block_spare);
        std::memset(p, 0x5A, n);  // every usable byte lies inside the allocation
        free_tagged_block(p);
    }
}

TEST(TaggedBlock, ReleasingNullDoesNothing) { free_tagged_block(nullptr); }

TEST(TaggedBlock, ArrayNewBlockIsReleasedWithArrayDelete) {
    // Allocated with new[] and tagged tag_new, so free_tagged_block has to release it with the
    // array form of delete, which the sanitizer run checks.
    unsigned char* allocation = new unsigned char[64 + tagged_block_spare];
    void* p = format_tagged_block(allocation, tag_new);
    std::memset(p, 1, 64);
    free_tagged_block(p);
}

TEST(TaggedBlock, ImpossibleOffsetByteIsNotFollowed) {
    unsigned char* p = static_cast<unsigned char*>(alloc_tagged_block(16));
    ASSERT_NE(p, nullptr);
    const unsigned char offset = p[-1];
    p[-1] = 200;  // would point before the allocation
    // A base that would lie before the allocation is refused: tagged_block_base gives null, and
    // the release right after it leaves the block alone.
    EXPECT_EQ(tagged_block_base(p), nullptr);
    free_tagged_block(p);
    // With the true offset restored the block is released normally, so the test itself leaks
    // nothing.
    p[-1] = offset;
    free_tagged_block(p);
}

using ByteBuffer = buffer<unsigned char, mlc_allocator<align_16>>;

TEST(Buffer, NewBufferIsEmpty) {
    ByteBuffer b;
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0u);
}

TEST(Buffer, ResizeZeroStillAllocatesABlock) {
    ByteBuffer b;
    // resize(0) still takes a tagged block, so data() is not null even for an empty buffer.
    ASSERT_TRUE(b.resize(0));
    ASSERT_NE(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(Addr(b.data()) % 16, 0u);
    EXPECT_EQ(TagAt(tagged_block_base(b.data())), tag_malc);
}

TEST(Buffer, ResizeGivesAlignedUsableBlocksEachTime) {
    ByteBuffer b;
    // Repeating 100 checks a resize to the same size, and 7 after 100 checks a shrink.
    for (unsigned long n : {100ul, 100ul, 7ul, 4096ul}) {
        ASSERT_TRUE(b.resize(n));
        ASSERT_NE(b.data(), nullptr);
        EXPECT_EQ(b.size(), n);
        EXPECT_EQ(Addr(b.data()) % 16, 0u);
        std::memset(b.data(), 0xA5, n);
    }
}

TEST(Buffer, ElementBuffersSizeTheirBlocksInElements) {
    aligned_buffer<short> s;
    // The size counts shorts; index 32 is written and read back to show that the block holds 33
    // elements, not 33 bytes.
    ASSERT_TRUE(s.resize(33));
    EXPECT_EQ(s.size(), 33u);
    for (uint32_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>(-1 - static_cast<int>(i));
    EXPECT_EQ(s[32], -33);
}

TEST(Buffer, CountTooLargeForItsFieldFails) {
    // With a 32-bit unsigned long no count exceeds the uint32_t field, so this case cannot be
    // built.
    if (sizeof(unsigned long) <= sizeof(uint32_t)) GTEST_SKIP() << "no such count";
    ByteBuffer b;
    ASSERT_TRUE(b.resize(16));
    // UINT32_MAX + 1 does not fit the field: resize fails, and the earlier 16-byte block is gone
    // too, leaving the buffer empty.
    EXPECT_FALSE(b.resize(static_cast<unsigned long>(UINT32_MAX) + 1));
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0u);
}

// Blocks that a user allocated and handed over go back by their tag.
TEST(Buffer, AttachedBlocksAreReleasedByTag) {
    {
        aligned_buffer<unsigned short> u;
        // attach takes an element count, 40, while the block was allocated in bytes, 2 * 40.
        u.attach(static_cast<unsigned short*>(alloc_tagged_block(2 * 40)), 40);
        EXPECT_EQ(u.size(), 40u);
        std::memset(u.data(), 0, 2 * 40);
    }
    {
        aligned_buffer<short> s;
        unsigned char* allocation = new unsigned char[2 * 40 + tagged_block_spare];
        // Formatted with tag_new, so the buffer's destructor has to array-delete this allocation.
        s.attach(static_cast<short*>(format_tagged_block(allocation, tag_new)), 40);
        std::memset(s.data(), 0, 2 * 40);
    }
}

TEST(Buffer, OverwrittenTagLeavesAllocationInPlace) {
    ByteBuffer b;
    ASSERT_TRUE(b.resize(64));
    unsigned char* p = b.data();
    std::memset(p, 0x3C, 64);
    void* base = tagged_block_base(p);
    // With neither known tag at the base, the release has to leave the block allocated.
    std::memcpy(base, "XXXX", 4);

    b.clear();
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0u);
    // Still allocated: reading it is fine and the contents are untouched.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0x3C);
    // The test frees the block itself; std::free fits because resize took it as a block tagged
    // tag_malc.
    std::free(base);
}

TEST(Buffer, MoveHandsOverTheBlock) {
    ByteBuffer a;
    ASSERT_TRUE(a.resize(32));
    unsigned char* p = a.data();
    // The moved-from buffer is left empty, so its destructor releases nothing a second time.
    ByteBuffer b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), p);
    EXPECT_EQ(b.size(), 32u);

    ByteBuffer c;
    ASSERT_TRUE(c.resize(8));
    // c's own 8-byte block must be released here, or the sanitizer run reports a leak.
    c = std::move(b);
    EXPECT_EQ(c.data(), p);
    EXPECT_EQ(b.data(), nullptr);
}

// An allocator that records calls and can be told to fail, to see in which
// order the buffer releases and allocates.
struct RecordingAllocator {
    // Static so that the buffer can use the allocator as a type without an instance;
    // RecordedBuffer::SetUp resets both fields before each test.
    static std::vector<std::string> log;
    static bool fail;
    static void* allocate(std::size_t bytes) noexcept {
        log.push_back("alloc " + std::to_string(bytes));
        // The call is logged even when it is made to fail, so the log shows the failed attempt.
        return fail ? nullptr : alloc_tagged_block(bytes);
    }
    static void deallocate(void* block) noexcept {
        log.push_back("release");
        free_tagged_block(block);
    }
};
std::vector<std::string> RecordingAllocator::log;
bool RecordingAllocator::fail = false;

class RecordedBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingAllocator::log.clear();
        RecordingAllocator::fail = false;
    }
    using Log = std::vector<std::string>;
};

TEST_F(RecordedBuffer, ResizeReleasesBeforeAllocating) {
    {
        buffer<unsigned short, RecordingAllocator> b;
        ASSERT_TRUE(b.resize(10));
        ASSERT_TRUE(b.resize(10));
        ASSERT_TRUE(b.resize(3));
    }
    // 10 unsigned shorts are 20 bytes and 3 are 6; a resize to the same size still releases and
    // allocates again, and the last release comes from the destructor.
    EXPECT_EQ(RecordingAllocator::log,
              (Log{"alloc 20", "release", "alloc 20", "release", "alloc 6", "release"}));
}

TEST_F(RecordedBuffer, EmptyBufferReleasesNothing) {
    { buffer<unsigned char, RecordingAllocator> b; }
    {
        buffer<unsigned char, RecordingAllocator> b;
        b.clear();
    }
    // An empty buffer calls the allocator neither in clear nor in its destructor.
    EXPECT_TRUE(RecordingAllocator::log.empty());
}

TEST_F(RecordedBuffer, FailedAllocationLeavesBufferEmpty) {
    buffer<unsigned char, RecordingAllocator> b;
    ASSERT_TRUE(b.resize(16));
    RecordingAllocator::fail = true;
    EXPECT_FALSE(b.resize(32));
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.size(), 0u);
    // The old block is released before the failed allocation, so a failed resize leaves an empty
    // buffer rather than the old one.
    EXPECT_EQ(RecordingAllocator::log, (Log{"alloc 16", "release", "alloc 32"}));
}

}  // namespace
}  // namespace memory
}  // namespace swl
