// Half- and quarter-resolution decoding agrees with a decimation of the
// full-resolution decode of the same frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/DecodeHarness.h"

namespace reduced_resolution_test {

using namespace dectest;

struct ReducedCase {
    uint32_t id;
    uint32_t width, height;
    uint32_t fullLayout, reducedLayout;
    uint32_t resolution;
    double psnrFloor;  // against the box-filtered full decode
};

// Two-field profiles keep one field (layout 16), so their reference is that
// field's lines; progressive ones keep the whole picture (layout 512).
// Floors: the measured agreement less about 2 dB.
const ReducedCase kCases[] = {
    {1238, 1920, 1080, 64, 512, 2, 44.0}, {1238, 1920, 1080, 64, 512, 4, 48.0}, {1252, 1280, 720, 64, 512, 2, 44.0},
    {1273, 720, 480, 64, 512, 4, 46.0},   {1243, 1920, 1080, 1, 16, 2, 49.5},   {1243, 1920, 1080, 1, 16, 4, 53.5},
};

// Box filter of the full decode (8-bit Y0 Cb Y1 Cr), f pixels wide and fv
// lines high, over the lines of one field when `fieldStep` is 2.
std::vector<double> Decimate(const uint8_t* full, uint32_t width, uint32_t lines, uint32_t f, uint32_t fv,
                             uint32_t fieldStep) {
    const uint32_t rb = 2 * width;
    std::vector<double> v;
    const uint32_t outW = width / f, outLines = lines / fieldStep / fv;
    for (uint32_t ol = 0; ol < outLines; ++ol) {
        for (uint32_t ox = 0; ox < outW; ox += 2) {
            double y0 = 0, y1 = 0, cb = 0, cr = 0;
            for (uint32_t dl = 0; dl < fv; ++dl) {
                const uint8_t* row = full + size_t((ol * fv + dl) * fieldStep) * rb;
                for (uint32_t dx = 0; dx < f; ++dx) {
                    y0 += row[2 * (ox * f + dx)];
                    y1 += row[2 * ((ox + 1) * f + dx)];
                }
                for (uint32_t dx = 0; dx < 2 * f; dx += 2) {
                    cb += row[4 * ((ox * f + dx) / 2) + 1];
                    cr += row[4 * ((ox * f + dx) / 2) + 3];
                }
            }
            const double n = double(f * fv);
            v.push_back(y0 / n);
            v.push_back(cb / n);
            v.push_back(y1 / n);
            v.push_back(cr / n);
        }
    }
    return v;
}

class ReducedResolution : public testing::TestWithParam<ReducedCase> {};

TEST_P(ReducedResolution, AgreesWithDecimatedFullDecode) {
    const ReducedCase& c = GetParam();
    vogtest::CodedFrame f(c.id, c.width, c.height);
    const Picture422 pic = NaturalPicture(c.width, c.height, f.entry.bitDepth);
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);

    DecodeSetup full;
    full.id = c.id, full.width = c.width, full.height = c.height, full.fieldOrder = c.fullLayout, full.threads = 4;
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(full, d), 0);
    GuardedOutput fullOut(OutputBytes(full));
    ASSERT_EQ(VOG_DecodeFrame(d.get(), f.bytes.data(), fullOut.data(), uint32_t(f.bytes.size()), uint32_t(fullOut.size())), 0);

    DecodeSetup reduced = full;
    reduced.fieldOrder = c.reducedLayout;
    reduced.resolution = c.resolution;
    DecoderHandle r;
    ASSERT_EQ(MakeDecoder(reduced, r), 0);
    GuardedOutput out(OutputBytes(reduced), 0xEE);
    ASSERT_EQ(VOG_DecodeFrame(r.get(), f.bytes.data(), out.data(), uint32_t(f.bytes.size()), uint32_t(out.size())), 0);
    EXPECT_TRUE(out.GuardsIntact());

    // A field keeps its full height at half resolution: the reduced frame is
    // made of one field.
    const uint32_t fieldStep = c.reducedLayout == 16 ? 2 : 1;
    const uint32_t fv = c.resolution / fieldStep;
    const uint32_t w = c.width / c.resolution, lines = c.height / fieldStep / fv;
    const std::vector<double> want = Decimate(fullOut.data(), c.width, c.height, c.resolution, fv, fieldStep);
    const std::vector<double> got = OutputYCbCr(out.data(), w, lines, 2 * w);
    ASSERT_EQ(want.size(), got.size());
    const double psnr = Psnr(want, got);
    std::printf("[ MEASURED ] ID %u resolution %u: %.2f dB against the decimated full decode\n", c.id, c.resolution, psnr);
    EXPECT_GE(psnr, c.psnrFloor);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ReducedResolution, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReducedCase>& i) {
                             return std::to_string(i.param.id) + "_res" + std::to_string(i.param.resolution);
                         });

}  // namespace
