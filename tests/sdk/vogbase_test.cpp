// SDK base object: profile loading, formatter/transform/resampler
// descriptions, levels, the DC amplitude table and the SIMD routine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <random>
#include <vector>

#include "encoder/HDHighPerformanceroutines.h"
#include "sdk/codec/CompInfo.h"
#include "sdk/tables/DCAmpVal.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/codec/UncompInfo.h"
#include "sdk/VOGBase.h"
#include "sdk/types/VOG_Status.h"
#include "threads/CpuDetect.h"

namespace vog {
namespace vogbase_test {

using namespace vog;

// Bundles the public buffer inputs so a table can list one buffer in braces. The brace order
// follows these fields (type, order, flag, layout, width source, resolution), not the argument
// order Describe passes them in.
struct Buffer {
    uint32_t type;
    uint32_t publicOrder;
    uint32_t colorVolumeFlag;
    uint32_t layout;
    uint32_t widthSource;
    uint32_t resolution;
};

// EXPECT rather than ASSERT, because gtest's fatal assertions only compile in void functions. An
// id that MakeCompInfo refuses records a failure and still returns c.
CompInfo_t Profile(uint32_t id, uint32_t width = 0, uint32_t height = 0, bool twelveBit = false) {
    CompInfo_t c;
    EXPECT_TRUE(MakeCompInfo(id, width, height, twelveBit, c)) << id;
    return c;
}

// Only the description is returned; the colour volume is dropped. Like Profile, this function uses
// EXPECT so it can return a value.
UncompInfo_t Describe(const Buffer& b) {
    UncompInfo_t u;
    ColorVolume cv = 0;
    EXPECT_EQ(0, PopulateUncompInfo(&u, &cv, b.type, b.colorVolumeFlag, b.publicOrder, b.widthSource,
                                    b.resolution, b.layout));
    return u;
}

// Counts profile loads.
class CountingBase : public VOGBase {
public:
    // Counts each profile load and then defers to the base. The tests read loads to see whether
    // setup reloaded a profile or reused the stored one.
    int32_t setup_from_vcid(uint16_t id) override {
        ++loads;
        return VOGBase::setup_from_vcid(id);
    }
    int loads = 0;
};

// ------------------------------------------------------------ descriptions

struct SetupCase {
    // One row names a profile, a buffer and an operation, followed by the formatter and transform
    // values setup must derive from them.
    const char* name;
    uint32_t id, width, height;
    bool twelveBit;
    Buffer buffer;
    CodecOperation_t op;
    // Expected description.
    uint32_t samplingMode;
    uint16_t lines, formatterWidth, mbRows, mbColumns, paddingLines;
    uint8_t bitDepth;
    uint32_t onePicture, blocksPerMB, planarOutput;
    int32_t planeWidth;
};

// Short aliases keep the table's operation column narrow.
constexpr CodecOperation_t kEnc = CODEC_OP_ENCODE;
constexpr CodecOperation_t kDec = CODEC_OP_DECODE;

// clang-format off
const SetupCase kSetupCases[] = {
    // name                         id   w     h    12   type    order cv layout ws res  op    sm lines width rows cols pad depth 1p blk planar plane
    {"1080p 10-bit frame",        1235,    0,    0, false, {0x4,     2, 1,  64, 1, 1}, kDec, 1, 1080, 1920, 68, 120, 8, 10, 1,  8, 0, 1920},
    {"1080i two fields",          1242,    0,    0, false, {0x1,     1, 1,   1, 1, 1}, kEnc, 1, 1080, 1920, 34, 120, 4,  8, 0,  8, 0, 1920},
    {"thin raster resampled",     1244,    0,    0, false, {0x1,     2, 1,   1, 1, 1}, kDec, 1, 1080, 1920, 34,  90, 0, 10, 0,  8, 1, 1440},
    {"thin raster coded width",   1244,    0,    0, false, {0x1,     2, 1,   1, 4, 1}, kDec, 1, 1080, 1440, 34,  90, 4,  8, 0,  8, 0, 1440},
    {"thin raster half field",    1244,    0,    0, false, {0x1,     2, 1, 512, 1, 2}, kDec, 1,  540,  960, 34,  90, 0, 10, 0,  8, 1, 1440},
    {"RGB 4:4:4 four components", 1256,    0,    0, false, {0x4,     4, 2,  64, 1, 1}, kDec, 4, 1080, 1920, 68, 120, 8, 10, 1, 12, 0, 1920},
    {"RI 4:4:4 three components", 1270, 1000,  540, false, {0x4,  0x40, 2,  64, 1, 1}, kEnc, 2,  540, 1000, 34,  63, 4, 10, 1, 12, 0, 1000},
    {"RI 4:4:4 12-bit",           1270, 1000,  540, true,  {0x8,  0x40, 2,  64, 1, 1}, kDec, 2,  540, 1000, 34,  63, 4, 12, 1, 12, 0, 1000},
    {"1260 resampled",            1260,    0,    0, false, {0x1,     2, 1,   1, 1, 1}, kDec, 1, 1080, 1920, 68,  90, 0, 10, 1,  8, 1, 1440},
    {"720p thin quarter field",   1258,    0,    0, false, {0x1,     2, 1, 512, 1, 4}, kDec, 1,  180,  320, 45,  60, 0, 10, 1,  8, 1,  960},
    {"RI 3840x2160",              1272, 3840, 2160, false, {0x1,     1, 1,  64, 1, 1}, kEnc, 1, 2160, 3840, 135, 240, 0, 8, 1,  8, 0, 3840},
    {"720p 8-bit",                1252,    0,    0, false, {0x1,     2, 1,  64, 1, 1}, kDec, 1,  720, 1280, 45,  80, 0,  8, 1,  8, 0, 1280},
};
// clang-format on

TEST(VOGBaseSetup, DerivesFormatterAndTransformDescriptions) {
    for (const SetupCase& c : kSetupCases) {
        SCOPED_TRACE(c.name);
        const CompInfo_t profile = Profile(c.id, c.width, c.height, c.twelveBit);
        const UncompInfo_t buffer = Describe(c.buffer);
        VOGBase base;
        // Decode rows pass flag 1 and encode rows pass 0; the flag is echoed into the formatter
        // description below.
        const _zelBool flag = c.op == kDec ? 1 : 0;
        // 7680 is the row pitch and 32 the inter-field gap. The pitch lands in srcRowBytes when
        // encoding and in dstRowBytes when decoding.
        ASSERT_EQ(0, base.setup(&profile, &buffer, c.op, flag, 7680, 32));

        const FormatterInfo_t& f = base.FormatterInfo();
        EXPECT_EQ(c.samplingMode, f.samplingMode);
        EXPECT_EQ(buffer.fieldOrder, f.pictureStructure);
        EXPECT_EQ(buffer.widthSource, f.widthSource);
        EXPECT_EQ(buffer.componentOrder, f.componentOrder);
        EXPECT_EQ(c.buffer.resolution, f.resolution);
        EXPECT_EQ(c.lines, f.lines);
        EXPECT_EQ(c.formatterWidth, f.width);
        // Rows and padding follow 16-line macroblocks. 1080 lines need 68 rows, and 68 x 16 = 1088
        // gives 8 padding lines. A 540-line field needs 34 rows, or 544 lines, giving 4. For 720
        // and 2160 lines the 45 and 135 rows fit exactly. Columns are width / 16 rounded up: 1000
        // / 16 = 62.5 becomes 63.
        EXPECT_EQ(c.mbRows, f.mbRows);
        EXPECT_EQ(c.mbColumns, f.mbColumns);
        EXPECT_EQ(c.paddingLines, f.paddingLines);
        EXPECT_EQ(c.bitDepth, f.bitDepth);
        // The top clip code comes from the bit depth: 255, 1023 or 4095 for 8, 10 or 12 bits. The
        // limits alternate between this code and 0.
        const uint16_t high = uint16_t((1u << c.bitDepth) - 1);
        EXPECT_EQ(high, f.clipLimits[0]);
        EXPECT_EQ(0, f.clipLimits[1]);
        EXPECT_EQ(high, f.clipLimits[2]);
        EXPECT_EQ(0, f.clipLimits[3]);
        EXPECT_EQ(c.onePicture, f.onePicture);
        EXPECT_EQ(7u, f.blockLayoutType);
        EXPECT_EQ(buffer.colorSpace, f.colorSpace);
        EXPECT_EQ(0u, f.colorConversion);
        EXPECT_EQ(0u, f.matrixSelector);
        EXPECT_EQ(2u, f.modeWord);
        EXPECT_EQ(flag, f.flag);
        EXPECT_EQ(c.op == kEnc ? 7680u : 0u, f.srcRowBytes);
        EXPECT_EQ(c.op == kDec ? 7680u : 0u, f.dstRowBytes);
        EXPECT_EQ(32u, f.interFieldGap);
        // No set_levels call was made, so the formatter carries the construction levels.
        EXPECT_EQ(16, f.blackLevel);
        EXPECT_EQ(235, f.whiteLevel);
        EXPECT_EQ(112, f.chromaExcursion);
        // Reports 12-bit when the formatter depth is 12 or when the profile was built with
        // twelveBit set.
        EXPECT_EQ(c.bitDepth == 12 || (c.twelveBit), base.TwelveBit());

        const DCTInfo_t& d = base.DCTInfo();
        EXPECT_EQ(1, d.scanOrder);
        EXPECT_EQ(1, d.secondFlag);
        EXPECT_EQ(buffer.fieldOrder, d.fieldLayout);
        EXPECT_EQ(c.buffer.resolution, d.resolution);
        EXPECT_EQ(c.onePicture, d.onePicture);
        // In this table planarOutput is 1 exactly in the rows where planeWidth differs from the
        // formatter width, which are the resampled thin-raster rows.
        EXPECT_EQ(c.planarOutput, d.planarOutput);
        EXPECT_EQ(16u, d.linesPerMB);
        // planeWidth is the coded width, 1440 for the thin-raster ids, even when the formatter
        // works at 1920.
        EXPECT_EQ(c.planeWidth, d.planeWidth);
        EXPECT_EQ(0u, d.weightMode);
        EXPECT_EQ(nullptr, d.lumaWeights);
        EXPECT_EQ(nullptr, d.chromaWeights);
        EXPECT_EQ(c.blocksPerMB, d.blocksPerMB);
        EXPECT_EQ(0u, d.mismatchControl);
        EXPECT_EQ(0u, d.coefficientOrder);
        EXPECT_EQ(1u, d.coefficientClamp);
        EXPECT_EQ(0u, d.signedOutput);
        EXPECT_EQ(0u, d.inputOrder);
    }
}

// The buffer is rewritten after Describe so spaces that order 2 does not produce can be tried.
// Only space 4 turns colorConversion on, and every space is copied through unchanged.
TEST(VOGBaseSetup, ColourSpace601SwitchesConversionOn) {
    const CompInfo_t profile = Profile(1237);
    for (uint32_t space : {2u, 4u, 8u}) {
        UncompInfo_t buffer = Describe({0x1, 2, 1, 64, 1, 1});
        buffer.colorSpace = space;
        VOGBase base;
        ASSERT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 0, 0));
        EXPECT_EQ(space == 4 ? 1u : 0u, base.FormatterInfo().colorConversion) << space;
        EXPECT_EQ(space, base.FormatterInfo().colorSpace);
    }
}

