// Writing a macroblock through the code book. The positions to code in all
// blocks (each block's DC first) are gathered into one list, so that the
// codes go out in one loop per macroblock: a loop per block would end with a
// mispredicted branch every block. The codes go through a cursor held in
// registers while the macroblock's worst case fits the writer's fast room,
// else through the writer's checked road; both group the codes alike. Code
// words hold their bits from the top and their length in the low byte, so
// that joining two codes takes one shift.
#include <emmintrin.h>

#include <algorithm>

#include "encoder/MBEntropyCodeBook.h"
#include "encoder/SetBitPositions.h"

namespace vog {
namespace {

// WriteMacroblock's header for none (headers have 12 bits).
constexpr uint32_t kNoHeader = ~0u;

// `code` (exactly `length` bits, 0..56) from the top, | length.
uint64_t TopWord(uint64_t code, unsigned length) { return length == 0 ? 0 : (code << (64 - length)) | length; }

// A word of (code << 8) | length turned into the top layout.
uint64_t TopFromLow(uint64_t word) { return TopWord(word >> 8, unsigned(word & 0xFF)); }

// Positions 0..bound (bound held to 63).
uint64_t Positions(unsigned bound) { return bound >= 63 ? ~uint64_t(0) : (uint64_t(2) << bound) - 1; }

// The puts take a code from the top of a word whose other bits are zero.
struct FastPut {
    RowBitWriter::Cursor c;
    void operator()(uint64_t word, unsigned length) { RowBitWriter::PutFastTop(c, word, length); }
};

struct CheckedPut {
    RowBitWriter& w;
    void operator()(uint64_t word, unsigned length) {
        if (length != 0) w.PutCode(word >> (64 - length), length);
    }
};

// Distances, for the run code table, of list[0..n) (list[-1] readable):
// from the entry before in the same block, or 64 + p at block p's DC, whose
// lead word sits there. A DC entry holds 64 p, the others 64 p + k or k
// alone (k 1..63): distances are taken modulo 64. With kRunHalf, index[i]
// of an entry after a run (distance above 1, not a DC) gains `runHalf`.
template <bool kRunHalf>
inline void Distances(const uint16_t* list, size_t n, uint16_t* distance, uint16_t* index, uint16_t runHalf) {
    const __m128i low = _mm_set1_epi16(63), leads = _mm_set1_epi16(64), zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1), half = _mm_set1_epi16(int16_t(runHalf));
    for (size_t i = 0; i < n; i += 8) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + i - 1));
        const __m128i dc = _mm_cmpeq_epi16(_mm_and_si128(g, low), zero);
        const __m128i lead = _mm_add_epi16(_mm_srli_epi16(g, 6), leads);
        const __m128i step = _mm_and_si128(_mm_sub_epi16(g, before), low);
        // A lead (64 + p) is above every step (below 64): one max picks.
        const __m128i d = _mm_max_epi16(step, _mm_and_si128(dc, lead));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(distance + i), d);
        if (kRunHalf) {
            __m128i* at = reinterpret_cast<__m128i*>(index + i);
            const __m128i afterRun = _mm_andnot_si128(dc, _mm_cmpgt_epi16(step, one));
            _mm_store_si128(at, _mm_add_epi16(_mm_load_si128(at), _mm_and_si128(afterRun, half)));
        }
    }
}

// What the code loop reads: per list entry its position (64 p + k) and
// distance; the code book index, by entry when kPacked, else by position
// (0 at a DC, whose code book entry is empty); the code book's words; and by
// distance the run codes (1..63) and the blocks' leads (64 + p).
struct MacroblockCodes {
    const uint16_t* list;
    const uint16_t* distance;
    const uint16_t* index;
    const uint64_t* codes;
    const uint64_t* runCodes;
};

