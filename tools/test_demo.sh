#!/usr/bin/env bash
# The demo's answers, as a table: bad arguments, missing, truncated and
# non-PPM, empty and wrong-size raw files, odd and small sizes, maximum values
# 255, 1023 and 65535, output paths equal to the input, existing files
# (replaced only with --force), folders, the null device and pipes (written
# as they are), unwritable paths, help,
# damaged and truncated frames named by what is wrong (decoded only with
# --ignore-check), headers whose ID, picture size or raster is wrong; 16-bit
# pictures of 10- and 12-bit frames; 1270 coded from 4:4:4 Y'CbCr, reduced
# without a filter as the README says; and round trips whose PSNR shows that
# the levels come back as they went in, at every resolution.
# usage: test_demo.sh VOG_DEMO FIXTURE_DIR (the directory is made afresh)
set -uo pipefail
demo=$1
dir=$2
readme=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/README.md
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 2
failures=0

# expect CODE TEXT ARGS...: the demo run with ARGS exits with CODE and says TEXT.
expect() {
    local code=$1 text=$2 out got
    shift 2
    out=$("$demo" "$@" 2>&1)
    got=$?
    if [ "$got" -ne "$code" ] || [[ "$out" != *"$text"* ]]; then
        echo "FAIL: vog_demo $* exited $got (want $code) saying:"
        sed 's/^/    /' <<< "$out"
        echo "    (want the text: $text)"
        failures=$((failures + 1))
    else
        echo "ok    vog_demo $*"
    fi
}

# psnr_at_least MIN A B: the two pictures agree to MIN dB or better.
psnr_at_least() {
    local out
    out=$("$demo" compare "$2" "$3" 2>&1)
    if ! awk -v min="$1" '/^PSNR/ { ok = $2 >= min } END { exit !ok }' <<< "$out"; then
        echo "FAIL: $2 against $3: $out (want at least $1 dB)"
        failures=$((failures + 1))
    else
        echo "ok    $2 against $3: $out"
    fi
}

# size_is FILE WIDTH HEIGHT: the PPM's header states that size.
size_is() {
    if [ "$(head -c 32 "$1" | sed -n 2p)" != "$2 $3" ]; then
        echo "FAIL: $1 is not ${2}x${3}: $(head -c 32 "$1" | sed -n 2p)"
        failures=$((failures + 1))
    else
        echo "ok    $1 is ${2}x${3}"
    fi
}

# flip_bit FILE OFFSET [MASK]: inverts the bits of MASK (default 16, bit 4)
# in the byte at OFFSET.
flip_bit() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "$(printf '\\%03o' $((byte ^ ${3:-16})))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# maximum_is FILE MAX: the PPM's header states that maximum value.
maximum_is() {
    if [ "$(head -c 32 "$1" | sed -n 3p)" != "$2" ]; then
        echo "FAIL: $1 does not state the maximum value $2: $(head -c 32 "$1" | sed -n 3p)"
        failures=$((failures + 1))
    else
        echo "ok    $1 states the maximum value $2"
    fi
}

# Fixtures.
for max in 255 1023 65535; do "$demo" picture "pic$max.ppm" --size 320x240 --max "$max" > /dev/null || exit 2; done
"$demo" picture hd.ppm --size 1920x1080 > /dev/null || exit 2
"$demo" picture odd.ppm --size 321x240 > /dev/null || exit 2
"$demo" picture small.ppm --size 128x128 > /dev/null || exit 2
head -c 100000 pic255.ppm > truncated.ppm
printf 'P6\n320 ' > header_only.ppm
printf 'hello, not a picture\n' > note.txt
printf 'P3\n1 1\n255\n0 0 0\n' > plain.ppm
printf 'P6\n1 1\n0\n\0\0\0' > max0.ppm
printf 'P6\n1 1\n70000\n\0\0\0\0\0\0' > max70000.ppm
printf 'P6\n1 1\n100\n\310\0\0' > above_max.ppm
head -c 1000 pic255.ppm > short.raw
head -c 153600 pic255.ppm > exact.raw
head -c 153601 pic255.ppm > long.raw
: > empty.ppm
cp pic255.ppm same.ppm

echo "-- arguments"
expect 2 "usage: vog_demo encode" encode
expect 2 "usage: vog_demo decode" decode
expect 2 "unknown command 'frobnicate'; commands: encode, decode, profiles, picture, compare, component, help" \
    frobnicate