// For metadata operations setup loads the profile and the transform's scan order but stops there.
// The formatter and the stored buffer copy keep their construction values, and the call succeeds
// even without a buffer.
TEST(VOGBaseSetup, MetadataOperationsStopAfterTheTransformDescription) {
    const CompInfo_t profile = Profile(1237);
    const UncompInfo_t buffer = Describe({0x1, 2, 1, 64, 1, 1});
    for (CodecOperation_t op : {CODEC_OP_METADATA_INSERT, CODEC_OP_METADATA_EXTRACT}) {
        VOGBase base;
        ASSERT_EQ(0, base.setup(&profile, &buffer, op, 0, 7680, 0));
        EXPECT_EQ(1237, base.CompressionID());
        EXPECT_EQ(1, base.DCTInfo().scanOrder);
        // 0 is the construction value; a full setup writes 7.
        EXPECT_EQ(0u, base.FormatterInfo().blockLayoutType);  // untouched
        EXPECT_EQ(0u, base.FormatterInfo().srcRowBytes);
        EXPECT_EQ(0u, base.StoredUncompInfo().componentType);
        // No description is needed for them.
        EXPECT_EQ(0, base.setup(&profile, nullptr, op, 0, 0, 0));
    }
}

// A missing profile, or a missing buffer for encode, gives kErrOperationNotSupported. An id with
// no table entry gives kErrNonHDFormat. One base object takes all these calls.
TEST(VOGBaseSetup, RefusesMissingRecordsAndUnknownProfiles) {
    const UncompInfo_t buffer = Describe({0x1, 2, 1, 64, 1, 1});
    VOGBase base;
    EXPECT_EQ(kErrOperationNotSupported, base.setup(nullptr, &buffer, kDec, 1, 0, 0));
    const CompInfo_t profile = Profile(1237);
    EXPECT_EQ(kErrOperationNotSupported, base.setup(&profile, nullptr, kEnc, 0, 0, 0));

    // Copying a valid profile means only the id differs from an accepted record.
    CompInfo_t unknown = profile;
    unknown.compressionID = 999;
    EXPECT_EQ(kErrNonHDFormat, base.setup(&unknown, &buffer, kDec, 1, 0, 0));
    // A resolution-independent entry without a reference size cannot be loaded.
    const CompInfo_t noReference = Profile(1254);
    EXPECT_EQ(kErrNonHDFormat, base.setup(&noReference, &buffer, kDec, 1, 0, 0));
    EXPECT_EQ(kErrNonHDFormat, base.setup_from_vcid(1254));
    EXPECT_EQ(kErrNonHDFormat, base.setup_from_vcid(999));
}

