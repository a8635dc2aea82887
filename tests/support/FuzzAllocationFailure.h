// A fuzz input, run once as it is; in a fuzzer built with
// VOG_FUZZ_FAIL_ALLOCATIONS (and the allocation-failure seam,
// vog_allocation_failure, linked in) run twice: counting the allocations its
// body makes inside the entries it calls, then with one of those allocations
// failing, chosen by the input's bytes. The corpus keeps its format; every
// input also exercises a path where memory runs out. The seam replaces the
// global operator new, which hides a new/delete mismatch from
// AddressSanitizer, so the plain fuzzers are built without it.
#ifndef VOG_TESTS_SUPPORT_FUZZALLOCATIONFAILURE_H
#define VOG_TESTS_SUPPORT_FUZZALLOCATIONFAILURE_H

#include <cstddef>
#include <cstdint>

#ifdef VOG_FUZZ_FAIL_ALLOCATIONS
#include "support/AllocationFailure.h"
#endif

namespace vogtest {

#ifdef VOG_FUZZ_FAIL_ALLOCATIONS

// The window a fuzz body opens around its entry calls: allocations count
// (and may fail) only inside it.
inline void AllocationWindow(bool entering) { HoldAllocationFailure(!entering); }

// `body(window)` runs the input with `window` told around its entry calls.
template <typename Body>
void RunWithAllocationFailure(const uint8_t* data, size_t size, Body body) {
    HoldAllocationFailure(true);
    FailAllocation(0);
    body(&AllocationWindow);
    const uint64_t counted = AllocationsWhileArmed();
    DisarmAllocationFailure();
    if (counted != 0) {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
        FailAllocation(1 + hash % counted);
        body(&AllocationWindow);
        DisarmAllocationFailure();
    }
    HoldAllocationFailure(false);
}

template <typename Body>
void RunFuzzInput(const uint8_t* data, size_t size, Body body) {
    RunWithAllocationFailure(data, size, body);
}
#else
template <typename Body>
void RunFuzzInput(const uint8_t*, size_t, Body body) {
    body(nullptr);
}
#endif

}  // namespace vogtest

#endif
