#!/usr/bin/env bash
# Encoding speed of compression ID 1238 beside libjpeg-turbo's tjbench
# (quality 95, 4:2:2) on the same photograph, measured in alternating rounds
# so that both see the same state of the machine.
#
# Per round: tjbench and the one-thread encoder from 8-bit 4:2:2 and from
# 32-bit ARGB, all pinned to one processor, then the N-thread encoder from
# both layouts. Printed: frame times in ms, the pixel-rate ratio of each
# one-thread encoder to tjbench, and of the N-thread encoder to one thread
# of the same round; at the end, the median of each ratio.
#
# Then, in as many rounds again: the 10-bit roads (1235 at 1920x1080 from
# v210 and from 16-bit 10.6 on one thread, from the same photograph, set against tjbench and against
# each other; 1271 at 3840x2160 encoded from and decoded into both layouts (and decoded into 12.4)
# on every hardware thread, in frames per second) and the generated busy
# picture (1238 encoded and decoded on N threads against one thread), and
# the thread scaling against what the machine allows at that moment. The
# host's load is printed before and after, since the shared machine's other
# work moves every thread-scaling figure.
#
# usage: bench/side_by_side.sh --picture PATH [--rounds R] [--cpu C]
#                              [--threads N] [--bench PATH]
#   --picture  the photograph both sides encode: a 1920x1080 P6 PPM with
#              maximum value 255 (none is part of the project)
#   --cpu      processor for the one-thread runs (default: the one where a
#              short tjbench run is fastest; processors that share a core
#              with a busy neighbour run at a fraction of their speed)
#   --threads  the thread count to set against one thread (default 8)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=5
cpu=""
threads=8
bench="$here/build/release/bench/vog_bench"
picture=""

while [ $# -gt 0 ]; do
    case "$1" in
        --rounds | --cpu | --threads | --bench | --picture)
            [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; } ;;
    esac
    case "$1" in
        --rounds) rounds="$2"; shift 2 ;;
        --cpu) cpu="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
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
for n in "$threads" "$rounds"; do
    case "$n" in '' | *[!0-9]*) echo "--threads and --rounds take a number" >&2; exit 2 ;; esac
done

# tjbench writes the coded and decoded pictures beside its input: give it a
# link in a scratch folder, never the caller's folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$(realpath "$picture")" "$scratch/picture.ppm"

# tjbench's compression frame time in ms, on processor $1 for $2 seconds.
tj_ms() {
    taskset -c "$1" tjbench "$scratch/picture.ppm" 95 -subsamp 422 -benchtime "$2" |
        awk '/^Compress/ && /Frame rate/ { printf "%.3f", 1000 / $5 }'
}

# Mean frame times in ms of the 1238 benchmark for the thread count $1, as
# "4:2:2 ARGB"; pinned to processor $2 when given.
encode_ms() {
    local pin=()
    [ -n "${2:-}" ] && pin=(taskset -c "$2")
    "${pin[@]}" "$bench" --picture="$picture" --benchmark_filter="BM_Encode1238/natural_(2vuy|argb)/$1/" \
        --benchmark_min_time=1 2>/dev/null |
        awk '/natural_2vuy/ { y = $2 } /natural_argb/ { a = $2 } END { print y, a }'
}

if [ -z "$cpu" ]; then
    best=""
    for c in $(seq 0 $(($(nproc) - 1))); do
        t=$(tj_ms "$c" 0.3)
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best="$t"; cpu="$c"; fi
    done
    echo "one-thread runs on processor $cpu (tjbench probe ${best} ms)"
fi
# The list is taken whole first: grep -q would close the pipe early. The
# benchmark program checks the picture here and stops, with its message,
# when it cannot use it.
if ! listed=$("$bench" --picture="$picture" --benchmark_list_tests); then
    echo "the benchmark program cannot run on $picture" >&2
    exit 2
fi
if ! grep -q "BM_Encode1238/natural_2vuy/$threads/" <<< "$listed"; then
    echo "the benchmark program has no $threads-thread 1238 run" >&2
    exit 2
fi

ratios="$scratch/ratios"
printf '%-6s %9s %14s %14s %16s %16s\n' round tjbench "4:2:2 1 thr" "ARGB 1 thr" "4:2:2 $threads thr" "ARGB $threads thr"
for r in $(seq "$rounds"); do
    tj=$(tj_ms "$cpu" 1)
    read -r y1 a1 < <(encode_ms 1 "$cpu")
    read -r yn an < <(encode_ms "$threads")
    for v in "$tj" "$y1" "$a1" "$yn" "$an"; do
        [ -n "$v" ] || { echo "round $r: a run gave no figure" >&2; exit 1; }
    done
    awk -v r="$r" -v tj="$tj" -v y1="$y1" -v a1="$a1" -v yn="$yn" -v an="$an" 'BEGIN {
        printf "%-6s %9.2f %7.2f %5.2fx %7.2f %5.2fx %9.3f %5.2fx %9.3f %5.2fx\n",
               r, tj, y1, tj / y1, a1, tj / a1, yn, y1 / yn, an, a1 / an
    }'
    awk -v tj="$tj" -v y1="$y1" -v a1="$a1" -v yn="$yn" -v an="$an" \
        'BEGIN { print tj / y1, tj / a1, y1 / yn, a1 / an }' >> "$ratios"
done

