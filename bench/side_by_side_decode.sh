#!/usr/bin/env bash
# One-thread decoding speed beside libjpeg-turbo's tjbench decompression of
# the same photograph, measured in alternating rounds so that both see the
# same state of the machine.
#
# Per round, all pinned to one processor: tjbench at quality 95 in 4:4:4 and
# in 4:2:2, then our decoder on the photograph coded as 1270 (RGB-coded
# 4:4:4) into 8-bit ARGB and into 12.4 RGB, set against tjbench 4:4:4; coded
# as 1238 into 8-bit 4:2:2 and 8-bit ARGB, and as 1235 into 10.6 4:2:2 and
# the split 10-bit layout, set against tjbench 4:2:2. Printed: Mpixel/s of
# each and its ratio; at the end, the median of each ratio beside its target.
#
# usage: bench/side_by_side_decode.sh --picture PATH [--rounds R] [--cpu C]
#                                     [--bench PATH]
#   --picture  the photograph both sides decode: a 1920x1080 P6 PPM with
#              maximum value 255 (none is part of the project); tjbench
#              writes its files beside a link to it in a scratch folder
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

# tjbench writes the coded and decoded pictures beside its input: give it a
# link in a scratch folder, never the caller's folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$(realpath "$picture")" "$scratch/picture.ppm"

# tjbench's decompression rate in Mpixel/s, on processor $1 for $2 seconds,
# with subsampling $3.
tj_rate() {
    taskset -c "$1" tjbench "$scratch/picture.ppm" 95 -subsamp "${3:-444}" -benchtime "$2" |
        awk '/^Decompress/ && /Frame rate/ { printf "%.1f", $5 * 1920 * 1080 / 1e6 }'
}

# Our one-thread decodes, in the order of `roads`.
roads=(1270photo/argb8 1270photo/argb12 1238photo/uyvy8 1238photo/argb8 1235photo/yuv16 '1235photo/yuv2+8')
labels=("1270 ARGB" "1270 12.4" "1238 4:2:2" "1238 ARGB" "1235 10.6" "1235 2+8")
against=(444 444 422 422 422 422)
targets=(1.2 1.0 - 1.3 1.2 1.3)

# Mpixel/s of our one-thread decodes on processor $1, in the order of roads.
decode_rates() {
    taskset -c "$1" "$bench" --picture="$picture" \
        --benchmark_filter='BM_DecodeFrame/(1270photo/(argb8|argb12)|1238photo/(uyvy8|argb8)|1235photo/(yuv16|yuv2\+8))/1/' \
        --benchmark_min_time=1 2>/dev/null |
        awk -v names="${roads[*]}" '
             BEGIN { n = split(names, want, " ") }
             { for (i = 1; i <= NF; ++i) if ($i ~ /^Mpixel\/s=/) { v = $i; sub(/^Mpixel\/s=/, "", v); sub(/\/s$/, "", v) }
               for (j = 1; j <= n; ++j) if (index($1, "BM_DecodeFrame/" want[j] "/1/") == 1) got[j] = v }
             END { for (j = 1; j <= n; ++j) printf "%s%s", (j > 1 ? " " : ""), got[j]; print "" }'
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
for road in "${roads[@]}"; do
    grep -qF "BM_DecodeFrame/$road/1/" <<< "$listed" || { echo "the benchmark program has no $road run" >&2; exit 2; }
done

echo "host load: $(uptime | sed 's/.*load average: //')"
ratios="$scratch/ratios"
printf '%-6s %8s %8s' round tj444 tj422
for l in "${labels[@]}"; do printf ' %17s' "$l"; done
echo
for r in $(seq "$rounds"); do
    tj444=$(tj_rate "$cpu" 1 444)
    tj422=$(tj_rate "$cpu" 1 422)
    read -r -a rates < <(decode_rates "$cpu")
    [ -n "$tj444" ] && [ -n "$tj422" ] && [ "${#rates[@]}" -eq "${#roads[@]}" ] ||
        { echo "round $r: a run gave no figure" >&2; exit 1; }
    line=$(printf '%-6s %8.1f %8.1f' "$r" "$tj444" "$tj422")
    row=""
    for i in "${!roads[@]}"; do
        tj=$tj444
        [ "${against[$i]}" = 422 ] && tj=$tj422
        ratio=$(awk -v a="${rates[$i]}" -v t="$tj" 'BEGIN { printf "%.3f", a / t }')
        line+=$(printf ' %9.1f %6.2fx' "${rates[$i]}" "$ratio")
        row+="$ratio "
    done
    echo "$line"
    echo "$row" >> "$ratios"
done

# Median of column $1 of the ratios.
median() { awk -v c="$1" '{ print $c }' "$ratios" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "medians (Mpixel/s ratio to tjbench; 1270 against 4:4:4, the others against 4:2:2):"
for i in "${!roads[@]}"; do
    printf '  %-11s %sx' "${labels[$i]}" "$(median $((i + 1)))"
    [ "${targets[$i]}" = - ] || printf ' (target %sx)' "${targets[$i]}"
    echo
done
echo "host load: $(uptime | sed 's/.*load average: //')"
