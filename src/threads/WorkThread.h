// A worker thread of the foreman: sleeps on its own event group until it is
// told to run one job or to end.
#ifndef VOG_THREADS_WORKTHREAD_H
#define VOG_THREADS_WORKTHREAD_H

#include <atomic>
#include <cstdint>

#include "threads/TF_Event.h"
#include "threads/ThreadInterfaces.h"

// Worker error codes (recorded by refused operations).
enum WorkThreadError : int32_t {
    kWorkerOk = 0,
    kWorkerErrAlloc = -1,
    kWorkerErrSyncEvent = -2,
    kWorkerErrCreate = -3,
    kWorkerErrNotFreeToCreate = -4,
    kWorkerErrNotFreeToDelete = -5,
    kWorkerErrNotFreeToStart = -6,
};

class WorkThread : public ICodecWorkThread {
public:
    WorkThread();
    // Stops and joins the thread (after its current job) if it has one.
    ~WorkThread() override;

    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // 0, -4 when the worker already has a thread, -3 when it cannot start one.
    int32_t CreateThread(unsigned long index) override;
    // 0, or -5 when the worker has no thread. A busy worker finishes its job first.
    int32_t DestroyThread() override;
    int32_t SetThreadCallback(IThreadCallback* callback) override;
    // 0, or -6 unless the worker is idle.
    int32_t StartThread(void* argument) override;
    int32_t ClearJob(unsigned long index) override;
    int32_t GetState() const override { return m_state.load(); }
    int32_t GetJobStatus() const override;
    const char* GetThreadErrorMessage() const override;
    int32_t SetPriorityForThread(int priority) override;

    // Stops and joins the thread, leaving the state as it is.
    int32_t WaitAndKill();

    int32_t GetLastResult() const { return m_lastResult.load(); }

private:
    static int ThreadProc(void* self);
    void RunJob();
    void StopThread();

    // What the thread polls and what a start writes share one cache line, so
    // that handing a start to a polling thread moves a single line.
    enum : int32_t { kHandoffNone = 0, kHandoffPolling = 1, kHandoffHanded = 2 };
    alignas(64) std::atomic<int32_t> m_handoff{kHandoffNone};
    // Starts (and kills) announced after their event is set, so that a thread
    // polling for work sees them without sleeping on the events; and the
    // starts the thread has taken (its own).
    std::atomic<uint32_t> m_wakes{0};
    uint32_t m_wakesTaken = 0;
    // Read by the foreman while the worker thread writes it.
    std::atomic<int32_t> m_state{kWorkerNoThread};
    IThreadCallback* m_callback = nullptr;
    void* m_jobArgument = nullptr;
    alignas(64) dummy_EventGroupObj_type* m_group;
    dummy_GroupableEventObj_type* m_kill;   // id 0: a pending kill wins over a pending start
    dummy_GroupableEventObj_type* m_start;  // id 1
    std::atomic<int32_t> m_lastResult{0};
    int32_t m_error = kWorkerOk;
    unsigned long m_index = 0;
    void* m_thread = nullptr;
};

#endif
