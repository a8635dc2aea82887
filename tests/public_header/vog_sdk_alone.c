/* The public header on its own: compiled as C99 and as C++ by CTest
   (PublicHeader.*), with every warning an error. It includes nothing else,
   uses every kind of name the header gives and takes the address of every
   entry, so a C++-only construct or a missing declaration fails the build. */
#include "VOG_SDK.h"

/* Each constant is named once, so a missing name fails to compile, and as a static initializer in
   C each must be an integer constant expression. */
static const int32_t kCodes[] = {
    VOG_COMPONENT_8BIT, VOG_COMPONENT_16BIT_10_6, VOG_COMPONENT_S2_14, VOG_COMPONENT_S16, VOG_COMPONENT_FLOAT,
    VOG_COMPONENT_10BIT_2_8, VOG_COMPONENT_V210, VOG_COMPONENT_16BIT_12_4,
    VOG_ORDER_Y0CBY1CR, VOG_ORDER_CBY0CRY1, VOG_ORDER_ARGB, VOG_ORDER_BGRA, VOG_ORDER_RGB, VOG_ORDER_BGR,
    VOG_ORDER_RGBX, VOG_ORDER_XBGR, VOG_ORDER_444_YCBCR, VOG_ORDER_444_FULL_RANGE, VOG_ORDER_Y0CBY1CR_FULL_RANGE,
    VOG_ORDER_CBY0CRY1_FULL_RANGE,
    VOG_FIELDS_INTERLEAVED, VOG_FIELDS_1_THEN_2, VOG_FIELD_1_ONLY, VOG_FIELD_2_ONLY, VOG_FIELDS_PROGRESSIVE,
    VOG_FIELD_1_REDUCED, VOG_FIELD_2_REDUCED, VOG_WIDTH_FRAME, VOG_WIDTH_CODED,
    VOG_RESOLUTION_FULL, VOG_RESOLUTION_HALF, VOG_RESOLUTION_QUARTER,
    VOG_COLOR_VOLUME_FROM_ORDER, VOG_COLOR_VOLUME_YCBCR, VOG_COLOR_VOLUME_RGB, VOG_COLOR_VOLUME_YCBCR_2,
    VOG_COLOR_VOLUME_RGB_3, VOG_COLOR_VOLUME_YCBCR_4, VOG_COLOR_VOLUME_FULL_RANGE,
    VOG_SUCCESS, VOG_ERR_BIT_STREAM, VOG_ERR_COLOR_CONVERSIONS_FORBIDDEN, VOG_ERR_SDK_UNEXPECTED,
    VOG_ERR_SDK_INCOMPATIBLE_RECORD};

/* Every entry, through a pointer of the type a caller relies on. */
struct Entries {
    /* Each field has the exact function pointer type a caller relies on, so a declaration with
       other parameter or return types gives a diagnostic, which the warnings-as-errors build turns
       into a failure. */
    int32_t (*initialize)(void);
    void (*finalize)(void);
    void (*getVersion)(uint32_t*, uint32_t*, uint32_t*, uint32_t*, char*);
    void (*getErrorString)(int32_t, char*);
    int32_t (*makeCompressedHD)(VOG_CompressedParams_t*, uint32_t);
    int32_t (*makeCompressedRI)(VOG_CompressedParams_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    int32_t (*makeUncompressed)(VOG_UncompressedParams_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    int32_t (*makeUncompressedS214)(VOG_UncompressedParams_t*, uint32_t, uint32_t, uint32_t, uint16_t, uint16_t,
                                    uint16_t, uint32_t, uint32_t);
    int32_t (*makeEncodeOp)(VOG_EncodeOperationParams_t*, uint32_t);
    int32_t (*makeDecodeOp)(VOG_DecodeOperationParams_t*, uint32_t, uint32_t);
    uint32_t (*uncompressedSize)(const VOG_CompressedParams_t*, const VOG_UncompressedParams_t*, uint32_t);
    uint32_t (*compressedSize)(const VOG_CompressedParams_t*);
    int32_t (*frameInfo)(const void*, unsigned long, VOG_CompressedParams_t*, unsigned long*, unsigned long*);
    int32_t (*setUserData)(void*, unsigned long, unsigned long, const void*, unsigned long);
    int32_t (*getUserData)(const void*, unsigned long, unsigned long*, void*, unsigned long);
    int32_t (*createEncoder)(const VOG_CompressedParams_t*, const VOG_UncompressedParams_t*,
                             const VOG_EncodeOperationParams_t*, _VOG_Encoder**);
    int32_t (*configureEncoder)(const VOG_CompressedParams_t*, const VOG_UncompressedParams_t*,
                                const VOG_EncodeOperationParams_t*, _VOG_Encoder*);
    int32_t (*encodeFrame)(_VOG_Encoder*, const void*, void*, uint32_t, uint32_t, uint32_t*);
    void (*deleteEncoder)(_VOG_Encoder*);
    int32_t (*createDecoder)(const VOG_CompressedParams_t*, const VOG_UncompressedParams_t*,
                             const VOG_DecodeOperationParams_t*, _VOG_Decoder**);
    int32_t (*configureDecoder)(const VOG_CompressedParams_t*, const VOG_UncompressedParams_t*,
                                const VOG_DecodeOperationParams_t*, _VOG_Decoder*);
    int32_t (*decodeFrame)(_VOG_Decoder*, const void*, void*, uint32_t, uint32_t);
    void (*deleteDecoder)(_VOG_Decoder*);
};

/* Initialising a static const with the address of every entry requires each one to be declared, in
   order, with the matching type. */
static const struct Entries kEntries = {
    &VOG_Initialize, &VOG_Finalize, &VOG_GetVersion, &VOG_GetErrorString, &VOG_MakeCompressedParamsHD,
    &VOG_MakeCompressedParamsRI, &VOG_MakeUncompressedParams, &VOG_MakeUncompressedParamsCustomS214,
    &VOG_MakeEncodeOperationParams, &VOG_MakeDecodeOperationParams, &VOG_GetUncompressedBufferSize,
    &VOG_GetCompressedBufferSize, &VOG_GetInfoFromCompressedFrame, &VOG_SetUserData, &VOG_GetUserData,
    &VOG_CreateEncoder, &VOG_ConfigureEncoder, &VOG_EncodeFrame, &VOG_DeleteEncoder, &VOG_CreateDecoder,
    &VOG_ConfigureDecoder, &VOG_DecodeFrame, &VOG_DeleteDecoder};

/* A prior prototype keeps missing-prototype warnings, errors in this build, from firing on the
   definition below. */
int vog_public_header_alone(void);
int vog_public_header_alone(void) {
    VOG_CompressedParams_t picture;
    VOG_UncompressedParams_t buffer;
    VOG_EncodeOperationParams_t encodeOp;
    VOG_DecodeOperationParams_t decodeOp;
    /* The opaque handle types must be usable as pointers without their layout. */
    _VOG_Encoder* encoder = 0;
    _VOG_Decoder* decoder = 0;
    /* Each record carries its own size, set by the caller before it is handed to the SDK. */
    picture.size = sizeof picture;
    buffer.size = sizeof buffer;
    encodeOp.size = sizeof encodeOp;
    decodeOp.size = sizeof decodeOp;
    /* The last code, an entry, both handles and the record sizes all feed the result, so no static
       or local is left unused and no unused warning can fail the build. */
    return (int)kCodes[sizeof kCodes / sizeof kCodes[0] - 1] + (kEntries.initialize != 0) + (encoder == 0) + (decoder == 0) +
           (int)picture.size + (int)buffer.size + (int)encodeOp.size + (int)decodeOp.size;
}