// Code of list entry i: a level code with its sign, escape bits and run
// code, or a block's lead, from the top of `word` (the low byte holds
// leftovers of the lengths). Answers the sum of the two table words, whose
// low byte is the code's length (at most 56, so its low 6 bits are too).
template <bool kPacked>
inline uint64_t CodeAt(const MacroblockCodes& mb, size_t i, uint64_t& word) {
    const uint64_t e = mb.codes[kPacked ? mb.index[i] : mb.index[mb.list[i]]];
    const uint64_t r = mb.runCodes[mb.distance[i]];
    word = e | (r >> (e & 63));
    return e + r;
}

constexpr uint64_t kCode = ~uint64_t(0xFF);

// The codes of list entries from..n (multiples of 4; the list is padded with
// empty entries), four to a put where they fit one.
template <bool kPacked, class Put>
inline void PutCodes(Put& put, size_t from, size_t n, const MacroblockCodes& mb) {
    for (size_t i = from; i < n; i += 4) {
        // Each code goes right by the lengths before it; the sums' low bytes
        // are those lengths while the four fit 56 bits. Shifts take them
        // unmasked (x86 reads the low 6 bits of a count anyway). Pairs are
        // joined as they come, so that fewer words wait in registers. (Two
        // puts of a pair each, or the split out of line looking its codes up
        // again, measured slower: the compiler then keeps more in memory. A
        // pair built as one running word and length lets it sink the words
        // into the branch that fits, so all eight table words wait in
        // registers and more spill.)
        uint64_t w0, w1, w2, w3;
        const uint64_t sum0 = CodeAt<kPacked>(mb, i, w0);
        const uint64_t sum1 = CodeAt<kPacked>(mb, i + 1, w1);
        const uint64_t head = w0 | (w1 >> (sum0 & 63));
        const uint64_t first2 = sum0 + sum1;
        const uint64_t sum2 = CodeAt<kPacked>(mb, i + 2, w2);
        const uint64_t sum3 = CodeAt<kPacked>(mb, i + 3, w3);
        const uint64_t rest = w2 | (w3 >> (sum2 & 63));
        const unsigned total = unsigned(first2 + sum2 + sum3) & 0xFF;
        if (total <= 56) {
            put((head | (rest >> (first2 & 63))) & kCode, total);
        } else {
            put(w0 & kCode, unsigned(sum0) & 0xFF);
            put(w1 & kCode, unsigned(sum1) & 0xFF);
            put(w2 & kCode, unsigned(sum2) & 0xFF);
            put(w3 & kCode, unsigned(sum3) & 0xFF);
        }
    }
}

// A block's lead: `before` (a word as m_codes: the end of the block before,
// the header or nothing) then the DC code of table entry `entry`.
inline uint64_t LeadWord(uint64_t before, uint32_t entry) {
    const unsigned dcLength = std::min(entry & 0xFFu, 32u);
    const unsigned beforeLength = unsigned(before & 0xFF);
    // The DC code's bits above dcLength leave the word (two shifts keep
    // an empty code defined).
    const uint64_t dcCode = ((uint64_t(entry >> 8) << (63 - dcLength)) << 1) >> beforeLength;
    return ((before | dcCode) & ~uint64_t(0xFF)) | (beforeLength + dcLength);
}