expect 2 "vog_demo profiles takes no arguments" profiles extra
for h in --help -h help; do
    expect 0 "layouts (--layout):" "$h"
    # The whole usage, on standard output.
    out=$("$demo" "$h" 2>/dev/null)
    for text in "vog_demo encode IN OUT" "--frames N" "vog_demo decode IN OUT.ppm" "--resolution" "--force" \
        "--ignore-check" "yuv444_16" "yuv444full_12" \
        "vog_demo profiles" "vog_demo compare" "vog_demo picture OUT.ppm [--size WIDTHxHEIGHT] [--max N]" \
        "vog_demo component [--size WIDTHxHEIGHT] [--frames N]" "argb12" "yuyv8" "BT.709"; do
        if [[ "$out" != *"$text"* ]]; then
            echo "FAIL: vog_demo $h prints no '$text' on standard output"
            failures=$((failures + 1))
        fi
    done
done
for t in 0 100 -1 abc 4x ""; do
    expect 2 "--threads takes a whole number from 1 to 64, not '$t'" encode pic255.ppm out.vog --id 1273 --threads "$t"
done
expect 2 "option --threads needs a value" encode pic255.ppm out.vog --id 1273 --threads
expect 2 "option --id needs a value" encode pic255.ppm out.vog --id
expect 2 "option --resolution needs a value" decode any.vog out.ppm --resolution
expect 2 "option --id is given twice" encode pic255.ppm out.vog --id 1273 --id 1238
expect 2 "--id 1234 names no profile (vog_demo profiles lists them)" encode pic255.ppm out.vog --id 1234
expect 2 "--id takes a whole number" encode pic255.ppm out.vog --id 12x
expect 2 "--layout rgb9 is no layout; layouts: yuyv8" encode pic255.ppm out.vog --layout rgb9
expect 2 "unknown option '--quality'" encode pic255.ppm out.vog --quality 9
expect 2 "--raw takes WIDTHxHEIGHT" encode short.raw out.vog --raw 320x
expect 2 "--frames takes a whole number from 1 to 1000" encode pic255.ppm out.vog --frames 0
expect 2 "--resolution takes 1 (full), 2 (half) or 4 (quarter), not '3'" decode any.vog out.ppm --resolution 3
expect 2 "--threads takes a whole number from 1 to 64, not '65'" decode any.vog out.ppm --threads 65
expect 2 "--max takes a whole number from 1 to 65535" picture p.ppm --max 0

echo "-- pictures"
expect 1 "cannot read missing.ppm" encode missing.ppm out.vog
expect 1 "note.txt is not a P6 PPM picture" encode note.txt out.vog
expect 1 "plain.ppm is a plain-text (P3) PPM" encode plain.ppm out.vog
expect 1 "truncated.ppm is truncated: it holds 99985 of the 230400 sample bytes" encode truncated.ppm out.vog --id 1273
expect 1 "header_only.ppm is truncated: its header ends before the height" encode header_only.ppm out.vog
expect 1 "states a maximum value of 0; a PPM's lies from 1 to 65535" encode max0.ppm out.vog
expect 1 "states a maximum value of 70000" encode max70000.ppm out.vog
expect 1 "has a sample of 200 at pixel (0, 0), above the maximum value 100" encode above_max.ppm out.vog
expect 1 "layout uyvy8 is 4:2:2, which needs an even width; odd.ppm is 321 pixels wide" \
    encode odd.ppm out.vog --id 1270 --layout uyvy8
expect 1 "ID 1273 codes pictures from 256x120 up, small.ppm is 128x128" encode small.ppm out.vog --id 1273
expect 1 "ID 1238 codes 1920x1080 pictures, pic255.ppm is 320x240 (vog_demo profiles lists" \
    encode pic255.ppm out.vog --id 1238
expect 1 "ID 1251 codes 1280x720 pictures" encode hd.ppm out.vog --id 1251
expect 1 "ID 1270 takes no uyvy8 buffer; it takes" encode pic255.ppm out.vog --id 1270 --layout uyvy8
expect 1 "ID 1235 does not encode from uyvy8" encode hd.ppm out.vog --id 1235 --layout uyvy8 --frames 1
expect 1 "short.raw is truncated: it holds 1000 bytes, a 320x240 picture in layout uyvy8 takes 153600" \
    encode short.raw out.vog --id 1273 --raw 320x240
expect 1 "long.raw is too long: it holds 153601 bytes, a 320x240 picture in layout uyvy8 takes 153600" \
    encode long.raw out.vog --id 1273 --raw 320x240
