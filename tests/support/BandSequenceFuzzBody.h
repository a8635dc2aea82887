// One fuzz input for band compression followed by decompression through the
// component's dispatcher, as a random host sequence: settings applied between
// frames (profile, alpha mode, levels), images compressed from every source
// layout, its rows of any byte count and its base on any address, into a new
// image description or one kept from the frame before, and frames
// decompressed one at a time or as two bands queued between their begin band
// and draw band. The properties: an image compressed from any rows and base
// gives the answer and the bytes that the same pixels packed and aligned
// give; a frame the component compressed, decompressed with the description
// as it stood after its compression into a map the component offers, is
// drawn with success, its pixels those of the SDK's own decode of the frame
// (to within one 8-bit step), with the alpha the frame carries (raw alpha
// exactly, coded alpha as the SDK decodes it, opaque where there is none).
// Shared by the libFuzzer target and the component's replay test; needs the
// component library.
#ifndef VOG_TESTS_SUPPORT_BANDSEQUENCEFUZZBODY_H
#define VOG_TESTS_SUPPORT_BANDSEQUENCEFUZZBODY_H

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ComponentDispatch.h"
#include "band/BandFormats.h"
#include "pixels/PixelConversions.h"
#include "platform/CodecRecords.h"
#include "platform/Components.h"
#include "platform/FourCC.h"
#include "platform/ImageCompression.h"
#include "platform/ImageDescription.h"
#include "platform/Memory.h"
#include "platform/Status.h"
#include "settings/CodecSettings.h"

