// Stages 2 and 3 through whole frames: every row of every coded picture
// reads back within its room, each macroblock takes exactly the bits rate
// control counted for it, and the levels in the stream are the chosen ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "encoder/HDEncoder.h"
#include "encoder/RowReader.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"

namespace encoder_stages_test {

// The three kinds of synthetic picture that MakePicture can fill, each feeding the encoder a
// different load.
enum class Picture { Natural, Checkerboard, Flat };

// 8-bit 4:2:2 Cb Y0 Cr Y1.
std::vector<uint8_t> MakePicture(uint32_t width, uint32_t height, Picture kind, uint32_t seed) {
    // Each pixel takes two bytes, a chroma byte and then a luma byte, so 1920x1080 needs 4147200
    // bytes; even x carries Cb and odd x carries Cr.
    std::vector<uint8_t> p(size_t(width) * height * 2);
    // Seeded, so a given seed always yields the same picture, and the second encode can be
    // compared byte for byte.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = p.data() + (size_t(y) * width + x) * 2;
            int luma = 128, chroma = 128;
            switch (kind) {
                case Picture::Natural: {
                    // A horizontal ramp from 40 towards 190, plus a vertical sine of up to 30
                    // either way.
                    luma = int(40 + 150.0 * x / width + 30 * std::sin(y * 0.05));
                    // Tiles 97 pixels wide and 61 lines high alternate, adding 40 to every other
                    // tile.
                    if ((x / 97 + y / 61) % 2) luma += 40;                      // hard edges
                    if (y > height / 2) luma += int(20 * std::sin(x * 1.3));  // fine texture
                    luma += noise(rng);
                    // Cb (even x) rises with y from 100 to 160, while Cr (odd x) falls with x from
                    // 150 to 110.
                    chroma = (x % 2 == 0) ? int(100 + 60.0 * y / height) : int(150 - 40.0 * x / width);
                    break;
                }
                case Picture::Checkerboard:
                    // Full-swing two-level pattern: the worst case for bits.
                    luma = ((x + y) % 2) ? 235 : 16;
                    // The chroma level flips every pixel pair, so the Cb and Cr of one pair are
                    // equal and the pattern shifts one pair on each line.
                    chroma = ((x / 2 + y) % 2) ? 240 : 16;
                    break;
                // Flat keeps luma and chroma at 128.
                case Picture::Flat:
                    break;
            }
            // Samples are kept within 1..254. Natural luma can reach 40+150+30+40+20+12 = 292 and
            // is cut to 254; the checkerboard's 16 and 235 pass unchanged.
            px[0] = uint8_t(std::clamp(chroma, 1, 254));
            px[1] = uint8_t(std::clamp(luma, 1, 254));
        }
    }
    return p;
}

// One encoded-frame scenario, which also supplies the gtest case name.
struct FrameCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;  // picture (for the fixed rasters: the profile's full frame)
    uint32_t fieldOrder;
    // Sets the encoder's thread count and also feeds the picture seed.
    uint32_t threads;
    Picture picture;
    // Passed through to VOG_MakeUncompressedParams; zero unless a case sets it.
    uint32_t widthSource = 0;  // 4: the buffer holds the coded (thin) raster
};

class EncodedFrames : public testing::TestWithParam<FrameCase> {
protected:
    // Runs once before any case in the suite creates an encoder.
    static void SetUpTestSuite() { ASSERT_EQ(VOG_Initialize(), 0); }
};

