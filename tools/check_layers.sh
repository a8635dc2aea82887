#!/usr/bin/env bash
# Lower layers never include higher ones. From the bottom up:
#   0 floor       threads, swl, format, transform, the SDK's types, codec
#                 descriptions and tables, and the public header
#   1 formatters  the formatter framework and families, the resampler
#   2 factory     the factory and its choice table
#   3 engines     encoder, decoder
#   4 roof        the SDK objects and C entries, the component
# A file may include its own layer and the layers below. Within a layer two
# parts may include each other one way only (the resampler uses the
# formatter framework, never the reverse).
# Argument: the project's root directory.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

dirs=(src)
[ -d component ] && dirs+=(component)
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) | sort > "$list"

# Every quoted include as file:line; the file list tells what an include names.
{ xargs grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' < "$list" || true; } | awk -v list="$list" '
function layer(p) {
    if (p ~ /^src\/sdk\/(include|types|codec|tables)\// || p ~ /^src\/(threads|swl|format|transform)\//) return 0
    if (p ~ /^src\/Common\/InputOutPutFormater\/factory\//) return 2
    if (p ~ /^src\/Common\/InputOutPutFormater\// || p ~ /^src\/resample\//) return 1
    if (p ~ /^src\/(encoder|decoder)\//) return 3
    if (p ~ /^src\/sdk\// || p ~ /^component\//) return 4
    return -1
}
# The part a file belongs to, for the both-ways rule.
function part(p,   a) {
    if (p ~ /^src\/Common\/InputOutPutFormater\//) return "formatters"
    if (p ~ /^src\/sdk\/(include|types|codec|tables)\//) return "sdk-floor"
    if (p ~ /^component\//) return "component"
    split(p, a, "/")
    return a[2]
}
function dir(p) { sub(/\/[^\/]*$/, "", p); return p }
# An include names a path under src/ (or the public header folder), else one
# beside the including file.
function resolve(file, name,   c) {
    c = "src/" name;             if (c in exists) return c
    c = "src/sdk/include/" name; if (c in exists) return c
    c = "component/" name;       if (c in exists) return c
    c = dir(file) "/" name;      if (c in exists) return c
    return ""
}
BEGIN {
    split("floor formatters factory engines roof", names, " ")
    while ((getline f < list) > 0) { exists[f] = 1; checked++ }
}
{
    file = $0; sub(/:.*/, "", file)
    name = $0; sub(/^[^"]*"/, "", name); sub(/".*/, "", name)
    from = layer(file); target = resolve(file, name)
    if (from < 0 || target == "") next
    to = layer(target)
    if (to < 0) next
    if (to > from) {
        print file " (" names[from + 1] ") includes " target " (" names[to + 1] ")"
        bad = 1
    } else if (to == from && part(file) != part(target)) {
        key = part(file) SUBSEP part(target)
        if (!(key in edge)) edge[key] = file " includes " target
    }
}
END {
    for (key in edge) {
        split(key, ab, SUBSEP)
        back = ab[2] SUBSEP ab[1]
        if ((back in edge) && ab[1] < ab[2]) {
            print ab[1] " and " ab[2] " include each other: " edge[key] "; " edge[back]
            bad = 1
        }
    }
    if (bad) exit 1
    print "No file includes a higher layer (" checked " files checked)."
}'
