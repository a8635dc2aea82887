/*
 * Sets up and drives the encoder handle. Configure checks the three SDK records, answering the
 * first failing check before anything on the handle changes. It then passes the profile and buffer
 * layout to set_io_types, which runs the base setup, fills initRecord_ and initializes the
 * HDEncoder engine. set_threads then creates the engine's resources and threads. Only after all of
 * this does encode_frame or insert_metadata hand work to the engine. The weight tables and DC code
 * table built in setup_from_vcid, the formatter settings and the thread count are member state
 * that the init record points into.
 */
#include "sdk/VOGEncoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "encoder/HDEncoder.h"
#include "sdk/SdkState.h"
#include "sdk/codec/UncompInfo.h"
#include "sdk/types/VOG_Status.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace {

// Upper bound on engine threads, applied in set_threads together with the engine's own resource
// limit.
constexpr uint32_t kMaxEngineThreads = 48;

// strncmp is bounded by the field's size, so a family name that fills the whole field without a
// terminator still compares correctly; any unknown family counts as standard.
Vog_Compression_Type FamilyCode(const struct_vc_id& entry) {
    if (std::strncmp(entry.family, "Vog444", sizeof entry.family) == 0) return kCompressionVog444;
    if (std::strncmp(entry.family, "Vog100", sizeof entry.family) == 0) return kCompressionVog100;
    return kCompressionStandard;
}

}  // namespace

// With nothrow allocation, engine_ is null if memory runs out, and every entry that needs the
// engine then returns kErrNoInitialization instead of dereferencing it.
VOGEncoder::VOGEncoder() : engine_(new (std::nothrow) HDEncoder()) {}

VOGEncoder::~VOGEncoder() {
    // The engine stops its threads in its destructor; nothing may escape a delete.
    try {
        engine_.reset();
    } catch (...) {
    }
}

// Runs the base profile setup, then derives the weight tables and the DC code table from the
// profile; a failing base status returns before any table is touched.
int32_t VOGEncoder::setup_from_vcid(uint16_t compressionID) {
    const int32_t status = VOGBase::setup_from_vcid(compressionID);
    if (status != kSuccessful) return status;

    const bool vog444 = FamilyCode(profile_) == kCompressionVog444;
    // The shift is 3 for 10-bit profiles outside the Vog444 family other than ID 1271, and 5 for
    // every other profile.
    const uint32_t shift = profile_.bitDepth == 10 && !vog444 && compressionID != 1271 ? 3 : 5;
    for (int i = 0; i < 64; ++i) {
        // A zero weight cannot come from the compiled-in profiles; it must not divide.
        const uint32_t wl = std::max<uint32_t>(profile_.lumaWeights[i], 1);
        const uint32_t wc = std::max<uint32_t>(profile_.chromaWeights[i], 1);
        // Each entry is 65536 divided by the weight, rounded to nearest, then shifted, and is
        // stored at the zigzag position of coefficient i. For example, weight 16 gives
        // (8+65536)/16 = 4096, and with shift 3 the entry is 32768.
        lumaTable_[DCT_ZigZag1[i]] = (((wl >> 1) + 65536) / wl) << shift;
        chromaTable_[DCT_ZigZag1[i]] = (((wc >> 1) + 65536) / wc) << shift;
    }

    // The number of DC size categories is 11 for 8-bit and 13 for 10-bit; any other depth clears
    // dcCentre_ so no stale table pointer survives the refusal.
    int sizes;
    switch (profile_.bitDepth) {
        case 8: sizes = 11; break;
        case 10: sizes = 13; break;
        default: dcCentre_ = nullptr; return kErrCompInfoValidation;
    }
    std::memset(dcCodes_, 0, sizeof dcCodes_);
    // centre points kDCReach entries into the array, so it can be indexed by signed DC differences
    // from -(2^sizes - 1) up to +(2^sizes - 1).
    uint32_t* centre = dcCodes_ + kDCReach;
    // Size 0 covers only a difference of zero, and its code is taken as it stands with no suffix
    // bits.
    centre[0] = profile_.dcCodes[0];
    for (int z = 1; z <= sizes; ++z) {
        const uint32_t code = profile_.dcCodes[z] >> 8;
        const uint32_t length = profile_.dcCodes[z] & 0xFF;
        const int32_t low = 1 << (z - 1), high = (1 << z) - 1;
        for (int32_t d = low; d <= high; ++d) {
            // Each entry packs the code bits above 8 and the total length in the low 8 bits. A
            // difference of size z appends z suffix bits: d itself for positive values, and high -
            // d for negatives. For example, with z = 2 (high 3), +2 appends 10 and -2 appends 01,
            // and the length grows by 2.
            centre[d] = (((code << z) | uint32_t(d)) << 8) | (length + uint32_t(z));
            centre[-d] = (((code << z) | uint32_t(-d + high)) << 8) | (length + uint32_t(z));
        }
    }
    dcCentre_ = centre;
    return kSuccessful;
}

