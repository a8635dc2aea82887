#!/usr/bin/env python3
"""Design tool for the variable-length code sets and weight matrices.

Prints the whole of src/sdk/tables/CodeTableData.cpp on standard output after
checking every design rule; exits with status 1 (printing nothing) when a
rule fails.

    python3 tools/gen_code_tables.py > src/sdk/tables/CodeTableData.cpp

How the AC code sets are made: each set has a small probability model of
its symbols (end of block, levels 1-64 with and without a following run,
escaped levels) and of its runs. The symbols are put in order of falling
probability, with the fixed codes of a set first. A dynamic programme then
picks non-decreasing code lengths along that order which minimise the
expected code length while filling the three decode-table regions exactly
(codes of up to 8 bits fill table-1 indexes 0..limit1, 9-12 bits fill the
12-bit prefixes up to limit2, 13-16 bits the rest). Canonical codes are then
assigned in the same order, which reproduces the fixed codes and places every
code in its region. Run codes are made the same way within one 10-bit region.

The weight matrices are a smooth frequency ramp whose height follows the
compression ratio of the profile; the 1235 luma matrix is laid out by hand
around its fixed rows.

Standard library only; not run by the build.
"""

import math
import sys

# --------------------------------------------------------------------------
# Code sets
# --------------------------------------------------------------------------

MAX_LEN = 16
RUN_MAX_LEN = 10
NUM_RUNS = 62

# Symbols: ('eob', 0), ('lvl', i) with i = level index 1..128, ('run', i)
# for the with-run form of level index i.

# name, sample bit depth of its profiles (for reference: the escape width is
# depth - 4), table-1 limit, table-2 limit, run model key, level model.
# Level model: eob = end-of-block probability, rho = share of levels that
# carry a run, (a, b) shape m^-a * exp(-b (m - 1)) of the plain levels and
# (ar, br) of the with-run levels. Lower ratios and 10-bit samples leave
# larger levels, so their models fall off more slowly.
AC_SETS = [
    dict(name='A', depth=10, limit1=245, limit2=4069, runs='A',
         eob=0.13, rho=0.46, a=1.20, b=0.040, ar=1.25, br=0.040),
    dict(name='B', depth=8, limit1=248, limit2=4073, runs='B',
         eob=0.17, rho=0.48, a=1.50, b=0.080, ar=1.55, br=0.080),
    dict(name='C', depth=8, limit1=245, limit2=4069, runs='C',
         eob=0.12, rho=0.44, a=1.10, b=0.035, ar=1.15, br=0.035),
    dict(name='D', depth=8, limit1=247, limit2=4071, runs='DEF',
         eob=0.15, rho=0.47, a=1.35, b=0.060, ar=1.40, br=0.060),
    dict(name='E', depth=8, limit1=245, limit2=4066, runs='DEF',
         eob=0.11, rho=0.43, a=1.00, b=0.030, ar=1.05, br=0.030),
    dict(name='F', depth=10, limit1=245, limit2=4067, runs='DEF',
         eob=0.13, rho=0.45, a=0.95, b=0.025, ar=1.00, br=0.025),
    dict(name='G', depth=10, limit1=247, limit2=4072, runs='G',
         eob=0.16, rho=0.49, a=1.45, b=0.070, ar=1.50, br=0.070),
]

# Run models: r^-a * exp(-b (r - 1)) for runs 1..62.
RUN_MODELS = {
    'A': dict(a=1.6, b=0.05),
    'B': dict(a=1.9, b=0.08),
    'C': dict(a=1.5, b=0.04),
    'DEF': dict(a=1.7, b=0.06),
    'G': dict(a=2.0, b=0.09),
}

# Codes fixed in advance, in canonical order (bit strings).
GIVEN_LEVEL_CODES = {
    'A': [(('lvl', 1), '00'), (('run', 1), '01'), (('lvl', 2), '100'),
          (('lvl', 3), '1010'), (('eob', 0), '1011'), (('lvl', 4), '11000')],
    'B': [(('lvl', 1), '00'), (('run', 1), '01'), (('lvl', 2), '100'),
          (('eob', 0), '101'), (('lvl', 3), '1100')],
}
GIVEN_RUN_CODES = {
    'A': [(1, '0'), (2, '100'), (3, '1010'), (4, '1011')],
}

