// The model rate-control path on small fields: the single-macroblock coder
// read back by the row reader, the exact counter, the scale rules, the model
// estimation and statistics on hand-made macroblocks, and whole fields run
// through stage 2 and stage 3 at rate-control type 0, which must fit their
// field and read back as coded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "encoder/CoderTestTables.h"
#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/ModelMBCoder.h"
#include "encoder/RowReader.h"
#include "sdk/types/VOG_Status.h"
#include "support/TestSupport.h"
#include "threads/Job.h"
#include "transform/ZigZagTables.h"

namespace model_path_test {

using vog_test::CoderTestTables;

constexpr size_t kMBShorts = 512;
constexpr uint32_t kGuard = 64;

// Level of |c| at scale Q, from the reciprocal weight m, as the model path
// defines it; computed here without any 16-bit intermediate.
uint32_t ModelLevel(int c, uint32_t m, unsigned depth, uint32_t q) {
    const unsigned shift = 10 - depth;
    const uint64_t t = ((m >> shift) + q / 2) / q;
    const uint64_t v = ((uint64_t(std::abs(c)) << shift) * t) >> 16;
    return uint32_t(std::min<uint64_t>(v, 32767));
}

// A field of rows x columns 4:2:2 macroblocks with every model table, on a
// copy of a profile whose field is `fieldBytes` long.
struct ModelField {
    CoderTestTables tables;
    unsigned rows, columns;
    std::vector<int16_t> coefs;
    std::vector<uint16_t> scale1, copy, used;
    std::vector<int32_t> peak, dc, written;
    std::vector<double> rHat, qHat, intercept, slope;
    std::vector<float> saturation;
    std::vector<uint8_t> flat;
    vog::__HDEncMainBodyJobStruct_t_ record;
    vog::HDBitStreamGen coder;

    ModelField(uint32_t id, unsigned r, unsigned c, uint32_t fieldBytes) : tables(id), rows(r), columns(c) {
        tables.profile.codedFrameBytes = tables.profile.onePicture == 1 ? fieldBytes : 2 * fieldBytes;
        tables.profile.bitBudget = 8 * (fieldBytes - vog::PictureHeaderBytes(tables.profile.height) - 4);
        const size_t n = Count();
        coefs.assign(n * kMBShorts, 0);
        scale1.assign(n, 0);
        copy.assign(n, 0);
        used.assign(n, 0);
        peak.assign(n, 0);
        dc.assign(n, 0);
        written.assign(n, 0);
        rHat.assign(n, 0);
        qHat.assign(n, 0);
        intercept.assign(n, 0);
        slope.assign(n, 0);
        saturation.assign(n, 0);
        flat.assign(n, 0);
        vog::ModelFieldTables t;
        t.scale1Bits = scale1.data();
        t.scale1Copy = copy.data();
        t.usedScale = used.data();
        t.peakLevel = peak.data();
        t.dcBits = dc.data();
        t.writtenBits = written.data();
        t.rHat = rHat.data();
        t.qHat = qHat.data();
        t.intercept = intercept.data();
        t.slope = slope.data();
        t.saturation = saturation.data();
        t.flat = flat.data();
        record.coefficients = coefs.data();
        vog::StoreModelTables(record, t);
    }
    size_t Count() const { return size_t(rows) * columns; }
    int16_t* MB(size_t i) { return coefs.data() + i * kMBShorts; }
    uint32_t FieldBytes() const { return vog::FramePictureBytes(tables.profile); }
    uint32_t HeaderBytes() const { return vog::PictureHeaderBytes(tables.profile.height); }
    unsigned Depth() const { return tables.profile.bitDepth; }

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
        res.interlaced = tables.interlaced;
        return res;
    }
    vog::__HDEncMainBodyResStruct_t_ Stage2Resources() {
        vog::__HDEncMainBodyResStruct_t_ res;
        res.mbColumns32 = columns;
        res.mbRowsPerField = uint16_t(rows);
        res.mbColumns = uint16_t(columns);
        res.targetBitsPerJob = tables.profile.bitBudget;
        res.mbsPerJob = uint32_t(Count());
        res.jobsPerField = 1;
        res.pairedBitStreamGen = &coder;
        res.lumaReciprocals = tables.luma;
        res.chromaReciprocals = tables.chroma;
        res.dcCodes = tables.coder.dcCodes;
        res.profile = &tables.profile;
        res.compressionType = vog::Vog_Compression_Type(tables.family);
        res.pictureWidth = columns * 16;
        res.pictureHeight = rows * 16;
        return res;
    }
    int32_t Init() {
        const vog::__BitStreamGenResStruct_t_ res = Stage3Resources();
        return coder.InitBitStreamGen(&res, vog::kRateControlModel);
    }

