/*
 * Implements the tagged-block layout. alloc_tagged_block over-allocates with malloc by
 * tagged_block_spare bytes. format_tagged_block stamps the tag at the allocation base and the
 * offset byte just before the aligned address. free_tagged_block walks back from that byte to the
 * base and releases the memory as the tag says.
 */
#include "swl/memory_buffer.h"

#include <cstdlib>
#include <cstring>

namespace swl {
namespace memory {

void* format_tagged_block(void* allocation, uint32_t tag) noexcept {
    unsigned char* base = static_cast<unsigned char*>(allocation);
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(base);
    std::memcpy(base, &tag, sizeof tag);
    unsigned char* block = base + (tagged_block_aligned_address(a) - a);
    block[-1] = tagged_block_offset_byte(a);
    return block;
}

void* tagged_block_base(void* block) noexcept {
    unsigned char* p = static_cast<unsigned char*>(block);
    const unsigned char offset = p[-1];
    // No block has a larger offset; following it would read before the
    // allocation.
    if (offset > 15) return nullptr;
    // A worked case with base 0x1003: the aligned block is 0x1020, the offset byte is 12 and sits
    // at 0x101F, and 0x1020 - 1 - 12 - 16 gives back 0x1003.
    return p - (reinterpret_cast<std::uintptr_t>(p) -
                tagged_block_base_address(reinterpret_cast<std::uintptr_t>(p), offset));
}

void* alloc_tagged_block(std::size_t n) noexcept {
    if (n > std::numeric_limits<std::size_t>::max() - tagged_block_spare) return nullptr;
    void* allocation = std::malloc(n + tagged_block_spare);
    if (allocation == nullptr) return nullptr;
    return format_tagged_block(allocation, tag_malc);
}

void free_tagged_block(void* block) noexcept {
    if (block == nullptr) return;
    void* base = tagged_block_base(block);
    if (base == nullptr) return;
    uint32_t tag;
    std::memcpy(&tag, base, sizeof tag);
    if (tag == tag_malc)
        std::free(base);
    else if (tag == tag_new)
        delete[] static_cast<unsigned char*>(base);
}

}  // namespace memory
}  // namespace swl
