// 16-byte aligned scratch memory for SIMD code, held in tagged aligned
// blocks. A block is found again from its aligned address alone: the byte in
// front of it leads back to the allocation, whose first four bytes tell how
// the allocation must be given back.
//
// Layout of a block of n usable bytes, allocation base A:
//   A .. A+3   tag "MALC" (malloc, release with free) or "NEW " (new[], delete[])
//   P - 1      offset byte: 15 - (A mod 16)
//   P          (A rounded down to 16) + 32; n usable bytes follow
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace swl {
namespace memory {

enum swl_align_policy : unsigned { align_16 = 16 };

// Tags as 32-bit little-endian values of their four characters.
constexpr uint32_t tag_malc = 0x434C414D;  // "MALC"
constexpr uint32_t tag_new = 0x2057454E;   // "NEW "

// Bytes allocated beyond the usable ones: tag, padding and offset byte.
constexpr std::size_t tagged_block_spare = 32;

// Address arithmetic of the layout, kept free of memory access so it can be
// checked for every residue of the base address.
constexpr std::uintptr_t tagged_block_aligned_address(std::uintptr_t base) {
    return (base & ~static_cast<std::uintptr_t>(15)) + 32;
}
constexpr unsigned char tagged_block_offset_byte(std::uintptr_t base) {
    return static_cast<unsigned char>(15 - (base & 15));
}
constexpr std::uintptr_t tagged_block_base_address(std::uintptr_t aligned, unsigned char offset) {
    return aligned - 1 - offset - 16;
}

// Writes `tag` and the offset byte into an allocation of at least
// n + tagged_block_spare bytes and returns the aligned block inside it.
void* format_tagged_block(void* allocation, uint32_t tag) noexcept;

// Allocation base of the block at `block`, or null when its offset byte
// cannot belong to a tagged block (larger than 15).
void* tagged_block_base(void* block) noexcept;

// Returns the aligned block of n usable bytes, or null when out of memory.
void* alloc_tagged_block(std::size_t n) noexcept;

// Gives the block back as its tag says; a null block, a block with an unknown
// tag or an impossible offset byte is left alone.
void free_tagged_block(void* block) noexcept;

// Allocator of tagged blocks; it holds no state.
template <swl_align_policy Align>
struct mlc_allocator {
    static_assert(Align == align_16, "tagged blocks are 16-byte aligned");
    static void* allocate(std::size_t bytes) noexcept { return alloc_tagged_block(bytes); }
    static void deallocate(void* block) noexcept { free_tagged_block(block); }
};

// Owner of one aligned block of `size()` elements of T. The elements are
// never initialised: the buffer is scratch space for trivial values.
template <typename T, typename Alloc>
class buffer {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "buffer elements live in uninitialised memory");

public:
    buffer() noexcept = default;
    ~buffer() { clear(); }

    buffer(const buffer&) = delete;
    buffer& operator=(const buffer&) = delete;
    buffer(buffer&& other) noexcept : data_(other.data_), count_(other.count_) {
        other.data_ = nullptr;
        other.count_ = 0;
    }
    buffer& operator=(buffer&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = other.data_;
            count_ = other.count_;
            other.data_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }

    // Replaces the block by a new, uninitialised one of n elements; the old
    // contents are dropped even when n is unchanged. On failure the buffer
    // is left empty and false is returned.
    bool resize(unsigned long n) noexcept {
        clear();
        // The count is 32 bits wide; a larger request must fail rather than
        // leave a count smaller than the block.
        if (n > std::numeric_limits<uint32_t>::max() ||
            n > (std::numeric_limits<std::size_t>::max() - tagged_block_spare) / sizeof(T))
            return false;
        void* block = alloc_.allocate(static_cast<std::size_t>(n) * sizeof(T));
        if (block == nullptr) return false;
        data_ = static_cast<T*>(block);
        count_ = static_cast<uint32_t>(n);
        return true;
    }

    // Releases the block, if any, and empties the buffer.
    void clear() noexcept {
        if (data_ != nullptr) alloc_.deallocate(data_);
        data_ = nullptr;
        count_ = 0;
    }

    // Takes ownership of a tagged block of `count` elements that the caller
    // allocated in the same layout; the current block is released first.
    void attach(T* block, uint32_t count) noexcept {
        clear();
        data_ = block;
        count_ = block != nullptr ? count : 0;
    }

    T* data() const noexcept { return data_; }
    uint32_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    T& operator[](std::size_t i) const noexcept { return data_[i]; }

private:
    T* data_ = nullptr;
    Alloc alloc_;
    uint32_t count_ = 0;
};

template <typename T>
using aligned_buffer = buffer<T, mlc_allocator<align_16>>;

}  // namespace memory
}  // namespace swl
