// Stage 3 of the encoder: each job entropy-codes its macroblock rows into the
// rooms the frame driver reserved for them. A row that would need more than
// its room is refused, never written past it.
#ifndef VOG_ENCODER_HDBITSTREAMGEN_H
#define VOG_ENCODER_HDBITSTREAMGEN_H

#include <cstdint>

#include "encoder/EncoderRecords.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MBEntropyCoder.h"
#include "threads/Job.h"

namespace vog {

class HDBitStreamGen : public IJobHandler {
public:
    HDBitStreamGen() = default;
    ~HDBitStreamGen() override = default;
    HDBitStreamGen(const HDBitStreamGen&) = delete;
    HDBitStreamGen& operator=(const HDBitStreamGen&) = delete;

    // Fixes the profile, tables and counts. 0; -8 when a table is missing,
    // -35 for a profile bit depth the DC table cannot serve. The handler then
    // refuses its jobs with -8.
    int32_t InitBitStreamGen(const __BitStreamGenResStruct_t_* res, _RateControlType type);

    int32_t doJob(Job* job) override;
    int32_t doJobCompletion(Job*) override { return 0; }
    int32_t PrepareJob(Job*) override { return 0; }
    int32_t SetJobType(long type) override {
        m_jobType = type;
        return 0;
    }
    int32_t GetJobType(long*) override { return int32_t(m_jobType); }

    // Stage 2 hands its job record to its paired handler; the coded rows do
    // not depend on it (every job reloads its positions from its own record).
    void SetJobStruct(const __HDEncMainBodyJobStruct_t_* record);

    // Codes row `row` of the current job at m_outputBase within m_rowRoom
    // bytes: 0, or -17 when the row does not fit its room.
    int32_t EncodeMacroBlocks(int row);

    // Runs the rows of a stage-3 record without a Job: 0, -8 or -17.
    int32_t EncodeJobRows(const __BitStreamGenJobStruct_t_& record);

    unsigned getNumDCTBlocksInMB() const { return m_family == kCompressionVog444 ? 12u : 8u; }
    const uint32_t* getQuantWeightingTable(unsigned long block) const;
    unsigned getDCPredIndex(unsigned long block, bool codingOrder) const;

    bool Ready() const { return m_ready; }
    const MBCoderTables& CoderTables() const { return m_tables; }

private:
    long m_jobType = 0;
    const short* m_mbData = nullptr;
    uint16_t m_mbRows = 0;
    uint16_t m_mbPerRow = 0;
    const struct_vc_id* m_profile = nullptr;
    const uint32_t* m_lumaReciprocals = nullptr;
    const uint32_t* m_chromaReciprocals = nullptr;
    const uint16_t* m_quantTables = nullptr;
    unsigned char* m_outputBase = nullptr;
    size_t m_rowRoom = 0;
    uint32_t m_fieldBytes = 0;
    const uint8_t* m_lastCoefTable = nullptr;
    const uint16_t* m_levelTable = nullptr;
    _RateControlType m_rateControlType = kRateControlRD;
    uint32_t m_family = 0;
    uint32_t m_interlaced = 0;
    const uint32_t* m_colourFlags = nullptr;
    const uint32_t* m_fieldModeFlags = nullptr;
    const __HDEncMainBodyJobStruct_t_* m_stage2Record = nullptr;
    MBCoderTables m_tables;
    MBCodeBook m_book;
    bool m_ready = false;
};

}  // namespace vog

#endif
