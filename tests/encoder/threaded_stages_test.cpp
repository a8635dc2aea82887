// Stages 1 and 3 run in row chunks and stage 2 counts its exact bits in row
// jobs between its two passes; none of that may change a coded byte. Each
// case encodes the same picture with the stages split and with whole jobs
// only, on one encoder, and compares the frames (and a second frame, so that
// state left by the first run shows).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TestPicture.h"
#include "EncoderTestRig.h"
#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace threaded_stages_test {

struct SplitCase {
    uint32_t id;
    uint32_t width, height;  // resolution-independent IDs only
    uint32_t fieldOrder;
    const char* layout;
    uint32_t threads;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.id << "_" << c.layout << "_" << c.threads << "threads";
}

// Instances are named by what they run, so that a filter (the ThreadSanitizer
// sets pick some by name) keeps its cases when a list is reordered.
std::string CaseName(const testing::TestParamInfo<SplitCase>& info) {
    const SplitCase& c = info.param;
    std::string name = "Id" + std::to_string(c.id) + "_";
    if (c.width != 0) name += std::to_string(c.width) + "x" + std::to_string(c.height) + "_";
    for (const char* p = c.layout; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(c.threads) + "threads";
}

// Noise in one band (coarse levels, escapes), a flat band (empty blocks) and
// the generated scene elsewhere, so that rows cost very different bits.
vogpic::Rgb Picture(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    const uint32_t band = y * 8 / h;
    if (band == 2) {
        const uint32_t n = vogpic::Hash(x, y, 31);
        return {(n & 0xFF) / 255.0, ((n >> 8) & 0xFF) / 255.0, ((n >> 16) & 0xFF) / 255.0};
    }
    if (band == 5) return {0.25, 0.75, 0.5};
    return vogpic::PictureRgb(x, y, w, h, 7);
}

// One encoder for a case, and its source picture.
struct SplitRig : encoder_test::LayoutEncoder {
    explicit SplitRig(const SplitCase& c)
        : LayoutEncoder(c.id, c.width, c.height, c.fieldOrder, c.layout, c.threads, Picture) {}
};

class StageSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(StageSplitting, CodesTheSameBytesAsWholeJobs) {
    const SplitCase c = GetParam();
    SplitRig rig(c);
    if (rig.created == vog::kErrNoInitialization) GTEST_SKIP() << "this build cannot encode the layout";
    ASSERT_EQ(rig.created, 0);
    vog::HDEncoder& engine = *rig.encoder->Engine();

    // The level, bit and count tables too: the split stages fill them in
    // other places (the choices may reach them only while stage 3 runs).
    const size_t mbs = engine.TableMBCount();
    auto tables = [&] {
        if (engine.QuantLevelTable() == nullptr || engine.ChosenBitsTable() == nullptr) return std::vector<uint16_t>();
        std::vector<uint16_t> t(engine.QuantLevelTable(), engine.QuantLevelTable() + mbs);
        t.insert(t.end(), engine.ChosenBitsTable(), engine.ChosenBitsTable() + mbs);
        // The exact counts, which the split stage makes in pieces that may end inside a row.
        t.insert(t.end(), engine.EstimatedBitsTable(), engine.EstimatedBitsTable() + mbs * 11);
        return t;
    };
    std::vector<uint8_t> split1, split2, whole1, whole2;
    EXPECT_EQ(engine.StagesSplit(), c.threads > 1);
    ASSERT_EQ(rig.Encode(split1), 0);
    const std::vector<uint16_t> splitTables = tables();
    ASSERT_EQ(rig.Encode(split2), 0);
    engine.SetStageSplitting(false);
    EXPECT_FALSE(engine.StagesSplit());
    ASSERT_EQ(rig.Encode(whole1), 0);
    EXPECT_TRUE(tables() == splitTables);
    engine.SetStageSplitting(true);
    ASSERT_EQ(rig.Encode(split2), 0);
    engine.SetStageSplitting(false);
    ASSERT_EQ(rig.Encode(whole2), 0);
    EXPECT_TRUE(split1 == whole1);
    EXPECT_TRUE(split2 == whole2);
    EXPECT_TRUE(split1 == split2);
}

// Which thread takes which piece changes from run to run; the bytes must not.
class RepeatedFrames : public testing::TestWithParam<SplitCase> {};

TEST_P(RepeatedFrames, EveryFrameOfTheSamePictureIsTheSame) {
    const SplitCase c = GetParam();
    SplitRig rig(c);
    if (rig.created == vog::kErrNoInitialization) GTEST_SKIP() << "this build cannot encode the layout";
    ASSERT_EQ(rig.created, 0);
    std::vector<uint8_t> first, next;
    ASSERT_EQ(rig.Encode(first), 0);
    for (int frame = 1; frame < 16; ++frame) {
        ASSERT_EQ(rig.Encode(next), 0);
        ASSERT_TRUE(next == first) << "frame " << frame;
    }
}

// Small rasters, so that most pieces are single rows: more threads than
// rows, an odd count over two fields, and an even count above the number of
// rate-control jobs a field may have.
INSTANTIATE_TEST_SUITE_P(Encoder, RepeatedFrames,
                         testing::Values(SplitCase{1273, 256, 120, 64, "uyvy8", 16},
                                         SplitCase{1243, 0, 0, 1, "uyvy8", 5},
                                         SplitCase{1270, 320, 176, 64, "argb16", 12}),
                         CaseName);

// Progressive and two-field profiles, odd thread counts (a two-field profile
// then has twice as many rate-control jobs as handlers), thin rasters that
// are resampled, RGB-coded 4:4:4, a partial last macroblock row, and more
// threads than macroblock rows.
INSTANTIATE_TEST_SUITE_P(Encoder, StageSplitting,
                         testing::Values(SplitCase{1238, 0, 0, 64, "uyvy8", 1}, SplitCase{1238, 0, 0, 64, "uyvy8", 8},
                                         SplitCase{1238, 0, 0, 64, "uyvy8", 12},
                                         SplitCase{1235, 0, 0, 64, "v210", 5}, SplitCase{1243, 0, 0, 1, "uyvy8", 3},
                                         SplitCase{1242, 0, 0, 4, "yuv16", 7}, SplitCase{1244, 0, 0, 1, "uyvy8", 4},
                                         SplitCase{1259, 0, 0, 64, "uyvy8", 6}, SplitCase{1256, 0, 0, 64, "argb16", 4},
                                         SplitCase{1270, 320, 176, 64, "argb16", 3},
                                         SplitCase{1273, 256, 120, 64, "uyvy8", 16},
                                         SplitCase{1271, 320, 176, 64, "yuv16", 2}),
                         CaseName);

// More layouts and rasters: 8-bit ARGB and BGRA (the chroma filter's
// groups), odd macroblock counts per row, rows that do not share out evenly
// over the threads, two fields, the 16-bit and 2.14 layouts, and RGB-coded
// 4:4:4 over an odd thread count.
INSTANTIATE_TEST_SUITE_P(MoreLayouts, StageSplitting,
                         testing::Values(SplitCase{1238, 0, 0, 64, "argb8", 8}, SplitCase{1243, 0, 0, 1, "argb8", 6},
                                         SplitCase{1252, 0, 0, 64, "argb8", 8},
                                         SplitCase{1251, 0, 0, 64, "bgra8", 7},
                                         SplitCase{1273, 464, 136, 64, "uyvy8", 3},
                                         SplitCase{1272, 336, 200, 64, "yuv2.14", 5},
                                         SplitCase{1270, 272, 152, 64, "argb16", 6},
                                         SplitCase{1271, 304, 120, 64, "yuv12", 2},
                                         SplitCase{1256, 0, 0, 64, "argb16", 5}),
                         CaseName);

}  // namespace
