// The end of a run shared out to workers whose starts may be taken back: the
// thread that handed the starts out counts each one in, each worker that
// began counts itself out, and the handing thread counts out the starts it
// took back before their workers began. The handing thread then waits for
// the rest, polling for a short while before it sleeps, and the last worker
// out wakes it.
#ifndef VOG_THREADS_RUNLATCH_H
#define VOG_THREADS_RUNLATCH_H

#include <atomic>

#include "threads/SpinWait.h"
#include "threads/TF_Event.h"

namespace vog {

class RunLatch {
public:
    RunLatch() : m_done(TF_CreateEvent(false, false)) {}
    // Every worker that may count itself out must have stopped first (its
    // thread joined), as the last one out touches the event after the count.
    ~RunLatch() { TF_DestroyEvent(m_done); }

    RunLatch(const RunLatch&) = delete;
    RunLatch& operator=(const RunLatch&) = delete;

    // Handing thread: one more start handed out.
    void CountIn() { m_pending.fetch_add(1, std::memory_order_relaxed); }
    // Handing thread: a start taken back (or never handed out) before its worker began.
    void TakeBack() { m_pending.fetch_sub(1, std::memory_order_acq_rel); }
    // Worker: the last thing it does for the run.
    void CountOut() {
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) TF_SetEvent(m_done);
    }
    // Handing thread: until every start handed out has been counted out.
    void Wait() {
        if (SpinUntil([this] { return m_pending.load(std::memory_order_acquire) == 0; }, kDispatcherSpin)) return;
        // The event may be left set by an earlier run, so every wake-up is checked.
        while (m_pending.load(std::memory_order_acquire) != 0) TF_WaitForEvent(m_done);
    }
    bool Idle() const { return m_pending.load(std::memory_order_acquire) == 0; }

private:
    std::atomic<long> m_pending{0};
    dummy_EventObj_type* m_done;
};

}  // namespace vog

#endif
