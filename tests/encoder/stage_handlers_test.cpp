// The stage-2 and stage-3 handlers on small hand-made fields, and the fit
// loop forced to raise levels inside a whole frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "encoder/CoderTestTables.h"
#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoder.h"
#include "encoder/MacroblockStatistics.h"
#include "encoder/RDOptController.h"
#include "encoder/RowReader.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"
#include "support/TestSupport.h"

namespace stage_handlers_test {

using vog_test::CoderTestTables;

// A field of rows x columns macroblocks with every table the two stages read.
struct SmallField {
    // Built from the profile id; the coder tables it holds give the block count per macroblock,
    // the reciprocals, the DC codes and the profile that both stage records point into.
    CoderTestTables tables;
    unsigned rows, columns, blocks;
    // Sixty-four coefficients per block, blocks per macroblock, macroblocks in row order, so
    // macroblock mb starts at mb * blocks * 64.
    std::vector<int16_t> coefs;
    // Estimates hold 11 entries per macroblock, one for each level 0 to 10; levels, chosen and
    // dcBits hold one each; stats holds 14 per macroblock.
    std::vector<uint16_t> estimates, levels, chosen, dcBits, stats;
    // last holds one byte per block; limits holds a low and a high level per macroblock, at 2 * mb
    // and 2 * mb + 1.
    std::vector<uint8_t> last, limits;
    // One flag per macroblock each, handed only to stage 3.
    std::vector<uint32_t> colour, fieldMode;

    // Stage 1's estimates land between lowPercent and highPercent of the exact counts.
    SmallField(uint32_t id, unsigned r, unsigned c, uint32_t seed, int amplitude, int lowPercent = 75,
               int highPercent = 125)
        : tables(id), rows(r), columns(c), blocks(tables.coder.blocks) {
        const size_t n = size_t(r) * c;
        // Every macroblock gets the full blocks * 64 coefficients, drawn from the seeded generator
        // so a seed always gives the same field.
        coefs.resize(n * blocks * 64);
        std::mt19937 rng(seed);
        for (size_t i = 0; i < coefs.size(); ++i) {
            // The range narrows every ten coefficient positions within a block: with amplitude
            // 3000, position 25 shifts by 2 to ±750 and position 63 by 6 to ±46; the max keeps a
            // small amplitude from reaching a span of 0.
            const int span = std::max(1, amplitude >> ((i % 64) / 10));
            coefs[i] = int16_t(std::uniform_int_distribution<int>(-span, span)(rng));
        }
        // Estimates within a quarter of the exact counts by default, as
        // stage 1 leaves them: pass 1 only has to land near the final choice.
        estimates.assign(n * 11, 0);
        // A last-coefficient byte of 63 for every block, the highest index in a 64-coefficient
        // block, so the count is not cut short.
        std::vector<uint8_t> full(blocks, 63);
        for (size_t mb = 0; mb < n; ++mb) {
            // The first macroblock of each row is counted with no neighbour, the others with the
            // macroblock to their left.
            const int16_t* previous = mb % c == 0 ? nullptr : MB(mb - 1);
            for (unsigned l = 0; l < 11; ++l) {
                const uint32_t exact = vog::CountMacroblockBits(tables.coder, MB(mb), previous, l, full.data());
                // A fresh percentage for every level, so an exact count of 400 at 75 percent
                // becomes an estimate of 300.
                const int percent = std::uniform_int_distribution<int>(lowPercent, highPercent)(rng);
                // The estimate is clamped to 65535 because the table stores 16-bit entries.
                estimates[mb * 11 + l] = uint16_t(std::min<uint32_t>(exact * percent / 100, 65535));
            }
        }
        // Levels and chosen bits start at zero; stage 2 fills them in.
        levels.assign(n, 0);
        chosen.assign(n, 0);
        // DC bits and statistics as stage 1 leaves them: the counts take the DC bits from there.
        dcBits.assign(n, 0);
        stats.assign(n * 14, 0);
        vog::RowMeasureParams measure;
        measure.blocks = blocks;
        measure.lumaReciprocals = tables.luma;
        measure.chromaReciprocals = tables.chroma;
        measure.dcCodes = tables.coder.dcCodes;
        measure.dcReach = tables.coder.dcLimit;
        // Each row is measured on its own, with its statistics at row * c * 14 and its DC bits at
        // row * c.
        for (unsigned row = 0; row < r; ++row)
            vog::MeasureMacroblockRow(MB(size_t(row) * c), c, measure, stats.data() + size_t(row) * c * 14,
                                      dcBits.data() + size_t(row) * c);
        // Stage 2 writes the last-coefficient bytes and the level limits; they start at zero.
        last.assign(n * blocks, 0);
        limits.assign(n * 2, 0);
        colour.assign(n, 0);
        fieldMode.assign(n, 0);
        for (size_t mb = 0; mb < n; ++mb) {
            // Macroblocks 0, 3, 6 and so on take the colour flag, and the field-mode flag
            // alternates from 0.
            colour[mb] = mb % 3 == 0;
            fieldMode[mb] = mb % 2;
        }
    }
    size_t Count() const { return size_t(rows) * columns; }
    const int16_t* MB(size_t mb) const { return coefs.data() + mb * blocks * 64; }