// The leads of a macroblock's kBlocks blocks (kOrder422 or kOrder444) into
// leads[p], the first after `first`, the others after an end of block (of
// eobLength bits), whose leads `eobDc` holds by DC difference; and the
// blocks for the list kernel. The order is known here, so that the
// predictors stay in registers.
template <unsigned kBlocks>
inline void Leads(const MBCoderTables& t, uint64_t first, const uint64_t* eobDc, unsigned eobLength, const int16_t* mb,
                  const uint8_t* lastCoef, int16_t predictors[3], uint64_t* leads, CodeListBlock* blocks) {
    constexpr const CodingBlock* order = kBlocks == 12 ? kOrder444 : kOrder422;
    int16_t pred[3] = {predictors[0], predictors[1], predictors[2]};
#pragma GCC unroll 12
    for (unsigned p = 0; p < kBlocks; ++p) {
        const CodingBlock b = order[p];
        const int16_t* coefs = mb + 64 * b.stored;
        const int16_t dc = coefs[0];
        const int32_t difference = CodedDCDifference(t, dc, pred[b.predictor]);
        pred[b.predictor] = dc;
        const uint64_t afterEob = eobDc[difference];
        if (p == 0) {
            // The DC code comes out of the same table (the end of block
            // gives way to `first`), so the writer reads one DC table.
            const unsigned firstLength = unsigned(first & 0xFF);
            const uint64_t dcCode = (afterEob & kCode) << eobLength;
            leads[p] = ((first | (dcCode >> firstLength)) & kCode) | (firstLength + (afterEob & 0xFF) - eobLength);
        } else {
            leads[p] = afterEob;
        }
        blocks[p] = {coefs, lastCoef[b.stored], b.chroma};
    }
    predictors[0] = pred[0];
    predictors[1] = pred[1];
    predictors[2] = pred[2];
}

}  // namespace

void MBCodeBook::PrepareWriter() {
    for (uint64_t& word : m_codes) word = TopFromLow(word);
    for (uint64_t& word : m_runCode) word = TopFromLow(word);
    m_eobTop = TopWord(m_eobWord, m_eobLength);
    // Every block but a macroblock's first follows an end of block.
    m_eobDc.resize(2 * size_t(m_t.dcLimit) + 1);
    for (int32_t d = -m_t.dcLimit; d <= m_t.dcLimit; ++d)
        m_eobDc[size_t(d + m_t.dcLimit)] = LeadWord(m_eobTop, m_t.dcCodes[d]);
    PrepareCountMultipliers(m_t.lumaMultipliers, m_listMultipliers[0]);
    PrepareCountMultipliers(m_t.chromaMultipliers, m_listMultipliers[1]);
    for (unsigned kind = 0; kind < 2; ++kind) {
        const uint16_t* high = m_listMultipliers[kind].high;
        m_listHighBeyondLead[kind] = std::any_of(high + 8, high + 64, [](uint16_t h) { return h != 0; });
    }
}

void MBCodeBook::StartRow(RowScratch& s) const { std::copy(m_runCode, m_runCode + 64, s.runs); }

void MBCodeBook::WriteBody(RowBitWriter& row, const int16_t* mb, unsigned level, const uint8_t* lastCoef,
                           int16_t predictors[3]) const {
    RowScratch s;
    StartRow(s);
    WriteMacroblock(row, kNoHeader, mb, level, lastCoef, predictors, s);
}

void MBCodeBook::WriteMacroblock(RowBitWriter& row, uint32_t header, const int16_t* mb, unsigned level,
                                 const uint8_t* lastCoef, int16_t predictors[3], RowScratch& scratch) const {
    // Every list entry's code must fit 56 bits: a lead (end of block or
    // macroblock header, at most 24 bits, and DC code, at most 32) or a level
    // code (at most 24 bits), sign, escape bits and run code (at most 15
    // bits). Tables with longer escapes (no profile has them) take the
    // reference road.
    if (24 + 1 + m_t.escapeBits + 15 > 56) {
        if (header != kNoHeader) row.Put(header, kMBHeaderBits);
        CodeMacroblockBody(row, m_t, mb, level, lastCoef, predictors);
        return;
    }
    if (m_kernels.signedCodeList != nullptr)
        WriteBlocks<true>(row, header, mb, level, lastCoef, predictors, scratch);
    else
        WriteBlocks<false>(row, header, mb, level, lastCoef, predictors, scratch);
}

