// The middle part of the encoder's stage 2: once every rate-control job of a
// field has made its first choice, the exact bit counts around that choice are
// made row by row, in more and smaller jobs than the rate-control jobs. Each
// rate-control job owns an interleaved share of every row, so counting by job
// would have every thread touch every row, and the slowest job would hold up
// the stage; counting by rows gives each thread neighbouring macroblocks and
// evens out the load.
#ifndef VOG_ENCODER_HDENCODERROWCOSTS_H
#define VOG_ENCODER_HDENCODERROWCOSTS_H

#include <cstddef>
#include <cstdint>

#include "encoder/EncoderRecords.h"
#include "threads/Job.h"

namespace vog {

class HDEncMainBody;

struct HDEncoderRowCostRecord {
    // The stage-2 record whose field tables the rows belong to.
    const __HDEncMainBodyJobStruct_t_* field = nullptr;
    size_t fieldRecord = 0;  // index of `field` among the stage-2 records
    uint32_t firstRow = 0;  // within the field
    uint32_t rows = 0;
    // When mbs is not 0, the piece is the field's macroblocks [firstMB,
    // firstMB + mbs) instead of whole rows.
    uint32_t firstMB = 0;
    uint32_t mbs = 0;
};

// Copies the pass choices of the rows of an HDEncoderRowCostRecord into the
// field tables and, after the first pass, counts them, with the coder tables
// of one stage-2 handler (every stage-2 handler holds the same ones).
class HDEncoderRowCostHandler : public TypedJobHandler {
public:
    explicit HDEncoderRowCostHandler(const HDEncMainBody* body) : m_body(body) {}

    void SetCounting(bool on) { m_counting = on; }

    int32_t doJob(Job* job) override;
    int32_t doJobCompletion(Job*) override { return 0; }
    int32_t PrepareJob(Job*) override { return 0; }

private:
    const HDEncMainBody* m_body;
    bool m_counting = true;
};

}  // namespace vog

#endif
