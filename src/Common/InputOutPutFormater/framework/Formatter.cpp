/*
 * Copies a FormatterInfo_t description into the shared Formatter fields, then derives the level
 * constants and fills the 240-byte SIMD constant block and the block-offset table from them. The
 * input and output faces wrap that copy with a ready flag. The output face also grows three line
 * buffers through one allocator pointer shared by every instance, and realigns its 16-byte views
 * after each resize. SetOutBufParams reads width, lines, resolution, dstRowBytes and
 * samplesPerPixel, so those must be set before it runs; it turns them into the stepping fields the
 * extract calls use. The base extract methods touch no data and only return a status.
 */
#include "Common/InputOutPutFormater/framework/Formatter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "swl/memory_buffer.h"

namespace vog {

namespace {

// Each helper fills a 16-byte vector by copying the value into every lane in host byte order;
// memcpy makes no alignment demand on vec.
void PutU16x8(uint8_t* vec, uint16_t v) {
    for (int i = 0; i < 8; ++i) std::memcpy(vec + 2 * i, &v, 2);
}
void PutU32x4(uint8_t* vec, uint32_t v) {
    for (int i = 0; i < 4; ++i) std::memcpy(vec + 4 * i, &v, 4);
}

// 1 + ceil(log2 v) counted by doubling, plus `base` - 1; `base` - 1 for v <= 1.
uint32_t ShiftFor(uint32_t v, uint32_t base) {
    // Worked case: ShiftFor(219, 7) doubles p from 1 to 256 in eight steps, so shift becomes 15
    // and the result is 14. For v of 0 or 1 the loop is skipped and the result is base - 1.
    uint32_t shift = base;
    if (v > 1) {
        uint64_t p = 1;  // 64 bits: the doubling must pass any 32-bit value
        while (p < v) {
            p *= 2;
            ++shift;
        }
    }
    return shift - 1;
}

// ((x - centre) x recip + rounding) >> shift with an arithmetic shift, cut to
// 16 bits: the signed 2.14 image of a 14-bit code.
int16_t Image214(int64_t x, int64_t centre, int64_t recip, uint32_t rounding, uint32_t shift) {
    int64_t v = (x - centre) * recip + rounding;
    // Example: v = -5 with shift 2 gives -((5 + 3) >> 2) = -2, which is floor(-1.25); negative
    // values are never shifted directly.
    v = v >= 0 ? (v >> shift) : -((-v + (int64_t(1) << shift) - 1) >> shift);  // floor, no UB
    // Only the low 16 bits survive, so results outside the int16 range wrap.
    return int16_t(uint16_t(uint64_t(v)));
}

// A single pointer serves every CDCTOutputFormatter; SetLineReallocForTest swaps it for all of
// them at once.
CDCTOutputFormatter::LineRealloc lineRealloc = &std::realloc;

}  // namespace

// ---------------------------------------------------------------- Formatter

Formatter::Formatter() {
    // A failed allocation throws, so a constructed Formatter always owns a constant block, and the
    // destructor frees it.
    simdConstants = static_cast<uint8_t*>(swl::memory::alloc_tagged_block(kFormatterConstantBytes));
    if (simdConstants == nullptr) throw std::bad_alloc();
}

Formatter::~Formatter() { swl::memory::free_tagged_block(simdConstants); }

// Both pitches take the same value; a later SetParameters overwrites both from the description.
void Formatter::SetRowBytes(uint32_t rowBytes) {
    srcRowBytes = rowBytes;
    dstRowBytes = rowBytes;
}

void Formatter::SetInterFieldGap(uint32_t bytes) { interFieldGap = bytes; }

// Every field is copied before the two derivations run, because they read whiteLevel, blackLevel,
// chromaExcursion and blockLayoutType. A null description changes nothing.
void Formatter::SetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) return;
    samplingMode = info->samplingMode;
    pictureStructure = info->pictureStructure;
    componentOrder = info->componentOrder;
    resolution = info->resolution;
    colorSpace = info->colorSpace;
    bitDepth = info->bitDepth;
    srcRowBytes = info->srcRowBytes;
    dstRowBytes = info->dstRowBytes;
    interFieldGap = info->interFieldGap;
    lines = info->lines;
    width = info->width;
    mbRows = info->mbRows;
    mbColumns = info->mbColumns;
    paddingLines = info->paddingLines;
    onePicture = info->onePicture;
    blockLayoutType = info->blockLayoutType;
    colorConversion = info->colorConversion;
    matrixSelector = info->matrixSelector;
    std::memcpy(clipLimits, info->clipLimits, sizeof clipLimits);
    matrixIndex = info->matrixIndex;
    modeWord = info->modeWord;
    flag = uint32_t(info->flag);
    reserved[0] = info->reserved2[0];
    reserved[1] = info->reserved2[1];
    blackLevel = info->blackLevel;
    whiteLevel = info->whiteLevel;
    chromaExcursion = info->chromaExcursion;
    compactPlanes = info->compactPlanes;
    DeriveLevelConstants();
    FillBlockOffsets();
}