TEST_P(EncodedFrames, RowsReadBackAndBitsMatchRateControl) {
    const FrameCase fc = GetParam();
    VOG_CompressedParams_t cp;
    // IDs of 1270 and above are built from the case's explicit width and height; lower IDs come
    // from the fixed profile for that ID alone.
    if (fc.id >= 1270)
        ASSERT_EQ(VOG_MakeCompressedParamsRI(&cp, fc.id, fc.width, fc.height, 1u << 2, 8), 0);
    else
        ASSERT_EQ(VOG_MakeCompressedParamsHD(&cp, fc.id), 0);
    VOG_UncompressedParams_t up;
    ASSERT_EQ(VOG_MakeUncompressedParams(&up, 0x1, 2, fc.fieldOrder, fc.widthSource, 0, 0), 0);
    VOG_EncodeOperationParams_t op;
    ASSERT_EQ(VOG_MakeEncodeOperationParams(&op, fc.threads), 0);
    _VOG_Encoder* enc = nullptr;
    ASSERT_EQ(VOG_CreateEncoder(&cp, &up, &op, &enc), 0);

    const vog::struct_vc_id& profile = enc->Profile();
    // The buffer size must match the profile's coded frame size, because the written length is
    // later checked against it exactly.
    const uint32_t frameBytes = VOG_GetCompressedBufferSize(&cp);
    ASSERT_EQ(frameBytes, profile.codedFrameBytes);
    const std::vector<uint8_t> picture = MakePicture(fc.width, fc.height, fc.picture, fc.threads * 7919 + fc.id);
    // 64 extra bytes filled with 0xA5 sit past the frame as a guard; any write beyond frameBytes
    // changes one of them.
    std::vector<uint8_t> frame(frameBytes + 64, 0xA5);
    uint32_t written = 0;
    ASSERT_EQ(VOG_EncodeFrame(enc, picture.data(), frame.data(), uint32_t(picture.size()), frameBytes, &written), 0);
    EXPECT_EQ(written, frameBytes);
    for (size_t i = frameBytes; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0xA5) << "written past the frame";

    const vog::HDEncoder* engine = enc->Engine();
    // A profile with onePicture == 1 codes one picture; any other value codes two fields, each in
    // half of the frame bytes.
    const uint32_t fields = profile.onePicture == 1 ? 1 : 2;
    // Rounds up to 16-pixel macroblocks: 1920 gives 120 columns and 720 gives 45.
    const uint32_t columns = (profile.width + 15) / 16;
    // Rows are counted per field: 1080 lines in two fields gives (540 + 15) / 16 = 34 rows.
    const uint32_t rows = (profile.height / fields + 15) / 16;
    // Vog444 macroblocks hold 12 blocks; every other family holds 8.
    const unsigned blocks = std::strcmp(profile.family, "Vog444") == 0 ? 12 : 8;
    const bool fieldMode = std::strcmp(profile.family, "Vog100") == 0 && std::strcmp(profile.scan, "Interlaced") == 0;
    // Both tables are indexed field-major, then by row, then by column, across the whole frame.
    const uint16_t* chosen = engine->ChosenBitsTable();
    const uint16_t* levels = engine->QuantLevelTable();
    unsigned raisedBeyond9 = 0;
    for (uint32_t f = 0; f < fields; ++f) {
        // The second field begins exactly halfway through the frame.
        const uint8_t* pictureStart = frame.data() + size_t(f) * (frameBytes / 2);
        vog_test::PictureWalk walk;
        // Parses every row and macroblock of the picture within its FramePictureBytes bound,
        // recording each macroblock's bit count and header.
        ASSERT_TRUE(vog_test::WalkPicture(pictureStart, vog::FramePictureBytes(profile), profile, rows, columns, blocks,
                                          walk))
            << "field " << f << ": " << walk.error;
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < columns; ++c) {
                // With 34 rows and 120 columns, field 1, row 0, column 0 is entry 4080.
                const size_t mb = size_t(f) * rows * columns + size_t(r) * columns + c;
                const auto& read = walk.rows[r].macroblocks[c];
                ASSERT_EQ(read.bits, chosen[mb]) << "field " << f << " row " << r << " macroblock " << c;
                // The scale sits above the header's lowest bit: 10 bits wide in field mode, 11
                // bits otherwise.
                const uint32_t scale = fieldMode ? (read.header >> 1) & 0x3FF : (read.header >> 1) & 0x7FF;
                // The scale must be exactly 2^level. Level 10 needs 1024, which fits in 11 bits
                // but not in 10, so field mode can go no higher than level 9.
                ASSERT_EQ(scale, 1u << levels[mb]) << "field " << f << " row " << r << " macroblock " << c;
                // Counts the macroblocks quantised above level 9.
                raisedBeyond9 += levels[mb] > 9;
            }
        }
    }
    // Field mode's 10-bit scale tops out at 1023, so no macroblock there may be raised beyond
    // level 9.
    if (fieldMode) {
        EXPECT_EQ(raisedBeyond9, 0u);
    }

    // The same picture on the same threads gives the same bytes.
    std::vector<uint8_t> again(frameBytes);
    // The fresh buffer has exactly frameBytes, so the comparison covers the coded frame and not
    // the guard bytes.
    ASSERT_EQ(VOG_EncodeFrame(enc, picture.data(), again.data(), uint32_t(picture.size()), frameBytes, &written), 0);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), frame.begin()));
    VOG_DeleteEncoder(enc);
}

// The cases span thread counts 1 to 8, one-picture and two-field profiles, both raster widths and
// all three picture kinds.
INSTANTIATE_TEST_SUITE_P(
    Profiles, EncodedFrames,
    testing::Values(FrameCase{"Id1237Natural1", 1237, 1920, 1080, 64, 1, Picture::Natural},
                    FrameCase{"Id1237Natural8", 1237, 1920, 1080, 64, 8, Picture::Natural},
                    FrameCase{"Id1242Fields3", 1242, 1920, 1080, 1, 3, Picture::Natural},
                    FrameCase{"Id1252Checker4", 1252, 1280, 720, 64, 4, Picture::Checkerboard},
                    FrameCase{"Id1253Checker2", 1253, 1920, 1080, 64, 2, Picture::Checkerboard},
                    FrameCase{"Id1260Checker5", 1260, 1440, 1080, 1, 5, Picture::Checkerboard, 4},
                    FrameCase{"Id1260Natural1", 1260, 1440, 1080, 1, 1, Picture::Natural, 4},
                    FrameCase{"Id1259Natural2", 1259, 1440, 1080, 64, 2, Picture::Natural, 4},
                    FrameCase{"Id1274OddColumns7", 1274, 720, 300, 64, 7, Picture::Checkerboard},
                    FrameCase{"Id1273Flat1", 1273, 256, 120, 64, 1, Picture::Flat}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
