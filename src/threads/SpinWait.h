// Bounded busy wait before a blocking one. The stages of a frame follow one
// another within microseconds, and waking a sleeping thread costs tens of
// microseconds (a system call on each side), so threads that expect work
// soon poll a flag for a short while before they go to sleep.
#ifndef VOG_THREADS_SPINWAIT_H
#define VOG_THREADS_SPINWAIT_H

#include <emmintrin.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vog {

// How long a worker polls for its next job, and the thread that runs a job
// list for the end of the run, before blocking. Work is cut into pieces of a
// few macroblock rows, so the threads of a run end within about one piece of
// each other, and the next run (stage, field or frame) follows within tens of
// microseconds. The polls end soon after that, so that idle threads neither
// keep processors busy nor take them from threads of other processes.
static constexpr std::chrono::microseconds kWorkerSpin{250};
static constexpr std::chrono::microseconds kDispatcherSpin{500};
// How long a poll keeps its processor before it offers it to other threads
// between polls (a system call each time): long enough for the gaps between
// the runs of one frame.
static constexpr std::chrono::microseconds kPollsAlone{20};

// Polls ready() until it holds or the budget has passed; true when it held.
template <class Ready>
static inline bool SpinUntil(Ready ready, std::chrono::microseconds budget) {
    if (ready()) return true;
    if (budget.count() <= 0) return false;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + budget;
    const auto politeFrom = start + kPollsAlone;
    for (;;) {
        // The clock is read only every few dozen polls.
        for (int i = 0; i < 32; ++i) {
            _mm_pause();
            if (ready()) return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return ready();
        // A poller must not keep a thread that has work (ours or another
        // process's) off the processor for long: on a busy machine that is
        // what delays the end of a run most.
        if (now >= politeFrom) std::this_thread::yield();
    }
}

// A lock for sections of a few hundred instructions taken by every thread of
// a run at the ends of their jobs. A blocking mutex puts a thread that finds
// it taken to sleep, and the wake-up costs far more than the section.
class SpinLock {
public:
    void lock() {
        while (m_taken.exchange(true, std::memory_order_acquire)) {
            int polls = 0;
            while (m_taken.load(std::memory_order_relaxed)) {
                _mm_pause();
                // The holder may have lost its processor.
                if (++polls == 64) {
                    std::this_thread::yield();
                    polls = 0;
                }
            }
        }
    }
    bool try_lock() { return !m_taken.load(std::memory_order_relaxed) && !m_taken.exchange(true, std::memory_order_acquire); }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken{false};
};

}  // namespace vog

#endif
