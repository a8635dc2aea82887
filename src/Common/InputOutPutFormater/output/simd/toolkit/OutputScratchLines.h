// Line scratch of a SIMD output formatter, sized from the picture width when
// the formatter is configured (never per call) through the line-buffer
// allocator, so its failure can be tested like the line buffers'.
#ifndef VOG_FORMATTER_OUTPUTSCRATCHLINES_H
#define VOG_FORMATTER_OUTPUTSCRATCHLINES_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace outkit {

template <class T>
class ScratchLines {
public:
    ScratchLines() = default;
    ScratchLines(const ScratchLines&) = delete;
    ScratchLines& operator=(const ScratchLines&) = delete;
    ~ScratchLines() { std::free(block_); }

    // Room for `count` elements; false (and no room at all) when it cannot be had.
    bool Resize(std::size_t count) {
        void* grown = CDCTOutputFormatter::ResizeLineBlock(block_, (count != 0 ? count : 1) * sizeof(T));
        if (grown == nullptr) {
            std::free(block_);
            block_ = nullptr;
            count_ = 0;
            return false;
        }
        block_ = static_cast<T*>(grown);
        count_ = count;
        return true;
    }
    T* data() { return block_; }
    std::size_t size() const { return count_; }

private:
    T* block_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace outkit
}  // namespace vog

#endif
