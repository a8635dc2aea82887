// A seam for tests and fuzzers: makes one allocation of the process fail,
// the Nth from the moment it is armed, whichever thread makes it. It covers
// the global operator new and delete in all their forms and, in a program
// linked with the wrap options of vog_allocation_failure, malloc, calloc,
// realloc, posix_memalign and aligned_alloc. Disarmed, every allocation goes
// straight through.
#ifndef VOG_TESTS_SUPPORT_ALLOCATIONFAILURE_H
#define VOG_TESTS_SUPPORT_ALLOCATIONFAILURE_H

#include <cstddef>
#include <cstdint>

namespace vogtest {

// The nth allocation from now fails (1: the next one); 0 fails none, but
// the allocations are still counted until the seam is disarmed.
void FailAllocation(uint64_t nth);
// The nth allocation asked for at `site` (see AllocationSitesWhileArmed)
// from now fails; the others are counted as ever. Failing by site meets
// the same code whatever order threads ask in.
void FailAllocationAt(const void* site, uint64_t nth);
// Disarms; true when the armed allocation failed.
bool DisarmAllocationFailure();
// Allocations seen between the last FailAllocation and its disarming.
uint64_t AllocationsWhileArmed();
// The call sites of the allocations counted while armed (the return address
// into the code that asked for each), in the order they were counted: stores
// at most `capacity` of them (of the first kRecordedSites) in `sites` and
// answers how many it stored.
constexpr size_t kRecordedSites = 4096;
size_t AllocationSitesWhileArmed(const void** sites, size_t capacity);
// The call site of the allocation that failed since the seam was last
// armed, or null when none has.
const void* FailedAllocationSite();
// Its place in the count (1: the first allocation counted), or 0.
uint64_t FailedAllocationNumber();
// While held, allocations are neither counted nor failed: the armed count
// goes on where it stopped once released. For a caller that arms the seam
// around some calls of a longer run (a fuzz body's entry calls, not its own
// buffers).
void HoldAllocationFailure(bool hold);
// Whether allocations through malloc and its relatives are seen as well as
// those through operator new (the program was linked with the wrap options).
bool MallocIsCovered();

}  // namespace vogtest

#endif