expect 0 "exact.raw: 320x240 uyvy8 -> ID 1273" encode exact.raw raw.vog --id 1273 --raw 320x240 --frames 1
expect 1 "ID 1273 codes 4:2:2, which needs an even width; odd.ppm is 321 pixels wide" \
    encode odd.ppm out.vog --id 1273 --layout argb8
expect 1 "empty.ppm is empty" encode empty.ppm out.vog
expect 1 "empty.ppm is empty" encode empty.ppm out.vog --id 1273 --raw 320x240
expect 1 "empty.ppm is empty" decode empty.ppm out.ppm
expect 1 "empty.ppm is empty" compare empty.ppm pic255.ppm
expect 2 "the output same.ppm is the input file; name another output" encode same.ppm same.ppm --id 1273
expect 2 "the output ./same.ppm is the input file; name another output" encode same.ppm ./same.ppm --id 1273
cmp -s same.ppm pic255.ppm || { echo "FAIL: same.ppm was overwritten"; failures=$((failures + 1)); }

expect 1 "cannot write nowhere/out.vog: No such file or directory" encode pic255.ppm nowhere/out.vog --id 1273 --frames 1
if [ -w /dev/full ]; then
    expect 1 "cannot write /dev/full: No space left on device" encode pic255.ppm /dev/full --id 1273 --frames 1
    expect 1 "cannot write /dev/full: No space left on device" picture /dev/full --size 64x64
fi
expect 0 "p.ppm: 320x240, maximum value 1023, 460800 sample bytes" picture p.ppm --size 320x240 --max 1023

echo "-- maximum values: each picture is the same one, scaled by the maximum its file states"
for max in 255 1023 65535; do
    expect 0 "-> ID 1273" encode "pic$max.ppm" "max$max.vog" --id 1273 --frames 1
    expect 0 "-> 320x240 PPM max$max.ppm, maximum value 255" decode "max$max.vog" "max$max.ppm"
    psnr_at_least 34 pic255.ppm "max$max.ppm"
done
psnr_at_least 40 max255.ppm max1023.ppm
psnr_at_least 40 max255.ppm max65535.ppm

echo "-- an existing output is left alone unless --force is given"
printf 'keep me\n' > kept.vog
printf 'keep me\n' > kept.ppm
expect 1 "kept.vog exists: give --force to replace it" encode pic255.ppm kept.vog --id 1273 --frames 1
expect 1 "kept.ppm exists: give --force to replace it" picture kept.ppm --size 64x64
expect 1 "kept.ppm exists: give --force to replace it" decode max255.vog kept.ppm
for f in kept.vog kept.ppm; do
    [ "$(cat "$f")" = "keep me" ] || { echo "FAIL: $f was overwritten without --force"; failures=$((failures + 1)); }
done
expect 0 "-> ID 1273" encode pic255.ppm kept.vog --id 1273 --frames 1 --force
cmp -s kept.vog max255.vog || { echo "FAIL: encode --force did not replace kept.vog"; failures=$((failures + 1)); }
expect 0 "-> 320x240 PPM kept.ppm" decode max255.vog kept.ppm --force
cmp -s kept.ppm max255.ppm || { echo "FAIL: decode --force did not replace kept.ppm"; failures=$((failures + 1)); }
expect 0 "kept.ppm: 64x64" picture kept.ppm --size 64x64 --force
size_is kept.ppm 64 64

echo "-- a folder is no output and no input; the null device and a pipe are written as they are"
mkdir folder
for force in "" --force; do
    expect 1 "folder is a folder: name a file to write" encode pic255.ppm folder --id 1273 --frames 1 $force
    expect 1 "folder is a folder: name a file to write" decode max255.vog folder $force
    expect 1 "folder is a folder: name a file to write" picture folder --size 64x64 $force
done
expect 1 "folder is a folder: name a file to read" encode folder out.vog --id 1273 --frames 1
expect 1 "folder is a folder: name a file to read" decode folder out.ppm
expect 1 "folder is a folder: name a file to read" compare pic255.ppm folder
expect 1 "folder is a folder: name a file to read" compare folder pic255.ppm
[ -d folder ] && [ -z "$(ls -A folder)" ] || { echo "FAIL: folder was touched"; failures=$((failures + 1)); }
if [ -w /dev/null ]; then
    expect 0 "-> ID 1273" encode pic255.ppm /dev/null --id 1273 --frames 1
    expect 0 "-> 320x240 PPM /dev/null" decode max255.vog /dev/null
    expect 0 "/dev/null: 64x64" picture /dev/null --size 64x64