// --------------------------------------------------------- profile loading

TEST(VOGBaseProfile, CompletesResolutionIndependentProfiles) {
    struct Case {
        uint32_t id, width, height;
        uint32_t columns, rows, frameBytes, bitBudget;
    };
    // For 1272, 3840 / 16 = 240 columns and 2160 / 16 = 135 rows. For 1274, 256 / 16 = 16 columns,
    // and 120 lines round up to 8 rows.
    const Case cases[] = {
        {1272, 3840, 2160, 240, 135, 3641344, 28689296},
        // 16 x 8 macroblocks: the scaled size is below the floor of 8192.
        {1274, 256, 120, 16, 8, 8192, 8 * (8192 - 640) - 134 * 128 / 10 - 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CompInfo_t profile = Profile(c.id, c.width, c.height);
        const UncompInfo_t buffer = Describe({0x1, 1, 1, 64, 1, 1});
        VOGBase base;
        ASSERT_EQ(0, base.setup(&profile, &buffer, kEnc, 0, 0, 0));
        EXPECT_EQ(c.columns, base.MacroblockColumns());
        EXPECT_EQ(c.rows, base.MacroblockRows());
        EXPECT_EQ(c.width, base.Profile().width);
        EXPECT_EQ(c.height, base.Profile().height);
        EXPECT_EQ(c.frameBytes, base.Profile().codedFrameBytes);
        EXPECT_EQ(c.bitBudget, base.Profile().bitBudget);
    }
    // A lone check of the header-size helper at 2160 lines.
    EXPECT_EQ(908u, PictureHeaderBytes(2160));
}

// Although 1260's profile lists 540 lines per field, setup counts 68 macroblock rows over 1080
// lines, as for a one-picture frame.
TEST(VOGBaseProfile, Id1260CountsRowsOverBothFieldsOfItsPicture) {
    const CompInfo_t profile = Profile(1260);
    ASSERT_EQ(540u, profile.linesPerField);
    const UncompInfo_t buffer = Describe({0x1, 2, 1, 1, 4, 1});
    VOGBase base;
    ASSERT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 0, 0));
    EXPECT_EQ(68u, base.MacroblockRows());
    EXPECT_EQ(68, base.FormatterInfo().mbRows);
    EXPECT_EQ(1080, base.FormatterInfo().lines);
    EXPECT_EQ(8, base.FormatterInfo().paddingLines);  // 68 x 16 - 1080
}

