#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) in
# build-fuzz/ and runs each for SECONDS seconds on a copy of its seed corpus,
# two targets at a time. Fails when any target reports a finding.
#   tools/fuzz.sh SECONDS [TARGET...]
# Each run's log and any crash input stay in build-fuzz/runs/<target>/.
# LEMEZOLV_FUZZ_BUILD=FOLDER takes the targets from a build already
# configured with clang and -DLEMEZOLV_FUZZ=ON (CI's sanitizer build).
# LEMEZOLV_FUZZ_JOBS=N runs N targets at a time (2, the machine's cores, by
# default; CI runs all side by side, each for its time on a share of them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: tools/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_ifo fuzz_settings fuzz_cmdline fuzz_datetime fuzz_report fuzz_image)
fi
build="${LEMEZOLV_FUZZ_BUILD:-$root/build-fuzz}"

if [ -z "${LEMEZOLV_FUZZ_BUILD:-}" ]; then
  cmake -S "$root" --preset fuzz >/dev/null
fi
cmake --build "$build" -j 2 --target "${targets[@]}"

# Runs one target; the corpus copy grows, the committed seeds do not.
run_one() {
  local target=$1 out="$build/runs/$1"
  rm -rf "$out"
  mkdir -p "$out/corpus" "$out/artifacts"
  if [ -d "$root/fuzz/corpus/$target" ]; then cp "$root/fuzz/corpus/$target/"* "$out/corpus/"; fi
  if [ "$target" = fuzz_ifo ]; then
    # Every title-set file of the fixture discs, and of the real discs when
    # they are there, seeds the reader's corpus too.
    local file
    for file in "$root"/test/discs/*/VIDEO_TS/*.IFO "$root"/../shared/discs/*/VIDEO_TS/VTS_0[1-3]_0.IFO; do
      [ -f "$file" ] && cp "$file" "$out/corpus/$(basename "$(dirname "$(dirname "$file")")")-$(basename "$file")"
    done
  fi
  if [ "$target" = fuzz_image ]; then
    # Images of the fixture and real discs with every file cut to one sector,
    # as sparse inputs (tools/sparse-image.py): a few KiB each.
    "$root/tools/make-fixture-images.sh" "$out/images" --trim
    local image
    for image in "$out"/images/*.iso; do
      "$root/tools/sparse-image.py" "$image" "$out/corpus/$(basename "$image" .iso).sparse"
    done
    rm -rf "$out/images"
  fi
  # A settings file or a command line of 1 KiB holds every rule many times
  # over: longer inputs reach no further code, they only take longer.
  local options=()
  case "$target" in
    fuzz_settings | fuzz_cmdline) options=(-max_len=1024) ;;
  esac
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    ${options[@]+"${options[@]}"} -artifact_prefix="$out/artifacts/" "$out/corpus" >"$out/log" 2>&1; then
    echo "$target: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$out/log" | tail -1)"
    grep -E '^stat::number_of_executed_units' "$out/log" | sed "s/^/$target: /" || true
    return 0
  fi
  echo "$target: FINDING (log: $out/log)"
  grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$out/log" | head -20 | sed "s/^/$target: /" || true
  return 1
}

jobs=${LEMEZOLV_FUZZ_JOBS:-2}
passed=0
failed=0
pids=()
finish_oldest() {
  if wait "${pids[0]}"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  pids=("${pids[@]:1}")
}
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then finish_oldest; fi
done
while [ ${#pids[@]} -gt 0 ]; do finish_oldest; done
echo "fuzz (${seconds}s per target): $passed passed, $failed failed"
[ $failed -eq 0 ]