    // Random coefficients whose spread falls along the scan.
    void Random(uint32_t seed, int amplitude) {
        std::mt19937 rng(seed);
        for (size_t i = 0; i < coefs.size(); ++i) {
            const int span = std::max(1, amplitude >> ((i % 64) / 10));
            coefs[i] = int16_t(std::uniform_int_distribution<int>(-span, span)(rng));
        }
    }

    // Transformed macroblocks of a generated picture (gradients, a ripple,
    // a sharp edge and noise), in scan order, at the profile's bit depth.
    void Picture(uint32_t seed) {
        std::mt19937 rng(seed);
        std::normal_distribution<double> noise(0.0, 2.0);
        const double full = double(1 << Depth());
        auto sample = [&](int plane, double x, double y) {
            double v = 0.5 + 0.3 * std::sin(x * 0.21 + plane) * std::cos(y * 0.13) + 0.002 * (x - y);
            if (x > 40 && y < 20) v += 0.25;
            return std::clamp(v * full + noise(rng), 0.0, full - 1) - full / 2;
        };
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < columns; ++c) {
                int16_t* mb = MB(size_t(r) * columns + c);
                for (unsigned b = 0; b < 8; ++b) {
                    const int plane = b < 4 ? 0 : b < 6 ? 1 : 2;
                    const double x0 = plane == 0 ? 16.0 * c + 8 * (b & 1) : 8.0 * c;
                    const double y0 = 16.0 * r + (plane == 0 ? 8 * (b >> 1) : 8 * (b & 1));
                    double s[8][8];
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x) s[y][x] = sample(plane, x0 + x, y0 + y);
                    for (int v = 0; v < 8; ++v)
                        for (int u = 0; u < 8; ++u) {
                            double sum = 0;
                            for (int y = 0; y < 8; ++y)
                                for (int x = 0; x < 8; ++x)
                                    sum += s[y][x] * std::cos((2 * x + 1) * u * M_PI / 16) *
                                           std::cos((2 * y + 1) * v * M_PI / 16);
                            const double cu = u == 0 ? std::sqrt(0.125) : 0.5, cv = v == 0 ? std::sqrt(0.125) : 0.5;
                            mb[64 * b + vog::DCT_ZigZag1[8 * v + u]] = int16_t(std::lround(cu * cv * sum));
                        }
                }
            }
    }
};

// Coding order of the 4:2:2 macroblock as the reader returns its blocks.
constexpr unsigned kStoredOf[8] = {0, 1, 4, 6, 2, 3, 5, 7};

// Every read macroblock holds, for its header's scale, the model levels of
// the coefficients it was coded from, with their signs, and its DCs.
void ExpectCodedAsModel(ModelField& f, const vog_test::ReadMacroblock& read, size_t mb, int scale) {
    const int16_t* coefs = f.MB(mb);
    for (unsigned p = 0; p < 8; ++p) {
        const unsigned b = kStoredOf[p];
        const uint32_t* weights = b < 4 ? f.tables.luma : f.tables.chroma;
        ASSERT_EQ(read.dc[p], coefs[64 * b]) << "mb " << mb << " block " << b;
        for (unsigned k = 1; k < 64; ++k) {
            const int c = coefs[64 * b + k];
            // Magnitudes beyond the escape range are held at its top, as the RD path holds them.
            const int32_t level = int32_t(std::min(ModelLevel(c, weights[k], f.Depth(), uint32_t(scale)),
                                                   f.tables.coder.maxMagnitude));
            ASSERT_EQ(read.levels[p][k], c < 0 ? -level : level)
                << "mb " << mb << " block " << b << " position " << k << " scale " << scale;
        }
    }
}

