// What the thread foreman costs per run: a job list of equal short jobs (a
// fixed amount of arithmetic each, about the size of an encoder chunk of a
// few macroblock rows at the small end) run again and again, as the encoder
// runs its stages frame after frame. Against the work alone (jobs x job time /
// threads) the difference is the hand-out, wake-up and end-of-run cost.
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "threads/HomeRangeJobList.h"
#include "threads/Job.h"
#include "threads/JobListMgr.h"
#include "threads/ThreadForeman.h"
#include "swl/thread_pool.h"

namespace {

// Busy work that the compiler cannot drop.
uint64_t Spin(uint64_t rounds) {
    uint64_t x = 88172645463325252ull;
    for (uint64_t i = 0; i < rounds; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    return x;
}

class BusyHandler : public IJobHandler {
public:
    explicit BusyHandler(uint64_t rounds) : m_rounds(rounds) {}
    int32_t doJob(Job* job) override {
        benchmark::DoNotOptimize(Spin(m_rounds));
        job->SetJobStatus(kJobDone);
        return 0;
    }
    int32_t doJobCompletion(Job*) override { return 0; }
    int32_t PrepareJob(Job*) override { return 0; }
    int32_t SetJobType(long) override { return 0; }
    int32_t GetJobType(long*) override { return 0; }

private:
    uint64_t m_rounds;
};

// Arguments: jobs per run, threads, rounds of busy work per job; the list
// type (the plain list, or the home-range list the encoder's stages use).
template <class List>
void BM_ForemanRun(benchmark::State& state) {
    const long jobCount = long(state.range(0));
    const auto threads = static_cast<unsigned long>(state.range(1));
    const uint64_t rounds = uint64_t(state.range(2));
    ThreadForeman foreman;
    if (foreman.SetNumOfThreads(threads) != 0) {
        state.SkipWithError("no worker threads");
        return;
    }
    std::vector<Job> jobs(static_cast<size_t>(jobCount));
    std::vector<Job*> jobPointers;
    for (Job& job : jobs) jobPointers.push_back(&job);
    std::vector<std::unique_ptr<BusyHandler>> handlers;
    std::vector<IJobHandler*> handlerPointers;
    for (unsigned long i = 0; i < threads; ++i) {
        handlers.push_back(std::make_unique<BusyHandler>(rounds));
        handlerPointers.push_back(handlers.back().get());
    }
    List list;
    list.SetCodecJob(jobPointers.data(), jobPointers.size());
    list.SetJobResources(handlerPointers.data(), handlerPointers.size());
    foreman.SetCodecJob(&list);
    for (auto _ : state) {
        list.refresh();
        if (foreman.ExecuteJob(kErrorModeStop, 0) != 0) {
            state.SkipWithError("run failed");
            break;
        }
    }
    state.counters["jobs/s"] =
        benchmark::Counter(double(state.iterations()) * double(jobCount), benchmark::Counter::kIsRate);
}

// Rounds of 2000 take some microseconds; 8 jobs is one job per thread (the
// encoder's rate-control passes), 36 the chunks of a 1080-line stage.
BENCHMARK_TEMPLATE(BM_ForemanRun, JobListMgr)
    ->Args({8, 8, 2000})
    ->Args({36, 8, 2000})
    ->Args({36, 8, 20000})
    ->Args({8, 1, 2000})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ForemanRun, HomeRangeJobList)
    ->Args({8, 8, 2000})
    ->Args({68, 8, 2000})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The task pool the decoder hands each picture's rows to: a burst of tasks
// (one per pool thread but one, as the decoder posts them) of equal busy
// work, after a pause between bursts. Against the work alone, the difference
// is what posting and waking cost: with no pause the threads are still
// polling; a pause longer than their poll lets them sleep, so each burst
// pays the wake-ups. Arguments: tasks, rounds of busy work, pause in
// microseconds, and 1 to post the burst at once (0: task by task).
struct BurstTask {
    uint64_t rounds;
    std::atomic<int>* left;
};

void* RunBurstTask(void* arg) {
    auto* task = static_cast<BurstTask*>(arg);
    benchmark::DoNotOptimize(Spin(task->rounds));
    task->left->fetch_sub(1, std::memory_order_acq_rel);
    return arg;
}

void BM_PoolBurst(benchmark::State& state) {
    const auto count = size_t(state.range(0));
    const uint64_t rounds = uint64_t(state.range(1));
    const auto pause = std::chrono::microseconds(state.range(2));
    const bool atOnce = state.range(3) != 0;
    swl::thread_pool pool;
    if (pool.set_threads(count + 1) != count + 1) {
        state.SkipWithError("no pool threads");
        return;
    }
    std::atomic<int> left{0};
    std::vector<BurstTask> tasks(count, BurstTask{rounds, &left});
    std::vector<void*> args;
    for (BurstTask& t : tasks) args.push_back(&t);
    for (auto _ : state) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        const auto start = std::chrono::steady_clock::now();
        left.store(int(count), std::memory_order_relaxed);
        if (atOnce) {
            if (pool.add_tasks(RunBurstTask, args.data(), count) != count) state.SkipWithError("not queued");
        } else {
            for (void* a : args)
                if (!pool.add_task(RunBurstTask, a)) state.SkipWithError("not queued");
        }
        // The posting thread works too, as the decoder's does.
        benchmark::DoNotOptimize(Spin(rounds));
        while (left.load(std::memory_order_acquire) != 0) _mm_pause();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_PoolBurst)
    ->ArgNames({"tasks", "rounds", "pause_us", "at_once"})
    ->Args({7, 20000, 0, 0})
    ->Args({7, 20000, 0, 1})
    ->Args({7, 20000, 2000, 0})
    ->Args({7, 20000, 2000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
