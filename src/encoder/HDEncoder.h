// The frame encoder: one per encoder handle. It owns the three job stages
// (input formatting and transform, rate control, entropy coding), their job
// lists, handlers and records, the per-macroblock tables they share, and the
// thread foreman that runs them; it writes the picture headers, sizes the
// macroblock rows and closes every picture with padding and its trailer.
#ifndef VOG_ENCODER_HDENCODER_H
#define VOG_ENCODER_HDENCODER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "encoder/EncoderRecords.h"
#include "encoder/HDEncoderChunks.h"
#include "encoder/HDEncoderRowCosts.h"
#include "format/BitWriter.h"
#include "format/FrameLayout.h"
#include "sdk/codec/CodecDescriptions.h"
#include "sdk/types/DF_Types.h"
#include "sdk/tables/ProfileTable.h"
#include "swl/memory_buffer.h"

class Job;
class IJobHandler;
class JobListMgr;
class ThreadForeman;

namespace vog {

class InputFormatAndFDCTRes;
class HDEncMainBody;
class HDBitStreamGen;

class HDEncoder {
    friend class HDEncoderRowWriter;

public:
    // Idle: three empty job lists and a foreman without threads. The status
    // word is -1 when the lists or the foreman could not be had.
    HDEncoder();
    // Stops the workers first, then frees everything the encoder owns.
    virtual ~HDEncoder();
    HDEncoder(const HDEncoder&) = delete;
    HDEncoder& operator=(const HDEncoder&) = delete;

    // ---- set-up (calling thread, never during a frame)

    // Full set-up from the SDK object's record: tables, handlers and jobs for
    // the record's thread count. 0, or -7 when memory or a job list fails,
    // -35 for a profile bit depth other than 8 or 10.
    int32_t InitializeEncoder(__EncoderInitialize__struct_t_* record);
    // Enough for metadata insertion: the record, the profile and the two
    // reciprocal tables. 0.
    int32_t InitializeEncoder_MetaData(__EncoderInitialize__struct_t_* record);
    // Rebuilds handlers, job records, jobs and job lists for n threads (0
    // counts as 1). 0 or -7.
    int32_t CreateResources(long n);
    // Source row bytes (0: derived from the layout) and the split-plane offset. 0.
    int32_t SetEncoderRowBytes(long rowBytes);
    int32_t SetEncoderInterFieldGap(long bytes);
    // Macroblock rows per field x fields per frame; 0 before set-up.
    long GetMaxResources() const;
    int32_t CreateThread(long n);
    int32_t DestroyThreads();
    int32_t SetFormatterInfo(FormatterInfo_t* info);

    // ---- the set-up's steps one by one. InitializeEncoder and
    // CreateResources run them in one go; these are for a caller that
    // rebuilds one part of the set-up. Every step that replaces or frees
    // records, jobs, handlers or lists leaves the stages unloaded: no frame
    // runs until the jobs are attached (SetJobParameters) and the lists
    // loaded again (LoadListManager). Never during a frame.

    // Frees the job records, sizes the stages for the thread count of the
    // last CreateResources (job counts, row shares, each stage-2 job's bit
    // budget and macroblocks), allocates new records, initialises every
    // handler and takes the SIMD level. 0, or -7 when records cannot be had.
    int32_t CreateJobStructures();
    // Frees the job records of the three stages.
    void DeleteJobStructures();
    // Replaces the Job objects with one per job record, ready and without a
    // record. 0, or -7 (the stage keeps the jobs built so far).
    int32_t CreateJobs();
    // Attaches record i to job i of each stage and numbers the stage-2 jobs
    // within their field. 0, or -8 when jobs and records do not match.
    int32_t SetJobParameters();
    // Loads the three job lists with their jobs and handlers, the first
    // stage with `stage1Handlers` of its handlers (1 to the stage's count).
    // 0, or -8 for a count out of range, jobs without records, or a list
    // that refuses them.
    int32_t LoadListManager(long stage1Handlers);
    // Initialises every handler with the resource records again, then takes
    // the SIMD level. Loaded lists stay loaded: the next frame runs. 0, or -7
    // when a rate controller cannot be had.
    int32_t SetUpEncoder();
    // Deletes the Job objects of the three stages.
    void DeleteJobs();
    // Deletes the handlers of the three stages.
    void DeleteResources();
    // Replaces the job lists and the foreman with new empty ones (no worker
    // threads). 0, or -7 when one cannot be had.
    int32_t CreateListMangAndThreadForeman();
    // Stops the workers and deletes the job lists and the foreman.
    void DeleteListMangAndThreadForeman();
    // Releases and allocates the per-macroblock tables of the rate-control
    // path (not cleared). 0, or -7 when any cannot be had.
    int32_t InitialAllocation();
    // Records, jobs and loaded lists, for tests and diagnostics.
    const void* StageRecords(int stage) const;
    Job* const* StageJobs(int stage) const;
    bool JobsLoaded() const { return m_jobsLoaded; }

