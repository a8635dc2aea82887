// Decoder entries of the C interface.
#include <new>

#include "sdk/VOGDecoder.h"
#include "VOG_SDK.h"
#include "sdk/SdkState.h"
#include "sdk/types/VOG_Status.h"

using namespace vog;

extern "C" {

// The decoder entries of the C interface: create builds and configures a handle, configure runs
// configuration again on a live handle, decode checks buffers and state before calling
// decode_frame, and delete frees the handle. Create hands out a handle only when its whole
// configuration succeeded. On any failure it deletes what it built and leaves *decoder as the
// caller had it. Every call into a handle sits inside a catch-all that turns exceptions into
// kSdkUnexpected. Create refuses to run before VOG_Initialize.
int32_t VOG_CreateDecoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                          const VOG_DecodeOperationParams_t* operation, _VOG_Decoder** decoder) {
    if (!SdkInitialized()) return kSdkInvalidState;
    if (decoder == nullptr || compressed == nullptr || uncompressed == nullptr || operation == nullptr)
        return kSdkInvalidValue;
    if (compressed->size != sizeof(VOG_CompressedParams_t) || uncompressed->size != sizeof(VOG_UncompressedParams_t) ||
        operation->size != sizeof(VOG_DecodeOperationParams_t))
        return kSdkIncompatibleRecordVersion;
    _VOG_Decoder* handle = nullptr;
    try {
        handle = new _VOG_Decoder;
        const int32_t status = handle->Configure(compressed, uncompressed, operation);
        // On a failed Configure the handle is freed here, so the caller never receives a
        // half-configured decoder.
        if (status != kSuccessful) {
            delete handle;
            return status;
        }
    } catch (...) {
        // The delete is wrapped again so that a destructor that throws during cleanup still ends
        // in kSdkUnexpected rather than escaping to C.
        try {
            delete handle;
        } catch (...) {
        }
        return kSdkUnexpected;
    }
    *decoder = handle;
    return kSuccessful;
}

// Unlike create, a failed Configure here leaves the handle alive. The caller keeps ownership and
// must still call VOG_DeleteDecoder.
int32_t VOG_ConfigureDecoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                             const VOG_DecodeOperationParams_t* operation, _VOG_Decoder* decoder) {
    try {
        // The records are checked before the handle, as at create.
        const int32_t status = VOGDecoder::CheckRecords(compressed, uncompressed, operation);
        if (status != kSuccessful) return status;
        if (decoder == nullptr) return kSdkInvalidValue;
        return decoder->Configure(compressed, uncompressed, operation);
    } catch (...) {
        return kSdkUnexpected;
    }
}

int32_t VOG_DecodeFrame(_VOG_Decoder* decoder, const void* frame, void* destination, uint32_t sourceSize,
                        uint32_t destinationSize) {
    if (decoder == nullptr || frame == nullptr || destination == nullptr) return kSdkInvalidValue;
    // The buffer sizes are compared with the least sizes the handle reports, before its state is
    // checked. For example, a 1000-byte source against a required 1200 returns kSdkInvalidValue.
    if (sourceSize < decoder->RequiredCodedBytes() || destinationSize < decoder->RequiredUncompressedBytes())
        return kSdkInvalidValue;
    // A handle whose last configuration failed half-way is not fit to decode.
    if (!decoder->Configured()) return kSdkInvalidState;
    try {
        return decoder->decode_frame(static_cast<const unsigned char*>(frame), static_cast<unsigned char*>(destination),
                                     sourceSize, destinationSize);
    } catch (...) {
        return kSdkUnexpected;
    }
}

// Null is accepted and ignored. Any exception from the destructor is swallowed so none reaches a C
// caller, and the pointer is dead afterwards.
void VOG_DeleteDecoder(_VOG_Decoder* decoder) {
    if (decoder == nullptr) return;
    try {
        delete decoder;
    } catch (...) {
    }
}

}  // extern "C"
