// Formatter factory: the pure choice of class and clamp variant, and the
// construction step.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "resample/DraftPolyLine.h"
#include "resample/QualityPolyLine.h"
#include "transform/IDCT_8Bit.h"
#include "Common/InputOutPutFormater/factory/FactoryChoice.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "threads/CpuDetect.h"
#include "support/TestSupport.h"

namespace factory_test {

using namespace vog;

using P = FactoryProduct;
using V = ClampVariant;

::testing::AssertionResult Is(const FactoryChoice& c, P product, V clamp) {
    // Succeeds only when both the product and the clamp variant match. On failure it names both
    // products through FactoryProductName and prints the clamp variants as integers, so a failing
    // table row shows what was chosen next to what was expected.
    if (c.product == product && c.clamp == clamp) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << FactoryProductName(c.product) << " variant " << int(c.clamp)
                                         << ", expected " << FactoryProductName(product) << " variant "
                                         << int(clamp);
}

TEST(FactorySwitches, BaselineFollowsTheSimdLevelOfTheProcessor) {
    // Runs before any override is installed, so each ScopedCapabilityOverride below replaces the
    // mask reported by an already initialised detection state.
    vog::static_init_cpu();
    struct Case {
        uint32_t caps;
        bool baseline;
    };
    // The rows with mask 0 and mask MMX|SSE|SSE2 expect baseline. Each row holding one flag from
    // SSE3 upward expects the optimised path. In these rows, baseline follows from none of those
    // later flags being present.
    const Case cases[] = {{0, true},
                          {vog::kCpuMMX | vog::kCpuSSE | vog::kCpuSSE2, true},
                          {vog::kCpuSSE3, false},
                          {vog::kCpuSSSE3, false},
                          {vog::kCpuSSE41, false},
                          {vog::kCpuSSE42, false}};
    for (const Case& c : cases) {
        // The override lives for one loop iteration. The Factory is built inside that scope, and
        // the test expects Baseline() to reflect the overridden mask rather than the real
        // processor.
        vog::ScopedCapabilityOverride caps(c.caps);
        Factory f;
        // The mask is streamed in hex so a failing row can be matched to its flag combination.
        EXPECT_EQ(c.baseline, f.Baseline()) << std::hex << c.caps;
        // CompressedRGB starts off whatever the capability mask is.
        EXPECT_FALSE(f.CompressedRGB());
    }
    // This factory is outside every override. The setter checks do not depend on its initial
    // state, because each setter's effect is read back directly.
    Factory f;
    // Each setter returns 0 on success. SetBaseline(0) after SetBaseline(1) clears the flag again,
    // so the setting is not latched.
    EXPECT_EQ(0, f.SetBaseline(1));
    EXPECT_TRUE(f.Baseline());
    EXPECT_EQ(0, f.SetCompressedRGB(1));
    EXPECT_TRUE(f.CompressedRGB());
    EXPECT_EQ(0, f.SetBaseline(0));
    EXPECT_FALSE(f.Baseline());
}

// The choosers are pure functions of the baseline flag and the resolution. Resolution 1 gives the
// FullRes transform and the quality resampler. Resolutions 2 and 4 share the Half_QuartRes
// transform and the draft resampler. Baseline picks the CBase classes and otherwise the COpt ones.
// Neither chooser ever carries a clamp variant.
TEST(FactoryChoice, InverseTransformAndResamplerByResolution) {
    struct Case {
        bool baseline;
        uint32_t resolution;
        P idct, resampler;
    };
    const Case cases[] = {
        {true, 1, P::CBaseIDCT_8Bit_FullRes_IEEE, P::CBaseQualityPolyLine},
        {true, 2, P::CBaseIDCT_8Bit_Half_QuartRes_IEEE, P::CBaseDraftPolyLine},
        {true, 4, P::CBaseIDCT_8Bit_Half_QuartRes_IEEE, P::CBaseDraftPolyLine},
        {false, 1, P::COptIDCT_8Bit_FullRes_IEEE, P::COptQualityPolyLine},
        {false, 2, P::COptIDCT_8Bit_Half_QuartRes_IEEE, P::COptiDraftPolyLine},
        {false, 4, P::COptIDCT_8Bit_Half_QuartRes_IEEE, P::COptiDraftPolyLine},
    };
    for (const Case& c : cases) {
        // The resolution is streamed so a failure identifies its row. The baseline flag shows in
        // the expected product name.
        EXPECT_TRUE(Is(ChooseInverseDCT8Bit(c.baseline, c.resolution), c.idct, V::NotApplicable)) << c.resolution;
        EXPECT_TRUE(Is(ChooseResampler(c.baseline, c.resolution), c.resampler, V::NotApplicable)) << c.resolution;
    }
}

// Fields follow the argument order of ChooseInputFormatter, then the product expected back.
struct InputCase {
    bool baseline, compressedRGB;
    uint32_t type, space;
    ColorVolume volume;
    P product;
};

// P::None means no formatter exists for that combination. For example, type 0x20000 with baseline
// set gives None in both groups where it appears, and spaces 16 and 0 give None. In the RGB-coded
// rows with type 0x8 and space 2, volumes 0, 2, 4 and 5 give the YUV444 class while volumes 1 and
// 3 give the RGB class.
TEST(FactoryChoice, InputFormatterByLayout) {
    // clang-format off
    const InputCase cases[] = {
        // RGB-coded streams
        {false, true, 0x8,     2, 0, P::COptDCTInputFormatter_YUV444_USHORT_2_14},
        {false, true, 0x8,     2, 2, P::COptDCTInputFormatter_YUV444_USHORT_2_14},
        {false, true, 0x8,     2, 4, P::COptDCTInputFormatter_YUV444_USHORT_2_14},
        {false, true, 0x8,     2, 1, P::COptDCTRGBInputFormatter_RGB_USHORT_2_14},
        // volume 5 with an RGB-space buffer is the unclamped 4:4:4 YCbCr order
        {false, true, 0x8,     2, 5, P::COptDCTInputFormatter_YUV444_USHORT_2_14},
        {false, true, 0x8,     2, 3, P::COptDCTRGBInputFormatter_RGB_USHORT_2_14},
        {false, true, 0x1,     2, 0, P::COptDCTRGBInputFormatter_RGB_UCHAR},
        {false, true, 0x4,     2, 1, P::COptDCTRGBInputFormatter_RGB_USHORT_10_6},
        {false, true, 0x10,    2, 1, P::COPtDCTRGBInputFormatter_RGB_SHORT},
        {false, true, 0x20000, 2, 1, P::COptDCTRGBInputFormatter_RGB_USHORT_12_4},
        {true,  true, 0x20000, 2, 1, P::None},
        {true,  true, 0x8,     2, 0, P::CBaseDCTRGBInputFormatter_RGB_USHORT_2_14},
        {true,  true, 0x10,    2, 1, P::CBaseDCTRGBInputFormatter_RGB_SHORT},
        {false, true, 0x1,     8, 1, P::None},
        {true,  true, 0x1,     4, 1, P::None},
        // YCbCr-coded streams, YCbCr sources
        {false, false, 0x1,     8, 0, P::COptDCTInputFormatter_YUV_UCHAR},
        {false, false, 0x4,     4, 0, P::COptDCTInputFormatter_YUV_USHORT_10_6},
        {false, false, 0x20000, 8, 0, P::COptDCTInputFormatter_YUV_USHORT_12_4},
        {false, false, 0x8,     8, 0, P::COptInputFormatter_YUV_USHORT_2_14},
        {false, false, 0x40,    8, 0, P::COptInputFormatter_YUV_10Bit_2_8},
        {false, false, 0x20,    8, 0, P::COptDCTInputFormatter_YUV_FLOAT},
        {false, false, 0x400,   8, 5, P::COptDCTInputFormatter_YUV_V210},
        {false, false, 0x10,    8, 0, P::None},
        {true,  false, 0x1,     8, 0, P::CBaseDCTInputFormatter_YUV_UCHAR},
        {true,  false, 0x8,     4, 0, P::CBaseInputFormatterYUV_Short_2_14},
        {true,  false, 0x40,    8, 0, P::CBaseInputFormatterYUV_10_2_8},
        {true,  false, 0x400,   8, 0, P::CBaseInputFormatterYUV_V210},
        {true,  false, 0x20000, 8, 0, P::None},
        // YCbCr-coded streams, RGB sources
        {false, false, 0x1,     2, 1, P::COptDCTInputFormatter_RGB_UCHAR},
        {false, false, 0x8,     2, 0, P::COptDCTInputFormatter_RGB_USHORT_2_14},
        {false, false, 0x10,    2, 1, P::COptDCTInputFormatter_RGB_SHORT},
        {false, false, 0x20000, 2, 1, P::None},
        {true,  false, 0x4,     2, 1, P::CBaseDCTInputFormatter_RGB_USHORT_10_6},
        {true,  false, 0x20,    2, 1, P::None},
        // other colour spaces
        {false, false, 0x1,    16, 0, P::None},
        {true,  false, 0x1,     0, 0, P::None},
    };
    // clang-format on
    for (const InputCase& c : cases) {
        // std::hex is sticky on the stream, so std::dec is restored before space and volume are
        // printed in decimal.
        SCOPED_TRACE(testing::Message() << "baseline " << c.baseline << " rgb " << c.compressedRGB << " type 0x"
                                        << std::hex << c.type << " space " << std::dec << c.space << " volume "
                                        << c.volume);
        // Input formatters never carry a clamp variant, so every row expects NotApplicable.
        EXPECT_TRUE(Is(ChooseInputFormatter(c.baseline, c.compressedRGB, c.type, c.space, c.volume), c.product,
                       V::NotApplicable));
    }
}

// Fields follow the argument order of ChooseOutputFormatter. The level is passed in, and for
// non-null choices it is also compared with choice.level.
struct OutputCase {
    bool baseline, compressedRGB;
    uint32_t type, resolution;
    bool resample;
    uint32_t space;
    ColorVolume volume;
    int level;
    P product;
    V clamp;
};

// The clamp variant depends on volume and level. For the RGB-coded type 0x8 into space 2: volume 2
// at level 4 gives Clip40, volume 0 at level 3 gives Clip30, volume 4 at level 0 gives None, and
// volume 5 gives Clip0 at levels 0 and 4. Type 0x1 uses FlagOn and FlagOff instead of the Clip
// variants. Some rows at level 0 have no product at all.
TEST(FactoryChoice, OutputFormatterByLayoutVolumeAndLevel) {
    // clang-format off
    const OutputCase cases[] = {
        // RGB-coded streams into RGB buffers (resample and resolution not consulted)
        {false, true, 0x8,     1, false, 2, 2, 4, P::createOptDCTOutputFormatter_YUV444_USHORT_2_14, V::Clip40},
        {false, true, 0x8,     1, false, 2, 0, 3, P::createOptDCTOutputFormatter_YUV444_USHORT_2_14, V::Clip30},
        {false, true, 0x8,     1, false, 2, 4, 0, P::None, V::NotApplicable},
        {false, true, 0x8,     1, false, 2, 1, 3, P::createOptDCTRGBOutputFormatter_RGB_USHORT_2_14, V::Clip30},
        {false, true, 0x8,     1, false, 2, 5, 0, P::createOptDCTOutputFormatter_YUV444_USHORT_2_14, V::Clip0},
        {false, true, 0x8,     1, false, 2, 5, 4, P::createOptDCTOutputFormatter_YUV444_USHORT_2_14, V::Clip0},
        {false, true, 0x8,     1, false, 2, 3, 4, P::createOptDCTRGBOutputFormatter_RGB_USHORT_2_14, V::Clip40},
        {false, true, 0x1,     1, false, 2, 1, 0, P::createOptDCTRGBOutputFormatter_RGB_UCHAR, V::FlagOn},
        {false, true, 0x1,     1, false, 2, 5, 4, P::createOptDCTRGBOutputFormatter_RGB_UCHAR, V::FlagOff},
        {false, true, 0x4,     2, true,  2, 3, 4, P::createOptDCTRGBOutputFormatter_RGB_USHORT_10_6, V::Clip40},
        {false, true, 0x10,    1, false, 2, 3, 0, P::None, V::NotApplicable},
        {false, true, 0x20000, 1, true,  2, 1, 4, P::createOptDCTRGBOutputFormatter_RGB_USHORT_12_4, V::Clip40},
        {true,  true, 0x20000, 1, false, 2, 1, 4, P::None, V::NotApplicable},
        {true,  true, 0x10,    1, false, 2, 1, 4, P::CBaseDCTRGBOutputFormatter_RGB_SHORT, V::NotApplicable},
        {true,  true, 0x8,     1, false, 2, 0, 4, P::CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14, V::NotApplicable},
        {false, true, 0x20,    1, false, 2, 1, 4, P::None, V::NotApplicable},
        // RGB-coded streams into YCbCr buffers
        {false, true, 0x1,     1, false, 8, 1, 3, P::createOptDCTRGBOutputFormatter_YUV_UCHAR, V::FlagOn},
        {false, true, 0x1,     1, false, 8, 1, 0, P::None, V::NotApplicable},
        {false, true, 0x1,     1, false, 8, 5, 0, P::createOptDCTRGBOutputFormatter_YUV_UCHAR, V::FlagOff},
        {false, true, 0x8,     2, true,  8, 1, 0, P::createOptDCTRGBOutputFormatter_YUV_USHORT_2_14, V::FlagOn},
        {false, true, 0x4,     1, false, 4, 3, 4, P::createOptDCTRGBOutputFormatter_YUV_USHORT_10_6, V::Clip40},
        {false, true, 0x40,    1, false, 8, 3, 0, P::None, V::NotApplicable},
        {false, true, 0x20,    1, false, 4, 1, 0, P::COptDCTRGBOutputFormatter_YUV_FLOAT, V::NotApplicable},
        {false, true, 0x400,   1, false, 8, 5, 3, P::createOptDCTRGBOutputFormatter_YUV_V210, V::Clip0},
        {false, true, 0x20000, 1, false, 8, 1, 4, P::None, V::NotApplicable},
        {true,  true, 0x400,   1, false, 8, 1, 4, P::CBaseDCTRGBOutputFormatter_YUV_V210, V::NotApplicable},
        {true,  true, 0x8,     1, false, 16, 1, 4, P::CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14, V::NotApplicable},
        // YCbCr-coded streams, macroblock path (resolution not consulted)
        {false, false, 0x1,     1, false, 8, 0, 0, P::createOptDCTOutputFormatter_YUV_UCHAR, V::FlagOn},
        {false, false, 0x4,     1, false, 8, 0, 3, P::createOptDCTOutputFormatterYUV_USHORT_10_6, V::Clip30},
        {false, false, 0x4,     1, false, 8, 4, 0, P::None, V::NotApplicable},
        {false, false, 0x4,     1, false, 8, 5, 0, P::createOptDCTOutputFormatterYUV_USHORT_10_6, V::Clip0},
        {false, false, 0x20000, 1, false, 8, 0, 4, P::createOptDCTOutputFormatterYUV_USHORT_12_4, V::Clip40},
        {true,  false, 0x20000, 1, false, 8, 0, 4, P::None, V::NotApplicable},
        {false, false, 0x400,   4, false, 4, 0, 4, P::createOptDCTOutputFormatterYUV_V210, V::Clip40},
        {false, false, 0x8,     1, false, 8, 2, 3, P::createOptDCTOutputFormatterYUV_USHORT_2_14, V::Clip30},
        {false, false, 0x40,    1, false, 8, 0, 4, P::createOptOutputFormatter_YUV_10Bit_2_8, V::Clip40},
        {false, false, 0x20,    1, false, 8, 0, 0, P::COptDCTOutputFormatter_YUV_FLOAT, V::NotApplicable},
        {true,  false, 0x40,    1, false, 8, 0, 0, P::CBaseOutputFormatter_YUV_10Bit_2_8, V::NotApplicable},
        {false, false, 0x2,     1, false, 8, 0, 4, P::None, V::NotApplicable},
        {false, false, 0x1,     1, false, 2, 1, 0, P::createOptDCTOutputFormatter_RGB_UCHAR, V::FlagOn},
        {false, false, 0x8,     1, false, 2, 3, 0, P::createOptOutputFormatter_RGB_USHORT_2_14, V::FlagOn},
        {false, false, 0x10,    1, false, 2, 3, 0, P::None, V::NotApplicable},
        {false, false, 0x10,    1, false, 2, 3, 3, P::createOptDCTOutputFormatter_RGB_SHORT, V::Clip30},
        {false, false, 0x4,     1, false, 2, 1, 4, P::createOptDCTOutputFormatter_RGB_USHORT_10_6, V::Clip40},
        {true,  false, 0x8,     1, false, 2, 3, 0, P::BaseOutputFormatter_RGB_USHORT_2_14, V::NotApplicable},
        {false, false, 0x1,     1, false, 16, 0, 4, P::None, V::NotApplicable},
        // quality resampler, full resolution
        {false, false, 0x1,     1, true, 8, 0, 4, P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, V::Clip40},
        {false, false, 0x1,     1, true, 8, 0, 0, P::None, V::NotApplicable},
        {false, false, 0x20000, 1, true, 8, 0, 4, P::None, V::NotApplicable},
        {false, false, 0x20,    1, true, 8, 0, 0, P::COptDCTOutputFormatter_YUV_FLOAT_10BitIn, V::NotApplicable},
        {false, false, 0x400,   1, true, 4, 5, 3, P::createOptDCTOutputFormatterYUV_V210_10BitIn, V::Clip0},
        {true,  false, 0x400,   1, true, 4, 0, 0, P::CBaseDCTOutputFormatterYUV_V210_10BitIn, V::NotApplicable},
        {false, false, 0x1,     1, true, 2, 1, 0, P::createOptDCTOutputFormatter_RGB_UCHAR_10BitIn, V::FlagOn},
        {false, false, 0x8,     1, true, 2, 1, 3, P::createOptOutputFormatter_RGB_USHORT_2_14_10BitIn, V::Clip30},
        {true,  false, 0x10,    1, true, 2, 1, 3, P::CBaseDCTOutputFormatter_RGB_SHORT_10BitIn, V::NotApplicable},
        {false, false, 0x2,     1, true, 8, 0, 4, P::None, V::NotApplicable},
        // draft resampler, reduced resolution
        {false, false, 0x1,     2, true, 8, 0, 0, P::createOptDCTOutputFormatter_YUV_UCHAR, V::FlagOn},
        {false, false, 0x2,     4, true, 8, 0, 4, P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, V::Clip40},
        {false, false, 0x2,     4, true, 8, 5, 0, P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, V::Clip0},
        {false, false, 0x2,     2, true, 8, 0, 0, P::None, V::NotApplicable},
        {true,  false, 0x2,     2, true, 4, 0, 0, P::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn, V::NotApplicable},
        {true,  false, 0x1,     2, true, 16, 0, 0, P::CBaseDCTOutputFormatter_YUV_UCHAR, V::NotApplicable},
        {false, false, 0x1,     2, true, 2, 1, 4, P::None, V::NotApplicable},
        {false, false, 0x20,    2, true, 8, 0, 4, P::None, V::NotApplicable},
        {false, false, 0x4,     4, true, 8, 0, 4, P::None, V::NotApplicable},
    };
    // clang-format on
    for (const OutputCase& c : cases) {
        // std::dec follows the hex type so the resolution, space, volume and level print in
        // decimal.
        SCOPED_TRACE(testing::Message() << "baseline " << c.baseline << " rgb " << c.compressedRGB << " type 0x"
                                        << std::hex << c.type << std::dec << " res " << c.resolution << " resample "
                                        << c.resample << " space " << c.space << " volume " << c.volume
                                        << " level " << c.level);
        // Unlike the input chooser, this one also receives the resolution, the resample flag and
        // the SIMD level.
        const FactoryChoice choice = ChooseOutputFormatter(c.baseline, c.compressedRGB, c.type, c.resolution,
                                                           c.resample, c.space, c.volume, c.level);
        EXPECT_TRUE(Is(choice, c.product, c.clamp));
        // Only a made choice must echo the requested level. A null choice is not checked for one.
        if (!choice.IsNull()) { EXPECT_EQ(c.level, choice.level); }
    }
}

// Rules that hold over every request.
TEST(FactoryChoice, OutputRulesOverEveryRequest) {
    // 0x80 is in the sweep although no product may ever be chosen for it. The loops make
    // 2·2·10·3·2·4·6·3 = 17280 requests.
    const uint32_t types[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x400, 0x20000};
    // Counts non-null choices. The final check fails if every request came back null, which would
    // make every rule below pass vacuously.
    int built = 0;
    for (bool baseline : {false, true})
        for (bool rgb : {false, true})
            for (uint32_t type : types)
                for (uint32_t res : {1u, 2u, 4u})
                    for (bool resample : {false, true})
                        for (uint32_t space : {2u, 4u, 8u, 16u})
                            for (ColorVolume volume = 0; volume <= 5; ++volume)
                                for (int level : {0, 3, 4}) {
                                    const FactoryChoice c =
                                        ChooseOutputFormatter(baseline, rgb, type, res, resample, space, volume, level);
                                    // The trace is built after the call so that it can name the
                                    // chosen product alongside the inputs.
                                    SCOPED_TRACE(testing::Message()
                                                 << FactoryProductName(c.product) << " baseline " << baseline << " rgb "
                                                 << rgb << " type 0x" << std::hex << type << std::dec << " res " << res
                                                 << " resample " << resample << " space " << space << " volume "
                                                 << volume << " level " << level);
                                    // Null choices have no clamp to check, so they are skipped and
                                    // not counted.
                                    if (c.IsNull()) continue;
                                    ++built;
                                    // No clamped ClippingControl class without its SIMD level.
                                    if (level == 0) {
                                        // At level 0 neither Clip30 nor Clip40 may appear. The
                                        // FlagOn and FlagOff variants are still allowed.
                                        EXPECT_NE(V::Clip30, c.clamp);
                                        EXPECT_NE(V::Clip40, c.clamp);
                                    }
                                    // Each clamped Clip variant is tied to exactly one level:
                                    // Clip30 to 3 and Clip40 to 4.
                                    if (level == 3) { EXPECT_NE(V::Clip40, c.clamp); }
                                    if (level == 4) { EXPECT_NE(V::Clip30, c.clamp); }
                                    // Volume 5 turns every clamp off.
                                    if (volume == 5) {
                                        // Volume 5 only allows the unclamped variants.
                                        EXPECT_TRUE(c.clamp == V::NotApplicable || c.clamp == V::Clip0 ||
                                                    c.clamp == V::FlagOff);
                                    } else {
                                        // Any other volume only allows the clamped variants, or no
                                        // variant at all.
                                        EXPECT_TRUE(c.clamp == V::NotApplicable || c.clamp == V::Clip30 ||
                                                    c.clamp == V::Clip40 || c.clamp == V::FlagOn);
                                    }
                                    // Baseline products never carry a clamp variant.
                                    if (baseline) { EXPECT_EQ(V::NotApplicable, c.clamp); }
                                    // 12 significant bits: only SIMD, only the main YCbCr
                                    // path and the RGB-coded RGB path.
                                    if (type == 0x20000) {
                                        // Any non-null 12-bit choice implies the optimised path.
                                        EXPECT_FALSE(baseline);
                                        // RGB-coded streams qualify only with space 2. YCbCr-coded
                                        // streams qualify only without resampling and with a space
                                        // other than 2.
                                        EXPECT_TRUE((rgb && space == 2) || (!rgb && !resample && space != 2));
                                    }
                                    // The internal 16-bit type only on the reduced resampled path.
                                    if (type == 0x2) { EXPECT_TRUE(!rgb && resample && res != 1); }
                                    // Any product at all for 0x80 is a failure.
                                    if (type == 0x80) ADD_FAILURE();
                                }
    // At least one request in the sweep must yield a formatter.
    EXPECT_GT(built, 0);
}

// Sweeps every flag, space and volume for type 0x20000. The input formatter exists exactly when
// baseline is off and the space suits the coding: space 2 for RGB-coded streams, any other space
// for YCbCr-coded ones. Volume never changes the answer.
TEST(FactoryChoice, InputTwelveBitOnlyWithoutBaseline) {
    for (bool baseline : {false, true})
        for (bool rgb : {false, true})
            for (uint32_t space : {2u, 4u, 8u})
                for (ColorVolume volume = 0; volume <= 5; ++volume) {
                    const FactoryChoice c = ChooseInputFormatter(baseline, rgb, 0x20000, space, volume);
                    // The three inputs are streamed with no separator, so a failure prints them
                    // run together, for example 0 1 2 as "012".
                    EXPECT_EQ(!baseline && (rgb ? space == 2 : space != 2), !c.IsNull())
                        << baseline << rgb << space << volume;
                }
}

// ClippingControlFor reports whether the request can be served, and writes the control through the
// pointer. Without clipping, levels 0, 3 and 4 all give kClipNone. With clipping, level 3 gives
// kClipSSE2 and level 4 gives kClipSSE41, while levels 0, 2 and 5 are unavailable.
TEST(FactoryChoice, ClippingControlRule) {
    struct Case {
        int level;
        bool clip;
        bool available;
        ClippingControl cc;
    };
    const Case cases[] = {{0, false, true, kClipNone}, {3, false, true, kClipNone}, {4, false, true, kClipNone},
                          {0, true, false, kClipNone}, {3, true, true, kClipSSE2},  {4, true, true, kClipSSE41},
                          {2, true, false, kClipNone}, {5, true, false, kClipNone}};
    for (const Case& c : cases) {
        // Seeded with -1 so a result that was never written would not compare equal to kClipNone.
        // On unavailable rows cc is not inspected at all.
        ClippingControl cc = ClippingControl(-1);
        EXPECT_EQ(c.available, ClippingControlFor(c.level, c.clip, &cc)) << c.level << c.clip;
        if (c.available) { EXPECT_EQ(c.cc, cc); }
    }
}

// Construction builds exactly the chosen class; families not built yet
// answer null.
TEST(FactoryConstruction, BuildsTheChosenClassOrNull) {
    // Maps each inverse-transform product to the exact class Construct must build for it.
    const struct {
        P product;
        const std::type_info& type;
    } built[] = {
        {P::CBaseIDCT_8Bit_FullRes_IEEE, typeid(CBaseIDCT_8Bit_FullRes_IEEE)},
        {P::CBaseIDCT_8Bit_Half_QuartRes_IEEE, typeid(CBaseIDCT_8Bit_Half_QuartRes_IEEE)},
        {P::COptIDCT_8Bit_FullRes_IEEE, typeid(COptIDCT_8Bit_FullRes_IEEE)},
        {P::COptIDCT_8Bit_Half_QuartRes_IEEE, typeid(COptIDCT_8Bit_Half_QuartRes_IEEE)},
    };
    // Maps each resampler product to the exact class Construct must build for it.
    const struct {
        P product;
        const std::type_info& type;
    } resamplers[] = {
        {P::CBaseQualityPolyLine, typeid(CBaseQualityPolyLine)},
        {P::CBaseDraftPolyLine, typeid(CBaseDraftPolyLine)},
        {P::COptQualityPolyLine, typeid(COptQualityPolyLine)},
        {P::COptiDraftPolyLine, typeid(COptiDraftPolyLine)},
    };
    // Treats the product enumerators as the integers 0 up to
    // createOptDCTOutputFormatter_RGB_SHORT_10BitIn, and constructs each one in turn.
    for (int i = 0; i <= int(P::createOptDCTOutputFormatter_RGB_SHORT_10BitIn); ++i) {
        // Only the product is set. The other fields keep their defaults, so this checks that
        // construction is driven by the product.
        FactoryChoice choice;
        choice.product = P(i);
        // Construct returns raw pointers for the inverse transform, input, output and resampler.
        // The test owns them and deletes each one before the next iteration.
        const Factory::Product p = Factory::Construct(choice);
        const auto* match = std::find_if(std::begin(built), std::end(built),
                                         [&](const auto& b) { return b.product == choice.product; });
        if (match != std::end(built)) {
            ASSERT_NE(nullptr, p.inverseDCT) << FactoryProductName(choice.product);
            // typeid on a dereferenced polymorphic pointer gives its dynamic type. The comparison
            // is exact, so a subclass of the expected class would fail.
            EXPECT_TRUE(typeid(*p.inverseDCT) == match->type) << FactoryProductName(choice.product);
            delete p.inverseDCT;
        } else {
            // Any product other than the four transform products must leave inverseDCT null.
            EXPECT_EQ(nullptr, p.inverseDCT) << FactoryProductName(choice.product);
        }
        // Deleting a null pointer does nothing, so these two deletes are valid whatever the
        // product built.
        delete p.input;  // which input class each product builds: input_factory_test.cpp
        delete p.output;  // output families are checked by their own tests
        const auto* resampler = std::find_if(std::begin(resamplers), std::end(resamplers),
                                             [&](const auto& b) { return b.product == choice.product; });
        // The resampler check mirrors the transform check: only the four resampler products may
        // build one, and only of the mapped class.
        if (resampler != std::end(resamplers)) {
            ASSERT_NE(nullptr, p.resampler) << FactoryProductName(choice.product);
            EXPECT_TRUE(typeid(*p.resampler) == resampler->type) << FactoryProductName(choice.product);
            delete p.resampler;
        } else {
            EXPECT_EQ(nullptr, p.resampler) << FactoryProductName(choice.product);
        }
    }
}

// Goes through the Factory's own constructors rather than the pure choosers. This checks that the
// stored baseline flag reaches the choice.
TEST(FactoryConstruction, InverseDCTFollowsBaselineAndResolution) {
    Factory f;
    for (_zelBool baseline : {0, 1}) {
        // The flag is changed on the same factory between batches, so each New call must read the
        // current setting.
        f.SetBaseline(baseline);
        std::unique_ptr<CInverseDCT> full(f.NewCInverseDCT8Bit(DF_RES_FULL));
        std::unique_ptr<CInverseDCT> half(f.NewCInverseDCT8Bit(DF_RES_HALF));
        std::unique_ptr<CInverseDCT> quarter(f.NewCInverseDCT8Bit(DF_RES_QUARTER));
        // A single ASSERT covers all three pointers before any of them is dereferenced.
        ASSERT_TRUE(full && half && quarter);
        // Half and quarter resolution share one class, so each branch checks only one of them.
        if (baseline) {
            EXPECT_TRUE(vog_test::DynamicType(*full) == typeid(CBaseIDCT_8Bit_FullRes_IEEE));
            EXPECT_TRUE(vog_test::DynamicType(*quarter) == typeid(CBaseIDCT_8Bit_Half_QuartRes_IEEE));
        } else {
            EXPECT_TRUE(vog_test::DynamicType(*full) == typeid(COptIDCT_8Bit_FullRes_IEEE));
            EXPECT_TRUE(vog_test::DynamicType(*half) == typeid(COptIDCT_8Bit_Half_QuartRes_IEEE));
        }
    }
    // Resets baseline so the half-resolution resampler must be the optimised draft class.
    f.SetBaseline(0);
    std::unique_ptr<CResampler> draft(f.NewResampler(DF_RES_HALF));
    ASSERT_NE(nullptr, draft);
    EXPECT_TRUE(vog_test::DynamicType(*draft) == typeid(COptiDraftPolyLine));
    // 12.4 YCbCr words exist for decoders that do not resample, never for the resampler.
    std::unique_ptr<CDCTOutputFormatter> twelve(
        f.NewCDCTOutputFormatter(DF_COMPONENT_16BIT_12_4, DF_RES_FULL, 0, DF_COLORSPACE_YCBCR_709, 0, 4));
    // The second call below differs only in its third argument. A null result there comes from
    // that flag alone.
    EXPECT_NE(nullptr, twelve);
    EXPECT_EQ(nullptr,
              f.NewCDCTOutputFormatter(DF_COMPONENT_16BIT_12_4, DF_RES_FULL, 1, DF_COLORSPACE_YCBCR_709, 0, 4));
}

}  // namespace
