#!/usr/bin/env bash
# Compares a run of the tool with lsdvd on the same disc folders: bytes read
# from the disc's files (strace), instructions of the whole run (callgrind)
# and peak resident memory (GNU time). A benchmark, not a test: it prints
# figures and the two ratios, and fails only when a tool is missing.
#   tools/benchmark.sh [DISC_FOLDER...]   (default: the real discs in
#                                          ../shared/discs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in strace valgrind lsdvd /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: apt-get install strace valgrind lsdvd time" >&2
    exit 1
  fi
done

cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target lemezolv >/dev/null
tool="$root/build/app/lemezolv"

# lsdvd needs a whole disc: on the fixture discs (IFO and BUP files only) it
# stops early, so they make no fair comparison.
if [ $# -eq 0 ]; then
  for disc in "$root"/../shared/discs/*/; do
    [ -d "$disc/VIDEO_TS" ] && set -- "$@" "$(cd "$disc" && pwd)"
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Bytes that a command read from files under FOLDER, from an strace log of
# openat/read/pread64 calls: descriptors are followed from open to close.
bytes_read() {
  local folder=$1 log=$2
  awk -v folder="$folder" '
    match($0, /^[0-9]+ +/) { pid = substr($0, RSTART, RLENGTH - 1) + 0; line = substr($0, RLENGTH + 1) }
    line ~ /^openat\(/ {
      path = line; sub(/^openat\([^"]*"/, "", path); sub(/".*/, "", path)
      fd = line; sub(/.*= /, "", fd)
      if (fd ~ /^[0-9]+$/) open_path[pid, fd] = path
      next
    }
    line ~ /^(read|pread64)\(/ {
      fd = line; sub(/^[a-z0-9]+\(/, "", fd); sub(/,.*/, "", fd)
      n = line; sub(/.*= /, "", n)
      if (n ~ /^[0-9]+$/ && index(open_path[pid, fd], folder) == 1) total += n
      next
    }
    line ~ /^close\(/ { fd = line; sub(/^close\(/, "", fd); sub(/\).*/, "", fd); delete open_path[pid, fd] }
    END { print total + 0 }' "$log"
}

instructions() {
  local log=$1
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | head -n 1
}

printf '%-28s %14s %14s %7s %14s %14s %7s %9s %9s\n' disc "bytes ours" "bytes lsdvd" ratio "instr ours" "instr lsdvd" ratio "kB ours" "kB lsdvd"
for disc in "$@"; do
  disc=$(cd "$disc" && pwd)
  name=$(basename "$disc")
  cd "$work"
  strace -f -qq -e trace=openat,read,pread64,close -o "$work/ours.strace" "$tool" "$disc" >/dev/null
  strace -f -qq -e trace=openat,read,pread64,close -o "$work/lsdvd.strace" lsdvd -a -s "$disc" >/dev/null 2>&1 || true
  ours_bytes=$(bytes_read "$disc" "$work/ours.strace")
  lsdvd_bytes=$(bytes_read "$disc" "$work/lsdvd.strace")
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tool" "$disc" >/dev/null 2>"$work/ours.cg"
  valgrind --tool=callgrind --callgrind-out-file=/dev/null lsdvd -a -s "$disc" >/dev/null 2>"$work/lsdvd.cg" || true
  ours_instr=$(instructions "$work/ours.cg")
  lsdvd_instr=$(instructions "$work/lsdvd.cg")
  /usr/bin/time -f %M -o "$work/ours.kb" "$tool" "$disc" >/dev/null
  /usr/bin/time -f %M -o "$work/lsdvd.kb" lsdvd -a -s "$disc" >/dev/null 2>&1 || true
  ours_kb=$(tail -n 1 "$work/ours.kb")
  lsdvd_kb=$(tail -n 1 "$work/lsdvd.kb")
  printf '%-28s %14s %14s %7s %14s %14s %7s %9s %9s\n' "$name" "$ours_bytes" "$lsdvd_bytes" \
    "$(awk -v a="$ours_bytes" -v b="$lsdvd_bytes" 'BEGIN { if (b > 0) printf "1/%.0f", b / (a > 0 ? a : 1); else print "-" }')" \
    "$ours_instr" "$lsdvd_instr" \
    "$(awk -v a="$ours_instr" -v b="$lsdvd_instr" 'BEGIN { if (b > 0) printf "1/%.1f", b / a; else print "-" }')" \
    "$ours_kb" "$lsdvd_kb"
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
