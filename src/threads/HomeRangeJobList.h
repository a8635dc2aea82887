// A job list that gives each thread of a run a home range of neighbouring
// jobs and its own handler. A thread takes the jobs of its range in order;
// once its range is empty it takes the far end of the range with the most
// jobs left, so balancing stays dynamic (a slow or late thread holds up at
// most the job it is running). Stages whose jobs cover the same rows in the
// same order then keep every row on one thread from stage to stage and frame
// to frame, so that a thread reads back from its own cache what it wrote, and
// each handler's working buffers stay with one thread.
#ifndef VOG_THREADS_HOMERANGEJOBLIST_H
#define VOG_THREADS_HOMERANGEJOBLIST_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "threads/JobListMgr.h"

class HomeRangeJobList : public JobListMgr {
public:
    // Walk every home range from its end: a stage that follows one which
    // walked forward then starts on the rows its thread touched last, which
    // are the likeliest still to be in that thread's cache.
    void SetBackward(bool on) { m_backward = on; }
    bool Backward() const { return m_backward; }

    // Every job ready, every handler free, and the ranges cut anew: thread t
    // (modulo the handler count) owns the t-th of as many equal ranges as
    // there are handlers.
    int32_t refresh() override;
    int32_t GetNextJobFor(unsigned long thread, Job** job, IJobHandler** handler) override;
    // As thread 0.
    int32_t GetNextJobAndResource(Job** job, IJobHandler** handler) override {
        return GetNextJobFor(0, job, handler);
    }
    int32_t JobCompleted(Job* job, IJobHandler* handler) override;

    // With a handler for every thread, thread t's handler is handler t, and
    // the ranges are taken from with compare-and-swap: no lock at all.
    bool ServesThreadsUnlocked(unsigned long threads) override;
    Job* TakeUnlocked(unsigned long thread, IJobHandler** handler) override;

private:
    // The jobs of a range not yet handed out, [begin, end), in one word
    // (begin in the low half) so that both ends move by compare-and-swap;
    // a line each, as its owner takes from it at every job.
    struct alignas(64) Range {
        std::atomic<uint64_t> span{0};
    };
    static uint64_t Span(uint64_t begin, uint64_t end) { return begin | end << 32; }
    void CutRanges();
    // The next ready job of range r from its walking end (or, stealing, from
    // its far end); nullptr when none is left.
    Job* TakeFrom(Range& range, bool farEnd);
    // Its own range's next job for `thread`, else the far end of the range
    // with the most left; nullptr when every range is empty.
    Job* TakeForThread(unsigned long thread);

    std::vector<Range> m_ranges;
    std::vector<uint8_t> m_handlerBusy;
    size_t m_cutForJobs = 0;
    size_t m_cutForHandlers = 0;
    bool m_backward = false;
};

#endif
