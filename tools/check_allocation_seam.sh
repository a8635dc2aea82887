#!/usr/bin/env bash
# The allocation-failure seam replaces the global operator new and delete,
# which hides a new/delete mismatch from AddressSanitizer: only the programs
# named *_out_of_memory* may hold it, and each of them must.
# Arguments: the test programs.
set -euo pipefail
status=0
for program in "$@"; do
  name=$(basename "$program")
  symbols=$(nm --defined-only "$program")
  if grep -q ' _ZN7vogtest14FailAllocationEm$' <<<"$symbols"; then
    holds=yes
  else
    holds=no
  fi
  case "$name" in
    *_out_of_memory*) want=yes ;;
    *) want=no ;;
  esac
  if [ "$holds" != "$want" ]; then
    [ "$want" = yes ] && echo "$name lacks the allocation-failure seam" || echo "$name holds the allocation-failure seam"
    status=1
  fi
done
exit $status
