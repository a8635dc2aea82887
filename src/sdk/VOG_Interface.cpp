// Library state, version, status texts and record makers of the C interface.
#include <cstring>

#include "VOG_SDK.h"
#include "sdk/VOGBase.h"
#include "sdk/SdkState.h"
#include "sdk/types/VOG_Status.h"
#include "threads/CpuDetect.h"

namespace vog {
namespace {

// Holds the library-wide initialized flag that the create entries test, the version numbers, the
// status-to-text lookup and the helpers that fill the public parameter records. StatusText looks a
// code up first among the SDK statuses in errorInfos. It then looks by position in ErrorString for
// codes 0 down to -44, and otherwise gives a fixed text. Each Make helper stamps the record's size
// field with sizeof that record. That is the value create and configure compare against, so
// records built here pass that check.
struct ErrorInfo {
    int32_t code;
    char text[kStatusTextSize];
};

// Only the SDK's own statuses are listed here, matched by code, so their order does not matter.
const ErrorInfo errorInfos[] = {
    {kSdkUnexpected, "An unexpected error occurred"},
    {kSdkInvalidCompressionID, "The Compression ID is invalid"},
    {kSdkBadUncompressedParams, "The parameters of uncompressed buffer are wrong"},
    {kSdkBufferTooSmall, "The buffer provided is too small"},
    {kSdkInvalidState, "The SDK state is invalid for the operation"},
    {kSdkInvalidValue, "The value specified is invalid"},
    {kSdkPrecisionTooLow, "The precision of input component type is too low"},
    {kSdkBadUserDataLabel, "User data label is wrong"},
    {kSdkUserDataTooBig, "User data size is too big"},
    {kSdkInvalidData, "Data is invalid"},
    {kSdkIncompatibleRecordVersion, "The version of parameter structure is incompatible with SDK"},
};

// Indexed by -code.
const char ErrorString[45][kStatusTextSize] = {
    "VIDAVAD SUCCESSFUL",
    "VIDAVAD ERROR in File",
    "VIDAVAD ERROR in Sequence",
    "VIDAVAD ERROR in BitStream",
    "VIDAVAD ERROR Non HD Format",
    "VIDAVAD ERROR in Huffman Decode",
    "VIDAVAD ERROR in MBaddress Incr",
    "VIDAVAD ERROR in Memory Allocation",
    "VIDAVAD ERROR No Initialization",
    "VIDAVAD ERROR unsupported bitrate",
    "VIDAVAD ERROR Misalignment",
    "VIDAVAD ERROR set event failed",
    "VIDAVAD ERROR MP wait for event",
    "VIDAVAD ERROR MP Notify Queue",
    "VIDAVAD ERROR MP Set Event",
    "VIDAVAD ERROR Fatal Exception",
    "VIDAVAD ERROR Decode Mode Not Supported",
    "VIDAVAD ERROR Encode Buffer Overflow",
    "VIDAVAD ERROR Encode Mode Not Supported",
    "VIDAVAD ERROR Input Buffer unaligned",
    "VIDAVAD ERROR Output Buffer unaligned",
    "VIDAVAD ERROR Rowbytes Unaligned",
    "VIDAVAD ERROR RowBytes for Encode unaligned",
    "VIDAVAD ERROR RowBytes for Decode unaligned",
    "VIDAVAD ERROR Interfiled gap bytes for Encode unaligned",
    "VIDAVAD ERROR Interfiled gap bytes for Decode unaligned",
    "VIDAVAD ERROR VCID Does Not Belong To The List",
    "VIDAVAD ERROR In Macroblock Indices",
    "VIDAVAD ERROR CRC Not OK",
    "VIDAVAD ERROR Invalid Quant Level",
    "VIDAVAD ERROR Invalid MB Stride",
    "VIDAVAD ERROR Distortion Type Not Supported",
    "VIDAVAD ERROR Initialization Failed",
    "VIDAVAD ERROR In BitCost Computation",
    "VIDAVAD ERROR In Reset Event",
    "VIDAVAD ERROR In CompInfo Validation",
    "VIDAVAD ERROR In UnCompInfo Validation",
    "VIDAVAD ERROR Operation Not Supported",
    "VIDAVAD ERROR In Enabling Tent Filter",
    "VIDAVAD ERROR In MetaData Insertion",
    "VIDAVAD ERROR In MetaData Extraction",
    "VIDAVAD ERROR In MetaData No Meta Data",
    "VIDAVAD ERROR Invalid Parameter Code",
    "VIDAVAD ERROR LOCK and GET Buffer Failed",
    "VIDAVAD ERROR Color conversions forbidden",
};

// Set only by VOG_Initialize, and nothing here clears it.
bool VOG_initialized = false;

}  // namespace

const char* StatusText(int32_t code) {
    for (const ErrorInfo& info : errorInfos) {
        if (info.code == code) return info.text;
    }
    // The range keeps the index within the 45 rows, so -7 picks row 7. Positive codes and codes
    // below -44 fall through to the fixed text.
    if (code <= 0 && code >= -44) return ErrorString[-code];
    return "Unknown error code.";
}

bool SdkInitialized() { return VOG_initialized; }

// The same flag given as a status; VOG_CreateEncoder uses this form.
int32_t CheckSdkState() { return VOG_initialized ? kSuccessful : kSdkInvalidState; }

}  // namespace vog

