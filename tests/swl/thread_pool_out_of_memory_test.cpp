// Stopping threads when memory has run out: a pool that shrinks or is
// destroyed allocates nothing, so it can neither fail half-way nor leave a
// thread waiting for work that is then joined for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/AllocationFailure.h"
#include "support/Gate.h"
#include "support/ProcessThreads.h"
#include "swl/thread_pool.h"

namespace thread_pool_out_of_memory_test {

using swl::thread_pool;
using swl::thread_task;

using vogtest::Gate;

struct Work {
    Gate* gate;
    std::atomic<int>* started;
    std::atomic<int>* ran;
};

void* HoldThenCount(void* arg) {
    Work* work = static_cast<Work*>(arg);
    ++*work->started;
    work->gate->pass();
    ++*work->ran;
    return arg;
}

enum class Stop { kDestroy, kSetThreads, kSubThreads };

struct ShrinkCase {
    const char* name;
    unsigned long threads;
    unsigned long left;  // threads after the stop
    Stop how;
};

const ShrinkCase kCases[] = {
    {"destroy_2", 2, 0, Stop::kDestroy},
    {"destroy_5", 5, 0, Stop::kDestroy},
    {"set_threads_3_to_0", 3, 0, Stop::kSetThreads},
    {"set_threads_4_to_1", 4, 1, Stop::kSetThreads},
    {"sub_threads_5_by_3", 5, 2, Stop::kSubThreads},
};

class ThreadPoolOutOfMemory : public ::testing::TestWithParam<ShrinkCase> {};

// Lets the held tasks go from inside the stop, once it has told the
// threads to go, and may hold the stop up a while longer after that.
struct Opener {
    Gate* gate;
    std::chrono::milliseconds delay;
    int calls = 0;
};

void OpenOnceStopping(void* arg) {
    Opener* opener = static_cast<Opener*>(arg);
    ++opener->calls;
    opener->gate->open();
    if (opener->delay.count() != 0) std::this_thread::sleep_for(opener->delay);
}

// Every thread is busy with a held task and more tasks wait in the queue
// when the next allocation is made to fail and the pool is stopped or
// shrunk; the held tasks are let go once the stop is under way, at once or
// with the stop held up after that, so that the outcome cannot depend on
// when the stop gets to the queue. Nothing is allocated; every held task
// runs to its end; the queued ones run on the threads that remain, or are
// cancelled when none remains, so that every wait ends; exactly the
// stopped threads are gone.
TEST_P(ThreadPoolOutOfMemory, StoppingAllocatesNothingAndLosesNoTask) {
    const ShrinkCase& c = GetParam();
    constexpr int kQueued = 3;
    const size_t before = vogtest::BaselineThreadCount();
    for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(50)}) {
        SCOPED_TRACE("the stop held up " + std::to_string(delay.count()) + " ms after the gate opens");
        Gate gate;
        Opener opener{&gate, delay};
        std::atomic<int> started{0}, ran{0};
        Work work{&gate, &started, &ran};
        std::vector<std::shared_ptr<thread_task>> held, queued;
        bool failed = false;
        {
            vogtest::Watchdog watchdog("stopping the pool", std::chrono::seconds(20));
            auto pool = std::make_unique<thread_pool>();
            ASSERT_EQ(pool->set_threads(c.threads), c.threads);
            for (unsigned long i = 0; i < c.threads; ++i) held.push_back(pool->add_task(HoldThenCount, &work));
            while (started.load() < int(c.threads)) std::this_thread::yield();
            for (int i = 0; i < kQueued; ++i) queued.push_back(pool->add_task(HoldThenCount, &work));
            pool->set_stop_hook_for_test(OpenOnceStopping, &opener);
            vogtest::FailAllocation(1);
            switch (c.how) {
                case Stop::kDestroy: pool.reset(); break;
                case Stop::kSetThreads: EXPECT_EQ(pool->set_threads(c.left), c.left); break;
                case Stop::kSubThreads: EXPECT_TRUE(pool->sub_threads(c.threads - c.left)); break;
            }
            failed = vogtest::DisarmAllocationFailure();
            EXPECT_EQ(opener.calls, 1);
            for (auto& task : held) EXPECT_TRUE(task->wait());
            for (auto& task : queued) EXPECT_EQ(task->wait(), c.left != 0);
            if (pool) {
                EXPECT_EQ(pool->num_threads(), c.left);
                pool->set_stop_hook_for_test(nullptr, nullptr);
            }
            held.clear();
            queued.clear();
            pool.reset();
        }
        EXPECT_FALSE(failed) << "the stop allocated";
        EXPECT_EQ(ran.load(), int(c.threads) + (c.left != 0 ? kQueued : 0));
        EXPECT_EQ(vogtest::SettledThreadCount(before), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, ThreadPoolOutOfMemory, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShrinkCase>& info) { return info.param.name; });

// Growing fails at each allocation in turn: the pool counts only the threads
// that started, each of them serves tasks, and the pool stops cleanly.
TEST(ThreadPoolOutOfMemory, GrowingThatRunsOutKeepsWhatStarted) {
    const size_t before = vogtest::BaselineThreadCount();
    bool reachedTheEnd = false;
    for (uint64_t nth = 1; nth <= 200 && !reachedTheEnd; ++nth) {
        vogtest::Watchdog watchdog("growing the pool", std::chrono::seconds(20));
        thread_pool pool;
        vogtest::FailAllocation(nth);
        const unsigned long started = pool.set_threads(4);
        reachedTheEnd = !vogtest::DisarmAllocationFailure();
        ASSERT_LE(started, 4u);
        EXPECT_EQ(pool.num_threads(), started);
        if (reachedTheEnd) {
            EXPECT_EQ(started, 4u);
        }
        if (started == 0) continue;
        std::atomic<int> count{0};
        Gate open;
        open.open();
        std::atomic<int> began{0};
        Work work{&open, &began, &count};
        std::vector<std::shared_ptr<thread_task>> tasks;
        for (int i = 0; i < 8; ++i) tasks.push_back(pool.add_task(HoldThenCount, &work));
        EXPECT_TRUE(pool.wait_all(tasks));
        EXPECT_EQ(count.load(), 8);
    }
    EXPECT_TRUE(reachedTheEnd);
    EXPECT_EQ(vogtest::SettledThreadCount(before), before);
}

}  // namespace thread_pool_out_of_memory_test
