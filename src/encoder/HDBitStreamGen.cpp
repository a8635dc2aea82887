/*
 * Stage-3 handler that writes the coded macroblock rows of a job into the field's output buffer.
 * InitBitStreamGen copies the stage-3 resource record, builds the coder tables and code book and,
 * for the model path, the model quantiser rows; it must succeed before any job runs. SetJobStruct
 * keeps the paired stage-2 job record, which only the model path uses. doJob reads the job's
 * stage-3 record and sends it to EncodeModelField or to EncodeJobRows, which gives each row an
 * output window and calls EncodeMacroBlocks while moving the coefficient, level and
 * last-coefficient cursors on by one row.
 */
#include "encoder/HDBitStreamGen.h"

#include <xmmintrin.h>
#include <cstring>

#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Marks the job failed with the code and its text, and returns the code so callers can return it
// directly.
int32_t FailJob(Job* job, int32_t code) {
    job->SetJobStatus(kJobFailed);
    job->SetJobError(code);
    job->SetJobErrorString(StatusText(code));
    return code;
}

}  // namespace

int32_t HDBitStreamGen::InitBitStreamGen(const __BitStreamGenResStruct_t_* res, _RateControlType type) {
    // Cleared first, so a set-up that fails or returns early leaves the handler unusable.
    m_ready = false;
    if (res == nullptr) return kErrNoInitialization;
    m_rateControlType = type;
    m_profile = res->profile;
    m_lumaReciprocals = res->lumaReciprocals;
    m_chromaReciprocals = res->chromaReciprocals;
    m_quantTables = res->quantReciprocals;
    m_mbRows = res->mbRowsPerField;
    m_mbPerRow = res->mbColumns;
    m_family = res->compressionType;
    m_interlaced = res->interlaced;
    m_fieldBytes = m_profile == nullptr ? 0 : FramePictureBytes(*m_profile);
    const int32_t status = InitMBCoderTables(m_tables, res->profile, res->dcCodes, res->lumaReciprocals,
                                             res->chromaReciprocals, res->compressionType, res->interlaced != 0);
    m_ready = status == 0 && m_book.Build(m_tables) == 0;
    // A table failure is returned as its own status; good tables with a failed code book become
    // kErrNoInitialization.
    if (status == 0 && !m_ready) return kErrNoInitialization;
    // Model state from an earlier set-up is dropped every time, so switching to the RD path leaves
    // none behind.
    m_modelRows.reset();
    m_modelReady = false;
    if (m_ready && type == kRateControlModel) {
        // The model path codes 4:2:2 macroblocks only.
        if (m_tables.blocks != kModelBlocks) {
            m_ready = false;
            return kErrNoInitialization;
        }
        m_modelRows = std::make_unique<ModelQuantRows>();
        BuildModelQuantRows(*m_modelRows, m_lumaReciprocals, m_chromaReciprocals, m_profile->bitDepth);
        m_onePicture = m_profile->onePicture == 1;
        m_headerBytes = PictureHeaderBytes(m_profile->height);
    }
    return status;
}

void HDBitStreamGen::SetJobStruct(const __HDEncMainBodyJobStruct_t_* record) {
    m_stage2Record = record;
    m_modelReady = false;
    // The record is always kept, but model state is prepared only after a successful model-path
    // set-up, and m_modelReady stays false unless the record has coefficients and complete tables.
    if (record == nullptr || m_rateControlType != kRateControlModel || !m_ready || !m_modelRows) return;
    m_model = ModelTablesFromRecord(*record);
    m_modelMB = record->coefficients;
    m_modelReady = m_modelMB != nullptr && ModelTablesComplete(m_model);
}

const uint32_t* HDBitStreamGen::getQuantWeightingTable(unsigned long block) const {
    if (m_family == kCompressionVog444) return m_lumaReciprocals;
    switch (block) {
        case 0: case 1: case 4: case 5: return m_lumaReciprocals;
        case 2: case 3: case 6: case 7: return m_chromaReciprocals;
        default: return nullptr;
    }
}

unsigned HDBitStreamGen::getDCPredIndex(unsigned long block, bool codingOrder) const {
    MBCoderTables t;
    t.blocks = getNumDCTBlocksInMB();
    if (block >= t.blocks) return 0;
    // Out-of-range blocks answer 0. For 8-block macroblocks outside coding order, blocks 0-3 use
    // predictor 0, 4-5 predictor 1 and 6-7 predictor 2 (block 5 gives 1); otherwise the
    // coding-order table, built from the block count alone, decides.
    if (!codingOrder && t.blocks == 8) return block < 4 ? 0u : block < 6 ? 1u : 2u;
    return CodingOrder(t)[block].predictor;
}

