#!/usr/bin/env bash
# Measures the tool beside a yardstick: tools/limit.c, the least a run on a
# disc folder can cost (the same Lemezolv.out and standard output, with only
# the system calls the job needs), a static `return 0` (the floor) and
# lsdvd -a -s. One run prints:
#  - instructions of the whole run (callgrind) of each, the tool on the disc
#    folder and on a UDF image of it, on the real nine-title-set disc and on
#    discs of 10 to 99 title sets made here from its files, with the cost of
#    each title set more;
#  - opens, reads and bytes read of the disc's files (strace);
#  - the drive model (tools/drive-model.py): seeks and modelled time in a DVD
#    drive of the tool and lsdvd on images laid out as pressed discs;
#  - the Windows build under Wine beside a trivial MinGW-w64 program (wall
#    clock, medians of interleaved runs);
#  - each target as met or not met, with its figure: the instruction counts
#    as a guard against code that costs without need (a user waits for the
#    drive, not for these microseconds), the drive section's own targets for
#    the reads in disc order;
#  - peak resident memory on the inputs of the stress tests (GNU time).
# First it checks that the limit writes the same Lemezolv.out and standard
# output as the tool (DATE and TIME masked) on every fixture disc and every
# disc it measures. A benchmark, not a test: it installs what is missing
# (tools/install-packages.sh bench) and fails only when the real disc is
# missing or the limit's output differs from the tool's.
#   tools/benchmark.sh
# LEMEZOLV_BENCH_TOOL=PATH      measure that Linux program instead of
#                               build/app/lemezolv (an older build, for
#                               before-and-after figures)
# LEMEZOLV_BENCH_WIN_BUILD=DIR  a Windows build folder (app/lemezolv.exe and
#                               wine-run.sh) instead of build-win
# LEMEZOLV_BENCH_WINE_RUNS=N    runs of each program under Wine (default 31)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
real_disc="$root/../shared/discs/pal-lpcm-9vts"
wine_runs=${LEMEZOLV_BENCH_WINE_RUNS:-31}

# What both test builds use, and valgrind and GNU time, which only the
# benchmark uses.
"$root/tools/install-packages.sh" bench
if [ ! -d "$real_disc/VIDEO_TS" ]; then
  echo "missing the real disc: $real_disc/VIDEO_TS" >&2
  exit 1
fi

# Release builds only: the figures are those of the program users get.
release_build() {  # PRESET FOLDER: configure and build the tool there
  cmake -S "$root" --preset "$1" >/dev/null
  cmake --build "$2" -j2 --target lemezolv >/dev/null
}
build_type() {  # the CMAKE_BUILD_TYPE of the build folder above PROGRAM, or "unknown"
  local cache
  cache="$(dirname "$(dirname "$1")")/CMakeCache.txt"
  sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache" 2>/dev/null | grep . || echo unknown
}
if [ -n "${LEMEZOLV_BENCH_TOOL:-}" ]; then
  tool=$(cd "$(dirname "$LEMEZOLV_BENCH_TOOL")" && pwd)/$(basename "$LEMEZOLV_BENCH_TOOL")
else
  release_build native "$root/build"
  tool="$root/build/app/lemezolv"
fi
if [ -n "${LEMEZOLV_BENCH_WIN_BUILD:-}" ]; then
  win_build=$(cd "$LEMEZOLV_BENCH_WIN_BUILD" && pwd)
else
  release_build windows "$root/build-win"
  win_build="$root/build-win"
fi
exe="$win_build/app/lemezolv.exe"
wine_run="$win_build/wine-run.sh"
for program in "$tool" "$exe" "$wine_run"; do
  if [ ! -x "$program" ]; then
    echo "missing $program" >&2
    exit 1
  fi
done

