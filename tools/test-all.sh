#!/usr/bin/env bash
# Installs what is missing, builds the Linux and the Windows (MinGW-w64, run
# under Wine) targets as Release builds with warnings as errors, and runs
# every test of both, the download packages made from those two builds
# included; then the Linux tests again in an unoptimised clang build with
# AddressSanitizer and UBSan, whose fuzz targets then run side by side for a
# minute.
# Each stage prints its time at its end; at the end, passed or failed, the
# tests that were skipped are listed with their reasons.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The tests use file names in several scripts (accented, Japanese), which
# Python and Wine pass through the locale's character set: a caller with no
# locale set (a fresh machine, env -i), C, POSIX or a non-UTF-8 locale would
# otherwise make them fail. Tests that need another locale set it themselves.
export LC_ALL=C.UTF-8
unset LANGUAGE
jobs=$(nproc)
start=$SECONDS
stage_start=$SECONDS

stage_name=""
stage() {
  echo "=== $1 ==="
  stage_name=$1
  stage_start=$SECONDS
}

stage_done() {
  echo "--- $1: $((SECONDS - stage_start)) s"
}

# Every ctest call fails when it finds no test at all. Further arguments go
# to ctest.
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}

# The skipped tests of every build that ran its tests, from CTest's log of
# this run (an older log is removed first, so that none is listed twice).
test_builds=("$root/build" "$root/build-win" "$root/build-asan")
for build in "${test_builds[@]}"; do
  rm -f "$build/Testing/Temporary/LastTest.log"
done
list_skipped() {
  local status=$?
  if command -v python3 >/dev/null; then
    python3 "$root/tools/skipped-tests.py" "${test_builds[@]}" || true
  fi
  if [ $status -ne 0 ]; then
    echo "test-all.sh: failed in the stage \"$stage_name\"" >&2
  fi
}
trap list_skipped EXIT

stage "Packages (installs what is missing with apt-get)"
"$root/tools/install-packages.sh" test
stage_done "packages"

stage "Format check"
"$root/tools/check-format.sh"
stage_done "format check"

# The builds are the presets of CMakePresets.json. The native build makes
# the download packages from the two Release builds of this run.
stage "Linux and Windows builds"
cmake -S "$root" --preset native -DLEMEZOLV_RELEASE_FROM="$root/build;$root/build-win" >/dev/null
cmake --build "$root/build" -j "$jobs"
cmake -S "$root" --preset windows >/dev/null
cmake --build "$root/build-win" -j "$jobs"
stage_done "Linux and Windows builds"

stage "Linux tests (and the download packages of both builds)"
run_tests "$root/build"
stage_done "Linux tests"

stage "Windows tests (under Wine)"
# Under Wine a test program has, rarely, ended at once without a line of
# output (seen once in some fifteen runs of this stage, never on Linux, and
# not reproduced alone): a test that fails is run once more, and ctest's
# output above shows both tries.
run_tests "$root/build-win" --repeat until-pass:2
stage_done "Windows tests"

stage "Sanitizer build (clang, AddressSanitizer, UBSan, unoptimised)"
cmake -S "$root" --preset sanitizer >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
run_tests "$root/build-asan"
stage_done "sanitizer build and tests"

stage "Fuzzing (the sanitizer build's targets, all side by side for 60 s)"
LEMEZOLV_FUZZ_BUILD="$root/build-asan" LEMEZOLV_FUZZ_JOBS=6 "$root/tools/fuzz.sh" 60
stage_done "fuzzing"

echo "--- all stages: $((SECONDS - start)) s"
