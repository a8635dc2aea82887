// Stages 1 and 3 of the encoder run their jobs' rows in smaller pieces: each
// job of the stage is cut into chunks of a few macroblock rows, which the
// foreman's workers take one after another. Jobs of equal row counts take
// unequal times (picture content, a worker that is not scheduled at once), and
// with one job per thread the slowest one holds up the stage; small chunks let
// the threads that are done early take over the rest. A chunk is the record
// of its job advanced to the chunk's first row, with the chunk's row count, so
// it codes exactly what its job would have coded for those rows.
#ifndef VOG_ENCODER_HDENCODERCHUNKS_H
#define VOG_ENCODER_HDENCODERCHUNKS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "threads/Job.h"
#include "threads/HomeRangeJobList.h"
#include "threads/JobListMgr.h"

namespace vog {

template <class Record>
struct StageChunks {
    struct Piece {
        long job = 0;           // the stage job it belongs to
        uint32_t firstRow = 0;  // rows of that job before the chunk
        uint32_t rows = 0;
        bool lastOfJob = false;
    };
    std::unique_ptr<HomeRangeJobList> list;
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<Record> records;
    std::vector<Piece> pieces;

    bool Active() const { return !jobs.empty(); }
    void Drop() {
        if (list) list->Clear();
        jobs.clear();
        records.clear();
        pieces.clear();
    }
};

// Pieces per thread that a stage's rows are cut into (chunks of stages 1 and
// 3, row-count jobs of stage 2). The stage ends when its last piece does, so
// the threads finish within about one piece of each other; handing out a
// piece costs a microsecond or so, a row of 1920 pixels some fifty.
constexpr uint32_t kPiecesPerThread = 8;

// Rows per chunk for a stage of `handlers` handlers over `rows` macroblock
// rows; 0 when cutting is not worth it (one handler).
inline uint32_t ChunkRows(uint32_t rows, long handlers) {
    if (handlers <= 1 || rows == 0) return 0;
    const uint32_t perChunk = rows / (kPiecesPerThread * uint32_t(handlers));
    return perChunk == 0 ? 1 : perChunk;
}

}  // namespace vog

#endif
