#!/usr/bin/env bash
# One-thread decoding speed beside libjpeg-turbo's tjbench decompression
# (quality 95, 4:4:4) of the same photograph, measured in alternating rounds
# so that both see the same state of the machine.
#
# Per round, all pinned to one processor: tjbench, then our decoder on the
# photograph coded as 1270 (RGB-coded 4:4:4) into 8-bit ARGB and into 12.4
# RGB, and coded as 1238 (4:2:2) into 8-bit 4:2:2 for reference. Printed:
# Mpixel/s of each and its ratio to tjbench; at the end, the median of each
# ratio beside the targets (1270 into ARGB 1.2x, into 12.4 RGB 1.0x).
#
# usage: bench/side_by_side_decode.sh --picture PATH [--rounds R] [--cpu C]
#                                     [--bench PATH]
#   --picture  the photograph both sides decode: a 1920x1080 P6 PPM with
#              maximum value 255 (none is part of the project)
#   --cpu      processor for the runs (default: the one where a short
#              tjbench run is fastest; processors that share a core with a
#              busy neighbour run at a fraction of their speed)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=5
cpu=""
bench="$here/build/release/bench/vog_bench"
picture=""

while [ $# -gt 0 ]; do
    case "$1" in
        --rounds | --cpu | --bench | --picture)
            [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; } ;;
    esac
    case "$1" in
        --rounds) rounds="$2"; shift 2 ;;
        --cpu) cpu="$2"; shift 2 ;;
        --bench) bench="$2"; shift 2 ;;
        --picture) picture="$2"; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

command -v tjbench >/dev/null || { echo "tjbench not found (Debian: libjpeg-turbo-progs)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset not found (Debian: util-linux)" >&2; exit 2; }
[ -x "$bench" ] || { echo "no benchmark program at $bench: build the release preset first" >&2; exit 2; }
[ -n "$picture" ] || { echo "give the photograph with --picture PATH (1920x1080 P6 PPM, maximum 255)" >&2; exit 2; }
[ -r "$picture" ] || { echo "cannot read the picture $picture" >&2; exit 2; }
case "$rounds" in '' | *[!0-9]*) echo "--rounds takes a number" >&2; exit 2 ;; esac

# tjbench's decompression rate in Mpixel/s, on processor $1 for $2 seconds.
tj_rate() {
    taskset -c "$1" tjbench "$picture" 95 -subsamp 444 -benchtime "$2" |
        awk '/^Decompress/ && /Frame rate/ { printf "%.1f", $5 * 1920 * 1080 / 1e6 }'
}

# Mpixel/s of our one-thread decodes on processor $1, as
# "1270-ARGB 1270-12.4 1238-4:2:2".
decode_rates() {
    taskset -c "$1" "$bench" --picture="$picture" \
        --benchmark_filter='BM_DecodeFrame/(1270photo/(argb8|argb12)|1238photo/uyvy8)/1/' \
        --benchmark_min_time=1 2>/dev/null |
        awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^Mpixel\/s=/) { v = $i; sub(/^Mpixel\/s=/, "", v); sub(/\/s$/, "", v) } }
             /1270photo\/argb8\// { a = v } /1270photo\/argb12\// { b = v } /1238photo\/uyvy8\// { c = v }
             END { print a, b, c }'
}

if [ -z "$cpu" ]; then
    best=""
    for c in $(seq 0 $(($(nproc) - 1))); do
        t=$(tj_rate "$c" 0.3)
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t > b) }'; then best="$t"; cpu="$c"; fi
    done
    echo "runs on processor $cpu (tjbench probe ${best} Mpixel/s)"
fi
# The list is taken whole first: grep -q would close the pipe early. The
# benchmark program checks the picture here and stops, with its message,
# when it cannot use it.
if ! listed=$("$bench" --picture="$picture" --benchmark_list_tests); then
    echo "the benchmark program cannot run on $picture" >&2
    exit 2
fi
for name in BM_DecodeFrame/1270photo/argb8/1/ BM_DecodeFrame/1270photo/argb12/1/ BM_DecodeFrame/1238photo/uyvy8/1/; do
    grep -q "$name" <<< "$listed" || { echo "the benchmark program has no $name run" >&2; exit 2; }
done

echo "host load: $(uptime | sed 's/.*load average: //')"
ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
printf '%-6s %9s %17s %17s %17s\n' round tjbench "1270 ARGB" "1270 12.4 RGB" "1238 4:2:2"
for r in $(seq "$rounds"); do
    tj=$(tj_rate "$cpu" 1)
    read -r argb rgb12 yuv < <(decode_rates "$cpu")
    for v in "$tj" "$argb" "$rgb12" "$yuv"; do
        [ -n "$v" ] || { echo "round $r: a run gave no figure" >&2; exit 1; }
    done
    awk -v r="$r" -v tj="$tj" -v a="$argb" -v b="$rgb12" -v c="$yuv" 'BEGIN {
        printf "%-6s %9.1f %9.1f %6.2fx %9.1f %6.2fx %9.1f %6.2fx\n", r, tj, a, a / tj, b, b / tj, c, c / tj
    }'
    awk -v tj="$tj" -v a="$argb" -v b="$rgb12" -v c="$yuv" 'BEGIN { print a / tj, b / tj, c / tj }' >> "$ratios"
done

# Median of column $1 of the ratios.
median() { cut -d' ' -f"$1" "$ratios" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "medians (Mpixel/s ratio to tjbench): 1270 ARGB $(median 1)x (target 1.2x)," \
     "1270 12.4 RGB $(median 2)x (target 1.0x), 1238 4:2:2 $(median 3)x"
echo "host load: $(uptime | sed 's/.*load average: //')"
