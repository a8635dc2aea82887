#!/usr/bin/env bash
# The demo's answers, as a table: bad arguments, missing, truncated and
# non-PPM files, odd and small sizes, maximum values 255, 1023 and 65535,
# damaged and truncated frames; and round trips whose PSNR shows that the
# levels come back as they went in, at every resolution.
# usage: test_demo.sh VOG_DEMO FIXTURE_DIR (the directory is made afresh)
set -uo pipefail
demo=$1
dir=$2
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

# flip_bit FILE OFFSET: inverts bit 4 of the byte at OFFSET.
flip_bit() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "$(printf '\\%03o' $((byte ^ 16)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Fixtures.
for max in 255 1023 65535; do "$demo" picture "pic$max.ppm" --size 320x240 --max "$max" || exit 2; done
"$demo" picture hd.ppm --size 1920x1080 || exit 2
"$demo" picture odd.ppm --size 321x240 || exit 2
"$demo" picture small.ppm --size 128x128 || exit 2
head -c 100000 pic255.ppm > truncated.ppm
printf 'P6\n320 ' > header_only.ppm
printf 'hello, not a picture\n' > note.txt
printf 'P3\n1 1\n255\n0 0 0\n' > plain.ppm
printf 'P6\n1 1\n0\n\0\0\0' > max0.ppm
printf 'P6\n1 1\n70000\n\0\0\0\0\0\0' > max70000.ppm
printf 'P6\n1 1\n100\n\310\0\0' > above_max.ppm
head -c 1000 pic255.ppm > short.raw

echo "-- arguments"
expect 2 "usage: vog_demo encode" encode
expect 2 "usage: vog_demo decode" decode
expect 2 "usage: vog_demo" frobnicate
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
    encode odd.ppm out.vog --id 1273 --layout uyvy8
expect 1 "ID 1273 codes pictures from 256x120 up, small.ppm is 128x128" encode small.ppm out.vog --id 1273
expect 1 "ID 1238 codes 1920x1080 pictures, pic255.ppm is 320x240 (vog_demo profiles lists" \
    encode pic255.ppm out.vog --id 1238
expect 1 "ID 1251 codes 1280x720 pictures" encode hd.ppm out.vog --id 1251
expect 1 "ID 1270 takes no uyvy8 buffer; it takes" encode pic255.ppm out.vog --id 1270 --layout uyvy8
expect 1 "ID 1235 does not encode from uyvy8" encode hd.ppm out.vog --id 1235 --layout uyvy8 --frames 1
expect 1 "short.raw is truncated: it holds 1000 bytes, a 320x240 picture in layout uyvy8 takes 153600" \
    encode short.raw out.vog --id 1273 --raw 320x240

expect 1 "cannot write nowhere/out.vog" encode pic255.ppm nowhere/out.vog --id 1273 --frames 1

echo "-- maximum values: each picture is the same one, scaled by the maximum its file states"
for max in 255 1023 65535; do
    expect 0 "-> ID 1273" encode "pic$max.ppm" "max$max.vog" --id 1273 --frames 1
    expect 0 "-> 320x240 PPM" decode "max$max.vog" "max$max.ppm"
    psnr_at_least 34 pic255.ppm "max$max.ppm"
done
psnr_at_least 40 max255.ppm max1023.ppm
psnr_at_least 40 max255.ppm max65535.ppm

echo "-- RGB-coded profiles come back at the levels they went in with"
expect 0 "-> ID 1270" encode pic255.ppm rgb1270.vog --id 1270 --frames 1
expect 0 "(decoded as argb16)" decode rgb1270.vog rgb1270.ppm
psnr_at_least 40 pic255.ppm rgb1270.ppm
expect 0 "-> ID 1270" encode pic255.ppm rgb12.vog --id 1270 --layout argb12 --frames 1
expect 0 "-> ID 1256" encode hd.ppm rgb1256.vog --id 1256 --frames 1
expect 0 "-> 1920x1080 PPM" decode rgb1256.vog rgb1256.ppm
psnr_at_least 40 hd.ppm rgb1256.ppm
expect 0 "-> ID 1256" encode hd.ppm rgbs1256.vog --id 1256 --layout argbs16 --frames 1
expect 0 "-> 1920x1080 PPM" decode rgbs1256.vog rgbs1256.ppm
psnr_at_least 38 hd.ppm rgbs1256.ppm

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

echo "-- coded frames: missing, not a frame, truncated, damaged"
expect 1 "cannot read missing.vog" decode missing.vog out.ppm
expect 1 "note.txt is truncated or not a coded frame" decode note.txt out.ppm
expect 1 "pic255.ppm is not a coded frame" decode pic255.ppm out.ppm
expect 1 "cannot write nowhere/out.ppm" decode max255.vog nowhere/out.ppm
head -c 5000 max255.vog > cut.vog
expect 1 "cut.vog is truncated: it holds 5000 of the" decode cut.vog out.ppm
cp hd1238.vog trailer.vog
flip_bit trailer.vog $(($(stat -c %s trailer.vog) - 1))
expect 1 "trailer.vog fails the frame check, so it is damaged" decode trailer.vog out.ppm
cp hd1238.vog damaged.vog
flip_bit damaged.vog 400000
expect 1 "not decoded (--force decodes it all the same)" decode damaged.vog out.ppm
expect 1 "decoding damaged.vog failed:" decode damaged.vog forced.ppm --force
expect 0 "decoding it all the same (--force)" decode trailer.vog forced.ppm --force
size_is forced.ppm 1920 1080

echo "-- the image codec component: each profile round-trips through its dispatcher"
expect 0 "VogHR Low Bandwidth" component --size 256x120 --frames 1
expect 2 "the component codes even widths from 256x120 up" component --size 200x100
expect 2 "the component codes even widths from 256x120 up" component --size 257x120

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case passed"
