// Macroblock-row syntax as the decoder reads it: macroblock headers, DC
// differences, AC codes with escapes and runs. One parser serves the row
// decoders (which dequantise and store) and the frame verification (which
// only walks); a sink receives what the parser finds.
//
// Every table entry that the designed code tables never produce is refused,
// so a damaged or hand-made table cannot move an index out of its block.
#ifndef VOG_DECODER_ROWSYNTAX_H
#define VOG_DECODER_ROWSYNTAX_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "decoder/FastAcTable.h"
#include "decoder/RowBitReader.h"
#include "decoder/RowIsa.h"
#include "sdk/types/DF_Types.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/types/VOG_Status.h"
#include "transform/ZigZagTables.h"

namespace vog {

// Tables of the profiles' sizes: 256, 256 and 512 level entries, 1024 run
// entries, 128 DC entries (every lookup may load from any of them).
struct RowCodeTables {
    const uint16_t* ac1 = nullptr;
    const uint16_t* ac2 = nullptr;
    const uint16_t* ac3 = nullptr;
    const uint16_t* run = nullptr;
    const uint8_t* dc = nullptr;
    uint32_t limit1 = 0;
    uint32_t limit2 = 0;
    unsigned dcBits = 0;      // 6 or 7
    unsigned escapeBits = 0;  // profile bit depth - 4
    // One-lookup entries for the common symbols (FastAcTable); null: every
    // symbol takes the three-table lookup.
    const uint32_t* fast = nullptr;

