// The frame encoder with stand-in rate-control and coding stages: set-up
// (job counts, row shares, tables), the input stage's measurements and the
// frame driver (headers, scan index, fit loop, padding, trailers, errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "EncoderTestRig.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "threads/CpuDetect.h"
#include "encoder/MacroblockStatistics.h"
#include "format/ByteOrder.h"
#include "format/FrameLayout.h"

namespace encoder_engine_test {

using encoder_test::PictureSpec;
using encoder_test::Rig;

// 256 / 16 = 16 macroblock columns and 128 / 16 = 8 rows give the 128 macroblocks that the
// overflow and flat-picture tests index directly (levels + 128, mbs = 16 * 8).
const PictureSpec kSmall1273{1273, 256, 128};   // 16 x 8 macroblocks, one picture
// Its 68 macroblock rows are what the forty-eight-job set-up shares out: 48 jobs over 68 rows
// leave 20 jobs with a second row.
const PictureSpec kHD1238{1238};                // 120 x 68, one picture
// Two fields per frame: JobCounts divides the stage-1 jobs between the fields, and
// ExpectFrameShape looks for two pictures, one in each half of the coded buffer.
const PictureSpec kHD1242{1242, 0, 0, 0x1, 2, 1};  // two fields of 34 rows

// One row of the job-count table: the thread count asked of SetUp, the expected job counts of
// stages 1, 2 and 3, and the jobs per field that the main body divides its bit budget by.
struct CountCase {
    const char* name;
    PictureSpec spec;
    long threads;
    long j1, j2, j3;
    uint32_t jobsPerField;
};

class JobCounts : public testing::TestWithParam<CountCase> {};

TEST_P(JobCounts, FollowTheThreadCountAndFieldCount) {
    encoder_test::InitSdk();
    const CountCase& c = GetParam();
    Rig rig;
    ASSERT_EQ(rig.SetUp(c.spec, c.threads), 0);
    const vog::HDEncoder& e = *rig.engine;
    EXPECT_EQ(e.Stage1JobCount(), c.j1);
    EXPECT_EQ(e.Stage2JobCount(), c.j2);
    EXPECT_EQ(e.Stage3JobCount(), c.j3);
    EXPECT_EQ(e.MainBodyResources().jobsPerField, c.jobsPerField);
    // The per-job target is the profile's bit budget divided, with integer truncation, by the jobs
    // per field and not by the stage-2 or stage-3 count; for TwoFieldsEightThreads that is a
    // quarter of the budget, though stage 2 runs 8 jobs.
    EXPECT_EQ(e.MainBodyResources().targetBitsPerJob, rig.sdk->Profile().bitBudget / c.jobsPerField);
    // Every field's rows are shared out exactly among its stage-1 jobs.
    const uint16_t* share = e.RowShareTable();
    // Stage-1 jobs are split evenly between fields, so j1 must be a multiple of the field count:
    // TwoFieldsFiveThreads gives 4 / 2 = 2 jobs per field, and the two share entries of each field
    // must add up to every macroblock row.
    const long perField = c.j1 / long(e.FieldsPerFrame());
    for (uint32_t f = 0; f < e.FieldsPerFrame(); ++f) {
        const long sum = std::accumulate(share + f * perField, share + (f + 1) * perField, 0L);
        EXPECT_EQ(sum, long(rig.sdk->FormatterInfo().mbRows)) << "field " << f;
    }
    // The share table is read out to 48 entries, the most jobs any case asks for; every slot past
    // the last stage-1 job must be zero, so no unused job gets rows.
    EXPECT_EQ(std::accumulate(share + c.j1, share + 48, 0L), 0);
}

// Thread count 0 is expected to behave like 1; with two fields, eight threads give 4 jobs per
// field while stages 2 and 3 keep 8, and with one picture every count follows the thread count up
// to 48.
INSTANTIATE_TEST_SUITE_P(
    Encoder, JobCounts,
    testing::Values(CountCase{"TwoFieldsOneThread", kHD1242, 1, 2, 2, 2, 1},
                    CountCase{"TwoFieldsThreeThreads", kHD1242, 3, 2, 6, 3, 3},
                    CountCase{"TwoFieldsFiveThreads", kHD1242, 5, 4, 10, 5, 5},
                    CountCase{"TwoFieldsEightThreads", kHD1242, 8, 8, 8, 8, 4},
                    CountCase{"OnePictureOneThread", kSmall1273, 1, 1, 1, 1, 1},
                    CountCase{"OnePictureEightThreads", kHD1238, 8, 8, 8, 8, 8},
                    CountCase{"OnePictureFortyEight", kHD1238, 48, 48, 48, 48, 48},
                    CountCase{"ZeroCountsAsOne", kSmall1273, 0, 1, 1, 1, 1}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// 68 rows over 48 jobs: 68 = 48 + 20, so the first 20 jobs take 2 rows and the last 28 take 1,
// giving 20 * 2 + 28 * 1 = 68; the extra rows go to the lowest-numbered jobs.
TEST(EncoderSetUp, FortyEightJobsShareSixtyEightRows) {
    encoder_test::InitSdk();
    Rig rig;
    ASSERT_EQ(rig.SetUp(kHD1238, 48), 0);
    const uint16_t* share = rig.engine->RowShareTable();
    EXPECT_EQ(std::count(share, share + 20, 2), 20);
    EXPECT_EQ(std::count(share + 20, share + 48, 1), 28);
}

// Runs for the 8-bit profile and for the profile the Rig builds from the 1271 spec, so the escape
// width bitDepth - 4 is checked at the depth each profile reports (4 extra bits at depth 8).
TEST(EncoderSetUp, BitLengthTablesAddSignAndEscapeBits) {
    encoder_test::InitSdk();
    for (const PictureSpec& spec : {kSmall1273, PictureSpec{1271, 256, 128, 0x4, 2, 64, 1, 10}}) {
        Rig rig;
        ASSERT_EQ(rig.SetUp(spec, 1), 0);
        const vog::struct_vc_id& p = rig.sdk->Profile();
        const uint8_t* ac = rig.engine->ACBitLengthTable();
        const uint32_t escape = p.bitDepth - 4u;
        // Only the low byte of each code is read as its length. Entry 0 scales that length by 8;
        // then come four runs of 64, each one bit longer for the sign: plain levels, escaped
        // levels, levels with a run, escaped levels with a run.
        EXPECT_EQ(ac[0], uint8_t((p.levelCodes[0] & 0xFF) * 8));
        for (int i = 1; i <= 64; ++i) {
            EXPECT_EQ(ac[i], uint8_t((p.levelCodes[i] & 0xFF) + 1)) << i;
            EXPECT_EQ(ac[64 + i], uint8_t((p.levelCodes[64 + i] & 0xFF) + 1 + escape)) << i;
            EXPECT_EQ(ac[128 + i], uint8_t((p.levelCodesWithRun[i - 1] & 0xFF) + 1)) << i;
            EXPECT_EQ(ac[192 + i], uint8_t((p.levelCodesWithRun[63 + i] & 0xFF) + 1 + escape)) << i;
        }
        // The reciprocal table holds 128 entries per quantization level, 64 for luma and then 64
        // for chroma, and must start on a 16-byte boundary.
        const uint16_t* q = rig.engine->QuantReciprocalTable();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
        // At depth 8 the reciprocals are shifted right by 2 before the division, at depth 10 by 0;
        // adding s / 2 rounds the division by the level's scale to the nearest integer.
        const uint32_t shift = 10 - p.bitDepth;
        for (int r : {0, 8, 15}) {
            // Only levels 0, 8 and 15 and coefficients 0, 1 and 63 are sampled: the ends and a
            // middle of each range.
            const uint32_t s = vog::Quant_Levels_RD[r];
            for (int j : {0, 1, 63}) {
                EXPECT_EQ(q[128 * r + j], uint16_t(((rig.sdk->LumaReciprocals()[j] >> shift) + s / 2) / s));
                EXPECT_EQ(q[128 * r + 64 + j], uint16_t(((rig.sdk->ChromaReciprocals()[j] >> shift) + s / 2) / s));
            }
        }
    }
}

// A frame through the driver with stand-in stages; returns the status.
struct DrivenFrame {
    // The constructor sets up, packs and encodes, so each test only reads status, source and coded
    // afterwards; the Rig stays a member because ExpectFrameShape reads its profile.
    Rig rig;
    std::vector<uint8_t> source, coded;
    int32_t status = 0;
    DrivenFrame(const PictureSpec& spec, long threads, int level, vogpic::Layout layout, uint32_t seed = 3) {
        EXPECT_EQ(rig.SetUp(spec, threads, level), 0);
        source.assign(rig.sourceBytes, 0);
        const uint32_t lines = rig.sdk->FormatterInfo().lines;
        vogpic::Pack(layout, rig.sdk->FormatterInfo().width, lines, rig.rowBytes, source.data(), seed);
        // The frame and 64 bytes past it are filled with 0xEE, so ExpectFrameShape can tell bytes
        // the encoder wrote from bytes it left alone.
        coded.assign(rig.codedBytes + 64, 0xEE);
        status = rig.engine->doEncoding(source.data(), coded.data());
    }
};

void ExpectFrameShape(const DrivenFrame& f) {
    const vog::struct_vc_id& p = f.rig.sdk->Profile();
    const uint32_t pictures = vog::FramePictureCount(p);
    const uint32_t area = vog::FramePictureBytes(p);
    const uint32_t h = vog::PictureHeaderBytes(p.height);
    const uint32_t rows = f.rig.sdk->FormatterInfo().mbRows;
    for (uint32_t k = 0; k < pictures; ++k) {
        // A two-picture frame puts its second picture at half of codedFrameBytes; for one picture
        // only k = 0 is read.
        const uint8_t* pic = f.coded.data() + size_t(k) * (p.codedFrameBytes / 2);
        EXPECT_EQ(vog::LoadBE32(pic + area - 4), vog::Picture_Trailer_Encode) << "picture " << k;
        // Byte 5 of the header numbers the pictures: 1 for a single picture, 2 and 3 for the two
        // fields.
        EXPECT_EQ(pic[5], pictures == 1 ? 1 : 2 + k);
        uint32_t previous = 0;
        // The scan index holds one big-endian 32-bit offset per macroblock row; offsets start at
        // 0, stay 4-byte aligned and never decrease.
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t offset = vog::LoadBE32(pic + vog::hdr::kScanIndex + 4 * r);
            EXPECT_EQ(offset % 4, 0u);
            if (r == 0) {
                EXPECT_EQ(offset, 0u);
            }
            EXPECT_GE(offset, previous);
            previous = offset;
        }
        // The rows' room is filled by the stand-in, then zeros up to the trailer.
        size_t end = area - 4;
        while (end > h && pic[end - 1] == 0) --end;
        // Trailing zeros are trimmed back from the trailer, so what is left must reach past the
        // last row's start offset: the last row wrote at least one byte.
        EXPECT_GT(end, size_t(h + previous));
        // Every byte between header and padding must carry 0xAB; a zero inside the rows, or a byte
        // left at 0xEE, fails here.
        for (size_t i = h; i < end; ++i) ASSERT_EQ(pic[i], 0xAB) << "picture " << k << " byte " << i;
    }
    // Bytes past codedFrameBytes must still hold 0xEE: the driver writes the frame size and no
    // more.
    for (size_t i = p.codedFrameBytes; i < f.coded.size(); ++i) ASSERT_EQ(f.coded[i], 0xEE) << "past the frame";
}

TEST(EncoderDriver, FrameFillsThePictureAreasExactly) {
    encoder_test::InitSdk();
    // One thread and three threads must give the same frame shape at starting level 4.
    for (long threads : {1L, 3L}) {
        DrivenFrame f(kSmall1273, threads, 4, vogpic::Layout::YCbCr8_CbY0CrY1);
        ASSERT_EQ(f.status, 0) << threads;
        ExpectFrameShape(f);
    }
}

TEST(EncoderDriver, TwoFieldFrameWritesBothPictures) {
    encoder_test::InitSdk();
    DrivenFrame f(kHD1242, 2, 3, vogpic::Layout::YCbCr8_CbY0CrY1);
    ASSERT_EQ(f.status, 0);
    ExpectFrameShape(f);
}

TEST(EncoderDriver, FitLoopRaisesLevelsUntilTheFieldFits) {
    encoder_test::InitSdk();
    // Level 0 everywhere cannot fit a noisy picture.
    DrivenFrame f(kSmall1273, 2, 0, vogpic::Layout::YCbCr8_CbY0CrY1);
    ASSERT_EQ(f.status, 0);
    ExpectFrameShape(f);
    const vog::HDEncoder& e = *f.rig.engine;
    // Levels and chosen bits are read for the first field only: mbRowsPerField rows of mbColumns
    // macroblocks.
    const uint32_t mbs = uint32_t(e.InputResources().mbRowsPerField) * e.InputResources().mbColumns;
    const uint16_t* levels = e.QuantLevelTable();
    EXPECT_GT(*std::max_element(levels, levels + mbs), 0) << "some macroblock had to be raised";
    uint64_t bytes = 0;
    for (uint32_t r = 0; r < e.InputResources().mbRowsPerField; ++r) {
        uint64_t bits = 0;
        for (uint32_t c = 0; c < e.InputResources().mbColumns; ++c)
            bits += e.ChosenBitsTable()[r * e.InputResources().mbColumns + c] + 12;
        // Each row costs its chosen bits plus 12 per macroblock, rounded up to whole 32-bit words:
        // 100 bits give (100 + 31) / 32 * 4 = 16 bytes.
        bytes += (bits + 31) / 32 * 4;
    }
    // Header, rows and the 4-byte trailer together must fit in codedBytes; 128 is the picture
    // height passed to the header size.
    EXPECT_LE(bytes + vog::PictureHeaderBytes(128) + 4, f.rig.codedBytes) << "the trailer keeps its 4 bytes";
}

TEST(EncoderDriver, FieldThatCannotFitAtTheCoarsestLevelOverflows) {
    encoder_test::InitSdk();
    for (int level : {10, 7}) {
        Rig rig;
        // Every macroblock reports 2000 bits whatever its level, so raising levels never makes the
        // field fit.
        rig.engine->forcedBits = 2000;  // 128 macroblocks x 2000 bits: far beyond the frame at any level
        ASSERT_EQ(rig.SetUp(kSmall1273, 1, level), 0);
        std::vector<uint8_t> source(rig.sourceBytes, 128), coded(rig.codedBytes, 0);
        EXPECT_EQ(rig.engine->doEncoding(source.data(), coded.data()), vog::kErrEncodeBufferOverflow) << level;
        const uint16_t* levels = rig.engine->QuantLevelTable();
        // Whether it starts at 10 or at 7, the loop must have raised every macroblock to at least
        // level 10 before giving up with an overflow.
        EXPECT_EQ(*std::min_element(levels, levels + 128), 10) << "raised to the coarsest level first";
    }
}

// The one-picture interlaced thin raster stores its scale in 10 bits: its
// coarsest level is 9, and the fit loop never goes past it.
TEST(EncoderDriver, ScaleLimitedProfileStopsRaisingAtLevelNine) {
    encoder_test::InitSdk();
    Rig rig;
    rig.engine->forcedBits = 2000;
    // Starts at level 8 with 4 threads; every macroblock must end at exactly 9, neither left below
    // it nor raised past it.
    ASSERT_EQ(rig.SetUp(PictureSpec{1260, 0, 0, 0x1, 2, 1}, 4, 8), 0);
    std::vector<uint8_t> source(rig.sourceBytes, 128), coded(rig.codedBytes, 0);
    const int32_t status = rig.engine->doEncoding(source.data(), coded.data());
    // A build without a resampler answers no-initialization for this profile, and the test is then
    // skipped instead of failed.
    if (status == vog::kErrNoInitialization) GTEST_SKIP() << "no resampler in this build";
    EXPECT_EQ(status, vog::kErrEncodeBufferOverflow);
    const uint32_t mbs = uint32_t(rig.sdk->FormatterInfo().mbRows) * rig.sdk->FormatterInfo().mbColumns;
    const uint16_t* levels = rig.engine->QuantLevelTable();
    EXPECT_EQ(*std::max_element(levels, levels + mbs), 9);
    EXPECT_EQ(*std::min_element(levels, levels + mbs), 9);
}

// Threads take jobs out of order and a failure stops the run, so which of
// the failing jobs ran varies; the lowest-numbered one that did is the result.
TEST(EncoderDriver, FirstFailingJobOfAStageIsTheResult) {
    encoder_test::InitSdk();
    // Five runs give the threads several chances to reach the failing jobs in different orders.
    for (int run = 0; run < 5; ++run) {
        Rig rig;
        // failCode is the code of failingJob, and each later job fails with one less, so the
        // status tells which job's failure was kept.
        rig.engine->failingJob = 3;  // jobs 3, 4, ... fail with -30, -31, ...
        rig.engine->failCode = -30;
        ASSERT_EQ(rig.SetUp(kHD1238, 6, 2), 0);
        std::vector<uint8_t> source(rig.sourceBytes, 128), coded(rig.codedBytes, 0);
        const int32_t status = rig.engine->doEncoding(source.data(), coded.data());
        // lowestFailedJob is read after doEncoding returns; if job 5 was the lowest to fail, the
        // status must be -30 - 2 = -32.
        const long lowest = rig.engine->lowestFailedJob.load();
        ASSERT_GE(lowest, 3) << "run " << run;
        EXPECT_EQ(status, -30 - int32_t(lowest - 3)) << "run " << run;
    }
}

TEST(EncoderSetUp, SetUpFailingHalfWayLeavesNoJobToRun) {
    encoder_test::InitSdk();
    Rig rig;
    ASSERT_EQ(rig.SetUp(kSmall1273, 2, 3), 0);
    // Refusing stage 2 makes the next CreateResources fail after stage 1 could have been built;
    // the stage-1 job count must drop back to 0 instead of keeping jobs with no later stages.
    rig.engine->refuseStage2 = true;
    EXPECT_EQ(rig.engine->CreateResources(3), vog::kErrMemoryAllocation);
    EXPECT_EQ(rig.engine->Stage1JobCount(), 0);
    std::vector<uint8_t> source(rig.sourceBytes, 128), coded(rig.codedBytes, 0x5A);
    // An engine left without jobs refuses the frame and writes nothing: the 0x5A fill stays.
    EXPECT_EQ(rig.engine->doEncoding(source.data(), coded.data()), vog::kErrNoInitialization);
    EXPECT_EQ(coded[0], 0x5A);
    rig.engine->refuseStage2 = false;
    // Once stage 2 is allowed again, the same engine sets up and encodes, so a failed set-up
    // leaves nothing that blocks a retry.
    ASSERT_EQ(rig.engine->CreateResources(3), 0);
    EXPECT_EQ(rig.engine->doEncoding(source.data(), coded.data()), 0);
}

TEST(EncoderDriver, RefusesWithoutSetUpOrBuffers) {
    vog::HDEncoder idle;
    uint8_t byte = 0;
    // An engine never set up answers no-initialization before it looks at the one-byte buffers.
    EXPECT_EQ(idle.doEncoding(&byte, &byte), vog::kErrNoInitialization);
    encoder_test::InitSdk();
    Rig rig;
    ASSERT_EQ(rig.SetUp(kSmall1273, 1), 0);
    // After set-up, a null source is answered with the allocation code.
    EXPECT_EQ(rig.engine->doEncoding(nullptr, &byte), vog::kErrMemoryAllocation);
}

TEST(EncoderInputStage, FlatPictureCostsOnlyEndOfBlockAndDC) {
    encoder_test::InitSdk();
    Rig rig;
    ASSERT_EQ(rig.SetUp(kSmall1273, 2, 5), 0);
    std::vector<uint8_t> source(rig.sourceBytes), coded(rig.codedBytes);
    // Even bytes 128, odd bytes 90: every chroma and luma sample is constant, so each 8x8 block
    // transforms to a DC term alone.
    for (size_t i = 0; i < source.size(); i += 2) source[i] = 128, source[i + 1] = 90;  // Cb/Cr 128, Y 90
    ASSERT_EQ(rig.engine->doEncoding(source.data(), coded.data()), 0);
    const vog::HDEncoder& e = *rig.engine;
    const uint32_t mbs = 16 * 8;
    const uint16_t* est = e.EstimatedBitsTable();
    for (uint32_t m = 0; m < mbs; ++m) {
        // The estimate table keeps 11 entries per macroblock, one per level; with no AC terms,
        // quantization changes nothing, so every level costs what level 0 does.
        for (int l = 1; l < vog::kQuantLevels; ++l) ASSERT_EQ(est[m * 11 + l], est[m * 11]) << m;
        // No AC coefficient: the coefficient buffer holds only DC terms.
        const short* c = e.CoefficientBuffer() + size_t(m) * 512;
        // 512 shorts per macroblock are 8 blocks of 64; index 0 of each block is the DC term and
        // is not checked.
        for (int b = 0; b < 8; ++b)
            for (int i = 1; i < 64; ++i) ASSERT_EQ(c[64 * b + i], 0) << m << " " << b << " " << i;
    }
    // The whole estimate is the end-of-block length from entry 0 of the AC table plus that
    // macroblock's DC bits.
    for (uint32_t m = 0; m < mbs; ++m)
        ASSERT_EQ(est[m * 11], e.ACBitLengthTable()[0] + e.DCBitsTable()[m]) << m;
    // Row starts code their DC against 0, the rest of a flat row against the same value.
    EXPECT_GT(e.DCBitsTable()[0], e.DCBitsTable()[1]);
    // Macroblocks 1 and 15 are the second and last of the first 16-wide row; both code their DC
    // against an equal neighbour.
    EXPECT_EQ(e.DCBitsTable()[1], e.DCBitsTable()[15]);
}

std::string JobText(const Job& job) {
    char text[kJobErrorTextSize];
    // The text is copied into a kJobErrorTextSize buffer and returned as a string for comparison.
    job.GetJobErrorString(text, sizeof text);
    return text;
}

TEST(EncoderInputStage, HandlerWithoutItsObjectsRefusesEveryJob) {
    encoder_test::InitSdk();
    Rig rig;
    ASSERT_EQ(rig.SetUp(kSmall1273, 1), 0);
    // A local copy of the engine's input record, which each handler here is initialized with.
    vog::__InputFormattingFDCT_Res__struct_t_ res = rig.engine->InputResources();
    struct Made {
        const char* why;
        DF_ComponentType_t type;
        uint32_t caps;
    };
    for (const Made& m : {Made{"no formatter for the layout", DF_ComponentType_t(0), vog::get_cpu_capabilities()},
                          Made{"no transform without SIMD", DF_COMPONENT_8BIT, 0u}}) {
        // The override is made before the handler, so the handler is built under it, and it ends
        // with each loop pass.
        vog::ScopedCapabilityOverride caps(m.caps);
        vog::InputFormatAndFDCTRes handler(m.type, DF_COLORSPACE_YCBCR_709, 0, 8, false, vog::kCompressionStandard,
                                           vog::kSourceProgressive, 256, 128, vog::GetSimdLevel());
        handler.Initialize(&res, vog::kRateControlRD);
        EXPECT_FALSE(handler.Ready()) << m.why;
        vog::__InputFormattingFDCT_Job__struct_t_ record;
        Job job;
        job.SetCodecJob(&record);
        // PrepareJob on a handler that is not ready leaves the job Ready but fills its error text;
        // only doJob marks it failed and records the code.
        EXPECT_EQ(handler.PrepareJob(&job), vog::kErrNoInitialization) << m.why;
        EXPECT_EQ(job.GetJobStatus(), kJobReady);
        EXPECT_EQ(JobText(job), "VIDAVAD ERROR No Initialization");
        EXPECT_EQ(handler.doJob(&job), vog::kErrNoInitialization);
        EXPECT_EQ(job.GetJobStatus(), kJobFailed);
        EXPECT_EQ(job.GetJobError(), vog::kErrNoInitialization);
    }
}

TEST(EncoderInputStage, JobsWithoutRecordOrRowsAndHandlersWithoutJob) {
    encoder_test::InitSdk();
    Rig rig;
    ASSERT_EQ(rig.SetUp(kSmall1273, 1), 0);
    vog::__InputFormattingFDCT_Res__struct_t_ res = rig.engine->InputResources();
    vog::InputFormatAndFDCTRes handler(DF_COMPONENT_8BIT, DF_COLORSPACE_YCBCR_709, 0, 8, false,
                                       vog::kCompressionStandard, vog::kSourceProgressive, 256, 128,
                                       vog::GetSimdLevel());
    handler.Initialize(&res, vog::kRateControlRD);
    ASSERT_TRUE(handler.Ready());
    // A null job is answered with the file code, distinct from the codes for a job without a
    // record.
    EXPECT_EQ(handler.doJob(nullptr), vog::kErrFile);

    Job bare;
    // A Job with no codec record set: PrepareJob reports allocation, and doJob then fails it with
    // no-initialization.
    EXPECT_EQ(handler.PrepareJob(&bare), vog::kErrMemoryAllocation);
    EXPECT_EQ(JobText(bare), "VIDAVAD ERROR in Memory Allocation");
    EXPECT_EQ(handler.doJob(&bare), vog::kErrNoInitialization);
    EXPECT_EQ(bare.GetJobStatus(), kJobFailed);

    vog::__InputFormattingFDCT_Job__struct_t_ empty;  // no rows: nothing is read or written
    Job job;
    job.SetCodecJob(&empty);
    ASSERT_EQ(handler.PrepareJob(&job), 0);
    EXPECT_EQ(handler.doJob(&job), 0);
    // Success sets the status to Done and the success text.
    EXPECT_EQ(job.GetJobStatus(), kJobDone);
    EXPECT_EQ(JobText(job), "VIDAVAD SUCCESSFUL");
}

}  // namespace