    // ---- one frame

    // Encodes the picture at src into exactly the profile's coded frame
    // bytes at dst. 0, or the first failing status.
    int32_t doEncoding(unsigned char* src, unsigned char* dst);

    int32_t Status() const { return m_status; }
    // Wall-clock seconds of the last frame's parts: 0..2 the three stages,
    // 3 the row sizing and fit loop, 4 headers, records and padding.
    double StageSeconds(int part) const { return part >= 0 && part < 5 ? m_stageSeconds[part] : 0.0; }
    int32_t RateControlType() const { return m_RateControlType; }
    int32_t SimdLevel() const { return m_simdLevel; }
    long ThreadCount() const { return m_requestedThreads; }
    long Stage1JobCount() const { return m_stage1JobCount; }
    long Stage2JobCount() const { return m_stage2JobCount; }
    long Stage3JobCount() const { return m_stage3JobCount; }
    long Stage1HandlerCount() const { return m_stage1HandlerCount; }
    long Stage2HandlerCount() const { return m_stage2HandlerCount; }
    long Stage3HandlerCount() const { return m_stage3HandlerCount; }
    const uint16_t* RowShareTable() const { return m_rowShare; }
    // Whether stages 1 to 3 run in row chunks and row-count jobs (the
    // default; HDEncoderChunks.h, HDEncoderRowCosts.h) or in their whole jobs
    // only. The coded bytes are the same either way. Not while a frame runs.
    void SetStageSplitting(bool on);
    bool StagesSplit() const { return m_stage1Chunks.Active() || m_stage3Chunks.Active() || !m_rowCostJobs.empty(); }
    const uint8_t* ACBitLengthTable() const { return m_acBitLengths; }
    const uint8_t* RunBitLengthTable() const { return m_runBitLengths; }
    const uint16_t* QuantReciprocalTable() const { return m_quantTable; }
    const __HDEncMainBodyResStruct_t_& MainBodyResources() const { return m_mainBodyRes; }
    const __InputFormattingFDCT_Res__struct_t_& InputResources() const { return m_inputRes; }
    const __BitStreamGenResStruct_t_& BitStreamResources() const { return m_bitStreamRes; }
    uint32_t SourceRowBytes() const { return m_srcRowBytes; }
    uint32_t SplitPlaneOffset() const { return m_splitPlaneOffset; }
    uint32_t FieldsPerFrame() const { return m_fieldsPerFrame; }
    // Per-macroblock tables, for tests and diagnostics.
    const uint16_t* QuantLevelTable() const { return m_quantLevels.get(); }
    const uint16_t* ChosenBitsTable() const { return m_chosenBits.get(); }
    const uint16_t* EstimatedBitsTable() const { return m_estimatedBits.data(); }
    const uint16_t* DCBitsTable() const { return m_dcBits.data(); }
    const short* CoefficientBuffer() const { return m_coefficients.data(); }
    const uint32_t* FieldModeFlags() const { return m_fieldModeFlags.get(); }
    const uint32_t* ColourTransformFlags() const { return m_colourTransformFlags.get(); }
    uint32_t TableMBCount() const { return m_tableMBCount; }
    uint32_t BlocksPerMB() const { return m_compressionType == kCompressionVog444 ? 12u : 8u; }

    // The SDK object's copy of the profile entry (completed for the
    // resolution-independent IDs); the encoder keeps the pointer. Enough for
    // metadata insertion and trailers.
    void SetProfileEntry(const struct_vc_id* entry);
    // The coding state of the header: formatter description (kept by
    // pointer), coding bit depth (8, 10 or 12), coding family and the
    // buffers' colour volume.
    void SetCodingFormat(const FormatterInfo_t* formatter, uint16_t codingBitDepth, Vog_Compression_Type family,
                         ColorVolume colorVolume);

