#include "sdk/VOGBase.h"

#include <cstring>

#include "encoder/HDHighPerformanceroutines.h"
#include "sdk/tables/DCAmpVal.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

// ------------------------------------------------------------ DCAmpVal

namespace {
int16_t dcAmpValStorage[kDCAmpValEntries];
}

const int16_t (&DCAmpVal)[kDCAmpValEntries] = dcAmpValStorage;

void BuildDCAmpVal() {
    dcAmpValStorage[0] = 0;
    for (int z = 1; z <= 13; ++z) {
        const int first = (1 << z) - 1;
        for (int b = 0; b < (1 << z); ++b) {
            // Raw values with the top bit set are positive; the others are
            // negative, counted down from -(2^z - 1).
            dcAmpValStorage[first + b] = int16_t(b >= (1 << (z - 1)) ? b : b - first);
        }
    }
}

// ---------------------------------------------------------- derivation

namespace {

constexpr uint32_t kIdVog100Interlaced = 1260;  // one coded picture holding two fields
constexpr uint32_t kIdThinRaster1280 = 1258;    // 1280-to-960 raster kind

uint32_t CeilDiv16(uint32_t v) { return (v + 15) / 16; }

uint32_t ResolutionShift(uint32_t resolution) { return resolution == 2 ? 1 : resolution == 4 ? 2 : 0; }

uint8_t BitDepthFromCode(uint32_t code, uint8_t profileDepth) {
    switch (code) {
        case kBitDepthCode8: return 8;
        case kBitDepthCode10: return 10;
        case kBitDepthCode12: return 12;
        default: return profileDepth;
    }
}

// Frame height of the coded picture(s): ID 1260 codes its two fields as one picture.
uint32_t FrameHeight(const struct_vc_id& entry, uint32_t compressionID, uint32_t codedHeight) {
    return (entry.onePicture == 0 || compressionID == kIdVog100Interlaced) ? 2 * codedHeight : codedHeight;
}

uint32_t MacroblockRowsFor(const struct_vc_id& entry, uint32_t frameHeight) {
    return entry.onePicture ? CeilDiv16(frameHeight) : CeilDiv16(frameHeight / 2);
}

struct Levels {
    uint16_t black, white, chroma;
};

// The formatter description of a profile record and buffer. `profileDepth`
// 0 takes the depth from the record's bit-depth code.
int32_t DeriveFormatterInfo(const CompInfo_t& comp, const UncompInfo_t& buf, _zelBool flag, uint32_t srcRowBytes,
                            uint32_t dstRowBytes, uint32_t gap, uint8_t profileDepth, Levels levels,
                            FormatterInfo_t& out) {
    const struct_vc_id* entry = find_vcid_struct(uint16_t(comp.compressionID));
    if (entry == nullptr || entry->compressionID != comp.compressionID) return kErrNonHDFormat;
    const uint8_t depth = profileDepth != 0 ? profileDepth : BitDepthFromCode(comp.bitDepthCode, entry->bitDepth);

    const uint32_t h = FrameHeight(*entry, comp.compressionID, comp.codedHeight);
    const uint32_t rows = MacroblockRowsFor(*entry, h);
    const uint32_t shift = ResolutionShift(buf.resolution);
    const bool resample = buf.widthSource != 4 && comp.frameWidth != comp.codedWidth;

    out.samplingMode = std::strncmp(entry->family, "Vog444", sizeof entry->family) == 0 ? buf.components
                                                                                         : comp.chromaFormat;
    out.pictureStructure = buf.fieldOrder;
    out.widthSource = buf.widthSource;
    out.componentOrder = buf.componentOrder;
    out.resolution = buf.resolution;
    if (resample) {
        out.width = uint16_t(comp.frameWidth >> shift);
        out.lines = uint16_t((comp.linesPerField * comp.fieldsPerFrame) >> shift);
        out.paddingLines = 0;
        out.bitDepth = 10;  // the resampled path works on 10-bit planes
    } else {
        out.width = uint16_t(comp.codedWidth);
        out.lines = uint16_t(comp.codedHeight * comp.fieldsPerFrame);
        out.paddingLines = uint16_t(rows * 16 - (entry->onePicture ? h : h / 2));
        out.bitDepth = depth;
    }
    const uint16_t clipHigh = uint16_t((1u << out.bitDepth) - 1);
    out.clipLimits[0] = clipHigh, out.clipLimits[1] = 0, out.clipLimits[2] = clipHigh, out.clipLimits[3] = 0;
    out.srcRowBytes = srcRowBytes;
    out.dstRowBytes = dstRowBytes;
    out.interFieldGap = gap;
    out.mbRows = uint16_t(rows);
    out.mbColumns = uint16_t(CeilDiv16(comp.codedWidth));
    out.onePicture = entry->onePicture;
    out.reserved0 = 0;
    out.blockLayoutType = 7;
    out.colorConversion = buf.colorSpace == DF_COLORSPACE_YCBCR_601 ? 1 : 0;
    out.colorSpace = buf.colorSpace;
    out.matrixSelector = 0;
    out.matrixIndex = 0;
    out.modeWord = 2;
    out.flag = flag;
    out.reserved2[0] = out.reserved2[1] = 0;
    out.blackLevel = levels.black;
    out.whiteLevel = levels.white;
    out.chromaExcursion = levels.chroma;
    return kSuccessful;
}

}  // namespace

