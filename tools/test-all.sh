#!/usr/bin/env bash
# Installs what is missing, builds the Linux and the Windows (MinGW-w64, run
# under Wine) targets with warnings as errors, and runs every test of both;
# then the Linux tests again with AddressSanitizer and UBSan, and each fuzz
# target for a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-packages.sh" test
jobs=$(nproc)

echo "=== Linux build ==="
cmake -S "$root" -B "$root/build" -G Ninja -DLEMEZOLV_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "=== Windows build (under Wine) ==="
cmake -S "$root" -B "$root/build-win" -G Ninja -DLEMEZOLV_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$root/build-win" -j "$jobs"
ctest --test-dir "$root/build-win" --output-on-failure

echo "=== Sanitizer build (AddressSanitizer, UBSan) ==="
cmake -S "$root" -B "$root/build-asan" -G Ninja -DLEMEZOLV_WERROR=ON -DLEMEZOLV_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

echo "=== Fuzzing (60 s per target) ==="
"$root/tools/fuzz.sh" 60