# Median of column $1 of the ratios.
median() { cut -d' ' -f"$1" "$ratios" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "medians: 4:2:2 1 thr $(median 1)x tjbench, ARGB 1 thr $(median 2)x tjbench," \
     "4:2:2 $threads thr $(median 3)x one thread, ARGB $threads thr $(median 4)x one thread"

# ---- The 10-bit roads and the busy picture.

# Mean frame times in ms of the benchmarks matching $1, in the order of the
# names given after it (each a pattern matched against the benchmark name);
# pinned to processor $2 when it is not empty.
times_ms() {
    local filter="$1" pin=() out
    [ -n "$2" ] && pin=(taskset -c "$2")
    shift 2
    out=$("${pin[@]}" "$bench" --picture="$picture" --benchmark_filter="$filter" --benchmark_min_time=1 2>/dev/null)
    for name in "$@"; do
        awk -v n="$name" '$1 ~ n { print $2; exit }' <<< "$out"
    done | paste -sd' '
}

echo "host load before the 10-bit roads: $(uptime | sed 's/.*load average: //')"
roads="$scratch/roads"
printf '%-6s %9s %9s %9s %7s %7s %11s %11s %11s %11s %9s %9s %11s\n' round tjbench "v210 1thr" "10.6 1thr" "v/tj" "v/10.6" \
    "uhd enc v210" "uhd enc 10.6" "uhd dec v210" "uhd dec 10.6" "busy enc" "busy dec" "uhd dec 12.4"
for r in $(seq "$rounds"); do
    tj=$(tj_ms "$cpu" 1)
    read -r v1 s1 < <(times_ms 'BM_EncodeFrame/1235_(v210|yuv16)_photo/1/' "$cpu" '1235_v210_photo/' '1235_yuv16_photo/')
    read -r ev es < <(times_ms 'BM_EncodeFrame/1271_(v210|yuv16)_uhd/0/' "" '1271_v210_uhd/' '1271_yuv16_uhd/')
    read -r dv ds d12 < <(times_ms "BM_DecodeFrame/1271uhd/(v210|yuv16|yuv12)/$threads/" "" '1271uhd/v210/' \
        '1271uhd/yuv16/' '1271uhd/yuv12/')
    read -r be1 ben < <(times_ms 'BM_EncodeFrame/1238_uyvy8_busy/(1|0)/' "" '_busy/1/' '_busy/0/')
    read -r bd1 bdn < <(times_ms "BM_DecodeFrame/1238busy/uyvy8/(1|$threads)/" "" 'uyvy8/1/' "uyvy8/$threads/")
    for v in "$tj" "$v1" "$s1" "$ev" "$es" "$dv" "$ds" "$be1" "$ben" "$bd1" "$bdn" "$d12"; do
        [ -n "$v" ] || { echo "round $r: a run gave no figure" >&2; exit 1; }
    done
    awk -v r="$r" -v tj="$tj" -v v1="$v1" -v s1="$s1" -v ev="$ev" -v es="$es" -v dv="$dv" -v ds="$ds" \
        -v be1="$be1" -v ben="$ben" -v bd1="$bd1" -v bdn="$bdn" -v d12="$d12" 'BEGIN {
        printf "%-6s %9.2f %9.2f %9.2f %6.2fx %6.2fx %8.1f fps %8.1f fps %8.1f fps %8.1f fps %8.2fx %8.2fx %8.1f fps\n",
               r, tj, v1, s1, tj / v1, s1 / v1, 1000 / ev, 1000 / es, 1000 / dv, 1000 / ds, be1 / ben, bd1 / bdn,
               1000 / d12
    }'
    awk -v tj="$tj" -v v1="$v1" -v s1="$s1" -v ev="$ev" -v es="$es" -v dv="$dv" -v ds="$ds" \
        -v be1="$be1" -v ben="$ben" -v bd1="$bd1" -v bdn="$bdn" -v d12="$d12" \
        'BEGIN { print tj / v1, s1 / v1, 1000 / ev, 1000 / es, 1000 / dv, 1000 / ds, be1 / ben, bd1 / bdn, 1000 / d12 }' >> "$roads"
done
median_of() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "medians: 1235 from v210 1 thr $(median_of "$roads" 1)x tjbench and $(median_of "$roads" 2)x from 10.6;" \
     "1271 3840x2160 all threads: encode from v210 $(median_of "$roads" 3) fps, from 10.6 $(median_of "$roads" 4) fps," \
     "decode into v210 $(median_of "$roads" 5) fps, into 10.6 $(median_of "$roads" 6) fps," \
     "into 12.4 $(median_of "$roads" 9) fps ($threads thr);" \
     "busy 1238: encode all threads $(median_of "$roads" 7)x one thread, decode $threads thr $(median_of "$roads" 8)x one thread"
# The same scaling set against what the machine allows at this moment: N
# one-thread coders at once against the N-thread one (share 1.0: the job
# split loses nothing the machine would have given).
"$bench" --picture="$picture" --benchmark_filter='BM_(Decode|Encode1238)Capacity/' 2>/dev/null |
    awk '/Capacity/ {
        for (i = 1; i <= NF; ++i) if (split($i, kv, "=") == 2) v[kv[1]] = kv[2]
        printf "%-52s machine %5.2fx, ours %5.2fx, share of capacity %.2f\n", $1, v["capacity_x"], v["threaded_x"],
               v["share_of_capacity"]
    }'
echo "host load after: $(uptime | sed 's/.*load average: //')"
