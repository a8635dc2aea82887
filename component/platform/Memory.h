// Memory blocks of the host platform: relocatable handles (a master pointer
// whose data may move when resized) and plain blocks. Every allocation can be
// made to fail on purpose, and the live blocks are counted, so callers' failure
// roads can be tested.
#ifndef VOG_COMPONENT_PLATFORM_MEMORY_H
#define VOG_COMPONENT_PLATFORM_MEMORY_H

#include <cstddef>

#include "platform/PlatformTypes.h"

namespace host {

using Handle = char**;

Handle NewHandle(size_t size);       // null when the allocation fails
Handle NewHandleClear(size_t size);  // zero-filled
void DisposeHandle(Handle handle);   // null is ignored
size_t GetHandleSize(Handle handle); // 0 for null
// Keeps the contents up to the smaller size; new bytes are zero. memFullErr
// leaves the handle as it was; paramErr for a null handle.
ComponentResult SetHandleSize(Handle handle, size_t size);

void* NewPtr(size_t size);
void* NewPtrClear(size_t size);
void DisposePtr(void* block);

// Allocation faults: after `successes` more allocations succeed, the next
// `failures` ones fail (handles, handle growth and plain blocks alike).
void InjectAllocationFailure(long successes, long failures = 1);
void ClearAllocationFailure();
// Allocations attempted since the last reset, and blocks not yet released.
long AllocationAttempts();
void ResetAllocationAttempts();
long LiveBlocks();

}  // namespace host

#endif