// ------------------------------------------------------------- VOGBase

VOGBase::VOGBase() : compInfo_(new CompInfo_t()), uncompInfo_(new UncompInfo_t()) {
    std::memset(&profile_, 0, sizeof profile_);
}

VOGBase::~VOGBase() = default;

int32_t VOGBase::static_init() {
    BuildDCAmpVal();
    return HDHighPerformanceroutines::Init();
}

int32_t VOGBase::set_levels(uint32_t componentType, uint16_t black, uint16_t white, uint16_t chroma) {
    if (componentType != DF_COMPONENT_S2_14) {
        blackLevel_ = 16, whiteLevel_ = 235, chromaExcursion_ = 112;
        return kSuccessful;
    }
    if (!LevelsAcceptable(componentType, black, white, chroma)) return kSdkInvalidValue;
    blackLevel_ = black, whiteLevel_ = white, chromaExcursion_ = chroma;
    return kSuccessful;
}

int32_t VOGBase::setup_from_vcid(uint16_t compressionID) {
    const struct_vc_id* entry = find_vcid_struct(compressionID);
    if (entry == nullptr) return kErrNonHDFormat;
    struct_vc_id loaded = *entry;

    uint32_t width = loaded.width, height = loaded.height;
    if (!loaded.fixedRaster) {
        width = compInfo_->codedWidth;
        height = FrameHeight(loaded, compressionID, compInfo_->codedHeight);
        // Frame bytes, header bytes and bit budget for this picture; an entry
        // without a reference size record (1254) cannot be loaded.
        if (!CompleteResolutionIndependentEntry(loaded, width, height)) return kErrNonHDFormat;
    }
    profile_ = loaded;
    mbColumns_ = CeilDiv16(width);
    mbRows_ = MacroblockRowsFor(loaded, height);
    compressionID_ = compressionID;
    return kSuccessful;
}

