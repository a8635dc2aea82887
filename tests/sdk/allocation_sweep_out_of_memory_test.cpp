// The allocation sweeps' watchdog: it times each entry call of a run on its
// own, so a long sweep of quick calls runs to its end, and a call that does
// not return within its limit ends the process with a message that names
// the call and the allocation that was failing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "VOG_SDK.h"
#include "support/AllocationFailure.h"
#include "support/AllocationSweep.h"

namespace allocation_sweep_out_of_memory_test {

using vogtest::SweepRun;
using vogtest::Timed;

constexpr auto kLimit = std::chrono::seconds(1);

// A sweep of a create whose runs call it once each; `sleepAt` makes the
// call with that allocation failing sleep `sleep` first.
void SweepCreate(uint64_t sleepAt, std::chrono::milliseconds sleep) {
    ASSERT_EQ(VOG_Initialize(), VOG_SUCCESS);
    VOG_CompressedParams_t compressed;
    VOG_MakeCompressedParamsRI(&compressed, 1272, 256, 120, VOG_COLOR_VOLUME_YCBCR, 0);
    VOG_UncompressedParams_t uncompressed;
    VOG_MakeUncompressedParams(&uncompressed, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE,
                               VOG_WIDTH_FRAME, 0, 0);
    VOG_EncodeOperationParams_t operation;
    VOG_MakeEncodeOperationParams(&operation, 1);
    vogtest::Sweep(
        "VOG_CreateEncoder",
        [&](const SweepRun& run) {
            _VOG_Encoder* encoder = nullptr;
            vogtest::FailAllocation(run);
            Timed("VOG_CreateEncoder", [&] {
                if (run.nth == sleepAt) std::this_thread::sleep_for(sleep);
                return VOG_CreateEncoder(&compressed, &uncompressed, &operation, &encoder);
            });
            const bool hit = vogtest::DisarmAllocationFailure();
            VOG_DeleteEncoder(encoder);
            return hit;
        },
        kLimit);
}

TEST(AllocationSweepWatchdog, EndsTheProcessNamingTheCallThatDidNotReturn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SweepCreate(1, std::chrono::milliseconds(10000)),
                 "VOG_CreateEncoder did not return within 1 s \\(VOG_CreateEncoder, allocation 1( at 0x[0-9a-f]+)? failing\\)");
}

// Each call is timed on its own: a sweep of calls that each stay well
// within the limit (a third of it) runs to its end, though the whole takes
// longer than the limit (at least four calls: the counting run, the first
// and the last allocation of the one site, and a run past the end).
TEST(AllocationSweepWatchdog, TimesEachCallNotTheSweep) {
    constexpr auto kCall = std::chrono::milliseconds(700);
    constexpr auto kLongerLimit = std::chrono::seconds(2);
    std::unique_ptr<int> keep[3];
    const auto start = std::chrono::steady_clock::now();
    const uint64_t failures = vogtest::Sweep(
        "three allocations",
        [&](const SweepRun& run) {
            vogtest::FailAllocation(run);
            Timed("three allocations", [&] {
                std::this_thread::sleep_for(kCall);
                try {
                    for (auto& p : keep) p.reset(new int(0));
                } catch (const std::bad_alloc&) {
                }
            });
            for (auto& p : keep) p.reset();
            return vogtest::DisarmAllocationFailure();
        },
        kLongerLimit);
    EXPECT_GE(failures, 2u);
    EXPECT_GT(std::chrono::steady_clock::now() - start, kLongerLimit) << "the sweep took less than one call's limit";
}

}  // namespace allocation_sweep_out_of_memory_test
