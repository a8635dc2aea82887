// The resamplers accept every configuration the SDK base object writes for
// the thin-raster profiles, as the factory builds them, and resample a
// macroblock row of buffers sized as the engines size theirs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/Factory.h"
#include "resample/Resampler.h"
#include "sdk/CompInfo.h"
#include "sdk/UncompInfo.h"
#include "sdk/VOGBase.h"
#include "ResampleTestUtil.h"

namespace {

using namespace vog;
using resample_test::RecordingFormatter;

struct SdkCase {
    uint32_t id, layout, resolution;
    CodecOperation_t op;
};

TEST(ResamplerWithSdkRecords, EveryThinRasterConfigurationRuns) {
    const SdkCase cases[] = {
        {1244, 1, 1, CODEC_OP_DECODE},   {1244, 64, 1, CODEC_OP_DECODE},  {1244, 4, 1, CODEC_OP_DECODE},
        {1244, 512, 2, CODEC_OP_DECODE}, {1244, 512, 4, CODEC_OP_DECODE}, {1258, 64, 1, CODEC_OP_DECODE},
        {1258, 64, 2, CODEC_OP_DECODE},  {1258, 64, 4, CODEC_OP_DECODE},  {1259, 64, 1, CODEC_OP_DECODE},
        {1259, 512, 2, CODEC_OP_DECODE}, {1259, 512, 4, CODEC_OP_DECODE}, {1260, 1, 1, CODEC_OP_DECODE},
        {1260, 512, 2, CODEC_OP_DECODE}, {1260, 512, 4, CODEC_OP_DECODE}, {1244, 1, 1, CODEC_OP_ENCODE},
        {1258, 64, 1, CODEC_OP_ENCODE},  {1259, 64, 1, CODEC_OP_ENCODE},  {1260, 1, 1, CODEC_OP_ENCODE},
    };
    for (const SdkCase& c : cases) {
        CompInfo_t profile;
        ASSERT_TRUE(MakeCompInfo(c.id, 0, 0, false, profile));
        UncompInfo_t buffer;
        ColorVolume volume = 0;
        ASSERT_EQ(0, PopulateUncompInfo(&buffer, &volume, 0x1, 1, 2, 1, c.resolution, c.layout));
        VOGBase base;
        ASSERT_EQ(0, base.setup(&profile, &buffer, c.op, 0, 3840, 0));
        ASSERT_TRUE(base.Resampling());
        const ICodecResampleData_t& data = base.ResampleData();
        for (_zelBool baseline : {0, 1}) {
            SCOPED_TRACE("ID " + std::to_string(c.id) + " layout " + std::to_string(c.layout) + " resolution " +
                         std::to_string(c.resolution) + (c.op == CODEC_OP_ENCODE ? " encode" : " decode") +
                         (baseline ? " reference" : " SIMD"));
            Factory factory;
            factory.SetBaseline(baseline);
            std::unique_ptr<CResampler> r(factory.NewResampler(DF_Resolution_t(c.op == CODEC_OP_ENCODE ? 1 : c.resolution)));
            ASSERT_NE(nullptr, r);
            ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&data));
            FilterStruct rows;
            rows.rowCount = 16 < data.planeLines ? 16 : data.planeLines;
            if (c.op == CODEC_OP_ENCODE) {
                // Full-width planes of the source and thin planes of the destination.
                std::vector<int16_t> src(size_t(2 * data.inputWidth) * size_t(data.planeLines), 100);
                std::vector<int16_t> dst(size_t(2 * data.outputWidth) * size_t(data.planeLines), 0);
                EXPECT_EQ(kResampleOk, r->Resample(src.data(), dst.data(), nullptr, &rows));
                EXPECT_EQ(100, dst[0]);
                // The last sample of the row's last Cr line.
                const size_t h = size_t(data.planeLines), wo = size_t(data.outputWidth);
                EXPECT_EQ(100, dst[wo * h + (wo / 2) * h + 16 * (wo / 2) - 1]);
                EXPECT_EQ(0, dst[wo * h + (wo / 2) * h + 16 * (wo / 2)]);
            } else {
                // The row decoder's planar block: 1024 bytes per macroblock of a row.
                const size_t blockBytes = size_t(base.CodedWidth() / 16) * 1024;
                std::vector<int16_t> block(blockBytes / 2, c.resolution == 1 ? 512 : int16_t(0x8080));
                std::vector<uint8_t> client(16);
                rows.destBase = client.data();
                RecordingFormatter fmt(data.outputWidth, c.resolution == 1);
                EXPECT_EQ(kResampleOk, r->Resample(block.data(), nullptr, &fmt, &rows));
                ASSERT_EQ(size_t(rows.rowCount), fmt.calls.size());
                EXPECT_EQ(std::vector<int32_t>(size_t(data.outputWidth), c.resolution == 1 ? 512 : 128),
                          fmt.calls.back().y);
            }
        }
    }
}

}  // namespace