# The limits every set must carry.
EXPECTED_LIMITS = {'A': (245, 4069), 'B': (248, 4073), 'C': (245, 4069),
                   'D': (247, 4071), 'E': (245, 4066), 'F': (245, 4067),
                   'G': (247, 4072)}

# Largest length gap allowed between the with-run and plain forms of a level.
WITH_RUN_GAP = 2
EOB_MAX_LEN = 4


def optimal_lengths(weights, fixed, regions):
    """Non-decreasing lengths along `weights` minimising sum(w * len).

    `regions` is a list of (shortest, longest, budget): consecutive blocks of
    symbols take lengths within [shortest, longest] and their Kraft sum, in
    units of 2^-longest, must equal budget exactly. `fixed` maps a symbol
    position to a required length. Returns the lengths or None.
    """
    n = len(weights)
    last = len(regions) - 1

    def normalise(state):
        r, ln, used = state
        if used == regions[r][2] and r < last:
            return (r + 1, regions[r + 1][0], 0)
        return state

    frontier = {normalise((0, regions[0][0], 0)): (0.0, None)}
    history = []
    for i in range(n):
        nxt = {}
        for state, (cost, _) in frontier.items():
            r, ln, used = state
            lo, hi, budget = regions[r]
            for length in range(max(ln, lo), hi + 1):
                if i in fixed and fixed[i] != length:
                    continue
                used2 = used + (1 << (hi - length))
                if used2 > budget:
                    continue
                st = normalise((r, length, used2))
                c = cost + weights[i] * length
                if st not in nxt or c < nxt[st][0]:
                    nxt[st] = (c, (state, length))
        history.append(nxt)
        frontier = nxt
    final = [s for s in frontier if s[0] == last and s[2] == regions[last][2]]
    if not final:
        return None
    state = min(final, key=lambda s: frontier[s][0])
    lengths = []
    for i in range(n - 1, -1, -1):
        prev, length = history[i][state][1]
        lengths.append(length)
        state = prev
    return lengths[::-1]


def canonical(lengths):
    """Canonical codes (bit strings) for non-decreasing lengths."""
    codes = []
    code, prev = -1, 0
    for length in lengths:
        code = (code + 1) << (length - prev)
        prev = length
        codes.append(format(code, '0%db' % length))
    return codes


def level_weights(m):
    """Model probability of every symbol of a set."""
    plain = [i ** -m['a'] * math.exp(-m['b'] * (i - 1)) for i in range(1, 65)]
    run = [i ** -m['ar'] * math.exp(-m['br'] * (i - 1)) for i in range(1, 65)]
    plain_share = (1 - m['eob']) * (1 - m['rho']) / sum(plain)
    run_share = (1 - m['eob']) * m['rho'] / sum(run)
    w = {('eob', 0): m['eob']}
    for i in range(1, 65):
        w[('lvl', i)] = plain[i - 1] * plain_share
        w[('run', i)] = run[i - 1] * run_share
    # Escaped levels are rarer than any plain one and fall off with index.
    floor = min(w[('lvl', 64)], w[('run', 64)]) * 0.1
    for k in range(1, 65):
        w[('lvl', 64 + k)] = floor * 0.97 ** k
        w[('run', 64 + k)] = floor * 0.96 ** k
    return w


def symbol_order(weights, given):
    """Fixed codes first, the rest by falling weight (ties: class, index)."""
    head = [s for s, _ in given]
    rank = {'eob': 0, 'lvl': 1, 'run': 2}
    rest = sorted((s for s in weights if s not in head),
                  key=lambda s: (-weights[s], rank[s[0]], s[1]))
    return head + rest


