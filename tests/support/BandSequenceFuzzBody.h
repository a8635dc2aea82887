// One fuzz input for band compression followed by decompression through the
// component's dispatcher, as a random host sequence: settings applied between
// frames (profile, alpha mode, levels), images compressed from every source
// layout into a new image description or one kept from the frame before,
// and frames decompressed one at a time or as two bands queued between their
// begin band and draw band. The property: a frame the component compressed,
// decompressed with the description as it stood after its compression into
// a map the component offers, is drawn with success, with the alpha the
// frame carries (raw alpha exactly, opaque where there is none). Shared by
// the libFuzzer target and the component's replay test; needs the component
// library.
#ifndef VOG_TESTS_SUPPORT_BANDSEQUENCEFUZZBODY_H
#define VOG_TESTS_SUPPORT_BANDSEQUENCEFUZZBODY_H

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "ComponentDispatch.h"
#include "band/BandFormats.h"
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
// after its compression, and the alpha it carries.
struct SequenceFrame {
    host::ImageDescription description;
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    uint32_t alpha = 0;          // "Tqvc", "Qrw8" or 0, as compressed
    std::vector<uint8_t> alphaBytes;  // the source's alpha, a byte a pixel
};

// A host pixel map over owned, 16-byte aligned memory plus an offset.
struct SequenceMap {
    uint8_t* memory = nullptr;
    host::PixMap map = {};
    SequenceMap(host::OSType format, int w, int h, int32_t pad, size_t offset) {
        const uint32_t pixelBytes = tarn::BytesPerPixel(format);
        map.rowBytes = int32_t(uint32_t(w) * pixelBytes) + pad;
        const size_t bytes = size_t(map.rowBytes) * size_t(h);
        memory = static_cast<uint8_t*>(::operator new(bytes + offset + 1, std::align_val_t(16)));
        std::memset(memory, 0, bytes + offset + 1);
        map.baseAddr = memory + offset;
        map.bounds = {0, 0, int16_t(h), int16_t(w)};
        map.pixelFormat = format;
        map.pixelSize = int16_t(8 * pixelBytes);
    }
    ~SequenceMap() { ::operator delete(memory, std::align_val_t(16)); }
    SequenceMap(const SequenceMap&) = delete;
    SequenceMap& operator=(const SequenceMap&) = delete;
    uint8_t* Row(int y) { return static_cast<uint8_t*>(map.baseAddr) + size_t(y) * size_t(map.rowBytes); }
};

// A "b64a" band's alpha against the frame's: raw alpha exactly, none as
// opaque; coded alpha is lossy and not compared.
inline bool AlphaAsCarried(const SequenceFrame& frame, SequenceMap& band) {
    if (frame.alpha == host::FourCC("Tqvc")) return true;
    for (int y = 0; y < frame.h; ++y) {
        const uint8_t* row = band.Row(y);
        for (int x = 0; x < frame.w; ++x) {
            const uint16_t a = host::ReadBE16(row + 8 * x);
            const uint16_t want = frame.alpha == host::FourCC("Qrw8")
                                      ? uint16_t(frame.alphaBytes[size_t(y) * frame.w + x] << 8)
                                      : uint16_t(65535);
            if (a != want) return false;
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

// Runs one input with the registered component; false when the property
// fails (the fuzzer then stops).
inline bool FuzzBandSequenceOne(host::Component component, const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    host::ComponentInstance compressor = nullptr, decompressor = nullptr;
    if (host::OpenComponent(component, &compressor) != host::noErr) return true;
    if (host::OpenComponent(component, &decompressor) != host::noErr) {
        host::CloseComponent(compressor);
        return true;
    }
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
                std::vector<uint8_t> record(tarn::kSettingsRecordSize);
                tarn::WriteSettingsRecord(next, record.data());
                host::Handle handle = host::NewHandle(record.size());
                if (!handle) break;
                std::memcpy(*handle, record.data(), record.size());
                if (host::CallComponent(compressor, int16_t(0x0D), handle) == host::noErr) settings = next;
                host::DisposeHandle(handle);
                break;
            }
            case 1: {  // an image, into a new description or the kept one
                const uint8_t o = in.Next(), seed = in.Next();
                const host::OSType source = sources[o & 3];
                const int w = 256 + 2 * ((o >> 2) & 7), h = 120 + ((o >> 5) & 7);
                if ((o & 0x80) || kept.width == 0) {
                    kept = host::ImageDescription();
                    kept.cType = host::FourCC("VogR");
                    kept.width = int16_t(w);
                    kept.height = int16_t(h);
                }
                SequenceMap map(source, kept.width, kept.height, 16, 0);
                uint32_t state = 0x9E3779B9u * (seed + 1u);
                const size_t bytes = size_t(map.map.rowBytes) * size_t(kept.height);
                uint8_t* p = static_cast<uint8_t*>(map.map.baseAddr);
                for (size_t i = 0; i < bytes; ++i) {
                    state = state * 1664525u + 1013904223u;
                    p[i] = uint8_t(state >> 24);
                }
                SequenceFrame frame;
                if (host::CompressImage(compressor, &kept, map.map, &frame.bytes) != host::noErr) break;
                frame.description = kept;
                frame.w = kept.width;
                frame.h = kept.height;
                const bool carries = source == tarn::kPixelFormatARGB32 || source == tarn::kPixelFormatB64a;
                const uint32_t mode = settings.alphaMode;
                frame.alpha = carries && (mode == alphaModes[1] || mode == alphaModes[2]) ? mode : 0;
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
                    if (bands[i]->Draw(decompressor) != host::noErr) held = false;
                    if (held && maps[i]->map.pixelFormat == tarn::kPixelFormatB64a) {
                        held = AlphaAsCarried(*chosen[i], *maps[i]);
                    }
                }
                for (int i = 0; i < count; ++i) {
                    delete bands[i];
                    delete maps[i];
                }
                break;
            }
        }
    }
    host::CloseComponent(decompressor);
    host::CloseComponent(compressor);
    return held;
}

}  // namespace dectest

#endif