work=$(cd "$(mktemp -d)" && pwd -P)  # real paths: strace -y shows those
wine_started=0
cleanup() {
  if [ "$wine_started" = 1 ]; then "$wine_run" --stop; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The yardsticks, built here.
mkdir -p "$work/bin"
gcc -static -O2 -Wall -Wextra -Werror -o "$work/bin/limit" "$root/tools/limit.c"
printf 'int main(void) { return 0; }\n' >"$work/bin/floor.c"
gcc -static -O2 -Wall -Wextra -Werror -o "$work/bin/floor" "$work/bin/floor.c"
x86_64-w64-mingw32-gcc -static -O2 -Wall -Wextra -Werror -o "$work/bin/trivial.exe" "$work/bin/floor.c"
limit="$work/bin/limit"
floor="$work/bin/floor"

# Discs of N title sets: title set K is a byte copy of the real disc's title
# set ((K - 1) mod 9) + 1, renumbered, with its .BUP; VIDEO_TS.IFO copied.
# Pairs nine apart give the cost of a title set more at 10, 50 and 99 over
# whole rounds of the nine.
sizes=(10 19 50 59 90 99)
mkdir -p "$work/discs" "$work/images"
mkdir -p "$work/discs/9"
cp -r "$real_disc/VIDEO_TS" "$work/discs/9/"
for count in "${sizes[@]}"; do
  folder="$work/discs/$count/VIDEO_TS"
  mkdir -p "$folder"
  cp "$real_disc/VIDEO_TS/VIDEO_TS.IFO" "$real_disc/VIDEO_TS/VIDEO_TS.BUP" "$folder/"
  for number in $(seq 1 "$count"); do
    from=$(printf %02d $(((number - 1) % 9 + 1)))
    to=$(printf %02d "$number")
    cp "$real_disc/VIDEO_TS/VTS_${from}_0.IFO" "$folder/VTS_${to}_0.IFO"
    cp "$real_disc/VIDEO_TS/VTS_${from}_0.BUP" "$folder/VTS_${to}_0.BUP"
  done
done
for count in 9 "${sizes[@]}"; do
  genisoimage -quiet -dvd-video -udf -V LEMEZOLV -o "$work/images/$count.iso" "$work/discs/$count/"
done

# Every program runs with the same environment: that of an ordinary shell,
# 40 variables, so that the C library's start-up (which grows with the
# environment) costs the same in every run and on every machine.
mkdir -p "$work/run"
bench_env=(
  HOME=/home/user USER=user LOGNAME=user SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
  LANG=C.UTF-8 LANGUAGE= TERM=xterm-256color COLORTERM=truecolor SHLVL=1 "PWD=$work/run" OLDPWD=/home/user
  _=/usr/bin/env MAIL=/var/mail/user HOSTNAME=debian EDITOR=vi VISUAL=vi PAGER=less
  "LESSOPEN=| /usr/bin/lesspipe %s" "LESSCLOSE=/usr/bin/lesspipe %s %s"
  "LS_COLORS=rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:bd=40;33;01:cd=40;33;01:or=40;31;01:mi=00:su=37;41:sg=30;43:ca=00:tw=30;42:ow=34;42:st=37;44:ex=01;32"
  XDG_SESSION_TYPE=tty XDG_SESSION_CLASS=user XDG_SESSION_ID=3 XDG_RUNTIME_DIR=/run/user/1000
  XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
  DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus "SSH_CLIENT=192.168.1.20 52114 22"
  "SSH_CONNECTION=192.168.1.20 52114 192.168.1.10 22" SSH_TTY=/dev/pts/0 MOTD_SHOWN=pam HISTSIZE=1000
  HISTFILESIZE=2000 HISTCONTROL=ignoreboth GPG_TTY=/dev/pts/0 TMUX_TMPDIR=/tmp LESSHISTFILE=- MANPAGER=less
  QT_ACCESSIBILITY=1
)
in_env() { (cd "$work/run" && env -i "${bench_env[@]}" "$@"); }

# DATE and TIME name the moment of the run; every other byte must agree.
masked() { sed 's/^\(DATE\|TIME\)=[^\r]*/\1=*/' "$1"; }

# The limit is a yardstick only where it writes what the tool writes.
check_same() {  # NAME FOLDER
  local name=$1 folder=$2 program
  for program in tool limit; do
    mkdir -p "$work/check/$program"
    local binary=$tool
    if [ "$program" = limit ]; then binary=$limit; fi
    (cd "$work/check/$program" && rm -f Lemezolv.out && env -i "${bench_env[@]}" "$binary" "$folder" >stdout)
  done
  local part
  for part in Lemezolv.out stdout; do
    if ! diff <(masked "$work/check/tool/$part") <(masked "$work/check/limit/$part") >"$work/check/diff"; then
      echo "the limit's $part differs from the tool's on $name (< tool, > limit):" >&2
      cat -A "$work/check/diff" >&2
      exit 1
    fi
  done
}
checked=()
for folder in "$root"/test/discs/*/; do
  [ -d "$folder/VIDEO_TS" ] || continue
  check_same "$(basename "$folder")" "$folder"
  checked+=("$(basename "$folder")")
done
for count in 9 "${sizes[@]}"; do
  check_same "$count title sets" "$work/discs/$count"
done

instructions() {  # PROGRAM ARGS...: instructions of the whole run
  in_env valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/callgrind.log" || true
  local count
  count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log" | head -n 1)
  if [ -z "$count" ]; then
    echo "callgrind gave no count for $*:" >&2
    cat "$work/callgrind.log" >&2
    exit 1
  fi
  echo "$count"
}
declare -A limit_cost tool_cost image_cost lsdvd_cost
floor_cost=$(instructions "$floor")
for count in 9 "${sizes[@]}"; do
  limit_cost[$count]=$(instructions "$limit" "$work/discs/$count")
  tool_cost[$count]=$(instructions "$tool" "$work/discs/$count")
  image_cost[$count]=$(instructions "$tool" "$work/images/$count.iso")
done
for count in 9 99; do
  lsdvd_cost[$count]=$(instructions lsdvd -a -s "$work/discs/$count")
done

group() {  # 1234567 -> 1 234 567
  awk -v n="$1" 'BEGIN { s = sprintf("%.0f", n < 0 ? -n : n); out = ""
    while (length(s) > 3) { out = " " substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
    print (n < 0 ? "-" : "") s out }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1fx", a / b }'; }
with_ratio() { echo "$(group "$1") ($(ratio "$1" "$2"))"; }
step() { echo $((($2 - $1) / 9)); }  # per title set over nine more

echo "Instructions of the whole run (callgrind; every program started by env -i with the same"
echo "40 variables of an ordinary shell, LANG=C.UTF-8 among them). Ratios: to the limit."
echo "Discs of 10 to 99 title sets: copies of the real disc's, renumbered."
format='%-30s %9s %10s %18s %18s %18s\n'
# shellcheck disable=SC2059
printf "$format" disc floor limit "tool, folder" "tool, UDF image" "lsdvd -a -s"
for count in 9 "${sizes[@]}"; do
  label="$count title sets"
  if [ "$count" = 9 ]; then label="real, 9 title sets"; fi
  lsdvd_figure=""
  if [ -n "${lsdvd_cost[$count]:-}" ]; then lsdvd_figure=$(group "${lsdvd_cost[$count]}"); fi
  # shellcheck disable=SC2059
  printf "$format" "$label" "$(group "$floor_cost")" "$(group "${limit_cost[$count]}")" \
    "$(with_ratio "${tool_cost[$count]}" "${limit_cost[$count]}")" \
    "$(with_ratio "${image_cost[$count]}" "${limit_cost[$count]}")" "$lsdvd_figure"
done
declare -A limit_step tool_step image_step
for pair in 10:19 50:59 90:99; do
  from=${pair%%:*} to=${pair#*:}
  limit_step[$to]=$(step "${limit_cost[$from]}" "${limit_cost[$to]}")
  tool_step[$to]=$(step "${tool_cost[$from]}" "${tool_cost[$to]}")
  image_step[$to]=$(step "${image_cost[$from]}" "${image_cost[$to]}")
  lsdvd_figure=""
  # lsdvd reads the title sets VIDEO_TS.IFO lists: nine on every copy.
  if [ "$to" = 99 ]; then lsdvd_figure="$(group $(((lsdvd_cost[99] - lsdvd_cost[9]) / 90))) (9 to 99)"; fi
  # shellcheck disable=SC2059
  printf "$format" "each title set more, $from to $to" "" "$(group "${limit_step[$to]}")" \
    "$(group "${tool_step[$to]}")" "$(group "${image_step[$to]}")" "$lsdvd_figure"
done
echo "The limit and the tool write the same Lemezolv.out and standard output (DATE and TIME"
echo "masked) on the fixture discs (${checked[*]}) and on every disc above."
echo "lsdvd reads the title sets that VIDEO_TS.IFO lists, nine on every disc here."
# A folder run on Linux reads the system's mount table, whose length is the
# machine's: say it, so that figures from two machines can be set side by side.
if [ -r /proc/self/mountinfo ]; then
  echo "A folder run reads this machine's mount table: $(wc -l </proc/self/mountinfo) lines (/proc/self/mountinfo)."
fi

# Opens, reads and bytes read of the disc's IFO and BUP files (or of the image
# file itself), from an strace log with descriptors shown as paths (-y): every
# open of such a file counts, a failed one too.
file_io() {  # FOLDER_OR_IMAGE LOG IMAGE(0/1): prints "OPENS READS BYTES"
  local folder=$1 log=$2 image=$3
  awk -v folder="$folder" -v image="$image" -v cwd="$work/run" '
    function disc_file(path) {
      if (image) return path == folder
      return index(path, folder "/") == 1 && tolower(path) ~ /\.(ifo|bup)$/
    }
    function fd_path(text) {  # "3</a/b>..." -> "/a/b"
      sub(/^[0-9]+</, "", text); sub(/>.*/, "", text); return text
    }
    match($0, /^[0-9]+ +/) { line = substr($0, RLENGTH + 1) }
    line ~ /^open(at)?\(/ {
      if (match(line, /= [0-9]+<[^>]*>/)) {
        path = fd_path(substr(line, RSTART + 2, RLENGTH - 2))
      } else {  # a failed open: its name, from the folder it names or the current one
        path = line; sub(/^open(at)?\([^"]*"/, "", path); sub(/".*/, "", path)
        base = cwd
        if (line ~ /^openat\([0-9]+</) { base = line; sub(/^openat\(/, "", base); base = fd_path(base) }
        if (path !~ /^\//) path = base "/" path
      }
      if (disc_file(path)) opens++
      next
    }
    line ~ /^(read|pread64)\([0-9]+</ {
      path = line; sub(/^[a-z0-9]+\(/, "", path); path = fd_path(path)
      n = line; sub(/.*= /, "", n)
      if (disc_file(path)) { reads++; if (n ~ /^[0-9]+$/) bytes += n }
    }
    END { printf "%d %d %d\n", opens, reads, bytes }' "$log"
}
traced() {  # TARGET IMAGE(0/1) PROGRAM ARGS...: file_io of one run
  local target=$1 image=$2
  shift 2
  in_env strace -f -qq -y -e trace=open,openat,read,pread64 -o "$work/strace.log" "$@" >/dev/null 2>&1 || true
  file_io "$target" "$work/strace.log" "$image"
}
read -r limit_opens limit_reads limit_bytes < <(traced "$work/discs/9/VIDEO_TS" 0 "$limit" "$work/discs/9")
read -r tool_opens tool_reads tool_bytes < <(traced "$work/discs/9/VIDEO_TS" 0 "$tool" "$work/discs/9")
read -r image_opens image_reads image_bytes < <(traced "$work/images/9.iso" 1 "$tool" "$work/images/9.iso")
read -r lsdvd_opens lsdvd_reads lsdvd_bytes < <(traced "$work/discs/9/VIDEO_TS" 0 lsdvd -a -s "$work/discs/9")
read -r image99_opens _ _ < <(traced "$work/images/99.iso" 1 "$tool" "$work/images/99.iso")
echo
echo "The real disc's files (strace): its IFO and BUP files, or the image file."
format='%-30s %10s %14s %16s %12s\n'
# shellcheck disable=SC2059
printf "$format" "" limit "tool, folder" "tool, UDF image" "lsdvd -a -s"
# shellcheck disable=SC2059
printf "$format" opens "$limit_opens" "$tool_opens" "$image_opens" "$lsdvd_opens"
# shellcheck disable=SC2059
printf "$format" reads "$limit_reads" "$tool_reads" "$image_reads" "$lsdvd_reads"
# shellcheck disable=SC2059
printf "$format" "bytes read" "$(group "$limit_bytes")" "$(group "$tool_bytes")" "$(group "$image_bytes")" \
  "$(group "$lsdvd_bytes")"

# In a DVD drive: the seeks and modelled time of the tool's reads of an image
# laid out as a pressed disc, beside lsdvd's and the best order of the same
# reads (tools/drive-model.py says the model).
echo
python3 "$root/tools/drive-model.py" --tool "$tool" --disc "$real_disc" --work "$work/drive"

# Under Wine: the sample disc against a program that does nothing, runs of
# the two taking turns (which goes first alternates) in one prefix with one
# wineserver kept up; the first two rounds warm the caches and are not
# counted.
mkdir -p "$work/wine"
cp -r "$root/test/discs/sample" "$work/wine/disc"
"$wine_run" --start
wine_started=1
load=$(cut -d' ' -f1-3 /proc/loadavg)
now() { date +%s%N; }
trivial_times=()
tool_times=()
cd "$work/wine"
for round in $(seq -2 "$wine_runs"); do
  for turn in 0 1; do
    if [ $(((round + turn) % 2)) = 0 ]; then
      start=$(now)
      "$wine_run" "$work/bin/trivial.exe" >/dev/null 2>&1
      if [ "$round" -ge 1 ]; then trivial_times+=("$(($(now) - start))"); fi
    else
      start=$(now)
      "$wine_run" "$exe" disc >/dev/null 2>&1
      if [ "$round" -ge 1 ]; then tool_times+=("$(($(now) - start))"); fi
    fi
  done
done
cd "$root"
median_ms() {
  printf '%s\n' "$@" | sort -n |
    awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f", m / 1e6 }'
}
trivial_ms=$(median_ms "${trivial_times[@]}")
tool_ms=$(median_ms "${tool_times[@]}")
wine_ratio=$(awk -v a="$tool_ms" -v b="$trivial_ms" 'BEGIN { printf "%.2f", a / b }')
in_env "$tool" "$root/test/discs/sample" >/dev/null
same_result="the same Lemezolv.out as the Linux build (DATE and TIME masked)"
if ! cmp -s <(masked "$work/wine/Lemezolv.out") <(masked "$work/run/Lemezolv.out"); then
  same_result="a Lemezolv.out unlike the Linux build's"
fi
echo
echo "Under Wine ($(wine --version 2>/dev/null)), the sample disc, medians of $wine_runs interleaved runs each"
echo "(wall clock; load average at the start: $load):"
echo "  a trivial MinGW-w64 program (static, int main(){return 0;})  $trivial_ms ms"
echo "  lemezolv.exe on the sample disc                              $tool_ms ms (${wine_ratio}x): $same_result"

# Targets.
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met    "; else echo "NOT MET"; fi; }
target() {  # CONDITION TEXT
  echo "  $(verdict "$1")  $2"
}
spread() {  # A B C: largest over smallest; 99 when one is 0 or less
  awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { lo = a; hi = a
    if (b < lo) lo = b; if (c < lo) lo = c; if (b > hi) hi = b; if (c > hi) hi = c
    if (lo <= 0) print 99; else printf "%.2f", hi / lo }'
}
echo
echo "Targets ($tool: $(build_type "$tool") build; $exe: $(build_type "$exe") build):"
r9=$(awk -v a="${tool_cost[9]}" -v b="${limit_cost[9]}" 'BEGIN { printf "%.2f", a / b }')
r99=$(awk -v a="${tool_cost[99]}" -v b="${limit_cost[99]}" 'BEGIN { printf "%.2f", a / b }')
target "$r9 <= 2.5" "guard: folder, real disc: tool at most 2.5x the limit: ${r9}x"
target "$r99 <= 4" "guard: folder, 99 title sets: tool at most 4x the limit: ${r99}x"
i9=$(awk -v a="${image_cost[9]}" -v b="${tool_cost[9]}" 'BEGIN { printf "%.2f", a / b }')
i99=$(awk -v a="${image_cost[99]}" -v b="${tool_cost[99]}" 'BEGIN { printf "%.2f", a / b }')
target "$i9 <= 2.5" "guard: image, real disc: at most 2.5x the tool's folder run: ${i9}x"
target "$i99 <= 2.5" "guard: image, 99 title sets: at most 2.5x the tool's folder run: ${i99}x"
target "$image_opens == 1 && $image99_opens == 1" \
  "the image opened once: $image_opens opens (real disc), $image99_opens (99 title sets)"
folder_spread=$(spread "${tool_step[19]}" "${tool_step[59]}" "${tool_step[99]}")
image_spread=$(spread "${image_step[19]}" "${image_step[59]}" "${image_step[99]}")
target "$folder_spread <= 1.2" "folder: each title set more costs the same at 10, 50, 99 (within 20%):\
 $(group "${tool_step[19]}"), $(group "${tool_step[59]}"), $(group "${tool_step[99]}") (largest ${folder_spread}x smallest)"
target "$image_spread <= 1.2" "image: each title set more costs the same at 10, 50, 99 (within 20%):\
 $(group "${image_step[19]}"), $(group "${image_step[59]}"), $(group "${image_step[99]}") (largest ${image_spread}x smallest)"
target "$wine_ratio <= 1.1" "Wine: the exe on the sample disc at most 1.1x the trivial program: ${wine_ratio}x"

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
printf '%-30s %12s\n' "peak resident memory (GNU time)" "kB"
for kind in sample 99-title-sets 10-mb-settings 50-mb-title-set; do
  input="$work/memory/$kind"
  make_input "$kind" "$input"
  (cd "$input" && /usr/bin/time -f %M -o "$input/kb" "$tool" disc >/dev/null)
  printf '%-30s %12s\n' "$kind" "$(tail -n 1 "$input/kb")"
done