// Fills the engine's init record, mostly with pointers to this handle's own members, so the record
// is only usable while the handle lives. It reads compInfo_ and uncompInfo_, so it must follow a
// successful setup. It returns whether the coding family is RGB 4:4:4.
uint32_t VOGEncoder::setup_encoder_data() {
    __EncoderInitialize__struct_t_& r = initRecord_;
    rgb444_ = compInfo_->codingFamily == kCodingFamilyRGB444 ? 1 : 0;
    r.profile = &profile_;
    r.lumaReciprocals = lumaRecip_;
    r.chromaReciprocals = chromaRecip_;
    r.dcCodes = dcCentre_;
    r.resampling = Resampling() ? 1 : 0;
    r.resampleData = &resampleData_;
    r.dctInfo = &dctInfo_;
    r.formatterInfo = &formatterInfo_;
    r.pixelPatternLength = uint16_t(
        pix_pattern_lenght(uncompInfo_->componentType, uncompInfo_->colorSpace, uncompInfo_->componentOrder));
    r.threadCount = threadCount_;
    r.componentType = uncompInfo_->componentType;
    // A twelve-bit configuration overrides the profile's bit depth.
    r.bitDepth = TwelveBit() ? 12 : profile_.bitDepth;
    r.uncompInfo = uncompInfo_.get();
    r.compInfo = compInfo_.get();
    r.compressionType = FamilyCode(profile_);
    r.rgbCoded = rgb444_;
    r.zero = 0;
    r.colourTransformBypass = ycbcr_;
    r.colorVolume = colorVolume_;
    return rgb444_;
}

// Refuses a null profile, operations other than encode and metadata insertion, an encode without a
// buffer description, and a handle without an engine. It then sets up with the formatter flag, row
// bytes and gap currently held, and initializes the engine for the chosen operation.
int32_t VOGEncoder::set_io_types(const CompInfo_t* profile, const UncompInfo_t* buffer, CodecOperation_t operation) {
    if (profile == nullptr) return kErrOperationNotSupported;
    if (operation != CODEC_OP_ENCODE && operation != CODEC_OP_METADATA_INSERT) return kErrOperationNotSupported;
    if (operation == CODEC_OP_ENCODE && buffer == nullptr) return kErrOperationNotSupported;
    if (!engine_) return kErrNoInitialization;
    const int32_t status = setup(profile, buffer, operation, formatterInfo_.flag, formatterInfo_.srcRowBytes,
                                 formatterInfo_.interFieldGap);
    if (status != kSuccessful) return status;
    setup_encoder_data();
    if (operation == CODEC_OP_ENCODE) return engine_->InitializeEncoder(&initRecord_);
    return engine_->InitializeEncoder_MetaData(&initRecord_);
}

// The request is clamped to between 1 and the smallest of the request, kMaxEngineThreads and the
// engine's limit. For example, a request of 64 with an engine limit of 16 gives 16. threadCount_
// changes only once resource creation succeeds.
int32_t VOGEncoder::set_threads(uint32_t n) {
    if (!engine_) return kErrNoInitialization;
    // No worker at all would leave a frame waiting for ever.
    n = std::max<uint32_t>(n, 1);
    const long m = std::max<long>(1, std::min<long>({long(n), long(kMaxEngineThreads), engine_->GetMaxResources()}));
    const int32_t status = engine_->CreateResources(m);
    if (status != kSuccessful) return status;
    threadCount_ = uint32_t(m);
    return engine_->CreateThread(m);
}