    // Makes picture k (0 or 1) of the frame at output current: its start,
    // its type, and the header writer reset to its start.
    void StartPicture(unsigned char* output, uint32_t k);

    // Writes the current picture's header with an all-zero scan index and
    // leaves the writer word-aligned at its end.
    void PutPictureHeader();
    // Zero-fills the picture behind dataBytes (header and rows) and stores the
    // trailer in its last 4 bytes: 0, or -17 when fewer than 4 bytes remain.
    int32_t PutPictureTrailer(unsigned long dataBytes, unsigned char* pictureStart);

    // The header's blocks, each written at the writer's position.
    void PutImage_Geometry();        // 16 bytes at 0x018
    void PutImage_Identification();  // 44 bytes at 0x030, time code included
    void Puttime_code();             // 12 bytes at 0x050
    void PutUserData();              // 256 zero bytes
    void PutImageScanIndex();        // R, 16, R zero words

    // Places a packet list into a coded frame of this profile: 0, -39, or -8
    // without a profile entry.
    int32_t InsertMetaData(unsigned char* frame, unsigned char* packets);

    unsigned char* PictureStart() const { return m_pictureStart; }
    uint32_t PictureType() const { return m_pictureType; }
    // Bytes of one picture (the frame, or half of it for two fields); 0 without a profile.
    uint32_t PictureBytes() const;
    // Header bytes of a picture of this profile; 0 without a profile.
    uint32_t HeaderBytes() const;
    BigEndianBitWriter& HeaderWriter() { return m_headerWriter; }
    bool Interlaced() const { return m_interlaced != 0; }

protected:
    // Stage-2 and stage-3 handlers; a test can substitute its own.
    virtual IJobHandler* NewMainBodyHandler(const __HDEncMainBodyResStruct_t_& resources, long index);
    virtual IJobHandler* NewBitStreamHandler(const __BitStreamGenResStruct_t_& resources, long index);
    // Bits of macroblock mb (frame index) once the fit loop has raised it to
    // level; what the row sizing reserves for it.
    virtual uint32_t RaisedMacroblockBits(uint32_t mb, int level) const;
    // Handed the stage-3 handler paired with a stage-2 handler.
    static HDBitStreamGen* AsBitStreamGen(IJobHandler* handler);

    uint8_t HeaderFormatByte() const;
    uint8_t FlagsByte() const;
    uint8_t CodingByte() const;
    uint16_t LinesPerPicture() const;

    // Header writer state.
    unsigned char* m_pictureStart = nullptr;
    uint32_t m_pictureType = kPictureOneFrame;
    BigEndianBitWriter m_headerWriter;

    uint32_t m_interlaced = 0;  // the profile's scan text is "Interlaced"
    ColorVolume m_colorVolume = 0;
    uint16_t m_codingBitDepth = 0;
    Vog_Compression_Type m_compressionType = kCompressionStandard;
    const struct_vc_id* m_profile = nullptr;
    const FormatterInfo_t* m_formatterInfo = nullptr;

private:
    template <typename T>
    using Plain = std::unique_ptr<T[]>;
    using ShortBuffer = swl::memory::aligned_buffer<short>;
    using UShortBuffer = swl::memory::aligned_buffer<unsigned short>;

    int32_t AllocateTables();
    int32_t AllocateModelTables();
    void BuildBitLengthTables();
    int32_t GenerateQuantTables();
    void FillResourceRecords();
    void DropResources();
    // Makes the stages unrunnable before anything they point at changes:
    // lists emptied, row-chunk and row-count jobs dropped.
    void Unload();
    void DropHandlers();
    void DropJobRecords();
    void DropJobs();
    // Job counts, row shares and the stage-2 shares for the requested threads.
    void PlanJobs();
    int32_t AllocateJobRecords();
    // 0, or -7 when a handler lacks a block it could not allocate (it would
    // fail every frame).
    int32_t InitialiseInputHandlers();
    int32_t InitialiseHandlers();
    void ComputeRowShare();
    int32_t LoadLists(long stage1Handlers, int32_t failure);

