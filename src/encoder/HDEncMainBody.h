// Stage 2 of the encoder: each job chooses a quantiser level for its share of
// a field's macroblocks, first on the stage-1 estimates, then again on exact
// bit counts of the levels around that first choice. A job pass 1 put wholly
// at level 0 is counted there first: when it fits, that is the choice and
// the level above is never counted.
#ifndef VOG_ENCODER_HDENCMAINBODY_H
#define VOG_ENCODER_HDENCMAINBODY_H

#include <cstdint>
#include <memory>
#include <vector>

#include "encoder/EncoderRecords.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MBEntropyCoder.h"
#include "encoder/RDRateController.h"
#include "threads/Job.h"

namespace vog {

class HDBitStreamGen;

class HDEncMainBody : public TypedJobHandler {
public:
    HDEncMainBody();
    ~HDEncMainBody() override;
    HDEncMainBody(const HDEncMainBody&) = delete;
    HDEncMainBody& operator=(const HDEncMainBody&) = delete;

    // Binds the handler to the stage's resource record (copied) and builds
    // its controller (the model controller for rate-control type 0). 0; -8
    // without a paired stage-3 handler or coder tables; -7 when no
    // controller can be had.
    int32_t InitEncoderMainBody(const __HDEncMainBodyResStruct_t_* res, _RateControlType type);

    int32_t doJob(Job* job) override;
    int32_t doJobCompletion(Job*) override { return 0; }
    int32_t PrepareJob(Job*) override { return 0; }

    // Exact bits of every macroblock of the job at its pass-1 level and the
    // levels next to it (at level 0 only, when pass 1 put the whole job
    // there: pass 2 counts level 1 when it needs it), the level limits of
    // pass 2 and the last-coefficient entries, for the current job record.
    void ComputeBitCosts(long jobIndex);
    // The same for every macroblock of `rows` rows of the record's field from
    // firstRow on, whichever job chose their pass-1 levels: the counts depend
    // on the macroblock alone, so the rows of a field can be counted in
    // parallel once every job of the field has run pass 1.
    void ComputeRowBitCosts(const __HDEncMainBodyJobStruct_t_& record, uint32_t firstRow, uint32_t rows) const;

    // Where the passes leave their choices when the encoder copies them into
    // the field tables itself (RDOptController::SetPackedOutput): `perRecord`
    // slots for each of the `recordCount` records from `records` on. nullptr:
    // the passes write the tables.
    void SetPassOutput(uint32_t* slots, size_t perRecord, const __HDEncMainBodyJobStruct_t_* records,
                       size_t recordCount) {
        m_passSlots = slots;
        m_slotsPerRecord = perRecord;
        m_records = records;
        m_recordCount = recordCount;
    }
    // Where the exact counts leave each job's costs (11 a macroblock) and
    // level limits (2) in the job's visiting order, with room for the
    // `perRecord` macroblocks of SetPassOutput a record, in the records'
    // order, for the second pass to read in one run instead of gathering
    // them from every row (RDOptController::SetJobStore). nullptr: it gathers.
    void SetPassStores(uint16_t* costs, uint8_t* limits) {
        m_storeCosts = costs;
        m_storeLimits = limits;
    }
    // Slots of a row for one job: the row's macroblocks spread over the jobs.
    uint32_t SlotsPerRow() const;
    // Copies the slot choices of `rows` rows from firstRow on into the
    // tables of `record`'s field, whose first job record is `fieldRecord`.
    void CopyRowChoices(const __HDEncMainBodyJobStruct_t_& record, size_t fieldRecord, uint32_t firstRow,
                        uint32_t rows) const;
    // The same for the field's macroblocks [firstMB, firstMB + mbs) (rows
    // read one after another), each counted as ComputeRowBitCosts counts it
    // once its choice is in the tables, when `count` is set: a piece need
    // not end at a row's end.
    void CopyAndCountMacroblocks(const __HDEncMainBodyJobStruct_t_& record, size_t fieldRecord, uint32_t firstMB,
                                 uint32_t mbs, bool count) const;
    // The bits the slots hold for each row of the field whose first job
    // record is `fieldRecord`, summed over the row's macroblocks into
    // rowBits[0, mbRowsPerField), without touching the tables; false (nothing
    // written) when there are no slots to read.
    bool FieldRowChoiceBits(size_t fieldRecord, uint64_t* rowBits) const;

    // What doJob runs on the rate-distortion path: the whole job, or only the
    // pass before or after the exact counts (the encoder then counts the
    // rows itself in between).
    enum class Part { Whole, FirstPass, SecondPass };
    void SetPart(Part part) { m_part = part; }
    // Pass 1 alone on the current job record.
    int32_t DoRDOpt(long jobIndex);
    int32_t EmergencyComputeBitCosts(long) { return 0; }
    // Model path: the model of the current record's field, the controller's
    // plan and its validation, left in the field's tables for stage 3. 0, -8,
    // or the first failing controller result.
    int32_t SetUpTrackBits();

    // Debugging aids on fixed files of the working directory; nothing in the
    // encoder calls them. DumpDCTStats appends the current record's field of
    // coefficient statistics to "dct_stat.bin". DumpRDOptResults appends, for
    // each macroblock of the job in its visiting order, the chosen level as a
    // text line to "qStar<s><job>.txt", its 11 bit costs to
    // "bAtQStar<s><job>.bin" and its end-of-block plus DC bits to
    // "zero_level<s><job>.bin", s being "_est" for estimate 1 and "_true"
    // otherwise; nothing when a file cannot be opened.
    void DumpDCTStats();
    void DumpRDOptResults(_zelBool estimate, int jobIndex);

