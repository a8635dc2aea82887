// The C interface names the codes a caller passes and the statuses it gets
// back; the engines use their own C++ enumerations. These checks keep the
// two in step: a code changed on one side alone stops the build.
#include "sdk/types/DF_Types.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Compile-time checks that each public constant of the C interface equals its engine-side
// counterpart, across component types, component orders, field layouts, resolutions, colour-volume
// flags and statuses. The file produces no run-time code: an anonymous namespace holding two
// constexpr helpers and static_asserts. Same takes both values as long long, so a public constant
// and an enumerator of another enumeration compare as plain integers. This avoids a direct
// comparison between two different enumeration types. Only numbers are tied, never names, so a
// public constant added without a line here goes unchecked.
constexpr bool Same(long long c, long long cpp) { return c == cpp; }

// Component types.
static_assert(Same(VOG_COMPONENT_8BIT, DF_COMPONENT_8BIT), "component type");
// Each line ties one pair. Renaming either side keeps the check valid, while renumbering one side
// alone breaks it.
static_assert(Same(VOG_COMPONENT_16BIT_10_6, DF_COMPONENT_16BIT_10_6), "component type");
static_assert(Same(VOG_COMPONENT_S2_14, DF_COMPONENT_S2_14), "component type");
static_assert(Same(VOG_COMPONENT_S16, DF_COMPONENT_S16), "component type");
static_assert(Same(VOG_COMPONENT_FLOAT, DF_COMPONENT_FLOAT), "component type");
static_assert(Same(VOG_COMPONENT_10BIT_2_8, DF_COMPONENT_10BIT_2_8), "component type");
static_assert(Same(VOG_COMPONENT_V210, DF_COMPONENT_V210), "component type");
static_assert(Same(VOG_COMPONENT_16BIT_12_4, DF_COMPONENT_16BIT_12_4), "component type");

// Component orders.
static_assert(Same(VOG_ORDER_Y0CBY1CR, DF_ORDER_Y0CbY1Cr), "component order");
static_assert(Same(VOG_ORDER_CBY0CRY1, DF_ORDER_CbY0CrY1), "component order");
static_assert(Same(VOG_ORDER_ARGB, DF_ORDER_ARGB), "component order");
static_assert(Same(VOG_ORDER_BGRA, DF_ORDER_BGRA), "component order");
// From here the public and engine names part. The public RGB order must carry the same number as
// DF_ORDER_3COMP_A, BGR as 3COMP_B, RGBX as 4COMP_C and XBGR as 4COMP_D.
static_assert(Same(VOG_ORDER_RGB, DF_ORDER_3COMP_A), "component order");
static_assert(Same(VOG_ORDER_BGR, DF_ORDER_3COMP_B), "component order");
static_assert(Same(VOG_ORDER_RGBX, DF_ORDER_4COMP_C), "component order");
static_assert(Same(VOG_ORDER_XBGR, DF_ORDER_4COMP_D), "component order");
// The last four public orders are tied to the engine's DF_PUBLIC_ constants rather than its
// DF_ORDER_ set.
static_assert(Same(VOG_ORDER_444_YCBCR, DF_PUBLIC_ORDER_444_YCBCR), "component order");
static_assert(Same(VOG_ORDER_444_FULL_RANGE, DF_PUBLIC_ORDER_444_FULLRANGE), "component order");
static_assert(Same(VOG_ORDER_Y0CBY1CR_FULL_RANGE, DF_PUBLIC_ORDER_Y0CbY1Cr_FULL), "component order");
static_assert(Same(VOG_ORDER_CBY0CRY1_FULL_RANGE, DF_PUBLIC_ORDER_CbY0CrY1_FULL), "component order");

// Field layouts.
static_assert(Same(VOG_FIELDS_INTERLEAVED, DF_FIELDS_INTERLEAVED), "field layout");
static_assert(Same(VOG_FIELDS_1_THEN_2, DF_FIELDS_1_THEN_2), "field layout");
static_assert(Same(VOG_FIELD_1_ONLY, DF_FIELD_1_ONLY), "field layout");
static_assert(Same(VOG_FIELD_2_ONLY, DF_FIELD_2_ONLY), "field layout");
// The public progressive layout is tied to DF_PROGRESSIVE, which carries no FIELDS prefix.
static_assert(Same(VOG_FIELDS_PROGRESSIVE, DF_PROGRESSIVE), "field layout");
static_assert(Same(VOG_FIELD_1_REDUCED, DF_FIELD_1_REDUCED), "field layout");
static_assert(Same(VOG_FIELD_2_REDUCED, DF_FIELD_2_REDUCED), "field layout");