int32_t VOGBase::setup(const CompInfo_t* profile, const UncompInfo_t* buffer, CodecOperation_t operation,
                       _zelBool flag, uint32_t rowBytes, uint32_t interFieldGap) {
    if (profile == nullptr) return kErrOperationNotSupported;
    const bool codes = operation == CODEC_OP_ENCODE || operation == CODEC_OP_DECODE;
    if (codes && buffer == nullptr) return kErrOperationNotSupported;

    const uint32_t srcRowBytes = operation == CODEC_OP_ENCODE ? rowBytes : 0;
    const uint32_t dstRowBytes = operation == CODEC_OP_DECODE ? rowBytes : 0;

    // The profile is loaded again only when the record changed, or when the
    // last load failed (a failure must not be remembered as a loaded profile).
    CompInfo_t record = *profile;
    record.profileName[sizeof record.profileName - 1] = '\0';  // names cut at 255 characters
    record.familyName[sizeof record.familyName - 1] = '\0';
    if (!profileLoaded_ || std::memcmp(&record, compInfo_.get(), sizeof(CompInfo_t)) != 0) {
        *compInfo_ = record;
        profileLoaded_ = false;
        const int32_t status = setup_from_vcid(uint16_t(profile->compressionID));
        if (status != kSuccessful) return status;
        profileLoaded_ = true;
        codedWidth_ = profile->codedWidth;
        codedHeight_ = profile->codedHeight;
    }
    const UncompInfo_t noBuffer{};
    const UncompInfo_t& buf = buffer != nullptr ? *buffer : noBuffer;
    bufferWidth_ = buf.widthSource == 4 ? codedWidth_ : profile->frameWidth;
    linesPerField_ = profile->linesPerField;

    dctInfo_ = DCTInfo_t{};
    dctInfo_.scanOrder = 1;
    dctInfo_.secondFlag = 1;
    dctInfo_.fieldLayout = buf.fieldOrder;
    dctInfo_.resolution = buf.resolution;
    dctInfo_.onePicture = profile_.onePicture;
    dctInfo_.planarOutput = Resampling() ? 1 : 0;
    dctInfo_.linesPerMB = 16;
    // Read as unsigned: sign-extending a width above 32767 would give a
    // negative plane width.
    dctInfo_.planeWidth = int32_t(profile_.width);
    dctInfo_.blocksPerMB = profile->codingFamily == kCodingFamilyRGB444 ? 12 : 8;
    dctInfo_.coefficientClamp = 1;

    if (!codes) return kSuccessful;
    *uncompInfo_ = buf;

    const struct_vc_id* entry = find_vcid_struct(uint16_t(profile->compressionID));
    if (entry == nullptr) return kErrNonHDFormat;
    const uint8_t depth = BitDepthFromCode(profile->bitDepthCode, entry->bitDepth);
    twelveBit_ = depth == 12;

    FormatterInfo_t info;
    const int32_t status = DeriveFormatterInfo(*profile, buf, flag, srcRowBytes, dstRowBytes, interFieldGap, depth,
                                               Levels{blackLevel_, whiteLevel_, chromaExcursion_}, info);
    if (status != kSuccessful) return status;
    formatterInfo_ = info;

    if (!Resampling()) return kSuccessful;
    // The block is filled only on the resampled path; otherwise it keeps
    // what it had.
    ICodecResampleData_t& r = resampleData_;
    r.colorSpace = int32_t(buf.colorSpace);
    r.componentType = int32_t(buf.componentType);
    r.resolution = int32_t(buf.resolution);
    r.fieldOrder = int32_t(buf.fieldOrder);
    r.onePicture = int32_t(profile_.onePicture);
    r.draftUpFactor = 4;
    r.draftDownFactor = 3;
    r.draftScale = 2048;
    r.draftTaps = 8;
    r.offsetInput = 1;
    const uint32_t fullLines = profile->linesPerField * profile->fieldsPerFrame;
    if (operation == CODEC_OP_DECODE) {
        const uint32_t s = ResolutionShift(buf.resolution);
        // Lines per plane of one macroblock row as the reduced-resolution
        // transform leaves them: a picture coded as two fields keeps every
        // row of its field (16 at half, 8 at quarter resolution); one coded
        // picture (1260 included, after its decimation) halves them per step.
        const uint32_t t = profile_.onePicture == 0 ? s / 2 : s;
        r.upsample = 1;
        r.rowBytes = int32_t(dstRowBytes);
        r.inputWidth = int32_t(codedWidth_ >> s);
        r.outputWidth = int32_t(profile->frameWidth >> s);
        r.planeLines = int32_t(16u >> t);
        r.outputLines = int32_t(fullLines);
        r.filterType = profile->compressionID == kIdThinRaster1280 ? 3 : 1;
    } else {
        r.upsample = 0;
        r.rowBytes = 0;
        r.inputWidth = int32_t(profile->frameWidth);
        r.outputWidth = int32_t(codedWidth_);
        r.planeLines = int32_t(fullLines);
        r.outputLines = 0;
        r.filterType = 1;
    }
    return kSuccessful;
}

int32_t setup_formatter_struct(const CompInfo_t* profile, const UncompInfo_t* buffer, _zelBool flag,
                               uint32_t srcRowBytes, uint32_t dstRowBytes, uint32_t interFieldGap, uint8_t bitDepth,
                               uint16_t black, uint16_t white, uint16_t chroma, FormatterInfo_t* out) {
    if (out == nullptr) return kSuccessful;
    if (profile == nullptr || buffer == nullptr) return kErrOperationNotSupported;
    FormatterInfo_t info;
    const int32_t status = DeriveFormatterInfo(*profile, *buffer, flag, srcRowBytes, dstRowBytes, interFieldGap,
                                               bitDepth, Levels{black, white, chroma}, info);
    if (status == kSuccessful) *out = info;
    return status;
}

}  // namespace vog

// ------------------------------------------------------------------ SIMD

template <>
__m128i vecIdiom_Mul_epi32_16_loc<3>(__m128i a, __m128i b, __m128i c, int shift) {
    // Low 32 bits of a x b from 16-bit halves: aL*bL in full, plus the low
    // halves of the cross products aL*bH + aH*bL moved up by 16.
    const __m128i lowMask = _mm_set1_epi32(0xFFFF);
    const __m128i lowProduct = _mm_or_si128(_mm_and_si128(_mm_mullo_epi16(a, b), lowMask),
                                            _mm_slli_epi32(_mm_mulhi_epu16(a, b), 16));
    const __m128i bSwapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    const __m128i cross = _mm_mullo_epi16(a, bSwapped);  // per lane: aL*bH (low), aH*bL (high)
    const __m128i crossSum = _mm_add_epi32(_mm_slli_epi32(cross, 16), _mm_andnot_si128(lowMask, cross));
    const __m128i product = _mm_add_epi32(lowProduct, crossSum);
    return _mm_sra_epi32(_mm_add_epi32(product, c), _mm_cvtsi32_si128(shift));
}