TEST(ModelScaleRules, ClosestScaleAndAdjustRule) {
    struct Closest {
        double x;
        int scale;
    };
    for (const Closest& c : {Closest{0.5, 1}, Closest{1.0, 1}, Closest{1.5, 1}, Closest{1.6, 2}, Closest{9.0, 8},
                             Closest{9.1, 10}, Closest{96.0, 64}, Closest{100.0, 128}, Closest{128.0, 128},
                             Closest{200.0, 128}, Closest{-3.0, 1}, Closest{NAN, 1}})
        EXPECT_EQ(vog::FindClosestQuantLevel(c.x), c.scale) << c.x;

    // R(Q) = 1000 / Q.
    const double A = std::log(1000.0), B = -1.0;
    struct Adjust {
        double target;
        int scale;
    };
    for (const Adjust& a : {Adjust{300, 3}, Adjust{290, 4}, Adjust{1000, 1}, Adjust{5000, 1}, Adjust{10, 128},
                            Adjust{0, 128}, Adjust{-20, 128}, Adjust{500, 2}, Adjust{16, 64}, Adjust{12, 128}})
        EXPECT_EQ(vog::AdjustQHatWhileTracking(A, B, a.target), a.scale) << a.target;

    struct Index {
        int scale, index;
    };
    for (const Index& i : {Index{1, 0}, Index{3, 2}, Index{10, 8}, Index{128, 15}, Index{9, 0}, Index{0, 0},
                           Index{159, 0}, Index{160, 15}, Index{5000, 15}})
        EXPECT_EQ(vog::QScaleToIndex(i.scale), i.index) << i.scale;
}

struct CoderCase {
    const char* name;
    uint32_t id;
};

class ModelCoder : public testing::TestWithParam<CoderCase> {};

// One row per scale: the reader finds the header (scale, one-picture flag),
// the model levels and the DCs; Encode_MB's answer and the exact counter
// both equal the bits the reader consumed after the header.
TEST_P(ModelCoder, EveryScaleReadsBackAndCountsAsWritten) {
    ModelField f(GetParam().id, 1, 5, 60000);
    ASSERT_EQ(f.Init(), 0);
    f.Random(vog_test::TestSeed(), f.Depth() == 8 ? 1000 : 3000);
    // Macroblock 3 holds a magnitude of exactly 64 at scale 1 (escaped when written).
    std::fill(f.MB(3), f.MB(3) + kMBShorts, int16_t(0));
    int c64 = 1;
    while (ModelLevel(c64, f.tables.luma[5], f.Depth(), 1) < 64) ++c64;
    ASSERT_EQ(ModelLevel(c64, f.tables.luma[5], f.Depth(), 1), 64u) << "no coefficient gives 64";
    f.MB(3)[5] = int16_t(-c64);
    f.coder.SetJobStruct(&f.record);
    ASSERT_TRUE(f.coder.ModelFieldReady());
    f.coder.ComputeModelParams();  // the model DC bit table the counter reads
    const bool onePicture = f.tables.profile.onePicture == 1;
    std::vector<uint8_t> row(20000 + kGuard, 0xA5);
    vog_test::RowReader reader(f.tables.profile, 8);
    for (int scale : vog::Quant_Levels_RD) {
        std::fill(row.begin(), row.end() - kGuard, 0);
        f.coder.StartModelWriter(row.data(), row.size() - kGuard);
        int16_t predictors[3] = {0, 0, 0};
        std::vector<uint32_t> bits;
        for (size_t m = 0; m < f.columns; ++m) bits.push_back(f.coder.Encode_MB(f.MB(m), 0, scale, predictors));
        const uint32_t bytes = f.coder.FinishModelWriter();
        ASSERT_LE(bytes, row.size() - kGuard);
        vog_test::ReadRow read;
        ASSERT_EQ(reader.Read(row.data(), bytes, f.columns, read), vog_test::RowReader::kOk) << "scale " << scale;
        for (size_t m = 0; m < f.columns; ++m) {
            const auto& mb = read.macroblocks[m];
            EXPECT_EQ(mb.header, (uint32_t(scale) << 1) | (onePicture ? 1u : 0u)) << scale;
            EXPECT_EQ(mb.bits, bits[m]) << "mb " << m << " scale " << scale;
            EXPECT_EQ(f.coder.HDquantIntraBlkStats_opti(f.MB(m), uint32_t(m), scale), bits[m])
                << "mb " << m << " scale " << scale;
            EXPECT_EQ(f.scale1[m], bits[m]);  // the count is kept in the macroblock's entry
            ExpectCodedAsModel(f, mb, m, scale);
        }
        for (size_t i = row.size() - kGuard; i < row.size(); ++i) ASSERT_EQ(row[i], 0xA5);
    }
}

