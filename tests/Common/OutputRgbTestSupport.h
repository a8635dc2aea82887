// Helpers of the RGB output formatter tests: descriptions, the four client
// layouts and their encodings of a 10-bit component, and a client buffer
// whose every byte outside the written pixels must stay untouched.
#ifndef VOG_TESTS_COMMON_OUTPUT_RGB_TEST_SUPPORT_H
#define VOG_TESTS_COMMON_OUTPUT_RGB_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "support/TestSupport.h"

namespace rgb_test {

enum class Layout { Short, Uchar, Ushort10_6, Ushort2_14 };
constexpr Layout kLayouts[] = {Layout::Short, Layout::Uchar, Layout::Ushort10_6, Layout::Ushort2_14};

inline const char* Name(Layout l) {
    switch (l) {
        case Layout::Short: return "RGB_SHORT";
        case Layout::Uchar: return "RGB_UCHAR";
        case Layout::Ushort10_6: return "RGB_USHORT_10_6";
        default: return "RGB_USHORT_2_14";
    }
}
inline unsigned Bytes(Layout l) { return l == Layout::Uchar ? 1 : 2; }

// A converted 10-bit component in the client layout (default levels 16/235
// for 2.14: floor(((v << 6) x 1197 - 4902930) / 4096)).
inline int32_t Encode10(Layout l, int32_t v) {
    switch (l) {
        case Layout::Short:
        case Layout::Ushort10_6: return v << 6;
        case Layout::Uchar: {
            const int32_t c = (v + 2) >> 2;
            return c < 1 ? 1 : c > 255 ? 255 : c;
        }
        default: {
            const int64_t t = int64_t(v << 6) * 1197 - 4902930;
            return int32_t(t >= 0 ? t / 4096 : -((-t + 4095) / 4096));
        }
    }
}

inline FormatterInfo_t Description(uint16_t width, uint16_t lines, uint32_t structure, uint32_t order,
                                        uint32_t resolution = 1, uint32_t onePicture = 1, uint32_t mode = 1) {
    FormatterInfo_t d;
    d.samplingMode = mode;
    d.pictureStructure = structure;
    d.componentOrder = order;
    d.resolution = resolution;
    d.colorSpace = 2;
    d.bitDepth = 10;
    d.lines = lines;
    d.width = width;
    d.onePicture = onePicture;
    d.blockLayoutType = 7;
    return d;
}

// Client rows with a sentinel in every byte; Sample reads a client sample as
// the layout stores it (2.14 as signed).
class Client {
public:
    static constexpr uint8_t kSentinel = 0x5C;
    explicit Client(std::size_t bytes) : buf_(bytes, kSentinel) {}
    uint8_t* data() { return buf_.data(); }
    int32_t Sample(Layout l, std::size_t byteOffset) const {
        if (Bytes(l) == 1) return buf_.data()[byteOffset];
        uint16_t v;
        std::memcpy(&v, buf_.data() + byteOffset, 2);
        return l == Layout::Ushort2_14 ? int32_t(int16_t(v)) : int32_t(v);
    }
    // Marks bytes as expected to be written; Untouched checks the others.
    void Expect(std::size_t byteOffset, std::size_t n) {
        if (written_.size() < buf_.size()) written_.assign(buf_.size(), 0);
        for (std::size_t i = 0; i < n; ++i) written_.at(byteOffset + i) = 1;
    }
    ::testing::AssertionResult Untouched() const {
        for (std::size_t i = 0; i < buf_.size(); ++i) {
            const bool expected = i < written_.size() && written_[i];
            if (!expected && buf_.data()[i] != kSentinel) return ::testing::AssertionFailure() << "byte " << i << " written";
        }
        return buf_.GuardsIntact() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "guard written";
    }

private:
    vog_test::GuardedBuffer<uint8_t> buf_;
    std::vector<uint8_t> written_;
};

}  // namespace rgb_test

#endif
