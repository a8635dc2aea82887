// Coded frames for the format tests: an encoder set up for a profile writes
// the picture headers (and trailers) into a frame buffer of the profile's size.
#ifndef VOG_TESTS_FORMAT_TESTFRAMES_H
#define VOG_TESTS_FORMAT_TESTFRAMES_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "encoder/HDEncoder.h"
#include "format/FrameLayout.h"
#include "sdk/codec/CodecDescriptions.h"
#include "sdk/tables/ProfileTable.h"

namespace vogtest {

inline vog::Vog_Compression_Type FamilyOf(const vog::struct_vc_id& entry) {
    if (std::strcmp(entry.family, "Vog444") == 0) return vog::kCompressionVog444;
    if (std::strcmp(entry.family, "Vog100") == 0) return vog::kCompressionVog100;
    return vog::kCompressionStandard;
}

struct CodedFrame {
    // width and height are read for the resolution-independent IDs only;
    // bitDepth 0 takes the profile's.
    explicit CodedFrame(uint32_t id, uint32_t width = 0, uint32_t height = 0, uint16_t bitDepth = 0,
                        ColorVolume colorVolume = 0, unsigned char fill = 0) {
        entry = *vog::find_vcid_struct(uint16_t(id));
        if (!entry.fixedRaster) vog::CompleteResolutionIndependentEntry(entry, width, height);
        formatter.lines = entry.height;
        formatter.width = entry.width;
        formatter.onePicture = entry.onePicture;
        const uint32_t linesPerPicture = entry.onePicture == 1 ? entry.height : entry.height / 2u;
        formatter.mbRows = uint16_t((linesPerPicture + 15) / 16);
        formatter.mbColumns = uint16_t((entry.width + 15) / 16);
        encoder.SetProfileEntry(&entry);
        encoder.SetCodingFormat(&formatter, bitDepth != 0 ? bitDepth : entry.bitDepth, FamilyOf(entry), colorVolume);
        bytes.assign(entry.codedFrameBytes, fill);
    }
    CodedFrame(const CodedFrame&) = delete;
    CodedFrame& operator=(const CodedFrame&) = delete;

    uint32_t Pictures() const { return vog::FramePictureCount(entry); }
    uint32_t PictureBytes() const { return vog::FramePictureBytes(entry); }
    unsigned char* Picture(uint32_t k) { return bytes.data() + size_t(k) * PictureBytes(); }

    void WriteHeader(uint32_t k) {
        encoder.StartPicture(bytes.data(), k);
        encoder.PutPictureHeader();
    }
    // Headers and trailers of every picture, with no macroblock rows between.
    void WriteFrame() {
        for (uint32_t k = 0; k < Pictures(); ++k) {
            WriteHeader(k);
            encoder.PutPictureTrailer(encoder.HeaderBytes(), Picture(k));
        }
    }

    vog::struct_vc_id entry;
    FormatterInfo_t formatter;
    vog::HDEncoder encoder;
    std::vector<unsigned char> bytes;
};

}  // namespace vogtest

#endif
