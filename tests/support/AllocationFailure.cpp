// The allocation-failure seam: replaces the global operator new and delete,
// and (with the wrap link options) the C allocators, in the program that
// links it.
#include "support/AllocationFailure.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <atomic>
#include <new>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
int __real_posix_memalign(void** block, size_t alignment, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
}

namespace vogtest {
namespace allocation_failure {

// Allocations left before the one that fails; 0 or less: none fails.
std::atomic<int64_t> countdown{0};
std::atomic<bool> failed{false};
std::atomic<bool> armed{false};
std::atomic<uint64_t> counted{0};
std::atomic<bool> wrapSeen{false};
std::atomic<bool> held{false};

// One allocation is about to be made: true when it must fail.
bool Fails() {
    if (held.load(std::memory_order_relaxed)) return false;
    if (armed.load(std::memory_order_relaxed)) counted.fetch_add(1, std::memory_order_relaxed);
    if (countdown.load(std::memory_order_relaxed) <= 0) return false;
    // Exactly one caller sees the count reach 0, whatever threads race here.
    if (countdown.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    failed.store(true, std::memory_order_release);
    return true;
}

void* Allocate(size_t size) {
    if (Fails()) return nullptr;
    return __real_malloc(size != 0 ? size : 1);
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
    if (Fails()) return nullptr;
    size_t a = static_cast<size_t>(alignment);
    if (a < sizeof(void*)) a = sizeof(void*);
    void* block = nullptr;
    return __real_posix_memalign(&block, a, size != 0 ? size : 1) == 0 ? block : nullptr;
}

}  // namespace allocation_failure

void FailAllocation(uint64_t nth) {
    allocation_failure::failed.store(false);
    allocation_failure::counted.store(0);
    allocation_failure::armed.store(true);
    allocation_failure::countdown.store(int64_t(nth));
}

bool DisarmAllocationFailure() {
    allocation_failure::countdown.store(0);
    allocation_failure::armed.store(false);
    return allocation_failure::failed.exchange(false);
}

uint64_t AllocationsWhileArmed() { return allocation_failure::counted.load(); }

void HoldAllocationFailure(bool hold) { allocation_failure::held.store(hold); }

bool MallocIsCovered() {
    // Through a volatile pointer, so the compiler cannot drop the pair.
    void* (*volatile allocate)(size_t) = &std::malloc;
    std::free(allocate(1));
    return allocation_failure::wrapSeen.load();
}

}  // namespace vogtest

using vogtest::allocation_failure::Allocate;
using vogtest::allocation_failure::AllocateAligned;
using vogtest::allocation_failure::Fails;

extern "C" {

void* __wrap_malloc(size_t size) {
    vogtest::allocation_failure::wrapSeen.store(true, std::memory_order_relaxed);
    if (Fails()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size) {
    if (Fails()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size) {
    if (Fails()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_realloc(block, size);
}

int __wrap_posix_memalign(void** block, size_t alignment, size_t size) {
    if (Fails()) return ENOMEM;
    return __real_posix_memalign(block, alignment, size);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    if (Fails()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_aligned_alloc(alignment, size);
}

}  // extern "C"

void* operator new(size_t size) {
    void* block = Allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(size_t size, std::align_val_t alignment) {
    void* block = AllocateAligned(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
