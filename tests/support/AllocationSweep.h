// A call run with each of its allocations failing in turn (see Sweep), for
// the tests of what the entries do when memory runs out.
#ifndef VOG_TESTS_SUPPORT_ALLOCATIONSWEEP_H
#define VOG_TESTS_SUPPORT_ALLOCATIONSWEEP_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/AllocationFailure.h"
#include "support/ProcessThreads.h"
#include "support/TestSupport.h"

namespace vogtest {

// A 16-byte aligned block (with guard bytes around it) filled with one
// byte, so that a call that failed can be seen to have left it alone.
struct SweepBlock {
    static constexpr uint8_t kUntouched = 0xA5;
    explicit SweepBlock(size_t n) : buffer(n, kUntouched), data(buffer.bytes()), size(n) {}
    SweepBlock(const SweepBlock&) = delete;
    SweepBlock& operator=(const SweepBlock&) = delete;
    void Fill() { buffer.Fill(kUntouched); }
    bool Untouched() const {
        return std::all_of(data, data + size, [](uint8_t byte) { return byte == kUntouched; }) &&
               buffer.GuardsIntact();
    }
    std::vector<uint8_t> Bytes() const { return buffer.Copy(); }
    vog_test::GuardedBuffer<uint8_t> buffer;
    uint8_t* data;
    size_t size;
};

// Runs with a failure that a sweep makes at most; every sweep of the tests
// ends well before (a run that makes fewer allocations than the failing
// one's number).
constexpr uint64_t kMaxRuns = 4000;
// A sweep that has not ended by then hangs: the watchdog ends the process.
constexpr auto kSweepTime = std::chrono::seconds(240);

// Runs `call` once with no failure, counting the allocations it makes,
// then with the nth allocation failing for n = first, first + step, ...
// until a run meets no failure. The step spreads at most `points` runs over
// the allocations counted (every allocation when there are no more). `call`
// arms the seam with its argument, answers whether the failure was hit,
// checks what it must and leaves no handle behind. Answers the runs that met
// a failure.
template <typename Call>
uint64_t Sweep(const char* what, Call call, uint64_t points = kMaxRuns, uint64_t first = 1) {
    Watchdog watchdog(what, kSweepTime);
    const size_t baseline = BaselineThreadCount();
    {
        SCOPED_TRACE(std::string(what) + " without a failure");
        call(0);
    }
    const uint64_t counted = AllocationsWhileArmed();
    const uint64_t step = counted > points ? (counted + points - 1) / points : 1;
    uint64_t failures = 0;
    bool reachedTheEnd = false;
    uint64_t nth = std::min(first, step);
    for (uint64_t run = 0; run < kMaxRuns; ++run, nth += step) {
        SCOPED_TRACE(std::string(what) + ", allocation " + std::to_string(nth) + " fails");
        const bool hit = call(nth);
        EXPECT_EQ(SettledThreadCount(baseline), baseline) << "threads left behind";
        if (::testing::Test::HasFailure()) return failures;
        if (!hit) {
            reachedTheEnd = true;
            break;
        }
        ++failures;
    }
    EXPECT_TRUE(reachedTheEnd) << what << " never ran without meeting the failure";
    ::testing::Test::RecordProperty(what, std::to_string(counted) + " allocations, " + std::to_string(failures) +
                                              " runs with one failing");
    return failures;
}

}  // namespace vogtest

#endif
