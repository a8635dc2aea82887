// SDK base object: the profile of a handle and everything derived from it and
// from the caller's buffer description (macroblock counts, the formatter and
// transform descriptions, the resampler block, the levels).
#ifndef VOG_SDK_VOGBASE_H
#define VOG_SDK_VOGBASE_H

#include <cstdint>
#include <memory>

#include "resample/ResampleData.h"
#include "sdk/codec/CodecDescriptions.h"
#include "sdk/codec/CompInfo.h"
#include "sdk/types/DF_Types.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/codec/UncompInfo.h"
#include "sdk/VecIdiom.h"

namespace vog {

class VOGBase {
public:
    VOGBase();
    virtual ~VOGBase();
    VOGBase(const VOGBase&) = delete;
    VOGBase& operator=(const VOGBase&) = delete;

    // Once per process: builds the DC amplitude table, then marks the
    // encoder's routine table ready and answers what that answers.
    static int32_t static_init();

    // Derives everything from the profile record and the buffer description.
    // The profile is loaded again only when the record changed. 0, -4
    // (compression ID without profile entry) or -37 (null record, or a null
    // description for encoding or decoding).
    int32_t setup(const CompInfo_t* profile, const UncompInfo_t* buffer, CodecOperation_t operation, _zelBool flag,
                  uint32_t rowBytes, uint32_t interFieldGap);

    // Loads the profile entry of the ID into the object and completes the
    // resolution-independent entries for the stored record's picture; 0 or -4.
    virtual int32_t setup_from_vcid(uint16_t compressionID);

    // The levels handed to the formatters. Signed 2.14 buffers take the
    // caller's levels, which must satisfy black < white <= 255 and
    // 0 < chroma <= 255 (else -1005, levels unchanged); other buffers 16, 235, 112.
    int32_t set_levels(uint32_t componentType, uint16_t black, uint16_t white, uint16_t chroma);

    uint16_t CompressionID() const { return compressionID_; }
    const struct_vc_id& Profile() const { return profile_; }
    const CompInfo_t& StoredCompInfo() const { return *compInfo_; }
    const UncompInfo_t& StoredUncompInfo() const { return *uncompInfo_; }
    uint32_t MacroblockRows() const { return mbRows_; }
    uint32_t MacroblockColumns() const { return mbColumns_; }
    uint32_t LinesPerField() const { return linesPerField_; }
    uint32_t BufferWidth() const { return bufferWidth_; }
    uint32_t CodedHeight() const { return codedHeight_; }
    uint32_t CodedWidth() const { return codedWidth_; }
    bool Resampling() const { return bufferWidth_ != codedWidth_; }
    const FormatterInfo_t& FormatterInfo() const { return formatterInfo_; }
    const ICodecResampleData_t& ResampleData() const { return resampleData_; }
    const DCTInfo_t& DCTInfo() const { return dctInfo_; }
    bool TwelveBit() const { return twelveBit_; }
    ColorVolume Volume() const { return colorVolume_; }
    void SetVolume(ColorVolume volume) { colorVolume_ = volume; }
    uint16_t BlackLevel() const { return blackLevel_; }
    uint16_t WhiteLevel() const { return whiteLevel_; }
    uint16_t ChromaExcursion() const { return chromaExcursion_; }

protected:
    uint16_t compressionID_ = 0;
    struct_vc_id profile_;                     // resolution-independent entries completed
    std::unique_ptr<CompInfo_t> compInfo_;     // zero-filled until the first setup
    std::unique_ptr<UncompInfo_t> uncompInfo_;
    uint32_t mbRows_ = 0;                      // per field, or per picture
    uint32_t mbColumns_ = 0;
    uint32_t linesPerField_ = 0;
    uint32_t bufferWidth_ = 0;                 // coded width for width source 4, else frame width
    uint32_t codedHeight_ = 0;
    uint32_t codedWidth_ = 0;
    FormatterInfo_t formatterInfo_;
    ICodecResampleData_t resampleData_;
    DCTInfo_t dctInfo_;
    bool twelveBit_ = false;
    ColorVolume colorVolume_ = 0;
    uint16_t blackLevel_ = 16;
    uint16_t whiteLevel_ = 235;
    uint16_t chromaExcursion_ = 112;

private:
    bool profileLoaded_ = false;  // the stored record's profile loaded successfully
};

// The formatter description setup derives, for the given bit depth (8, 10 or
// 12; the resampled path still gets 10) and levels. 0, or -4 when the ID has
// no profile entry; a null `out` answers 0 and writes nothing.
int32_t setup_formatter_struct(const CompInfo_t* profile, const UncompInfo_t* buffer, _zelBool flag,
                               uint32_t srcRowBytes, uint32_t dstRowBytes, uint32_t interFieldGap, uint8_t bitDepth,
                               uint16_t black, uint16_t white, uint16_t chroma, FormatterInfo_t* out);

}  // namespace vog

#endif