// Resolutions.
static_assert(Same(VOG_RESOLUTION_FULL, DF_RES_FULL), "resolution");
// VOG_MakeDecodeOperationParams copies a resolution into the decode record unchanged, so public
// and engine resolution numbers must be the same values.
static_assert(Same(VOG_RESOLUTION_HALF, DF_RES_HALF), "resolution");
static_assert(Same(VOG_RESOLUTION_QUARTER, DF_RES_QUARTER), "resolution");

// Colour-volume flags: 1 << the coded ColorVolume code.
constexpr long long Flag(ColorVolume code) { return 1LL << code; }
// Each public colour-volume value is a single bit whose position is the coded value. Flag(0) is 1,
// Flag(3) is 1 << 3 = 8 and Flag(5) is 32. The shift is done on 1LL so the result stays in the
// long long type that Same compares.
static_assert(Same(VOG_COLOR_VOLUME_YCBCR, Flag(0)), "colour volume");
static_assert(Same(VOG_COLOR_VOLUME_RGB, Flag(1)), "colour volume");
static_assert(Same(VOG_COLOR_VOLUME_YCBCR_2, Flag(2)), "colour volume");
static_assert(Same(VOG_COLOR_VOLUME_RGB_3, Flag(3)), "colour volume");
static_assert(Same(VOG_COLOR_VOLUME_YCBCR_4, Flag(4)), "colour volume");
static_assert(Same(VOG_COLOR_VOLUME_FULL_RANGE, Flag(5)), "colour volume");