int32_t HDBitStreamGen::EncodeMacroBlocks(int row) {
    const unsigned blocks = m_tables.blocks;
    const size_t mbShorts = size_t(blocks) * 64;
    const size_t firstMB = size_t(row) * m_mbPerRow;
    const uint32_t* colour = m_family == kCompressionVog444 ? m_colourFlags + firstMB : nullptr;
    const uint32_t* field = m_tables.fieldModeHeader ? m_fieldModeFlags + firstMB : nullptr;
    RowBitWriter writer;
    writer.Reset(m_outputBase, m_rowRoom);
    // The three DC predictors restart at 0 on every row.
    int16_t predictors[3] = {0, 0, 0};
    MBCodeBook::RowScratch scratch;
    m_book.StartRow(scratch);
    for (unsigned m = 0; m < m_mbPerRow; ++m) {
        // The coefficients were written a whole stage ago and have left the
        // near caches: the next macroblock's are asked for while this one is coded.
        if (m + 1 < m_mbPerRow) {
            const char* next = reinterpret_cast<const char*>(m_mbData + (m + 1) * mbShorts);
            // Touches each 64-byte line of the next macroblock: 8 blocks are 512 shorts, 1024
            // bytes, so 16 prefetches.
            for (size_t at = 0; at < mbShorts * sizeof(short); at += 64) _mm_prefetch(next + at, _MM_HINT_T0);
        }
        // Only the low 8 bits of a level entry carry the level.
        const unsigned level = m_levelTable[m] & 0xFF;
        // The colour-transform flag takes precedence over the field-mode flag; with neither table
        // the flag is 0.
        const uint32_t flag = colour != nullptr ? colour[m] : field != nullptr ? field[m] : 0;
        m_book.WriteMacroblock(writer, MacroblockHeader(m_tables, level, flag), m_mbData + m * mbShorts, level,
                               m_lastCoefTable + size_t(m) * blocks, predictors, scratch);
        // Stops at the first overflow; Finish can still report one after the last macroblock.
        if (writer.Overflowed()) return kErrEncodeBufferOverflow;
    }
    return writer.Finish() ? kSuccessful : kErrEncodeBufferOverflow;
}

int32_t HDBitStreamGen::EncodeJobRows(const __BitStreamGenJobStruct_t_& rec) {
    // Only the RD path comes here. Zero rows succeed before any pointer is checked; the flag
    // tables are required only when the family or header uses them.
    if (!m_ready || m_rateControlType == kRateControlModel) return kErrNoInitialization;
    if (rec.rows == 0) return kSuccessful;
    if (rec.coefficients == nullptr || rec.dataStart == nullptr || rec.quantLevels == nullptr ||
        rec.lastCoefficient == nullptr || rec.rowOffsets == nullptr || rec.rowEnds == nullptr ||
        (m_family == kCompressionVog444 && rec.colourTransformFlags == nullptr) ||
        (m_tables.fieldModeHeader && rec.fieldModeFlags == nullptr))
        return kErrNoInitialization;
    const unsigned blocks = m_tables.blocks;
    m_mbData = rec.coefficients;
    m_levelTable = rec.quantLevels;
    m_lastCoefTable = rec.lastCoefficient;
    m_colourFlags = rec.colourTransformFlags;
    m_fieldModeFlags = rec.fieldModeFlags;
    for (uint32_t i = 0; i < rec.rows; ++i) {
        // The row start is rounded down to a multiple of 4 (4102 gives 4100); an end before that
        // start counts as overflow.
        const uint32_t start = rec.rowOffsets[i] & ~3u;
        const uint32_t end = rec.rowEnds[i];
        if (end < start) return kErrEncodeBufferOverflow;
        m_outputBase = rec.dataStart + start;
        m_rowRoom = end - start;
        const int32_t status = EncodeMacroBlocks(int(i));
        if (status != kSuccessful) return status;
        // One row on: blocks × 64 shorts per macroblock, one level entry and blocks
        // last-coefficient bytes per macroblock.
        m_mbData += size_t(blocks) * 64 * m_mbPerRow;
        m_levelTable += m_mbPerRow;
        m_lastCoefTable += size_t(blocks) * m_mbPerRow;
    }
    return kSuccessful;
}

int32_t HDBitStreamGen::doJob(Job* job) {
    // A null job returns kErrFile without any job being marked.
    if (job == nullptr) return kErrFile;
    void* record = nullptr;
    job->GetCodecJob(&record);
    if (record == nullptr) return FailJob(job, kErrNoInitialization);
    int32_t status;
    // An exception from either path turns into a kErrFatalException failure of the job.
    try {
        auto& rec = *static_cast<__BitStreamGenJobStruct_t_*>(record);
        status = m_rateControlType == kRateControlModel ? EncodeModelField(rec) : EncodeJobRows(rec);
    } catch (...) {
        return FailJob(job, kErrFatalException);
    }
    if (status != kSuccessful) return FailJob(job, status);
    job->SetJobError(0);
    job->SetJobErrorString(StatusText(kSuccessful));
    job->SetJobStatus(kJobDone);
    return kSuccessful;
}

}  // namespace vog
