// Ancillary metadata packets in the user-data area of picture headers.
//
// Packet: FF, line bits 0-6 (bit 7 set), line bits 7-10 (low nibble), two
// bytes, payload length L, L payload bytes and one closing byte: L + 7 bytes.
// A header carrying packets has bit 7 of byte 0x05F set, the packet bytes n
// in byte 0x060 and the packets back to back in bytes 0x164 - n to 0x163.
#ifndef VOG_FORMAT_METADATAPACKETS_H
#define VOG_FORMAT_METADATAPACKETS_H

#include <cstdint>

namespace vog {

constexpr uint8_t kPacketStart = 0xFF;
constexpr uint32_t kPacketOverhead = 7;
constexpr uint8_t kPacketLineFlag = 0x80;     // packet byte 1 bit 7
constexpr uint32_t kSecondFieldFirstLine = 564;
// The count byte holds a picture's packet bytes, and 0 reads as none.
constexpr uint32_t kMaxPicturePacketBytes = 255;
// What a reader returns for a whole frame.
constexpr uint32_t kMaxFramePacketBytes = 256;

inline uint32_t PacketBytes(const unsigned char* packet) { return packet[5] + kPacketOverhead; }
inline uint32_t PacketLine(const unsigned char* packet) {
    return (packet[1] & 0x7Fu) | (uint32_t(packet[2] & 0x0Fu) << 7);
}

// Places the leading packets of the list that fit into a coded frame of
// frameBytes: all into the one picture, or by line number into the two field
// pictures (the second header at frameBytes / 2). The list ends at its first
// start byte that is not FF; at most 262 bytes of it are read. Packets are
// kept while the frame holds at most 256 bytes and each picture at most 255;
// the first packet that would pass either limit and all after it are left
// out. Answers 0, or -39 without writing when the list does not start with a
// packet or, in a two-field frame, a kept packet lacks bit 7 of byte 1.
int32_t InsertMetaDataPackets(unsigned char* frame, uint32_t frameBytes, bool onePicture,
                              const unsigned char* packets);

}  // namespace vog

#endif
