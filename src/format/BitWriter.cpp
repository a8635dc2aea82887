/*
 * Appends bit fields most significant bit first and stores each completed 32-bit word big-endian.
 * Words past the capacity are still counted in the byte total but are dropped and set the overflow
 * flag.
 */
#include "format/BitWriter.h"

#include "format/ByteOrder.h"

namespace vog {

void BigEndianBitWriter::Reset(unsigned char* start, size_t capacity) {
    m_start = start;
    m_capacity = start == nullptr ? 0 : capacity;
    m_accumulator = 0;
    m_bits = 0;
    m_bytes = 0;
    m_overflow = false;
}

void BigEndianBitWriter::PutBits(uint32_t value, unsigned bits) {
    if (bits == 0) return;
    if (bits > 32) bits = 32;
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    const uint64_t pending = (uint64_t(m_accumulator) << bits) | (value & mask);
    m_bits += bits;
    // For example, 20 pending bits plus 16 new ones make 36: the top 32 (pending >> 4) are stored
    // and the low 4 stay pending.
    if (m_bits >= 32) {
        m_bits -= 32;
        StoreWord(uint32_t(pending >> m_bits));
        m_accumulator = uint32_t(pending & ((uint64_t(1) << m_bits) - 1));
    } else {
        m_accumulator = uint32_t(pending);
    }
}

void BigEndianBitWriter::AlignToWord() {
    if (m_bits != 0) PutBits(0, 32 - m_bits);
}

void BigEndianBitWriter::StoreWord(uint32_t word) {
    if (m_bytes <= m_capacity && m_capacity - m_bytes >= 4) {
        StoreBE32(m_start + m_bytes, word);
    } else {
        m_overflow = true;
    }
    m_bytes += 4;
}

}  // namespace vog