    // Frame driver steps.
    int32_t RunStage(JobListMgr* list, Job** jobs, long count);
    void SetFieldSources(uint32_t field, unsigned char* src);
    int32_t SizeFields(unsigned char* dst);
    uint32_t SizeFieldRows(uint32_t field, unsigned char* dataStart);
    int32_t RaiseFieldLevels(uint32_t field, uint32_t overBytes);
    void FillStage3Records();
    int32_t PadFields(unsigned char* dst);
    // Stage 2: whole jobs, or first passes, row counts and second passes
    // (HDEncoderRowCosts.h) when the handlers are the encoder's own.
    int32_t RunRateControl();
    // False when memory ran out or a list refused the jobs (none are kept).
    bool BuildRowCostJobs();
    void DropRowCostJobs();
    // Stages 1 and 3, cut into chunks of rows when there are several
    // handlers (HDEncoderChunks.h).
    int32_t RunStage1();
    int32_t RunStage3();
    int32_t RunChunks(JobListMgr* list, const std::vector<std::unique_ptr<Job>>& jobs);
    // False when memory ran out or a list refused the chunks (none are kept).
    bool BuildChunks();
    void DropChunks();
    // Stage-3 chunks: what a chunk does before its rows are written (the
    // chunk's share of the choices still in the pass slots, and for the first
    // chunk the zero fill behind every field's rows).
    void BeforeRowWrite(const __BitStreamGenJobStruct_t_* chunkRecord);
    // Every field's choices from the pass slots into the tables, unless they
    // are there already.
    void CopyAllChoices();
    const HDEncMainBody* ChoiceSource() const;
    // The stage-2 record that opens a field's jobs (the second field's start at half).
    size_t FieldRecordOf(uint32_t field) const { return field == 0 ? 0 : size_t(m_stage2JobCount / 2); }

    int32_t m_status = 0;
    int32_t m_RateControlType = kRateControlRD;
    uint32_t m_rgbCoded = 0;
    uint32_t m_colourTransformBypass = 0;
    uint32_t m_componentType = 0;
    uint32_t m_srcColorSpace = 0;
    uint8_t m_planar = 0;
    const UncompInfo_t* m_uncompInfo = nullptr;
    const CompInfo_t* m_compInfo = nullptr;

    ThreadForeman* m_foreman = nullptr;

    // Stage 1.
    __InputFormattingFDCT_Job__struct_t_* m_stage1Records = nullptr;
    __InputFormattingFDCT_Res__struct_t_ m_inputRes;
    Job** m_stage1Jobs = nullptr;
    IJobHandler** m_stage1Handlers = nullptr;
    JobListMgr* m_stage1List = nullptr;
    long m_stage1JobCount = 0;  // Job objects built (the saved count)
    long m_stage1HandlerCount = 0;
    StageChunks<__InputFormattingFDCT_Job__struct_t_> m_stage1Chunks;
    // Stage 2.
    long m_stage2HandlerCount = 0;
    long m_stage2JobCount = 0;
    JobListMgr* m_stage2List = nullptr;
    IJobHandler** m_stage2Handlers = nullptr;
    __HDEncMainBodyJobStruct_t_* m_stage2Records = nullptr;
    __HDEncMainBodyResStruct_t_ m_mainBodyRes;
    Job** m_stage2Jobs = nullptr;
    // The row-count jobs of stage 2; empty when stage 2 runs whole jobs.
    std::unique_ptr<HomeRangeJobList> m_rowCostList;
    std::vector<std::unique_ptr<IJobHandler>> m_rowCostHandlers;
    std::vector<std::unique_ptr<Job>> m_rowCostJobs;
    std::vector<HDEncoderRowCostRecord> m_rowCostRecords;  // the count jobs', then the copy jobs'
    std::unique_ptr<HomeRangeJobList> m_rowCopyList;
    std::vector<std::unique_ptr<Job>> m_rowCopyJobs;
    std::vector<uint32_t> m_passSlots;  // the split passes' choices (HDEncMainBody::SetPassOutput)
    std::vector<uint16_t> m_passCosts;  // their jobs' costs and limits (HDEncMainBody::SetPassStores)
    std::vector<uint8_t> m_passLimits;
    // Stage 3.
    long m_stage3HandlerCount = 0;
    long m_stage3JobCount = 0;
    JobListMgr* m_stage3List = nullptr;
    IJobHandler** m_stage3Handlers = nullptr;
    __BitStreamGenJobStruct_t_* m_stage3Records = nullptr;
    __BitStreamGenResStruct_t_ m_bitStreamRes;
    Job** m_stage3Jobs = nullptr;
    StageChunks<__BitStreamGenJobStruct_t_> m_stage3Chunks;
    // The stage-3 chunk list's handlers: each runs BeforeRowWrite, then its
    // stage-3 handler. The choices of the chunk's rows, when the passes leave
    // them in their slots (one entry per chunk; empty: they never do).
    std::vector<std::unique_ptr<IJobHandler>> m_rowWriters;
    std::vector<HDEncoderRowCostRecord> m_stage3Copies;
    bool m_choicesInSlots = false;  // this frame's final choices are not yet in the tables
    bool m_tailsPending = false;    // the first stage-3 chunk zero-fills behind the rows
    bool m_tailZeroed[2] = {false, false};
    std::vector<uint64_t> m_rowBits;  // a field's row totals of chosen bits, read from the slots
    bool m_splitStages = true;

