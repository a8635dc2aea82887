// A frame encoder set up the way the SDK object sets it up, with stand-ins
// for the rate-control and entropy-coding stages where a test needs to see
// the driver and the input stage on their own.
#ifndef VOG_TESTS_ENCODER_ENCODERTESTRIG_H
#define VOG_TESTS_ENCODER_ENCODERTESTRIG_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "support/TestPicture.h"
#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"
#include "threads/Job.h"

namespace encoder_test {

// Levels every macroblock of a field, job j taking the macroblocks m with
// m mod (jobs per field) == j, at one fixed level, pricing it with stage 1's
// estimate; the jobs from a chosen position on fail instead, each with its
// own code.
class FixedLevelStage : public IJobHandler {
public:
    FixedLevelStage(const vog::__HDEncMainBodyResStruct_t_& res, int level, std::atomic<long>* counter,
                    long failingJob, int32_t failCode, uint16_t forcedBits, std::atomic<long>* lowestFailed)
        : res_(res), level_(level), counter_(counter), failingJob_(failingJob), failCode_(failCode),
          forcedBits_(forcedBits), lowestFailed_(lowestFailed) {}
    int32_t doJob(Job* job) override {
        counter_->fetch_add(1);
        const long index = job->GetJobIdentifier();
        void* p = nullptr;
        job->GetCodecJob(&p);
        auto* rec = static_cast<vog::__HDEncMainBodyJobStruct_t_*>(p);
        if (failingJob_ >= 0 && index >= failingJob_) {
            job->SetJobError(failCode_ - int32_t(index - failingJob_));
            job->SetJobStatus(kJobFailed);
            long seen = lowestFailed_->load();
            while (index < seen && !lowestFailed_->compare_exchange_weak(seen, index)) {
            }
            return failCode_;
        }
        const uint32_t mbs = uint32_t(res_.mbRowsPerField) * res_.mbColumns;
        const uint32_t jobs = res_.jobsPerField;
        for (uint32_t m = uint32_t(job->GetJobIdentifier()); m < mbs; m += jobs) {
            rec->quantLevels[m] = uint16_t(level_);
            rec->chosenBits[m] = forcedBits_ != 0 ? forcedBits_ : rec->estimatedBits[m * vog::kQuantLevels + level_];
        }
        job->SetJobStatus(kJobDone);
        return 0;
    }
    int32_t doJobCompletion(Job*) override { return 0; }
    int32_t PrepareJob(Job*) override { return 0; }
    int32_t SetJobType(long) override { return 0; }
    int32_t GetJobType(long*) override { return 0; }

private:
    vog::__HDEncMainBodyResStruct_t_ res_;
    int level_;
    std::atomic<long>* counter_;
    long failingJob_;
    int32_t failCode_;
    uint16_t forcedBits_;
    std::atomic<long>* lowestFailed_;
};

// Fills each row's reserved room with 0xAB.
class RoomFillingStage : public IJobHandler {
public:
    int32_t doJob(Job* job) override {
        void* p = nullptr;
        job->GetCodecJob(&p);
        auto* rec = static_cast<vog::__BitStreamGenJobStruct_t_*>(p);
        for (uint32_t r = 0; r < rec->rows; ++r)
            std::memset(rec->dataStart + rec->rowOffsets[r], 0xAB, rec->rowEnds[r] - rec->rowOffsets[r]);
        job->SetJobStatus(kJobDone);
        return 0;
    }
    int32_t doJobCompletion(Job*) override { return 0; }
    int32_t PrepareJob(Job*) override { return 0; }
    int32_t SetJobType(long) override { return 0; }
    int32_t GetJobType(long*) override { return 0; }
};

class StandInEncoder : public vog::HDEncoder {
public:
    int level = 0;
    long failingJob = -1;
    int32_t failCode = -30;
    uint16_t forcedBits = 0;  // non-zero: every macroblock costs this much at any level
    bool refuseStage2 = false;  // the stage-2 handlers cannot be had
    std::atomic<long> stage2Jobs{0};
    std::atomic<long> lowestFailedJob{std::numeric_limits<long>::max()};

protected:
    uint32_t RaisedMacroblockBits(uint32_t mb, int lvl) const override {
        return forcedBits != 0 ? forcedBits : vog::HDEncoder::RaisedMacroblockBits(mb, lvl);
    }
    IJobHandler* NewMainBodyHandler(const vog::__HDEncMainBodyResStruct_t_& res, long) override {
        if (refuseStage2) return nullptr;
        return new FixedLevelStage(res, level, &stage2Jobs, failingJob, failCode, forcedBits, &lowestFailedJob);
    }
    IJobHandler* NewBitStreamHandler(const vog::__BitStreamGenResStruct_t_&, long) override {
        return new RoomFillingStage();
    }
};

// The SDK object gives the profile tables and the engine record; its own
// engine is not used.
class RecordSource : public vog::VOGEncoder {
public:
    FormatterInfo_t& Formatter() { return formatterInfo_; }
};

struct PictureSpec {
    uint32_t id;
    uint32_t width = 0, height = 0;  // resolution-independent IDs
    uint32_t componentType = 0x1;
    uint32_t order = 2;
    uint32_t fieldOrder = 64;
    uint32_t colorVolume = 1;
    uint32_t bitDepth = 8;
};

inline void InitSdk() { ASSERT_EQ(VOG_Initialize(), 0); }

// Everything of one configured encoder with stand-in stages 2 and 3.
struct Rig {
    std::unique_ptr<RecordSource> sdk{new RecordSource()};
    std::unique_ptr<StandInEncoder> engine{new StandInEncoder()};
    vog::__EncoderInitialize__struct_t_ record;
    VOG_CompressedParams_t cp{};
    VOG_UncompressedParams_t up{};
    uint32_t sourceBytes = 0, codedBytes = 0, rowBytes = 0;

