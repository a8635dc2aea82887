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
// Under the linker's wrap option, each __real_ name reaches the C library's own function, while
// the program's calls to the plain name reach the matching __wrap_ function below.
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
// Set only by Fails when it fails an allocation; DisarmAllocationFailure reads and clears it in
// one exchange.
std::atomic<bool> failed{false};
// Only while armed does Fails number allocations and record their sites.
std::atomic<bool> armed{false};
std::atomic<uint64_t> counted{0};
// Set only by __wrap_malloc, so it can turn true only in a program whose malloc calls are routed
// through the wrap.
std::atomic<bool> wrapSeen{false};
// Checked before anything else in Fails, so a held allocation neither advances the count nor uses
// up the countdown.
std::atomic<bool> held{false};
// Where each counted allocation was asked for, by its place in the count.
std::atomic<const void*> sites[kRecordedSites];
std::atomic<const void*> failedSite{nullptr};
std::atomic<uint64_t> failedNumber{0};
// When not null, the countdown runs over this site's allocations alone.
std::atomic<const void*> targetSite{nullptr};

// One allocation, asked for at `site`, is about to be made: true when it
// must fail.
bool Fails(const void* site) {
    // Returning here, before the count, lets the armed count go on where it stopped once the hold
    // is released.
    if (held.load(std::memory_order_relaxed)) return false;
    uint64_t index = 0;
    // Counting comes before the countdown check, so FailAllocation(0) still counts. Every
    // allocation is numbered, but only the first kRecordedSites keep their site.
    if (armed.load(std::memory_order_relaxed)) {
        index = counted.fetch_add(1, std::memory_order_relaxed);
        if (index < kRecordedSites) sites[index].store(site, std::memory_order_relaxed);
    }
    if (countdown.load(std::memory_order_relaxed) <= 0) return false;
    const void* target = targetSite.load(std::memory_order_relaxed);
    // With a target, allocations at other sites are still counted above but leave the countdown
    // alone.
    if (target != nullptr && target != site) return false;
    // Exactly one caller sees the count reach 0, whatever threads race here.
    if (countdown.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    failedSite.store(site, std::memory_order_relaxed);
    // index is the 0-based place in the count, so the first counted allocation is number 1.
    failedNumber.store(index + 1, std::memory_order_relaxed);
    failed.store(true, std::memory_order_release);
    return true;
}

void* Allocate(size_t size, const void* site) {
    if (Fails(site)) return nullptr;
    // Zero bytes become one, so every successful operator new answers a distinct non-null block.
    // __real_malloc is called directly, so the allocation is not counted a second time through
    // __wrap_malloc.
    return __real_malloc(size != 0 ? size : 1);
}

void* AllocateAligned(size_t size, std::align_val_t alignment, const void* site) {
    if (Fails(site)) return nullptr;
    size_t a = static_cast<size_t>(alignment);
    // posix_memalign needs an alignment that is a multiple of sizeof(void*). Smaller requests are
    // raised to that.
    if (a < sizeof(void*)) a = sizeof(void*);
    void* block = nullptr;
    // posix_memalign reports failure by its return value and leaves block null here, which is then
    // answered as null.
    return __real_posix_memalign(&block, a, size != 0 ? size : 1) == 0 ? block : nullptr;
}

}  // namespace allocation_failure

// Results and counters are reset and the target is set before countdown is stored last, so no
// allocation can fail under the previous arming's target.
void FailAllocationAt(const void* site, uint64_t nth) {
    allocation_failure::failed.store(false);
    allocation_failure::failedSite.store(nullptr);
    allocation_failure::failedNumber.store(0);
    allocation_failure::counted.store(0);
    allocation_failure::targetSite.store(site);
    allocation_failure::armed.store(true);
    allocation_failure::countdown.store(int64_t(nth));
}

void FailAllocation(uint64_t nth) { FailAllocationAt(nullptr, nth); }

// The countdown is zeroed first, so nothing can fail after the failed flag is read.
bool DisarmAllocationFailure() {
    allocation_failure::countdown.store(0);
    allocation_failure::armed.store(false);
    return allocation_failure::failed.exchange(false);
}

uint64_t AllocationsWhileArmed() { return allocation_failure::counted.load(); }

// Answers the least of counted, kRecordedSites and capacity: with 5000 counted and capacity 10000,
// 4096 sites are stored.
size_t AllocationSitesWhileArmed(const void** sites, size_t capacity) {
    const uint64_t counted = allocation_failure::counted.load();
    size_t n = counted < kRecordedSites ? size_t(counted) : kRecordedSites;
    if (n > capacity) n = capacity;
    for (size_t i = 0; i < n; ++i) sites[i] = allocation_failure::sites[i].load(std::memory_order_relaxed);
    return n;
}

const void* FailedAllocationSite() { return allocation_failure::failedSite.load(); }

uint64_t FailedAllocationNumber() { return allocation_failure::failedNumber.load(); }

void HoldAllocationFailure(bool hold) { allocation_failure::held.store(hold); }

// When malloc is wrapped, this call goes through __wrap_malloc, which sets wrapSeen.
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

// The return address into the code that asked for the allocation: every
// entry below passes its own, so that no two entries share one site.
#define VOG_ALLOCATION_SITE __builtin_return_address(0)

extern "C" {

// Failure is reported as malloc reports it: null with errno set to ENOMEM.
void* __wrap_malloc(size_t size) {
    vogtest::allocation_failure::wrapSeen.store(true, std::memory_order_relaxed);
    if (Fails(VOG_ALLOCATION_SITE)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size) {
    if (Fails(VOG_ALLOCATION_SITE)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_calloc(count, size);
}

// A failed realloc never reaches the real one, so the caller's block stays allocated and
// unchanged.
void* __wrap_realloc(void* block, size_t size) {
    if (Fails(VOG_ALLOCATION_SITE)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_realloc(block, size);
}

int __wrap_posix_memalign(void** block, size_t alignment, size_t size) {
    // posix_memalign signals failure through its return value, so errno is left as it was.
    if (Fails(VOG_ALLOCATION_SITE)) return ENOMEM;
    return __real_posix_memalign(block, alignment, size);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    if (Fails(VOG_ALLOCATION_SITE)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __real_aligned_alloc(alignment, size);
}

}  // extern "C"

// The throwing forms turn a null block into std::bad_alloc. The nothrow forms below pass the null
// straight back.
void* operator new(size_t size) {
    void* block = Allocate(size, VOG_ALLOCATION_SITE);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](size_t size) {
    void* block = Allocate(size, VOG_ALLOCATION_SITE);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size, VOG_ALLOCATION_SITE); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size, VOG_ALLOCATION_SITE); }
void* operator new(size_t size, std::align_val_t alignment) {
    void* block = AllocateAligned(size, alignment, VOG_ALLOCATION_SITE);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](size_t size, std::align_val_t alignment) {
    void* block = AllocateAligned(size, alignment, VOG_ALLOCATION_SITE);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment, VOG_ALLOCATION_SITE);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment, VOG_ALLOCATION_SITE);
}

// Every block comes from __real_malloc or __real_posix_memalign, so std::free releases each form,
// whatever size or alignment is passed.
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
