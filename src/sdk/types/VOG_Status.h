// Status codes of the engines (0 .. -44) and of the SDK interface (-1000 .. -1010).
#ifndef VOG_SDK_STATUS_H
#define VOG_SDK_STATUS_H

#include <cstdint>

namespace vog {

// The underlying type is int32_t, matching StatusText's parameter, so a code passes through
// unchanged. Success is 0 and every failure is negative. Engine codes and SDK codes occupy
// separate ranges, so the range alone tells which layer a code comes from.
enum Status : int32_t {
    // Engine codes.
    kSuccessful = 0,
    kErrFile = -1,
    kErrSequence = -2,
    kErrBitStream = -3,
    kErrNonHDFormat = -4,
    kErrHuffmanDecode = -5,
    kErrMBAddressIncr = -6,
    kErrMemoryAllocation = -7,
    kErrNoInitialization = -8,
    kErrUnsupportedBitrate = -9,
    kErrMisalignment = -10,
    kErrSetEventFailed = -11,
    kErrMPWaitForEvent = -12,
    kErrMPNotifyQueue = -13,
    kErrMPSetEvent = -14,
    kErrFatalException = -15,
    kErrDecodeModeNotSupported = -16,
    kErrEncodeBufferOverflow = -17,
    kErrEncodeModeNotSupported = -18,
    kErrInputBufferUnaligned = -19,
    kErrOutputBufferUnaligned = -20,
    kErrRowbytesUnaligned = -21,
    kErrEncodeRowBytesUnaligned = -22,
    kErrDecodeRowBytesUnaligned = -23,
    kErrEncodeGapUnaligned = -24,
    kErrDecodeGapUnaligned = -25,
    kErrVcidNotInList = -26,
    kErrMacroblockIndices = -27,
    kErrCrcNotOk = -28,
    kErrInvalidQuantLevel = -29,
    kErrInvalidMBStride = -30,
    kErrDistortionType = -31,
    kErrInitializationFailed = -32,
    kErrBitCostComputation = -33,
    kErrResetEvent = -34,
    kErrCompInfoValidation = -35,
    kErrUnCompInfoValidation = -36,
    kErrOperationNotSupported = -37,
    kErrTentFilter = -38,
    kErrMetaDataInsertion = -39,
    kErrMetaDataExtraction = -40,
    kErrNoMetaData = -41,
    kErrInvalidParameterCode = -42,
    kErrLockAndGetBuffer = -43,
    // Last engine code. The values -45 to -999 are unassigned, and StatusText answers them with
    // its unknown-code text.
    kErrColorConversionsForbidden = -44,

    // SDK interface codes.
    kSdkUnexpected = -1000,
    kSdkInvalidCompressionID = -1001,
    kSdkBadUncompressedParams = -1002,
    kSdkBufferTooSmall = -1003,
    kSdkInvalidState = -1004,
    kSdkInvalidValue = -1005,
    kSdkPrecisionTooLow = -1006,
    kSdkBadUserDataLabel = -1007,
    kSdkUserDataTooBig = -1008,
    kSdkInvalidData = -1009,
    // Last SDK code. Anything below it, and any positive value, is likewise unknown to StatusText.
    kSdkIncompatibleRecordVersion = -1010,
};

// Size of every status text field, terminator included.
constexpr int kStatusTextSize = 60;

// The fixed text of a status code; "Unknown error code." for any other value.
const char* StatusText(int32_t code);

}  // namespace vog

#endif