fi
if mkfifo pipe.ppm 2>/dev/null; then
    cat pipe.ppm > from_pipe.ppm &
    reader=$!
    expect 0 "-> 320x240 PPM pipe.ppm" decode max255.vog pipe.ppm
    # A demo that never opened the pipe leaves the reader waiting: a writer
    # that opens and closes it (opening for reading and writing does not
    # wait) ends the reader either way.
    exec 3<>pipe.ppm
    exec 3>&-
    wait "$reader"
    cmp -s from_pipe.ppm max255.ppm || { echo "FAIL: the pipe did not carry the picture"; failures=$((failures + 1)); }
fi

echo "-- RGB-coded profiles come back at the levels they went in with"
expect 0 "-> ID 1270" encode pic255.ppm rgb1270.vog --id 1270 --frames 1
expect 0 "(decoded as argb16)" decode rgb1270.vog rgb1270.ppm
psnr_at_least 40 pic255.ppm rgb1270.ppm
maximum_is rgb1270.ppm 65535
expect 0 "-> ID 1270 at 12 bits" encode pic255.ppm rgb12.vog --id 1270 --layout argb12 --frames 1
expect 0 "ID 1270, 12 bits -> 320x240 PPM rgb12.ppm, maximum value 65535 (decoded as argb12)" decode rgb12.vog rgb12.ppm
psnr_at_least 40 pic255.ppm rgb12.ppm
expect 0 "-> ID 1271 at 12 bits" encode pic255.ppm yuv12.vog --id 1271 --layout yuv12 --frames 1
expect 0 "ID 1271, 12 bits -> 320x240 PPM yuv12.ppm, maximum value 65535 (decoded as yuv12)" decode yuv12.vog yuv12.ppm
expect 0 "-> ID 1235 at 10 bits" encode hd.ppm hd1235.vog --id 1235 --frames 1
expect 0 "ID 1235, 10 bits -> 1920x1080 PPM hd1235.ppm, maximum value 65535" decode hd1235.vog hd1235.ppm
maximum_is hd1235.ppm 65535
psnr_at_least 40 hd.ppm hd1235.ppm
expect 0 "-> ID 1256" encode hd.ppm rgb1256.vog --id 1256 --frames 1
expect 0 "-> 1920x1080 PPM" decode rgb1256.vog rgb1256.ppm
psnr_at_least 40 hd.ppm rgb1256.ppm
expect 0 "-> ID 1256" encode hd.ppm rgbs1256.vog --id 1256 --layout argbs16 --frames 1
expect 0 "-> 1920x1080 PPM" decode rgbs1256.vog rgbs1256.ppm
psnr_at_least 38 hd.ppm rgbs1256.ppm

echo "-- 1270 coded from 4:4:4 Y'CbCr decodes through the SDK's 4:4:4 Y'CbCr orders, at every resolution"
expect 0 "pic255.ppm: 320x240 yuv444_16 -> ID 1270 at 10 bits" encode pic255.ppm ycc1270.vog --id 1270 --layout yuv444_16 --frames 1
expect 0 "pic255.ppm: 320x240 yuv444full_12 -> ID 1270 at 12 bits" \
    encode pic255.ppm yccfull1270.vog --id 1270 --layout yuv444full_12 --frames 1
expect 1 "ID 1270 does not encode from yuv444_8 (it takes" encode pic255.ppm out.vog --id 1270 --layout yuv444_8 --frames 1
expect 0 "ID 1270, 10 bits -> 320x240 PPM ycc1270.ppm, maximum value 65535 (decoded as yuv444_16)" \
    decode ycc1270.vog ycc1270.ppm
expect 0 "ID 1270, 12 bits -> 320x240 PPM yccfull1270.ppm, maximum value 65535 (decoded as yuv444full_12)" \
    decode yccfull1270.vog yccfull1270.ppm
psnr_at_least 45 pic255.ppm ycc1270.ppm
psnr_at_least 45 pic255.ppm yccfull1270.ppm

echo "-- reduced resolutions: an output layout the SDK takes for each profile"
expect 0 "-> ID 1238" encode hd.ppm hd1238.vog --id 1238 --frames 1
for res in 2 4; do
    expect 0 "PPM" decode rgb1270.vog "rgb1270_$res.ppm" --resolution "$res" --threads 2
    expect 0 "PPM" decode rgb1256.vog "rgb1256_$res.ppm" --resolution "$res"
    expect 0 "PPM" decode hd1238.vog "hd1238_$res.ppm" --resolution "$res"
    expect 0 "PPM" decode max255.vog "max255_$res.ppm" --resolution "$res"