// kPacked: the list kernel gives each block's entries with their indexes in
// list order, so that the code loop reads them in turn; else the index
// kernel gives indexes by position and a mask, turned into the list here.
template <bool kPacked>
void MBCodeBook::WriteBlocks(RowBitWriter& row, uint32_t header, const int16_t* mb, unsigned level,
                             const uint8_t* lastCoef, int16_t predictors[3], RowScratch& scratch) const {
    level = EffectiveLevel(m_t, level);
    // Indexes, by list entry (kPacked) or by position, and the distances by
    // list entry, with slack for the zeros padding the list. One array, so
    // that the code loop reaches both from one register.
    alignas(16) uint16_t indexAndDistance[2][kMaxBlocksPerMB * 64 + 8];
    uint16_t* const index = indexAndDistance[0];
    // Run codes by distance, then the blocks' leads (end of the block
    // before, or the macroblock header, then the DC code).
    uint64_t* const runs = scratch.runs;
    // One entry before the list proper, and slack for 16-byte stores past its end.
    uint16_t positions[1 + kMaxBlocksPerMB * 64 + 8];
    positions[0] = 0;
    uint16_t* const list = positions + 1;
    uint16_t* end = list;
    CodeListBlock blocks[kMaxBlocksPerMB];
    const uint64_t first = header == kNoHeader ? 0 : TopWord(header & 0xFFF, kMBHeaderBits);
    const uint64_t* const eobDc = m_eobDc.data() + m_t.dcLimit;
    if (m_t.blocks == 12)
        Leads<12>(m_t, first, eobDc, m_eobLength, mb, lastCoef, predictors, runs + 64, blocks);
    else
        Leads<8>(m_t, first, eobDc, m_eobLength, mb, lastCoef, predictors, runs + 64, blocks);
    const uint64_t eob = m_eobTop;
    if constexpr (!kPacked) {
        for (unsigned p = 0; p < m_t.blocks; ++p) {
            uint64_t mask;
            m_kernels.signedCodeIndexes(blocks[p].coefs, blocks[p].kind ? m_t.chromaMultipliers : m_t.lumaMultipliers,
                                        level, m_t.maxMagnitude, m_stride, index + 64 * p, &mask);
            index[64 * p] = 0;
            end = setbits::Append(end, mask & Positions(blocks[p].last), uint16_t(64 * p));
        }
    }
    if constexpr (kPacked) {
        const CodeListParams params{{&m_listMultipliers[0], &m_listMultipliers[1]},
                                    {m_listHighBeyondLead[0], m_listHighBeyondLead[1]},
                                    level,
                                    m_t.maxMagnitude};
        end += m_kernels.signedCodeList(blocks, m_t.blocks, params, index, list);
    }
    const size_t n = size_t(end - list);
    // Distances reads whole groups of 8.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end), _mm_setzero_si128());
    // Up to three empty entries (index 0, distance 0) make whole groups of 4.
    if (kPacked) _mm_storeu_si128(reinterpret_cast<__m128i*>(index + n), _mm_setzero_si128());
    uint16_t* const distance = indexAndDistance[1];
    Distances<kPacked>(list, n, distance, index, uint16_t(2 * m_stride));
    distance[n] = distance[n + 1] = distance[n + 2] = 0;
    const size_t groups = (n + 3) & ~size_t(3);
    const MacroblockCodes codes{list, distance, index, m_codes.data(), runs};
    // At most 7 bytes an entry, and the tail.
    const size_t bound = (groups + 1) * 7 + 1;
    RowBitWriter::Cursor c = row.Take();
    if (row.FastRoom(c, bound)) {
        FastPut put{c};
        PutCodes<kPacked>(put, 0, groups, codes);
        put(eob & kCode, eob & 0xFF);
        row.Give(put.c);
    } else {
        // Near the room's end (the last macroblocks of a row sized to fit):
        // the groups that surely fit still go through the cursor.
        const size_t fast = std::min(groups, (row.FastBytes(c) / 7) & ~size_t(3));
        FastPut put{c};
        PutCodes<kPacked>(put, 0, fast, codes);
        row.Give(put.c);
        CheckedPut checked{row};
        PutCodes<kPacked>(checked, fast, groups, codes);
        checked(eob & kCode, eob & 0xFF);
    }
}

}  // namespace vog