// The source size is not used. written stays 0 unless encoding succeeds, and a destination smaller
// than one coded frame is refused before the engine runs.
int32_t VOGEncoder::encode_frame(const void* source, void* destination, uint32_t, uint32_t destinationSize,
                                 uint32_t* written) {
    if (written != nullptr) *written = 0;
    if (!engine_) return kErrNoInitialization;
    if (destinationSize < profile_.codedFrameBytes) return kSdkInvalidValue;
    const int32_t status = engine_->doEncoding(static_cast<unsigned char*>(const_cast<void*>(source)),
                                               static_cast<unsigned char*>(destination));
    if (status != kSuccessful) return status;
    if (written != nullptr) *written = profile_.codedFrameBytes;
    return kSuccessful;
}

int32_t VOGEncoder::insert_metadata(unsigned char* frame, unsigned char* packets) {
    if (!engine_) return kErrNoInitialization;
    return engine_->InsertMetaData(frame, packets);
}

// The checks run in a fixed order, and the status of the first one that fails is returned; the
// handle itself is not needed for any of them.
int32_t VOGEncoder::CheckRecords(const VOG_CompressedParams_t* compressed,
                                 const VOG_UncompressedParams_t* uncompressed,
                                 const VOG_EncodeOperationParams_t* operation) {
    if (CheckSdkState() != kSuccessful) return kSdkInvalidState;
    if (compressed == nullptr || uncompressed == nullptr || operation == nullptr) return kSdkInvalidValue;
    if (compressed->size != sizeof(VOG_CompressedParams_t) || uncompressed->size != sizeof(VOG_UncompressedParams_t) ||
        operation->size != sizeof(VOG_EncodeOperationParams_t))
        return kSdkIncompatibleRecordVersion;
    const uint32_t id = compressed->compressionID;
    if (!IsAcceptedCompressionID(id)) return kSdkInvalidCompressionID;
    if (!PictureLargeEnough(id, compressed->width, compressed->height)) return kSdkInvalidValue;
    return kSuccessful;
}

