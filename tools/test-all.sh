#!/usr/bin/env bash
# Installs what is missing, builds the Linux and the Windows (MinGW-w64, run
# under Wine) targets with warnings as errors, and runs every test of both;
# then the Linux tests again with AddressSanitizer and UBSan (unoptimised),
# and each fuzz target for a minute. Each stage prints its time at its end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-packages.sh" test
jobs=$(nproc)
start=$SECONDS
stage_start=$SECONDS

stage() {
  echo "=== $1 ==="
  stage_start=$SECONDS
}

stage_done() {
  echo "--- $1: $((SECONDS - stage_start)) s"
}

# Every ctest call fails when it finds no test at all.
run_tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"
}

stage "Linux build"
cmake -S "$root" -B "$root/build" -G Ninja -DLEMEZOLV_WERROR=ON -DLEMEZOLV_TESTS=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
run_tests "$root/build"
stage_done "Linux build and tests"

stage "Windows build (under Wine)"
cmake -S "$root" -B "$root/build-win" -G Ninja -DLEMEZOLV_WERROR=ON -DLEMEZOLV_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$root/build-win" -j "$jobs"
run_tests "$root/build-win"
stage_done "Windows build and tests"

stage "Sanitizer build (AddressSanitizer, UBSan)"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLEMEZOLV_WERROR=ON \
  -DLEMEZOLV_TESTS=ON -DLEMEZOLV_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
run_tests "$root/build-asan"
stage_done "sanitizer build and tests"

stage "Fuzzing (60 s per target)"
"$root/tools/fuzz.sh" 60
stage_done "fuzzing"

echo "--- all stages: $((SECONDS - start)) s"
