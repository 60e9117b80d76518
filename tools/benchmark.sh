#!/usr/bin/env bash
# Compares a run of the tool with lsdvd on the same disc folders: opens and
# reads of the disc's IFO and BUP files and the bytes read from them
# (strace), instructions of the whole run (callgrind) and peak resident
# memory (GNU time); then the same disc as an image (genisoimage -dvd-video
# -udf, made here): opens and reads of the image and the bytes read from it.
# A benchmark, not a test: it prints figures and ratios, and fails only when
# a tool is missing.
#   tools/benchmark.sh [DISC_FOLDER...]   (default: the real discs in
#                                          ../shared/discs)
# LEMEZOLV_BENCH_TOOL=PATH measures that program instead of build/app/lemezolv
# (an older build, for before-and-after figures).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in strace valgrind lsdvd /usr/bin/time genisoimage; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: apt-get install strace valgrind lsdvd time genisoimage" >&2
    exit 1
  fi
done

if [ -n "${LEMEZOLV_BENCH_TOOL:-}" ]; then
  tool=$LEMEZOLV_BENCH_TOOL
else
  cmake -S "$root" --preset native >/dev/null
  cmake --build "$root/build" -j2 --target lemezolv >/dev/null
  tool="$root/build/app/lemezolv"
fi