// Values before any setup: the formatter and the resampler both start with onePicture 1, the
// levels are 16/235/112 and the transform block is zeroed.
TEST(VOGBase, ConstructionState) {
    VOGBase base;
    EXPECT_EQ(0, base.CompressionID());
    EXPECT_EQ(0u, base.StoredCompInfo().compressionID);
    EXPECT_EQ(0u, base.StoredUncompInfo().componentType);
    const FormatterInfo_t& f = base.FormatterInfo();
    EXPECT_EQ(1u, f.onePicture);
    EXPECT_EQ(2u, f.modeWord);
    EXPECT_EQ(0u, f.blockLayoutType);
    EXPECT_EQ(0u, f.samplingMode);
    EXPECT_EQ(16, f.blackLevel);
    EXPECT_EQ(235, f.whiteLevel);
    EXPECT_EQ(112, f.chromaExcursion);
    EXPECT_EQ(1, base.ResampleData().onePicture);
    EXPECT_EQ(0, base.ResampleData().planeLines);
    EXPECT_EQ(0, base.DCTInfo().scanOrder);
    EXPECT_EQ(0u, base.DCTInfo().blocksPerMB);
}

// A second setup with an identical record skips setup_from_vcid. The buffer-side values still
// update: srcRowBytes becomes 3840. Changing the coded and frame width makes the record differ, so
// it loads again, and 1280 / 16 gives 80 columns.
TEST(VOGBaseProfile, IdenticalSecondSetupDoesNotReload) {
    CompInfo_t profile = Profile(1272, 1920, 1080);
    std::memset(profile.profileName, 'x', sizeof profile.profileName);  // unterminated: cut when stored
    const UncompInfo_t buffer = Describe({0x1, 1, 1, 64, 1, 1});
    CountingBase base;
    ASSERT_EQ(0, base.setup(&profile, &buffer, kEnc, 0, 0, 0));
    EXPECT_EQ(1, base.loads);
    // Same record, other buffer-side values: the profile stays.
    ASSERT_EQ(0, base.setup(&profile, &buffer, kEnc, 0, 3840, 16));
    EXPECT_EQ(1, base.loads);
    EXPECT_EQ(3840u, base.FormatterInfo().srcRowBytes);
    // A changed record loads again and its picture size takes effect.
    profile.codedWidth = profile.frameWidth = 1280;
    ASSERT_EQ(0, base.setup(&profile, &buffer, kEnc, 0, 0, 0));
    EXPECT_EQ(2, base.loads);
    EXPECT_EQ(1280, base.Profile().width);
    EXPECT_EQ(80u, base.MacroblockColumns());
}

