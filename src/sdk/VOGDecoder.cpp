#include "sdk/VOGDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "decoder/RowSyntax.h"
#include "format/ByteOrder.h"
#include "format/FrameCRC.h"
#include "format/FrameLayout.h"
#include "format/MetaDataPackets.h"
#include "resample/Resampler.h"
#include "sdk/FrameInfo.h"
#include "sdk/codec/UncompInfo.h"
#include "sdk/SdkState.h"
#include "sdk/types/VOG_Status.h"
#include "threads/CpuDetect.h"
#include "threads/SpinWait.h"
#include "transform/ZigZagTables.h"

namespace vog {

namespace {

uint32_t CeilDiv16(uint32_t v) { return (v + 15) / 16; }

// What the transform and output of a macroblock row cost, in coded bytes
// that take as long to parse; only orders rows of different lengths.
constexpr size_t kRowFixedBytes = 8192;

// Pairs at most that the end of a picture is cut into single rows.
constexpr size_t kMaxCutPairs = MAX_THREADS_DECODE;

// The colour-volume code as the header stores it: 5 is written as 6.
uint32_t StoredVolumeCode(ColorVolume v) { return v == 5 ? 6u : v; }

bool IsTwelveBitBuffer(uint32_t type) { return type == DF_COMPONENT_S2_14 || type == DF_COMPONENT_16BIT_12_4; }

void* RunWorkerTask(void* arg) {
    auto* slot = static_cast<decoder_thread_params*>(arg);
    if (slot == nullptr) return arg;
    int32_t posted = decoder_thread_params::kPosted;
    // Taken back, or served by another task of the slot: the picture it was
    // queued for may have ended long ago.
    if (!slot->claim.compare_exchange_strong(posted, decoder_thread_params::kTaken, std::memory_order_acq_rel))
        return arg;
    RunLatch* latch = slot->latch;
    VOGDecoder::decoder_worker_func(slot);
    // The last thing the task touches: the picture may end at once.
    latch->CountOut();
    return arg;
}

// The byte length of row r of a picture whose scan index has been checked.
size_t RowBytes(const unsigned char* scanIndex, size_t dataBytes, uint32_t r, uint32_t rows) {
    const size_t offset = LoadBE32(scanIndex + 4 * size_t(r)) & ~3u;
    const size_t end = r + 1 < rows ? size_t(LoadBE32(scanIndex + 4 * size_t(r) + 4) & ~3u) : dataBytes;
    return end > offset ? end - offset : 0;
}

// 16-bit elements of each scratch buffer of a slot: two macroblock rows, as
// a worker parses a pair of rows together.
// Two macroblock rows for a pair; slot 0, which alone decodes a picture on
// one thread, four: a row run holds two pairs.
size_t ScratchElements(uint32_t mbColumns, const CompInfo_t& comp, uint32_t slot) {
    return (slot == 0 ? 4 : 2) * size_t(mbColumns) * (comp.codingFamily == kCodingFamilyRGB444 ? 768 : 512);
}

// Gives the formatter its description; false when it is not ready to
// write, its line buffers or scratch lines not allocated.
bool FormatterConfigured(CDCTOutputFormatter& formatter, const FormatterInfo_t& info) {
    return formatter.OutputDataFormatSetParameters(&info) == kFmtSuccess && formatter.ready != 0;
}

}  // namespace

void decoder_thread_params::Release() {
    decoder.reset();
    coefficients.clear();
    planes.clear();
    status = 0;
    counter = nullptr;
    jobs = nullptr;
    jobCount = 0;
    failed = nullptr;
}

VOGDecoder::VOGDecoder() : slots_(new decoder_thread_params[kMaxDecoderResources]) {
    configure_existing_resources();
}

VOGDecoder::~VOGDecoder() {
    // The pool member stops and joins its threads after this body; no task
    // runs between frames, so the slots can go first.
    for (uint32_t i = kMaxDecoderResources; i-- > 0;) slots_[i].Release();
}

uint32_t VOGDecoder::ActiveSlots() const {
    const unsigned long threads = pool_.num_threads();
    return threads < 2 ? 1u : uint32_t(threads);
}

// ------------------------------------------------------------ configuration

int32_t VOGDecoder::CheckRecords(const VOG_CompressedParams_t* compressed,
                                 const VOG_UncompressedParams_t* uncompressed,
                                 const VOG_DecodeOperationParams_t* operation) {
    if (!SdkInitialized()) return kSdkInvalidState;
    if (compressed == nullptr || uncompressed == nullptr || operation == nullptr) return kSdkInvalidValue;
    if (compressed->size != sizeof(VOG_CompressedParams_t) || uncompressed->size != sizeof(VOG_UncompressedParams_t) ||
        operation->size != sizeof(VOG_DecodeOperationParams_t))
        return kSdkIncompatibleRecordVersion;
    const uint32_t id = compressed->compressionID;
    if (!IsAcceptedCompressionID(id)) return kSdkInvalidCompressionID;
    if (!PictureLargeEnough(id, compressed->width, compressed->height)) return kSdkInvalidValue;
    return kSuccessful;
}

int32_t VOGDecoder::Configure(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                              const VOG_DecodeOperationParams_t* operation) {
    const int32_t first = CheckRecords(compressed, uncompressed, operation);
    if (first != kSuccessful) return first;

    const uint32_t id = compressed->compressionID;

    const uint32_t type = uncompressed->componentType;
    const uint32_t order = uncompressed->componentOrder;
    const uint32_t resolution = operation->resolution;
    UncompInfo_t info{};
    ColorVolume volume = 0;
    int32_t deferred = PopulateUncompInfo(&info, &volume, type, compressed->colorVolume, order,
                                          uncompressed->widthSource, resolution, uncompressed->fieldOrder);

    CompInfo_t comp;
    std::memset(&comp, 0, sizeof comp);
    const bool twelveBit = (id == 1270 || id == 1271) && IsTwelveBitBuffer(type);
    if (!MakeCompInfo(id, compressed->width, compressed->height, twelveBit, comp)) {
        if (deferred == kSuccessful) deferred = kSdkInvalidCompressionID;
    }
    // The kind of buffer: gathered here, answered once the sizes stand.
    if (deferred == kSuccessful) {
        const uint32_t flag = compressed->colorVolume;
        if (TypeTiedToOtherProfiles(id, type)) deferred = kSdkBadUncompressedParams;
        else if (BaseCheckCompAndUncompInfos(&comp, &info, flag, order) != kSuccessful)
            deferred = kSdkBadUncompressedParams;
        else if (id < 1270 && (flag == 4 || flag == 8 || flag == 16 || flag == 32 ||
                               (flag == 1 && order == DF_PUBLIC_ORDER_444_YCBCR)))
            deferred = kSdkBadUncompressedParams;
    }

    // Everything the records decide is checked before the handle changes, so
    // a refused configuration leaves the handle as it was. A buffer the size
    // rules refuse answers that first, whatever else is wrong with it.
    // (The coded size of an accepted ID is 0 only for sides past 16 bits,
    // refused below.)
    const uint64_t codedBytes = FrameBudgetBytes(id, compressed->width, compressed->height);
    const uint64_t uncompressedBytes = UncompressedFrameBytes(compressed, uncompressed, resolution);
    if (!LevelsOrdered(type, uncompressed->blackLevel, uncompressed->whiteLevel)) return kSdkInvalidValue;
    if (uncompressedBytes == 0) return kSdkInvalidValue;
    if (deferred != kSuccessful) return deferred;
    // No output formatter writes this layout, so building the row decoders
    // would fail: answered as that failure, but before the handle changes.
    if (OutputRoadMissing(comp, info)) return kErrInitializationFailed;
    uint32_t rowBytes = uncompressed->rowBytes;
    if (RowBytesOffGrid(type, rowBytes)) return kErrDecodeRowBytesUnaligned;
    const uint32_t gap = uncompressed->interFieldGap;
    if (gap % 16 != 0) return kErrInitializationFailed;
    // Records the row decoders would write wrongly, refused after every
    // status above so that none of those changes: sides past the profile
    // entry's 16-bit fields, levels outside the formatters' range, a
    // resolution no transform serves, rows shorter than the layout's or
    // starting inside a 16-bit word, a frame past 32 bits.
    if (!PictureSidesFitRecords(id, compressed->width, compressed->height) || codedBytes == 0)
        return kSdkInvalidValue;
    if (!LevelsWithinFormatterRange(type, uncompressed->whiteLevel, uncompressed->chromaExcursion))
        return kSdkInvalidValue;
    if (!ResolutionServed(resolution)) return kSdkBadUncompressedParams;
    if (CheckRowBytes(&comp, &info, rowBytes) != kSuccessful) return kSdkInvalidValue;
    if (RowBytesSplitWords(type, rowBytes)) return kErrDecodeRowBytesUnaligned;
    if (uncompressedBytes > UINT32_MAX) return kSdkInvalidValue;

    // From here on a failure (no memory, no transform or formatter for the
    // layout) leaves a half-built handle: it decodes nothing until a
    // configuration succeeds.
    configured_ = false;
    requiredCodedBytes_ = codedBytes;
    requiredUncompressedBytes_ = uncompressedBytes;
    set_levels(type, uncompressed->blackLevel, uncompressed->whiteLevel, uncompressed->chromaExcursion);
    SetVolume(volume);
    const int32_t status = set_io_types(&comp, &info, CODEC_OP_DECODE);
    if (status != kSuccessful) return status;

    if (rowBytes == 0) rowBytes = CalcRowBytes(&comp, &info);
    requestedRowBytes_ = rowBytes;
    // A gap of 0 replaces an earlier one too: the size entry counts none.
    requestedGap_ = gap;
    if (!configure_existing_resources()) return kErrInitializationFailed;

    pool_.set_threads(std::min(operation->threadCount, MAX_THREADS_DECODE));
    set_num_resources(ActiveSlots());
    if (!configure_invalid_resources()) return kErrInitializationFailed;
    if (!ReservePlan()) return kErrInitializationFailed;
    configured_ = true;
    return kSuccessful;
}

int32_t VOGDecoder::set_io_types(const CompInfo_t* profile, const UncompInfo_t* buffer, CodecOperation_t operation) {
    if (profile == nullptr) return kErrOperationNotSupported;
    if (operation == CODEC_OP_DECODE && buffer == nullptr) return kErrOperationNotSupported;
    if (operation != CODEC_OP_DECODE && operation != CODEC_OP_METADATA_EXTRACT) return kErrOperationNotSupported;
    const int32_t status = setup(profile, buffer, operation, appliedFormatterFlag_, appliedRowBytes_, appliedGap_);
    if (status != kSuccessful) return status;
    // The row decoders depend on the profile and buffer: build them anew.
    for (uint32_t i = 0; i < kMaxDecoderResources; ++i) slots_[i].Release();
    resourceCount_ = 0;
    return configure_invalid_resources() ? kSuccessful : kErrInitializationFailed;
}

bool VOGDecoder::configure_existing_resources() {
    // A formatter whose line buffers, or a resampler whose blocks, could
    // not be allocated would fail a frame half-way, after other threads
    // wrote their rows: the configuration fails instead.
    bool sound = true;
    if (requestedRowBytes_ != appliedRowBytes_) {
        formatterInfo_.dstRowBytes = requestedRowBytes_;
        resampleData_.rowBytes = int32_t(requestedRowBytes_);
        for (uint32_t i = 0; i < resourceCount_; ++i) {
            HDDecoder* d = slots_[i].decoder.get();
            if (d == nullptr) continue;
            if (d->OutputFormatter() != nullptr) d->OutputFormatter()->SetRowBytes(requestedRowBytes_);
            if (Resampling() && d->Resampler() != nullptr &&
                d->Resampler()->SetResamplerParameters(&resampleData_) != kResampleOk)
                sound = false;
        }
        appliedRowBytes_ = requestedRowBytes_;
    }
    if (requestedGap_ != appliedGap_) {
        formatterInfo_.interFieldGap = requestedGap_;
        // A picture resampled to the frame width has its fields placed by
        // the resampler, not the formatter: both carry the gap.
        resampleData_.fieldGap = requestedGap_;
        for (uint32_t i = 0; i < resourceCount_; ++i) {
            HDDecoder* d = slots_[i].decoder.get();
            if (d == nullptr) continue;
            if (d->OutputFormatter() != nullptr) d->OutputFormatter()->SetInterFieldGap(requestedGap_);
            if (Resampling() && d->Resampler() != nullptr &&
                d->Resampler()->SetResamplerParameters(&resampleData_) != kResampleOk)
                sound = false;
        }
        appliedGap_ = requestedGap_;
    }
    if (requestedFormatterFlag_ != appliedFormatterFlag_) {
        formatterInfo_.flag = requestedFormatterFlag_;
        for (uint32_t i = 0; i < resourceCount_; ++i) {
            HDDecoder* d = slots_[i].decoder.get();
            if (d != nullptr && d->OutputFormatter() != nullptr &&
                !FormatterConfigured(*d->OutputFormatter(), formatterInfo_))
                sound = false;
        }
        appliedFormatterFlag_ = requestedFormatterFlag_;
    }
    for (uint32_t i = 0; i < resourceCount_; ++i) {
        decoder_thread_params& s = slots_[i];
        const size_t elements = ScratchElements(mbColumns_, StoredCompInfo(), i);
        if (s.coefficients.size() < elements && !s.coefficients.resize(elements)) return false;
        if (s.planes.size() < elements && !s.planes.resize(elements)) return false;
    }
    return sound;
}

bool VOGDecoder::configure_invalid_resources() {
    const uint32_t n = std::min(ActiveSlots(), kMaxDecoderResources);
    const bool simd = SimdLevelFromCapabilities(get_cpu_capabilities()) != 0;
    // A slot is counted only once everything in it took its memory; one
    // that did not is left for set_io_types or the destructor to release.
    try {
        for (uint32_t i = resourceCount_; i < n; ++i) {
            decoder_thread_params& s = slots_[i];
            const size_t elements = ScratchElements(mbColumns_, StoredCompInfo(), i);
            const UncompInfo_t* buffer = &StoredUncompInfo();
            const CompInfo_t* comp = &StoredCompInfo();
            s.decoder.reset();
            if (simd) s.decoder = std::make_shared<HDDecoder_IntelSSE2>(buffer, comp, &profile_, Volume());
            else s.decoder = std::make_shared<HDDecoder>(buffer, comp, &profile_, Volume());
            HDDecoder* d = s.decoder.get();
            if (d->InverseTransform() == nullptr || d->OutputFormatter() == nullptr) return false;
            // A picture decoded to another width than it was coded at goes
            // through the resampler; without one it cannot be decoded.
            if (Resampling() && (d->Resampler() == nullptr || !d->Resampler()->HasWorkBlocks())) return false;
            d->InverseTransform()->SetInverseDCTParameters(&DCTInfo());
            if (!FormatterConfigured(*d->OutputFormatter(), formatterInfo_)) return false;
            d->OutputFormatter()->SetRowBytes(appliedRowBytes_);
            d->OutputFormatter()->SetInterFieldGap(appliedGap_);
            d->SizeFlagArrays(std::max(CeilDiv16(BufferWidth()), mbColumns_));
            if (Resampling() && d->Resampler()->SetResamplerParameters(&ResampleData()) != kResampleOk) return false;
            s.status = 0;
            if (s.coefficients.size() < elements && !s.coefficients.resize(elements)) return false;
            if (s.planes.size() < elements && !s.planes.resize(elements)) return false;
            ++resourceCount_;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool VOGDecoder::ReservePlan() {
    // A picture's plan holds its pairs, the last of them cut into single
    // rows: at most one job per row, plus one for an odd last row.
    try {
        jobs_.reserve(size_t(mbRows_) + 1);
        rowCost_.reserve(mbRows_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void VOGDecoder::set_num_resources(uint32_t n) {
    if (n >= resourceCount_) return;
    for (uint32_t i = n; i < resourceCount_; ++i) slots_[i].Release();
    resourceCount_ = n;
}

int32_t VOGDecoder::set_vcid(uint16_t compressionID) { return setup_from_vcid(compressionID) != kSuccessful ? 1 : 0; }

// ------------------------------------------------------------------ decoding

void VOGDecoder::FillWeights(uint16_t* luma, uint16_t* chroma) const {
    for (int i = 0; i < 64; ++i) {
        luma[DCT_ZigZag1[i]] = uint16_t(profile_.lumaWeights[i]);
        chroma[DCT_ZigZag1[i]] = uint16_t(profile_.chromaWeights[i]);
    }
    luma[64] = chroma[64] = 0;
}

int32_t VOGDecoder::CheckPicture(const unsigned char* picture, size_t pictureBytes, PicturePlan& plan) {
    SetPictureStart(picture, pictureBytes);
    if (ParsePictureHeader(profile_.height, mbRows_) != kSuccessful) return kErrBitStream;
    if (LoadBE32(picture + hdr::kCompressionID) != profile_.compressionID) return kErrNoInitialization;
    if (!profile_.fixedRaster && (ActiveLines() != codedHeight_ || SamplesPerLine() != codedWidth_))
        return kErrBitStream;
    if (compressionID_ >= 1270 && (StoredVolumeCode(Volume()) & 1u) != ColorVolumeLowBit())
        return kErrColorConversionsForbidden;

    // Rows lie between the header and the trailer, in row order; every
    // offset is checked before any row runs.
    const size_t header = HeaderSize();
    if (pictureBytes < header + kTrailerBytes) return kErrBitStream;
    const size_t dataBytes = pictureBytes - header - kTrailerBytes;
    uint32_t previous = 0;
    for (uint32_t r = 0; r < mbRows_; ++r) {
        const uint32_t offset = ScanIndexEntry(r) & ~3u;
        if (offset < previous || offset > dataBytes) return kErrBitStream;
        previous = offset;
    }
    plan.picture = picture;
    plan.scanIndex = ScanIndex();
    plan.data = MacroblockData();
    plan.dataBytes = dataBytes;
    plan.colorTransformBit = uint8_t(ColorVolumeLowBit());
    return kSuccessful;
}

void VOGDecoder::decoder_worker_func(decoder_thread_params* slot) {
    if (slot == nullptr || slot->decoder == nullptr || slot->counter == nullptr) return;
    HDDecoder& d = *slot->decoder;
    const uint32_t rows = d.macroblockRows;
    if (rows == 0 || slot->jobs == nullptr) return;
    try {
        for (;;) {
            if (slot->failed != nullptr && slot->failed->load(std::memory_order_relaxed)) return;
            const uint32_t k = slot->counter->fetch_add(1, std::memory_order_relaxed);
            if (k >= slot->jobCount) return;
            const uint32_t r = slot->jobs[k].first;
            const uint32_t take = slot->jobs[k].rows;
            if (r >= rows || take == 0 || (take > 2 && !d.TakesRowRuns()) || take > rows - r) {
                slot->status = kErrNoInitialization;
                if (slot->failed != nullptr) slot->failed->store(true);
                return;
            }
            d.rowIndex = int16_t(r);
            d.rowsInJob = take;
            d.lastRowPartial = (r + take == rows && d.linesBeyond != 0) ? 1 : 0;
            const int32_t status = d.performVLDAndIDCTAndOutputFormatting();
            slot->status = status;
            if (status != kSuccessful) {
                if (slot->failed != nullptr) slot->failed->store(true);
                return;
            }
        }
    } catch (...) {
        slot->status = kErrFatalException;
        if (slot->failed != nullptr) slot->failed->store(true);
    }
}

void VOGDecoder::TakeBack(decoder_thread_params& slot) {
    int32_t posted = decoder_thread_params::kPosted;
    if (slot.claim.compare_exchange_strong(posted, decoder_thread_params::kRevoked, std::memory_order_acq_rel))
        latch_.TakeBack();
}

void VOGDecoder::PlanJobs(const PicturePlan& plan, uint32_t workers) {
    const uint32_t rows = mbRows_;
    jobs_.clear();
    // Rows go in pairs, which the row decoder parses together; one thread
    // takes them in order. Pairing rows of like coded length instead (so
    // that less of a row is parsed alone after its partner ends) parsed the
    // 1270 photograph in the same time.
    if (workers < 2) {
        // One thread: the whole picture as one row run where the decoder
        // can overlap each pair's inverse transform with the next pair's
        // parse; otherwise the pairs in order.
        HDDecoder* d = slots_[0].decoder.get();
        if (rows > 2 && !Resampling() && d != nullptr && d->TakesRowRuns()) {
            jobs_.push_back({0, rows});
            return;
        }
    }
    for (uint32_t r = 0; r < rows; r += 2) jobs_.push_back({r, std::min(2u, rows - r)});
    if (workers < 2) return;
    // The picture ends when its last job does. The costliest pairs go first
    // and the cheapest last, cut into single rows, so that the threads finish
    // within about one cheap row of each other. A row costs about its coded
    // length plus a part that is the same for every row. The costs are read
    // once: the sorts run before any thread has a job.
    rowCost_.resize(rows);
    for (uint32_t r = 0; r < rows; ++r)
        rowCost_[r] = kRowFixedBytes + RowBytes(plan.scanIndex, plan.dataBytes, r, rows);
    auto cost = [&](const decoder_row_job& job) {
        return job.rows == 2 ? rowCost_[job.first] + rowCost_[job.first + 1] : rowCost_[job.first];
    };
    auto costlier = [&](const decoder_row_job& a, const decoder_row_job& b) {
        const size_t ca = cost(a), cb = cost(b);
        return ca != cb ? ca > cb : a.first < b.first;
    };
    std::sort(jobs_.begin(), jobs_.end(), costlier);
    const size_t cut = std::min<size_t>({workers, jobs_.size(), kMaxCutPairs});
    decoder_row_job tail[kMaxCutPairs];
    std::copy(jobs_.end() - long(cut), jobs_.end(), tail);
    jobs_.resize(jobs_.size() - cut);
    const size_t singlesFrom = jobs_.size();
    for (size_t i = 0; i < cut; ++i)
        for (uint32_t r = tail[i].first; r < tail[i].first + tail[i].rows; ++r) jobs_.push_back({r, 1});
    std::sort(jobs_.begin() + long(singlesFrom), jobs_.end(), costlier);
}

int32_t VOGDecoder::DecodePicture(const PicturePlan& plan, uint32_t rowBytes) {
    uint16_t luma[65], chroma[65];
    FillWeights(luma, chroma);
    const CompInfo_t& comp = StoredCompInfo();
    const uint32_t height = profile_.height;
    const uint32_t linesBeyond = profile_.onePicture ? mbRows_ * 16 - height : mbRows_ * 16 - height / 2;
    const uint32_t pattern = pix_pattern_lenght(StoredUncompInfo().componentType, StoredUncompInfo().colorSpace,
                                                StoredUncompInfo().componentOrder);

    std::atomic<uint32_t> counter{0};
    std::atomic<bool> failed{false};
    const uint32_t n = std::min(ActiveSlots(), resourceCount_);
    if (n == 0) return kErrNoInitialization;
    // Within the room configuration reserved: not met, but a plan that
    // cannot be had fails the call before any row is written.
    try {
        PlanJobs(plan, n);
    } catch (const std::bad_alloc&) {
        return kErrMemoryAllocation;
    }
    for (uint32_t i = 0; i < n; ++i) {
        decoder_thread_params& s = slots_[i];
        HDDecoder* d = s.decoder.get();
        if (d == nullptr) return kErrNoInitialization;
        s.counter = &counter;
        s.jobs = jobs_.data();
        s.jobCount = uint32_t(jobs_.size());
        s.failed = &failed;
        s.latch = &latch_;
        s.status = 0;
        d->rowBytes = rowBytes;
        d->interFieldGap = appliedGap_;
        d->bufferFieldOrder = StoredUncompInfo().fieldOrder;
        d->resolution = StoredUncompInfo().resolution;
        d->pixelPatternLength = uint8_t(pattern);
        d->fieldIndex = plan.fieldIndex;
        d->colorTransformBit = plan.colorTransformBit;
        std::memcpy(d->lumaWeights, luma, sizeof luma);
        std::memcpy(d->chromaWeights, chroma, sizeof chroma);
        d->profileEntry = &profile_;
        d->coefficients = s.coefficients.data();
        d->planes = s.planes.data();
        d->scratchElements = std::min(s.coefficients.size(), s.planes.size());
        d->destination = plan.destination;
        d->scanIndex = plan.scanIndex;
        d->fieldData = plan.data;
        d->fieldDataBytes = plan.dataBytes;
        d->resampleFlag = Resampling() ? 1 : 0;
        d->frameHeight = comp.linesPerField * comp.fieldsPerFrame;
        d->frameWidth = BufferWidth();
        d->linesBeyond = linesBeyond;
        d->macroblockRows = mbRows_;
        d->macroblocksPerRow = mbColumns_;
        d->workers = n;
    }
    counter.exchange(0);

    if (n > 1) {
        // The calling thread decodes rows with slot 0 instead of only waiting:
        // one pool thread fewer to wake. Once it finds no job left, it takes
        // back the tasks that have not begun (on a busy machine a pool thread
        // may not run for milliseconds), so it waits only for the jobs still
        // being decoded.
        void* args[MAX_THREADS_DECODE];  // n is at most the pool's thread count (32)
        for (uint32_t i = 1; i < n; ++i) {
            decoder_thread_params& s = slots_[i];
            // Posted once the slot is set up: a task still queued from an
            // earlier picture may take it as well as the one queued now.
            latch_.CountIn();
            s.claim.store(decoder_thread_params::kPosted, std::memory_order_release);
            args[i - 1] = &s;
        }
        // All at once: one lock and one wake-up call for the whole burst.
        const size_t queued = pool_.add_tasks(RunWorkerTask, args, n - 1);
        for (uint32_t i = 1 + uint32_t(queued); i < n; ++i) TakeBack(slots_[i]);
        decoder_worker_func(&slots_[0]);
        for (uint32_t i = 1; i < n; ++i) TakeBack(slots_[i]);
        latch_.Wait();
        for (uint32_t i = 0; i < n; ++i) {
            if (slots_[i].status != kSuccessful) return slots_[i].status;
        }
    }
    // One slot, or jobs that no task took: the calling thread finishes
    // them, so no picture is reported decoded with rows missing.
    const uint32_t jobCount = uint32_t(jobs_.size());
    if (counter.load() < jobCount) {
        decoder_worker_func(&slots_[0]);
        if (slots_[0].status != kSuccessful) return slots_[0].status;
        if (counter.load() < jobCount) return kErrNoInitialization;
    }
    ParsePictureTrailer();
    return kSuccessful;
}

int32_t VOGDecoder::decode_frame(const unsigned char* frame, unsigned char* destination, size_t sourceSize,
                                 size_t destinationSize) {
    if ((reinterpret_cast<uintptr_t>(destination) & 15) != 0) return kErrOutputBufferUnaligned;
    if (frame == nullptr || destination == nullptr) return kErrNoInitialization;
    const size_t frameBytes = profile_.codedFrameBytes;
    if (frameBytes == 0 || sourceSize < frameBytes || destinationSize < requiredUncompressedBytes_)
        return kErrNoInitialization;
    if (LoadBE32(frame + hdr::kCompressionID) != profile_.compressionID) return kErrNoInitialization;

    const UncompInfo_t& buf = StoredUncompInfo();
    const uint32_t pattern = pix_pattern_lenght(buf.componentType, buf.colorSpace, buf.componentOrder);
    if (pattern == 0) return kErrDecodeModeNotSupported;
    const uint64_t rb = appliedRowBytes_ != 0 ? appliedRowBytes_ : uint64_t(BufferWidth()) * pattern;

    const uint32_t type = frame[hdr::kPictureType];
    const bool split = buf.componentType == DF_COMPONENT_10BIT_2_8;
    const uint64_t lines = StoredCompInfo().linesPerField;
    const uint64_t fieldBlock = (split ? rb * lines * 5 / 4 : rb * lines) + appliedGap_;

    PicturePlan plans[2];
    uint32_t count = 0;
    uint64_t destOffset[2] = {0, 0};
    if (type == kPictureOneFrame) {
        if (profile_.onePicture != 1) return kErrNonHDFormat;
        plans[0].picture = frame;
        count = 1;
    } else if (type == kPictureFirstField || type == kPictureSecondField) {
        if (profile_.onePicture != 0) return kErrNonHDFormat;
        const size_t half = frameBytes / 2;
        bool want[2] = {true, true};
        switch (buf.fieldOrder) {
            case DF_FIELDS_INTERLEAVED:
            case DF_PROGRESSIVE: destOffset[1] = split ? rb / 4 : rb; break;
            case DF_FIELDS_1_THEN_2:
            case DF_FIELDS_1_THEN_2_ALT: destOffset[1] = fieldBlock; break;
            case DF_FIELDS_2_THEN_1:
            case DF_FIELDS_2_THEN_1_ALT: destOffset[0] = fieldBlock; break;
            case DF_FIELD_1_ONLY:
            case DF_FIELD_1_REDUCED: want[1] = false; break;
            case DF_FIELD_2_ONLY:
            case DF_FIELD_2_REDUCED: want[0] = false; break;
            default: return kErrUnCompInfoValidation;
        }
        for (uint32_t k = 0; k < 2; ++k) {
            if (!want[k]) continue;
            plans[count].picture = frame + k * half;
            plans[count].fieldIndex = uint8_t(k);
            destOffset[count] = destOffset[k];
            ++count;
        }
    } else {
        return kErrNonHDFormat;
    }

    // Every picture to decode is checked before anything is written.
    const size_t pictureBytes = FramePictureBytes(profile_);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t fieldIndex = plans[i].fieldIndex;
        const int32_t status = CheckPicture(plans[i].picture, pictureBytes, plans[i]);
        if (status != kSuccessful) return status;
        plans[i].fieldIndex = fieldIndex;
        if (destOffset[i] >= destinationSize) return kErrUnCompInfoValidation;
        plans[i].destination = destination + destOffset[i];
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t status = DecodePicture(plans[i], uint32_t(rb));
        if (status != kSuccessful) return status;
    }
    return kSuccessful;
}

// ------------------------------------------------------------ frame services

int32_t VOGDecoder::verify_frame(uint16_t compressionID, const unsigned char* frame, size_t frameSize) {
    if (frame == nullptr) return kErrCrcNotOk;
    // The handle's own profile sizes a resolution-independent frame; any
    // other ID must be a fixed raster.
    const struct_vc_id* entry = find_vcid_struct(compressionID);
    if (entry == nullptr) return kErrVcidNotInList;
    if (compressionID == compressionID_ && profile_.compressionID == compressionID) entry = &profile_;
    else if (!entry->fixedRaster) return kErrVcidNotInList;

    const int32_t crc = CheckFrameCRC(frame, frameSize, entry);
    if (crc < 0) return crc;
    if ((reinterpret_cast<uintptr_t>(frame) & 15) != 0) return kErrInputBufferUnaligned;

    const uint32_t type = frame[hdr::kPictureType];
    if (type != kPictureOneFrame && type != kPictureFirstField && type != kPictureSecondField) return kSuccessful;
    const uint32_t pictures = FramePictureCount(*entry);
    const size_t pictureBytes = FramePictureBytes(*entry);
    const uint32_t width = entry == &profile_ ? codedWidth_ : entry->width;
    const uint32_t pictureLines = entry->onePicture ? entry->height : entry->height / 2u;
    const uint32_t rows = CeilDiv16(pictureLines);
    const uint32_t columns = CeilDiv16(width);

    const RowCodeTables tables = RowCodeTables::Of(*entry);
    if (!tables.Usable()) return kErrHuffmanDecode;
    RowLayout layout;
    layout.mode = std::strncmp(entry->family, "Vog444", sizeof entry->family) == 0   ? kDecodeModeRGB444
                  : std::strncmp(entry->family, "Vog100", sizeof entry->family) == 0 ? kDecodeModeVog100
                                                                                    : kDecodeMode422;
    layout.interlaced = std::strncmp(entry->scan, "Interlaced", sizeof entry->scan) == 0;

    for (uint32_t k = 0; k < pictures; ++k) {
        const unsigned char* picture = frame + k * pictureBytes;
        SetPictureStart(picture, pictureBytes);
        if (ParsePictureHeader(entry->height, rows) != kSuccessful) return kErrBitStream;
        const size_t header = HeaderSize();
        if (pictureBytes < header + kTrailerBytes) return kErrBitStream;
        const size_t dataBytes = pictureBytes - header - kTrailerBytes;
        const unsigned char* data = MacroblockData();
        for (uint32_t r = 0; r < rows; ++r) {
            const size_t offset = ScanIndexEntry(r) & ~3u;
            const size_t end = r + 1 < rows ? size_t(ScanIndexEntry(r + 1) & ~3u) : dataBytes;
            if (offset > end || end > dataBytes) return kErrMacroblockIndices;
            RowBitReader reader(data + offset, end - offset);
            rowsyntax::WalkSink sink;
            const int32_t status =
                DecodeRowSyntax(reader, tables, layout, columns, sink, rowsyntax::GenericDequantPolicy{5});
            if (status != kSuccessful) return status;
            // The writer pads every row to whole 32-bit words.
            const uint64_t used = (reader.Consumed() + 31) / 32 * 4;
            if (r + 1 < rows && used != end - offset) return kErrMacroblockIndices;
        }
    }
    return kSuccessful;
}

int32_t VOGDecoder::extract_metadata(const unsigned char* frame, size_t frameSize, unsigned char* output) {
    if (output == nullptr) return kErrNoMetaData;
    configure_existing_resources();
    std::memset(output, 0, kMaxFramePacketBytes);
    const size_t frameBytes = profile_.codedFrameBytes;
    const size_t headerBytes = PictureHeaderBytes(profile_.height);
    if (frame == nullptr || frameBytes == 0 || frameSize < frameBytes || headerBytes > FramePictureBytes(profile_))
        return kErrBitStream;
    uint32_t used = 0;
    int32_t status;
    const uint32_t type = frame[hdr::kPictureType];
    if (type == kPictureOneFrame) {
        status = HDDecoder::ExtractMetaData(frame, output, &used, kPictureOneFrame);
    } else if (type == kPictureFirstField || type == kPictureSecondField) {
        const unsigned char* second = frame + frameBytes / 2;
        status = HDDecoder::ExtractMetaData(frame, output, &used, kPictureFirstField);
        if (status == kSuccessful || status == kErrNoMetaData) {
            const picture_header_type secondType =
                second[hdr::kPictureType] == kPictureSecondField ? kPictureSecondField : kPictureFirstField;
            status = HDDecoder::ExtractMetaData(second, output + used, &used, secondType);
        }
    } else {
        return kErrNonHDFormat;
    }
    if (status == kErrNoMetaData) status = kSuccessful;
    if (used < kMaxFramePacketBytes) std::memset(output + used, 0, kMaxFramePacketBytes - used);
    return status;
}

}  // namespace vog