# lsdvd needs a whole disc: on the fixture discs (IFO and BUP files only) it
# stops early, so they make no fair comparison.
if [ $# -eq 0 ]; then
  for disc in "$root"/../shared/discs/*/; do
    [ -d "$disc/VIDEO_TS" ] && set -- "$@" "$(cd "$disc" && pwd)"
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "OPENS READS BYTES" of the IFO and BUP files under FOLDER (or of the image
# file FOLDER itself when IMAGE is 1), from an strace log of
# open/openat/read/pread64/close calls: every open of such a file counts (a
# failed one too); descriptors are followed from open to close.
file_io() {
  local folder=$1 log=$2 image=${3:-0}
  awk -v folder="$folder" -v image="$image" '
    function disc_file(path) {
      if (image) return path == folder
      return index(path, folder) == 1 && tolower(path) ~ /\.(ifo|bup)$/
    }
    match($0, /^[0-9]+ +/) { pid = substr($0, RSTART, RLENGTH - 1) + 0; line = substr($0, RLENGTH + 1) }
    line ~ /^open(at)?\(/ {
      path = line; sub(/^open(at)?\([^"]*"/, "", path); sub(/".*/, "", path)
      if (path !~ /^\//) path = cwd "/" path
      fd = line; sub(/.*= /, "", fd); sub(/ .*/, "", fd)
      if (disc_file(path)) { opens++; if (fd ~ /^[0-9]+$/) open_path[pid, fd] = path }
      next
    }
    line ~ /^(read|pread64)\(/ {
      fd = line; sub(/^[a-z0-9]+\(/, "", fd); sub(/,.*/, "", fd)
      n = line; sub(/.*= /, "", n)
      if ((pid, fd) in open_path) { reads++; if (n ~ /^[0-9]+$/) bytes += n }
      next
    }
    line ~ /^close\(/ { fd = line; sub(/^close\(/, "", fd); sub(/\).*/, "", fd); delete open_path[pid, fd] }
    END { printf "%d %d %d\n", opens, reads, bytes }' cwd="$PWD" "$log"
}

instructions() {
  local log=$1
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | head -n 1
}

ratio() {  # "1/N" when A is N times smaller than B, "Nx" when A is N times B
  awk -v a="$1" -v b="$2" -v digits="$3" 'BEGIN {
    if (b <= 0) print "-"
    else if (a > b) printf "%.1fx", a / b
    else printf "1/%." digits "f", b / (a > 0 ? a : 1) }'
}

trace="-f -qq -e trace=open,openat,read,pread64,close"
for disc in "$@"; do
  disc=$(cd "$disc" && pwd)
  cd "$work"
  # shellcheck disable=SC2086
  strace $trace -o "$work/ours.strace" "$tool" "$disc" >/dev/null
  # shellcheck disable=SC2086
  strace $trace -o "$work/lsdvd.strace" lsdvd -a -s "$disc" >/dev/null 2>&1 || true
  read -r ours_opens ours_reads ours_bytes < <(file_io "$disc" "$work/ours.strace")
  read -r lsdvd_opens lsdvd_reads lsdvd_bytes < <(file_io "$disc" "$work/lsdvd.strace")
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tool" "$disc" >/dev/null 2>"$work/ours.cg"
  valgrind --tool=callgrind --callgrind-out-file=/dev/null lsdvd -a -s "$disc" >/dev/null 2>"$work/lsdvd.cg" || true
  ours_instr=$(instructions "$work/ours.cg")
  lsdvd_instr=$(instructions "$work/lsdvd.cg")
  /usr/bin/time -f %M -o "$work/ours.kb" "$tool" "$disc" >/dev/null
  /usr/bin/time -f %M -o "$work/lsdvd.kb" lsdvd -a -s "$disc" >/dev/null 2>&1 || true
  ours_kb=$(tail -n 1 "$work/ours.kb")
  lsdvd_kb=$(tail -n 1 "$work/lsdvd.kb")
  title_sets=$(find "$disc" -maxdepth 2 -iname 'vts_*_0.ifo' | wc -l)
  echo "$(basename "$disc") ($title_sets title sets)"
  printf '  %-38s %12s %12s %8s\n' "" Lemezolv "lsdvd -a -s" ratio
  printf '  %-38s %12s %12s %8s\n' "opens of IFO/BUP files (strace)" "$ours_opens" "$lsdvd_opens" "$(ratio "$ours_opens" "$lsdvd_opens" 1)"
  printf '  %-38s %12s %12s %8s\n' "reads of IFO/BUP files (strace)" "$ours_reads" "$lsdvd_reads" "$(ratio "$ours_reads" "$lsdvd_reads" 1)"
  printf '  %-38s %12s %12s %8s\n' "bytes read from them (strace)" "$ours_bytes" "$lsdvd_bytes" "$(ratio "$ours_bytes" "$lsdvd_bytes" 0)"
  printf '  %-38s %12s %12s %8s\n' "instructions, whole run (callgrind)" "$ours_instr" "$lsdvd_instr" "$(ratio "$ours_instr" "$lsdvd_instr" 1)"
  printf '  %-38s %12s %12s\n' "peak resident memory, kB (GNU time)" "$ours_kb" "$lsdvd_kb"

  # The same disc as an image: what is read of the image file.
  image="$work/$(basename "$disc").iso"
  genisoimage -quiet -dvd-video -udf -V BENCHMARK -o "$image" "$disc"
  # shellcheck disable=SC2086
  strace $trace -o "$work/ours-image.strace" "$tool" "$image" >/dev/null
  # shellcheck disable=SC2086
  strace $trace -o "$work/lsdvd-image.strace" lsdvd -a -s "$image" >/dev/null 2>&1 || true
  read -r image_opens image_reads image_bytes < <(file_io "$image" "$work/ours-image.strace" 1)
  read -r lsdvd_image_opens lsdvd_image_reads lsdvd_image_bytes < <(file_io "$image" "$work/lsdvd-image.strace" 1)
  printf '  %-38s %12s %12s %8s\n' "opens of the image (strace)" "$image_opens" "$lsdvd_image_opens" "$(ratio "$image_opens" "$lsdvd_image_opens" 1)"
  printf '  %-38s %12s %12s %8s\n' "reads of the image (strace)" "$image_reads" "$lsdvd_image_reads" "$(ratio "$image_reads" "$lsdvd_image_reads" 1)"
  printf '  %-38s %12s %12s %8s\n' "bytes read from it (strace)" "$image_bytes" "$lsdvd_image_bytes" "$(ratio "$image_bytes" "$lsdvd_image_bytes" 0)"
  printf '  %-38s %12s\n' "  more than from the folder" "$((image_bytes - ours_bytes))"
  rm -f "$image"
done

# Peak resident memory on the inputs of the stress tests: the sample disc for
# comparison, 99 title sets, a settings file of 10 MB (100 000 lines that
# match nothing), and a title-set file padded to 50 MB.
sample="$root/test/discs/sample/VIDEO_TS"
make_input() {
  local kind=$1 folder=$2
  mkdir -p "$folder/disc/VIDEO_TS"
  case "$kind" in
    sample) cp "$sample"/* "$folder/disc/VIDEO_TS/" ;;
    99-title-sets)
      for number in $(seq -w 1 99); do
        cp "$sample/VTS_02_0.IFO" "$folder/disc/VIDEO_TS/VTS_${number}_0.IFO"
        cp "$sample/VTS_02_0.BUP" "$folder/disc/VIDEO_TS/VTS_${number}_0.BUP"
      done ;;
    10-mb-settings)
      cp "$sample"/* "$folder/disc/VIDEO_TS/"
      awk 'BEGIN { pad = sprintf("%87s", ""); gsub(/ /, "x", pad)
                   for (i = 0; i < 100000; i++) printf "filler%06d=%s\r\n", i, pad }' >"$folder/Lemezolv.ini" ;;
    50-mb-title-set)
      cp "$sample/VTS_02_0.IFO" "$folder/disc/VIDEO_TS/VTS_01_0.IFO"
      truncate -s 50M "$folder/disc/VIDEO_TS/VTS_01_0.IFO" ;;
  esac
}
echo
printf '%-28s %12s\n' "input" "peak kB"
for kind in sample 99-title-sets 10-mb-settings 50-mb-title-set; do
  input="$work/$kind"
  make_input "$kind" "$input"
  (cd "$input" && /usr/bin/time -f %M -o "$input/kb" "$tool" disc >/dev/null)
  printf '%-28s %12s\n' "$kind" "$(tail -n 1 "$input/kb")"
done
