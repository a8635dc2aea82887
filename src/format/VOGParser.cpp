/*
 * Reads the fields of a coded picture header in place from the buffer given to SetPictureStart.
 * ParsePictureHeader drives the read: it checks the header size against the frame height, then
 * moves m_position to each fixed offset before calling the section parsers, which bound-check with
 * Readable and advance m_position. A header counts as parsed only after the scan index checks
 * pass. Until then MacroblockData answers null, and the scan index is forgotten on every failure
 * or new start.
 */
#include "format/VOGParser.h"

#include "format/ByteOrder.h"
#include "format/FrameLayout.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

VOGParser::VOGParser() = default;

void VOGParser::SetPictureStart(const unsigned char* picture, size_t bytes) {
    m_picture = picture;
    m_pictureBytes = picture == nullptr ? 0 : bytes;
    m_position = picture;
    m_parsed = false;
    ForgetScanIndex();
}

// Checks that at least `bytes` remain between m_position and the end of the picture; the used <=
// m_pictureBytes test keeps the subtraction from wrapping.
bool VOGParser::Readable(size_t bytes) const {
    if (m_position == nullptr || m_position < m_picture) return false;
    const size_t used = size_t(m_position - m_picture);
    return used <= m_pictureBytes && m_pictureBytes - used >= bytes;
}

void VOGParser::ForgetScanIndex() {
    m_scanIndex = nullptr;
    m_scanIndexRows = 0;
    m_scanIndexLength = 0;
}

int32_t VOGParser::ParseImageGeometry() {
    if (!Readable(hdr::kGeometryBytes)) return kErrBitStream;
    const unsigned char* g = m_position;
    m_activeLines = LoadBE16(g);
    m_samplesPerLine = LoadBE16(g + 2);
    m_byte1C = g[4];
    m_activeLinesAgain = LoadBE16(g + 5);
    m_field16 = LoadBE16(g + 7);
    const uint8_t depth = g[9];
    const uint8_t flags = g[10];
    // Byte 9 splits into a 3-bit depth code and a 2-bit field; its low 3 bits join bit 7 of byte
    // 10 to form m_field4.
    m_bitDepthCode = depth >> 5;
    m_field2 = (depth >> 3) & 3u;
    m_field4 = uint32_t(depth & 7u) << 1 | flags >> 7;
    m_geometryLowBits = uint32_t(flags & 0x7Fu) << 8 | g[11];
    m_interlaced = (flags >> 2) & 1u;
    m_position += hdr::kGeometryBytes;
    return kSuccessful;
}

int32_t VOGParser::ParseImageIdentification() {
    if (!Readable(4 * hdr::kIdentificationWords + hdr::kTimeCodeBytes)) return kErrBitStream;
    for (uint32_t i = 0; i < hdr::kIdentificationWords; ++i) m_identification[i] = LoadBE32(m_position + 4 * i);
    m_position += 4 * hdr::kIdentificationWords;
    return ParseTimeCode();
}

int32_t VOGParser::ParseTimeCode() {
    if (!Readable(hdr::kTimeCodeBytes)) return kErrBitStream;
    m_timeCodeFlag = m_position[0] >> 7;
    m_position += hdr::kTimeCodeBytes;
    return kSuccessful;
}

int32_t VOGParser::ParseUserData() {
    constexpr size_t kUserDataBlock = 256;
    if (!Readable(kUserDataBlock)) return kErrBitStream;
    m_position += kUserDataBlock;
    return kSuccessful;
}

int32_t VOGParser::ParseImageScanIndex() {
    ForgetScanIndex();
    if (!Readable(4)) return kErrBitStream;
    // The row count is the first 16 bits of the 4-byte count word, and the 4-byte entries follow
    // that word.
    const uint32_t rows = LoadBE16(m_position);
    if (!Readable(4 + size_t(4) * rows)) return kErrBitStream;
    m_scanIndexRows = rows;
    m_scanIndex = m_position + 4;
    m_position += 4 + size_t(4) * rows;
    return kSuccessful;
}

int32_t VOGParser::ParsePictureHeader(unsigned long frameHeight, unsigned long expectedRows) {
    m_parsed = false;
    ForgetScanIndex();
    m_lumaWeightsSet = 0;
    m_chromaWeightsSet = 0;
    // Every parse starts over from the picture start and clears earlier results, so a failed parse
    // leaves nothing marked as parsed.
    m_position = m_picture;

    // Profile heights are 16-bit; no writer produced a header for a taller picture.
    if (!Readable(4) || frameHeight > 0xFFFF) return kErrBitStream;
    m_headerSize = LoadBE32(m_picture + hdr::kHeaderSize);
    // The stored header size must match the size expected for the frame height and must fit in the
    // buffer.
    if (m_headerSize != PictureHeaderBytes(uint32_t(frameHeight)) || !Readable(m_headerSize)) return kErrBitStream;
    // From here on every read lies inside the header.
    const unsigned char* p = m_picture;

    m_headerFormat = p[hdr::kHeaderFormat];
    m_pictureType = p[hdr::kPictureType];
    const uint8_t b6 = p[hdr::kFlags];
    m_byte6High = b6 >> 6;
    m_byte6Bit5 = (b6 >> 5) & 1u;
    m_byte6Low = b6 & 0x0Fu;
    const uint8_t b7 = p[hdr::kFlags + 1];
    m_byte7Bit7 = b7 >> 7;
    m_byte7Bits6To4 = (b7 >> 4) & 7u;

    m_position = p + hdr::kGeometry;
    ParseImageGeometry();

    m_position = p + hdr::kCompressionID;
    m_compressionID = uint16_t(LoadBE32(m_position));
    const struct_vc_id* entry = find_vcid_struct(m_compressionID);
    if (entry == nullptr) return kErrNonHDFormat;

    m_position = p + hdr::kCoding;
    const uint8_t coding = *m_position;
    m_onePicture = entry->onePicture;  // the profile decides, not the stream
    m_flag444 = (coding >> 6) & 1u;
    m_colorVolumeLowBit = coding & 1u;
    const uint32_t code = coding & 7u;
    if (code == 5) return kErrBitStream;  // 5 is always written as 6
    // Codes 6 and 7 both map to colour volume 5, and codes 0 to 4 keep their value.
    m_colorVolume = code >= 6 ? 5 : code;

    m_position = p + hdr::kIdentification;
    ParseImageIdentification();

    m_position = p + hdr::kScanIndexMarker;
    if (LoadBE32(m_position) != hdr::kScanIndexPresent) return kErrBitStream;
    const uint32_t length = LoadBE32(p + hdr::kScanIndexLength);
    m_position = p + hdr::kScanIndexRows;
    // The scan index must have exactly expectedRows entries and must end inside the header;
    // otherwise it is forgotten.
    if (ParseImageScanIndex() != kSuccessful || m_scanIndexRows != expectedRows ||
        hdr::kScanIndex + 4 * m_scanIndexRows > m_headerSize) {
        ForgetScanIndex();
        return kErrBitStream;
    }
    m_scanIndexLength = length;
    m_parsed = true;
    return kSuccessful;
}

uint32_t VOGParser::ScanIndexEntry(uint32_t row) const {
    if (m_scanIndex == nullptr || row >= m_scanIndexRows) return 0;
    return LoadBE32(m_scanIndex + 4 * size_t(row));
}

// The macroblock rows begin right after the header, and are offered only once a parse has
// succeeded.
const unsigned char* VOGParser::MacroblockData() const { return m_parsed ? m_picture + m_headerSize : nullptr; }

}  // namespace vog
