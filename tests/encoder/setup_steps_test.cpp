// The encoder's set-up taken apart step by step on a configured encoder:
// each step shows its own effect, a step that takes away what the jobs use
// stops every frame until the lists are loaded again, and the rebuilt
// set-up codes the same frame as the original one; re-initialising the
// handlers takes nothing away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EncoderTestRig.h"
#include "threads/CpuDetect.h"
#include "threads/Job.h"

namespace setup_steps_test {

using encoder_test::LayoutEncoder;

vogpic::Rgb Picture(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    return vogpic::PictureRgb(x, y, w, h, 3);
}

struct StepCase {
    const char* name;
    uint32_t id, width, height, fieldOrder;
    uint32_t threads;
};

class SetUpSteps : public testing::TestWithParam<StepCase> {};

void* RecordOf(const Job* job) {
    void* p = nullptr;
    job->GetCodecJob(&p);
    return p;
}

// The profile, picture size and field order of an encoder through the SDK
// entries, for VOG_ConfigureEncoder.
int32_t Configure(_VOG_Encoder* encoder, uint32_t id, uint32_t width, uint32_t height, uint32_t fieldOrder,
                  const char* layoutName, uint32_t threads) {
    const vogpic::LayoutInfo* layout = vogpic::FindLayout(layoutName);
    if (layout == nullptr) return -1;
    encoder_test::LayoutRecords r(id, width, height, fieldOrder, *layout, threads);
    return VOG_ConfigureEncoder(&r.cp, &r.up, &r.op, encoder);
}

// Every job holds its stage's record i, and the stage-2 jobs count 0 .. P-1
// within each field.
void ExpectAttached(const vog::HDEncoder& e) {
    const size_t sizes[3] = {sizeof(vog::__InputFormattingFDCT_Job__struct_t_),
                             sizeof(vog::__HDEncMainBodyJobStruct_t_), sizeof(vog::__BitStreamGenJobStruct_t_)};
    const long counts[3] = {e.Stage1JobCount(), e.Stage2JobCount(), e.Stage3JobCount()};
    for (int s = 0; s < 3; ++s) {
        const auto* base = static_cast<const char*>(e.StageRecords(s));
        ASSERT_NE(base, nullptr);
        ASSERT_NE(e.StageJobs(s), nullptr);
        for (long i = 0; i < counts[s]; ++i)
            EXPECT_EQ(RecordOf(e.StageJobs(s)[i]), base + size_t(i) * sizes[s]) << "stage " << s << " job " << i;
    }
    const long perField = e.Stage2JobCount() / long(e.FieldsPerFrame());
    for (long i = 0; i < e.Stage2JobCount(); ++i) EXPECT_EQ(e.StageJobs(1)[i]->GetJobIdentifier(), i % perField);
}

TEST_P(SetUpSteps, RebuildTheSetUpThatCodesTheSameFrame) {
    const StepCase& c = GetParam();
    LayoutEncoder enc(c.id, c.width, c.height, c.fieldOrder, "uyvy8", c.threads, Picture);
    ASSERT_EQ(enc.created, 0);
    vog::HDEncoder& e = *enc.encoder->Engine();
    std::vector<uint8_t> reference, frame;
    ASSERT_EQ(enc.Encode(reference), 0);
    const long j[3] = {e.Stage1JobCount(), e.Stage2JobCount(), e.Stage3JobCount()};
    const long handlers = e.Stage1HandlerCount();
    const std::vector<uint16_t> share(e.RowShareTable(), e.RowShareTable() + 48);
    const vog::__HDEncMainBodyResStruct_t_ shares = e.MainBodyResources();
    auto codesTheReference = [&]() {
        frame.clear();
        EXPECT_EQ(enc.Encode(frame), 0);
        EXPECT_TRUE(frame == reference);
    };
    auto refuses = [&]() {
        EXPECT_FALSE(e.JobsLoaded());
        EXPECT_NE(enc.Encode(frame), 0);
    };

    // Job records: freed, then sized again for the same thread count.
    e.DeleteJobStructures();
    for (int s = 0; s < 3; ++s) EXPECT_EQ(e.StageRecords(s), nullptr);
    refuses();
    EXPECT_EQ(e.LoadListManager(handlers), vog::kErrNoInitialization);  // the jobs hold freed records
    ASSERT_EQ(e.CreateJobStructures(), 0);
    EXPECT_EQ(std::vector<uint16_t>(e.RowShareTable(), e.RowShareTable() + 48), share);
    EXPECT_EQ(e.MainBodyResources().jobsPerField, shares.jobsPerField);
    EXPECT_EQ(e.MainBodyResources().targetBitsPerJob, shares.targetBitsPerJob);
    EXPECT_EQ(e.MainBodyResources().mbsPerJob, shares.mbsPerJob);
    EXPECT_EQ(e.SimdLevel(), vog::GetSimdLevel());
    refuses();
    ASSERT_EQ(e.SetJobParameters(), 0);
    ExpectAttached(e);
    EXPECT_EQ(e.LoadListManager(0), vog::kErrNoInitialization);
    EXPECT_EQ(e.LoadListManager(handlers + 1), vog::kErrNoInitialization);
    ASSERT_EQ(e.LoadListManager(handlers), 0);
    EXPECT_TRUE(e.JobsLoaded());
    codesTheReference();

    // Jobs: deleted, then built anew, ready and without records until attached.
    e.DeleteJobs();
    for (int s = 0; s < 3; ++s) EXPECT_EQ(e.StageJobs(s), nullptr);
    EXPECT_EQ(e.Stage1JobCount() + e.Stage2JobCount() + e.Stage3JobCount(), 0);
    refuses();
    ASSERT_EQ(e.CreateJobs(), 0);
    EXPECT_EQ(e.Stage1JobCount(), j[0]);
    EXPECT_EQ(e.Stage2JobCount(), j[1]);
    EXPECT_EQ(e.Stage3JobCount(), j[2]);
    for (int s = 0; s < 3; ++s)
        for (long i = 0; i < j[s]; ++i) {
            EXPECT_EQ(RecordOf(e.StageJobs(s)[i]), nullptr);
            EXPECT_EQ(e.StageJobs(s)[i]->GetJobStatus(), kJobReady);
        }
    EXPECT_EQ(e.LoadListManager(handlers), vog::kErrNoInitialization);
    ASSERT_EQ(e.SetJobParameters(), 0);
    ExpectAttached(e);
    // One stage-1 handler serves every stage-1 job as well.
    ASSERT_EQ(e.LoadListManager(1), 0);
    codesTheReference();
    ASSERT_EQ(e.LoadListManager(handlers), 0);

    // Handlers initialised again from the resource records: the lists stay loaded.
    ASSERT_EQ(e.SetUpEncoder(), 0);
    EXPECT_TRUE(e.JobsLoaded());
    codesTheReference();

    // Handlers deleted: nothing can be loaded until the resources are built again.
    e.DeleteResources();
    EXPECT_EQ(e.Stage1HandlerCount() + e.Stage2HandlerCount() + e.Stage3HandlerCount(), 0);
    refuses();
    EXPECT_EQ(e.LoadListManager(1), vog::kErrNoInitialization);
    ASSERT_EQ(e.CreateResources(long(c.threads)), 0);
    codesTheReference();

    // Job lists and foreman replaced: empty lists, a foreman without threads.
    e.DeleteListMangAndThreadForeman();
    refuses();
    EXPECT_EQ(e.LoadListManager(handlers), vog::kErrNoInitialization);
    EXPECT_NE(e.CreateThread(long(c.threads)), 0);
    ASSERT_EQ(e.CreateListMangAndThreadForeman(), 0);
    EXPECT_EQ(e.Status(), 0);
    refuses();
    ASSERT_EQ(e.LoadListManager(handlers), 0);
    EXPECT_NE(enc.Encode(frame), 0);  // no worker threads yet
    ASSERT_EQ(e.CreateThread(long(c.threads)), 0);
    codesTheReference();

    // Tables released and allocated anew: the driver points its records at them every frame.
    ASSERT_EQ(e.InitialAllocation(), 0);
    EXPECT_NE(e.QuantLevelTable(), nullptr);
    EXPECT_TRUE(e.JobsLoaded());
    codesTheReference();
}

INSTANTIATE_TEST_SUITE_P(Encoder, SetUpSteps,
                         testing::Values(StepCase{"OnePictureOneThread", 1273, 256, 130, 64, 1},
                                         StepCase{"OnePictureThreeThreads", 1273, 256, 130, 64, 3},
                                         StepCase{"TwoFieldsThreeThreads", 1242, 0, 0, 1, 3}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// A frame right after SetUpEncoder codes without the lists being loaded
// again, and its bytes are those of an encoder created afresh for the same
// picture. With a first picture given, the handle codes that one first and
// is then configured for the case's picture, which has another number of
// macroblock rows.
struct SetUpCase {
    const char* name;
    uint32_t id, width, height, fieldOrder;
    const char* layout;
    uint32_t threads;
    uint32_t firstWidth, firstHeight;  // 0: the handle is created for the case's picture
};

class SetUpEncoderFrame : public testing::TestWithParam<SetUpCase> {};

TEST_P(SetUpEncoderFrame, CodesAsAFreshEncoder) {
    const SetUpCase& c = GetParam();
    LayoutEncoder fresh(c.id, c.width, c.height, c.fieldOrder, c.layout, c.threads, Picture);
    ASSERT_EQ(fresh.created, 0);
    std::vector<uint8_t> want, got;
    ASSERT_EQ(fresh.Encode(want), 0);

    const bool reconfigured = c.firstHeight != 0;
    LayoutEncoder enc(c.id, reconfigured ? c.firstWidth : c.width, reconfigured ? c.firstHeight : c.height,
                      c.fieldOrder, c.layout, c.threads, Picture);
    ASSERT_EQ(enc.created, 0);
    ASSERT_EQ(enc.Encode(got), 0);
    if (reconfigured) {
        const long rows = enc.encoder->Engine()->GetMaxResources();
        ASSERT_EQ(Configure(enc.encoder, c.id, c.width, c.height, c.fieldOrder, c.layout, c.threads), 0);
        ASSERT_NE(enc.encoder->Engine()->GetMaxResources(), rows);
    }
    vog::HDEncoder& e = *enc.encoder->Engine();
    const bool split = e.StagesSplit();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(e.SetUpEncoder(), 0);
        EXPECT_TRUE(e.JobsLoaded());
        // The row-count jobs and chunks are built again on the handlers.
        EXPECT_EQ(e.StagesSplit(), split);
        got.assign(fresh.codedBytes, 0xEE);
        ASSERT_EQ(VOG_EncodeFrame(enc.encoder, fresh.source.data(), got.data(), fresh.srcBytes, fresh.codedBytes,
                                  nullptr),
                  0)
            << "round " << round;
        EXPECT_TRUE(got == want) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoder, SetUpEncoderFrame,
    testing::Values(SetUpCase{"OnePictureOneThread", 1273, 256, 130, 64, "uyvy8", 1, 0, 0},
                    SetUpCase{"OnePictureFiveThreads", 1273, 256, 130, 64, "uyvy8", 5, 0, 0},
                    SetUpCase{"TwoFieldsThreeThreads", 1243, 0, 0, 1, "uyvy8", 3, 0, 0},
                    SetUpCase{"RgbCodedFourThreads", 1270, 320, 176, 64, "argb16", 4, 0, 0},
                    SetUpCase{"ThinRasterFourThreads", 1259, 0, 0, 64, "uyvy8", 4, 0, 0},
                    SetUpCase{"TallerPictureThreeThreads", 1273, 320, 272, 64, "uyvy8", 3, 256, 130},
                    SetUpCase{"ShorterPictureSixThreads", 1271, 256, 144, 64, "yuv16", 6, 320, 400}),
    [](const testing::TestParamInfo<SetUpCase>& info) { return std::string(info.param.name); });

TEST(SetUpSteps, NeedASetUpEncoder) {
    vog::HDEncoder idle;
    EXPECT_EQ(idle.CreateJobStructures(), vog::kErrNoInitialization);
    EXPECT_EQ(idle.SetUpEncoder(), vog::kErrNoInitialization);
    EXPECT_EQ(idle.SetJobParameters(), vog::kErrNoInitialization);
    EXPECT_EQ(idle.LoadListManager(1), vog::kErrNoInitialization);
    idle.DeleteJobs();
    idle.DeleteJobStructures();
    idle.DeleteResources();
    EXPECT_EQ(idle.CreateListMangAndThreadForeman(), 0);
    idle.DeleteListMangAndThreadForeman();
    uint8_t byte = 0;
    EXPECT_EQ(idle.doEncoding(&byte, &byte), vog::kErrNoInitialization);
}

}  // namespace
