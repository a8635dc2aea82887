#!/usr/bin/env bash
# Decoding speed of one profile into one layout on one thread beside
# libjpeg-turbo's tjbench decompressing the same photograph (quality 95,
# 4:2:2), in alternating rounds pinned to one processor, so that both see the
# same state of the machine. Printed per round: both frame times in ms and
# the pixel-rate ratio of the decoder to tjbench; at the end, the median.
#
# usage: bench/side_by_side_decode.sh --picture PPM --jpeg JPG
#                                     [--case NAME] [--rounds R] [--cpu C]
#   --picture  the photograph the decoder's frame is coded from (1920x1080 P6 PPM)
#   --jpeg     the same photograph as a quality-95 4:2:2 JPEG for tjbench
#   --case     the benchmark case (default BM_DecodeFrame/1235photo/yuv2+8)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=5
cpu=0
bench="$here/build/release/bench/vog_bench"
picture=""
jpeg=""
name="BM_DecodeFrame/1235photo/yuv2+8"

while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; }
    case "$1" in
        --rounds) rounds="$2" ;;
        --cpu) cpu="$2" ;;
        --bench) bench="$2" ;;
        --picture) picture="$2" ;;
        --jpeg) jpeg="$2" ;;
        --case) name="$2" ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
    shift 2
done
command -v tjbench >/dev/null || { echo "tjbench not found (Debian: libjpeg-turbo-progs)" >&2; exit 2; }
[ -x "$bench" ] || { echo "no benchmark program at $bench: build the release preset first" >&2; exit 2; }
[ -r "$picture" ] && [ -r "$jpeg" ] || { echo "give --picture PPM and --jpeg JPG" >&2; exit 2; }

# tjbench's decompression frame time in ms.
tj_ms() {
    taskset -c "$cpu" tjbench "$jpeg" -benchtime 1 |
        awk '/Decompress/ && /Frame rate/ { printf "%.3f", 1000 / $5; exit }'
}
# The decoder's mean frame time in ms on one thread.
dec_ms() {
    taskset -c "$cpu" "$bench" --picture="$picture" --benchmark_filter="^${name//+/\\+}/1/" \
        --benchmark_min_time=1 2>/dev/null | awk -v n="$name" 'index($1, n) == 1 { print $2; exit }'
}

ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
printf '%-6s %10s %10s %8s\n' round tjbench decoder ratio
for r in $(seq "$rounds"); do
    tj=$(tj_ms)
    d=$(dec_ms)
    [ -n "$tj" ] && [ -n "$d" ] || { echo "round $r: a run gave no figure" >&2; exit 1; }
    awk -v r="$r" -v tj="$tj" -v d="$d" 'BEGIN { printf "%-6s %10.2f %10.2f %7.2fx\n", r, tj, d, tj / d }'
    awk -v tj="$tj" -v d="$d" 'BEGIN { print tj / d }' >> "$ratios"
done
sort -g "$ratios" | awk '{ v[NR] = $1 } END { printf "median: %.2fx tjbench\n", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
