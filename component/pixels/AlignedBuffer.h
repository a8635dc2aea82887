// A scratch block whose usable bytes start on a 16-byte boundary, as the SDK
// wants every picture it reads or writes. Resizing does not keep the contents.
#ifndef VOG_COMPONENT_PIXELS_ALIGNEDBUFFER_H
#define VOG_COMPONENT_PIXELS_ALIGNEDBUFFER_H

#include <cstddef>
#include <cstdint>

class AlignedBuffer {
public:
    AlignedBuffer() = default;
    // Check `data` afterwards: it stays null when the block cannot be had.
    explicit AlignedBuffer(size_t bytes);
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    // Nothing happens when `bytes` equals `size`. Otherwise the old block is
    // released and a new one taken; false when that fails, leaving the buffer
    // empty. A non-empty buffer resized to 0 keeps a minimal block.
    bool Resize(size_t bytes);

    size_t size = 0;        // the size asked for
    uint8_t* data = nullptr; // 16-byte aligned
    void* raw = nullptr;     // the allocation

private:
    void Release();
};

#endif
