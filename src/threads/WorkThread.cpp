// Worker thread of the foreman.
#include "threads/WorkThread.h"

#include <stdexcept>

#include "threads/Job.h"
#include "threads/SpinWait.h"
#include "threads/TF_Thread.h"

namespace {

// Indexed by the negated error code.
const char WTErrorString[7][60] = {
    "Worker Thread Succesful\t\t\t\t\t\t",
    "Worker Thread Error during memory allocation\t",
    "Worker Thread Error during Create Sync Event\t",
    "Worker Thread Error during Thread creation\t\t",
    "Worker Thread Error Thread Not free to create\t",
    "Worker Thread Error Thread Not free to delete\t",
    "Worker Thread Error Thread Not free to start new job",
};

}  // namespace

WorkThread::WorkThread() : m_group(TF_CreateEventGroup()) {
    // Without memory for an event the worker is not made, and what it had
    // goes with it (no destructor runs for it).
    dummy_GroupableEventObj_type* kill = nullptr;
    try {
        kill = TF_AddEventToGroup(m_group, false, false);
        m_start = TF_AddEventToGroup(m_group, false, false);
    } catch (...) {
        if (kill != nullptr) TF_RemoveEventFromGroup(kill);
        TF_DestroyEventGroup(m_group);
        throw;
    }
    m_kill = kill;
}

WorkThread::~WorkThread() {
    StopThread();
    TF_RemoveEventFromGroup(m_kill);
    TF_RemoveEventFromGroup(m_start);
    TF_DestroyEventGroup(m_group);
}

int WorkThread::ThreadProc(void* arg) {
    auto* self = static_cast<WorkThread*>(arg);
    for (;;) {
        // While the thread polls, a start may be handed to it through the
        // hand-off word alone: no event, lock or system call on either side.
        self->m_handoff.store(kHandoffPolling, std::memory_order_release);
        vog::SpinUntil(
            [self] {
                return self->m_handoff.load(std::memory_order_acquire) == kHandoffHanded ||
                       int32_t(self->m_wakes.load(std::memory_order_acquire) - self->m_wakesTaken) > 0;
            },
            vog::kWorkerSpin);
        int32_t polling = kHandoffPolling;
        if (!self->m_handoff.compare_exchange_strong(polling, kHandoffNone, std::memory_order_acq_rel)) {
            self->m_handoff.store(kHandoffNone, std::memory_order_relaxed);
            self->RunJob();
            continue;
        }
        // Not polling any more: starts come through the events from here on.
        // The events decide; the count of announcements only tells whether
        // sleeping is worth it. It is raised after the event is set, so a
        // thread that woke on the event alone may be one start ahead of it for
        // a moment; the signed difference then keeps that start from looking
        // pending on the next round, which would send the thread to sleep.
        dummy_GroupableEventObj_type* event = TF_WaitForAnyEvent(self->m_group);
        if (event == self->m_start) ++self->m_wakesTaken;
        if (event == self->m_kill) {
            // A job started before the kill is still run: the caller counts on
            // it, and on the worker reporting free afterwards.
            if (TF_WaitForEventTimed(self->m_start, 0) == 1) self->RunJob();
            return 0;
        }
        if (event != self->m_start) throw std::logic_error("Unexpected situation!!!");
        self->RunJob();
    }
}

void WorkThread::RunJob() {
    IThreadCallback* callback = m_callback;
    void* argument = m_jobArgument;
    int32_t result = 0;
    if (callback != nullptr) {
        try {
            result = callback->DoThreadJob(argument);
        } catch (...) {
            // The thread must survive to report that it is free again.
            result = -15;
        }
    }
    m_lastResult.store(result);
    // Idle before the foreman can see the worker free.
    m_state.store(kWorkerIdle);
    if (callback != nullptr) callback->JobCompletion(argument);
}

int32_t WorkThread::CreateThread(unsigned long index) {
    m_index = index;
    if (m_state.load() != kWorkerNoThread) {
        m_error = kWorkerErrNotFreeToCreate;
        return m_error;
    }
    TF_ResetEvent(m_start);
    TF_ResetEvent(m_kill);
    // Announcements a stopped thread left behind are not for the new one.
    m_wakesTaken = m_wakes.load();
    m_handoff.store(kHandoffNone);
    void* thread = TF_CreateThread(&WorkThread::ThreadProc, this);
    if (!static_cast<thread_impl*>(thread)->started()) {
        TF_DestroyThread(thread);
        m_error = kWorkerErrCreate;
        return m_error;
    }
    m_thread = thread;
    m_state.store(kWorkerIdle);
    return 0;
}

void WorkThread::StopThread() {
    if (m_thread == nullptr) return;
    TF_SetEvent(m_kill);
    m_wakes.fetch_add(1, std::memory_order_release);
    while (TF_WaitForThread(m_thread, -1) != 1) {
    }
    TF_DestroyThread(m_thread);
    m_thread = nullptr;
}

int32_t WorkThread::DestroyThread() {
    if (m_state.load() == kWorkerNoThread) {
        m_error = kWorkerErrNotFreeToDelete;
        return m_error;
    }
    StopThread();
    m_state.store(kWorkerNoThread);
    return 0;
}

int32_t WorkThread::WaitAndKill() {
    StopThread();
    return 0;
}

int32_t WorkThread::SetThreadCallback(IThreadCallback* callback) {
    m_callback = callback;
    return 0;
}

int32_t WorkThread::StartThread(void* argument) {
    // A thread stopped by WaitAndKill leaves the state idle; nobody would run the job.
    if (m_state.load() != kWorkerIdle || m_thread == nullptr) {
        m_error = kWorkerErrNotFreeToStart;
        return m_error;
    }
    m_state.store(kWorkerBusy);
    m_jobArgument = argument;
    int32_t polling = kHandoffPolling;
    if (m_handoff.compare_exchange_strong(polling, kHandoffHanded, std::memory_order_acq_rel)) return 0;
    TF_SetEvent(m_start);
    // After the event, so that the polling thread does not meet this thread
    // on the event's lock.
    m_wakes.fetch_add(1, std::memory_order_release);
    return 0;
}

int32_t WorkThread::ClearJob(unsigned long) { return 0; }

int32_t WorkThread::GetJobStatus() const { return kJobDone; }

const char* WorkThread::GetThreadErrorMessage() const {
    int32_t index = -m_error;
    if (index < 0 || index > 6) return "";
    return WTErrorString[index];
}

int32_t WorkThread::SetPriorityForThread(int priority) {
    if (m_thread == nullptr || TF_SetThreadPriority(m_thread, priority) == 1) return 0;
    return -8;
}
