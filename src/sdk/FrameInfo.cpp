// Frame budget, frame information and user data entries.
#include "sdk/FrameInfo.h"

#include <cstring>

#include "format/ByteOrder.h"
#include "format/FrameLayout.h"
#include "sdk/tables/ProfileTable.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Header bytes these entries read beyond the named blocks.
constexpr unsigned long kActiveLines = hdr::kGeometry;           // u16
constexpr unsigned long kSamplesPerLine = hdr::kGeometry + 2;    // u16
constexpr unsigned long kBitDepthByte = hdr::kGeometry + 9;      // bits 7-5
constexpr unsigned long kInterlaceByte = hdr::kGeometry + 10;    // bit 2
constexpr unsigned long kMinFrameInfoBytes = hdr::kCoding + 1;   // 45
constexpr unsigned long kMinUserDataBytes = hdr::kUserData;      // 96

}  // namespace

// Returns a fixed byte count for the listed compression IDs and asks RIFrameBytes, with the width
// and height, for any other ID.
uint32_t FrameBudgetBytes(uint32_t compressionID, uint32_t width, uint32_t height) {
    switch (compressionID) {
        case 1235: case 1238: case 1241: case 1243: return 917504;
        case 1237: case 1242: case 1244: return 606208;
        case 1250: case 1251: return 458752;
        case 1252: return 303104;
        case 1253: return 188416;
        case 1256: return 1835008;
        case 1258: return 212992;
        case 1259: case 1260: return 417792;
        default: return RIFrameBytes(compressionID, width, height);
    }
}

}  // namespace vog

using namespace vog;

extern "C" {

uint32_t VOG_GetCompressedBufferSize(const VOG_CompressedParams_t* params) {
    // A record whose size field differs from this structure's size yields 0.
    if (params == nullptr || params->size != sizeof(VOG_CompressedParams_t)) return 0;
    return FrameBudgetBytes(params->compressionID, params->width, params->height);
}

int32_t VOG_GetInfoFromCompressedFrame(const void* frame, unsigned long frameSize, VOG_CompressedParams_t* info,
                                       unsigned long* chromaCode, unsigned long* scanCode) {
    // Checks in order: null arguments, record size, then the frame's length against the bytes
    // read.
    if (info == nullptr || frame == nullptr) return kSdkInvalidValue;
    if (info->size != sizeof(VOG_CompressedParams_t)) return kSdkIncompatibleRecordVersion;
    if (frameSize < kMinFrameInfoBytes) return kSdkBufferTooSmall;
    const uint8_t* header = static_cast<const uint8_t*>(frame);

    // Bit 2 of the interlace byte gives scan code 1, and a clear bit gives 2.
    if (scanCode) *scanCode = (header[kInterlaceByte] & 0x04) ? 1 : 2;
    static const uint32_t kDepths[8] = {0, 8, 10, 12, 0, 0, 0, 0};
    // The top three bits index kDepths, and codes with a zero entry report a depth of 0.
    const uint32_t bitDepth = kDepths[header[kBitDepthByte] >> 5];
    if (chromaCode) {
        static const unsigned long kChroma[4] = {1, 4, 2, 0};
        *chromaCode = kChroma[(header[hdr::kCoding] >> 5) & 3];
    }
    // Codes 0..4 become 1 << code (code 3 gives 8), code 5 becomes 0, and codes 6 and 7 become 32.
    const uint32_t volumeCode = header[hdr::kCoding] & 7;
    const uint32_t volumeFlag = volumeCode <= 4 ? 1u << volumeCode : volumeCode == 5 ? 0u : 32u;

    info->compressionID = LoadBE32(header + hdr::kCompressionID);
    info->width = LoadBE16(header + kSamplesPerLine);
    info->height = LoadBE16(header + kActiveLines);
    info->colorVolume = volumeFlag;
    info->bitDepth = bitDepth;
    // The fields are filled even when the compression ID is not accepted; only the return code
    // reports it.
    return IsAcceptedCompressionID(info->compressionID) ? kSuccessful : kSdkInvalidCompressionID;
}

int32_t VOG_SetUserData(void* frame, unsigned long frameSize, unsigned long label, const void* payload,
                        unsigned long payloadSize) {
    if (label > 15) return kSdkBadUserDataLabel;
    if (payloadSize > max_user_data_payload_size) return kSdkUserDataTooBig;
    // A null payload is allowed only for label 0, which clears the user data area.
    if (payload == nullptr && label != 0) return kSdkInvalidValue;
    if (frame == nullptr) return kSdkInvalidValue;
    if (frameSize < kMinFrameInfoBytes) return kSdkBufferTooSmall;
    uint8_t* bytes = static_cast<uint8_t*>(frame);

    const uint32_t id = LoadBE32(bytes + hdr::kCompressionID);
    if (!IsAcceptedCompressionID(id)) return kSdkInvalidCompressionID;
    const uint32_t budget = FrameBudgetBytes(id, LoadBE16(bytes + kSamplesPerLine), LoadBE16(bytes + kActiveLines));
    // The frame must hold the whole budget for its compression ID.
    if (budget == 0 || budget > frameSize) return kSdkBufferTooSmall;
    // A frame not coded as one picture holds two, and each gets its own user data.
    const unsigned pictures = find_vcid_struct(uint16_t(id))->onePicture ? 1 : 2;
    // Each picture takes an equal share, so a budget of 917504 split over two pictures gives
    // 458752 each.
    const size_t pictureBytes = budget / pictures;
    // Counted, not compared against the budget: budgets past 2^31 bytes
    // would wrap a 32-bit offset sum.
    if (pictureBytes < hdr::kUserData + max_user_data_payload_size) return kSdkBufferTooSmall;

    for (unsigned k = 0; k < pictures; ++k) {
        uint8_t* picture = bytes + k * pictureBytes;
        // The label goes in the high nibble with the low bit set, so label 3 stores 0x31.
        picture[hdr::kUserDataLabel] = uint8_t(label << 4 | 1);
        uint8_t* area = picture + hdr::kUserData;
        // The whole area is zeroed first, so a shorter payload leaves zeros after it.
        std::memset(area, 0, max_user_data_payload_size);
        if (payload != nullptr) std::memcpy(area, payload, payloadSize);
    }
    return kSuccessful;
}

// Reads only the first picture's user data and copies at most max_user_data_payload_size bytes.
int32_t VOG_GetUserData(const void* frame, unsigned long frameSize, unsigned long* label, void* payload,
                        unsigned long payloadSize) {
    if (frame == nullptr) return kSdkInvalidValue;
    if (frameSize < kMinUserDataBytes) return kSdkBufferTooSmall;
    const uint8_t* bytes = static_cast<const uint8_t*>(frame);
    unsigned long n = payloadSize < max_user_data_payload_size ? payloadSize : max_user_data_payload_size;
    const unsigned long storedLabel = bytes[hdr::kUserDataLabel] >> 4;
    if (label) *label = storedLabel;
    // The label is reported even when nothing is copied. A stored label of 0 means no user data
    // and returns success without touching payload.
    if (storedLabel == 0 || n == 0 || payload == nullptr) return kSuccessful;
    // The frame must reach past the copied bytes of the user data area.
    if (frameSize < n + kMinUserDataBytes) return kSdkBufferTooSmall;
    std::memcpy(payload, bytes + hdr::kUserData, n);
    return kSuccessful;
}

}  // extern "C"
