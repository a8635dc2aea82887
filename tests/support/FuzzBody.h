// One fuzz input: four option bytes, then a coded frame. The frame goes to
// the frame-information and user-data entries and, with a decoder set up
// from the frame's own header and the option bytes, to VOG_DecodeFrame. A
// frame shorter than its profile's size is decoded from a copy padded with
// zeros. Shared by the libFuzzer target and the corpus replay test.
#ifndef VOG_TESTS_DECODER_FUZZBODY_H
#define VOG_TESTS_DECODER_FUZZBODY_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VOG_SDK.h"

namespace dectest {

// The largest resolution-independent picture the fuzzer decodes: keeps each
// input quick and its buffers small.
constexpr uint32_t kFuzzMaxPixels = 1024 * 1024;

// Answers the decode status (or 1 when no decoder could be set up).
inline int32_t FuzzDecodeOne(const uint8_t* data, size_t size) {
    if (size < 4) return 1;
    const uint8_t* opt = data;
    const uint8_t* frame = data + 4;
    const size_t frameSize = size - 4;
    VOG_Initialize();

    VOG_CompressedParams_t info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    unsigned long chroma = 0, scan = 0;
    const int32_t infoStatus = VOG_GetInfoFromCompressedFrame(frame, frameSize, &info, &chroma, &scan);

    unsigned long label = 0;
    uint8_t payload[300];
    VOG_GetUserData(frame, frameSize, &label, payload, opt[2] % sizeof payload);
    std::vector<uint8_t> edited(frame, frame + frameSize);
    VOG_SetUserData(edited.data(), edited.size(), opt[3] & 0x1F, payload, opt[2] % 270);
    VOG_GetUserData(edited.data(), edited.size(), &label, payload, sizeof payload);
    if (infoStatus != 0) return 1;

    const uint32_t id = info.compressionID;
    const bool ri = id >= 1270 && id <= 1274;
    if (ri && uint64_t(info.width) * info.height > kFuzzMaxPixels) return 1;
    const bool interlaced = id == 1241 || id == 1242 || id == 1243 || id == 1244 || id == 1260;
    static const uint32_t kResolutions[3] = {1, 2, 4};
    const uint32_t resolution = kResolutions[opt[0] % 3];
    uint32_t layout;
    if (interlaced) {
        static const uint32_t kFull[7] = {1, 4, 8, 16, 32, 128, 256};
        layout = resolution == 1 ? kFull[(opt[0] >> 2) % 7] : ((opt[0] >> 2) & 1 ? 32 : 16);
    } else {
        layout = resolution == 1 ? 64 : ((opt[0] >> 2) & 1 ? 1024 : 512);
    }
    const uint32_t threads = 1 + (opt[1] % 4);

    // RGB-coded profiles decode into ARGB, the others into 4:2:2 YCbCr.
    const bool rgb = id == 1256 || id == 1270;
    VOG_CompressedParams_t c;
    VOG_MakeCompressedParamsRI(&c, id, info.width, info.height, rgb ? 2 : 1, info.bitDepth);
    VOG_UncompressedParams_t u;
    const uint32_t order = rgb ? ((opt[1] >> 4) & 1 ? 8 : 4) : ((opt[1] >> 4) & 1 ? 2 : 1);
    VOG_MakeUncompressedParams(&u, rgb ? 0x4 : 0x1, order, layout, 4, 0, 0);
    VOG_DecodeOperationParams_t o;
    VOG_MakeDecodeOperationParams(&o, resolution, threads);
    _VOG_Decoder* d = nullptr;
    if (VOG_CreateDecoder(&c, &u, &o, &d) != 0) return 1;

    const uint32_t codedBytes = VOG_GetCompressedBufferSize(&c);
    const uint32_t outBytes = VOG_GetUncompressedBufferSize(&c, &u, resolution);
    std::vector<uint8_t> source(codedBytes, 0);
    std::memcpy(source.data(), frame, frameSize < codedBytes ? frameSize : codedBytes);
    std::vector<uint8_t> out(size_t(outBytes) + 16);
    uint8_t* aligned = out.data() + (16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16;
    const int32_t status = VOG_DecodeFrame(d, source.data(), aligned, codedBytes, outBytes);
    VOG_DeleteDecoder(d);
    if (status > 0) std::abort();  // statuses are 0 or negative
    return status;
}

}  // namespace dectest

#endif