void Formatter::DeriveLevelConstants() {
    // Worked case: white 940 and black 64 give R = 876, lumaBias = 1048608, lumaRecipQ18 = 262144
    // / 876 = 299, lumaShift = 16, lumaRecip = 2^24 / 876 = 19152, blackImage = 4096 and
    // lumaRounding = 32768.
    const uint32_t R = uint32_t(whiteLevel) - uint32_t(blackLevel);  // wraps when white < black
    const uint32_t C = chromaExcursion;
    const uint32_t B = blackLevel;

    range = R;
    lumaBias = B * 16384 + 32;
    // A range of 0 is refused by the SDK; here it only must not divide by zero.
    lumaRecipQ18 = R != 0 ? 262144u / R : 0;
    // 64-bit so that black levels of 64 and above do not wrap; saturated
    // where the ratio itself no longer fits its 32-bit field.
    const uint64_t ratio = R != 0 ? (uint64_t(B) << 26) / R : 0;
    // Clamped at the top of the 32-bit range instead of keeping only the low bits.
    blackRatio = ratio > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(ratio);

    // For R in (2^(k-1), 2^k] lumaShift is 6 + k, so 2^(lumaShift+8) / R stays below 2^15 and fits
    // the uint16 reciprocal. Even R = 1 gives 2^14.
    lumaShift = ShiftFor(R, 7);
    chromaShift = ShiftFor(C, 8);

    lumaRecip = R != 0 ? uint16_t((uint64_t(1) << (lumaShift + 8)) / R) : 0;
    blackImage = uint16_t(B * 64);
    // lumaShift is at least 6 and chromaShift at least 7, so neither shift by (shift - 1) can be
    // negative.
    lumaRounding = uint16_t(uint64_t(1) << (lumaShift - 1));

    // With no chroma excursion nothing chroma-derived is meaningful: clear it
    // rather than keep values of an earlier configuration.
    if (C != 0) {
        // Adding C / 2 rounds the quotient to nearest. Example: C = 896 gives chromaShift 17 and
        // (448 + 2^24) / 896 = 18725.
        chromaRecip = uint16_t((C / 2 + (uint64_t(1) << (chromaShift + 7))) / C);
        chromaRecipQ22 = 4194304u / C;
        chromaRecipQ37 = uint32_t((uint64_t(1) << 37) / C);
    } else {
        chromaRecip = 0;
        chromaRecipQ22 = 0;
        chromaRecipQ37 = 0;
    }
    // 8192 is half of the 14-bit code range; chroma codes are measured from it in the images
    // below.
    chromaCentre = 8192;
    chromaRounding = uint16_t(uint64_t(1) << (chromaShift - 1));

    // Vector i sits at byte 16 x i, and every vector is rewritten on each call, so no value from
    // an earlier configuration survives.
    uint8_t* v = simdConstants;
    PutU16x8(v + 16 * kVecRange, uint16_t(R));
    PutU32x4(v + 16 * kVecBlack256, B * 256);
    PutU16x8(v + 16 * kVecLumaRecipQ18Low, uint16_t(lumaRecipQ18));
    PutU32x4(v + 16 * kVecBlackRatio, blackRatio);
    // Each 32-bit lane holds C in its low half and 64 in its high half.
    PutU32x4(v + 16 * kVecChromaAnd64, (64u << 16) | (C & 0xFFFF));
    // Same as lumaRecip except that R / 2 is added first, so the quotient is rounded rather than
    // truncated.
    const uint16_t roundedLumaRecip = R != 0 ? uint16_t((R / 2 + (uint64_t(1) << (lumaShift + 8))) / R) : 0;
    PutU16x8(v + 16 * kVecLumaRecipRounded, roundedLumaRecip);
    PutU16x8(v + 16 * kVecBlackImage, blackImage);
    PutU32x4(v + 16 * kVecLumaRounding, uint32_t(uint64_t(1) << (lumaShift - 1)));
    PutU16x8(v + 16 * kVecChromaRecip, chromaRecip);
    PutU16x8(v + 16 * kVecChromaCentre, chromaCentre);
    PutU32x4(v + 16 * kVecChromaRounding, uint32_t(uint64_t(1) << (chromaShift - 1)));
    // 64 and 16256 are codes 1 and 254 times 64. With the levels traced above, luma code 1 gives
    // (64 - 4096) x 19152 + 32768 = -77188096, which floors to -1178 after the shift by 16.
    PutU16x8(v + 16 * kVecLumaCode1, uint16_t(Image214(64, blackImage, lumaRecip, lumaRounding, lumaShift)));
    PutU16x8(v + 16 * kVecLumaCode254, uint16_t(Image214(16256, blackImage, lumaRecip, lumaRounding, lumaShift)));
    PutU16x8(v + 16 * kVecChromaCode1, uint16_t(Image214(64, 8192, chromaRecip, chromaRounding, chromaShift)));
    PutU16x8(v + 16 * kVecChromaCode254,
             uint16_t(Image214(16256, 8192, chromaRecip, chromaRounding, chromaShift)));
}