    __EncoderInitialize__struct_t_* m_initRecord = nullptr;
    const uint32_t* m_lumaReciprocals = nullptr;
    const uint32_t* m_chromaReciprocals = nullptr;
    const uint32_t* m_dcCodes = nullptr;
    uint16_t* m_quantTable = nullptr;  // 16-byte aligned view of m_quantBlock
    uint8_t m_resampling = 0;
    const ICodecResampleData_t* m_resampleData = nullptr;
    const DCTInfo_t* m_dctInfo = nullptr;

    // Per-frame positions.
    unsigned char* m_fieldImage = nullptr;
    unsigned char* m_fieldPlane = nullptr;
    bool m_fieldSourcesKnown = false;
    unsigned char* m_fieldOutput[2] = {nullptr, nullptr};
    uint32_t m_fieldDataBytes[2] = {0, 0};

    uint32_t m_fieldLayout = 0;
    uint16_t m_mbRowsPerField = 0;
    uint16_t m_mbColumns = 0;
    uint32_t m_srcRowBytes = 0;
    uint32_t m_interFieldGap = 0;
    uint32_t m_pictureHeight = 0;
    uint32_t m_pictureWidth = 0;
    long m_requestedThreads = 1;
    uint32_t m_fieldsPerFrame = 1;
    uint32_t m_splitPlaneOffset = 0;
    uint32_t m_tableMBCount = 0;

    // Per-macroblock tables (rate-distortion path).
    ShortBuffer m_coefficients;
    ShortBuffer m_colourTransformBuffer;
    UShortBuffer m_estimatedBits;   // 11 per MB
    Plain<uint16_t> m_quantLevels;
    Plain<uint16_t> m_chosenBits;
    Plain<uint8_t> m_lastCoefficient;  // 12 per MB
    Plain<uint32_t> m_mbWords;
    UShortBuffer m_dcBits;
    UShortBuffer m_coefStats;       // 14 per MB
    Plain<uint8_t> m_levelLimits;   // 2 per MB
    Plain<uint32_t> m_colourTransformFlags;
    Plain<uint32_t> m_fieldModeFlags;
    Plain<uint32_t> m_rowOffsets;   // one per macroblock row of the frame
    Plain<uint32_t> m_rowEnds;      // where each row's room ends
    // Model path (rate-control type 0).
    UShortBuffer m_modelWords;
    Plain<uint8_t> m_modelTables[11];

    uint8_t m_acBitLengths[kACBitLengthEntries] = {};
    uint8_t m_runBitLengths[kRunBitLengthEntries] = {};
    Plain<uint8_t> m_quantBlock;   // 4128 bytes
    uint16_t m_rowShare[48] = {};
    long m_recordCounts[3] = {0, 0, 0};  // job records of each stage
    bool m_jobsAttached = false;  // every job holds its stage's current record
    bool m_jobsLoaded = false;    // and the lists hold the jobs: a frame can run
    int32_t m_simdLevel = 0;
    double m_stageSeconds[5] = {};
};

}  // namespace vog

#endif
