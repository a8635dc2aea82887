// The encoder entries of the C interface. No exception crosses them.
#include <new>

#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "sdk/SdkState.h"
#include "sdk/types/VOG_Status.h"

using namespace vog;

extern "C" {

// The encoder entries of the C interface. Create checks the SDK state, the pointers and the record
// sizes, then builds a handle. It rejects the handle with kErrMemoryAllocation when the engine is
// absent or reports a non-zero status. It then runs Configure and hands the handle out only on
// success. Configure checks the records with VOGEncoder::CheckRecords before running Configure on
// a live handle. Encode checks buffers and the configured flag before encode_frame, and delete
// frees the handle. Every call into a handle is wrapped so that exceptions come back as
// kSdkUnexpected.
int32_t VOG_CreateEncoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                          const VOG_EncodeOperationParams_t* operation, _VOG_Encoder** encoder) {
    if (CheckSdkState() != kSuccessful) return kSdkInvalidState;
    if (encoder == nullptr) return kSdkInvalidValue;
    if (compressed == nullptr || uncompressed == nullptr || operation == nullptr) return kSdkInvalidValue;
    if (compressed->size != sizeof(VOG_CompressedParams_t) || uncompressed->size != sizeof(VOG_UncompressedParams_t) ||
        operation->size != sizeof(VOG_EncodeOperationParams_t))
        return kSdkIncompatibleRecordVersion;
    _VOG_Encoder* object = nullptr;
    try {
        object = new _VOG_Encoder();
        // A handle without its engine could never encode.
        if (object->Engine() == nullptr || object->Engine()->Status() != 0) {
            delete object;
            return kErrMemoryAllocation;
        }
        const int32_t status = object->Configure(compressed, uncompressed, operation);
        if (status != kSuccessful) {
            delete object;
            return status;
        }
    } catch (...) {
        delete object;
        return kSdkUnexpected;
    }
    *encoder = object;
    return kSuccessful;
}

// A failed Configure here keeps the handle but leaves Configured() false. VOG_EncodeFrame then
// answers kSdkInvalidState until a later configuration runs to its end.
int32_t VOG_ConfigureEncoder(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                             const VOG_EncodeOperationParams_t* operation, _VOG_Encoder* encoder) {
    try {
        // The records are checked before the handle, so a malformed record reports its own status
        // even when encoder is null.
        const int32_t status = VOGEncoder::CheckRecords(compressed, uncompressed, operation);
        if (status != kSuccessful) return status;
        if (encoder == nullptr) return kSdkInvalidValue;
        return encoder->Configure(compressed, uncompressed, operation);
    } catch (...) {
        return kSdkUnexpected;
    }
}

int32_t VOG_EncodeFrame(_VOG_Encoder* encoder, const void* source, void* destination, uint32_t sourceSize,
                        uint32_t destinationSize, uint32_t* written) {
    // Whatever fails, an exception included, the caller reads no bytes.
    if (written != nullptr) *written = 0;
    try {
        if (encoder == nullptr || source == nullptr || destination == nullptr) return kSdkInvalidValue;
        // Both required sizes start at 0, so on a handle that never finished configuring these
        // checks pass and the Configured() test below is what refuses it. For example, sourceSize
        // 500 against a stored 800 gives kSdkInvalidValue.
        if (sourceSize < encoder->RequiredUncompressedBytes() || destinationSize < encoder->RequiredCodedBytes())
            return kSdkInvalidValue;
        // A handle whose last configuration failed half-way is not fit to encode.
        if (!encoder->Configured()) return kSdkInvalidState;
        // The byte count goes through a local, so *written changes only after encode_frame
        // returns. A throw leaves the 0 stored at the top.
        uint32_t count = 0;
        const int32_t status = encoder->encode_frame(source, destination, sourceSize, destinationSize, &count);
        if (written != nullptr) *written = count;
        return status;
    } catch (...) {
        return kSdkUnexpected;
    }
}

// Null is ignored. Exceptions from destruction are swallowed so none crosses into C.
void VOG_DeleteEncoder(_VOG_Encoder* encoder) {
    if (encoder == nullptr) return;
    try {
        delete encoder;
    } catch (...) {
    }
}

}  // extern "C"