    // The record points straight into this field's vectors, so the field has to outlive every job
    // that runs on it and the vectors must not be resized in between.
    vog::__HDEncMainBodyJobStruct_t_ Stage2Record() {
        vog::__HDEncMainBodyJobStruct_t_ rec;
        rec.coefficients = coefs.data();
        rec.estimatedBits = estimates.data();
        rec.quantLevels = levels.data();
        rec.chosenBits = chosen.data();
        rec.dcBits = dcBits.data();
        rec.coefStats = stats.data();
        rec.lastCoefficient = last.data();
        rec.levelLimits = limits.data();
        return rec;
    }
    vog::__HDEncMainBodyResStruct_t_ Stage2Resources(vog::HDBitStreamGen* paired, uint32_t jobs, uint32_t target) {
        vog::__HDEncMainBodyResStruct_t_ res;
        res.mbColumns32 = columns;
        res.mbRowsPerField = uint16_t(rows);
        res.mbColumns = uint16_t(columns);
        res.targetBitsPerJob = target;
        // Truncating division: 33 macroblocks over 2 jobs gives 16 per job, while the test's
        // target rounds the same count up to 17.
        res.mbsPerJob = uint32_t(Count() / jobs);
        res.jobsPerField = jobs;
        res.pairedBitStreamGen = paired;
        res.lumaReciprocals = tables.luma;
        res.chromaReciprocals = tables.chroma;
        res.dcCodes = tables.coder.dcCodes;
        res.profile = &tables.profile;
        res.compressionType = vog::Vog_Compression_Type(tables.family);
        return res;
    }
    vog::__BitStreamGenResStruct_t_ Stage3Resources() {
        vog::__BitStreamGenResStruct_t_ res;
        res.profile = &tables.profile;
        res.mbColumns32 = columns;
        res.mbRowsPerField32 = rows;
        res.lumaReciprocals = tables.luma;
        res.chromaReciprocals = tables.chroma;
        res.dcCodes = tables.coder.dcCodes;
        res.mbRowsPerField = uint16_t(rows);
        res.mbColumns = uint16_t(columns);
        res.compressionType = vog::Vog_Compression_Type(tables.family);
        // The only resource here that comes from the tables rather than from the field's own size.
        res.interlaced = tables.interlaced;
        return res;
    }
};

struct Stage2Case {
    const char* name;
    uint32_t id;
    uint32_t jobs;
    uint32_t targetPerMB;  // bits per macroblock of the job's target
    // Expected from every job's doJob and as its job error; 0 also means the job ends kJobDone.
    int32_t status;
    // Defaults keep the estimates within a quarter of the exact counts.
    int lowPercent = 75, highPercent = 125;  // the estimates against the exact counts
};

class Stage2Jobs : public testing::TestWithParam<Stage2Case> {};

// Every job of the field leaves, for each of its macroblocks, the level the
// search chooses on exact counts of every level inside the limits it set
// (whichever of them it counted), chosen bits equal to the exact count of
// the stage-3 coder at that level, and last-coefficient bytes that bound
// every level of the limits.
TEST_P(Stage2Jobs, ChosenBitsAreExactCounts) {
    const Stage2Case sc = GetParam();
    // Three rows of 11 give 33 macroblocks; adding the id to the seed gives each profile its own
    // coefficients.
    SmallField f(sc.id, 3, 11, vog_test::TestSeed() + sc.id, 3000, sc.lowPercent, sc.highPercent);
    vog::HDBitStreamGen paired;
    // With no resources the paired handler refuses to initialise, and the next call must then
    // succeed on real ones.
    ASSERT_EQ(paired.InitBitStreamGen(nullptr, vog::kRateControlRD), vog::kErrNoInitialization);
    vog::__BitStreamGenResStruct_t_ res3 = f.Stage3Resources();
    ASSERT_EQ(paired.InitBitStreamGen(&res3, vog::kRateControlRD), 0);
    // Rounded up so the target covers a job's largest share: 33 macroblocks in 3 jobs gives 11, so
    // 700 per macroblock makes a target of 7700.
    const uint32_t perJob = uint32_t((f.Count() + sc.jobs - 1) / sc.jobs);
    vog::__HDEncMainBodyResStruct_t_ res = f.Stage2Resources(&paired, sc.jobs, sc.targetPerMB * perJob);
    vog::__HDEncMainBodyJobStruct_t_ rec = f.Stage2Record();
    // A new handler for every job, but one record for all of them, so the identifier alone decides
    // which macroblocks a job writes in the shared tables.
    for (uint32_t j = 0; j < sc.jobs; ++j) {
        vog::HDEncMainBody body;
        ASSERT_EQ(body.InitEncoderMainBody(&res, vog::kRateControlRD), 0);
        Job job;
        job.SetCodecJob(&rec);
        job.SetJobIdentifier(long(j));
        EXPECT_EQ(body.doJob(&job), sc.status) << "job " << j;
        EXPECT_EQ(job.GetJobStatus(), sc.status == 0 ? kJobDone : kJobFailed);
        EXPECT_EQ(job.GetJobError(), sc.status);
    }
    const vog::MBCoderTables& t = f.tables.coder;
    // Laid out like the estimates, 11 entries per macroblock.
    std::vector<uint16_t> exact(f.Count() * 11, 0);
    for (size_t mb = 0; mb < f.Count(); ++mb) {
        const unsigned level = f.levels[mb];
        ASSERT_LE(level, t.maxLevel) << "mb " << mb;
        // A failing case never reaches the limit and count checks below.
        if (sc.status != 0) {
            // Starved in pass 1: every macroblock at the coarsest level it may take.
            ASSERT_EQ(level, t.maxLevel) << "mb " << mb;
            continue;
        }
        // The chosen level has to lie within the limits stage 2 recorded for the macroblock.
        ASSERT_GE(level, f.limits[2 * mb]);
        ASSERT_LE(level, f.limits[2 * mb + 1]);
        const int16_t* previous = mb % f.columns == 0 ? nullptr : f.MB(mb - 1);
        for (unsigned l = 0; l <= t.maxLevel; ++l) {
            // The last-coefficient bytes let the coder find every non-zero level.
            std::vector<uint8_t> full(f.blocks, 63);
            exact[mb * 11 + l] = uint16_t(vog::CountMacroblockBits(t, f.MB(mb), previous, l, full.data()));
            // Within the limits, counting with stage 2's last-coefficient bytes must match the
            // count over all 64 positions.
            if (l >= f.limits[2 * mb] && l <= f.limits[2 * mb + 1]) {
                ASSERT_EQ(vog::CountMacroblockBits(t, f.MB(mb), previous, l, f.last.data() + mb * f.blocks),
                          exact[mb * 11 + l]);
            }
        }
        // The chosen bits are the exact count at the chosen level, not the estimate.
        ASSERT_EQ(f.chosen[mb], exact[mb * 11 + level]) << "mb " << mb;
        // Stage 2 leaves the estimate at the chosen level equal to the exact count, so this entry
        // no longer holds the value drawn in the constructor.
        ASSERT_EQ(f.estimates[mb * 11 + level], exact[mb * 11 + level]) << "mb " << mb;
    }
    if (sc.status != 0) return;
    // The search itself on every exact count, within the same limits.
    std::vector<uint16_t> levels(f.Count(), 0), bits(f.Count(), 0);
    // The search is run again per job on the exact table with the same target, unit size and
    // limits; it must choose exactly what the handlers chose.
    for (uint32_t j = 0; j < sc.jobs; ++j) {
        vog::RDOptController search;
        search.SetLevelCeiling(t.maxLevel);
        search.InitRateControl(f.columns, uint16_t(f.rows), uint16_t(f.columns));
        search.SetTargetBitRate(res.targetBitsPerJob);
        search.SetCodingUnitSize(res.mbsPerJob);
        ASSERT_EQ(search.SetQuantLevels(vog::kQuantLevels, vog::QuantLevels), 0);
        ASSERT_EQ(search.AssignBitCosts(exact.data(), sc.jobs), 0);
        ASSERT_EQ(search.SetDistortionType(vog::RDOPT_DISTORTION_FIXED), 0);
        ASSERT_EQ(search.AssignQLevelLimits(f.limits.data()), 0);
        // The job index picks the macroblocks, as the identifier did for doJob.
        ASSERT_EQ(search.DoRateControl(levels.data(), bits.data(), false, long(j), 0, 0), 0) << "job " << j;
    }
    EXPECT_TRUE(levels == f.levels);
    EXPECT_TRUE(bits == f.chosen);
}

// Estimates at 70 to 80 percent of the exact counts leave pass 1 at level 0
// where the exact counts do not fit there; at 105 to 125 percent on a
// roomy target the jobs fit at their lowest levels.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stage2Jobs,
    testing::Values(Stage2Case{"Id1237OneJob", 1237, 1, 900, 0}, Stage2Case{"Id1237ThreeJobs", 1237, 3, 700, 0},
                    Stage2Case{"Id1256FourJobs", 1256, 4, 2000, 0}, Stage2Case{"Id1241TwoJobs", 1241, 2, 1200, 0},
                    Stage2Case{"Id1237UnderestimatedAtLevel0", 1237, 3, 8600, 0, 70, 80},
                    Stage2Case{"Id1256RoomyTarget", 1256, 2, 20000, 0, 105, 125},
                    Stage2Case{"Id1260StarvedStaysBelow10", 1260, 2, 1, vog::kErrBitCostComputation},
                    Stage2Case{"Id1259Starved", 1259, 1, 1, vog::kErrBitCostComputation}),
    [](const testing::TestParamInfo<Stage2Case>& info) { return std::string(info.param.name); });