namespace dectest {

// The input, a byte at a time; zeros once it runs out.
class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    bool Done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A frame as the host keeps it: its bytes, its description as it stood
// after its compression, and what its settings and source said of it.
struct SequenceFrame {
    host::ImageDescription description;
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    uint32_t alpha = 0;               // "Tqvc", "Qrw8" or 0, as compressed
    bool fullRange = false;           // RGB sources at full range: drawn RGB is expanded
    std::vector<uint8_t> alphaBytes;  // the source's alpha, a byte a pixel
};

// Zeroed memory on a 16-byte boundary, with a spare byte.
class AlignedBlock {
public:
    explicit AlignedBlock(size_t bytes)
        : data_(static_cast<uint8_t*>(::operator new(bytes + 1, std::align_val_t(16)))) {
        std::memset(data_, 0, bytes + 1);
    }
    ~AlignedBlock() { ::operator delete(data_, std::align_val_t(16)); }
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;
    uint8_t* data() const { return data_; }

private:
    uint8_t* data_;
};

// A host pixel map: rows of the pixels then `pad` bytes, its base `offset`
// bytes past a 16-byte boundary.
struct SequenceMap {
    AlignedBlock memory;
    host::PixMap map = {};
    SequenceMap(host::OSType format, int w, int h, int32_t pad, size_t offset)
        : memory((size_t(w) * tarn::BytesPerPixel(format) + size_t(pad)) * size_t(h) + offset) {
        const uint32_t pixelBytes = tarn::BytesPerPixel(format);
        map.rowBytes = int32_t(uint32_t(w) * pixelBytes) + pad;
        map.baseAddr = memory.data() + offset;
        map.bounds = {0, 0, int16_t(h), int16_t(w)};
        map.pixelFormat = format;
        map.pixelSize = int16_t(8 * pixelBytes);
    }
    uint8_t* Row(int y) { return static_cast<uint8_t*>(map.baseAddr) + size_t(y) * size_t(map.rowBytes); }
    size_t RowPixelBytes() const { return size_t(map.bounds.right) * tarn::BytesPerPixel(map.pixelFormat); }
};

// The SDK's own decode of `count` coded frames of one kind, one after the
// other from `frame`, by the first frame's own description, into packed rows
// of the component type and order, one picture after the other; false when
// refused.
template <typename T>
bool SdkDecode(const uint8_t* frame, uint32_t frameBytes, size_t count, uint32_t type, uint32_t order,
               std::vector<T>* out) {
    VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
    if (VOG_GetInfoFromCompressedFrame(frame, frameBytes, &info, nullptr, nullptr) != VOG_SUCCESS) return false;
    VOG_UncompressedParams_t buffer;
    VOG_MakeUncompressedParams(&buffer, type, order, VOG_FIELDS_PROGRESSIVE, VOG_WIDTH_FRAME, 0, 0);
    VOG_DecodeOperationParams_t operation;
    VOG_MakeDecodeOperationParams(&operation, VOG_RESOLUTION_FULL, 1);
    const uint32_t bytes = VOG_GetUncompressedBufferSize(&info, &buffer, VOG_RESOLUTION_FULL);
    if (bytes == 0 || bytes % sizeof(T) != 0) return false;
    _VOG_Decoder* decoder = nullptr;
    if (VOG_CreateDecoder(&info, &buffer, &operation, &decoder) != VOG_SUCCESS) return false;
    AlignedBlock decoded(bytes);
    out->resize(count * bytes / sizeof(T));
    bool done = true;
    for (size_t i = 0; i < count && done; ++i) {
        done = VOG_DecodeFrame(decoder, frame + i * frameBytes, decoded.data(), frameBytes, bytes) == VOG_SUCCESS;
        std::memcpy(out->data() + i * (bytes / sizeof(T)), decoded.data(), bytes);
    }
    VOG_DeleteDecoder(decoder);
    return done;
}

// What draw band is measured against. The SDK writes 4:2:2 only from the
// 4:2:2 profiles and RGB only from the RGB one; across the two the
// component's own conversions stand in, as in draw band.
struct ExpectedBand {
    std::vector<uint8_t> yuv8;    // "2vuy": packed Cb Y0 Cr Y1 bytes
    std::vector<uint16_t> argb;   // "b64a": packed native A R G B, A not set
    std::vector<uint16_t> grey;   // "Tqvc": the alpha the second frame gives, a value a pixel
};

// Video-range RGB expanded to full range, as a "Qlvl" code of 2 asks.
inline uint16_t ExpandedToFullRange(uint16_t v) {
    const double full = std::floor((double(v) - 4096) * 1.1688453);
    return uint16_t(full < 0 ? 0 : full > 65535 ? 65535 : full);
}

inline bool ExpectFrom(const SequenceFrame& frame, bool wide, ExpectedBand* expected) {
    const uint8_t* data = frame.bytes.data();
    VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
    if (VOG_GetInfoFromCompressedFrame(data, frame.bytes.size(), &info, nullptr, nullptr) != VOG_SUCCESS) {
        return false;
    }
    const uint32_t frameBytes = VOG_GetCompressedBufferSize(&info);
    const bool rgb = info.compressionID == tarn::kProfileRGB;
    const size_t w = size_t(frame.w), h = size_t(frame.h), pixels = w * h;
    if (frameBytes == 0 || frameBytes > frame.bytes.size() || info.width != w || info.height != h) return false;
    if (!wide) {
        if (!SdkDecode(data, frameBytes, 1, VOG_COMPONENT_8BIT, rgb ? VOG_ORDER_ARGB : VOG_ORDER_CBY0CRY1,
                       &expected->yuv8)) {
            return false;
        }
        return !rgb || ARGBtoYCbCr<uint8_t>(int(w), int(h), expected->yuv8.data(), 0);
    }
    const uint32_t type = rgb || info.compressionID == tarn::kProfile12Bit422 ? uint32_t(VOG_COMPONENT_16BIT_12_4)
                                                                               : uint32_t(VOG_COMPONENT_16BIT_10_6);
    const uint32_t order = rgb ? VOG_ORDER_ARGB : VOG_ORDER_CBY0CRY1;
    // Coded alpha is a second frame of the same kind.
    const bool coded = frame.alpha == host::FourCC("Tqvc");
    if (coded && frame.bytes.size() < 2 * size_t(frameBytes)) return false;
    std::vector<uint16_t> decoded;
    if (!SdkDecode(data, frameBytes, coded ? 2 : 1, type, order, &decoded)) return false;
    if (rgb) {
        expected->argb.assign(decoded.begin(), decoded.begin() + long(4 * pixels));
    } else {
        expected->argb.assign(4 * pixels, 0);
        for (size_t i = 0; i < pixels; ++i) {
            const uint16_t* pair = &decoded[4 * (i / 2)];
            uint16_t* d = &expected->argb[4 * i];
            d[0] = 65535;
            d[1] = pair[1 + 2 * (i & 1)];
            d[2] = pair[0];
            d[3] = pair[2];
        }
        AYCbCrtoARGB<uint16_t>(int(w), int(h), expected->argb.data(), long(8 * w));
    }
    if (frame.fullRange) {
        for (size_t i = 0; i < 4 * pixels; ++i) {
            if (i % 4 != 0) expected->argb[i] = ExpandedToFullRange(expected->argb[i]);
        }
    }
    if (!coded) return true;
    // A grey picture of inverted alpha: full scale minus its R or luma.
    const uint16_t* grey = decoded.data() + decoded.size() / 2;
    expected->grey.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) expected->grey[i] = uint16_t(65535 - grey[1 + (rgb ? 4 : 2) * i]);
    return true;
}

inline bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