extern "C" {

int32_t VOG_Initialize(void) {
    using namespace vog;
    // A second call returns success without running the static set-up again.
    if (VOG_initialized) return kSuccessful;
    try {
        const int32_t status = VOGBase::static_init();
        // Whatever status static_init gives, the caller sees kSdkUnexpected. The flag stays false,
        // so a later call tries again.
        if (status != kSuccessful) return kSdkUnexpected;
        static_init_cpu();
        // Set only after both set-up steps, so a throw from static_init_cpu leaves the SDK
        // uninitialised.
        VOG_initialized = true;
        return kSuccessful;
    } catch (...) {
        return kSdkUnexpected;
    }
}

// Does nothing, so the initialized flag stays set and the entries keep working after it.
void VOG_Finalize(void) {}

void VOG_GetVersion(uint32_t* major, uint32_t* minor, uint32_t* revision, uint32_t* build, char* stage) {
    // Each output pointer may be null and is then skipped. stage receives one character with no
    // terminator.
    if (major) *major = 2;
    if (minor) *minor = 2;
    if (revision) *revision = 4;
    if (build) *build = 25;
    if (stage) *stage = 'r';
}

void VOG_GetErrorString(int32_t code, char* text) {
    if (text == nullptr) return;
    // text must have room for the longest table entry. StatusText never returns null, so strcpy
    // always has a source.
    std::strcpy(text, vog::StatusText(code));
}

int32_t VOG_MakeCompressedParamsHD(VOG_CompressedParams_t* params, uint32_t compressionID) {
    if (params == nullptr) return vog::kSdkInvalidValue;
    // The bit-depth word is left as it was.
    params->size = sizeof(VOG_CompressedParams_t);
    params->compressionID = compressionID;
    // The HD form zeroes width, height and colour volume, while the RI form below takes them from
    // the caller.
    params->width = 0;
    params->height = 0;
    params->colorVolume = 0;
    return vog::kSuccessful;
}

int32_t VOG_MakeCompressedParamsRI(VOG_CompressedParams_t* params, uint32_t compressionID, uint32_t width,
                                   uint32_t height, uint32_t colorVolume, uint32_t bitDepth) {
    if (params == nullptr) return vog::kSdkInvalidValue;
    *params = {sizeof(VOG_CompressedParams_t), compressionID, width, height, colorVolume, bitDepth};
    return vog::kSuccessful;
}

int32_t VOG_MakeUncompressedParams(VOG_UncompressedParams_t* params, uint32_t componentType,
                                   uint32_t componentOrder, uint32_t fieldOrder, uint32_t widthSource,
                                   uint32_t interFieldGap, uint32_t rowBytes) {
    if (params == nullptr) return vog::kSdkInvalidValue;
    *params = {sizeof(VOG_UncompressedParams_t), componentType, componentOrder, fieldOrder, widthSource,
               interFieldGap, rowBytes, 16, 235, 112};
    return vog::kSuccessful;
}

int32_t VOG_MakeUncompressedParamsCustomS214(VOG_UncompressedParams_t* params, uint32_t componentOrder,
                                             uint32_t fieldOrder, uint32_t widthSource, uint16_t blackLevel,
                                             uint16_t whiteLevel, uint16_t chromaExcursion,
                                             uint32_t interFieldGap, uint32_t rowBytes) {
    if (params == nullptr) return vog::kSdkInvalidValue;
    *params = {sizeof(VOG_UncompressedParams_t), 0x8, componentOrder, fieldOrder, widthSource,
               interFieldGap, rowBytes, blackLevel, whiteLevel, chromaExcursion};
    return vog::kSuccessful;
}

int32_t VOG_MakeEncodeOperationParams(VOG_EncodeOperationParams_t* params, uint32_t threadCount) {
    if (params == nullptr) return vog::kSdkInvalidValue;
    *params = {sizeof(VOG_EncodeOperationParams_t), threadCount};
    return vog::kSuccessful;
}

int32_t VOG_MakeDecodeOperationParams(VOG_DecodeOperationParams_t* params, uint32_t resolution,
                                      uint32_t threadCount) {
    if (params == nullptr) return vog::kSdkInvalidValue;
    *params = {sizeof(VOG_DecodeOperationParams_t), threadCount, resolution};
    return vog::kSuccessful;
}

}  // extern "C"