done
size_is rgb1270_4.ppm 80 60
size_is rgb1256_2.ppm 960 540
size_is hd1238_4.ppm 480 270
size_is max255_2.ppm 160 120
for res in 2 4; do
    expect 0 "(decoded as yuv444_8)" decode ycc1270.vog "ycc1270_$res.ppm" --resolution "$res"
    expect 0 "(decoded as yuv444full_8)" decode yccfull1270.vog "yccfull1270_$res.ppm" --resolution "$res"
    # The same picture as the frame coded from R'G'B', reduced the same way.
    psnr_at_least 40 "rgb1270_$res.ppm" "ycc1270_$res.ppm"
    psnr_at_least 40 "rgb1270_$res.ppm" "yccfull1270_$res.ppm"
done
size_is ycc1270_4.ppm 80 60
size_is yccfull1270_2.ppm 160 120
# No filter: a grid of bright samples on every fourth line and column keeps
# every second (fourth) sample of every second (fourth) line, coded from
# R'G'B' and from 4:4:4 Y'CbCr alike: at quarter resolution it comes back
# bright all over (a filter would give a grey near 50). The README says so.
# grid WIDTH HEIGHT STEP: bright (200) where line and column are multiples
# of STEP, else 40.
grid() {
    LC_ALL=C awk -v w="$1" -v h="$2" -v s="$3" 'BEGIN { printf "P6\n%d %d\n255\n", w, h
        for (y = 0; y < h; ++y) for (x = 0; x < w; ++x) {
            v = (x % s == 0 && y % s == 0) ? 200 : 40; printf "%c%c%c", v, v, v } }'
}
grid 320 240 4 > grid.ppm
for res in 2 4; do grid $((320 / res)) $((240 / res)) $((4 / res)) > "grid_$res.ppm"; done
for layout in argb16 yuv444_16 yuv444full_12; do
    expect 0 "-> ID 1270" encode grid.ppm "grid_$layout.vog" --id 1270 --layout "$layout" --frames 1
    for res in 2 4; do
        expect 0 "PPM" decode "grid_$layout.vog" "grid_${layout}_$res.ppm" --resolution "$res"
        psnr_at_least 38 "grid_$res.ppm" "grid_${layout}_$res.ppm"
    done