// A flat macroblock costs its DC codes and one end-of-block code per block,
// whatever the scale.
TEST_P(ModelCoder, FlatMacroblockCostsDCAndEndOfBlockOnly) {
    ModelField f(GetParam().id, 1, 1, 60000);
    ASSERT_EQ(f.Init(), 0);
    for (unsigned b = 0; b < 8; ++b) f.MB(0)[64 * b] = int16_t(40 * b - 100);
    f.coder.SetJobStruct(&f.record);
    f.coder.ComputeModelParams();
    const uint32_t eob = f.tables.coder.levelCodes[0] & 0xFF;
    uint32_t dcBits = 0;
    int16_t predictor[3] = {0, 0, 0};
    for (unsigned b = 0; b < 8; ++b) {
        const unsigned cls = b < 4 ? 0 : b < 6 ? 1 : 2;
        dcBits += f.tables.coder.dcCodes[f.MB(0)[64 * b] - predictor[cls]] & 0xFF;
        predictor[cls] = f.MB(0)[64 * b];
    }
    EXPECT_EQ(f.dc[0], int32_t(dcBits));
    EXPECT_EQ(f.flat[0], 1);
    EXPECT_EQ(f.slope[0], 0.0);
    EXPECT_EQ(f.qHat[0], 1.0);
    EXPECT_EQ(f.rHat[0], double(dcBits + 8 * eob));
    EXPECT_EQ(f.coder.FixedBits(), dcBits + 8 * eob);
    EXPECT_EQ(f.peak[0], 1);
    EXPECT_EQ(f.saturation[0], 3.0f);
    for (int scale : {1, 7, 128}) EXPECT_EQ(f.coder.HDquantIntraBlkStats_opti(f.MB(0), 0, scale), dcBits + 8 * eob);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ModelCoder,
                         testing::Values(CoderCase{"Id1237EightBit", 1237}, CoderCase{"Id1235TenBit", 1235},
                                         CoderCase{"Id1241TwoFields", 1241},
                                         CoderCase{"Id1271LargeWeights", 1271}),
                         [](const testing::TestParamInfo<CoderCase>& info) { return std::string(info.param.name); });

