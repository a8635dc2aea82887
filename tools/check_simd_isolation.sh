#!/usr/bin/env bash
# Level-3 code must never run an SSE4.1 instruction. An inline function or
# template instantiated both in a *_sse41 unit and in a baseline unit is one
# symbol to the linker, which may keep the SSE4.1-compiled copy for everyone.
# The same holds for the *_sse3 units. This check fails when any such symbol
# is defined in units of two different instruction sets (*_sse2 units are
# baseline units).
# Arguments: the object files of the core library.
set -euo pipefail
nm_bin=${NM:-nm}
sse41=$(mktemp) sse3=$(mktemp) base=$(mktemp)
trap 'rm -f "$sse41" "$sse3" "$base"' EXIT
for obj in "$@"; do
  case "$obj" in
    *_sse41.cpp.o|*_sse41.cpp.obj) out=$sse41 ;;
    *_sse3.cpp.o|*_sse3.cpp.obj) out=$sse3 ;;
    *) out=$base ;;
  esac
  # Weak and unique-global definitions are the ones the linker merges (the
  # compiler's own DW.ref personality pointers are data, not code).
  "$nm_bin" --defined-only "$obj" | awk '($2 == "W" || $2 == "V" || $2 == "u") && $3 !~ /^DW\.ref\./ { print $3 }' >> "$out"
done
shared=$( (sort -u "$sse41" | comm -12 - <(sort -u "$base"); sort -u "$sse3" | comm -12 - <(sort -u "$base");
          sort -u "$sse41" | comm -12 - <(sort -u "$sse3")) | sort -u)
if [ -n "$shared" ]; then
  echo "Symbols compiled for two instruction sets alike:"
  echo "$shared" | c++filt | head -50
  exit 1
fi
echo "SSE4.1, SSE3 and baseline units share no mergeable symbol ($# objects checked)."
