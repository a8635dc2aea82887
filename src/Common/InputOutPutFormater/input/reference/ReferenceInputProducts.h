// Creation functions of the reference input formatters: the factory builds these classes only
// through this header, so a family that lands here adds its function here
// and its case in the factory.
#ifndef VOG_FORMATTER_INPUT_REFERENCE_REFERENCEINPUTPRODUCTS_H
#define VOG_FORMATTER_INPUT_REFERENCE_REFERENCEINPUTPRODUCTS_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

CDCTInputFormatter* createBaseDCTInputFormatter_RGB_SHORT();
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_UCHAR();
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_USHORT_10_6();
CDCTInputFormatter* createBaseDCTInputFormatter_RGB_USHORT_2_14();
CDCTInputFormatter* createBaseDCTInputFormatter_YUV_FLOAT();
CDCTInputFormatter* createBaseDCTInputFormatter_YUV_UCHAR();
CDCTInputFormatter* createBaseDCTInputFormatter_YUV_USHORT_10_6();
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_SHORT();
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_UCHAR();
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_USHORT_10_6();
CDCTInputFormatter* createBaseDCTRGBInputFormatter_RGB_USHORT_2_14();
CDCTInputFormatter* createBaseInputFormatterYUV_10_2_8();
CDCTInputFormatter* createBaseInputFormatterYUV_Short_2_14();
CDCTInputFormatter* createBaseInputFormatterYUV_V210();

}  // namespace vog

#endif
