// The host's side of image compression and decompression: the codec
// selectors and the sequences in which a host calls them for one frame.
#ifndef VOG_COMPONENT_PLATFORM_IMAGECOMPRESSION_H
#define VOG_COMPONENT_PLATFORM_IMAGECOMPRESSION_H

#include <cstdint>
#include <vector>

#include "platform/CodecRecords.h"
#include "platform/Components.h"
#include "platform/ImageDescription.h"

namespace host {

enum : int16_t {
    kCodecGetMaxCompressionSizeSelect = 0x02,
    kCodecPreCompressSelect = 0x03,
    kCodecBandCompressSelect = 0x04,
    kCodecGetCompressedImageSizeSelect = 0x08,
    kCodecPreflightSelect = 0x200,
    kCodecInitializeSelect = 0x201,
    kCodecBeginBandSelect = 0x202,
    kCodecDrawBandSelect = 0x203,
    kCodecEndBandSelect = 0x204,
};

// Compresses the picture of `source` as a host does: asks the maximum size,
// pre-compresses (which may enlarge the description), makes room for the
// maximum and compresses. `out` receives the bytes written.
ComponentResult CompressImage(ComponentInstance codec, ImageDescription* description, const PixMap& source,
                              std::vector<uint8_t>* out);

// Decompresses one frame into the whole of `destination` as a host does:
// initialize, preflight, begin band, draw band, end band. The per-band
// record lives as long as the call.
ComponentResult DecompressImage(ComponentInstance codec, ImageDescription* description, const void* data,
                                int32_t size, const PixMap& destination);
// The same into the rectangle `rect` of `destination` (in its bounds'
// coordinates).
ComponentResult DecompressImage(ComponentInstance codec, ImageDescription* description, const void* data,
                                int32_t size, const PixMap& destination, const Rect& rect);

}  // namespace host

#endif
