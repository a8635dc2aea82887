#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "threads/RunLatch.h"

namespace run_latch_test {

using namespace std::chrono_literals;

// Past the latch's polling time, so that a wait still open has gone to sleep
// on the event and only the last worker out can end it.
constexpr auto kPastPolling = 20ms;

TEST(RunLatchTest, WaitEndsAtOnceWithNothingHandedOut) {
    vog::RunLatch latch;
    latch.Wait();
    EXPECT_TRUE(latch.Idle());
}

TEST(RunLatchTest, StartsTakenBackAreNotWaitedFor) {
    vog::RunLatch latch;
    for (int i = 0; i < 3; ++i) latch.CountIn();
    for (int i = 0; i < 3; ++i) latch.TakeBack();
    latch.Wait();
    EXPECT_TRUE(latch.Idle());
}

// The waiting thread goes to sleep (the workers are late), and waking must
// come from the last worker out, however the workers and take-backs mix.
struct LateCase {
    int started;
    int takenBack;
};

class RunLatchLateWorkers : public ::testing::TestWithParam<LateCase> {};

TEST_P(RunLatchLateWorkers, WaitEndsOnlyWhenTheLastWorkerIsOut) {
    const LateCase c = GetParam();
    vog::RunLatch latch;
    std::atomic<int> out{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < c.started + c.takenBack; ++i) latch.CountIn();
    std::vector<std::thread> workers;
    for (int i = 0; i < c.started; ++i)
        workers.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            std::this_thread::sleep_for(kPastPolling);
            out.fetch_add(1);
            latch.CountOut();
        });
    for (int i = 0; i < c.takenBack; ++i) latch.TakeBack();
    auto waiter = std::async(std::launch::async, [&] {
        latch.Wait();
        // Every worker counted out before the wait ended.
        return out.load();
    });
    EXPECT_EQ(waiter.wait_for(kPastPolling), std::future_status::timeout);
    go = true;
    EXPECT_EQ(waiter.get(), c.started);
    for (auto& w : workers) w.join();
    EXPECT_TRUE(latch.Idle());
}

INSTANTIATE_TEST_SUITE_P(Mixes, RunLatchLateWorkers,
                         ::testing::Values(LateCase{1, 0}, LateCase{1, 3}, LateCase{7, 0}, LateCase{4, 4}));

// Runs after one another on the same latch: a wake-up left from a run whose
// waiter had stopped polling in time must not end the next run's wait early.
TEST(RunLatchTest, ManyRunsInTurnNeverEndEarly) {
    vog::RunLatch latch;
    for (int run = 0; run < 200; ++run) {
        const int n = 1 + run % 5;
        std::atomic<int> out{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < n; ++i) latch.CountIn();
        for (int i = 0; i < n; ++i)
            workers.emplace_back([&] {
                out.fetch_add(1);
                latch.CountOut();
            });
        latch.Wait();
        ASSERT_EQ(out.load(), n) << "run " << run;
        for (auto& w : workers) w.join();
    }
}

}  // namespace