// A derived load that fails after the base form succeeded.
class FailingDerivedLoad : public CountingBase {
public:
    // Runs the real load first and passes its failure through unchanged. Only after that load
    // succeeds does fail turn the result into kErrCompInfoValidation.
    int32_t setup_from_vcid(uint16_t id) override {
        const int32_t status = CountingBase::setup_from_vcid(id);
        return status != 0 ? status : (fail ? kErrCompInfoValidation : 0);
    }
    bool fail = true;
};

// A failed load is not remembered as current. The two failing calls each load, the first passing
// call loads a third time, and only the identical fourth call reuses it, so loads ends at 3. For
// 1254 every attempt fails inside the load, so both calls load.
TEST(VOGBaseProfile, FailedLoadIsTriedAgain) {
    {
        const CompInfo_t profile = Profile(1237);
        const UncompInfo_t buffer = Describe({0x1, 2, 1, 64, 1, 1});
        FailingDerivedLoad base;
        EXPECT_EQ(kErrCompInfoValidation, base.setup(&profile, &buffer, kDec, 1, 0, 0));
        EXPECT_EQ(kErrCompInfoValidation, base.setup(&profile, &buffer, kDec, 1, 0, 0));
        base.fail = false;
        EXPECT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 0, 0));
        EXPECT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 0, 0));
        EXPECT_EQ(3, base.loads);
    }
    const CompInfo_t profile = Profile(1254);
    const UncompInfo_t buffer = Describe({0x1, 2, 1, 1, 1, 1});
    CountingBase base;
    EXPECT_EQ(kErrNonHDFormat, base.setup(&profile, &buffer, kDec, 1, 0, 0));
    EXPECT_EQ(kErrNonHDFormat, base.setup(&profile, &buffer, kDec, 1, 0, 0));
    EXPECT_EQ(2, base.loads);
}

// ------------------------------------------------------------- resampler

struct ResampleCase {
    // Expected contents of the resampler block for one profile, layout, resolution and operation.
    uint32_t id;
    uint32_t layout, resolution;
    CodecOperation_t op;
    uint8_t upsample;
    int32_t inputWidth, outputWidth, planeLines, outputLines, filterType, rowBytes;
};

// Decoding upsamples from the coded width to the picture width: 1440 to 1920 at full size, 720 to
// 960 at half and 360 to 480 at quarter. Encoding runs the other way: upsample is 0, planeLines
// covers the whole picture (720 or 1080 lines), and outputLines and rowBytes are 0. The 3840 pitch
// passed to setup appears as rowBytes on decode rows only.
TEST(VOGBaseResampler, FillsTheBlockOnTheResampledPathOnly) {
    // clang-format off
    const ResampleCase cases[] = {
        {1244,   1, 1, kDec, 1, 1440, 1920,   16, 1080, 1, 3840},
        {1244, 512, 2, kDec, 1,  720,  960,   16, 1080, 1, 3840},
        {1244, 512, 4, kDec, 1,  360,  480,    8, 1080, 1, 3840},
        {1259, 512, 2, kDec, 1,  720,  960,    8, 1080, 1, 3840},
        {1259, 512, 4, kDec, 1,  360,  480,    4, 1080, 1, 3840},
        {1260, 512, 2, kDec, 1,  720,  960,    8, 1080, 1, 3840},
        {1260, 512, 4, kDec, 1,  360,  480,    4, 1080, 1, 3840},
        {1258,  64, 1, kDec, 1,  960, 1280,   16,  720, 3, 3840},
        {1258,  64, 1, kEnc, 0, 1280,  960,  720,    0, 1,    0},
        {1244,   1, 1, kEnc, 0, 1920, 1440, 1080,    0, 1,    0},
    };
    // clang-format on
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " res " << c.resolution << " op " << c.op);
        const CompInfo_t profile = Profile(c.id);
        // This is type 0x1, order 2, flag 1 and width source 1, with the layout and resolution
        // taken from the row.
        UncompInfo_t buffer = Describe({0x1, 2, 1, c.layout, 1, c.resolution});
        VOGBase base;
        ASSERT_EQ(0, base.setup(&profile, &buffer, c.op, 0, 3840, 0));
        const ICodecResampleData_t& r = base.ResampleData();
        EXPECT_EQ(c.upsample, r.upsample);
        EXPECT_EQ(c.inputWidth, r.inputWidth);
        EXPECT_EQ(c.outputWidth, r.outputWidth);
        EXPECT_EQ(c.planeLines, r.planeLines);
        EXPECT_EQ(c.outputLines, r.outputLines);
        EXPECT_EQ(c.filterType, r.filterType);
        EXPECT_EQ(c.rowBytes, r.rowBytes);
        EXPECT_EQ(int32_t(c.resolution), r.resolution);
        // These match what PopulateUncompInfo gives for type 0x1 with order 2: component type 1
        // and colour space 8.
        EXPECT_EQ(1, r.componentType);
        EXPECT_EQ(8, r.colorSpace);
        EXPECT_EQ(int32_t(c.layout), r.fieldOrder);
        EXPECT_EQ(int32_t(base.Profile().onePicture), r.onePicture);
        // These draft-filter values are the same for every resampled row.
        EXPECT_EQ(4, r.draftUpFactor);
        EXPECT_EQ(3, r.draftDownFactor);
        EXPECT_EQ(2048, r.draftScale);
        EXPECT_EQ(8, r.draftTaps);
        EXPECT_EQ(1, r.offsetInput);
        EXPECT_EQ(0u, r.fieldGap);
    }

    // Without resampling the block keeps its construction values.
    for (const Buffer& b : {Buffer{0x1, 2, 1, 64, 1, 1}, Buffer{0x1, 2, 1, 1, 4, 1}}) {
        const CompInfo_t profile = Profile(b.widthSource == 4 ? 1244 : 1237);
        const UncompInfo_t buffer = Describe(b);
        VOGBase base;
        ASSERT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 3840, 0));
        EXPECT_FALSE(base.Resampling());
        const ICodecResampleData_t& r = base.ResampleData();
        EXPECT_EQ(1, r.onePicture);
        EXPECT_EQ(0, r.upsample);
        EXPECT_EQ(0, r.inputWidth);
        EXPECT_EQ(0, r.planeLines);
        EXPECT_EQ(0, r.filterType);
    }
}

