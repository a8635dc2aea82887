// Metadata packets of one picture header, filtered by field.
#include <cstring>

#include "decoder/HDDecoder.h"
#include "format/FrameLayout.h"
#include "format/MetaDataPackets.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

int32_t HDDecoder::ExtractMetaData(const unsigned char* header, unsigned char* out, uint32_t* used,
                                   picture_header_type type) {
    if (header == nullptr || out == nullptr || used == nullptr) return kErrNoMetaData;
    const uint32_t areaBytes = header[hdr::kUserData];
    if ((header[hdr::kUserDataLabel] & hdr::kMetaDataFlag) == 0 || areaBytes == 0) return kErrNoMetaData;

    // Packets lie back to back in the area ending at the scan-index block;
    // none may reach past it, whatever its length byte says.
    const uint32_t areaEnd = hdr::kUserDataEnd;
    uint32_t pos = areaEnd - areaBytes;
    uint32_t total = *used;
    while (pos < areaEnd) {
        const unsigned char* packet = header + pos;
        if (packet[0] != kPacketStart) break;
        if (areaEnd - pos < kPacketOverhead - 1) break;  // its length byte lies beyond the area
        const uint32_t bytes = PacketBytes(packet);
        if (bytes > areaEnd - pos) break;
        const uint32_t line = PacketLine(packet);
        const bool keep = type == kPictureFirstField    ? line < kSecondFieldFirstLine
                          : type == kPictureSecondField ? line >= kSecondFieldFirstLine
                                                        : true;
        if (keep) {
            if (total > kMaxFramePacketBytes || bytes > kMaxFramePacketBytes - total) break;
            std::memcpy(out, packet, bytes);
            out += bytes;
            total += bytes;
        }
        pos += bytes;
    }
    // What was copied counts, also when the walk stopped early.
    *used = total;
    return kSuccessful;
}

}  // namespace vog
