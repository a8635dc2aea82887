// One fuzz input: four option bytes, four more when bit 7 of the fourth is
// set, then a coded frame. The frame goes to the frame-information and
// user-data entries and, with a decoder set up from the frame's own header
// and the option bytes, to VOG_DecodeFrame. A frame shorter than its
// profile's size is decoded from a copy padded with zeros.
//
// The four further bytes choose the buffer (type, order, colour volume),
// the resolution and field layout among all values, refused ones included,
// the width source, row bytes and gap, and a reconfiguration before the
// decode: the handle may be created for another layout or a larger picture
// and then reconfigured, and a refused configuration may come last. The
// destination is exactly the size the size entry reports for the last
// records passed, as a caller would size it, so that a decode that writes
// past what the handle promised is caught by the sanitizer.
// Shared by the libFuzzer target and the corpus replay test.
#ifndef VOG_TESTS_DECODER_FUZZBODY_H
#define VOG_TESTS_DECODER_FUZZBODY_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "VOG_SDK.h"

namespace dectest {

// The largest resolution-independent picture the fuzzer decodes: keeps each
// input quick and its buffers small.
constexpr uint32_t kFuzzMaxPixels = 1024 * 1024;

// Bit of the fourth option byte that announces the four further ones.
constexpr uint8_t kFuzzExtendedOptions = 0x80;

struct FuzzRecords {
    VOG_CompressedParams_t picture;
    VOG_UncompressedParams_t buffer;
    VOG_DecodeOperationParams_t operation;
};

// A destination of exactly `bytes` bytes on a 16-byte boundary: nothing
// behind it belongs to the caller.
class FuzzDestination {
public:
    explicit FuzzDestination(uint32_t bytes)
        : data_(static_cast<uint8_t*>(::operator new(bytes != 0 ? bytes : 1, std::align_val_t(16)))) {}
    ~FuzzDestination() { ::operator delete(data_, std::align_val_t(16)); }
    FuzzDestination(const FuzzDestination&) = delete;
    FuzzDestination& operator=(const FuzzDestination&) = delete;
    uint8_t* data() const { return data_; }

private:
    uint8_t* data_;
};

// Buffers of the extended options: 8-bit and wider layouts of both codings,
// orders and types the checks refuse, and an unknown order.
struct FuzzBuffer {
    uint32_t type, order, colorVolume;
};
constexpr FuzzBuffer kFuzzBuffers[] = {
    {0x1, 1, 1},       {0x1, 2, 1},       {0x1, 0x8000, 32}, {0x1, 0x10000, 32}, {0x4, 1, 1},    {0x4, 2, 1},
    {0x8, 1, 1},       {0x400, 2, 1},     {0x40, 1, 1},      {0x20000, 1, 1},    {0x1, 4, 2},    {0x1, 8, 2},
    {0x1, 0x800, 2},   {0x1, 0x1000, 2},  {0x4, 4, 2},       {0x4, 0x40, 2},     {0x1, 0x80, 2}, {0x8, 4, 2},
    {0x10, 4, 2},      {0x20000, 4, 2},   {0x4, 0x2000, 1},  {0x8, 0x4000, 32},  {0x20, 1, 1},   {0x1, 3, 1},
};
constexpr uint32_t kFuzzResolutions[] = {1, 2, 4, 0, 3, 8};
constexpr uint32_t kFuzzLayouts[] = {1, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2, 0};
constexpr uint32_t kFuzzWidthSources[] = {4, 1, 0, 2};
constexpr uint32_t kFuzzGaps[] = {0, 16, 4096, 24};

// The buffer's row bytes for option `mode`: computed (0), wider by 16,
// wider by 8 (unaligned), narrower than a line, or far wider. The computed
// line comes from two answers of the size entry, which grows with the row
// bytes in proportion.
inline uint32_t FuzzRowBytes(const VOG_CompressedParams_t& c, VOG_UncompressedParams_t u, uint32_t resolution,
                             uint32_t mode) {
    if (mode == 0) return 0;
    if (mode == 4) return 8192;
    constexpr uint32_t kWide = 1u << 16;
    u.interFieldGap = 0;
    u.rowBytes = 0;
    const uint64_t computed = VOG_GetUncompressedBufferSize(&c, &u, resolution);
    u.rowBytes = kWide;
    const uint64_t wide = VOG_GetUncompressedBufferSize(&c, &u, resolution);
    const uint32_t line = wide != 0 ? uint32_t(computed * kWide / wide) : 0;
    if (mode == 1) return line + 16;
    if (mode == 2) return line + 8;
    return line > 16 ? line - 16 : 16;
}

// Told when the decoder entries are entered (true) and left (false), so
// that a fuzzer can fail allocations inside them and not in the body's own
// buffers; null for none.
using FuzzEntryWindow = void (*)(bool entering);

// Answers the decode status (or 1 when no decoder could be set up).
inline int32_t FuzzDecodeOne(const uint8_t* data, size_t size, FuzzEntryWindow window = nullptr) {
    const auto entries = [window](bool entering) {
        if (window != nullptr) window(entering);
    };
    if (size < 4) return 1;
    const uint8_t* opt = data;
    const bool extended = (opt[3] & kFuzzExtendedOptions) != 0;
    const size_t optionBytes = extended ? 8 : 4;
    if (size < optionBytes) return 1;
    const uint8_t* ext = data + 4;
    const uint8_t* frame = data + optionBytes;
    const size_t frameSize = size - optionBytes;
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

    // The records of the basic options: RGB-coded profiles decode into
    // ARGB, the others into 4:2:2 YCbCr.
    const bool rgb = id == 1256 || id == 1270;
    FuzzRecords basic;
    VOG_MakeCompressedParamsRI(&basic.picture, id, info.width, info.height, rgb ? 2 : 1, info.bitDepth);
    const uint32_t order = rgb ? ((opt[1] >> 4) & 1 ? 8 : 4) : ((opt[1] >> 4) & 1 ? 2 : 1);
    VOG_MakeUncompressedParams(&basic.buffer, rgb ? 0x4 : 0x1, order, layout, 4, 0, 0);
    VOG_MakeDecodeOperationParams(&basic.operation, resolution, threads);

    // The records of the extended options, and the sequence they are used in.
    FuzzRecords chosen = basic;
    uint32_t sequence = 0;
    if (extended) {
        const FuzzBuffer& b = kFuzzBuffers[ext[0] % (sizeof kFuzzBuffers / sizeof kFuzzBuffers[0])];
        const uint32_t res = kFuzzResolutions[(ext[1] & 7) % 6];
        const uint32_t fieldOrder = kFuzzLayouts[(ext[1] >> 3) % 12];
        chosen.picture.colorVolume = b.colorVolume;
        VOG_MakeUncompressedParams(&chosen.buffer, b.type, b.order, fieldOrder, kFuzzWidthSources[ext[2] & 3],
                                   kFuzzGaps[(ext[2] >> 5) & 3], 0);
        chosen.buffer.rowBytes = FuzzRowBytes(chosen.picture, chosen.buffer, res, ((ext[2] >> 2) & 7) % 5);
        if (b.type == 0x8 && (ext[0] & 0x80)) chosen.buffer.whiteLevel = chosen.buffer.blackLevel;
        VOG_MakeDecodeOperationParams(&chosen.operation, res, threads);
        sequence = ext[3] & 3;
    }
    // The other configuration of a sequence: the basic records, for a larger
    // picture when asked (a resolution-independent frame only).
    FuzzRecords other = basic;
    if (extended && ri && (ext[3] & 4)) {
        other.picture.width = 1024;
        other.picture.height = 600;
    }
    FuzzRecords refused = chosen;
    refused.buffer.componentOrder = 3;  // no such order: refused by every check

    // 0: chosen alone; 1: other, then chosen; 2: chosen, then other;
    // 3: other, then chosen, then a refused configuration.
    const FuzzRecords* steps[3] = {&chosen, nullptr, nullptr};
    uint32_t count = 1;
    if (sequence == 1) steps[0] = &other, steps[1] = &chosen, count = 2;
    if (sequence == 2) steps[0] = &chosen, steps[1] = &other, count = 2;
    if (sequence == 3) steps[0] = &other, steps[1] = &chosen, steps[2] = &refused, count = 3;

    _VOG_Decoder* d = nullptr;
    entries(true);
    if (VOG_CreateDecoder(&steps[0]->picture, &steps[0]->buffer, &steps[0]->operation, &d) != 0) {
        entries(false);
        return 1;
    }
    for (uint32_t i = 1; i < count; ++i)
        VOG_ConfigureDecoder(&steps[i]->picture, &steps[i]->buffer, &steps[i]->operation, d);
    entries(false);

    // Sized as a caller would for the last records it passed, accepted or not.
    const FuzzRecords& last = *steps[count - 1];
    uint32_t codedBytes = VOG_GetCompressedBufferSize(&last.picture);
    uint32_t outBytes = VOG_GetUncompressedBufferSize(&last.picture, &last.buffer, last.operation.resolution);
    if (codedBytes == 0) codedBytes = VOG_GetCompressedBufferSize(&steps[0]->picture);
    if (outBytes == 0) outBytes = 4096;
    std::vector<uint8_t> source(codedBytes, 0);
    std::memcpy(source.data(), frame, frameSize < codedBytes ? frameSize : codedBytes);
    FuzzDestination out(outBytes);
    entries(true);
    const int32_t status = VOG_DecodeFrame(d, source.data(), out.data(), codedBytes, outBytes);
    VOG_DeleteDecoder(d);
    entries(false);
    if (status > 0) std::abort();  // statuses are 0 or negative
    return status;
}

}  // namespace dectest

#endif
