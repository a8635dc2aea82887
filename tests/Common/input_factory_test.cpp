// Which input formatter class the factory builds for each product, and the
// reference classes standing in for SIMD classes not built yet.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_10_2_8_S214.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_FLOAT.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_USHORT.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_USHORT_2_14.h"
#include "support/TestSupport.h"

namespace input_factory_test {

using namespace vog;
using P = FactoryProduct;

// Pairs a factory product with the exact class that Construct must return for it.
struct Built {
    P product;
    // typeid yields an object that lives for the whole program, so holding a reference in a static
    // table is valid.
    const std::type_info& type;
};

// Every product in the table must be built and must match its entry's class exactly.
const Built kBuilt[] = {
    {P::CBaseDCTInputFormatter_YUV_UCHAR, typeid(CBaseDCTInputFormatter_YUV_UCHAR)},
    {P::CBaseDCTInputFormatter_YUV_USHORT_10_6, typeid(CBaseDCTInputFormatter_YUV_USHORT_10_6)},
    {P::CBaseDCTInputFormatter_YUV_FLOAT, typeid(CBaseDCTInputFormatter_YUV_FLOAT)},
    {P::CBaseInputFormatterYUV_V210, typeid(CBaseInputFormatterYUV_V210)},
    {P::CBaseInputFormatterYUV_10_2_8, typeid(CBaseInputFormatterYUV_10_2_8)},
    {P::CBaseInputFormatterYUV_Short_2_14, typeid(CBaseInputFormatterYUV_Short_2_14)},
    {P::CBaseDCTInputFormatter_RGB_UCHAR, typeid(CBaseDCTInputFormatter_RGB_UCHAR)},
    {P::CBaseDCTInputFormatter_RGB_SHORT, typeid(CBaseDCTInputFormatter_RGB_SHORT)},
    {P::CBaseDCTInputFormatter_RGB_USHORT_10_6, typeid(CBaseDCTInputFormatter_RGB_USHORT_10_6)},
    {P::CBaseDCTInputFormatter_RGB_USHORT_2_14, typeid(CBaseDCTInputFormatter_RGB_USHORT_2_14)},
    {P::CBaseDCTRGBInputFormatter_RGB_UCHAR, typeid(CBaseDCTRGBInputFormatter_RGB_UCHAR)},
    {P::CBaseDCTRGBInputFormatter_RGB_SHORT, typeid(CBaseDCTRGBInputFormatter_RGB_SHORT)},
    {P::CBaseDCTRGBInputFormatter_RGB_USHORT_10_6, typeid(CBaseDCTRGBInputFormatter_RGB_USHORT_10_6)},
    {P::CBaseDCTRGBInputFormatter_RGB_USHORT_2_14, typeid(CBaseDCTRGBInputFormatter_RGB_USHORT_2_14)},
    // Optimised choices: the SIMD class where it has landed, else the
    // reference class of the layout.
    {P::COptDCTRGBInputFormatter_RGB_USHORT_12_4, typeid(COptDCTRGBInputFormatter_RGB_USHORT_12_4)},
    {P::COptDCTInputFormatter_YUV_UCHAR, typeid(COptDCTInputFormatter_YUV_UCHAR)},
    {P::COptDCTInputFormatter_YUV_USHORT_10_6, typeid(COptDCTInputFormatter_YUV_USHORT_10_6)},
    {P::COptDCTInputFormatter_YUV_USHORT_12_4, typeid(COptDCTInputFormatter_YUV_USHORT_12_4)},
    {P::COptDCTInputFormatter_YUV_FLOAT, typeid(COptDCTInputFormatter_YUV_FLOAT)},
    {P::COptDCTInputFormatter_YUV_V210, typeid(COptDCTInputFormatter_YUV_V210)},
    {P::COptInputFormatter_YUV_10Bit_2_8, typeid(COptInputFormatter_YUV_10Bit_2_8)},
    {P::COptDCTInputFormatter_YUV444_USHORT_2_14, typeid(COptDCTInputFormatter_YUV444_USHORT_2_14)},
    {P::COptDCTInputFormatter_RGB_UCHAR, typeid(COptDCTInputFormatter_RGB_UCHAR)},
    {P::COptDCTInputFormatter_RGB_SHORT, typeid(COptDCTInputFormatter_RGB_SHORT)},
    {P::COptDCTInputFormatter_RGB_USHORT_10_6, typeid(COptDCTInputFormatter_RGB_USHORT_10_6)},
    {P::COptDCTInputFormatter_RGB_USHORT_2_14, typeid(COptDCTInputFormatter_RGB_USHORT_2_14)},
    {P::COptDCTRGBInputFormatter_RGB_UCHAR, typeid(COptDCTRGBInputFormatter_RGB_UCHAR)},
    {P::COPtDCTRGBInputFormatter_RGB_SHORT, typeid(COPtDCTRGBInputFormatter_RGB_SHORT)},
    {P::COptDCTRGBInputFormatter_RGB_USHORT_10_6, typeid(COptDCTRGBInputFormatter_RGB_USHORT_10_6)},
    {P::COptDCTRGBInputFormatter_RGB_USHORT_2_14, typeid(COptDCTRGBInputFormatter_RGB_USHORT_2_14)},
};

TEST(InputFactory, BuildsTheReferenceClassOfEachLayout) {
    for (const Built& b : kBuilt) {
        FactoryChoice choice;
        choice.product = b.product;
        // Takes ownership of the input formatter. A null result fails the ASSERT below and ends
        // the test.
        std::unique_ptr<CDCTInputFormatter> fmt(Factory::Construct(choice).input);
        ASSERT_NE(nullptr, fmt) << FactoryProductName(b.product);
        // type_info equality is exact, so a class derived from the expected one fails.
        EXPECT_TRUE(vog_test::DynamicType(*fmt) == b.type) << FactoryProductName(b.product);
        // Every freshly built formatter must report ready as 0 until it is configured.
        EXPECT_EQ(0u, fmt->ready) << "a new formatter is not configured";
    }
}

TEST(InputFactory, NewInputFormatterWithAndWithoutBaseline) {
    Factory f;
    // For 8-bit YCbCr 709 input, baseline 1 must give the reference YUV UCHAR class and baseline 0
    // the optimised one.
    for (_zelBool baseline : {0, 1}) {
        f.SetBaseline(baseline);
        std::unique_ptr<CDCTInputFormatter> u8(f.NewCDCTInputFormatter(DF_COMPONENT_8BIT, DF_COLORSPACE_YCBCR_709, 0));
        ASSERT_NE(nullptr, u8);
        if (baseline)
            EXPECT_TRUE(vog_test::DynamicType(*u8) == typeid(CBaseDCTInputFormatter_YUV_UCHAR));
        else
            EXPECT_TRUE(vog_test::DynamicType(*u8) == typeid(COptDCTInputFormatter_YUV_UCHAR));
        // Component type 0x2 must yield no formatter under either baseline setting.
        std::unique_ptr<CDCTInputFormatter> none(f.NewCDCTInputFormatter(DF_ComponentType_t(0x2), DF_COLORSPACE_YCBCR_709, 0));
        EXPECT_EQ(nullptr, none);
    }
}

}  // namespace