def design_level_codes(plan):
    weights = level_weights(plan)
    given = GIVEN_LEVEL_CODES.get(plan['name'], [])
    order = symbol_order(weights, given)
    fixed = {i: len(code) for i, (_, code) in enumerate(given)}
    l1, l2 = plan['limit1'], plan['limit2']
    regions = [(1, 8, l1 + 1), (9, 12, l2 + 1 - (l1 + 1) * 16),
               (13, 16, (4095 - l2) * 16)]
    lengths = optimal_lengths([weights[s] for s in order], fixed, regions)
    if lengths is None:
        raise SystemExit('set %s: no lengths fill the regions' % plan['name'])
    return dict(zip(order, canonical(lengths)))


def design_run_codes(key):
    m = RUN_MODELS[key]
    weights = [r ** -m['a'] * math.exp(-m['b'] * (r - 1))
               for r in range(1, NUM_RUNS + 1)]
    fixed = {r - 1: len(c) for r, c in GIVEN_RUN_CODES.get(key, [])}
    lengths = optimal_lengths(weights, fixed, [(1, RUN_MAX_LEN, 1 << RUN_MAX_LEN)])
    if lengths is None:
        raise SystemExit('run set %s: no lengths found' % key)
    return dict(zip(range(1, NUM_RUNS + 1), canonical(lengths)))


# 8-bit and 10-bit DC code sets by DC size; None = absent. Fixed data.
DC_SETS = {
    10: dict(index_bits=7, codes=['1010', '111110', '1011', '1100', '1101',
                                  '000', '001', '010', '011', '100', '1110',
                                  '11110', '1111110', '1111111']),
    8: dict(index_bits=6, codes=['000', '1100', '1101', '001', '010', '011',
                                 '100', '101', '1110', '11110', '111110',
                                 '111111', None, None]),
}


# --------------------------------------------------------------------------
# Weight matrices
# --------------------------------------------------------------------------

# Natural order, row u = vertical frequency. Laid out by hand: the first and
# last rows and the low-frequency corner are fixed, the rest rises smoothly
# between them.
LUMA_1235 = [
    32, 32, 32, 32, 33, 35, 38, 39,
    32, 33, 32, 33, 34, 36, 39, 41,
    32, 32, 33, 34, 35, 38, 41, 44,
    31, 32, 33, 34, 37, 40, 44, 48,
    34, 34, 35, 36, 39, 43, 47, 51,
    36, 36, 37, 38, 41, 45, 50, 55,
    38, 39, 39, 41, 45, 49, 54, 56,
    41, 42, 41, 44, 50, 53, 60, 60,
]

# Ratio of each group (that of the ID naming it) and the ramp heights of its
# luma and chroma matrices; None = the 1235 luma matrix. Interlaced groups
# rise more gently with vertical frequency (field pictures keep more
# vertical detail).
WEIGHT_GROUPS = [
    # name, ratio, interlaced, luma height, chroma height, member IDs
    (1235, 5.65, False, None, 50, [1235, 1271]),
    (1256, 5.65, False, None, 49, [1256]),
    (1270, 4.00, False, None, 38, [1270]),
    (1236, 5.65, False, 27, 52, [1236, 1241, 1257]),
    (1237, 6.84, False, 44, 70, [1237, 1253, 1259, 1273, 1274]),
    (1238, 4.52, False, 18, 44, [1238, 1272]),
    (1240, 4.52, True, 19, 45, [1240, 1243]),
    (1242, 6.84, True, 46, 72, [1242, 1254]),
    (1244, 6.84, True, 45, 71, [1244, 1260]),
    (1252, 6.10, False, 34, 60, [1252, 1258]),
    (1251, 4.02, False, 14, 40, [1251]),
    (1250, 5.02, False, 22, 47, [1250]),
    (1239, 6.84, True, 48, 74, [1239, 32768, 32769, 32770, 36864]),
    (1233, 8.55, True, 80, 102, [1233, 32771, 32772, 32773]),
]
RAMP_POWER = 1.8
WEIGHT_MIN, WEIGHT_MAX = 31, 134


def ramp(height, interlaced):
    kv, kh = (0.8, 1.0) if interlaced else (1.0, 1.0)
    out = []
    for u in range(8):
        for v in range(8):
            g = ((kv * u + kh * v) / (7 * (kv + kh))) ** RAMP_POWER
            out.append(int(math.floor(32 + height * g + 0.5)))
    return out


