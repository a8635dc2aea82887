// The SDK's encoder object: an encoder handle. It owns the frame encoder,
// builds the quantiser reciprocal and DC code tables of its profile, fills
// the record the engine sets itself up from and remembers the least buffer
// sizes a frame call must provide.
#ifndef VOG_SDK_VOGENCODER_H
#define VOG_SDK_VOGENCODER_H

#include <cstdint>
#include <memory>

#include "encoder/EncoderRecords.h"
#include "sdk/VOGBase.h"
#include "VOG_SDK.h"

namespace vog {

class HDEncoder;

// The most threads the interface passes on to an encoder.
constexpr uint32_t MAX_THREADS_ENCODE = 64;

class VOGEncoder : public VOGBase {
public:
    VOGEncoder();
    ~VOGEncoder() override;

    // Profile set-up plus the reciprocal tables and the DC code table; 0, -4 or -35.
    int32_t setup_from_vcid(uint16_t compressionID) override;
    // Base set-up, then the engine's initialisation for operation 1 (encode)
    // or 4 (metadata only). 0 or a status.
    int32_t set_io_types(const CompInfo_t* profile, const UncompInfo_t* buffer, CodecOperation_t operation);
    // min(n, 48, the engine's rows) threads, 0 counting as 1; 0 or the engine's status.
    int32_t set_threads(uint32_t n);
    // 0 with *written = the coded frame bytes, or a status with *written = 0.
    int32_t encode_frame(const void* source, void* destination, uint32_t sourceSize, uint32_t destinationSize,
                         uint32_t* written);
    int32_t insert_metadata(unsigned char* frame, unsigned char* packets);
    int32_t set_vcid(uint16_t compressionID) { return setup_from_vcid(compressionID); }
    // Fills the engine record as set_io_types does; answers the RGB 4:4:4 flag.
    uint32_t setup_encoder_data();

    // The checks that come before the handle is looked at: SDK state,
    // record sizes, compression ID, least resolution-independent picture.
    static int32_t CheckRecords(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                                const VOG_EncodeOperationParams_t* operation);
    // The whole configuration of VOG_CreateEncoder and VOG_ConfigureEncoder.
    int32_t Configure(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                      const VOG_EncodeOperationParams_t* operation);

    HDEncoder* Engine() const { return engine_.get(); }
    bool Configured() const { return configured_; }
    uint32_t ThreadCount() const { return threadCount_; }
    uint64_t RequiredCodedBytes() const { return requiredCodedBytes_; }
    uint64_t RequiredUncompressedBytes() const { return requiredUncompressedBytes_; }
    const uint32_t* LumaReciprocals() const { return lumaRecip_; }
    const uint32_t* ChromaReciprocals() const { return chromaRecip_; }
    const uint32_t* DCCodes() const { return dcCentre_; }
    const __EncoderInitialize__struct_t_& InitRecord() const { return initRecord_; }

private:
    static constexpr int kDCReach = 8191;  // room for the 10-bit profiles' differences
    uint32_t dcCodes_[2 * kDCReach + 1] = {};
    alignas(16) uint32_t lumaTable_[64] = {};
    alignas(16) uint32_t chromaTable_[64] = {};
    uint32_t* lumaRecip_ = lumaTable_;
    uint32_t* chromaRecip_ = chromaTable_;
    const uint32_t* dcCentre_ = nullptr;
    uint32_t rgb444_ = 0;
    std::unique_ptr<HDEncoder> engine_;
    uint32_t threadCount_ = 1;
    __EncoderInitialize__struct_t_ initRecord_;
    uint32_t ycbcr_ = 0;
    uint64_t requiredCodedBytes_ = 0;
    uint64_t requiredUncompressedBytes_ = 0;
    // Set only by a configuration that ran to its end: a handle whose last
    // configuration failed half-way has engine state and sizes that need not
    // agree, and must not encode.
    bool configured_ = false;
};

}  // namespace vog

// The opaque handle of the C interface.
struct _VOG_Encoder final : public vog::VOGEncoder {};

#endif
