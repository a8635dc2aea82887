/*
 * Allocates handles and plain blocks with malloc, and sends each allocation that can fail through
 * one gate that counts attempts and fails on request; live blocks are counted too. A handle points
 * at the first member of a hidden header that holds the data pointer and size, so BlockOf turns a
 * handle back into its header. Fault injection is set before a test and cleared after it.
 */
#include "platform/Memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Status.h"

namespace host {
namespace {

struct HandleBlock {
    char* data;  // first member: the handle points here
    size_t size;
};

std::atomic<long> gAttempts{0};
std::atomic<long> gLive{0};
std::atomic<long> gSuccessesBeforeFault{-1};
std::atomic<long> gFaults{0};

// One allocation attempt: false when a fault is due.
bool AllocationAllowed() {
    // Counted even when the attempt fails. Example: InjectAllocationFailure(2, 1) lets the next
    // two attempts pass (2 to 1 to 0), fails the third (faults 1 to 0), and passes all later ones.
    ++gAttempts;
    if (gFaults.load() <= 0) return true;
    long before = gSuccessesBeforeFault.load();
    if (before > 0) {
        gSuccessesBeforeFault.store(before - 1);
        return true;
    }
    --gFaults;
    return false;
}

HandleBlock* BlockOf(Handle handle) { return reinterpret_cast<HandleBlock*>(handle); }

// With a zero size the data pointer stays null, and the header still counts as one live block.
Handle MakeHandle(size_t size, bool clear) {
    if (!AllocationAllowed()) return nullptr;
    HandleBlock* block = static_cast<HandleBlock*>(std::malloc(sizeof(HandleBlock)));
    if (!block) return nullptr;
    block->size = size;
    block->data = nullptr;
    if (size) {
        block->data = static_cast<char*>(clear ? std::calloc(size, 1) : std::malloc(size));
        if (!block->data) {
            std::free(block);
            return nullptr;
        }
    }
    ++gLive;
    // The address of the data member is the handle, and it stays fixed while the data moves on
    // resize.
    return &block->data;
}

}  // namespace

Handle NewHandle(size_t size) { return MakeHandle(size, false); }

Handle NewHandleClear(size_t size) { return MakeHandle(size, true); }

void DisposeHandle(Handle handle) {
    if (!handle) return;
    HandleBlock* block = BlockOf(handle);
    std::free(block->data);
    std::free(block);
    --gLive;
}

size_t GetHandleSize(Handle handle) { return handle ? BlockOf(handle)->size : 0; }

ComponentResult SetHandleSize(Handle handle, size_t size) {
    if (!handle) return paramErr;
    HandleBlock* block = BlockOf(handle);
    if (size == block->size) return noErr;
    // Only growth passes the fault gate, so shrinking never faults.
    if (size > block->size && !AllocationAllowed()) return memFullErr;
    if (size == 0) {
        std::free(block->data);
        block->data = nullptr;
        block->size = 0;
        return noErr;
    }
    // When realloc fails the old data stays in place, so the handle is unchanged.
    char* grown = static_cast<char*>(std::realloc(block->data, size));
    if (!grown) return memFullErr;
    // Example: growing from 4 bytes to 10 zeroes bytes 4 to 9.
    if (size > block->size) std::memset(grown + block->size, 0, size - block->size);
    block->data = grown;
    block->size = size;
    return noErr;
}

void* NewPtr(size_t size) {
    if (!AllocationAllowed()) return nullptr;
    // A zero size still takes one byte, so a non-null result always means success.
    void* block = std::malloc(size ? size : 1);
    if (block) ++gLive;
    return block;
}

void* NewPtrClear(size_t size) {
    void* block = NewPtr(size);
    if (block) std::memset(block, 0, size);
    return block;
}

void DisposePtr(void* block) {
    if (!block) return;
    std::free(block);
    --gLive;
}

void InjectAllocationFailure(long successes, long failures) {
    gSuccessesBeforeFault.store(successes);
    gFaults.store(failures);
}

void ClearAllocationFailure() {
    gFaults.store(0);
    gSuccessesBeforeFault.store(-1);
}

long AllocationAttempts() { return gAttempts.load(); }

void ResetAllocationAttempts() { gAttempts.store(0); }

long LiveBlocks() { return gLive.load(); }

}  // namespace host
