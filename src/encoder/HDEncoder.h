// The frame encoder. This holds the state the coded-frame writers read and
// the operations that write everything of a picture except macroblock data:
// the picture header with its blocks, the trailer and metadata packets. The
// job stages of the engine are built around it.
#ifndef VOG_ENCODER_HDENCODER_H
#define VOG_ENCODER_HDENCODER_H

#include <cstdint>

#include "format/BitWriter.h"
#include "format/FrameLayout.h"
#include "sdk/CodecDescriptions.h"
#include "sdk/DF_Types.h"
#include "sdk/ProfileTable.h"

namespace vog {

class HDEncoder {
public:
    HDEncoder();
    virtual ~HDEncoder();
    HDEncoder(const HDEncoder&) = delete;
    HDEncoder& operator=(const HDEncoder&) = delete;

    // The SDK object's copy of the profile entry (completed for the
    // resolution-independent IDs); the encoder keeps the pointer. Enough for
    // metadata insertion and trailers.
    void SetProfileEntry(const struct_vc_id* entry);
    // The coding state of the header: formatter description (kept by
    // pointer), coding bit depth (8, 10 or 12), coding family and the
    // buffers' colour volume.
    void SetCodingFormat(const FormatterInfo_t* formatter, uint16_t codingBitDepth, Vog_Compression_Type family,
                         ColorVolume colorVolume);

    // Makes picture k (0 or 1) of the frame at output current: its start,
    // its type, and the header writer reset to its start.
    void StartPicture(unsigned char* output, uint32_t k);

    // Writes the current picture's header with an all-zero scan index and
    // leaves the writer word-aligned at its end.
    void PutPictureHeader();
    // Zero-fills the picture behind dataBytes (header and rows) and stores the
    // trailer in its last 4 bytes: 0, or -17 when fewer than 4 bytes remain.
    int32_t PutPictureTrailer(unsigned long dataBytes, unsigned char* pictureStart);

    // The header's blocks, each written at the writer's position.
    void PutImage_Geometry();        // 16 bytes at 0x018
    void PutImage_Identification();  // 44 bytes at 0x030, time code included
    void Puttime_code();             // 12 bytes at 0x050
    void PutUserData();              // 256 zero bytes
    void PutImageScanIndex();        // R, 16, R zero words

    // Places a packet list into a coded frame of this profile: 0, -39, or -8
    // without a profile entry.
    int32_t InsertMetaData(unsigned char* frame, unsigned char* packets);

    unsigned char* PictureStart() const { return m_pictureStart; }
    uint32_t PictureType() const { return m_pictureType; }
    // Bytes of one picture (the frame, or half of it for two fields); 0 without a profile.
    uint32_t PictureBytes() const;
    // Header bytes of a picture of this profile; 0 without a profile.
    uint32_t HeaderBytes() const;
    BigEndianBitWriter& HeaderWriter() { return m_headerWriter; }
    bool Interlaced() const { return m_interlaced != 0; }

protected:
    uint8_t HeaderFormatByte() const;
    uint8_t FlagsByte() const;
    uint8_t CodingByte() const;
    uint16_t LinesPerPicture() const;

    // Header writer state.
    unsigned char* m_pictureStart = nullptr;
    uint32_t m_pictureType = kPictureOneFrame;
    BigEndianBitWriter m_headerWriter;

    uint32_t m_interlaced = 0;  // the profile's scan text is "Interlaced"
    ColorVolume m_colorVolume = 0;
    uint16_t m_codingBitDepth = 0;
    Vog_Compression_Type m_compressionType = kCompressionStandard;
    const struct_vc_id* m_profile = nullptr;
    const FormatterInfo_t* m_formatterInfo = nullptr;
};

}  // namespace vog

#endif