void Formatter::FillBlockOffsets() {
    static const uint16_t kInOrder[8] = {0, 8, 16, 24, 32, 40, 48, 56};
    static const uint16_t kLayout3[8] = {0, 8, 16, 24, 48, 56, 32, 40};
    static const uint16_t kLayout5[8] = {0, 8, 16, 24, 32, 48, 40, 56};
    static const uint16_t kLayout7Of444[12] = {0, 8, 48, 56, 16, 24, 64, 72, 32, 40, 80, 88};
    uint16_t* e = blockOffsets;
    // Entries a case does not write keep the values of an earlier configuration.
    switch (blockLayoutType) {
        case 1:
        case 2:  // four-block macroblocks: only the entries they use
            // Layout 8 below differs only in the values of entries 4 and 6.
            e[0] = 0, e[1] = 8, e[4] = 24, e[6] = 16;
            break;
        case 8:
            e[0] = 0, e[1] = 8, e[4] = 16, e[6] = 24;
            break;
        case 3:
            std::memcpy(e, kLayout3, sizeof kLayout3);
            break;
        case 5:
            std::memcpy(e, kLayout5, sizeof kLayout5);
            break;
        case 7:
            std::memcpy(e, kInOrder, sizeof kInOrder);
            // Layout 7 is the only one that fills all 20 entries: eight in order, then the twelve
            // of the table.
            std::memcpy(e + 8, kLayout7Of444, sizeof kLayout7Of444);
            break;
        default:  // 4, 6 and anything else
            std::memcpy(e, kInOrder, sizeof kInOrder);
            break;
    }
}

// ------------------------------------------------------- CDCTInputFormatter

int32_t CDCTInputFormatter::ExtractMBDataFromInterleavedData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                             InPutFormattingStruct*) {
    // The base versions read nothing and report success; the concrete formatters supply the real
    // work.
    return kFmtSuccess;
}

int32_t CDCTInputFormatter::ExtractMBDataFromInterleavedData2(uint8_t*, uint8_t*, unsigned long,
                                                              InPutFormattingStruct*) {
    // Both "2" variants answer kFmtNotProvided instead of success.
    return kFmtNotProvided;
}

int32_t CDCTInputFormatter::ExtractPlanarDataFromInterleavedData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                                 InPutFormattingStruct*) {
    return kFmtSuccess;
}

// A null description clears ready; any other description is copied and the formatter becomes
// ready.
int32_t CDCTInputFormatter::InputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    SetParameters(info);
    ready = 1;
    return kFmtSuccess;
}

// ------------------------------------------------------ CDCTOutputFormatter

CDCTOutputFormatter::CDCTOutputFormatter() = default;

CDCTOutputFormatter::~CDCTOutputFormatter() { ReleaseLineBuffers(); }

