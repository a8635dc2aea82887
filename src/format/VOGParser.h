// Reader of the picture header. The SDK decoder object derives from it and
// parses each picture's header before decoding that picture's rows.
#ifndef VOG_FORMAT_VOGPARSER_H
#define VOG_FORMAT_VOGPARSER_H

#include <cstddef>
#include <cstdint>

namespace vog {

class VOGParser {
public:
    VOGParser();
    virtual ~VOGParser() = default;

    // Points the reader at a picture of which `bytes` bytes may be read.
    void SetPictureStart(const unsigned char* picture, size_t bytes);

    // Parses the header at the picture start. frameHeight is the height field
    // of the decoder's profile entry (it fixes the header size), expectedRows
    // the macroblock rows per picture the decoder is configured for. Answers
    // 0; -3 for a header that does not fit the readable bytes, has the wrong
    // size, colour-volume code 5, no scan index or another row count; -4 for
    // an unknown compression ID. Every parse forgets the previous scan index.
    int32_t ParsePictureHeader(unsigned long frameHeight, unsigned long expectedRows);
    int32_t ParsePictureTrailer() { return 0; }

    // Block readers: each reads one block at the position and steps past it,
    // or answers -3 without reading when the block is not readable.
    int32_t ParseImageGeometry();        // 16 bytes
    int32_t ParseImageIdentification();  // 44 bytes, time code included
    int32_t ParseTimeCode();             // 12 bytes
    int32_t ParseUserData();             // 256 bytes
    int32_t ParseImageScanIndex();       // 4 x R + 4 bytes

    const unsigned char* Position() const { return m_position; }
    uint32_t HeaderSize() const { return m_headerSize; }
    uint8_t HeaderFormat() const { return m_headerFormat; }
    uint32_t PictureType() const { return m_pictureType; }
    uint32_t Byte6HighBits() const { return m_byte6High; }
    uint32_t Byte6Bit5() const { return m_byte6Bit5; }
    uint32_t Byte6LowBits() const { return m_byte6Low; }
    uint32_t Byte7Bit7() const { return m_byte7Bit7; }
    uint32_t Byte7Bits6To4() const { return m_byte7Bits6To4; }
    uint16_t CompressionID() const { return m_compressionID; }
    uint32_t OnePicture() const { return m_onePicture; }
    uint32_t Flag444() const { return m_flag444; }
    uint32_t ColorVolumeLowBit() const { return m_colorVolumeLowBit; }
    uint32_t ColorVolumeCode() const { return m_colorVolume; }
    uint16_t ActiveLines() const { return m_activeLines; }
    uint16_t SamplesPerLine() const { return m_samplesPerLine; }
    uint8_t GeometryByte1C() const { return m_byte1C; }
    uint16_t ActiveLinesAgain() const { return m_activeLinesAgain; }
    uint16_t GeometryField16() const { return m_field16; }
    uint32_t BitDepthCode() const { return m_bitDepthCode; }
    uint32_t GeometryField2() const { return m_field2; }
    uint32_t GeometryField4() const { return m_field4; }
    uint32_t GeometryLowBits() const { return m_geometryLowBits; }
    uint32_t Interlaced() const { return m_interlaced; }
    const uint32_t* IdentificationWords() const { return m_identification; }
    uint8_t TimeCodeFlag() const { return m_timeCodeFlag; }
    uint32_t ScanIndexLength() const { return m_scanIndexLength; }
    uint32_t ScanIndexRows() const { return m_scanIndexRows; }
    // First of the R big-endian row offsets, or null when the last parse found none.
    const unsigned char* ScanIndex() const { return m_scanIndex; }
    // Offset of macroblock row r from the end of the header; 0 outside the index.
    uint32_t ScanIndexEntry(uint32_t row) const;
    // First macroblock byte of the picture, or null before a successful parse.
    const unsigned char* MacroblockData() const;

protected:
    bool Readable(size_t bytes) const;
    void ForgetScanIndex();

    const unsigned char* m_position = nullptr;
    uint32_t m_headerSize = 0;
    uint8_t m_headerFormat = 0;
    uint32_t m_pictureType = 0;
    uint32_t m_byte6High = 0;
    uint32_t m_byte6Bit5 = 0;
    uint32_t m_byte6Low = 0;  // bit 4, the CRC flag, is the frame check's business
    uint32_t m_byte7Bit7 = 0;
    uint32_t m_byte7Bits6To4 = 0;
    uint16_t m_compressionID = 0;
    uint32_t m_onePicture = 0;
    uint32_t m_flag444 = 0;
    uint32_t m_colorVolumeLowBit = 0;
    uint32_t m_colorVolume = 0;
    uint16_t m_activeLines = 0;
    uint16_t m_samplesPerLine = 0;
    uint8_t m_byte1C = 0;
    uint16_t m_activeLinesAgain = 0;
    uint16_t m_field16 = 0;
    uint32_t m_bitDepthCode = 0;
    uint32_t m_field2 = 0;
    uint32_t m_field4 = 0;
    uint32_t m_geometryLowBits = 0;
    uint32_t m_interlaced = 0;
    uint32_t m_identification[8] = {};
    uint8_t m_timeCodeFlag = 0;
    // While a flag is 0 the decoder fills the table from the profile entry.
    uint8_t m_lumaWeightsSet = 0;
    uint8_t m_chromaWeightsSet = 0;
    uint16_t m_lumaWeights[64] = {};    // zig-zag order
    uint16_t m_chromaWeights[64] = {};
    uint32_t m_scanIndexLength = 0;
    uint32_t m_scanIndexRows = 0;
    const unsigned char* m_scanIndex = nullptr;

    const unsigned char* m_picture = nullptr;
    size_t m_pictureBytes = 0;
    bool m_parsed = false;
};

}  // namespace vog

#endif
