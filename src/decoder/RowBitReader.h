// Bit reader of one coded macroblock row. The row is untrusted: the reader
// never loads a byte outside [start, start + bytes); past the end it shifts in
// zeros and remembers that the row was over-read, which the row decoder turns
// into a failed row.
#ifndef VOG_DECODER_ROWBITREADER_H
#define VOG_DECODER_ROWBITREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decoder/RowIsa.h"

namespace vog {
inline namespace VOG_ROW_ISA {

class RowBitReader {
public:
    // Bits a refill guarantees: enough for the longest symbol of the designed
    // tables (16 code bits, sign, 6 escape bits and a 10-bit run code).
    static constexpr unsigned kRefillBits = 56;

    RowBitReader(const unsigned char* start, size_t bytes)
        : start_(start), end_(start + bytes), fastEnd_(bytes >= 8 ? start + bytes - 7 : start), next_(start) {
        Refill();
    }

    // Tops the window up to at least kRefillBits valid bits (and at most 63).
    // Forced inline: left to itself the compiler calls it out of line, and
    // the reader, whose address the call takes, then lives in memory.
    inline __attribute__((always_inline)) void Refill() {
        const unsigned bits = bits_ & 63;
        if (__builtin_expect(next_ < fastEnd_, 1)) {
            // Whole 8-byte loads without a branch on the fill level. The bits
            // loaded below the valid ones are the stream's own next bits, so
            // loading them again later ORs in the same values.
            uint64_t v;
            std::memcpy(&v, next_, 8);
            window_ |= __builtin_bswap64(v) >> bits;
            next_ += (63 - bits) >> 3;
            bits_ = bits | 56;
            return;
        }
        bits_ = bits;
        while (bits_ < kRefillBits) {
            uint64_t byte = 0;
            if (next_ < end_) byte = *next_++;
            else ++zeros_;
            window_ |= byte << (56 - bits_);
            bits_ += 8;
        }
    }

    // The next n bits (1..32) without consuming them.
    inline uint32_t Peek(unsigned n) const { return uint32_t(window_ >> (64 - n)); }
    // Consumes n bits (0..kRefillBits, never more than are valid).
    inline void Skip(unsigned n) {
        window_ = n >= 64 ? 0 : window_ << n;
        bits_ -= n;
    }
    // Consumes n & 63 bits (never more than are valid); the shift takes
    // the low six bits of its count by itself, and the count of valid bits
    // is only ever read modulo 64, so the high bits of n need no masking.
    inline void SkipLow6(uint32_t n) {
        window_ <<= (n & 63);
        bits_ -= n;
    }
    inline uint32_t Read(unsigned n) {
        if (n == 0) return 0;
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }

    // Read for any n from 0 to 32 (never more than are valid), without a
    // branch on n == 0.
    inline uint32_t ReadUpTo32(unsigned n) {
        const uint32_t v = uint32_t((window_ >> 1) >> (63 - n));
        window_ <<= n;
        bits_ -= n;
        return v;
    }

    // The n bits (0..32) that follow the next `offset` bits (offset + n
    // never more than are valid, offset below 64), without consuming them:
    // a symbol's later fields read from the window it started with, so that
    // the whole symbol is consumed by one shift.
    inline uint32_t PeekAt(unsigned offset, unsigned n) const {
        return uint32_t(((window_ << offset) >> 1) >> (63 - n));
    }

    // Bits consumed since the row start.
    uint64_t Consumed() const { return (uint64_t(next_ - start_) + zeros_) * 8 - (bits_ & 63); }
    // True once a consumed bit lay beyond the row.
    bool Overrun() const { return Consumed() > uint64_t(end_ - start_) * 8; }

private:
    // Pointers rather than offsets: the parse keeps one register per reader
    // for the load position instead of a base and an offset.
    const unsigned char* start_;
    const unsigned char* end_;
    const unsigned char* fastEnd_;  // an 8-byte load may start below this
    const unsigned char* next_;     // next byte to load; stops at end_
    uint64_t window_ = 0;
    unsigned bits_ = 0;  // valid bits in the window: the low six bits only
    size_t zeros_ = 0;  // zero bytes shifted in past the end
};

}  // inline namespace VOG_ROW_ISA
}  // namespace vog

#endif
