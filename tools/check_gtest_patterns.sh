#!/usr/bin/env bash
# A GoogleTest filter picks tests by name, and a pattern that matches no test
# (after a rename) would shrink the set without a word. This checks that
# every ':'-separated pattern of each filter selects at least one test of
# its program, then runs the program on the filter; with --list-only it
# checks any number of program and filter pairs and runs nothing. Patterns
# are positive ones (no '-' part).
# usage: check_gtest_patterns.sh PROGRAM FILTER
#        check_gtest_patterns.sh --list-only PROGRAM FILTER [PROGRAM FILTER ...]
set -uo pipefail
run=1
if [ "${1:-}" = --list-only ]; then
    run=0
    shift
fi
if [ $# -lt 2 ] || [ $(($# % 2)) -ne 0 ] || { [ $run -eq 1 ] && [ $# -ne 2 ]; }; then
    echo "usage: $0 PROGRAM FILTER | --list-only PROGRAM FILTER [PROGRAM FILTER ...]" >&2
    exit 2
fi
empty=0
while [ $# -gt 0 ]; do
    program=$1
    filter=$2
    shift 2
    IFS=':' read -ra patterns <<< "$filter"
    for pattern in "${patterns[@]}"; do
        if ! listed=$("$program" --gtest_list_tests --gtest_filter="$pattern"); then
            echo "$program could not list its tests" >&2
            exit 1
        fi
        # Test names are the indented lines; suites stand at the margin.
        if ! grep -q '^  ' <<< "$listed"; then
            echo "pattern $pattern selects no test of $(basename "$program")" >&2
            empty=$((empty + 1))
        fi
    done
done
if [ $empty -ne 0 ]; then
    echo "$empty pattern(s) select no test: name the tests as they are called now" >&2
    exit 1
fi
if [ $run -eq 1 ]; then
    exec "$program" --gtest_filter="$filter"
fi
echo "every pattern selects a test"
