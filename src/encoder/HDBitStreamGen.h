// Stage 3 of the encoder: each job entropy-codes its macroblock rows into the
// rooms the frame driver reserved for them. A row that would need more than
// its room is refused, never written past it.
#ifndef VOG_ENCODER_HDBITSTREAMGEN_H
#define VOG_ENCODER_HDBITSTREAMGEN_H

#include <cstdint>
#include <cstdio>
#include <memory>

#include "encoder/EncoderRecords.h"
#include "encoder/LLLMController.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MBEntropyCoder.h"
#include "encoder/ModelMBCoder.h"
#include "threads/Job.h"

namespace vog {

class HDBitStreamGen : public TypedJobHandler {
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

    // The writer Encode_MB codes into: a row from `start`, never past
    // start + room; finishing stores the held bits as whole words and
    // answers the row's bytes.
    void StartModelWriter(unsigned char* start, size_t room) { m_writer.Reset(start, room); }
    uint32_t FinishModelWriter() {
        const uint64_t bits = m_writer.BitCount();
        m_writer.Finish();
        return uint32_t((bits + 31) / 32 * 4);
    }

    // Model path (rate-control type 0). Every operation works on the field
    // whose stage-2 record SetJobStruct was last given; macroblock indexes
    // are 32-bit and count from the field's first macroblock.
    // Codes one macroblock (header first) at `qscale` into the current row;
    // answers the bits of its blocks, header excluded.
    uint32_t Encode_MB(const short* mb, int mbRow, int qscale, int16_t predictors[3]);
    // Exact bits of the macroblock's blocks at `qscale` (its DC bits from the
    // model DC bit table), also stored in its scale-1 bit table entry.
    uint32_t HDquantIntraBlkStats_opti(const short* mb, uint32_t mbIndex, int qscale);
    // First scale above `qscale` whose count is at most `budget`, or 128.
    int GetBestQscaleForMB(const short* mb, uint32_t mbIndex, int qscale, uint32_t budget);
    // Statistics at a scale with the scalar quantiser: total bits (also in the
    // scale-1 bit table), DC bits, end-of-block bits, peak level (also in the
    // peak level table) and the squared reconstruction error.
    uint32_t HDquantIntraBlkStats(const short* mb, uint32_t mbIndex, float* peak, int* dcBits, int* eobBits,
                                  int qscale, int16_t dcPreds[3], uint64_t* distortion);
    // Adds the macroblock's scale-1 magnitude class counts into nine counters.
    void ComputeDCTStats(const short* mb, uint16_t counts[9]) const;
    int32_t GetMBStats(const short* mb, uint32_t mbIndex, int16_t dcPreds[3], FILE* bitsFile, FILE* countsFile,
                       FILE* errorFile);
    int32_t DumpStats();

    void ComputeModelParams();
    int32_t GetModelParam(__LLMVariablesStruct_t_* model) const;
    void ValidateLLLMModel();
    void QsCeil();
    int32_t SetSimpleFrame();
    // Codes the field at `fieldStart` (its first byte): 0, or -17 when it
    // cannot be made to fit.
    int32_t TrackBitsAndEncode(unsigned char* fieldStart);
    int32_t EmergencyBitReduction();
    // Stage-3 work of a model-path job record: 0, -8 or -17.
    int32_t EncodeModelField(__BitStreamGenJobStruct_t_& record);

    // A field's tables and coefficients are in hand and the profile is one
    // the model path codes (4:2:2, 8 or 10 bits).
    bool ModelFieldReady() const { return m_modelReady; }
    int32_t JobBitBudget() const { return m_jobBitBudget; }
    bool SimpleFrame() const { return m_simpleFrame != 0; }
    uint32_t FixedBits() const { return m_fixedBits; }
    uint32_t PlannedBits() const { return m_plannedBits; }
    uint32_t SpentBits() const { return m_spentBits; }
    // Bytes of macroblock data the last model pass left in the field.
    uint32_t ModelDataBytes() const { return m_modelDataBytes; }
    uint32_t FieldBytes() const { return m_fieldBytes; }

    bool Ready() const { return m_ready; }
    const MBCoderTables& CoderTables() const { return m_tables; }

private:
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

    // Model path.
    bool ModelRowFits(uint32_t bodyBits) const;
    void StartModelRow(uint32_t row);
    void EndModelRow();
    uint32_t MacroblockCount() const { return uint32_t(m_mbRows) * m_mbPerRow; }
    std::unique_ptr<ModelQuantRows> m_modelRows;
    ModelFieldTables m_model;
    const short* m_modelMB = nullptr;
    bool m_modelReady = false;
    bool m_onePicture = false;
    int32_t m_jobBitBudget = 0;
    uint8_t m_simpleFrame = 0;
    uint32_t m_fixedBits = 0;
    uint32_t m_plannedBits = 0;
    uint32_t m_spentBits = 0;
    uint32_t m_headerBytes = 0;
    unsigned char* m_fieldStart = nullptr;
    unsigned char* m_rowStart = nullptr;  // where the current row's first word goes
    uint32_t m_modelDataBytes = 0;
    RowBitWriter m_writer;
};

}  // namespace vog

#endif