int32_t VOGEncoder::Configure(const VOG_CompressedParams_t* compressed, const VOG_UncompressedParams_t* uncompressed,
                              const VOG_EncodeOperationParams_t* operation) {
    const int32_t first = CheckRecords(compressed, uncompressed, operation);
    if (first != kSuccessful) return first;
    const uint32_t id = compressed->compressionID;
    const uint32_t type = uncompressed->componentType;
    const uint32_t order = uncompressed->componentOrder;
    const uint32_t volumeFlag = compressed->colorVolume;
    UncompInfo_t info{};
    ColorVolume volume = 0;
    // deferred holds the first buffer-layout failure and is reported only after the size and level
    // checks below, which take precedence.
    int32_t deferred = PopulateUncompInfo(&info, &volume, type, volumeFlag, order, uncompressed->widthSource, DF_RES_FULL,
                                          uncompressed->fieldOrder);

    const bool twelveBit = (id == 1270 || id == 1271) && compressed->bitDepth == 12;
    CompInfo_t comp{};
    // A failed profile build is recorded only if no earlier failure is pending, keeping the first
    // code.
    if (!MakeCompInfo(id, compressed->width, compressed->height, twelveBit, comp) && deferred == kSuccessful)
        deferred = kSdkInvalidCompressionID;

    // The kind of buffer: gathered here, answered once the sizes stand.
    auto defer = [&deferred](bool failed, int32_t code) {
        if (deferred == kSuccessful && failed) deferred = code;
    };
    if (deferred == kSuccessful) {
        defer(type == DF_COMPONENT_10BIT_2_8 && IsResolutionIndependentID(id), kSdkBadUncompressedParams);
        defer(BaseCheckCompAndUncompInfos(&comp, &info, volumeFlag, order) != kSuccessful, kSdkBadUncompressedParams);
        defer(twelveBit && (type == DF_COMPONENT_V210 || type == DF_COMPONENT_10BIT_2_8 ||
                            type == DF_COMPONENT_16BIT_10_6 || type == DF_COMPONENT_8BIT),
              kSdkPrecisionTooLow);
        defer(comp.bitDepthCode == kBitDepthCode10 && type == DF_COMPONENT_8BIT, kSdkPrecisionTooLow);
        if (id < 1270) {
            // For IDs below 1270, colour volume flags 4, 8, 16 and 32 are refused.
            defer(volumeFlag == 4 || volumeFlag == 8 || volumeFlag == 16 || volumeFlag == 32, kSdkBadUncompressedParams);
            defer(volumeFlag == 1 && order == DF_PUBLIC_ORDER_444_YCBCR, kSdkBadUncompressedParams);
            // Only flag 2 names the RGB volume 1256 codes; 0 is refused too.
            defer(id == 1256 && volumeFlag != 2, kSdkBadUncompressedParams);
        }
        defer(type == DF_COMPONENT_S16 && id != 1256, kSdkBadUncompressedParams);
    }

    // Everything the records decide is checked before the handle changes: a
    // refused configuration leaves the sizes, levels and engine a frame call
    // reads as they were. A buffer the size rules refuse answers that first,
    // whatever else is wrong with it.
    // (The coded size of an accepted ID is 0 only for sides past 16 bits,
    // refused below.)
    const uint64_t codedBytes = VOG_GetCompressedBufferSize(compressed);
    const uint64_t uncompressedBytes = UncompressedFrameBytes(compressed, uncompressed, DF_RES_FULL);
    if (uncompressedBytes == 0) return kSdkInvalidValue;
    if (!LevelsOrdered(type, uncompressed->blackLevel, uncompressed->whiteLevel)) return kSdkInvalidValue;
    if (deferred != kSuccessful) return deferred;
    uint32_t rowBytes = uncompressed->rowBytes;
    if (RowBytesOffGrid(type, rowBytes)) return kErrEncodeRowBytesUnaligned;
    if ((uncompressed->interFieldGap & 15) != 0) return kErrInitializationFailed;
    // Records the engine would read wrongly, refused after every status
    // above so that none of those changes: sides past the profile entry's
    // 16-bit fields, levels outside the formatters' range, a one-field buffer
    // of a two-field profile (no source for the other field), rows shorter
    // than the layout's or starting inside a 16-bit word, a frame past 32
    // bits.
    if (!PictureSidesFitRecords(id, compressed->width, compressed->height) || codedBytes == 0)
        return kSdkInvalidValue;
    if (!LevelsWithinFormatterRange(type, uncompressed->whiteLevel, uncompressed->chromaExcursion))
        return kSdkInvalidValue;
    if (comp.fieldsPerFrame == 2 &&
        (uncompressed->fieldOrder == DF_FIELD_1_ONLY || uncompressed->fieldOrder == DF_FIELD_2_ONLY))
        return kErrEncodeModeNotSupported;
    if (CheckRowBytes(&comp, &info, rowBytes) != kSuccessful) return kSdkInvalidValue;
    if (RowBytesSplitWords(type, rowBytes)) return kErrEncodeRowBytesUnaligned;
    if (uncompressedBytes > UINT32_MAX) return kSdkInvalidValue;

    // From here on a failure leaves a half-built handle, which encodes
    // nothing until a configuration succeeds.
    configured_ = false;
    requiredCodedBytes_ = codedBytes;
    requiredUncompressedBytes_ = uncompressedBytes;
    set_levels(type, uncompressed->blackLevel, uncompressed->whiteLevel, uncompressed->chromaExcursion);
    // A colour volume of 1 or 3 keeps the colour transform, and any other volume bypasses it; the
    // value reaches the engine as colourTransformBypass.
    ycbcr_ = volume == 1 || volume == 3 ? 0 : 1;
    SetVolume(volume);
    int32_t status = set_io_types(&comp, &info, CODEC_OP_ENCODE);
    if (status != kSuccessful) return status;

    // A row-bytes value of zero means the layout's natural row length is used.
    if (rowBytes == 0) rowBytes = CalcRowBytes(&comp, &info);
    formatterInfo_.srcRowBytes = rowBytes;
    engine_->SetEncoderRowBytes(long(rowBytes));
    formatterInfo_.interFieldGap = uncompressed->interFieldGap;
    engine_->SetEncoderInterFieldGap(long(uncompressed->interFieldGap));

    // The thread count is capped by MAX_THREADS_ENCODE here, and set_threads applies its own
    // further caps.
    status = set_threads(std::min(operation->threadCount, MAX_THREADS_ENCODE));
    if (status != kSuccessful) return status;
    // Set only after the engine has been initialized and its threads created.
    configured_ = true;
    return kSuccessful;
}

}  // namespace vog