// A drawn band against the SDK's decode of its frame: colour to within one
// 8-bit step, raw alpha exactly, coded alpha to within one 8-bit step,
// opaque where the frame carries none.
inline bool DrawnAsDecoded(const SequenceFrame& frame, SequenceMap& band) {
    const bool wide = band.map.pixelFormat == tarn::kPixelFormatB64a;
    ExpectedBand expected;
    if (!ExpectFrom(frame, wide, &expected)) return false;
    const size_t w = size_t(frame.w);
    for (int y = 0; y < frame.h; ++y) {
        const uint8_t* row = band.Row(y);
        if (!wide) {
            for (size_t i = 0; i < 2 * w; ++i) {
                if (!Near(row[i], expected.yuv8[size_t(y) * 2 * w + i], 1)) return false;
            }
            continue;
        }
        for (size_t x = 0; x < w; ++x) {
            const size_t pixel = size_t(y) * w + x;
            for (size_t k = 1; k < 4; ++k) {
                if (!Near(host::ReadBE16(row + 8 * x + 2 * k), expected.argb[4 * pixel + k], 256)) return false;
            }
            const int a = host::ReadBE16(row + 8 * x);
            if (frame.alpha == host::FourCC("Tqvc")) {
                if (!Near(a, expected.grey[pixel], 256)) return false;
            } else if (a != (frame.alpha == host::FourCC("Qrw8") ? frame.alphaBytes[pixel] << 8 : 65535)) {
                return false;
            }
        }
    }
    return true;
}

// One band of a frame between its begin band and its draw band.
struct SequenceBand {
    host::ImageDescription description;
    host::CodecCapabilities capabilities = {};
    host::CodecDecompressParams params = {};
    host::ImageSubCodecDecompressCapabilities sub = {};
    tarn::TARN_DecompressRecord record = {};
    host::ImageSubCodecDecompressRecord band = {};

    SequenceBand(const SequenceFrame& frame, const host::PixMap& destination) : description(frame.description) {
        sub.recordSize = sizeof sub;
        params.imageDescription = &description;
        params.data = frame.bytes.data();
        params.bufferSize = int32_t(frame.bytes.size());
        params.dstPixMap = destination;
        params.dstRect = destination.bounds;
        params.capabilities = &capabilities;
        band.rowBytes = destination.rowBytes;
        band.codecData = frame.bytes.data();
        band.userDecompressRecord = &record;
    }
    host::ComponentResult Begin(host::ComponentInstance instance) {
        host::ComponentResult result = host::CallComponent(instance, host::kCodecInitializeSelect, &sub);
        if (result == host::noErr) result = host::CallComponent(instance, host::kCodecPreflightSelect, &params);
        if (result == host::noErr) {
            result = host::CallComponent(instance, host::kCodecBeginBandSelect, &params, &band, uint32_t(0));
        }
        return result;
    }
    host::ComponentResult Draw(host::ComponentInstance instance) {
        return host::CallComponent(instance, host::kCodecDrawBandSelect, &band);
    }
};

// Applies a settings record as a host restores a stored one.
inline bool ApplyStoredSettings(host::ComponentInstance instance, const TarnCodecSettings& settings) {
    std::vector<uint8_t> record(tarn::kSettingsRecordSize);
    tarn::WriteSettingsRecord(settings, record.data());
    host::Handle handle = host::NewHandle(record.size());
    if (!handle) return false;
    std::memcpy(*handle, record.data(), record.size());
    const bool applied = host::CallComponent(instance, int16_t(0x0D), handle) == host::noErr;
    host::DisposeHandle(handle);
    return applied;
}

