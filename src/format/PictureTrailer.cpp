/*
 * Zero-fills a picture from the end of its data up to its last four bytes and stores the trailer
 * word there.
 */
#include "format/PictureTrailer.h"

#include <cstring>

#include "format/ByteOrder.h"
#include "format/FrameLayout.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

int32_t WritePictureTrailer(unsigned char* picture, uint32_t pictureBytes, uint64_t dataBytes) {
    // dataBytes is compared with pictureBytes first so that the subtraction cannot wrap.
    if (picture == nullptr || dataBytes > pictureBytes || pictureBytes - dataBytes < kTrailerBytes) {
        return kErrEncodeBufferOverflow;
    }
    const uint32_t trailerAt = pictureBytes - kTrailerBytes;
    std::memset(picture + dataBytes, 0, trailerAt - dataBytes);
    StoreBE32(picture + trailerAt, Picture_Trailer_Encode);
    return kSuccessful;
}

}  // namespace vog