TEST(ModelEstimation, PeakTwoMacroblockPredictsItsMinimumAtScale2) {
    ModelField f(1235, 1, 2, 60000);
    ASSERT_EQ(f.Init(), 0);
    int c = 1;
    while (ModelLevel(c, f.tables.luma[1], f.Depth(), 1) < 1) ++c;
    f.MB(1)[1] = int16_t(c);  // level 1 at scale 1: peak level 2
    f.coder.SetJobStruct(&f.record);
    f.coder.ComputeModelParams();
    const uint32_t eob = f.tables.coder.levelCodes[0] & 0xFF;
    const double rMin = f.dc[1] + 8.0 * eob;
    const double r1 = f.copy[1];
    EXPECT_EQ(f.peak[1], 2);
    EXPECT_EQ(f.flat[1], 0);
    EXPECT_EQ(r1, rMin + (f.tables.coder.levelCodes[1] & 0xFF) + 1);  // one level-1 code and its sign
    EXPECT_DOUBLE_EQ(f.intercept[1], std::log(r1));
    EXPECT_NEAR(std::exp(f.intercept[1] + f.slope[1] * std::log(2.0)), rMin, 1e-4 * rMin);
    EXPECT_EQ(f.saturation[1], 5.0f);
    EXPECT_EQ(f.coder.FixedBits(), uint32_t(f.rHat[0]));  // only the flat macroblock 0
}

// 917,504 bytes in two fields, 640 header bytes, 34 rows of 120: 3,614,850
// bits; a field far below that is simple. Field budgets below the header are
// negative, never a wrapped unsigned value.
TEST(ModelEstimation, FieldBudgetIsSignedAndSimpleIsStrict) {
    ModelField big(1241, 34, 120, 917504 / 2);
    ASSERT_EQ(big.Init(), 0);
    big.coder.SetJobStruct(&big.record);
    big.coder.ComputeModelParams();
    EXPECT_EQ(big.coder.JobBitBudget(), 3614850);
    EXPECT_TRUE(big.coder.SimpleFrame());

    ModelField tiny(1237, 2, 3, 600);
    ASSERT_EQ(tiny.Init(), 0);
    tiny.coder.SetJobStruct(&tiny.record);
    tiny.coder.ComputeModelParams();
    EXPECT_EQ(tiny.coder.JobBitBudget(), 8 * (600 - 640 - 4) - 31 * 2 - 12 * 6);
    EXPECT_FALSE(tiny.coder.SimpleFrame());
}

// The scalar statistics on one luma coefficient at scale 2, by hand.
TEST(ModelStatistics, OneCoefficientByHand) {
    ModelField f(1237, 1, 1, 60000);
    ASSERT_EQ(f.Init(), 0);
    f.coder.SetJobStruct(&f.record);
    const uint32_t m = f.tables.luma[2];
    const uint32_t q = 2;
    const uint32_t t = (m + q / 2) / q;
    const int c = -int((5u << 16) / t + 1);  // level 5 at scale 2
    f.MB(0)[2] = int16_t(c);                 // luma block 0, scan position 2
    const uint32_t v = uint32_t((uint64_t(t) * uint32_t(-c)) >> 16);
    ASSERT_EQ(v, 5u);
    const int64_t w = 32 * q;
    const int64_t y = (w / 2 + int64_t(v) * w + 16) / 32;
    const uint32_t eob = f.tables.coder.levelCodes[0] & 0xFF;
    const uint32_t dcZero = f.tables.coder.dcCodes[0] & 0xFF;
    // Position 2 follows one zero: the after-run table, the sign, the run code of 1.
    const uint32_t acRun = (f.tables.coder.levelCodesWithRun[v - 1] & 0xFF) + 1 + (f.tables.coder.runCodes[1] & 0xF);
    float peak = 0;
    int dcBits = 0, eobBits = 0;
    uint64_t distortion = 0;
    int16_t preds[3] = {0, 0, 0};
    const uint32_t total = f.coder.HDquantIntraBlkStats(f.MB(0), 0, &peak, &dcBits, &eobBits, int(q), preds, &distortion);
    EXPECT_EQ(peak, float(v + 1));
    EXPECT_EQ(f.peak[0], int32_t(v + 1));
    EXPECT_EQ(distortion, uint64_t((-c - y) * (-c - y)));
    EXPECT_EQ(dcBits, int(8 * dcZero));
    EXPECT_EQ(eobBits, int(8 * eob));
    EXPECT_EQ(total, 8 * dcZero + 8 * eob + acRun);
    EXPECT_EQ(f.scale1[0], total);

    uint16_t counts[9] = {};
    f.coder.ComputeDCTStats(f.MB(0), counts);
    const uint32_t v1 = uint32_t((uint64_t(-c) * m) >> 16);
    const uint32_t thresholds[9] = {0, 1, 2, 4, 8, 16, 32, 64, 128};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(counts[i], v1 > thresholds[i] ? 1 : 0) << i;
    f.coder.ComputeDCTStats(f.MB(0), counts);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(counts[i], v1 > thresholds[i] ? 2 : 0) << i;

    EXPECT_EQ(f.coder.GetBestQscaleForMB(f.MB(0), 0, 128, 0), 128);
    EXPECT_EQ(f.coder.GetBestQscaleForMB(f.MB(0), 0, 64, 0), 128);
    EXPECT_EQ(f.coder.GetBestQscaleForMB(f.MB(0), 0, 1, 100000), 2);
}

