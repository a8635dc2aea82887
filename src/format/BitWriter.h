// Big-endian bit writer: fields are appended most significant bit first into a
// 32-bit accumulator, and each full word is stored big-endian.
#ifndef VOG_FORMAT_BITWRITER_H
#define VOG_FORMAT_BITWRITER_H

#include <cstddef>
#include <cstdint>

namespace vog {

class BigEndianBitWriter {
public:
    // Starts writing at start; nothing is stored at or beyond start + capacity.
    void Reset(unsigned char* start, size_t capacity);

    // Appends the low `bits` bits of value (0 to 32 bits).
    void PutBits(uint32_t value, unsigned bits);

    // Completes a partial word with zero bits.
    void AlignToWord();

    // Where the next full word goes (clamped to the end of the capacity).
    unsigned char* WordPointer() const { return m_start + (m_bytes < m_capacity ? m_bytes : m_capacity); }
    unsigned BitCount() const { return m_bits; }
    // Bytes of the full words produced since Reset, stored or not.
    uint32_t ByteCount() const { return m_bytes; }
    // True when a word fell outside the capacity and was dropped.
    bool Overflowed() const { return m_overflow; }

private:
    void StoreWord(uint32_t word);

    unsigned char* m_start = nullptr;
    size_t m_capacity = 0;
    uint32_t m_accumulator = 0;  // holds m_bits pending bits in its low end
    unsigned m_bits = 0;
    uint32_t m_bytes = 0;
    bool m_overflow = false;
};

}  // namespace vog

#endif