TEST(Stage2Handler, RefusesWhatItCannotRun) {
    SmallField f(1237, 1, 4, 1, 100);
    vog::HDEncMainBody body;
    // A null paired generator: the handler cannot be initialised for RD control.
    vog::__HDEncMainBodyResStruct_t_ res = f.Stage2Resources(nullptr, 1, 1000);
    EXPECT_EQ(body.InitEncoderMainBody(&res, vog::kRateControlRD), vog::kErrNoInitialization);  // no paired handler
    // A null job is answered with kErrFile.
    EXPECT_EQ(body.doJob(nullptr), vog::kErrFile);
    vog::HDBitStreamGen paired;
    res.pairedBitStreamGen = &paired;
    // The model controller is accepted as well; the next init switches back to RD control.
    EXPECT_EQ(body.InitEncoderMainBody(&res, vog::kRateControlModel), 0);  // the model controller
    ASSERT_EQ(body.InitEncoderMainBody(&res, vog::kRateControlRD), 0);
    Job noRecord;
    // A job without a record fails and is marked kJobFailed.
    EXPECT_EQ(body.doJob(&noRecord), vog::kErrNoInitialization);
    EXPECT_EQ(noRecord.GetJobStatus(), kJobFailed);
    vog::__HDEncMainBodyJobStruct_t_ rec = f.Stage2Record();
    // All other tables are present; only the level limits are missing.
    rec.levelLimits = nullptr;
    Job missingTable;
    missingTable.SetCodecJob(&rec);
    EXPECT_EQ(body.doJob(&missingTable), vog::kErrNoInitialization);
    // With one job per field, mbsPerJob is 4 and covers all four macroblocks, so identifier 1
    // starts past the table.
    Job outsideTable;  // job 1 of a field shared by one job
    vog::__HDEncMainBodyJobStruct_t_ good = f.Stage2Record();
    outsideTable.SetCodecJob(&good);
    outsideTable.SetJobIdentifier(1);
    EXPECT_EQ(body.doJob(&outsideTable), vog::kErrNoInitialization);
}

