#!/usr/bin/env bash
# Builds the tool and runs it on the sample disc shipped in the repository,
# in a temporary folder, then shows the Lemezolv.out it wrote.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-packages.sh" run
# A build folder of its own: the test command builds the tests in build/.
cmake -S "$root" --preset sample >/dev/null
cmake --build "$root/build-sample" --target lemezolv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/test/discs/sample" "$work/disc"
cd "$work"
"$root/build-sample/app/lemezolv" disc
echo "--- Lemezolv.out ---"
cat Lemezolv.out
