// A call run with each of its allocations failing in turn (see Sweep), for
// the tests of what the entries do when memory runs out.
#ifndef VOG_TESTS_SUPPORT_ALLOCATIONSWEEP_H
#define VOG_TESTS_SUPPORT_ALLOCATIONSWEEP_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/AllocationFailure.h"
#include "support/ProcessThreads.h"
#include "support/SanitizedBuild.h"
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

// Allocations a swept call may make: one that makes more fails its test, so
// a sweep never silently leaves allocations out.
constexpr uint64_t kMaxAllocations = 1000;
static_assert(kMaxAllocations <= kRecordedSites, "every counted allocation's site is recorded");
// A single entry call of a run that has not returned by then hangs: the
// watchdog names it and ends the process.
constexpr auto kCallTime = std::chrono::seconds(120);

namespace sweep_detail {
// The running sweep's watchdog and the run it is on, for Timed.
inline Watchdog* watchdog = nullptr;
inline char run[256];
}  // namespace sweep_detail

// Runs `entry` (one entry call of a sweep's run) under the running sweep's
// watchdog as `call`, and answers what it answers; outside a sweep, just
// runs it.
template <typename Entry>
decltype(auto) Timed(const char* call, Entry&& entry) {
    struct Watch {
        explicit Watch(const char* call) {
            if (sweep_detail::watchdog != nullptr) sweep_detail::watchdog->Watch(call, sweep_detail::run);
        }
        ~Watch() {
            if (sweep_detail::watchdog != nullptr) sweep_detail::watchdog->Release();
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
    } watch(call);
    return entry();
}

// One run of a sweep: which allocation fails (the nth of the run, or with
// `site` the nth asked for there; nth 0: none, the counting run), and
// whether the run also checks what follows a failure (that the handle,
// called again, works as if nothing had failed): every run, or in a
// sanitized build every kRecoveryStride-th, since that second look costs
// most of a run there.
struct SweepRun {
    uint64_t nth;
    const void* site;
    bool recovery;
};
constexpr size_t kRecoveryStride = 4;

// Arms the seam for `run`.
inline void FailAllocation(const SweepRun& run) {
    if (run.site != nullptr)
        FailAllocationAt(run.site, run.nth);
    else
        FailAllocation(run.nth);
}

// The runs of a sweep, given the site each allocation of the failure-free
// run was asked for at, in order: each allocation in turn; or with
// `bySite`, the first and the last asked for at each site, failed by site.
// A site is one place in the code, so every stage of a call (each handler,
// table, job list and thread it makes) still meets a failure, in a loop at
// its first and its last, whatever order threads ask in, in a fraction of
// the runs.
inline std::vector<SweepRun> SweepRuns(const std::vector<const void*>& sites, bool bySite) {
    std::vector<SweepRun> runs;
    for (size_t i = 0; i < sites.size(); ++i) {
        if (!bySite) {
            runs.push_back({i + 1, nullptr, true});
            continue;
        }
        if (std::find(sites.begin(), sites.begin() + i, sites[i]) != sites.begin() + i) continue;
        const uint64_t asked = uint64_t(std::count(sites.begin() + i, sites.end(), sites[i]));
        runs.push_back({1, sites[i], runs.size() % kRecoveryStride == 0});
        if (asked > 1) runs.push_back({asked, sites[i], runs.size() % kRecoveryStride == 0});
    }
    return runs;
}

// Runs `call` once with no failure, counting the allocations it makes and
// where each is asked for, then once for each of SweepRuns (every
// allocation, or in a sanitized build each site's first and last), then on
// past the count until a run meets no failure. `call` arms the seam with
// FailAllocation(run), answers whether the failure was hit, checks what it
// must, times each entry call with Timed and leaves no handle behind; each
// of those calls has `callTime` to return. Answers the runs that met a
// failure.
template <typename Call>
uint64_t Sweep(const char* what, Call call, std::chrono::seconds callTime = kCallTime) {
    Watchdog watchdog(callTime);
    struct Active {
        explicit Active(Watchdog* w) { sweep_detail::watchdog = w; }
        ~Active() { sweep_detail::watchdog = nullptr; }
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;
    } active(&watchdog);
    const size_t baseline = BaselineThreadCount();
    std::snprintf(sweep_detail::run, sizeof sweep_detail::run, "%s, counting its allocations", what);
    {
        SCOPED_TRACE(std::string(what) + " without a failure");
        call(SweepRun{0, nullptr, true});
    }
    const uint64_t counted = AllocationsWhileArmed();
    if (counted > kMaxAllocations) {
        ADD_FAILURE() << what << " makes " << counted << " allocations, more than the " << kMaxAllocations
                      << " a sweep fails in turn";
        return 0;
    }
    std::vector<const void*> sites(counted);
    sites.resize(AllocationSitesWhileArmed(sites.data(), sites.size()));

    uint64_t failures = 0;
    std::vector<const void*> met;
    // One run: false once the sweep must stop.
    auto once = [&](const SweepRun& run, bool* hit) {
        char at[40] = "";
        if (run.site != nullptr) std::snprintf(at, sizeof at, " at %p", run.site);
        std::snprintf(sweep_detail::run, sizeof sweep_detail::run, "%s, allocation %llu%s failing", what,
                      static_cast<unsigned long long>(run.nth), at);
        SCOPED_TRACE(sweep_detail::run);
        *hit = call(run);
        if (*hit) {
            ++failures;
            met.push_back(FailedAllocationSite());
        }
        EXPECT_EQ(SettledThreadCount(baseline), baseline) << "threads left behind";
        return !::testing::Test::HasFailure();
    };
    bool hit = false;
    for (const SweepRun& run : SweepRuns(sites, kSanitizedBuild)) {
        if (!once(run, &hit)) return failures;
    }
    bool reachedTheEnd = false;
    for (uint64_t nth = counted + 1; nth <= counted + kMaxAllocations; ++nth) {
        if (!once(SweepRun{nth, nullptr, true}, &hit)) return failures;
        if (!hit) {
            reachedTheEnd = true;
            break;
        }
    }
    EXPECT_TRUE(reachedTheEnd) << what << " never ran without meeting the failure";
    std::sort(sites.begin(), sites.end());
    sites.erase(std::unique(sites.begin(), sites.end()), sites.end());
    const auto reached = std::count_if(sites.begin(), sites.end(), [&](const void* site) {
        return std::find(met.begin(), met.end(), site) != met.end();
    });
    ::testing::Test::RecordProperty(what, std::to_string(counted) + " allocations at " +
                                              std::to_string(sites.size()) + " sites, " +
                                              std::to_string(failures) + " runs with one failing, " +
                                              std::to_string(reached) + " sites met");
    return failures;
}

}  // namespace vogtest

#endif
