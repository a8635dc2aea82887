// A seam for tests and fuzzers: makes one allocation of the process fail,
// the Nth from the moment it is armed, whichever thread makes it. It covers
// the global operator new and delete in all their forms and, in a program
// linked with the wrap options of vog_allocation_failure, malloc, calloc,
// realloc, posix_memalign and aligned_alloc. Disarmed, every allocation goes
// straight through.
#ifndef VOG_TESTS_SUPPORT_ALLOCATIONFAILURE_H
#define VOG_TESTS_SUPPORT_ALLOCATIONFAILURE_H

#include <cstdint>

namespace vogtest {

// The nth allocation from now fails (1: the next one); 0 fails none, but
// the allocations are still counted until the seam is disarmed.
void FailAllocation(uint64_t nth);
// Disarms; true when the armed allocation failed.
bool DisarmAllocationFailure();
// Allocations seen between the last FailAllocation and its disarming.
uint64_t AllocationsWhileArmed();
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
