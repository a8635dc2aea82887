// Picture header, trailer and metadata packets of the frames the encoder writes.
#include <cstring>

#include "encoder/HDEncoder.h"
#include "format/ByteOrder.h"
#include "format/MetaDataPackets.h"
#include "format/PictureTrailer.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Maps 8, 10 and 12 bits to codes 1, 2 and 3; any other depth is coded 0.
uint32_t BitDepthCode(uint16_t bitDepth) {
    switch (bitDepth) {
        case 8: return 1;
        case 10: return 2;
        case 12: return 3;
        default: return 0;
    }
}

// Each word is 32 zero bits, that is, 4 bytes.
void PutZeroWords(BigEndianBitWriter& writer, uint32_t words) {
    for (uint32_t i = 0; i < words; ++i) writer.PutBits(0, 32);
}

}  // namespace

// A profile without a fixed raster is always resolution independent; otherwise the compression
// type chooses between the standard and family codes.
uint8_t HDEncoder::HeaderFormatByte() const {
    if (!m_profile->fixedRaster) return hdr::kFormatResolutionIndependent;
    return m_compressionType == kCompressionStandard ? hdr::kFormatStandard : hdr::kFormatFamily;
}

uint8_t HDEncoder::FlagsByte() const {
    // The CRC flag stays clear: this encoder always ends a picture with the trailer.
    const bool vog100Interlaced = m_compressionType == kCompressionVog100 && m_interlaced;
    return uint8_t(hdr::kFlagsFixed | (vog100Interlaced ? hdr::kFlagVog100Interlaced : 0));
}

// Bit 7 is the low bit of onePicture, bit 6 marks 4:4:4 compression, and the low six bits hold the
// volume. Example: onePicture 1, Vog444 and volume 5 give 0x80|0x40|6 = 0xC6.
uint8_t HDEncoder::CodingByte() const {
    // Volume 5 is stored as 6 so that bit 0 marks exactly the RGB-coded volumes 1 and 3.
    const uint32_t volume = m_colorVolume == 5 ? 6 : m_colorVolume;
    return uint8_t((m_profile->onePicture & 1u) << 7 | (m_compressionType == kCompressionVog444 ? 0x40 : 0) |
                   (volume & 0x3Fu));
}

// Two-field pictures carry half the lines: 1080 becomes 540.
uint16_t HDEncoder::LinesPerPicture() const {
    return m_profile->onePicture == 1 ? m_formatterInfo->lines : uint16_t(m_formatterInfo->lines / 2);
}

// Writes nothing when the profile, formatter info or picture start is missing. The header is
// padded in 32-bit zero words until at least HeaderBytes is reached, and the final byte count is
// then stored into the leading placeholder.
void HDEncoder::PutPictureHeader() {
    if (m_profile == nullptr || m_formatterInfo == nullptr || m_pictureStart == nullptr) return;
    BigEndianBitWriter& w = m_headerWriter;
    w.PutBits(0, 32);  // header size, stored last
    w.PutBits(HeaderFormatByte(), 8);
    w.PutBits(m_pictureType, 8);
    w.PutBits(FlagsByte(), 8);
    w.PutBits(hdr::kByte7, 8);
    PutZeroWords(w, 4);
    PutImage_Geometry();
    w.PutBits(m_profile->compressionID, 32);
    w.PutBits(CodingByte(), 8);
    w.PutBits(0, 24);
    PutImage_Identification();
    w.PutBits(1, 32);  // byte 0x05F: user-data label 0
    PutUserData();
    PutZeroWords(w, (hdr::kUserDataBytes - 256) / 4);  // the area's last 4 bytes
    w.PutBits(hdr::kScanIndexPresent, 32);
    // Scan-index size: 4 bytes per row plus 4 for the row count and the lines-per-row field.
    // Example: 68 rows give 276.
    w.PutBits(4u * m_formatterInfo->mbRows + 4, 32);
    PutImageScanIndex();
    const uint32_t headerBytes = HeaderBytes();
    while (w.ByteCount() < headerBytes) w.PutBits(0, 32);
    if (PictureBytes() >= 4) StoreBE32(m_pictureStart + hdr::kHeaderSize, w.ByteCount());
}

// The bit fields from the depth code to the two zero bits total 16 bits.
void HDEncoder::PutImage_Geometry() {
    if (m_formatterInfo == nullptr || m_profile == nullptr) return;
    BigEndianBitWriter& w = m_headerWriter;
    const uint16_t lines = LinesPerPicture();
    w.PutBits(lines, 16);
    w.PutBits(m_formatterInfo->width, 16);
    w.PutBits(0, 8);
    w.PutBits(lines, 16);
    w.PutBits(0, 16);
    w.PutBits(BitDepthCode(m_codingBitDepth), 3);
    w.PutBits(3, 2);
    w.PutBits(1, 4);  // spans into byte 0x022
    w.PutBits(1, 4);
    w.PutBits(m_interlaced, 1);
    w.PutBits(0, 2);
    w.PutBits(0, 32);  // bytes 0x023 to 0x027
    w.PutBits(0, 8);
}

void HDEncoder::PutImage_Identification() {
    PutZeroWords(m_headerWriter, 8);
    Puttime_code();
}

void HDEncoder::Puttime_code() {
    m_headerWriter.PutBits(0, 1);  // no time code
    m_headerWriter.PutBits(0, 31);
    PutZeroWords(m_headerWriter, 2);
}

void HDEncoder::PutUserData() { PutZeroWords(m_headerWriter, 256 / 4); }

// One zero word per row is written here; SizeFieldRows later overwrites each word with the row's
// offset.
void HDEncoder::PutImageScanIndex() {
    const uint32_t rows = m_formatterInfo == nullptr ? 0 : m_formatterInfo->mbRows;
    m_headerWriter.PutBits(rows, 16);
    m_headerWriter.PutBits(hdr::kLinesPerRow, 16);
    PutZeroWords(m_headerWriter, rows);  // filled once the rows are sized
}

// Needs only the profile; the trailer's placement follows from PictureBytes and dataBytes.
int32_t HDEncoder::PutPictureTrailer(unsigned long dataBytes, unsigned char* pictureStart) {
    if (m_profile == nullptr) return kErrNoInitialization;
    return WritePictureTrailer(pictureStart, PictureBytes(), dataBytes);
}

// Whether the frame is a single picture follows from onePicture, as elsewhere in the encoder.
int32_t HDEncoder::InsertMetaData(unsigned char* frame, unsigned char* packets) {
    if (m_profile == nullptr) return kErrNoInitialization;
    return InsertMetaDataPackets(frame, m_profile->codedFrameBytes, m_profile->onePicture == 1, packets);
}

}  // namespace vog
