/*
 * Takes 16 bytes more than asked from the host allocator and points `data` at the first 16-byte
 * boundary inside it, while `raw` keeps the allocation for release.
 */
#include "pixels/AlignedBuffer.h"

#include "platform/Memory.h"

AlignedBuffer::AlignedBuffer(size_t bytes) {
    if (bytes) Resize(bytes);
}

AlignedBuffer::~AlignedBuffer() { Release(); }

bool AlignedBuffer::Resize(size_t bytes) {
    if (bytes == size) return true;
    Release();
    // Keeps the added 16 bytes from wrapping around.
    if (bytes > SIZE_MAX - 16) return false;
    raw = host::NewPtr(bytes + 16);
    if (!raw) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    // An address ending in 9 moves forward 7 bytes; an aligned one moves 0, because (16 - 0) % 16
    // is 0.
    data = static_cast<uint8_t*>(raw) + ((16 - address % 16) % 16);
    size = bytes;
    return true;
}

void AlignedBuffer::Release() {
    host::DisposePtr(raw);
    raw = nullptr;
    data = nullptr;
    size = 0;
}