// Statuses.
static_assert(Same(VOG_SUCCESS, kSuccessful), "status");
// These engine statuses follow the same order as the ErrorString rows in VOG_Interface.cpp, which
// StatusText picks by -code. The asserts tie numbers only, not text rows, so renumbering a status
// also changes which text it is given.
static_assert(Same(VOG_ERR_FILE, kErrFile), "status");
static_assert(Same(VOG_ERR_SEQUENCE, kErrSequence), "status");
static_assert(Same(VOG_ERR_BIT_STREAM, kErrBitStream), "status");
static_assert(Same(VOG_ERR_NON_HD_FORMAT, kErrNonHDFormat), "status");
static_assert(Same(VOG_ERR_HUFFMAN_DECODE, kErrHuffmanDecode), "status");
static_assert(Same(VOG_ERR_MB_ADDRESS_INCR, kErrMBAddressIncr), "status");
// This is the status VOG_CreateEncoder returns when a new handle has no engine or the engine
// reports a non-zero status.
static_assert(Same(VOG_ERR_MEMORY_ALLOCATION, kErrMemoryAllocation), "status");
static_assert(Same(VOG_ERR_NO_INITIALIZATION, kErrNoInitialization), "status");
static_assert(Same(VOG_ERR_UNSUPPORTED_BITRATE, kErrUnsupportedBitrate), "status");
static_assert(Same(VOG_ERR_MISALIGNMENT, kErrMisalignment), "status");
static_assert(Same(VOG_ERR_SET_EVENT_FAILED, kErrSetEventFailed), "status");
static_assert(Same(VOG_ERR_MP_WAIT_FOR_EVENT, kErrMPWaitForEvent), "status");
static_assert(Same(VOG_ERR_MP_NOTIFY_QUEUE, kErrMPNotifyQueue), "status");
static_assert(Same(VOG_ERR_MP_SET_EVENT, kErrMPSetEvent), "status");
static_assert(Same(VOG_ERR_FATAL_EXCEPTION, kErrFatalException), "status");
static_assert(Same(VOG_ERR_DECODE_MODE_NOT_SUPPORTED, kErrDecodeModeNotSupported), "status");
static_assert(Same(VOG_ERR_ENCODE_BUFFER_OVERFLOW, kErrEncodeBufferOverflow), "status");
static_assert(Same(VOG_ERR_ENCODE_MODE_NOT_SUPPORTED, kErrEncodeModeNotSupported), "status");
static_assert(Same(VOG_ERR_INPUT_BUFFER_UNALIGNED, kErrInputBufferUnaligned), "status");
static_assert(Same(VOG_ERR_OUTPUT_BUFFER_UNALIGNED, kErrOutputBufferUnaligned), "status");
static_assert(Same(VOG_ERR_ROWBYTES_UNALIGNED, kErrRowbytesUnaligned), "status");
static_assert(Same(VOG_ERR_ENCODE_ROWBYTES_UNALIGNED, kErrEncodeRowBytesUnaligned), "status");
static_assert(Same(VOG_ERR_DECODE_ROWBYTES_UNALIGNED, kErrDecodeRowBytesUnaligned), "status");
static_assert(Same(VOG_ERR_ENCODE_GAP_UNALIGNED, kErrEncodeGapUnaligned), "status");
static_assert(Same(VOG_ERR_DECODE_GAP_UNALIGNED, kErrDecodeGapUnaligned), "status");
static_assert(Same(VOG_ERR_VCID_NOT_IN_LIST, kErrVcidNotInList), "status");
static_assert(Same(VOG_ERR_MACROBLOCK_INDICES, kErrMacroblockIndices), "status");
static_assert(Same(VOG_ERR_CRC_NOT_OK, kErrCrcNotOk), "status");
static_assert(Same(VOG_ERR_INVALID_QUANT_LEVEL, kErrInvalidQuantLevel), "status");
static_assert(Same(VOG_ERR_INVALID_MB_STRIDE, kErrInvalidMBStride), "status");
static_assert(Same(VOG_ERR_DISTORTION_TYPE, kErrDistortionType), "status");
static_assert(Same(VOG_ERR_INITIALIZATION_FAILED, kErrInitializationFailed), "status");
static_assert(Same(VOG_ERR_BIT_COST_COMPUTATION, kErrBitCostComputation), "status");
static_assert(Same(VOG_ERR_RESET_EVENT, kErrResetEvent), "status");
static_assert(Same(VOG_ERR_COMP_INFO_VALIDATION, kErrCompInfoValidation), "status");
static_assert(Same(VOG_ERR_UNCOMP_INFO_VALIDATION, kErrUnCompInfoValidation), "status");
static_assert(Same(VOG_ERR_OPERATION_NOT_SUPPORTED, kErrOperationNotSupported), "status");
static_assert(Same(VOG_ERR_TENT_FILTER, kErrTentFilter), "status");
static_assert(Same(VOG_ERR_METADATA_INSERTION, kErrMetaDataInsertion), "status");
static_assert(Same(VOG_ERR_METADATA_EXTRACTION, kErrMetaDataExtraction), "status");
static_assert(Same(VOG_ERR_NO_METADATA, kErrNoMetaData), "status");
static_assert(Same(VOG_ERR_INVALID_PARAMETER_CODE, kErrInvalidParameterCode), "status");
static_assert(Same(VOG_ERR_LOCK_AND_GET_BUFFER, kErrLockAndGetBuffer), "status");
static_assert(Same(VOG_ERR_COLOR_CONVERSIONS_FORBIDDEN, kErrColorConversionsForbidden), "status");
// The SDK statuses from here on are the ones StatusText finds by code in errorInfos. Every entry
// point also returns the first one for any exception it catches.
static_assert(Same(VOG_ERR_SDK_UNEXPECTED, kSdkUnexpected), "status");
static_assert(Same(VOG_ERR_SDK_INVALID_COMPRESSION_ID, kSdkInvalidCompressionID), "status");
static_assert(Same(VOG_ERR_SDK_BAD_UNCOMPRESSED_PARAMS, kSdkBadUncompressedParams), "status");
static_assert(Same(VOG_ERR_SDK_BUFFER_TOO_SMALL, kSdkBufferTooSmall), "status");
// Returned by the create entries before VOG_Initialize and by the frame entries on a handle whose
// last configuration did not finish.
static_assert(Same(VOG_ERR_SDK_INVALID_STATE, kSdkInvalidState), "status");
// Returned for null pointers and for frame buffers smaller than the sizes the handle stores.
static_assert(Same(VOG_ERR_SDK_INVALID_VALUE, kSdkInvalidValue), "status");
static_assert(Same(VOG_ERR_SDK_PRECISION_TOO_LOW, kSdkPrecisionTooLow), "status");
static_assert(Same(VOG_ERR_SDK_BAD_USER_DATA_LABEL, kSdkBadUserDataLabel), "status");
static_assert(Same(VOG_ERR_SDK_USER_DATA_TOO_BIG, kSdkUserDataTooBig), "status");
static_assert(Same(VOG_ERR_SDK_INVALID_DATA, kSdkInvalidData), "status");
// Returned when a record's size field is not sizeof its type. The Make helpers set that field, so
// records they fill pass.
static_assert(Same(VOG_ERR_SDK_INCOMPATIBLE_RECORD, kSdkIncompatibleRecordVersion), "status");

}  // namespace
}  // namespace vog