    bool Initialised() const { return m_initialised; }
    RDRateController* Controller() const { return m_controller.get(); }
    const MBCoderTables& CoderTables() const { return m_tables; }

    // The records a job reads, set by doJob; tests may set it to run the
    // passes without a Job.
    void SetJobRecord(__HDEncMainBodyJobStruct_t_* record) { m_job = record; }

private:
    int32_t RunPass(long jobIndex);
    // Whether the current pass leaves its choices in slots, and whether it
    // reads its costs from the job stores.
    bool Slotted() const;
    bool JobStored() const;
    int32_t RunJob(long jobIndex);
    int32_t RunSecondPass(long jobIndex);
    template <class Visit>
    void ForEachJobMacroblock(long jobIndex, Visit visit) const;
    // visit(job, column, k) for each macroblock of `row` in [firstColumn,
    // endColumn), job by job, k counting the job's macroblocks of the row;
    // the caller has checked the job table.
    template <class Visit>
    void ForEachJobColumn(uint32_t row, uint32_t firstColumn, uint32_t endColumn, Visit visit) const;
    // How many macroblocks of `row` job `job` visits; the caller has checked the job table.
    uint32_t JobMacroblocksInRow(uint32_t job, uint32_t row) const;
    // visit(column, slot) for every macroblock of a field row in columns
    // [firstColumn, endColumn); false when there are no slots.
    template <class Visit>
    bool ForEachRowChoice(size_t fieldRecord, uint32_t row, uint32_t firstColumn, uint32_t endColumn,
                          Visit visit) const;
    bool CopyChoices(const __HDEncMainBodyJobStruct_t_& record, size_t fieldRecord, uint32_t row, uint32_t firstColumn,
                     uint32_t endColumn) const;
    // Pass 1's choice for a macroblock, held to the levels the tables allow;
    // the level table keeps it until pass 2 writes its own.
    int PassOneLevel(const __HDEncMainBodyJobStruct_t_& rec, uint32_t mb) const;
    // Leaves pass 2's level limits lo, hi in limits[0..1] and the counts of
    // lo..hi in estimates[lo..hi], of lo alone when lowestOnly and pass 1 chose level 0,
    // with the last-coefficient entries of lo.
    void CountMacroblock(const __HDEncMainBodyJobStruct_t_& rec, uint32_t mb, uint32_t column, uint16_t* estimates,
                         uint8_t* limits, bool lowestOnly) const;
    // Counts levels [lowest, lowest + count) of a macroblock into estimates[lowest..].
    void CountLevels(const __HDEncMainBodyJobStruct_t_& rec, uint32_t mb, uint32_t column, unsigned lowest,
                     unsigned count, uint8_t* lastCoef, uint16_t* estimates) const;
    // The counts CountMacroblock left out (levels lo+1..hi of the current
    // job's macroblocks at level 0), into the field tables and the job's
    // store: pass 2 asks for them when its lowest levels miss the target.
    void CountJobAboveLowest(long jobIndex);
    // Macroblocks a row count keeps apart from the field tables at a time.
    static constexpr uint32_t kCountRun = 64;
    // Counts the macroblocks of a row in columns [first, end), into the job
    // stores too when `rec` is one of the split passes' records.
    void CountRow(const __HDEncMainBodyJobStruct_t_& rec, uint32_t row, uint32_t first, uint32_t end) const;
    // The first record of `rec`'s field when the counts go to the job stores.
    static constexpr size_t kNoStore = ~size_t(0);
    size_t StoreField(const __HDEncMainBodyJobStruct_t_& rec) const;
    void BuildStoreOrder();

    __HDEncMainBodyJobStruct_t_* m_job = nullptr;
    __HDEncMainBodyResStruct_t_ m_res;
    bool m_initialised = true;
    HDBitStreamGen* m_bitStreamGen = nullptr;
    std::unique_ptr<RDRateController> m_controller;
    uint32_t m_targetBits = 0;
    uint32_t m_codingUnitSize = 0;
    _RateControlType m_rateControlType = kRateControlRD;
    uint32_t m_interleave = 0;
    uint32_t m_family = 0;
    std::vector<uint16_t> m_jobTable;
    MBCoderTables m_tables;
    MBCodeBook m_book;
    bool m_tablesReady = false;
    // The current job counts each macroblock's lowest level first (pass 1
    // put it all at level 0); pass 2 asks for the rest when it misses.
    bool m_lowestFirst = false;
    Part m_part = Part::Whole;
    uint32_t* m_passSlots = nullptr;
    size_t m_slotsPerRecord = 0;
    const __HDEncMainBodyJobStruct_t_* m_records = nullptr;
    size_t m_recordCount = 0;
    uint16_t* m_storeCosts = nullptr;
    uint8_t* m_storeLimits = nullptr;
    // The first packed index of each job's row, at [job x rows + row]: the
    // visiting order of RDOptController::PackJob.
    std::vector<uint32_t> m_jobRowStart;
};

// A job's macroblocks of the field in its visiting order: visit(mb, column).
template <class Visit>
void HDEncMainBody::ForEachJobMacroblock(long jobIndex, Visit visit) const {
    const uint32_t n = m_interleave;
    if (n == 0 || jobIndex < 0 || uint32_t(jobIndex) >= n) return;
    const uint16_t* offsets = m_jobTable.data() + size_t(jobIndex) * n;
    const uint32_t perRow = m_res.mbColumns;
    for (uint32_t r = 0; r < m_res.mbRowsPerField; ++r)
        for (uint32_t c = offsets[r % n]; c < perRow; c += n) visit(r * perRow + c, c);
}

}  // namespace vog

#endif