done
reduced=$(awk '/^- It has no filter for some reduced resolutions/ { on = 1 } on && /^- / && !/no filter/ { exit }
    on { printf "%s ", $0 }' "$readme" | tr -s ' ')
if [[ "$reduced" != *"1270) from 4:4:4 Y'CbCr"* ]]; then
    echo "FAIL: the README's line on reduced resolutions does not name 1270 coded from 4:4:4 Y'CbCr: $reduced"
    failures=$((failures + 1))
else
    echo "ok    the README's line on reduced resolutions names 1270 coded from 4:4:4 Y'CbCr"
fi

echo "-- coded frames: missing, not a frame, truncated, damaged"
expect 1 "cannot read missing.vog" decode missing.vog out.ppm
expect 1 "note.txt is truncated or not a coded frame" decode note.txt out.ppm
expect 1 "pic255.ppm is not a coded frame" decode pic255.ppm out.ppm
expect 1 "cannot write nowhere/out.ppm: No such file or directory" decode max255.vog nowhere/out.ppm
[ -w /dev/full ] && expect 1 "cannot write /dev/full: No space left on device" decode max255.vog /dev/full
expect 2 "the output max255.vog is the input file" decode max255.vog max255.vog
head -c 5000 max255.vog > cut.vog
expect 1 "cut.vog is truncated: it holds 5000 of the" decode cut.vog out.ppm
cp hd1238.vog trailer.vog
flip_bit trailer.vog $(($(stat -c %s trailer.vog) - 1))
expect 1 "trailer.vog fails the frame check, so it is damaged: the trailer of picture 1 of 1 reads 0x600DC0CE where the encoder writes 0x600DC0DE" \
    decode trailer.vog out.ppm
# A field's header naming another profile, and a first header whose ID names
# a profile of another frame size.
expect 0 "-> ID 1243" encode hd.ppm hd1243.vog --id 1243 --frames 1
cp hd1243.vog field_id.vog
flip_bit field_id.vog $((917504 / 2 + 43))
expect 1 "field_id.vog fails the frame check, so it is damaged: the header of picture 2 of 2 names ID 1227, the frame's first header ID 1243" \
    decode field_id.vog out.ppm
cp hd1243.vog first_id.vog
flip_bit first_id.vog 43 1
expect 1 "its header names ID 1242, whose frames take 606208 bytes, and the file holds 917504: the header's ID is likely wrong" \
    decode first_id.vog out.ppm
# A whole frame whose resolution-independent header names another ID or a
# larger picture: the header is wrong, the file is not truncated. The first
# field of a two-field frame alone is truncated.
cp max255.vog ri_id.vog
flip_bit ri_id.vog 43 14
expect 1 "ri_id.vog ends in a picture trailer, so it is likely a whole frame, but its header names ID 1271 at 320x240, whose frames take 32768 bytes, and the file holds 20480: the header's ID or picture size is likely wrong" \
    decode ri_id.vog out.ppm
cp max255.vog ri_wide.vog
flip_bit ri_wide.vog 26 4
expect 1 "ri_wide.vog ends in a picture trailer, so it is likely a whole frame, but its header names ID 1273 at 1344x240, whose frames take 94208 bytes, and the file holds 20480: the header's ID or picture size is likely wrong" \
    decode ri_wide.vog out.ppm
cp max255.vog ri_narrow.vog
flip_bit ri_narrow.vog 27 64
expect 1 "its header names ID 1273 at 256x240, whose frames take 16384 bytes, and the file holds 20480: the header's ID or picture size is likely wrong" \
    decode ri_narrow.vog out.ppm
head -c 458752 hd1243.vog > field1.vog
expect 1 "field1.vog is truncated: it holds 458752 of the 917504 bytes" decode field1.vog out.ppm
# Fixed-raster headers that give another raster than the profile's: 200
# samples a line, 0 lines. The frames as the encoder writes them pass:
# two fields of 540 lines, 1260's one picture of 1080 lines at the frame
# width.
cp hd1238.vog samples200.vog
printf '\000\310' | dd of=samples200.vog bs=1 seek=26 conv=notrunc status=none
expect 1 "samples200.vog fails the frame check, so it is damaged: the header of picture 1 of 1 gives 200 samples a line and 1080 lines, where ID 1238 codes 1920 samples a line and 1080 lines: the header is likely wrong" \
    decode samples200.vog out.ppm
cp hd1238.vog lines0.vog
printf '\000\000' | dd of=lines0.vog bs=1 seek=24 conv=notrunc status=none
expect 1 "the header of picture 1 of 1 gives 1920 samples a line and 0 lines (and 1080 where it repeats the lines), where ID 1238 codes 1920 samples a line and 1080 lines" \
    decode lines0.vog out.ppm
expect 0 "decoding it all the same (--ignore-check)" decode lines0.vog lines0.ppm --ignore-check
psnr_at_least 40 hd.ppm lines0.ppm
expect 0 "-> 1920x1080 PPM" decode hd1243.vog hd1243.ppm
expect 0 "-> ID 1260" encode hd.ppm hd1260.vog --id 1260 --frames 1
expect 0 "-> 1920x1080 PPM" decode hd1260.vog hd1260.ppm
psnr_at_least 34 hd.ppm hd1260.ppm
# A damaged frame is decoded with --ignore-check alone: --force only
# replaces an output.
cp hd1238.vog damaged.vog
flip_bit damaged.vog 400000
expect 1 "not decoded (--ignore-check decodes it all the same)" decode damaged.vog out.ppm
expect 1 "not decoded (--ignore-check decodes it all the same)" decode damaged.vog /dev/null --force
expect 1 "decoding damaged.vog failed:" decode damaged.vog forced.ppm --ignore-check
expect 0 "decoding it all the same (--ignore-check)" decode trailer.vog forced.ppm --ignore-check
size_is forced.ppm 1920 1080
printf 'keep me\n' > kept_check.ppm
expect 1 "kept_check.ppm exists: give --force to replace it" decode trailer.vog kept_check.ppm --ignore-check
[ "$(cat kept_check.ppm)" = "keep me" ] || { echo "FAIL: --ignore-check replaced kept_check.ppm"; failures=$((failures + 1)); }

echo "-- the image codec component: each profile round-trips through its dispatcher"
expect 0 "VogHR Low Bandwidth" component --size 256x120 --frames 1
expect 2 "the component codes even widths from 256x120 up" component --size 200x100
expect 2 "the component codes even widths from 256x120 up" component --size 257x120

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case passed"