// Runs one input with the registered component; false when a property
// fails (the fuzzer then stops).
inline bool FuzzBandSequenceOne(host::Component component, const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    host::ComponentInstance instances[2] = {nullptr, nullptr};
    for (host::ComponentInstance& instance : instances) {
        if (host::OpenComponent(component, &instance) != host::noErr) {
            for (host::ComponentInstance opened : instances) host::CloseComponent(opened);
            return true;
        }
    }
    const host::ComponentInstance compressor = instances[0], decompressor = instances[1];
    const uint32_t alphaModes[4] = {0, host::FourCC("Tqvc"), host::FourCC("Qrw8"), host::FourCC("junk")};
    const host::OSType sources[4] = {tarn::kPixelFormatARGB32, tarn::kPixelFormatB64a, tarn::kPixelFormat2vuy,
                                     tarn::kPixelFormatV216};
    TarnCodecSettings settings = tarn::DefaultSettings();
    host::ImageDescription kept;
    std::vector<SequenceFrame> frames;
    bool held = true;

    for (int step = 0; step < 8 && !in.Done() && held; ++step) {
        const uint8_t op = in.Next();
        switch (op % 4) {
            case 0: {  // settings, as a host restores stored ones
                const uint8_t o = in.Next();
                TarnCodecSettings next = settings;
                next.profileIndex = 1 + o % 5;
                next.alphaMode = alphaModes[(o >> 3) & 3];
                next.colorLevels = (o >> 5) & 1;
                if (ApplyStoredSettings(compressor, next)) settings = next;
                break;
            }
            case 1: {  // an image, into a new description or the kept one
                const uint8_t o = in.Next(), seed = in.Next(), place = in.Next();
                const host::OSType source = sources[o & 3];
                const int w = 256 + 2 * ((o >> 2) & 7), h = 120 + ((o >> 5) & 7);
                if ((o & 0x80) || kept.width == 0) {
                    kept = host::ImageDescription();
                    kept.cType = host::FourCC("VogR");
                    kept.width = int16_t(w);
                    kept.height = int16_t(h);
                }
                // Rows padded by 0 to 15 bytes, the base 0 to 15 bytes off a
                // 16-byte boundary; the padding holds noise too.
                SequenceMap map(source, kept.width, kept.height, place & 15, place >> 4);
                SequenceMap packed(source, kept.width, kept.height, 0, 0);
                uint32_t state = 0x9E3779B9u * (seed + 1u);
                for (int y = 0; y < kept.height; ++y) {
                    uint8_t* row = map.Row(y);
                    for (int32_t i = 0; i < map.map.rowBytes; ++i) {
                        state = state * 1664525u + 1013904223u;
                        row[i] = uint8_t(state >> 24);
                    }
                    std::memcpy(packed.Row(y), row, packed.RowPixelBytes());
                }
                // The same pixels packed and aligned first, into a copy of
                // the description, so the host's own frame comes last.
                host::ImageDescription packedDescription = kept;
                std::vector<uint8_t> packedBytes;
                const host::ComponentResult packedResult =
                    host::CompressImage(compressor, &packedDescription, packed.map, &packedBytes);
                SequenceFrame frame;
                const host::ComponentResult result = host::CompressImage(compressor, &kept, map.map, &frame.bytes);
                if (result != packedResult || frame.bytes != packedBytes) {
                    held = false;
                    break;
                }
                if (result != host::noErr) break;
                frame.description = kept;
                frame.w = kept.width;
                frame.h = kept.height;
                const bool carries = source == tarn::kPixelFormatARGB32 || source == tarn::kPixelFormatB64a;
                const uint32_t mode = settings.alphaMode;
                frame.alpha = carries && (mode == alphaModes[1] || mode == alphaModes[2]) ? mode : 0;
                frame.fullRange = settings.colorLevels == 0;
                frame.alphaBytes.resize(size_t(frame.w) * frame.h);
                for (int y = 0; y < frame.h; ++y) {
                    for (int x = 0; x < frame.w; ++x) {
                        frame.alphaBytes[size_t(y) * frame.w + x] = map.Row(y)[x * tarn::BytesPerPixel(source)];
                    }
                }
                if (frames.size() == 3) frames.erase(frames.begin());
                frames.push_back(std::move(frame));
                break;
            }
            default: {  // one band, or two queued, drawn in either order
                if (frames.empty()) break;
                const uint8_t o = in.Next();
                const bool queued = op % 4 == 3;
                const SequenceFrame* chosen[2] = {&frames[o % frames.size()],
                                                  &frames[(o >> 2) % frames.size()]};
                const int count = queued ? 2 : 1;
                SequenceMap* maps[2] = {nullptr, nullptr};
                SequenceBand* bands[2] = {nullptr, nullptr};
                for (int i = 0; i < count; ++i) {
                    const bool wide = ((o >> (4 + i)) & 1) != 0;
                    const host::OSType format = wide ? tarn::kPixelFormatB64a : tarn::kPixelFormat2vuy;
                    const int32_t pad = 2 * ((o >> 6) & 3) + (wide ? 0 : (o >> 7));
                    maps[i] = new SequenceMap(format, chosen[i]->w, chosen[i]->h, pad, (o & 0x40) ? 8 : 0);
                    bands[i] = new SequenceBand(*chosen[i], maps[i]->map);
                    if (bands[i]->Begin(decompressor) != host::noErr) held = false;
                }
                const bool reversed = (op & 0x80) != 0;
                for (int k = 0; k < count && held; ++k) {
                    const int i = reversed ? count - 1 - k : k;
                    held = bands[i]->Draw(decompressor) == host::noErr && DrawnAsDecoded(*chosen[i], *maps[i]);
                }
                for (int i = 0; i < count; ++i) {
                    delete bands[i];
                    delete maps[i];
                }
                break;
            }
        }
    }
    for (host::ComponentInstance instance : instances) host::CloseComponent(instance);
    return held;
}

}  // namespace dectest

#endif
