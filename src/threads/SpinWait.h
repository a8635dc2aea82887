// Bounded busy wait before a blocking one. The stages of a frame follow one
// another within microseconds, and waking a sleeping thread costs tens of
// microseconds (a system call on each side), so threads that expect work
// soon poll a flag for a short while before they go to sleep.
#ifndef VOG_THREADS_SPINWAIT_H
#define VOG_THREADS_SPINWAIT_H

#include <emmintrin.h>

#include <chrono>

namespace vog {

// How long a worker polls for its next job, and the thread that runs a job
// list for the end of the run, before blocking. Work is cut into pieces of a
// few macroblock rows, so the threads of a run end within about one piece of
// each other, and the next run (stage, field or frame) follows within tens of
// microseconds. The polls end soon after that, so that idle threads neither
// keep processors busy nor take them from threads of other processes.
static constexpr std::chrono::microseconds kWorkerSpin{250};
static constexpr std::chrono::microseconds kDispatcherSpin{500};

// Polls ready() until it holds or the budget has passed; true when it held.
template <class Ready>
static inline bool SpinUntil(Ready ready, std::chrono::microseconds budget) {
    if (ready()) return true;
    if (budget.count() <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        // The clock is read only every few dozen polls.
        for (int i = 0; i < 32; ++i) {
            _mm_pause();
            if (ready()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return ready();
    }
}

}  // namespace vog

#endif
