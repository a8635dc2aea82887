// Draw band when memory runs out: one allocation of the whole process is
// made to fail, each in turn, while a band is begun and drawn (which makes
// the instance's decoder and decodes into the map or beside it). The band
// answers noErr with the pixels a band drawn without the failure holds, or
// memFullErr with the map untouched; the instance then draws the next band
// as ever, and no thread is left behind once it is closed. A sanitized
// build fails each allocation site's first and last allocation and draws
// the next band in a spread of the runs (Sweep).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BandCall.h"
#include "BandFixture.h"
#include "extensions/Extensions.h"
#include "support/AllocationFailure.h"
#include "support/AllocationSweep.h"
#include "support/DrawBandFrames.h"
#include "support/DrawBandFuzzBody.h"

using namespace host;
using namespace component_test;

namespace draw_band_out_of_memory_test {

using vogtest::SweepRun;
using vogtest::Timed;

struct DrawCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;  // of the made frame (resolution-independent profiles)
    uint32_t variant;        // how the frame is made (DrawBandFrames.h)
    OSType format;
};

const DrawCase kCases[] = {
    // Decoded straight into the map.
    {"id1272_2vuy_in_place", 1272, 256, 120, 0, tarn::kPixelFormat2vuy},
    {"id1270_rgb_b64a_in_place", 1270, 256, 120, 0, tarn::kPixelFormatB64a},
    // Decoded aside and repacked.
    {"id1270_ycbcr444_2vuy_repacked", 1270, 256, 120, 1, tarn::kPixelFormat2vuy},
    {"id1272_b64a_repacked", 1272, 256, 120, 0, tarn::kPixelFormatB64a},
    // A thin raster, widened by the decoder's resampler, in place.
    {"id1258_thin_2vuy_in_place", 1258, 0, 0, 0, tarn::kPixelFormat2vuy},
};

constexpr int32_t kThreads = 2;

class DrawBandSweep : public ComponentTest {
protected:
    // Draws the band once without a failure for the expected pixels, then with
    // each allocation of begin and draw band failing in turn.
    void SweepDrawBand(ImageDescription* description, const std::vector<uint8_t>& data, OSType format, int w, int h) {
        const int32_t rowBytes = PackedRowBytes(format, w);
        auto draw = [&](ComponentInstance instance, PixelBuffer& map) {
            BandCall call(description, data.data(), int32_t(data.size()), map.map);
            return call.Run(instance);
        };
        std::vector<uint8_t> expected;
        {
            ComponentInstance instance = Open();
            Globals(instance)->threadCount = kThreads;
            PixelBuffer map(format, w, h, rowBytes, 0);
            ASSERT_EQ(draw(instance, map), noErr);
            expected.assign(map.Row(0), map.Row(0) + map.length);
            CloseComponent(instance);
        }

        vogtest::Sweep("draw band", [&](const SweepRun& run) {
            ComponentInstance instance = Timed("OpenComponent", [&] { return Open(); });
            Globals(instance)->threadCount = kThreads;
            PixelBuffer map(format, w, h, rowBytes, 0);
            BandCall call(description, data.data(), int32_t(data.size()), map.map);
            vogtest::FailAllocation(run);
            const ComponentResult result = Timed("begin band and draw band", [&] { return call.Run(instance); });
            const bool hit = vogtest::DisarmAllocationFailure();
            EXPECT_TRUE(map.GuardsIntact());
            if (result == noErr) {
                EXPECT_TRUE(std::vector<uint8_t>(map.Row(0), map.Row(0) + map.length) == expected)
                    << "a band drawn with a failure holds other pixels";
            } else {
                EXPECT_TRUE(hit) << "result " << result << " without a failure";
                EXPECT_EQ(result, memFullErr);
                EXPECT_TRUE(AllZero(map)) << "a band that ran out of memory wrote pixels";
                if (run.recovery) {
                    PixelBuffer again(format, w, h, rowBytes, 0);
                    EXPECT_EQ(Timed("begin band and draw band", [&] { return draw(instance, again); }), noErr);
                    EXPECT_TRUE(std::vector<uint8_t>(again.Row(0), again.Row(0) + again.length) == expected);
                }
            }
            Timed("CloseComponent", [&] { CloseComponent(instance); });
            return hit;
        });
    }
};

class DrawBandOutOfMemory : public DrawBandSweep, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawBandOutOfMemory, DrawsTheBandOrAnswersMemFullErrWithTheMapUntouched) {
    const DrawCase& c = GetParam();
    const dectest::MadeProfile& profile = dectest::kMadeProfiles[dectest::MadeProfileIndex(c.id)];
    const std::vector<uint8_t> frame = dectest::MakeProfileFrame(profile, c.width, c.height, c.variant);
    ASSERT_FALSE(frame.empty());
    const int w = int(profile.width ? profile.width : c.width), h = int(profile.height ? profile.height : c.height);
    ImageDescription description = DescriptionFor(w, h);
    const auto named = tarn::ProfileExtension(c.id);
    dectest::AddExtensionBytes(&description, named.data(), named.size(), tarn::kProfileExtension);
    if (!vogtest::MallocIsCovered()) GTEST_SKIP() << "the C allocators are not wrapped in this build";
    SweepDrawBand(&description, frame, c.format, w, h);
}

INSTANTIATE_TEST_SUITE_P(Bands, DrawBandOutOfMemory, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

}  // namespace draw_band_out_of_memory_test

namespace draw_band_out_of_memory_test {

// A coded alpha frame follows the colour frame and is decoded after the
// colour is drawn: that decode must take no memory the first did not
// already take, or a failure would leave a half-drawn band.
struct AlphaCase {
    const char* name;
    uint32_t profileIndex;  // of the component's settings: 1 codes R G B, 4 Y Cb Cr
};

class DrawBandWithAlphaOutOfMemory : public DrawBandSweep, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(DrawBandWithAlphaOutOfMemory, DrawsTheBandOrAnswersMemFullErrWithTheMapUntouched) {
    if (!vogtest::MallocIsCovered()) GTEST_SKIP() << "the C allocators are not wrapped in this build";
    ComponentInstance instance = Open();
    Compressed coded = CompressWith(instance, MakePicture(256, 120), tarn::kPixelFormatARGB32,
                                    GetParam().profileIndex, kAlphaSecondFrame);
    CloseComponent(instance);
    ASSERT_EQ(coded.result, noErr);
    SweepDrawBand(&coded.description, coded.bytes, tarn::kPixelFormatB64a, 256, 120);
}

INSTANTIATE_TEST_SUITE_P(Bands, DrawBandWithAlphaOutOfMemory,
                         ::testing::Values(AlphaCase{"rgb_in_place", 1}, AlphaCase{"ycbcr_repacked", 4}),
                         [](const ::testing::TestParamInfo<AlphaCase>& info) { return info.param.name; });

}  // namespace draw_band_out_of_memory_test