// Lines per macroblock row that the decoder's reduced-resolution path puts in
// each plane: the half/quarter transform keeps all 8 rows of a block for a
// picture coded as two fields (2 block rows: 16, then 8 at quarter
// resolution) and one field's rows of a one-picture frame (8, then 4); 1260
// runs the full transform and decimates to 16 / f lines.
uint32_t LinesHandedToResampler(uint32_t id, uint32_t onePicture, uint32_t resolution) {
    if (resolution == 1) return 16;
    const uint32_t f = resolution;
    if (id == 1260) return 16 / f;
    // For a two-field picture, half resolution keeps 16 / (2 / 2) = 16 lines and quarter keeps 16
    // / (4 / 2) = 8. A one-picture frame gets 16 / 2 = 8 and 16 / 4 = 4.
    return onePicture == 0 ? 16 / (f / 2) : 16 / f;
}

TEST(VOGBaseResampler, PlaneLinesMatchWhatTheDecodePathHandsOver) {
    for (uint32_t id : {1244u, 1258u, 1259u, 1260u}) {
        for (uint32_t resolution : {1u, 2u, 4u}) {
            const CompInfo_t profile = Profile(id);
            // Full resolution uses frame layout 64; the reduced resolutions use layout 512.
            const UncompInfo_t buffer = Describe({0x1, 2, 1, resolution == 1 ? 64u : 512u, 1, resolution});
            VOGBase base;
            ASSERT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 0, 0));
            // onePicture is read from the profile setup loaded, because the expected line count
            // depends on it.
            EXPECT_EQ(int32_t(LinesHandedToResampler(id, base.Profile().onePicture, resolution)),
                      base.ResampleData().planeLines)
                << id << " at resolution " << resolution;
        }
    }
}

// ------------------------------------------------------------------ levels

TEST(VOGBaseLevels, SignedBuffersTakeCheckedLevels) {
    // Only type 0x8 takes caller levels. Its black must be below its white, its chroma excursion
    // must not be 0, and codes past 255 are refused. A refusal returns kSdkInvalidValue and leaves
    // 16/235/112 in place. Other types return 0 but keep the defaults, whatever is passed.
    // 100/101/1 is the tightest set accepted here.
    struct Case {
        uint32_t type;
        uint16_t black, white, chroma;
        int32_t status;
        uint16_t expectBlack, expectWhite, expectChroma;
    };
    // clang-format off
    const Case cases[] = {
        {0x8,  16, 235, 112, 0,                16, 235, 112},
        {0x8,   0, 255, 127, 0,                 0, 255, 127},
        {0x8,  64, 200,  90, 0,                64, 200,  90},
        {0x8, 100, 101,   1, 0,               100, 101,   1},
        {0x8, 235, 235, 112, kSdkInvalidValue, 16, 235, 112},  // no range
        {0x8, 240, 200, 112, kSdkInvalidValue, 16, 235, 112},  // white below black
        {0x8,  16, 235,   0, kSdkInvalidValue, 16, 235, 112},  // no chroma excursion
        {0x8,  16, 256, 112, kSdkInvalidValue, 16, 235, 112},  // beyond 8-bit codes
        {0x8,  16, 235, 300, kSdkInvalidValue, 16, 235, 112},
        {0x1,   0, 255, 127, 0,                16, 235, 112},  // other types: defaults
        {0x4,  16,  16,   0, 0,                16, 235, 112},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ": " << c.black << "/" << c.white << "/" << c.chroma);
        VOGBase base;
        EXPECT_EQ(c.status, base.set_levels(c.type, c.black, c.white, c.chroma));
        EXPECT_EQ(c.expectBlack, base.BlackLevel());
        EXPECT_EQ(c.expectWhite, base.WhiteLevel());
        EXPECT_EQ(c.expectChroma, base.ChromaExcursion());
    }
}

