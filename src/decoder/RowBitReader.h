// Bit reader of one coded macroblock row. The row is untrusted: the reader
// never loads a byte outside [start, start + bytes); past the end it shifts in
// zeros and remembers that the row was over-read, which the row decoder turns
// into a failed row.
#ifndef VOG_DECODER_ROWBITREADER_H
#define VOG_DECODER_ROWBITREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vog {

class RowBitReader {
public:
    // Bits a refill guarantees: enough for the longest symbol of the designed
    // tables (16 code bits, sign, 6 escape bits and a 10-bit run code).
    static constexpr unsigned kRefillBits = 56;

    RowBitReader(const unsigned char* start, size_t bytes)
        : start_(start), bytes_(bytes), fastEnd_(bytes >= 8 ? bytes - 7 : 0) {
        Refill();
    }

    // Tops the window up to at least kRefillBits valid bits (and at most 63).
    // Forced inline: left to itself the compiler calls it out of line, and
    // the reader, whose address the call takes, then lives in memory.
    inline __attribute__((always_inline)) void Refill() {
        if (__builtin_expect(next_ < fastEnd_, 1)) {
            // Whole 8-byte loads without a branch on the fill level. The bits
            // loaded below the valid ones are the stream's own next bits, so
            // loading them again later ORs in the same values.
            uint64_t v;
            std::memcpy(&v, start_ + next_, 8);
            window_ |= __builtin_bswap64(v) >> bits_;
            next_ += (63 - bits_) >> 3;
            bits_ |= 56;
            return;
        }
        while (bits_ < kRefillBits) {
            const uint64_t byte = next_ < bytes_ ? start_[next_] : 0;
            window_ |= byte << (56 - bits_);
            ++next_;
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
    // the low six bits of its count by itself.
    inline void SkipLow6(uint32_t n) {
        window_ <<= (n & 63);
        bits_ -= n & 63;
    }
    inline uint32_t Read(unsigned n) {
        if (n == 0) return 0;
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }

    // Bits consumed since the row start.
    uint64_t Consumed() const { return uint64_t(next_) * 8 - bits_; }
    // True once a consumed bit lay beyond the row.
    bool Overrun() const { return Consumed() > uint64_t(bytes_) * 8; }

private:
    const unsigned char* start_;
    size_t bytes_;
    size_t fastEnd_;   // an 8-byte load may start below this offset
    size_t next_ = 0;  // next byte to load (may pass the end: zeros)
    uint64_t window_ = 0;
    unsigned bits_ = 0;
};

}  // namespace vog

#endif
