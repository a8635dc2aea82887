/*
 * Writes a list of ancillary packets into the user-data area of one or two picture headers.
 * InsertMetaDataPackets first scans the list to find how many leading packets fit the frame and
 * per-picture limits, summing each picture's share. StorePackets then copies each picture's
 * packets, picked again by line number, so that they end flush with the end of the user-data area.
 */
#include "format/MetaDataPackets.h"

#include <cstring>

#include "format/FrameLayout.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

enum class Picture { Frame, First, Second };

bool BelongsTo(const unsigned char* packet, Picture picture) {
    // Lines below 564 go to the first field and the rest to the second; a whole frame takes every
    // packet.
    switch (picture) {
        case Picture::First: return PacketLine(packet) < kSecondFieldFirstLine;
        case Picture::Second: return PacketLine(packet) >= kSecondFieldFirstLine;
        default: return true;
    }
}

// Copies the picture's share of the kept packets, in list order, so that
// they end where the user-data area ends.
void StorePackets(unsigned char* header, const unsigned char* packets, uint32_t keptBytes, Picture picture,
                  uint32_t pictureBytes) {
    // Clears the CRC flag, sets the metadata flag and records this picture's packet bytes in the
    // count byte.
    header[hdr::kFlags] &= uint8_t(~hdr::kFlagCrc);
    header[hdr::kUserDataLabel] |= hdr::kMetaDataFlag;
    header[hdr::kUserData] = uint8_t(pictureBytes);
    // pictureBytes equals the sum of this picture's kept packets, so the last copy ends exactly at
    // 0x164.
    unsigned char* out = header + hdr::kUserDataEnd - pictureBytes;
    for (uint32_t at = 0; at < keptBytes; at += PacketBytes(packets + at)) {
        const unsigned char* packet = packets + at;
        if (!BelongsTo(packet, picture)) continue;
        std::memcpy(out, packet, PacketBytes(packet));
        out += PacketBytes(packet);
    }
}

}  // namespace

int32_t InsertMetaDataPackets(unsigned char* frame, uint32_t frameBytes, bool onePicture,
                              const unsigned char* packets) {
    if (frame == nullptr || packets == nullptr || packets[0] != kPacketStart) return kErrMetaDataInsertion;
    const uint32_t pictureSize = onePicture ? frameBytes : frameBytes / 2;
    if (pictureSize < hdr::kUserDataEnd) return kErrMetaDataInsertion;

    uint32_t kept = 0;
    uint32_t perPicture[2] = {0, 0};
    while (packets[kept] == kPacketStart) {
        const unsigned char* packet = packets + kept;
        const uint32_t bytes = PacketBytes(packet);
        // In a one-picture frame every packet counts toward share 0.
        uint32_t& share = perPicture[onePicture || BelongsTo(packet, Picture::First) ? 0 : 1];
        if (kept + bytes > kMaxFramePacketBytes || share + bytes > kMaxPicturePacketBytes) break;
        // Only kept packets are checked, and a failure returns before anything is written.
        if (!onePicture && !(packet[1] & kPacketLineFlag)) return kErrMetaDataInsertion;
        share += bytes;
        kept += bytes;
    }

    if (onePicture) {
        // The header is marked even when no packet fits.
        StorePackets(frame, packets, kept, Picture::Frame, kept);
        return kSuccessful;
    }
    if (perPicture[0] != 0) StorePackets(frame, packets, kept, Picture::First, perPicture[0]);
    if (perPicture[1] != 0) StorePackets(frame + pictureSize, packets, kept, Picture::Second, perPicture[1]);
    return kSuccessful;
}

}  // namespace vog