TEST(ModelCoderSetUp, RefusesFourFourFourMacroblocks) {
    ModelField f(1256, 1, 1, 60000);
    EXPECT_EQ(f.Init(), vog::kErrNoInitialization);
    EXPECT_FALSE(f.coder.Ready());
}

// ---- Whole fields through stage 2 and stage 3 at rate-control type 0 ----

enum Content { kRandom, kPicture, kMixed, kZero };

void Fill(ModelField& f, Content content, uint32_t seed) {
    const int amplitude = f.Depth() == 8 ? 1000 : 3000;
    switch (content) {
        case kRandom: f.Random(seed, amplitude); break;
        case kPicture: f.Picture(seed); break;
        case kMixed:
            // Busy and nearly flat macroblocks side by side: two classes of planned bits.
            f.Random(seed, amplitude);
            for (size_t i = 0; i < f.Count(); i += 2)
                for (size_t k = 0; k < kMBShorts; ++k) f.MB(i)[k] = int16_t(f.MB(i)[k] / (k % 64 == 0 ? 1 : 40));
            break;
        case kZero: break;
    }
}

// Resizes the field so that its macroblock data may take `share` of the
// field's bits at scale 1 (plus row padding and macroblock headers).
void SizeField(ModelField& f, double share) {
    ASSERT_EQ(f.Init(), 0);
    f.coder.SetJobStruct(&f.record);
    f.coder.ComputeModelParams();
    uint64_t total = 0;
    for (size_t i = 0; i < f.Count(); ++i) total += f.copy[i];
    const uint32_t blocksBytes = uint32_t(double(total) * share / 8);
    const uint32_t data = blocksBytes + 4 * f.rows + uint32_t(12 * f.Count() / 8) + 4;
    const uint32_t fieldBytes = f.HeaderBytes() + 4 + data;
    f.tables.profile.codedFrameBytes = f.tables.profile.onePicture == 1 ? fieldBytes : 2 * fieldBytes;
    // As in the profiles, the picture budget leaves out headers and padding.
    f.tables.profile.bitBudget = 8 * blocksBytes;
    ASSERT_EQ(f.Init(), 0);
}

struct FieldRun {
    std::vector<uint8_t> buffer;  // the field, then a guard
    vog::__BitStreamGenJobStruct_t_ record;
    int32_t stage2 = 0, stage3 = 0;
};

void RunField(ModelField& f, FieldRun& run) {
    vog::HDEncMainBody body;
    const vog::__HDEncMainBodyResStruct_t_ res = f.Stage2Resources();
    ASSERT_EQ(body.InitEncoderMainBody(&res, vog::kRateControlModel), 0);
    Job job2;
    job2.SetCodecJob(&f.record);
    run.stage2 = body.doJob(&job2);
    if (run.stage2 != 0) return;
    run.buffer.assign(f.FieldBytes() + kGuard, 0);
    std::fill(run.buffer.end() - kGuard, run.buffer.end(), 0xA5);
    run.record.coefficients = f.coefs.data();
    run.record.dataStart = run.buffer.data();
    Job job3;
    job3.SetCodecJob(&run.record);
    run.stage3 = f.coder.doJob(&job3);
    EXPECT_EQ(job3.GetJobStatus(), run.stage3 == 0 ? kJobDone : kJobFailed);
}

