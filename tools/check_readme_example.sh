#!/usr/bin/env bash
# The README's C program is examples/vog_example.c, word for word, so that
# what it shows is what CTest builds and runs.
# usage: check_readme_example.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if ! diff <(sed -n '/^```c$/,/^```$/p' README.md | sed '1d;$d') examples/vog_example.c; then
    echo "README.md's C block differs from examples/vog_example.c (lines above: < README, > file)"
    exit 1
fi
echo "README.md shows examples/vog_example.c"