// The previous pointer is returned so a test can put it back afterwards.
CDCTOutputFormatter::LineRealloc CDCTOutputFormatter::SetLineReallocForTest(LineRealloc fn) {
    LineRealloc previous = lineRealloc;
    lineRealloc = fn != nullptr ? fn : &std::realloc;
    return previous;
}

// Goes through the same shared pointer, so a test allocator also sees these resizes.
void* CDCTOutputFormatter::ResizeLineBlock(void* block, std::size_t bytes) { return lineRealloc(block, bytes); }

// std::free ignores null, so this can run any number of times. The views are cleared too, so none
// of them points into a freed block.
void CDCTOutputFormatter::ReleaseLineBuffers() {
    std::free(lumaLineBuffer);
    std::free(cbLineBuffer);
    std::free(crLineBuffer);
    lumaLineBuffer = cbLineBuffer = crLineBuffer = nullptr;
    lumaLine = cbLine = crLine = nullptr;
}

namespace {
// Adds 0 to 15 bytes. Example: an address ending in 0x3 moves up 13 bytes; an aligned address
// moves by 0 because of the outer & 15.
uint8_t* AlignUp16(uint8_t* p) {
    return p + ((16 - (reinterpret_cast<std::uintptr_t>(p) & 15)) & 15);
}
}  // namespace

// ready is cleared first, so any early return leaves the formatter unready.
int32_t CDCTOutputFormatter::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    // Not ready until the whole configuration has succeeded.
    ready = 0;
    if (info == nullptr) return kFmtNullBuffer;
    SetParameters(info);

    // 80 spare bytes cover the rounding of each view and the SIMD overrun.
    const std::size_t sizes[3] = {std::size_t(width) + 80, std::size_t(width) / 2 + 80,
                                  std::size_t(width) / 2 + 80};
    uint8_t** buffers[3] = {&lumaLineBuffer, &cbLineBuffer, &crLineBuffer};
    // Example: width 1920 asks for 2000, 1040 and 1040 bytes.
    for (int i = 0; i < 3; ++i) {
        // The first call passes null blocks, so realloc allocates fresh memory. Later calls keep
        // the old contents up to the new size.
        void* grown = lineRealloc(*buffers[i], sizes[i]);
        if (grown == nullptr) {
            // The old blocks stay valid after a failed realloc; release them
            // all so nothing is lost and nothing half-sized stays in use.
            ReleaseLineBuffers();
            return kFmtLineBufferAlloc;
        }
        *buffers[i] = static_cast<uint8_t*>(grown);
    }
    // Recomputed on every call because realloc may have moved the blocks.
    lumaLine = AlignUp16(lumaLineBuffer);
    cbLine = AlignUp16(cbLineBuffer);
    crLine = AlignUp16(crLineBuffer);
    ready = 1;
    return kFmtSuccess;
}

int32_t CDCTOutputFormatter::ExtractInterleavedDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                              OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t CDCTOutputFormatter::ExtractInterleavedDataFromMBData2(uint8_t*, uint8_t*, unsigned long,
                                                               OutPutFormattingStruct*) {
    return kFmtNotProvided;
}