// The field reads back through its scan index; every macroblock carries a
// model scale, the levels of that scale and the bits the coder reported.
void ExpectFieldReadsBack(ModelField& f, FieldRun& run) {
    for (size_t i = run.buffer.size() - kGuard; i < run.buffer.size(); ++i) ASSERT_EQ(run.buffer[i], 0xA5);
    const uint32_t fieldBytes = f.FieldBytes();
    ASSERT_LE(f.HeaderBytes() + run.record.bytesWritten + 4, fieldBytes);
    // The frame driver pads after the data: an emergency recoding may leave
    // bytes of the abandoned coding there.
    std::fill(run.buffer.begin() + f.HeaderBytes() + run.record.bytesWritten, run.buffer.begin() + fieldBytes, 0);
    uint8_t* trailer = run.buffer.data() + fieldBytes - 4;
    trailer[0] = 0x60, trailer[1] = 0x0D, trailer[2] = 0xC0, trailer[3] = 0xDE;
    vog_test::PictureWalk walk;
    ASSERT_TRUE(vog_test::WalkPicture(run.buffer.data(), fieldBytes, f.tables.profile, f.rows, f.columns, 8, walk))
        << walk.error;
    EXPECT_EQ(walk.dataBytes, run.record.bytesWritten);
    EXPECT_EQ(walk.offsets[0], 0u);
    const bool onePicture = f.tables.profile.onePicture == 1;
    for (unsigned r = 0; r < f.rows; ++r)
        for (unsigned c = 0; c < f.columns; ++c) {
            const size_t i = size_t(r) * f.columns + c;
            const auto& mb = walk.rows[r].macroblocks[c];
            const int scale = int(mb.header >> 1);
            ASSERT_EQ(mb.header & 1, onePicture ? 1u : 0u);
            ASSERT_EQ(scale, f.used[i]) << "mb " << i;
            ASSERT_EQ(vog::Quant_Levels_RD[vog::QScaleToIndex(scale)], scale) << "mb " << i;
            ASSERT_EQ(mb.bits, uint32_t(f.written[i])) << "mb " << i;
            ExpectCodedAsModel(f, mb, i, scale);
        }
}

struct FieldCase {
    const char* name;
    uint32_t id;
    unsigned rows, columns;
    Content content;
    double share;
};

class ModelFields : public testing::TestWithParam<FieldCase> {};

