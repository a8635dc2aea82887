// The factory builds the reference YCbCr and v210 output classes for their
// baseline choices, and for the optimised choices of layouts whose SIMD class
// has not landed; the others get their SIMD class.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/reference/BaseOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_USHORT_2_14.h"
#include "support/TestSupport.h"

namespace output_factory_test {

using namespace vog;

// Each row is built at both baseline settings and at SIMD levels 3 and 4, which gives four builds
// per row. Every build must return a formatter whose dynamic type is the expected one. With
// baseline 1 the expected class is always type_, whatever the level. With baseline 0 it is the
// level's optimised class, or type_ when that pointer is null.
TEST(OutputFactory, YCbCrAndV210LayoutsGetTheirReferenceClass) {
    // Row fields: compressedRGB goes to SetCompressedRGB, while type, resolution, resample and
    // space are cast to the factory's enum types. type_ is the class expected at baseline and
    // wherever no optimised class is given.
    const struct {
        bool compressedRGB;
        uint32_t type, resolution;
        bool resample;
        uint32_t space;
        // A reference member is usable here because typeid yields objects of static storage
        // duration. The brace-initialised rows can therefore bind to them directly.
        const std::type_info& type_;
        // Optimised choice at levels 3 and 4 (clip on); null: the reference class.
        const std::type_info* opt3 = nullptr;
        // Some rows name the same class at both levels (the UCHAR <true> and FLOAT ones). Others
        // differ only in the clip template argument, kClipSSE2 at level 3 and kClipSSE41 at level
        // 4.
        const std::type_info* opt4 = nullptr;
    } cases[] = {
        {false, DF_COMPONENT_8BIT, 1, false, 8, typeid(CBaseDCTOutputFormatter_YUV_UCHAR),
         &typeid(COptDCTOutputFormatter_YUV_UCHAR<true>), &typeid(COptDCTOutputFormatter_YUV_UCHAR<true>)},
        {false, DF_COMPONENT_8BIT, 2, true, 8, typeid(CBaseDCTOutputFormatter_YUV_UCHAR),
         &typeid(COptDCTOutputFormatter_YUV_UCHAR<true>), &typeid(COptDCTOutputFormatter_YUV_UCHAR<true>)},
        {false, DF_COMPONENT_16BIT, 4, true, 4, typeid(CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn),
         &typeid(COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipSSE2>),
         &typeid(COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipSSE41>)},
        {false, DF_COMPONENT_8BIT, 1, true, 8, typeid(CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn),
         &typeid(COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipSSE2>),
         &typeid(COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipSSE41>)},
        {true, DF_COMPONENT_8BIT, 1, false, 8, typeid(CBaseDCTRGBOutputFormatter_YUV_UCHAR),
         &typeid(COptDCTRGBOutputFormatter_YUV_UCHAR<true>), &typeid(COptDCTRGBOutputFormatter_YUV_UCHAR<true>)},
        {false, DF_COMPONENT_10BIT_2_8, 1, false, 8, typeid(CBaseOutputFormatter_YUV_10Bit_2_8),
         &typeid(COptOutputFormatter_YUV_10Bit_2_8<kClipSSE2>), &typeid(COptOutputFormatter_YUV_10Bit_2_8<kClipSSE41>)},
        {false, DF_COMPONENT_10BIT_2_8, 1, true, 4, typeid(CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn),
         &typeid(COptOutputFormatter_YUV_10Bit_2_8_10BitIn<kClipSSE2>),
         &typeid(COptOutputFormatter_YUV_10Bit_2_8_10BitIn<kClipSSE41>)},
        {true, DF_COMPONENT_10BIT_2_8, 1, false, 8, typeid(CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8),
         &typeid(COptDCTRGBOutputFormatter_YUV_10Bit_2_8<kClipSSE2>),
         &typeid(COptDCTRGBOutputFormatter_YUV_10Bit_2_8<kClipSSE41>)},
        {false, DF_COMPONENT_V210, 1, false, 8, typeid(CBaseDCTOutputFormatterYUV_V210),
         &typeid(COptDCTOutputFormatterYUV_V210<kClipSSE2>), &typeid(COptDCTOutputFormatterYUV_V210<kClipSSE41>)},
        {false, DF_COMPONENT_V210, 1, true, 8, typeid(CBaseDCTOutputFormatterYUV_V210_10BitIn),
         &typeid(COptDCTOutputFormatterYUV_V210_10BitIn<kClipSSE2>),
         &typeid(COptDCTOutputFormatterYUV_V210_10BitIn<kClipSSE41>)},
        {true, DF_COMPONENT_V210, 1, false, 8, typeid(CBaseDCTRGBOutputFormatter_YUV_V210),
         &typeid(COptDCTRGBOutputFormatter_YUV_V210<kClipSSE2>),
         &typeid(COptDCTRGBOutputFormatter_YUV_V210<kClipSSE41>)},
        {false, DF_COMPONENT_FLOAT, 1, false, 8, typeid(CBaseDCTOutputFormatterYUV_FLOAT),
         &typeid(COptDCTOutputFormatter_YUV_FLOAT), &typeid(COptDCTOutputFormatter_YUV_FLOAT)},
        {false, DF_COMPONENT_FLOAT, 1, true, 8, typeid(CBaseDCTOutputFormatterYUV_FLOAT_10BitIn),
         &typeid(COptDCTOutputFormatter_YUV_FLOAT_10BitIn), &typeid(COptDCTOutputFormatter_YUV_FLOAT_10BitIn)},
        {true, DF_COMPONENT_FLOAT, 1, false, 8, typeid(CBaseDCTRGBOutputFormatter_YUV_FLOAT),
         &typeid(COptDCTRGBOutputFormatter_YUV_FLOAT), &typeid(COptDCTRGBOutputFormatter_YUV_FLOAT)},
        {false, DF_COMPONENT_16BIT_10_6, 1, false, 4, typeid(CBaseDCTOutputFormatterYUV_USHORT_10_6),
         &typeid(COptDCTOutputFormatterYUV_USHORT_10_6<kClipSSE2>),
         &typeid(COptDCTOutputFormatterYUV_USHORT_10_6<kClipSSE41>)},
        {false, DF_COMPONENT_16BIT_10_6, 1, true, 8, typeid(CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn),
         &typeid(COptDCTOutputFormatterYUV_USHORT_10_6_10BitIn<kClipSSE2>),
         &typeid(COptDCTOutputFormatterYUV_USHORT_10_6_10BitIn<kClipSSE41>)},
        {true, DF_COMPONENT_16BIT_10_6, 1, false, 8, typeid(CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6),
         &typeid(COptDCTRGBOutputFormatter_YUV_USHORT_10_6<kClipSSE2>),
         &typeid(COptDCTRGBOutputFormatter_YUV_USHORT_10_6<kClipSSE41>)},
        {false, DF_COMPONENT_S2_14, 1, false, 8, typeid(CBaseDCTOutputFormatterYUV_USHORT_2_14),
         &typeid(COptDCTOutputFormatterYUV_USHORT_2_14<kClipSSE2>),
         &typeid(COptDCTOutputFormatterYUV_USHORT_2_14<kClipSSE41>)},
        {false, DF_COMPONENT_S2_14, 1, true, 8, typeid(CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn),
         &typeid(COptDCTOutputFormatterYUV_USHORT_2_14_10BitIn<kClipSSE2>),
         &typeid(COptDCTOutputFormatterYUV_USHORT_2_14_10BitIn<kClipSSE41>)},
        {true, DF_COMPONENT_S2_14, 1, false, 8, typeid(CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14),
         &typeid(COptDCTRGBOutputFormatter_YUV_USHORT_2_14<true>),
         &typeid(COptDCTRGBOutputFormatter_YUV_USHORT_2_14<true>)},
    };
    // One factory serves every build. Both setters run again before each call, so the baseline and
    // RGB-coded settings from the previous build are always overwritten.
    Factory factory;
    for (const auto& c : cases) {
        // Baseline 1 runs first, then 0. The loop order does not matter to the result, because
        // each build's settings are set afresh.
        for (int baseline : {1, 0}) {
            for (int level : {3, 4}) {
                factory.SetBaseline(baseline);
                factory.SetCompressedRGB(c.compressedRGB);
                // The unique_ptr owns the returned formatter and deletes it at the end of each
                // iteration. The fifth argument is fixed at 1 and the last one is the SIMD level
                // under test.
                std::unique_ptr<CDCTOutputFormatter> f(factory.NewCDCTOutputFormatter(
                    DF_ComponentType_t(c.type), DF_Resolution_t(c.resolution), c.resample,
                    DF_ColorSpace_t(c.space), 1, level));
                // ASSERT aborts the test on a null result, so DynamicType below is never handed a
                // null object.
                ASSERT_NE(nullptr, f) << c.type_.name() << " baseline " << baseline;
                // For example, the DF_COMPONENT_V210 row without resampling gives
                // COptDCTOutputFormatterYUV_V210<kClipSSE41> at baseline 0, level 4. At baseline 1
                // it gives CBaseDCTOutputFormatterYUV_V210 at both levels.
                const std::type_info* opt = level == 3 ? c.opt3 : c.opt4;
                const std::type_info& want = baseline == 0 && opt != nullptr ? *opt : c.type_;
                // Equality of std::type_info matches one exact class. A subclass or sibling of the
                // expected class therefore fails, and the message names the class that was wanted.
                EXPECT_TRUE(vog_test::DynamicType(*f) == want) << want.name() << " baseline " << baseline;
            }
        }
    }
}

}  // namespace