    int32_t SetUp(const PictureSpec& s, long threads, int level = 0) {
        VOG_MakeCompressedParamsRI(&cp, s.id, s.width, s.height, s.colorVolume, s.bitDepth);
        VOG_MakeUncompressedParams(&up, s.componentType, s.order, s.fieldOrder, 1, 0, 0);
        VOG_EncodeOperationParams_t op{};
        VOG_MakeEncodeOperationParams(&op, 1);
        sdk->Configure(&cp, &up, &op);  // the record is complete even when its own engine fails
        record = sdk->InitRecord();
        record.threadCount = 1;
        sourceBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
        codedBytes = VOG_GetCompressedBufferSize(&cp);
        engine->level = level;
        int32_t status = engine->InitializeEncoder(&record);
        if (status != 0) return status;
        rowBytes = vog::CalcRowBytes(&sdk->StoredCompInfo(), &sdk->StoredUncompInfo());
        sdk->Formatter().srcRowBytes = rowBytes;
        engine->SetEncoderRowBytes(rowBytes);
        status = engine->CreateResources(threads);
        if (status != 0) return status;
        return engine->CreateThread(threads);
    }
};

// The SDK records of a profile at a picture size, coded at 10 bits from an
// input layout, on a thread count.
struct LayoutRecords {
    VOG_CompressedParams_t cp{};
    VOG_UncompressedParams_t up{};
    VOG_EncodeOperationParams_t op{};
    LayoutRecords(uint32_t id, uint32_t width, uint32_t height, uint32_t fieldOrder, const vogpic::LayoutInfo& layout,
                  uint32_t threads) {
        VOG_MakeCompressedParamsRI(&cp, id, width, height, vogpic::VolumeFlag(layout), 10);
        VOG_MakeUncompressedParams(&up, layout.componentType, layout.order, fieldOrder, 1, 0, 0);
        VOG_MakeEncodeOperationParams(&op, threads);
    }
};

// A real encoder through the SDK entries for a profile, an input layout and
// a thread count, and its source: picture(x, y, w, h) packed in the layout.
class LayoutEncoder {
public:
    using PictureFn = std::function<vogpic::Rgb(uint32_t x, uint32_t y, uint32_t w, uint32_t h)>;

    LayoutEncoder(uint32_t id, uint32_t width, uint32_t height, uint32_t fieldOrder, const char* layoutName,
                  uint32_t threads, const PictureFn& picture) {
        if (VOG_Initialize() != 0) return;
        const vogpic::LayoutInfo* layout = vogpic::FindLayout(layoutName);
        if (layout == nullptr) return;
        LayoutRecords r(id, width, height, fieldOrder, *layout, threads);
        created = VOG_CreateEncoder(&r.cp, &r.up, &r.op, &encoder);
        if (created != 0) return;
        srcBytes = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
        codedBytes = VOG_GetCompressedBufferSize(&r.cp);
        const FormatterInfo_t& fi = encoder->FormatterInfo();
        const uint32_t w = encoder->BufferWidth(), h = fi.lines;
        source.assign(srcBytes, 0);
        vogpic::PackFrom(layout->layout, w, h, fi.srcRowBytes, source.data(),
                         [&picture, w, h](uint32_t x, uint32_t y) { return picture(x, y, w, h); });
    }
    ~LayoutEncoder() {
        if (encoder != nullptr) VOG_DeleteEncoder(encoder);
    }
    LayoutEncoder(const LayoutEncoder&) = delete;
    LayoutEncoder& operator=(const LayoutEncoder&) = delete;

    int32_t Encode(std::vector<uint8_t>& frame) {
        frame.assign(codedBytes, 0xEE);
        return VOG_EncodeFrame(encoder, source.data(), frame.data(), srcBytes, codedBytes, nullptr);
    }

    int32_t created = -1;  // VOG_CreateEncoder's status; -1 when it was not reached
    _VOG_Encoder* encoder = nullptr;
    uint32_t srcBytes = 0, codedBytes = 0;
    std::vector<uint8_t> source;
};

}  // namespace encoder_test

#endif