def design_weights():
    groups = []
    for name, ratio, interlaced, lh, ch, members in WEIGHT_GROUPS:
        luma = list(LUMA_1235) if lh is None else ramp(lh, interlaced)
        groups.append(dict(name=name, ratio=ratio, members=members,
                           own_luma=lh is not None,
                           luma=luma, chroma=ramp(ch, interlaced)))
    return groups


def zigzag_positions():
    """Zig-zag scan: list of natural indexes in scan order."""
    order = []
    for d in range(15):
        cells = [(u, d - u) for u in range(8) if 0 <= d - u < 8]
        if d % 2 == 0:
            cells.reverse()  # even diagonals run from bottom-left up
        order.extend(8 * u + v for u, v in cells)
    return order


# --------------------------------------------------------------------------
# Checks
# --------------------------------------------------------------------------

class Checker:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)


def kraft_units(codes, max_len):
    return sum(1 << (max_len - len(c)) for c in codes)


def prefix_free(codes):
    ordered = sorted(codes)
    return all(not b.startswith(a) for a, b in zip(ordered, ordered[1:]))


def prefix_range(code, width):
    """First and last width-bit value that `code` prefixes (len <= width)."""
    first = int(code, 2) << (width - len(code))
    return first, first + (1 << (width - len(code))) - 1


def non_decreasing(values):
    return all(a <= b for a, b in zip(values, values[1:]))


def check_level_codes(ck, plan, codes):
    name, l1, l2 = plan['name'], plan['limit1'], plan['limit2']
    tag = 'set %s: ' % name
    ck.expect((l1, l2) == EXPECTED_LIMITS[name], tag + 'limits')
    all_codes = list(codes.values())
    ck.expect(len(all_codes) == 257, tag + '257 codes')
    ck.expect(all(1 <= len(c) <= MAX_LEN for c in all_codes), tag + 'lengths 1..16')
    ck.expect(kraft_units(all_codes, MAX_LEN) == 1 << MAX_LEN, tag + 'Kraft sum 1')
    ck.expect(prefix_free(all_codes), tag + 'prefix-free')
    for sym, code in GIVEN_LEVEL_CODES.get(name, []):
        ck.expect(codes[sym] == code, tag + 'given code %s' % (sym,))

    # Each code lies wholly in the region its length belongs to, and the
    # regions are filled exactly.
    filled = [0, 0, 0]
    for code in all_codes:
        if len(code) <= 8:
            first, last = prefix_range(code, 8)
            ck.expect(last <= l1, tag + 'table-1 code above the limit')
            filled[0] += last - first + 1
        elif len(code) <= 12:
            first, last = prefix_range(code, 12)
            ck.expect(first >= (l1 + 1) * 16 and last <= l2,
                      tag + 'table-2 code outside its prefixes')
            filled[1] += last - first + 1
        else:
            first, last = prefix_range(code, 16)
            ck.expect(first >= (l2 + 1) * 16 and code.startswith('1' * 7),
                      tag + 'table-3 code outside its prefixes')
            filled[2] += last - first + 1
    ck.expect(filled == [l1 + 1, l2 + 1 - (l1 + 1) * 16, (4095 - l2) * 16],
              tag + 'regions filled exactly')
    if name == 'A':
        ck.expect(prefix_range(codes[('eob', 0)], 8) == (176, 191),
                  tag + 'end of block at table-1 indexes 176..191')

    plain = [len(codes[('lvl', i)]) for i in range(1, 129)]
    run = [len(codes[('run', i)]) for i in range(1, 129)]
    ck.expect(non_decreasing(plain), tag + 'plain lengths rise with level')
    ck.expect(non_decreasing(run), tag + 'with-run lengths rise with level')
    ck.expect(min(plain[64:] + run[64:]) >= 13, tag + 'escaped codes long')
    ck.expect(all(abs(run[i] - plain[i]) <= WITH_RUN_GAP for i in range(64)),
              tag + 'with-run form about as cheap as the plain one')
    ck.expect(len(codes[('eob', 0)]) <= EOB_MAX_LEN, tag + 'end of block short')


