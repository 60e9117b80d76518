#!/usr/bin/env bash
# Fails when a C++ source differs from the layout .clang-format gives it.
#   tools/check-format.sh          check every tracked .cpp and .h
#   tools/check-format.sh --fix    rewrite them in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror --style=file "${files[@]}"
echo "format: ${#files[@]} files as .clang-format lays them out"