int32_t CDCTOutputFormatter::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                         OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t CDCTOutputFormatter::ExtractInterleavedDataFromPlanarData(uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                                                                  unsigned long, unsigned long,
                                                                  OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t CDCTOutputFormatter::ExtractInterleavedDataFromMixedPlanarData(uint8_t*, uint8_t*, uint8_t*,
                                                                       unsigned long, unsigned long,
                                                                       OutPutFormattingStruct*) {
    return kFmtSuccess;
}

// Every stepping field is reset to its default first, so values from the previous call or
// structure never carry over.
int32_t CDCTOutputFormatter::SetOutBufParams(const OutPutFormattingStruct* opts, uint8_t bytesPerSample) {
    // Callers pass 1, 2 or 4; 0 is read as 1 rather than dividing by zero.
    const uint32_t b = bytesPerSample != 0 ? bytesPerSample : 1;
    const bool fieldCall = opts != nullptr && opts->fieldCall != 0;
    const bool splitLayout = opts != nullptr && opts->twoPlaneLayout == 1;
    const bool onePic = onePicture == 1;
    const bool fullRes = resolution == 1;

    reducedField = 0;
    upperRows = 8;
    lowerRows = 8;
    rowStep = 1;
    columnStep = 1;
    parityOffset = 2;
    rowDivisor = 2;
    firstRow = 0;
    lineStep = 1;
    blockRowShift = 0;
    secondFieldFlag = 0;
    upperRowsFieldSelect = 0;
    lowerRowsFieldSelect = 0;

    if (dstRowBytes != 0) {
        pitch = dstRowBytes / b;
    } else {
        // Example: width 1920, 2 samples per pixel and resolution 2 give 3840 / 2 = 1920 samples.
        pitch = uint32_t(width) * samplesPerPixel;
        if (resolution == 2) pitch /= 2;
        if (resolution == 4) pitch /= 4;
    }
    const uint32_t halfLines = lines / 2u;
    // Example: 1080 lines give halfLines 540. The offset is pitch x 540, or (pitch + pitch / 4) x
    // 540 for the split layout.
    const uint32_t baseOffset = splitLayout ? (pitch + pitch / 4) * halfLines : pitch * halfLines;
    secondFieldOffset = baseOffset;
    // Example: 2 samples per pixel at full resolution gives 32 samples per macroblock.
    samplesPerMB = uint16_t(samplesPerPixel * (fullRes ? 16 : resolution == 2 ? 8 : 4));

    // The gap is in bytes, so it is divided by b; a zero gap leaves the base offset in place.
    auto addGap = [&] {
        if (interFieldGap != 0) secondFieldOffset = baseOffset + interFieldGap / b;
    };
    // One field at reduced resolution: every second (fourth) row and column.
    auto reduced = [&](bool onePictureRule) {
        const uint16_t f = resolution == 2 ? 2 : 4;
        secondFieldOffset = 0;
        columnStep = f;
        rowStep = f;
        blockRowShift = f;
        if (onePictureRule) {
            rowDivisor = f;
        } else {
            rowDivisor = f / 2;
            reducedField = 1;
        }
    };

    const uint32_t s = pictureStructure;
    // Each shape matches one of two or three structure values; any other value matches none and
    // keeps the defaults set above.
    const bool frame = s == 1 || s == 2 || s == 64;
    const bool fieldsFirstFirst = s == 4 || s == 128;
    const bool fieldsSecondFirst = s == 8 || s == 256;
    const bool field1 = s == 16 || s == 512;
    const bool field2 = s == 32 || s == 1024;

    if (fieldCall) {
        if (frame) {
            secondFieldOffset = 0, rowDivisor = 1, lineStep = 2;
        } else if (fieldsFirstFirst) {
            rowDivisor = 1, lineStep = 1, lowerRowsFieldSelect = 1, upperRowsFieldSelect = 0;
            addGap();
        } else if (fieldsSecondFirst) {
            rowDivisor = 1, lineStep = 1, upperRowsFieldSelect = 1, lowerRowsFieldSelect = 0;
            addGap();
        } else if (field1 || field2) {
            if (fullRes) {
                parityOffset = 1, secondFieldOffset = 0, rowDivisor = 1, lineStep = 1;
            } else {
                // A reduced single field in a field call takes only the upper rows, and field 2
                // raises secondFieldFlag.
                reduced(false);
                lowerRows = 0;
                if (field2) secondFieldFlag = 1;
            }
        }
    } else {
        if (frame) {
            secondFieldOffset = 0, rowDivisor = 1;
            if (!onePic) lineStep = 2;
        } else if (fieldsFirstFirst) {
            addGap();
            if (!onePic) parityOffset = 1, secondFieldOffset = 0, rowDivisor = 1, lineStep = 1;
        } else if (fieldsSecondFirst) {
            addGap();
            parityOffset = 1;
            if (!onePic) secondFieldOffset = 0, rowDivisor = 1, lineStep = 1;
        } else if (field1 || field2) {
            if (fullRes) {
                if (onePic) {
                    // A single full-resolution field of one picture takes every second row,
                    // starting at row 1 for field 2.
                    rowStep = 2, secondFieldOffset = 0;
                    if (field2) firstRow = 1;
                } else {
                    parityOffset = 1, secondFieldOffset = 0, rowDivisor = 1, lineStep = 1;
                }
            } else {
                reduced(onePic);
            }
        }
    }

    // This runs last, so layouts 2 and 8 drop the lower rows whatever the branches above chose.
    if (blockLayoutType == 2 || blockLayoutType == 8) lowerRows = 0;
    return kFmtSuccess;
}

}  // namespace vog