TEST_P(ModelFields, FitTheFieldAndReadBack) {
    const FieldCase& p = GetParam();
    ModelField f(p.id, p.rows, p.columns, 1 << 20);
    Fill(f, p.content, vog_test::TestSeed() + p.rows);
    SizeField(f, p.share);
    FieldRun run;
    RunField(f, run);
    ASSERT_EQ(run.stage2, 0);
    ASSERT_EQ(run.stage3, 0);
    ExpectFieldReadsBack(f, run);
    if (p.share > 1.0) {
        // A simple frame: every macroblock at scale 1, as planned.
        EXPECT_TRUE(f.coder.SimpleFrame());
        for (size_t i = 0; i < f.Count(); ++i) EXPECT_EQ(f.used[i], 1) << i;
    } else {
        EXPECT_FALSE(f.coder.SimpleFrame());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFields,
    testing::Values(FieldCase{"SimplePicture1235", 1235, 3, 6, kPicture, 1.5},
                    FieldCase{"SimpleZero1237", 1237, 2, 4, kZero, 1.5},
                    FieldCase{"Picture1235Half", 1235, 4, 8, kPicture, 0.5},
                    FieldCase{"Picture1237Third", 1237, 4, 8, kPicture, 0.33},
                    FieldCase{"Random1237Quarter", 1237, 3, 7, kRandom, 0.25},
                    FieldCase{"Mixed1235TwoClasses", 1235, 4, 6, kMixed, 0.4},
                    FieldCase{"Mixed1241TwoFieldsTight", 1241, 3, 6, kMixed, 0.12},
                    FieldCase{"Random1235VeryTight", 1235, 3, 5, kRandom, 0.15},
                    FieldCase{"Picture1271LargeWeights", 1271, 3, 6, kPicture, 0.3}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// The emergency pass recodes a coded field from its first row with scales
// no finer than before, into the same field.
TEST(ModelEmergency, RecodesCoarserAndStillReadsBack) {
    ModelField f(1235, 3, 6, 1 << 20);
    Fill(f, kPicture, vog_test::TestSeed());
    SizeField(f, 0.5);
    FieldRun run;
    RunField(f, run);
    ASSERT_EQ(run.stage3, 0);
    const std::vector<uint16_t> before = f.used;
    ASSERT_EQ(f.coder.EmergencyBitReduction(), 0);
    run.record.bytesWritten = f.coder.ModelDataBytes();
    ExpectFieldReadsBack(f, run);
    bool raised = false;
    for (size_t i = 0; i < f.Count(); ++i) {
        if (f.flat[i] != 0) {
            EXPECT_EQ(f.used[i], before[i]) << i;
            continue;
        }
        EXPECT_GE(vog::QScaleToIndex(f.used[i]), vog::QScaleToIndex(before[i])) << i;
        if (before[i] != 128) {
            EXPECT_GT(f.used[i], before[i]) << i;
        }
        raised = raised || f.used[i] != before[i];
    }
    EXPECT_TRUE(raised);
}

// A field too small for even the coarsest scale fails with -17 and nothing
// is written outside it.
TEST(ModelEmergency, FieldThatCannotFitFailsWithoutWritingPastIt) {
    ModelField f(1237, 3, 6, 1 << 20);
    Fill(f, kRandom, vog_test::TestSeed());
    f.tables.profile.codedFrameBytes = f.HeaderBytes() + 4 + 40;
    f.tables.profile.bitBudget = 8 * 40;
    ASSERT_EQ(f.Init(), 0);
    FieldRun run;
    RunField(f, run);
    ASSERT_EQ(run.stage2, 0);
    EXPECT_EQ(run.stage3, vog::kErrEncodeBufferOverflow);
    EXPECT_EQ(run.record.bytesWritten, 0u);
    for (size_t i = run.buffer.size() - kGuard; i < run.buffer.size(); ++i) ASSERT_EQ(run.buffer[i], 0xA5);
    for (size_t i = f.FieldBytes() - 4; i < f.FieldBytes(); ++i) EXPECT_EQ(run.buffer[i], 0) << "trailer room";
}

// A stage-3 job whose field is not the one the handler holds tables for is
// refused rather than coded with another field's plan.
TEST(ModelFieldsSetUp, StageThreeRefusesAFieldWithoutItsPlan) {
    ModelField f(1237, 2, 3, 1 << 20);
    ASSERT_EQ(f.Init(), 0);
    std::vector<uint8_t> buffer(f.FieldBytes(), 0);
    std::vector<int16_t> other(f.coefs.size(), 0);
    vog::__BitStreamGenJobStruct_t_ rec;
    rec.coefficients = other.data();
    rec.dataStart = buffer.data();
    Job job;
    job.SetCodecJob(&rec);
    EXPECT_EQ(f.coder.doJob(&job), vog::kErrNoInitialization);  // no plan at all
    f.coder.SetJobStruct(&f.record);
    EXPECT_EQ(f.coder.doJob(&job), vog::kErrNoInitialization);  // another field's plan
    EXPECT_EQ(job.GetJobStatus(), kJobFailed);
    // The rate-distortion rows entry stays closed to a model handler.
    EXPECT_EQ(f.coder.EncodeJobRows(rec), vog::kErrNoInitialization);
}

}  // namespace
