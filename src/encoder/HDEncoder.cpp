#include "encoder/HDEncoder.h"

#include <cstring>

namespace vog {

HDEncoder::HDEncoder() = default;

HDEncoder::~HDEncoder() = default;

void HDEncoder::SetProfileEntry(const struct_vc_id* entry) {
    m_profile = entry;
    m_interlaced = entry != nullptr && std::strcmp(entry->scan, "Interlaced") == 0 ? 1 : 0;
}

void HDEncoder::SetCodingFormat(const FormatterInfo_t* formatter, uint16_t codingBitDepth,
                                Vog_Compression_Type family, ColorVolume colorVolume) {
    m_formatterInfo = formatter;
    m_codingBitDepth = codingBitDepth;
    m_compressionType = family;
    m_colorVolume = colorVolume;
}

uint32_t HDEncoder::PictureBytes() const { return m_profile == nullptr ? 0 : FramePictureBytes(*m_profile); }

uint32_t HDEncoder::HeaderBytes() const { return m_profile == nullptr ? 0 : PictureHeaderBytes(m_profile->height); }

void HDEncoder::StartPicture(unsigned char* output, uint32_t k) {
    const bool onePicture = m_profile == nullptr || m_profile->onePicture == 1;
    const uint32_t frameBytes = m_profile == nullptr ? 0 : m_profile->codedFrameBytes;
    m_pictureStart = output == nullptr ? nullptr : output + size_t(k) * (frameBytes / 2);
    m_pictureType = onePicture ? kPictureOneFrame : (k == 0 ? kPictureFirstField : kPictureSecondField);
    m_headerWriter.Reset(m_pictureStart, PictureBytes());
}

}  // namespace vog