    // Forced inline, like the other members of these two shared types: the
    // level-4 unit compiles them too, and an out-of-line copy would be one
    // symbol for both instruction sets.
    __attribute__((always_inline)) static RowCodeTables Of(const struct_vc_id& p) {
        RowCodeTables t;
        t.ac1 = p.acDecode1;
        t.ac2 = p.acDecode2;
        t.ac3 = p.acDecode3;
        t.run = p.runDecode;
        t.dc = p.dcDecode;
        t.limit1 = p.acTable1Limit;
        t.limit2 = p.acTable2Limit;
        t.dcBits = p.dcIndexBits;
        t.escapeBits = p.bitDepth >= 4 ? p.bitDepth - 4u : 0u;
        return t;
    }
    // Tables a row can be parsed with at all.
    __attribute__((always_inline)) bool Usable() const { return dcBits >= 1 && dcBits <= 7 && escapeBits <= 8; }
};

// How the macroblock header reads and how many blocks follow it.
struct RowLayout {
    uint32_t mode = 0;        // 0 YCbCr 4:2:2, 1 RGB-coded 4:4:4, 2 thin-raster family
    bool interlaced = false;  // with mode 2: field-swap flag in the header
    __attribute__((always_inline)) unsigned BlocksPerMacroblock() const { return mode == 1 ? 12u : 8u; }
};

// What parsing two rows together needs, as plain data: the baseline row
// decoder fills it in, and either it or the level-4 unit parses from it.
struct RowPairJob {
    RowCodeTables tables;  // with the one-lookup entries
    RowLayout layout;
    uint32_t mbCount = 0;
    const unsigned char* start[2] = {nullptr, nullptr};
    size_t bytes[2] = {0, 0};
    int16_t* rows[2] = {nullptr, nullptr};  // each row's coefficients
    _zelBool* flags[2] = {nullptr, nullptr};  // per macroblock, may be null
    const uint16_t* lumaWeights = nullptr;   // scan order
    const uint16_t* chromaWeights = nullptr;
};

namespace rowsyntax {
inline namespace VOG_ROW_ISA {

constexpr uint16_t kAcFiller = 0xFFFF;
constexpr uint16_t kAcEndOfBlock = 0x80;
constexpr uint16_t kAcEscape = 0x40;
constexpr uint16_t kAcRun = 0x20;
constexpr unsigned kMaxAcCodeBits = 16;
// The bits of a level with its sign and escape bits.
constexpr unsigned kSlowLevelBits = kMaxAcCodeBits + 1 + 8;
constexpr unsigned kRunIndexBits = 10;
static_assert(FastAcTable::kIndexBits <= RowBitReader::kRefillBits, "a fast symbol must fit one refill");
static_assert(kSlowLevelBits <= RowBitReader::kRefillBits, "a level with sign and escape must fit one refill");

// 4:2:2 bitstream block -> storage block, and whether it is chroma.
constexpr uint8_t kStorage422[8] = {0, 1, 4, 6, 2, 3, 5, 7};
constexpr uint8_t kPredictor422[8] = {0, 0, 1, 2, 0, 0, 1, 2};

// Dequantisation of one level: w = W x Q; (level x w + w/2 + rounding) >> s,
// the rounding term 2^(s-1) left out when w is exactly 2^s. The reference
// that ScaledWeights reproduces.
inline int32_t DequantLevel(uint32_t magnitude, uint32_t w, unsigned s) {
    const uint64_t v = uint64_t(magnitude) * w + (w >> 1) + (w == (1u << s) ? 0u : (1u << (s - 1)));
    return int32_t(v >> s);
}

// The three forms of the weight product w = W x Q (any scale, scale 1, a
// power of two); all give the same product.
struct DequantAnyQ {
    uint32_t q;
    unsigned s;
    uint32_t Scale(uint32_t weight) const { return weight * q; }
};
struct DequantQ1 {
    unsigned s;
    uint32_t Scale(uint32_t weight) const { return weight; }
};
struct DequantPow2 {
    unsigned log2q;
    unsigned s;
    uint32_t Scale(uint32_t weight) const { return weight << log2q; }
};

// A level as the parse hands it on: the magnitude m, or ~m (that is
// -(m + 1)) when the level is negative. Both sign and magnitude then come
// from one arithmetic shift of a table entry, and 2 x level + 1 is the odd
// signed value +-(2m + 1) the scaled weights below multiply.
inline int32_t LevelCode(uint32_t magnitude, uint32_t negative) { return int32_t(magnitude ^ negative); }

// One weight table made ready for a scale: the signed DequantLevel(m, W[k]
// x Q, s), kept to 16 bits as the coefficients are, is the high half of the
// 32-bit level x w[k] + bias[k], for every level code of a magnitude below
// 2^15 and every 32-bit W x Q (the reference's product wraps there too).
//
// Why: with w = W x Q and the odd L = 2 x level + 1 = +-(2m + 1), the
// reference is T = floor(e + 1/2) for e = (2m + 1) w / 2^(s+1) (the halved
// weight and the rounding term together: w even gives that at once; w odd
// makes (2m + 1) w + 2^s odd, so dropping the halving's lost half changes no
// floor), except for w = 2^s, where e is always m + 1/2 and T = m. Let
// w' = w x 2^(15-s) + d, x = (2m + 1) w' and the result floor((L w' +
// 2^15) / 2^16). For L > 0 that is T exactly when T 2^16 - 2^15 <= x <
// T 2^16 + 2^15; for L < 0 it is -T exactly when T 2^16 - 2^15 < x <=
// T 2^16 + 2^15; so both signs hold when x lies strictly inside. With d = 0,
// x = e 2^16 and e lies strictly within 1/2 of T unless e is a half-integer,
// which happens just when w is 2^s times an odd number: then d = +1 when
// that odd number is above 1 (x = (T - 1/2) 2^16 + 2m + 1) and d = -1 for
// w = 2^s (x = (T + 1/2) 2^16 - (2m + 1)), both strictly inside as
// 0 < 2m + 1 < 2^16. Every step is a ring operation on 32 bits and the
// result's 16 bits are bits 16..31, which only depend on the sum modulo
// 2^32: no product needs to fit. In the table level x w[k] + bias[k] with
// w[k] = 2w' and bias[k] = w' + 2^15 is that L w' + 2^15.
struct ScaledWeights {
    static constexpr unsigned kShift = 16;     // the result is the high half
    static constexpr unsigned kMaxShift = 5;   // the largest shift of the profiles
    // Entries past scan index 63 are zero once built (weight 0, store index
    // 0): the two-row parse checks the scan index once per refill, and the
    // levels a damaged row places past its block before that check land, as
    // zeros, on the block's own first word (scan steps of one-lookup entries
    // are below 64, at most kSymbolsPerRefill of them per check). Zeroed by
    // Build, not on construction: a row pair's sinks hold eight tables and
    // seldom build more than two.
    static constexpr unsigned kEntries = 64 + 4 * FastAcTable::kMaxStep + 4;
    alignas(16) uint32_t w[kEntries];
    alignas(16) uint32_t bias[kEntries];
    // The store index of each scan index, beside the weights: the row parse
    // then reaches all three through one register.
    alignas(16) uint16_t storage[kEntries];

    // False (and the tables unusable) for a shift outside 1..kMaxShift.
    template <class Dequant>
    bool Build(const uint16_t* weights, const Dequant& dequant) {
        const unsigned s = dequant.s;
        if (s == 0 || s > kMaxShift) return false;
        static_assert(sizeof IZigZag88 == 64 * sizeof storage[0], "one store index per scan index");
        std::memcpy(storage, IZigZag88, sizeof IZigZag88);
        std::memset(storage + 64, 0, sizeof storage - sizeof IZigZag88);
        std::memset(w + 64, 0, sizeof w - 64 * sizeof w[0]);
        std::memset(bias + 64, 0, sizeof bias - 64 * sizeof bias[0]);
        const unsigned up = kShift - 1 - s;
        const uint32_t q = dequant.Scale(1);
        if (q > 0xFFFFu) {  // W x Q past the 16 x 16-bit products below
            for (unsigned k = 0; k < 64; ++k) {
                const uint32_t wk = dequant.Scale(weights[k]);
                const uint32_t low = wk & ((2u << s) - 1u);
                const uint32_t d = wk == (1u << s) ? 0xFFFFFFFFu : low == (1u << s) ? 1u : 0u;
                const uint32_t scaled = (wk << up) + d;
                w[k] = 2 * scaled;
                bias[k] = scaled + 0x8000u;
            }
            return true;
        }
        // W x Q as the low and high halves of 16 x 16-bit products.
        const __m128i q16 = _mm_set1_epi16(int16_t(uint16_t(q)));
        const __m128i exact = _mm_set1_epi32(int32_t(1u << s));
        const __m128i lowMask = _mm_set1_epi32(int32_t((2u << s) - 1u));
        const __m128i half = _mm_set1_epi32(0x8000);
        const __m128i count = _mm_cvtsi32_si128(int(up));
        auto store = [&](__m128i v, unsigned at) {
            // d = -1 for w = 2^s, +1 for other odd multiples of 2^s: the
            // tie test's -1 taken back, and twice the exact test's added.
            const __m128i tie = _mm_cmpeq_epi32(_mm_and_si128(v, lowMask), exact);
            const __m128i one = _mm_cmpeq_epi32(v, exact);
            const __m128i scaled =
                _mm_add_epi32(_mm_sub_epi32(_mm_sll_epi32(v, count), tie), _mm_add_epi32(one, one));
            _mm_store_si128(reinterpret_cast<__m128i*>(w + at), _mm_add_epi32(scaled, scaled));
            _mm_store_si128(reinterpret_cast<__m128i*>(bias + at), _mm_add_epi32(scaled, half));
        };
        for (unsigned k = 0; k < 64; k += 8) {
            const __m128i wk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
            const __m128i lo = _mm_mullo_epi16(wk, q16);
            const __m128i hi = _mm_mulhi_epu16(wk, q16);
            store(_mm_unpacklo_epi16(lo, hi), k);
            store(_mm_unpackhi_epi16(lo, hi), k + 4);
        }
        return true;
    }
    // The coefficient of the level code `level` at scan index k.
    int16_t Value(int32_t level, unsigned k) const {
        return int16_t(uint16_t((uint32_t(level) * w[k] + bias[k]) >> kShift));
    }
};

// One AC symbol by the table-by-table road, from a window holding at least
// kSlowLevelBits valid bits. Answers 1 when a coefficient was found (k is
// then its scan index), kSuccessful at the end of the block and a negative
// status for a damaged code. A coefficient leaves the window refilled, less
// its run code.
template <class Sink>
inline __attribute__((always_inline)) int32_t DecodeAcSymbolSlowInline(RowBitReader& br, const RowCodeTables& t,
                                                                       unsigned& k, Sink& sink) {
    const uint32_t p = br.Peek(16);
    // All three entries loaded and one chosen without a branch: the codes
    // that come here (escapes and other long codes) fall in the second and
    // third tables about as often, so a branch between them would mispredict.
    const uint16_t e1 = t.ac1[p >> 8], e2 = t.ac2[(p >> 4) & 0xFFu], e3 = t.ac3[p & 0x1FFu];
    const bool first = (p >> 8) <= t.limit1;
    const uint16_t e = first ? e1 : (p >> 4) <= t.limit2 ? e2 : e3;
    if (first && e != kAcFiller && (e & kAcEndOfBlock) != 0) {
        const unsigned length = e & 0x1Fu;
        if (length == 0 || length > kMaxAcCodeBits) return kErrHuffmanDecode;
        br.Skip(length);
        return kSuccessful;
    }
    const unsigned length = e & 0x1Fu;
    if (e == kAcFiller || length == 0 || length > kMaxAcCodeBits) return kErrHuffmanDecode;
    // Escaped or not without a branch: the two are mixed on full-rate
    // pictures, and a branch between them would mispredict.
    static_assert(kAcEscape == 1u << 6, "the escape flag is bit 6");
    const unsigned escape = t.escapeBits & (0u - ((e >> 6) & 1u));
    // Sign and escape bits read where they stand and the code, sign and
    // escape bits consumed by one shift: one step on the chain of the bit
    // position instead of three.
    const uint32_t negative = 0u - br.PeekAt(length, 1);
    const uint32_t magnitude = (e >> 9) + (br.PeekAt(length + 1, escape) << 6);
    br.Skip(length + 1 + escape);
    // Refilled whether a run code follows or not, after the shift: the run
    // code may lie past the bits the window was given, and the two-row loop
    // looks the next symbol up before its own refill.
    br.Refill();
    unsigned next = k + 1;
    if (e & kAcRun) {
        const uint16_t r = t.run[br.Peek(kRunIndexBits)];
        const unsigned runLength = r & 0xFFu;
        const int run = int8_t(uint8_t(r >> 8));
        if (runLength == 0 || runLength > kRunIndexBits || run <= 0) return kErrHuffmanDecode;
        br.Skip(runLength);
        next += unsigned(run);
    }
    if (next > 63) return kErrHuffmanDecode;
    k = next;
    // Seven magnitude bits from the entry and at most eight escape bits
    // (RowCodeTables::Usable) keep any row's levels, damaged or not, in the
    // range where the scaled weights are exact.
    static_assert((0xFFFFu >> 9) + (0xFFu << 6) < 0x8000u, "levels below 2^15");
    if (Sink::kWantsValues) sink.Ac(k, LevelCode(magnitude, negative));
    return 1;
}

template <class Sink>
inline int32_t DecodeAcSymbolSlow(RowBitReader& br, const RowCodeTables& t, unsigned& k, Sink& sink) {
    return DecodeAcSymbolSlowInline(br, t, k, sink);
}

// The DC part of a block: refills, decodes the difference into `predictor`
// and gives the sink the new value.
// The parse's hot steps are forced inline: a reader passed by reference to
// a call that stays out of line would have to live in memory, and every
// symbol's shift would then wait for a store and a load.
#define VOG_ROW_INLINE inline __attribute__((always_inline))

// The DC difference of `size` (0..13) amplitude bits: amplitudes with the
// top bit set are the difference itself, the others count down from
// -(2^size - 1); size 0 is no difference. Worked out rather than read from
// the 32 KB amplitude table, which would share the first-level cache with
// the one-lookup entries; size 0 needs no branch of its own (its mask is 0).
inline int32_t DcDifference(uint32_t amplitude, unsigned size) {
    const uint32_t below = (((amplitude << 1) >> size) - 1u) & ((1u << size) - 1u);
    return int32_t(amplitude - below);
}

template <class Sink>
VOG_ROW_INLINE int32_t DecodeDc(RowBitReader& br, const RowCodeTables& t, int16_t& predictor, Sink& sink) {
    br.Refill();
    const uint8_t dcEntry = t.dc[br.Peek(t.dcBits)];
    const unsigned dcLength = dcEntry & 0x0Fu;
    const unsigned dcSize = dcEntry >> 4;
    if (dcLength == 0 || dcLength > t.dcBits || dcSize > 13) return kErrHuffmanDecode;
    // No branch on an empty difference: on busy pictures it comes often
    // enough to mispredict, and it sits on every block's start. Code and
    // amplitude are consumed by one shift.
    const uint32_t amplitude = br.PeekAt(dcLength, dcSize);
    br.Skip(dcLength + dcSize);
    predictor = int16_t(uint16_t(predictor) + uint16_t(DcDifference(amplitude, dcSize)));
    sink.Dc(predictor);
    return kSuccessful;
}

// Symbols a refill serves by the one-lookup road. The first of them is
// looked up before the refill, from what the previous symbols left, so that
// the refill's load and merge run beside that lookup instead of between a
// shift and the next lookup on the chain of the bit position: the symbols
// of one refill, and the bits the next refill's first lookup reads before
// its own refill, fit the 56 bits a refill leaves. Three symbols (the four
// that 56 bits hold, refilled before the first lookup, took 2-4% more time
// on the 1270 photograph in pairs and on 1238 in single rows).
constexpr unsigned kSymbolsPerRefill =
    (RowBitReader::kRefillBits - FastAcTable::kIndexBits) / FastAcTable::kIndexBits;
static_assert(kSymbolsPerRefill >= 1 && (kSymbolsPerRefill + 1) * FastAcTable::kIndexBits <= RowBitReader::kRefillBits,
              "a refill serves its symbols and the next refill's first lookup");

// One one-lookup symbol `f` (not special): consumes it and hands its level
// to the sink; false when its run leaves the block.
template <class Sink>
VOG_ROW_INLINE bool TakeFastSymbol(RowBitReader& br, uint32_t f, unsigned& k, Sink& sink) {
    br.SkipLow6(f);
    k += (f >> FastAcTable::kStepShift) & FastAcTable::kStepMask;
    if (k > 63) return false;
    if (Sink::kWantsValues)
        sink.Ac(k, int32_t(f) >> FastAcTable::kLevelShift);
    return true;
}

// TakeFastSymbol without the check of the scan index: the caller checks it
// before any symbol that is not a one-lookup level, at most
// kSymbolsPerRefill symbols later (ScaledWeights has entries that far).
template <class Sink>
VOG_ROW_INLINE void TakeFastSymbolUnchecked(RowBitReader& br, uint32_t f, unsigned& k, Sink& sink) {
    br.SkipLow6(f);
    k += (f >> FastAcTable::kStepShift) & FastAcTable::kStepMask;
    if (Sink::kWantsValues)
        sink.Ac(k, int32_t(f) >> FastAcTable::kLevelShift);
}
static_assert(64 + kSymbolsPerRefill * FastAcTable::kMaxStep <= ScaledWeights::kEntries,
              "scan indexes between two checks stay inside the scaled weights");

// Valid bits when a one-lookup loop meets a special symbol: the refill's,
// less the one-lookup symbols taken since.
constexpr unsigned kSpecialBits = RowBitReader::kRefillBits - (kSymbolsPerRefill - 1) * FastAcTable::kIndexBits;
static_assert(FastAcTable::kMaxDcAfterEnd <= kSpecialBits,
              "an end of block with its DC code is consumed before the refill");
static_assert(kSlowLevelBits <= kSpecialBits, "a level by the table-by-table road is consumed before the refill");

// The AC part of a block, from scan index k on, to its end: kSuccessful, or
// a negative status for a damaged code.
//
// The end of a block leaves the loop on a branch that mispredicts about once
// per block. A road without that branch was measured and is slower: it took
// the end of block as an ordinary entry (scan index to 0, the next block's
// store and weight pointers from small tables, the DC code looked up next in
// DC+amplitude entries chosen by arithmetic on the entry, the DC predictors
// applied once per macroblock); on the 1238 photograph one row parsed in
// 3.49 ms against 2.98 ms here. The block switch by data adds about ten
// operations to every symbol, some 160 per block, which costs more than the
// one misprediction per block it saves.
//
// Also measured and left: two symbols per lookup in the same 32 KB of
// 32-bit entries (the first level in eight bits, a following level of
// -8..7 in four, both steps; an entry of one level storing a placeholder
// that its own level then overwrites). On 1270, 4896 of the 8192 entries
// took a second level and 34% of the one-lookup symbols came second, but
// the loop ran 3.8% more instructions (the second level's extraction and
// store, paid by every entry) and parsed in the same time (5.35 against
// 5.31 ms); the shorter chain bought back no more than those instructions
// cost. The whole library built with the BMI2 shifts ran 1.8% fewer
// instructions here, and clang's code parses in the same time as gcc's.
//
// The block ends take about half of the two-row parse's samples (the
// misprediction, the next block's set-up, its DC code, refills). On the
// RGB-coded photograph at full rate (1270) 91% of the codes take one
// lookup, 4.7% end a block and 4% take the table-by-table road: escapes (16-bit codes, 2.6%), other codes that do not fit the index
// with their sign (1.1%), runs ending past it (0.3%); so that road is inline
// and free of branches between its tables and on escapes. Leaving the
// block loop on separate branches for block ends and slow symbols (so that
// no second branch picks between them) was measured slower: 9% more parse
// time on 1270, 2-5% on 1238.
//
// Measured on 1270 too: storing no values at all (a walk) takes about 16%
// off the parse, so dequantisation and stores are not the main cost; every
// block written into one scratch block instead of the row changed nothing,
// so the stores do not push the one-lookup entries out of the cache; the
// row-wide memset in the frame decode's profile is the benchmark's set-up,
// not the parse. The single-row Finish given the pair's end-of-block road
// (the DC code from the end's entry) gained nothing (+0.1%) and is left.
// The row that finishes alone after its partner ended takes 1.8% of the
// symbols of 1270 but about 5% of the pair parse's samples (one chain):
// keeping two chains there would need the next pair's first row.
//
// Also measured on 1270 (the two-row parse's time, old against new in
// alternating runs) and left: the scan index as a position in the weights
// (one register per row for index and weights, its overflow seen in two
// address bits) gained nothing, 0 to +4%: the compiler still keeps the
// second row's index in memory, probably as the out-of-line macroblock
// start in the loop leaves the loop's values only the six registers a call
// preserves; that start forced inline (+1.5%) or marked cold (+1%) did not
// help, nor did the second row's lookup issued after the first row's symbol
// (0%) or the refill loop kept rolled (worse code: the table and weights
// reloaded). The run code read and masked on the table-by-table road
// instead of a branch on the run flag cost 3.7%: the refill and run lookup
// it adds to every such symbol outweigh the branch's mispredictions. The
// per-pair set-up (tables synchronised, sinks built, weights scaled) is
// below 1% of the parse; the memset in the frame decode's profile is the
// benchmark's coding and buffers.
//
// Macroblock headers read inside the two-row loop when a weight set serves
// their scale (BeginMacroblockInLoop) took the 1270 parse from 5.90 to
// 5.73 ms and 1238's from 2.91 to 2.85 ms (2.9% fewer instructions there):
// the loop had returned, spilled both readers and called StartMacroblock at
// every header. Measured after it and left: the 12-block layout's next
// block set up by advancing the sink's block pointer and keeping its
// weights (no store index, weight set or imul) saved 0.3% of the
// instructions and no time; the work of a block end off the chain of the
// bit position hides behind its misprediction.
//
// The two-row loop on its own, free of calls (RunRowPair), with the block's
// weights and store pointer held as locals and the scan index checked once
// per refill, runs 10% fewer instructions on 1270 (callgrind) but only
// about 2-3% less time: past the instruction count, the block ends'
// mispredictions and the chain lookup, shift, lookup bound the loop.
//
// The level as one signed field dequantised by one multiply and add for
// both signs (ScaledWeights) took the two-row loop from 186 to 140
// instructions a turn and the 1270 parse about 10% less time. Measured
// after it and left: the loop's refills counted against the room to the
// fast end once per call of the loop instead of a fast-end test per row
// and turn (139 instructions a turn, both rows' load positions and bit
// counts then in registers but the block pointers reloaded per symbol; no
// change in time); the scan indexes widened to 64 bits inside the loop, to
// spare the copy made for the load index (the compiler then kept both on the
// stack).
template <class Sink>
VOG_ROW_INLINE int32_t DecodeAc(RowBitReader& br, const RowCodeTables& t, unsigned k, Sink& sink) {
    const uint32_t* const fast = t.fast;
    if (fast == nullptr) {
        for (;;) {
            br.Refill();
            const int32_t s = DecodeAcSymbolSlow(br, t, k, sink);
            if (s != 1) return s;
        }
    }
    for (;;) {
        // The first lookup before the refill (kSymbolsPerRefill); every road
        // here leaves at least kIndexBits valid bits.
        uint32_t f = fast[br.Peek(FastAcTable::kIndexBits)];
        br.Refill();
        unsigned n = kSymbolsPerRefill;
        for (;;) {
            // No branch on the symbol's content here: runs and signs are as
            // good as random, so branching on them would mispredict.
            if (__builtin_expect((f & FastAcTable::kSpecial) != 0, 0)) break;
            if (!TakeFastSymbol(br, f, k, sink)) return kErrHuffmanDecode;
            if (--n == 0) break;
            f = fast[br.Peek(FastAcTable::kIndexBits)];
        }
        if (n == 0) continue;
        if (f & FastAcTable::kEndOfBlock) {
            br.SkipLow6(f);
            return kSuccessful;
        }
        br.Refill();
        const int32_t s = DecodeAcSymbolSlow(br, t, k, sink);
        if (s != 1) return s;
    }
}

// DecodeBlock's work on the reader it is given.
template <class Sink>
inline int32_t DecodeBlockWith(RowBitReader& br, const RowCodeTables& t, int16_t& predictor, Sink& sink) {
    const int32_t dc = DecodeDc(br, t, predictor, sink);
    if (dc != kSuccessful) return dc;
    return DecodeAc(br, t, 0, sink);
}

// Decodes one block. Sink::Dc(value) takes the new DC predictor value,
// Sink::Ac(scanIndex, level) a level as its code (LevelCode), called only
// when the sink asks for values.
template <class Sink>
inline int32_t DecodeBlock(RowBitReader& br, const RowCodeTables& t, int16_t& predictor, Sink& sink) {
    // A local reader whose address never escapes stays in registers.
    RowBitReader local = br;
    const int32_t status = DecodeBlockWith(local, t, predictor, sink);
    br = local;
    return status;
}

// Where the parse of one row stands between blocks: the macroblock and
// block in hand and the DC predictors. The reader and the block's last scan
// index k are the caller's (locals whose addresses never escape stay in
// registers); the row is always inside a block between the calls below, so
// that two rows can be parsed in one loop and either one finished alone.
template <class Sink, class Policy>
struct RowCursor {
    const RowCodeTables& t;
    const RowLayout layout;  // a copy: one load less at each block end
    uint32_t mbCount;
    Sink& sink;
    const Policy& policy;
    uint32_t m = 0;  // macroblock
    unsigned b = 0;  // block of the macroblock
    int16_t predictors[3] = {0, 0, 0};

    RowCursor(const RowCodeTables& tables, const RowLayout& l, uint32_t count, Sink& s, const Policy& p)
        : t(tables), layout(l), mbCount(count), sink(s), policy(p) {}

    // The macroblock header's consequences; out of line, as it comes once
    // per eight or twelve blocks.
    __attribute__((noinline)) int32_t StartMacroblock(uint32_t header) {
        uint32_t q, flag;
        ReadHeader(header, q, flag);
        sink.Macroblock(m, q, flag);
        // The dequantiser only sets up the sink's weights: the block loop
        // is one piece of code whatever the scale.
        return policy.Run(q, [&](const auto& dequant) -> int32_t {
            return sink.Prepare(dequant) ? kSuccessful : kErrNoInitialization;
        });
    }

    // The scale and flag of a 12-bit macroblock header.
    VOG_ROW_INLINE void ReadHeader(uint32_t header, uint32_t& q, uint32_t& flag) const {
        flag = 0;
        if (layout.mode == 2 && layout.interlaced) {
            flag = header >> 11;
            q = (header >> 1) & 0x3FFu;
        } else {
            q = header >> 1;
            if (layout.mode == 1) flag = header & 1u;
        }
    }

    // BeginBlock at a macroblock's start for a loop that makes no calls:
    // when one of the sink's weight sets already serves the header's scale
    // (on the 1270 photograph the current set does for 56% of the headers,
    // the other for nearly all the rest), the header needs no call and the
    // first block starts here; otherwise nothing is consumed and
    // kMacroblockDue leaves the header to BeginBlock.
    VOG_ROW_INLINE int32_t BeginMacroblockInLoop(RowBitReader& br, unsigned& k) {
        br.Refill();
        uint32_t q, flag;
        ReadHeader(br.Peek(12), q, flag);
        if (__builtin_expect(!sink.Serves(q, policy.s), 0)) return kMacroblockDue;
        br.Skip(12);
        sink.Macroblock(m, q, flag);
        k = 0;
        return DecodeDc(br, t, predictors[SetUpBlock()], sink);
    }

    // Starts block b of macroblock m, after the macroblock's header when b
    // is its first block, up to its first AC symbol.
    VOG_ROW_INLINE int32_t BeginBlock(RowBitReader& br, unsigned& k) {
        if (b == 0) {
            br.Refill();
            const int32_t s = StartMacroblock(br.Read(12));
            if (s != kSuccessful) return s;
        }
        k = 0;
        return DecodeDc(br, t, predictors[SetUpBlock()], sink);
    }

    // Tells the sink where block b goes; answers its DC predictor.
    VOG_ROW_INLINE unsigned SetUpBlock() {
        unsigned storage, predictor;
        bool chroma;
        if (layout.BlocksPerMacroblock() == 12) {
            storage = b;
            predictor = (b % 6) / 2;
            chroma = false;
        } else {
            storage = kStorage422[b];
            predictor = kPredictor422[b];
            chroma = predictor != 0;
        }
        sink.Block(storage, chroma);
        return predictor;
    }

    // After the end of the block in hand: starts the next one. kRowDone when
    // the row is complete.
    static constexpr int32_t kRowDone = 1;
    VOG_ROW_INLINE int32_t NextBlock(RowBitReader& br, unsigned& k) {
        const int32_t s = NextBlockInMacroblock(br, k);
        return s == kMacroblockDue ? BeginBlock(br, k) : s;
    }
    // NextBlock short of a macroblock header: kMacroblockDue when the next
    // block starts a macroblock (BeginBlock then reads its header), so that
    // a loop calling this makes no call itself.
    static constexpr int32_t kMacroblockDue = 2;
    VOG_ROW_INLINE int32_t NextBlockInMacroblock(RowBitReader& br, unsigned& k) {
        if (++b == layout.BlocksPerMacroblock()) {
            b = 0;
            // Zeros shifted in past the row end decode as codes too; a row
            // that needed them is damaged.
            if (br.Overrun()) return kErrHuffmanDecode;
            if (++m == mbCount) return kRowDone;
            return kMacroblockDue;
        }
        k = 0;
        return DecodeDc(br, t, predictors[SetUpBlock()], sink);
    }

    // One symbol by the table-by-table road, inline: on full-rate pictures
    // nearly one symbol per block takes it (escapes and long codes), and a
    // call that stays out of line would pass the reader through memory.
    // Called by the two-row loop only, whose window holds kSpecialBits
    // at a special symbol: the level needs no refill before it.
    VOG_ROW_INLINE int32_t SlowSymbol(RowBitReader& br, unsigned& k) {
        return DecodeAcSymbolSlowInline(br, t, k, sink);
    }

    // The end of block of the one-lookup entry `f` (the reader still before
    // it), and the start of the next block. When the entry carries the DC
    // code that follows and a block of the same macroblock follows, end, DC
    // code and amplitude are consumed by one shift without a lookup.
    VOG_ROW_INLINE int32_t EndBlock(RowBitReader& br, unsigned& k, uint32_t f) {
        const uint32_t total = (f >> FastAcTable::kDcTotalShift) & FastAcTable::kDcFieldMask;
        if (total != 0 && b + 1 != layout.BlocksPerMacroblock()) {
            ++b;
            // The window already holds end, DC code and amplitude (at most
            // kMaxDcAfterEnd bits; the two-row loop meets a special symbol
            // with kSpecialBits valid), so the refill follows the shift:
            // its load then runs beside the fields' extraction, and only the
            // merge is left on the chain of the bit position.
            const unsigned size = (f >> FastAcTable::kDcSizeShift) & FastAcTable::kDcSizeMask;
            const uint32_t amplitude =
                br.PeekAt((f >> FastAcTable::kDcAmplitudeShift) & FastAcTable::kDcFieldMask, size);
            br.Skip(total);
            br.Refill();
            int16_t& predictor = predictors[SetUpBlock()];
            k = 0;
            predictor = int16_t(uint16_t(predictor) + uint16_t(DcDifference(amplitude, size)));
            sink.Dc(predictor);
            return kSuccessful;
        }
        br.SkipLow6(f);
        return NextBlockInMacroblock(br, k);
    }

    // A symbol the one-lookup entry `f` marks special (the reader still
    // before it): the end of the block, which starts the next one unless
    // that starts a macroblock, or a symbol for the table-by-table road.
    // kSuccessful, kRowDone, kMacroblockDue or a negative status.
    VOG_ROW_INLINE int32_t SpecialSymbol(RowBitReader& br, unsigned& k, uint32_t f) {
        if ((f & FastAcTable::kEndOfBlock) == 0) {
            const int32_t s = SlowSymbol(br, k);
            if (s != kSuccessful) return s == 1 ? kSuccessful : s;
            return NextBlockInMacroblock(br, k);
        }
        return EndBlock(br, k, f);
    }

    // Parses the rest of the row. kSuccessful or a negative status.
    int32_t Finish(RowBitReader& reader, unsigned k) {
        // A local reader whose address never escapes stays in registers.
        RowBitReader br = reader;
        int32_t status;
        for (;;) {
            status = DecodeAc(br, t, k, sink);
            if (status != kSuccessful) break;
            const int32_t next = NextBlock(br, k);
            if (next != kSuccessful) {
                status = next == kRowDone ? kSuccessful : next;
                break;
            }
        }
        reader = br;
        return status;
    }
};

// Parses `mbCount` macroblocks. Sink::Macroblock(m, q, flag) is told each
// header and answers nothing; Sink::Prepare(dequant) is then given the
// dequantiser for its scale (false: the row cannot be dequantised);
// Sink::Block(storage, chroma) precedes each block. policy.Run(q, fn) calls
// fn with the dequantiser for scale q.
template <class Sink, class Policy>
inline int32_t DecodeRowSyntax(RowBitReader& br, const RowCodeTables& t, const RowLayout& layout, uint32_t mbCount,
                               Sink& sink, const Policy& policy) {
    if (mbCount == 0) return kSuccessful;
    RowCursor<Sink, Policy> row(t, layout, mbCount, sink, policy);
    // A local reader whose address never escapes stays in registers.
    RowBitReader local = br;
    unsigned k;
    int32_t status = row.BeginBlock(local, k);
    if (status == kSuccessful) status = row.Finish(local, k);
    br = local;
    return status;
}

// Where a pair of rows stands between the calls of the pair loop below.
struct RowPairPosition {
    RowBitReader a, b;
    unsigned ka, kb;
};

// The two-row symbol loop, up to the first event it cannot serve without a
// call: a macroblock header whose scale needs new weights, the end of a row
// or a damaged code in either row. Answers the row (0 or 1) and sets
// `status` to what its cursor answered (kMacroblockDue, kRowDone or a
// negative status).
//
// Out of line and free of calls: a call inside the loop (the macroblock
// start) left the loop only the registers a call preserves, and the second
// row's scan index, entry and block pointer went through the stack on every
// symbol.
template <class Sink, class Policy, class Background>
__attribute__((noinline)) int RunRowPair(RowCursor<Sink, Policy>& A, RowCursor<Sink, Policy>& B,
                                         RowPairPosition& at, const uint32_t* fast, int32_t& status,
                                         Background& background) {
    // Locals whose addresses never escape stay in registers.
    RowBitReader a = at.a, b = at.b;
    unsigned ka = at.ka, kb = at.kb;
    auto wa = A.sink.Values(), wb = B.sink.Values();
    int row;
    for (;;) {
        background.Step();
        // The first lookup before the refill (kSymbolsPerRefill); every road
        // here leaves at least kIndexBits valid bits.
        uint32_t fa = fast[a.Peek(FastAcTable::kIndexBits)];
        uint32_t fb = fast[b.Peek(FastAcTable::kIndexBits)];
        a.Refill();
        b.Refill();
        // Which row met a special symbol: one branch per row, so that the
        // branch that leaves the loop already tells which row to serve.
        int special = 0;
        unsigned n = kSymbolsPerRefill;
        for (;;) {
            if (__builtin_expect((fa & FastAcTable::kSpecial) != 0, 0)) {
                special = 1;
                break;
            }
            TakeFastSymbolUnchecked(a, fa, ka, wa);
            if (__builtin_expect((fb & FastAcTable::kSpecial) != 0, 0)) {
                special = 2;
                break;
            }
            TakeFastSymbolUnchecked(b, fb, kb, wb);
            if (--n == 0) break;
            fa = fast[a.Peek(FastAcTable::kIndexBits)];
            fb = fast[b.Peek(FastAcTable::kIndexBits)];
        }
        // A run past the block in either row, seen once per refill rather
        // than on every symbol. The first row's failure stops the pair;
        // the second's leaves the first to finish alone, as a failure at the
        // symbol itself would.
        if (__builtin_expect((ka | kb) > 63, 0)) {
            status = kErrHuffmanDecode;
            row = ka > 63 ? 0 : 1;
            break;
        }
        if (special == 1) {
            int32_t s = A.SpecialSymbol(a, ka, fa);
            if (s == A.kMacroblockDue) s = A.BeginMacroblockInLoop(a, ka);
            if (s != kSuccessful) {
                status = s;
                row = 0;
                break;
            }
            wa = A.sink.Values();
        } else if (special == 2) {
            int32_t s = B.SpecialSymbol(b, kb, fb);
            if (s == B.kMacroblockDue) s = B.BeginMacroblockInLoop(b, kb);
            if (s != kSuccessful) {
                status = s;
                row = 1;
                break;
            }
            wb = B.sink.Values();
        }
    }
    at.a = a;
    at.b = b;
    at.ka = ka;
    at.kb = kb;
    return row;
}

// Work that needs no call and no general register between its steps
// (vector work on other data), given a step per turn of the two-row loop:
// the loop's scalar chains leave the vector units idle, and its block ends
// stall it for a misprediction each, so the steps cost a fraction of their
// time there. The background's work must not touch the rows being parsed.
//
// Measured on the 1270 photograph with the 10-bit transform as background:
// half a block per turn took the one-thread decode from 9.6 to 8.9 ms (the
// transform's 2.3 ms cost about 1.4 there); a step every other turn, or two
// per turn, measured slower; whole blocks after block ends hid nothing (one
// block's work fills the core's window, and the parse waits behind it). The
// RGB-coded rows' colour transform taken in steps as well, half an area a
// step before the inverse transform's, measured slower than doing it at
// once after the parse (9.2 against 8.6 ms at best).
struct NoBackground {
    void Step() {}
};

// Parses two rows of `mbCount` macroblocks each, with a sink for each, as
// DecodeRowSyntax does one after the other: status[0] is the first row's
// status; status[1] the second's, and only meaningful when the first row
// decoded (a failed first row stops the pair, as it would stop the rows
// decoded in turn).
//
// The symbols of one row form one serial chain (lookup, shift, lookup);
// taking a symbol of each row in turn gives the core two independent chains
// to overlap.
template <class Sink, class Policy, class Background = NoBackground>
inline void DecodeRowPairSyntax(RowBitReader& brA, RowBitReader& brB, const RowCodeTables& t,
                                const RowLayout& layout, uint32_t mbCount, Sink& sinkA, Sink& sinkB,
                                const Policy& policy, int32_t status[2], Background&& background = Background{}) {
    status[1] = kSuccessful;
    if (t.fast == nullptr || mbCount == 0) {
        status[0] = DecodeRowSyntax(brA, t, layout, mbCount, sinkA, policy);
        if (status[0] == kSuccessful) status[1] = DecodeRowSyntax(brB, t, layout, mbCount, sinkB, policy);
        return;
    }
    using Cursor = RowCursor<Sink, Policy>;
    Cursor A(t, layout, mbCount, sinkA, policy), B(t, layout, mbCount, sinkB, policy);
    RowPairPosition at{brA, brB, 0, 0};
    // The first row alone from where it stands, once the second has ended
    // or failed.
    auto finishA = [&] {
        status[0] = A.Finish(at.a, at.ka);
        brA = at.a;
        brB = at.b;
    };
    int32_t s = A.BeginBlock(at.a, at.ka);
    if (s != kSuccessful) {
        status[0] = s;
        return;
    }
    s = B.BeginBlock(at.b, at.kb);
    if (s != kSuccessful) {
        status[1] = s;
        return finishA();
    }
    for (;;) {
        const int row = RunRowPair(A, B, at, t.fast, s, background);
        if (row == 0) {
            if (s == Cursor::kMacroblockDue) s = A.BeginBlock(at.a, at.ka);
            if (s == kSuccessful) continue;
            if (s < 0) {
                status[0] = s;
                return;
            }
            status[0] = kSuccessful;
            status[1] = B.Finish(at.b, at.kb);
            brA = at.a;
            brB = at.b;
            return;
        }
        if (s == Cursor::kMacroblockDue) s = B.BeginBlock(at.b, at.kb);
        if (s == kSuccessful) continue;
        status[1] = s == Cursor::kRowDone ? kSuccessful : s;
        return finishA();
    }
}

// Sink that stores dequantised coefficients into a row of macroblocks; each
// block is zeroed as its parse starts.
struct StoreSink {
    static constexpr bool kWantsValues = true;
    int16_t* row = nullptr;            // macroblocks x blocks x 64
    unsigned blocksPerMacroblock = 8;
    const uint16_t* lumaWeights = nullptr;    // scan order
    const uint16_t* chromaWeights = nullptr;
    _zelBool* flags = nullptr;         // per macroblock, may be null
    int16_t* mb = nullptr;
    int16_t* block = nullptr;

    StoreSink() = default;
    StoreSink(const StoreSink&) = delete;  // it points into itself
    StoreSink& operator=(const StoreSink&) = delete;

    void Macroblock(uint32_t m, uint32_t, uint32_t flag) {
        mb = row + size_t(m) * blocksPerMacroblock * 64;
        if (flags != nullptr) flags[m] = _zelBool(flag);
    }
    // Scales the weight tables, unless a set already serves this scale;
    // false when they cannot (ScaledWeights::Build). Two sets: rows tend to
    // alternate between two scales, and rebuilding a set costs as much as
    // parsing a few blocks.
    template <class Dequant>
    bool Prepare(const Dequant& dequant) {
        const uint32_t q = dequant.Scale(1);
        if (Serves(q, dequant.s)) return true;
        // The set not in use gives way.
        current_ ^= 1;
        WeightSet& w = sets_[current_];
        w.prepared = false;
        if (!w.luma.Build(lumaWeights, dequant) || !w.chroma.Build(chromaWeights, dequant)) return false;
        w.q = q;
        w.shift = dequant.s;
        w.prepared = true;
        return true;
    }
    // Prepare for scale q with shift s when one of the sets already serves
    // it; false (nothing changed) when a set would have to be built.
    bool Serves(uint32_t q, unsigned s) {
        for (unsigned i = 0; i < 2; ++i) {
            const unsigned set = current_ ^ i;
            if (sets_[set].prepared && sets_[set].q == q && sets_[set].shift == s) {
                current_ = set;
                return true;
            }
        }
        return false;
    }
    void Block(unsigned storage, bool chroma) {
        block = mb + size_t(storage) * 64;
        // Zeroed here rather than row-wide beforehand: the block stays in
        // the cache between the zeroing and the stores of its coefficients.
        // Plain vector stores: a string store starts too slowly for 128 bytes.
        const __m128i zero = _mm_setzero_si128();
        __m128i* p = reinterpret_cast<__m128i*>(block);
        _mm_storeu_si128(p + 0, zero);
        _mm_storeu_si128(p + 1, zero);
        _mm_storeu_si128(p + 2, zero);
        _mm_storeu_si128(p + 3, zero);
        _mm_storeu_si128(p + 4, zero);
        _mm_storeu_si128(p + 5, zero);
        _mm_storeu_si128(p + 6, zero);
        _mm_storeu_si128(p + 7, zero);
        scaled_ = chroma ? &sets_[current_].chroma : &sets_[current_].luma;
    }
    void Dc(int16_t v) { block[0] = v; }
    void Ac(unsigned k, int32_t level) { Values().Ac(k, level); }

    // Where the levels of the block in hand go, as values a loop can keep
    // in registers (or one load each) until the next block.
    struct Writer {
        static constexpr bool kWantsValues = true;
        const ScaledWeights* scaled;
        int16_t* block;
        void Ac(unsigned k, int32_t level) const {
            block[scaled->storage[k]] = scaled->Value(level, k);
        }
    };
    Writer Values() const { return Writer{scaled_, block}; }

private:
    struct WeightSet {
        ScaledWeights luma, chroma;  // built by Prepare before use
        uint32_t q = 0;
        unsigned shift = 0;
        bool prepared = false;
    };
    WeightSet sets_[2];
    unsigned current_ = 0;
    const ScaledWeights* scaled_ = &sets_[0].luma;
};

// Sink that only walks the syntax.
struct WalkSink {
    static constexpr bool kWantsValues = false;
    void Macroblock(uint32_t, uint32_t, uint32_t) {}
    void Block(unsigned, bool) {}
    template <class Dequant>
    bool Prepare(const Dequant&) {
        return true;
    }
    bool Serves(uint32_t, unsigned) { return true; }
    void Dc(int16_t) {}
    void Ac(unsigned, int32_t) {}
    struct Writer {
        static constexpr bool kWantsValues = false;
        void Ac(unsigned, int32_t) const {}
    };
    Writer Values() const { return Writer{}; }
};

// A dequantiser form chosen per macroblock (scale 1, a power of two, any
// other); all forms give the same scaled weights.
struct SpecialisedDequantPolicy {
    unsigned s;
    template <class Fn>
    int32_t Run(uint32_t q, Fn&& fn) const {
        if (q == 1) return fn(DequantQ1{s});
        if (q != 0 && (q & (q - 1)) == 0) return fn(DequantPow2{unsigned(__builtin_ctz(q)), s});
        return fn(DequantAnyQ{q, s});
    }
};

// One dequantiser for every scale.
struct GenericDequantPolicy {
    unsigned s;
    template <class Fn>
    int32_t Run(uint32_t q, Fn&& fn) const {
        return fn(DequantAnyQ{q, s});
    }
};

// Parses the two rows of `job` together (DecodeRowPairSyntax).
template <class Policy, class Background = NoBackground>
inline void DecodeRowPair(const RowPairJob& job, const Policy& policy, int32_t status[2],
                          Background&& background = Background{}) {
    StoreSink sinks[2];
    for (int i = 0; i < 2; ++i) {
        StoreSink& sink = sinks[i];
        sink.row = job.rows[i];
        sink.blocksPerMacroblock = job.layout.BlocksPerMacroblock();
        sink.lumaWeights = job.lumaWeights;
        sink.chromaWeights = job.chromaWeights;
        sink.flags = job.flags[i];
    }
    RowBitReader a(job.start[0], job.bytes[0]), b(job.start[1], job.bytes[1]);
    DecodeRowPairSyntax(a, b, job.tables, job.layout, job.mbCount, sinks[0], sinks[1], policy, status, background);
}

}  // inline namespace VOG_ROW_ISA
}  // namespace rowsyntax
}  // namespace vog

#endif