// Stage 3 codes a row into its room exactly when the room holds it, and
// refuses it (-17) without a byte beyond the room when it does not.
TEST(Stage3Handler, RowsKeepToTheirRooms) {
    // Two rows of five, so the second row's room can be cut short alone.
    SmallField f(1256, 2, 5, vog_test::TestSeed(), 2500);
    const vog::MBCoderTables& t = f.tables.coder;
    std::vector<uint32_t> rowBytes;
    for (unsigned r = 0; r < f.rows; ++r) {
        uint64_t bits = 0;
        for (unsigned c = 0; c < f.columns; ++c) {
            const size_t mb = size_t(r) * f.columns + c;
            // Levels cycle 0, 1, 2, 3 through the macroblocks.
            f.levels[mb] = uint16_t(mb % 4);
            std::fill(f.last.begin() + mb * f.blocks, f.last.begin() + (mb + 1) * f.blocks, 63);
            // Each macroblock adds 12 bits to its counted coefficients, the same 12 given to the
            // row reader below.
            bits += 12 + vog::CountMacroblockBits(t, f.MB(mb), c == 0 ? nullptr : f.MB(mb - 1), f.levels[mb],
                                                  f.last.data() + mb * f.blocks);
        }
        // Rounded up to whole 32-bit words, in bytes: 1000 bits become 32 words, or 128 bytes.
        rowBytes.push_back(uint32_t((bits + 31) / 32 * 4));
    }
    struct Case {
        const char* name;
        int shortBy;  // bytes taken from the second row's room
        int32_t status;
    };
    // The last case moves the second row's end 4 bytes before its own start.
    const Case cases[] = {{"exact rooms", 0, 0}, {"one word short", 4, vog::kErrEncodeBufferOverflow},
                          {"room before the row", int(rowBytes[1]) + 4, vog::kErrEncodeBufferOverflow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vog::HDBitStreamGen gen;
        vog::__BitStreamGenResStruct_t_ res = f.Stage3Resources();
        ASSERT_EQ(gen.InitBitStreamGen(&res, vog::kRateControlRD), 0);
        const uint32_t total = rowBytes[0] + rowBytes[1];
        // 32 spare bytes past the rooms, all 0xEE, show any write beyond them.
        vog_test::GuardedBuffer<uint8_t> out(total + 32, 0xEE);
        std::vector<uint32_t> offsets = {0, rowBytes[0]};
        // Only the second row's end changes; the first row keeps its exact room.
        std::vector<uint32_t> ends = {rowBytes[0], uint32_t(int(total) - c.shortBy)};
        vog::__BitStreamGenJobStruct_t_ rec;
        rec.coefficients = f.coefs.data();
        rec.dataStart = out.data();
        rec.quantLevels = f.levels.data();
        rec.lastCoefficient = f.last.data();
        rec.rowOffsets = offsets.data();
        rec.rowEnds = ends.data();
        rec.rows = 2;
        rec.colourTransformFlags = f.colour.data();
        rec.fieldModeFlags = f.fieldMode.data();
        Job job;
        job.SetCodecJob(&rec);
        EXPECT_EQ(gen.doJob(&job), c.status);
        EXPECT_EQ(job.GetJobError(), c.status);
        EXPECT_EQ(job.GetJobStatus(), c.status == 0 ? kJobDone : kJobFailed);
        // On failure nothing may be written past the first row's room or the shortened end,
        // whichever is later: rooms of 128 and 120 bytes short by 4 allow 244 bytes, and the last
        // case allows 128.
        const size_t limit = c.status == 0 ? total : std::max<int>(int(rowBytes[0]), int(total) - c.shortBy);
        for (size_t i = limit; i < total + 32; ++i) ASSERT_EQ(out[i], 0xEE) << "byte " << i << " beyond the room";
        EXPECT_TRUE(out.GuardsIntact());
        if (c.status == 0) {
            vog_test::ReadRow row;
            // Each row is read back from its own offset and every macroblock header is checked
            // against its level and colour flag.
            for (unsigned r = 0; r < 2; ++r) {
                ASSERT_EQ(vog_test::RowReader(f.tables.profile, 12).Read(out.data() + offsets[r], rowBytes[r],
                                                                        f.columns, row),
                          0);
                for (unsigned m = 0; m < f.columns; ++m)
                    EXPECT_EQ(row.macroblocks[m].header, vog::MacroblockHeader(t, f.levels[r * f.columns + m],
                                                                               f.colour[r * f.columns + m]));
            }
        }
    }
}

TEST(Stage3Handler, RefusedJobs) {
    SmallField f(1237, 1, 3, 1, 100);
    vog::HDBitStreamGen unready;
    Job job;
    vog::__BitStreamGenJobStruct_t_ rec;
    // Only the row count is set; no table pointers are given.
    rec.rows = 1;
    job.SetCodecJob(&rec);
    // A null job is refused with kErrFile even before initialisation.
    EXPECT_EQ(unready.doJob(nullptr), vog::kErrFile);
    EXPECT_EQ(unready.doJob(&job), vog::kErrNoInitialization);
    vog::HDBitStreamGen gen;
    vog::__BitStreamGenResStruct_t_ res = f.Stage3Resources();
    ASSERT_EQ(gen.InitBitStreamGen(&res, vog::kRateControlRD), 0);
    Job noRecord;
    EXPECT_EQ(gen.doJob(&noRecord), vog::kErrNoInitialization);
    EXPECT_EQ(noRecord.GetJobStatus(), kJobFailed);
    Job missing;  // rows but no tables
    missing.SetCodecJob(&rec);
    EXPECT_EQ(gen.doJob(&missing), vog::kErrNoInitialization);
    // A record with no rows is done at once and writes nothing.
    vog::__BitStreamGenJobStruct_t_ empty;  // no rows: done, nothing written
    Job none;
    none.SetCodecJob(&empty);
    EXPECT_EQ(gen.doJob(&none), 0);
    EXPECT_EQ(none.GetJobStatus(), kJobDone);
}

// An encoder whose rate control aims past the field's room: the fit loop
// has to raise levels, and the rows must still fill exactly what it reserved.
class OverreachingEncoder : public vog::HDEncoder {
protected:
    IJobHandler* NewMainBodyHandler(const vog::__HDEncMainBodyResStruct_t_& resources, long index) override {
        vog::__HDEncMainBodyResStruct_t_ greedy = resources;
        // Widened to 64 bits before the factor of 4, then narrowed back to the field's 32 bits.
        greedy.targetBitsPerJob = uint32_t(uint64_t(resources.targetBitsPerJob) * 4);
        return HDEncoder::NewMainBodyHandler(greedy, index);
    }
};

TEST(FitLoop, RaisedLevelsAreCodedInTheirReservedRooms) {
    ASSERT_EQ(VOG_Initialize(), 0);
    for (uint32_t threads : {1u, 4u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        VOG_CompressedParams_t cp;
        // The SDK handle only supplies the initialisation record and the profile; the frame is
        // coded by the encoder below.
        ASSERT_EQ(VOG_MakeCompressedParamsHD(&cp, 1252), 0);
        VOG_UncompressedParams_t up;
        ASSERT_EQ(VOG_MakeUncompressedParams(&up, 0x1, 2, 64, 0, 0, 0), 0);
        VOG_EncodeOperationParams_t op;
        ASSERT_EQ(VOG_MakeEncodeOperationParams(&op, threads), 0);
        _VOG_Encoder* handle = nullptr;
        ASSERT_EQ(VOG_CreateEncoder(&cp, &up, &op, &handle), 0);
        // A copy of the handle's record with the loop's thread count, set up step by step on the
        // overriding encoder: initialise, row bytes, resources, then threads.
        vog::__EncoderInitialize__struct_t_ record = handle->InitRecord();
        record.threadCount = threads;
        OverreachingEncoder enc;
        ASSERT_EQ(enc.InitializeEncoder(&record), 0);
        ASSERT_EQ(enc.SetEncoderRowBytes(0), 0);
        ASSERT_EQ(enc.CreateResources(long(threads)), 0);
        ASSERT_EQ(enc.CreateThread(long(threads)), 0);

        const vog::struct_vc_id& profile = handle->Profile();
        std::vector<uint8_t> picture(size_t(1280) * 720 * 2);
        std::mt19937 rng(vog_test::TestSeed());
        // A sine wave plus noise of up to 30, clamped to 1 through 254.
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = uint8_t(std::clamp<int>(int(128 + 90 * std::sin(i * 0.013)) +
                                                     std::uniform_int_distribution<int>(-30, 30)(rng),
                                                 1, 254));
        // Filled with 0xA5 so bytes the encoder leaves alone stay visible.
        std::vector<uint8_t> frame(profile.codedFrameBytes, 0xA5);
        ASSERT_EQ(enc.doEncoding(picture.data(), frame.data()), 0);

        // 80 columns by 45 rows, 3600 macroblocks in all.
        const uint32_t columns = 80, rows = 45;
        vog_test::PictureWalk walk;
        ASSERT_TRUE(vog_test::WalkPicture(frame.data(), frame.size(), profile, rows, columns, 8, walk)) << walk.error;
        unsigned beyondExact = 0;
        for (uint32_t mb = 0; mb < rows * columns; ++mb) {
            // The bits walked out of the coded frame for each macroblock must equal what the
            // chosen-bits table reserved for it.
            ASSERT_EQ(walk.rows[mb / columns].macroblocks[mb % columns].bits, enc.ChosenBitsTable()[mb]) << "mb " << mb;
            // Stage 2 leaves chosen bits equal to the table entry of the level;
            // a raised level beyond the exact ones differs from its estimate.
            beyondExact += enc.ChosenBitsTable()[mb] != enc.EstimatedBitsTable()[mb * 11 + enc.QuantLevelTable()[mb]];
        }
        EXPECT_GT(beyondExact, 0u) << "the fit loop raised nothing beyond the exactly counted levels";
        // Each pass tears down its own threads and SDK handle before the next thread count.
        enc.DestroyThreads();
        VOG_DeleteEncoder(handle);
    }
}

}  // namespace
