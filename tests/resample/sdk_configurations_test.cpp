// The resamplers accept every configuration the SDK base object writes for
// the thin-raster profiles, as the factory builds them, and resample a
// macroblock row of buffers sized as the engines size theirs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "resample/Resampler.h"
#include "sdk/codec/CompInfo.h"
#include "sdk/codec/UncompInfo.h"
#include "sdk/VOGBase.h"
#include "ResampleTestUtil.h"

namespace sdk_configurations_test {

using namespace vog;
using resample_test::RecordingFormatter;

// One thin-raster configuration: the profile ID, the layout and resolution handed to
// PopulateUncompInfo, and whether the base object is set up to encode or decode.
struct SdkCase {
    uint32_t id, layout, resolution;
    CodecOperation_t op;
};

TEST(ResamplerWithSdkRecords, EveryThinRasterConfigurationRuns) {
    // Decode cases run at resolutions 1, 2 and 4, while the four encode cases run at resolution 1
    // only.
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
        // Every case must need resampling, so each one reaches the resampler below.
        ASSERT_TRUE(base.Resampling());
        const ICodecResampleData_t& data = base.ResampleData();
        // Each configuration runs twice, once with the SIMD resampler (baseline 0) and once with
        // the reference one (baseline 1).
        for (_zelBool baseline : {0, 1}) {
            SCOPED_TRACE("ID " + std::to_string(c.id) + " layout " + std::to_string(c.layout) + " resolution " +
                         std::to_string(c.resolution) + (c.op == CODEC_OP_ENCODE ? " encode" : " decode") +
                         (baseline ? " reference" : " SIMD"));
            Factory factory;
            factory.SetBaseline(baseline);
            // An encoder always gets a full-resolution resampler, while a decoder gets the case's
            // resolution, so a decode case at resolution 4 builds a quarter-resolution resampler.
            std::unique_ptr<CResampler> r(factory.NewResampler(DF_Resolution_t(c.op == CODEC_OP_ENCODE ? 1 : c.resolution)));
            ASSERT_NE(nullptr, r);
            ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&data));
            FilterStruct rows;
            // The row is at most one macroblock row of 16 lines; a plane of 8 lines would give a
            // rowCount of 8.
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
                // The formatter is called once for each line of the row.
                ASSERT_EQ(size_t(rows.rowCount), fmt.calls.size());
                // The last line's Y samples must all come out as 512 at full resolution and as 128
                // at the other resolutions, across the output width.
                EXPECT_EQ(std::vector<int32_t>(size_t(data.outputWidth), c.resolution == 1 ? 512 : 128),
                          fmt.calls.back().y);
            }
        }
    }
}

}  // namespace

namespace sdk_configurations_test {

// Encoding road: the input formatter's planar path writes a macroblock row
// of client lines into full-width planes, the resampler brings it to the
// thin planes the encoder gathers from. The planes of both must line up.
TEST(ResamplerWithSdkRecords, ThinPlanesFromTheInputFormattersPlanarPath) {
    // Both IDs use layout 64 at full resolution.
    for (uint32_t id : {1244u, 1258u}) {
        CompInfo_t profile;
        ASSERT_TRUE(MakeCompInfo(id, 0, 0, false, profile));
        UncompInfo_t buffer;
        ColorVolume volume = 0;
        ASSERT_EQ(0, PopulateUncompInfo(&buffer, &volume, 0x1, 1, 2, 1, 1, 64));
        VOGBase base;
        // A failed setup leaves the width at 0.
        const uint32_t width = base.setup(&profile, &buffer, CODEC_OP_ENCODE, 0, 0, 0) == 0 ? base.BufferWidth() : 0;
        ASSERT_TRUE(base.Resampling());
        // Client lines take two bytes a pixel, in Cb Y Cr Y pairs of four bytes.
        const uint32_t rowBytes = 2 * width;
        Factory factory;
        // The input formatter is the reference build and the resampler the SIMD build, because the
        // baseline flag is switched between the two factory calls.
        factory.SetBaseline(1);
        std::unique_ptr<CDCTInputFormatter> input(factory.NewCDCTInputFormatter(DF_COMPONENT_8BIT, DF_COLORSPACE_YCBCR_709, volume));
        ASSERT_NE(nullptr, input);
        ASSERT_EQ(0, input->InputDataFormatSetParameters(&base.FormatterInfo()));
        input->SetRowBytes(rowBytes);
        factory.SetBaseline(0);
        std::unique_ptr<CResampler> r(factory.NewResampler(DF_RES_FULL));
        ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&base.ResampleData()));
        const ICodecResampleData_t& d = base.ResampleData();

        // Client lines of Cb Y Cr Y with constant codes; a two-field profile
        // takes a field's sixteen lines from every second line.
        std::vector<uint8_t> client(size_t(rowBytes) * 32);
        for (size_t i = 0; i < client.size(); i += 4) {
            client[i] = 100;      // Cb
            client[i + 1] = 200;  // Y
            client[i + 2] = 50;   // Cr
            client[i + 3] = 200;  // Y
        }
        const size_t lines = size_t(d.planeLines);
        // The full planes are sized at the input width and the thin planes at the output width,
        // each as Y plus two half-width chroma planes.
        std::vector<int16_t> full(size_t(2 * d.inputWidth) * lines, 0);
        std::vector<int16_t> thin(size_t(2 * d.outputWidth) * lines, 0);
        InPutFormattingStruct opts;
        opts.highBitsImage = client.data();
        ASSERT_EQ(0, input->ExtractPlanarDataFromInterleavedData(client.data(), reinterpret_cast<uint8_t*>(full.data()),
                                                                  0, 16, &opts));
        FilterStruct rows;
        rows.rowCount = 16;
        // The resampler reads the full planes the formatter just filled and writes a 16-line row
        // into the thin planes.
        ASSERT_EQ(kResampleOk, r->Resample(full.data(), thin.data(), nullptr, &rows));
        const size_t wo = size_t(d.outputWidth);
        // Cb starts after the wo * lines samples of Y, and Cr starts after the (wo/2) * lines
        // samples of Cb.
        const int16_t* cb = thin.data() + wo * lines;
        const int16_t* cr = cb + (wo / 2) * lines;
        for (size_t line = 0; line < 16; ++line) {
            // Each constant code must arrive as 4 * code - 512: Y 200 gives 288, Cb 100 gives
            // -112, and Cr 50 gives -312, on every line and sample of the row.
            for (size_t i = 0; i < wo; ++i) ASSERT_EQ(4 * 200 - 512, thin[line * wo + i]) << id << " Y " << line;
            for (size_t i = 0; i < wo / 2; ++i) {
                ASSERT_EQ(4 * 100 - 512, cb[line * (wo / 2) + i]) << id << " Cb " << line;
                ASSERT_EQ(4 * 50 - 512, cr[line * (wo / 2) + i]) << id << " Cr " << line;
            }
        }
    }
}

}  // namespace
