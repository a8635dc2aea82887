#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "swl/thread_pool.h"

namespace thread_pool_stress_test {

using swl::thread_pool;
using swl::thread_task;

void* Count(void* counter) {
    ++*static_cast<std::atomic<int>*>(counter);
    return counter;
}

// Random pool sizes, with resizes while tasks are queued: every task either
// runs once or, when the pool lost its last thread, is cancelled and never
// runs; every wait ends.
TEST(ThreadPoolStress, RandomResizesWithQueuedTasksEndCleanly) {
    std::mt19937 random(7);
    thread_pool pool;
    int ran = 0;
    for (int round = 0; round < 30; ++round) {
        pool.set_threads(std::uniform_int_distribution<unsigned long>(1, 40)(random));
        const int count = std::uniform_int_distribution<int>(20, 150)(random);
        std::vector<std::atomic<int>> counters(count);
        std::vector<std::shared_ptr<thread_task>> tasks;
        for (auto& counter : counters) tasks.push_back(pool.add_task(Count, &counter));

        const unsigned long resizeTo = std::uniform_int_distribution<unsigned long>(0, 6)(random);
        pool.set_threads(resizeTo);
        const bool allRan = pool.wait_all(tasks);
        for (int i = 0; i < count; ++i) {
            const int runs = counters[i].load();
            ASSERT_LE(runs, 1);
            ASSERT_EQ(tasks[i]->wait(), runs == 1);
            ran += runs;
        }
        if (resizeTo != 0) {
            EXPECT_TRUE(allRan) << "round " << round;
        }
    }
    EXPECT_GT(ran, 1000);
}

}  // namespace