TEST(VOGBaseLevels, LevelsReachTheFormatterDescription) {
    const CompInfo_t profile = Profile(1235);
    const UncompInfo_t buffer = Describe({0x8, 2, 1, 64, 1, 1});
    VOGBase base;
    // Levels must be set before setup, which copies them into the formatter description.
    ASSERT_EQ(0, base.set_levels(0x8, 4, 250, 120));
    ASSERT_EQ(0, base.setup(&profile, &buffer, kDec, 1, 0, 0));
    EXPECT_EQ(4, base.FormatterInfo().blackLevel);
    EXPECT_EQ(250, base.FormatterInfo().whiteLevel);
    EXPECT_EQ(120, base.FormatterInfo().chromaExcursion);
}

// The free function is given the same flag 0, source pitch 3840, destination 0, gap 64, depth 8
// and levels that setup uses. It must produce the same description that a 1242 encode setup
// stores.
TEST(VOGBaseFormatterStruct, MatchesSetupWithGivenDepthAndLevels) {
    const CompInfo_t profile = Profile(1242);
    const UncompInfo_t buffer = Describe({0x1, 1, 1, 1, 1, 1});
    VOGBase base;
    ASSERT_EQ(0, base.setup(&profile, &buffer, kEnc, 0, 3840, 64));
    FormatterInfo_t out;
    ASSERT_EQ(0, setup_formatter_struct(&profile, &buffer, 0, 3840, 0, 64, 8, 16, 235, 112, &out));
    const FormatterInfo_t& f = base.FormatterInfo();
    EXPECT_EQ(f.samplingMode, out.samplingMode);
    EXPECT_EQ(f.lines, out.lines);
    EXPECT_EQ(f.width, out.width);
    EXPECT_EQ(f.mbRows, out.mbRows);
    EXPECT_EQ(f.mbColumns, out.mbColumns);
    EXPECT_EQ(f.paddingLines, out.paddingLines);
    EXPECT_EQ(f.bitDepth, out.bitDepth);
    EXPECT_EQ(f.srcRowBytes, out.srcRowBytes);
    EXPECT_EQ(f.interFieldGap, out.interFieldGap);
    EXPECT_EQ(f.onePicture, out.onePicture);

    // A depth of 10 sets the top clip code to 1023, and the levels pass through unchecked by type.
    ASSERT_EQ(0, setup_formatter_struct(&profile, &buffer, 1, 0, 0, 0, 10, 1, 254, 100, &out));
    EXPECT_EQ(10, out.bitDepth);
    EXPECT_EQ(1023, out.clipLimits[0]);
    EXPECT_EQ(1, out.blackLevel);
    EXPECT_EQ(254, out.whiteLevel);
    EXPECT_EQ(100, out.chromaExcursion);

    // A null output still returns 0. An id with no table entry returns kErrNonHDFormat, as setup
    // does.
    EXPECT_EQ(0, setup_formatter_struct(&profile, &buffer, 0, 0, 0, 0, 8, 16, 235, 112, nullptr));
    CompInfo_t unknown = profile;
    unknown.compressionID = 4242;
    EXPECT_EQ(kErrNonHDFormat, setup_formatter_struct(&unknown, &buffer, 0, 0, 0, 0, 8, 16, 235, 112, &out));
}

// ------------------------------------------------------ DC amplitude table

TEST(VOGBaseStaticInit, BuildsTheDCAmplitudeTableAndMarksRoutinesReady) {
    // static_init fills DCAmpVal and marks the high-performance routines initialised; both are
    // checked after one call.
    ASSERT_EQ(0, VOGBase::static_init());
    EXPECT_TRUE(HDHighPerformanceroutines::IsInitialized());
    const struct {
        int index, value;
    } stated[] = {{0, 0}, {1, -1}, {2, 1}, {3, -3}, {4, -2}, {5, 2}, {6, 3}, {7, -7}, {8191, -8191},
                  {12287, 4096}, {16382, 8191}};
    for (const auto& s : stated) EXPECT_EQ(s.value, DCAmpVal[s.index]) << s.index;

    // Every size: raw values with the top bit set are themselves, the others
    // count down from -(2^z - 1); each size covers [-(2^z-1), -2^(z-1)] and
    // [2^(z-1), 2^z - 1] once.
    for (int z = 1; z <= 13; ++z) {
        // first = 2^z - 1 is where size z starts. For z = 3 it is 7: raw values 0..3 map to -7..-4
        // and 4..7 map to themselves. For z = 2, indices 3..6 hold -3, -2, 2 and 3. For z = 13,
        // index 8191 + 4096 = 12287 holds 4096, and the table ends at 16382 = 8191 + 8191.
        const int first = (1 << z) - 1;
        for (int b = 0; b < (1 << z); ++b) {
            const int expected = b >= (1 << (z - 1)) ? b : b - first;
            ASSERT_EQ(expected, DCAmpVal[first + b]) << "size " << z << " bits " << b;
        }
    }
}

