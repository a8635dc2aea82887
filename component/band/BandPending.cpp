// Band compression and decompression are not built yet: their entries answer
// unimpErr so a host sees the gap instead of a half-made frame.
#include "TarnHandlers.h"
#include "platform/Status.h"

using namespace host;

ComponentResult TARN_GetMaxCompressionSize(TARN_GlobalsRecord*, PixMap*, const Rect*, int16_t, uint32_t, int32_t*) {
    return unimpErr;
}

ComponentResult TARN_PreCompress(TARN_GlobalsRecord*, CodecCompressParams*) { return unimpErr; }

ComponentResult TARN_BandCompress(TARN_GlobalsRecord*, CodecCompressParams*) { return unimpErr; }

ComponentResult TARN_GetCompressedImageSize(TARN_GlobalsRecord*, ImageDescriptionHandle, void*, int32_t, void*,
                                            int32_t*) {
    return unimpErr;
}

ComponentResult TARN_Preflight(TARN_GlobalsRecord*, CodecDecompressParams*) { return unimpErr; }

ComponentResult TARN_Initialize(TARN_GlobalsRecord*, ImageSubCodecDecompressCapabilities*) { return unimpErr; }

ComponentResult TARN_BeginBand(TARN_GlobalsRecord*, CodecDecompressParams*, ImageSubCodecDecompressRecord*,
                               uint32_t) {
    return unimpErr;
}

ComponentResult TARN_DrawBand(TARN_GlobalsRecord*, ImageSubCodecDecompressRecord*) { return unimpErr; }
