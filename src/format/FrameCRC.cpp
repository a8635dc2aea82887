#include "format/FrameCRC.h"

#include "format/ByteOrder.h"
#include "format/FrameLayout.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Shifting in 32 bits depends only on register ^ word and is linear in it, so
// each new register bit is the parity of the bits its equation selects.
constexpr uint32_t ShiftOneBitAtATime(uint32_t v) {
    for (int i = 0; i < 32; ++i) v = (v & 0x80000000u) ? (v << 1) ^ kCrc32Polynomial : v << 1;
    return v;
}

struct CrcEquations {
    uint32_t select[32];  // select[i]: the bits of register ^ word that feed new bit i
};

constexpr CrcEquations MakeEquations() {
    CrcEquations e{};
    for (int j = 0; j < 32; ++j) {
        const uint32_t column = ShiftOneBitAtATime(uint32_t(1) << j);
        for (int i = 0; i < 32; ++i) e.select[i] |= ((column >> i) & 1u) << j;
    }
    return e;
}

constexpr CrcEquations kEquations = MakeEquations();

// The entry that sizes a frame of the ID, or null when none can.
const struct_vc_id* SizingEntry(uint32_t compressionID, const struct_vc_id* profile) {
    const struct_vc_id* entry = find_vcid_struct(uint16_t(compressionID));
    if (entry == nullptr) return nullptr;
    if (entry->fixedRaster) return entry;
    // The table carries no frame size for resolution-independent IDs.
    if (profile != nullptr && profile->compressionID == entry->compressionID && profile->codedFrameBytes != 0) {
        return profile;
    }
    return nullptr;
}

}  // namespace

unsigned int GetCRC32(unsigned int crc, unsigned int word) {
    const uint32_t v = crc ^ word;
    uint32_t out = 0;
    for (int i = 0; i < 32; ++i) out |= uint32_t(__builtin_parity(v & kEquations.select[i])) << i;
    return out;
}

unsigned int GetBufferCRC32(const unsigned char* buffer, unsigned int size, unsigned int crc) {
    if (buffer == nullptr || size == 0 || size % 4 != 0) return 0;
    for (unsigned int i = 0; i < size; i += 4) crc = GetCRC32(crc, LoadBE32(buffer + i));
    return crc;
}

int32_t CheckFrameCRC(const unsigned char* frame, size_t frameSize, const struct_vc_id* profile) {
    if (frame == nullptr || frameSize < hdr::kCompressionID + 4) return kErrCrcNotOk;
    const struct_vc_id* entry = SizingEntry(LoadBE32(frame + hdr::kCompressionID), profile);
    if (entry == nullptr) return kErrVcidNotInList;

    const uint32_t pictureBytes = FramePictureBytes(*entry);
    const uint32_t pictures = FramePictureCount(*entry);
    if (pictureBytes < hdr::kFlags + 1 || pictureBytes < kTrailerBytes ||
        uint64_t(pictureBytes) * pictures > frameSize) {
        return kErrCrcNotOk;
    }
    for (uint32_t k = 0; k < pictures; ++k) {
        const unsigned char* picture = frame + size_t(k) * pictureBytes;
        const uint32_t covered = pictureBytes - kTrailerBytes;
        const uint32_t last = LoadBE32(picture + covered);
        const uint32_t expected =
            (picture[hdr::kFlags] & hdr::kFlagCrc) ? GetBufferCRC32(picture, covered, 0) : Picture_Trailer_Encode;
        if (last != expected) return kErrCrcNotOk;
    }
    return kSuccessful;
}

}  // namespace vog