// ------------------------------------------------------------ SIMD routine

int32_t MulAddShiftModel(int32_t a, int32_t b, int32_t c, int shift) {
    // The product is formed in 64 bits, but only its low 32 bits are kept, and c is added with
    // wraparound. Unsigned arithmetic avoids signed overflow, so INT32_MIN x -1 and similar cases
    // stay defined.
    const uint32_t sum = uint32_t(uint64_t(uint32_t(a)) * uint32_t(b)) + uint32_t(c);
    const int32_t v = int32_t(sum);
    const uint32_t count = uint32_t(shift);
    // Counts past 31 give pure sign fill, -1 or 0. That includes -1, which the uint32_t conversion
    // turns into a huge count.
    if (count > 31) return v < 0 ? -1 : 0;
    // Negative values are shifted through their complement, so the arithmetic shift does not rely
    // on how signed >> treats negatives. For example, -5 >> 1: ~(-5) = 4, 4 >> 1 = 2 and ~2 = -3,
    // the floor of -5 / 2.
    return v >= 0 ? (v >> count) : int32_t(~(~uint32_t(v) >> count));
}

using MulFn = __m128i (*)(__m128i, __m128i, __m128i, int);

// The parameter selects the template level, 3 or 4, of the routine under test.
class VecIdiomTest : public testing::TestWithParam<int> {};

TEST_P(VecIdiomTest, MatchesTheScalarModel) {
    // The CPU capabilities must be detected before get_cpu_capabilities is read.
    static_init_cpu();
    const int level = GetParam();
    if (level == 4 && !(get_cpu_capabilities() & kCpuSSE41)) GTEST_SKIP() << "no SSE4.1 on this processor";
    // Both levels are instantiations of one template, so each is compared against the same scalar
    // model.
    const MulFn fn = level == 4 ? &vecIdiom_Mul_epi32_16_loc<4> : &vecIdiom_Mul_epi32_16_loc<3>;

    // A fixed seed makes any failing lane reproducible; the trace prints it with the level.
    const uint32_t seed = 20240611;
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", level " << level);
    std::mt19937 rng(seed);
    // The edges straddle the 16-bit limits and the int32 extremes. 46341 is the smallest magnitude
    // whose square, 2147488281, passes INT32_MAX.
    const int32_t edges[] = {0, 1, -1, 2, 0x7FFF, 0x8000, 0xFFFF, 0x10000, -0x8000, INT32_MAX, INT32_MIN, 46341, -46341};
    std::vector<std::array<int32_t, 3>> triples;
    for (int32_t a : edges)
        for (int32_t b : edges) triples.push_back({a, b, edges[(a ^ b) & 7]});
    for (int i = 0; i < 4000; ++i) triples.push_back({int32_t(rng()), int32_t(rng()), int32_t(rng())});
    const int shifts[] = {0, 1, 7, 15, 16, 17, 31, 32, 40, -1};

    // The triples are fed four lanes at a time, one SSE register per operand.
    for (size_t i = 0; i + 4 <= triples.size(); i += 4) {
        // alignas(16) is needed because _mm_load_si128 and _mm_store_si128 require 16-byte-aligned
        // addresses.
        alignas(16) int32_t a[4], b[4], c[4], out[4];
        for (int k = 0; k < 4; ++k) a[k] = triples[i + k][0], b[k] = triples[i + k][1], c[k] = triples[i + k][2];
        // Each group of four takes the next of the ten counts, so every count meets edge and
        // random inputs.
        const int shift = shifts[(i / 4) % 10];
        const __m128i r = fn(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(b)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(c)), shift);
        _mm_store_si128(reinterpret_cast<__m128i*>(out), r);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(MulAddShiftModel(a[k], b[k], c[k], shift), out[k])
                << a[k] << " x " << b[k] << " + " << c[k] << " >> " << shift;
    }
}

// The name generator makes the cases read Level3 and Level4 instead of numeric indices.
INSTANTIATE_TEST_SUITE_P(Levels, VecIdiomTest, testing::Values(3, 4),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace vog
