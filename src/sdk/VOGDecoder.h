// SDK decoder object: the handle behind the decoder entries. It owns a task
// pool and one macroblock-row decoder per pool thread, each with its two
// aligned work buffers, and decodes a frame picture by picture with the rows
// of a picture spread over the pool.
#ifndef VOG_SDK_VOGDECODER_H
#define VOG_SDK_VOGDECODER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "decoder/HDDecoder.h"
#include "format/VOGParser.h"
#include "sdk/VOGBase.h"
#include "VOG_SDK.h"
#include "swl/memory_buffer.h"
#include "swl/thread_pool.h"
#include "threads/RunLatch.h"

namespace vog {

constexpr uint32_t MAX_THREADS_DECODE = 48;
constexpr uint32_t kMaxDecoderResources = 1024;

// One job of a picture: `rows` (1 or 2) macroblock rows from `first` on.
struct decoder_row_job {
    uint32_t first = 0;
    uint32_t rows = 0;
};

// One resource slot: a row decoder, its status and work buffers, and the
// job counter of the picture being decoded. A line of its own each: the
// thread of a slot writes its status and claim while its neighbours' threads
// read theirs.
struct alignas(64) decoder_thread_params {
    std::shared_ptr<HDDecoder> decoder;
    int32_t status = 0;
    swl::memory::aligned_buffer<int16_t> coefficients;
    swl::memory::aligned_buffer<int16_t> planes;
    std::atomic<uint32_t>* counter = nullptr;  // the picture's next job
    const decoder_row_job* jobs = nullptr;
    uint32_t jobCount = 0;
    std::atomic<bool>* failed = nullptr;  // set by the first failing task of the picture
    // Whether a pool task may run the slot's share of the picture: posted
    // once the slot is set up for it; taken by the first task that begins
    // (any task queued for the slot, also one left from an earlier picture);
    // revoked by the calling thread once no job is left for a task that has
    // not begun.
    enum : int32_t { kIdle = 0, kPosted = 1, kTaken = 2, kRevoked = 3 };
    std::atomic<int32_t> claim{kIdle};
    RunLatch* latch = nullptr;  // counts the task out that took the slot

    void Release();
};

class VOGDecoder : public VOGBase, public VOGParser {
public:
    VOGDecoder();
    ~VOGDecoder() override;

    // The checks that come before the handle is looked at: SDK state,
    // record sizes, compression ID, resolution-independent picture size.
    static int32_t CheckRecords(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                                const VOG_DecodeOperationParams_t* operation);
    // Validates the three records and configures the handle (create and
    // configure entries). A status of the first failing check.
    int32_t Configure(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                      const VOG_DecodeOperationParams_t* operation);

    int32_t set_io_types(const CompInfo_t* profile, const UncompInfo_t* buffer, CodecOperation_t operation);
    bool configure_existing_resources();
    bool configure_invalid_resources();
    void set_num_resources(uint32_t n);
    int32_t set_vcid(uint16_t compressionID);

    // Decodes one frame of `sourceSize` readable bytes into the destination.
    int32_t decode_frame(const unsigned char* frame, unsigned char* destination, size_t sourceSize,
                         size_t destinationSize);

    // Full check of a coded frame of `frameSize` bytes: trailer or CRC, then
    // the syntax of every macroblock row. 0 or a negative status. The
    // handle's profile is left as it is.
    int32_t verify_frame(uint16_t compressionID, const unsigned char* frame, size_t frameSize);

    // The frame's metadata packets into a 256-byte output, zero-filled
    // behind them. 0, or -4 for an unknown picture type.
    int32_t extract_metadata(const unsigned char* frame, size_t frameSize, unsigned char* output);

    // False from construction, and after a configuration that failed once it
    // had begun to change the handle, until one succeeds.
    bool Configured() const { return configured_; }
    uint64_t RequiredCodedBytes() const { return requiredCodedBytes_; }
    uint64_t RequiredUncompressedBytes() const { return requiredUncompressedBytes_; }
    uint32_t ResourceCount() const { return resourceCount_; }
    uint32_t AppliedRowBytes() const { return appliedRowBytes_; }
    uint32_t AppliedInterFieldGap() const { return appliedGap_; }
    unsigned long PoolThreads() const { return pool_.num_threads(); }
    decoder_thread_params& Slot(uint32_t i) { return slots_[i]; }

    // Runs the row loop of one slot (the body of each pool task).
    static void decoder_worker_func(decoder_thread_params* slot);

private:
    // What one picture of the frame needs once its header has been checked.
    struct PicturePlan {
        const unsigned char* picture = nullptr;
        const unsigned char* scanIndex = nullptr;
        const unsigned char* data = nullptr;
        size_t dataBytes = 0;
        unsigned char* destination = nullptr;
        uint8_t fieldIndex = 0;
        uint8_t colorTransformBit = 0;
    };
    // Parses and checks the header of a picture and its scan index.
    int32_t CheckPicture(const unsigned char* picture, size_t pictureBytes, PicturePlan& plan);
    int32_t DecodePicture(const PicturePlan& plan, uint32_t rowBytes);
    // The picture's jobs in jobs_, in the order they are handed out to `workers` threads.
    void PlanJobs(const PicturePlan& plan, uint32_t workers);
    // Takes the room of the largest plan, so that a frame call allocates
    // nothing but the pool's tasks, whose lack it can do without; false
    // when the memory cannot be had.
    bool ReservePlan();
    // Takes back the slot's start unless a task has begun it.
    void TakeBack(decoder_thread_params& slot);
    uint32_t ActiveSlots() const;
    void FillWeights(uint16_t* luma, uint16_t* chroma) const;

    uint32_t resourceCount_ = 0;
    uint32_t requestedRowBytes_ = 0, appliedRowBytes_ = 0;
    uint32_t requestedGap_ = 0, appliedGap_ = 0;
    _zelBool requestedFormatterFlag_ = 1, appliedFormatterFlag_ = 0;
    std::unique_ptr<decoder_thread_params[]> slots_;
    std::vector<decoder_row_job> jobs_;  // the picture's jobs in the order they are handed out
    std::vector<size_t> rowCost_;        // PlanJobs' scratch: each row's estimated cost
    // Destroyed after the pool, whose threads count out through it.
    RunLatch latch_;
    swl::thread_pool pool_;
    uint64_t requiredCodedBytes_ = 0;
    uint64_t requiredUncompressedBytes_ = 0;
    bool configured_ = false;
};

}  // namespace vog

// The opaque handle of the C interface.
struct _VOG_Decoder : public vog::VOGDecoder {};

#endif