def check_run_codes(ck, key, runs):
    tag = 'runs %s: ' % key
    codes = [runs[r] for r in range(1, NUM_RUNS + 1)]
    ck.expect(all(1 <= len(c) <= RUN_MAX_LEN for c in codes), tag + 'lengths 1..10')
    ck.expect(kraft_units(codes, RUN_MAX_LEN) == 1 << RUN_MAX_LEN, tag + 'Kraft sum 1')
    ck.expect(prefix_free(codes), tag + 'prefix-free')
    ck.expect(non_decreasing([len(c) for c in codes]), tag + 'lengths rise with run')
    for r, code in GIVEN_RUN_CODES.get(key, []):
        ck.expect(runs[r] == code, tag + 'given run %d' % r)


def check_dc(ck):
    for depth, dc in DC_SETS.items():
        codes = [c for c in dc['codes'] if c]
        tag = 'DC %d: ' % depth
        ck.expect(all(len(c) <= dc['index_bits'] for c in codes), tag + 'fits the index')
        ck.expect(kraft_units(codes, dc['index_bits']) == 1 << dc['index_bits'],
                  tag + 'Kraft sum 1')
        ck.expect(prefix_free(codes), tag + 'prefix-free')


def band_means(m):
    bands = [[], [], []]
    for u in range(8):
        for v in range(8):
            bands[min((u + v) // 5, 2)].append(m[8 * u + v])
    return [sum(b) / len(b) for b in bands]


def check_weights(ck, groups):
    zz = zigzag_positions()
    by_name = {g['name']: g for g in groups}
    m1235 = by_name[1235]['luma']
    ck.expect(m1235[:8] == [32, 32, 32, 32, 33, 35, 38, 39], '1235 luma first row')
    ck.expect(m1235[56:] == [41, 42, 41, 44, 50, 53, 60, 60], '1235 luma last row')
    ck.expect([m1235[i] for i in zz[:10]] == [32, 32, 32, 32, 33, 32, 32, 32, 32, 31],
              '1235 luma zig-zag start')
    ck.expect([m1235[i] for i in zz[-4:]] == [55, 56, 60, 60], '1235 luma zig-zag end')
    for g in groups:
        if not g['own_luma']:
            ck.expect(g['luma'] == m1235, '%d takes the 1235 luma' % g['name'])
        for kind in ('luma', 'chroma'):
            m = g[kind]
            tag = '%d %s: ' % (g['name'], kind)
            ck.expect(all(WEIGHT_MIN <= w <= WEIGHT_MAX for w in m), tag + 'range')
            ck.expect(m[0] == 32, tag + 'DC weight 32')
            # Rising with frequency: no step right or down falls by more
            # than 1, and the low, middle and high bands rise in turn.
            for u in range(8):
                for v in range(8):
                    if v < 7:
                        ck.expect(m[8 * u + v + 1] >= m[8 * u + v] - 1, tag + 'row rises')
                    if u < 7:
                        ck.expect(m[8 * u + v + 8] >= m[8 * u + v] - 1, tag + 'column rises')
            b = band_means(m)
            ck.expect(b[0] < b[1] < b[2], tag + 'bands rise')
        ck.expect(sum(g['chroma']) > sum(g['luma']), '%d chroma steeper' % g['name'])
    # Steeper for a higher ratio. Luma is compared among the groups that
    # own theirs; 1256 and 1270 borrow the 1235 one.
    for kind in ('luma', 'chroma'):
        pool = [g for g in groups if kind == 'chroma' or g['own_luma'] or g['name'] == 1235]
        for a in pool:
            for b in pool:
                if a['ratio'] < b['ratio']:
                    ck.expect(sum(a[kind]) < sum(b[kind]),
                              '%s of %d steeper than %d' % (kind, b['name'], a['name']))
    members = sorted(i for g in groups for i in g['members'])
    ck.expect(len(members) == len(set(members)), 'weight group members unique')


def check_all(level_sets, run_sets, groups):
    ck = Checker()
    for plan in AC_SETS:
        check_level_codes(ck, plan, level_sets[plan['name']])
    for key, runs in run_sets.items():
        check_run_codes(ck, key, runs)
    names = [s['name'] for s in AC_SETS]
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            ck.expect(level_sets[a] != level_sets[b], 'sets %s and %s differ' % (a, b))
    check_dc(ck)
    check_weights(ck, groups)
    return ck.failures


# --------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------

HEADER = '''\
// Code sets and weight matrices of the compression profiles.
//
// Generated by tools/gen_code_tables.py, which also checks the design rules
// (complete prefix-free codes, decode-table regions, lengths rising with
// level and run, weights rising with frequency and ratio). Change the
// generator's models and regenerate rather than editing values here. A set
// made elsewhere can replace an entry as it stands (bit strings per code);
// the unit tests hold it to the same rules.
//
// How they were made: each AC set orders its symbols by a simple model of
// level and run statistics (smaller levels and runs likelier, the with-run
// form about as likely as the plain one, escaped levels rare) and takes the
// code lengths of least expected cost that fill the three decode-table
// regions exactly, then canonical codes in that order. The weights are a
// frequency ramp whose height grows with the profile's compression ratio,
// chroma a little steeper than luma.
#include "sdk/tables/CodeTables.h"

namespace vog {
namespace {

// Codes are written as bit strings, first bit first.
constexpr uint32_t Bits(const char* bits, uint32_t* length)
{
    uint32_t code = 0;
    *length = 0;
    for (; bits[*length] != '\\0'; ++*length) code = (code << 1) | (bits[*length] == '1' ? 1u : 0u);
    return code;
}

// Level code: length in bits 0-7, code above.
constexpr uint32_t Lv(const char* bits)
{
    uint32_t length = 0;
    const uint32_t code = Bits(bits, &length);
    return (code << 8) | length;
}

// Run code: length in bits 0-3, code in bits 4-15.
constexpr uint16_t Rn(const char* bits)
{
    uint32_t length = 0;
    const uint32_t code = Bits(bits, &length);
    return static_cast<uint16_t>((code << 4) | length);
}

// DC code: length in the low byte, code in the high byte.
constexpr uint16_t Dc(const char* bits)
{
    uint32_t length = 0;
    const uint32_t code = Bits(bits, &length);
    return static_cast<uint16_t>((code << 8) | length);
}
'''

FOOTER = '''
}  // namespace

const AcCodeSet* GetAcCodeSet(char name)
{
    for (const AcCodeSet& set : kAcCodeSets) {
        if (set.name == name) return &set;
    }
    return nullptr;
}

const DcCodeSet* GetDcCodeSet(int bitDepth)
{
    if (bitDepth == 8) return &kDcCodeSet8;
    if (bitDepth == 10) return &kDcCodeSet10;
    return nullptr;
}

const WeightMatrices* GetWeightMatrices(uint32_t compressionID)
{
    for (const WeightMember& member : kWeightMembers) {
        if (member.id != compressionID) continue;
        for (const WeightGroup& group : kWeightGroups) {
            if (group.name == member.group) return &group.matrices;
        }
    }
    return nullptr;
}

}  // namespace vog
'''


def emit_code_list(out, calls, first_index, per_line, indent):
    for k in range(0, len(calls), per_line):
        chunk = calls[k:k + per_line]
        lo = first_index + k
        hi = lo + len(chunk) - 1
        out.append('%s%s,  // %d-%d' % (indent, ', '.join(chunk), lo, hi))


def emit_ac_set(out, plan, codes, runs):
    ind = '     '
    name = plan['name']
    out.append("    {'%s', %d, %d," % (name, plan['limit1'], plan['limit2']))
    out.append('     // End of block, levels 1-64, escaped levels 65-128.')
    out.append('     {Lv("%s"),  // 0' % codes[('eob', 0)])
    emit_code_list(out, ['Lv("%s")' % codes[('lvl', i)] for i in range(1, 129)], 1, 4, ind + ' ')
    out[-1] = out[-1].replace(',  //', '},  //', 1)
    out.append('     // Levels 1-64 and escaped levels 65-128 followed by a run.')
    lines = []
    emit_code_list(lines, ['Lv("%s")' % codes[('run', i)] for i in range(1, 129)], 1, 4, ind + ' ')
    lines[0] = ind + '{' + lines[0][len(ind) + 1:]
    lines[-1] = lines[-1].replace(',  //', '},  //', 1)
    out.extend(lines)
    out.append('     // Runs 0-62.')
    lines = []
    emit_code_list(lines, ['0'] + ['Rn("%s")' % runs[r] for r in range(1, NUM_RUNS + 1)], 0, 6, ind + ' ')
    lines[0] = ind + '{' + lines[0][len(ind) + 1:]
    lines[-1] = lines[-1].replace(',  //', '}},  //', 1)
    out.extend(lines)


def emit_matrix(out, m, indent, closing):
    for row in range(8):
        vals = ', '.join('%3d' % w for w in m[8 * row:8 * row + 8])
        lead = '{' if row == 0 else ' '
        tail = closing if row == 7 else ','
        out.append('%s%s%s%s' % (indent, lead, vals, tail))


def emit(level_sets, run_sets, groups):
    out = [HEADER]
    out.append('constexpr AcCodeSet kAcCodeSets[] = {')
    for plan in AC_SETS:
        out.append('    // Set %s: %s' % (plan['name'], describe_set(level_sets[plan['name']],
                                                              run_sets[plan['runs']])))
        emit_ac_set(out, plan, level_sets[plan['name']], run_sets[plan['runs']])
    out.append('};')
    out.append('')
    for depth in (10, 8):
        dc = DC_SETS[depth]
        calls = ['Dc("%s")' % c if c else '0' for c in dc['codes']]
        out.append('// DC codes by DC size 0-13 (%d-bit samples).' % depth)
        out.append('constexpr DcCodeSet kDcCodeSet%d = {' % depth)
        out.append('    %d,' % dc['index_bits'])
        out.append('    {%s,' % ', '.join(calls[:7]))
        out.append('     %s}};' % ', '.join(calls[7:]))
        out.append('')
    out.append('struct WeightGroup {')
    out.append('    uint32_t name;')
    out.append('    WeightMatrices matrices;')
    out.append('};')
    out.append('')
    out.append('// Luma then chroma, natural order, one matrix row per line.')
    out.append('constexpr WeightGroup kWeightGroups[] = {')
    for g in groups:
        out.append('    {%d,' % g['name'])
        out.append('     {')
        emit_matrix(out, g['luma'], '      ', '},')
        emit_matrix(out, g['chroma'], '      ', '}}},')
    out.append('};')
    out.append('')
    out.append('struct WeightMember {')
    out.append('    uint32_t id;')
    out.append('    uint32_t group;')
    out.append('};')
    out.append('')
    out.append('constexpr WeightMember kWeightMembers[] = {')
    pairs = ['{%d, %d}' % (i, g['name']) for g in groups for i in g['members']]
    for k in range(0, len(pairs), 6):
        out.append('    ' + ', '.join(pairs[k:k + 6]) + ',')
    out.append('};')
    out.append(FOOTER)
    return '\n'.join(out)


def describe_set(codes, runs):
    """Length histogram summary for the set's comment."""
    def hist(lengths):
        counts = {}
        for n in lengths:
            counts[n] = counts.get(n, 0) + 1
        return ' '.join('%dx%d' % (counts[n], n) for n in sorted(counts))
    plain = [len(codes[('lvl', i)]) for i in range(1, 65)]
    run = [len(codes[('run', i)]) for i in range(1, 65)]
    return 'EOB %d bits; levels 1-4 %s; with run %s; runs 1-4 %s' % (
        len(codes[('eob', 0)]), '/'.join(map(str, plain[:4])), '/'.join(map(str, run[:4])),
        '/'.join(str(len(runs[r])) for r in range(1, 5)))


def main():
    level_sets = {s['name']: design_level_codes(s) for s in AC_SETS}
    run_sets = {key: design_run_codes(key) for key in RUN_MODELS}
    groups = design_weights()
    failures = check_all(level_sets, run_sets, groups)
    if failures:
        for f in failures:
            print('FAILED: ' + f, file=sys.stderr)
        return 1
    sys.stdout.write(emit(level_sets, run_sets, groups))
    return 0


if __name__ == '__main__':
    sys.exit(main())
