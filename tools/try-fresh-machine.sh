#!/usr/bin/env bash
# Runs the README's commands as a newcomer would on a fresh machine, and
# measures what each costs. Two turns, each in a throw-away minimal Debian 12
# root made by debootstrap, with no locale variables, git installed (to
# clone) and nothing else, and a fresh clone of this repository's HEAD (with
# ../shared/discs beside it when present): first as root, then as an
# ordinary user who has sudo, on Debian's default user PATH (no sbin
# folders) and in a clone of the user's own. In each turn:
#   tools/run-sample.sh;
#   tools/release.sh right after it, in a copy of the root as it stands
#     then (so that the test command's figures stay those of the two
#     commands alone), which must make all three packages;
#   tools/test-all.sh.
# After each command it prints its time, the processor time it took (user
# and system, of every process it waited for: the same on a busy machine as
# on an idle one), the package archives apt downloaded for it (what
# /var/cache/apt/archives grew by), the disk the installed packages take
# (what the root grew by outside the clone and that cache), what the clone
# grew by (its build folders) and the load average of the machine before and
# after; at the end all of these again. The roots are
# deleted at the end. Run by hand, as root, with access to the Debian mirror;
# not part of CI (the time it took is in docs/building-and-testing.md).
#   tools/try-fresh-machine.sh
# DEBIAN_MIRROR=URL chooses the mirror (tools/debian-root.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/debian-root.sh
. "$root/tools/debian-root.sh"

user=newcomer
summary=$(mktemp /tmp/lemezolv-fresh-summary.XXXXXX)
trap 'remove_debian_roots; rm -f "$summary"' EXIT

# No locale variables at all, as a fresh container or `env -i` has.
in_root() { chroot "$target" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# The newcomer: an ordinary user, PATH as Debian's /etc/profile sets it for
# users other than root.
as_user() {
  in_root runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games "$@"
}

bytes() { du -sxb "$1" | cut -f1; }
megabytes() { echo $((($1 + 500000) / 1000000)); }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# children_ticks PID: processor time, in clock ticks, of the children the
# shell PID has waited for: the fields cutime and cstime of its /proc stat
# (after the name in parentheses, the 14th and 15th).
children_ticks() {
  local fields
  read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$1/stat")"
  echo $((fields[13] + fields[14]))
}

# measure LABEL CLONE COMMAND...: runs COMMAND in $target and prints what it
# cost: minutes, processor minutes, download, installed, builds (CLONE: the
# clone's folder in the root).
measure() {
  local label=$1 clone=$2
  shift 2
  local cache="$target/var/cache/apt/archives"
  local cache0 clone0 all0 load0 start ticks0 shell=$BASHPID
  cache0=$(bytes "$cache")
  clone0=$(bytes "$target$clone")
  all0=$(bytes "$target")
  load0=$(load)
  ticks0=$(children_ticks "$shell")
  start=$SECONDS
  "$@"
  local seconds=$((SECONDS - start)) cpu cache1 clone1 all1
  cpu=$((($(children_ticks "$shell") - ticks0) / $(getconf CLK_TCK)))
  cache1=$(bytes "$cache")
  clone1=$(bytes "$target$clone")
  all1=$(bytes "$target")
  local downloaded=$((cache1 - cache0)) builds=$((clone1 - clone0))
  local installed=$((all1 - all0 - downloaded - builds))
  local line
  line=$(printf '%s: %d min %02d s (processor %d min %02d s), downloaded %s MB, installed %s MB, builds %s MB (load before %s, after %s)' \
    "$label" $((seconds / 60)) $((seconds % 60)) $((cpu / 60)) $((cpu % 60)) "$(megabytes $downloaded)" \
    "$(megabytes $installed)" "$(megabytes $builds)" "$load0" "$(load)")
  echo "--- $line"
  echo "$line" >>"$summary"
}

# turn WHO RUN: the three commands in a fresh root, run through RUN (in_root
# or as_user) in the clone in WHO's home folder.
turn() {
  local who=$1 run=$2 home=/root
  make_debian_root
  echo "=== git, the one thing a newcomer brings ==="
  in_root apt-get update -qq
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
  if [ "$who" != root ]; then
    echo "=== an ordinary user with sudo ==="
    home=/home/$user
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sudo >/dev/null
    in_root useradd --create-home --shell /bin/bash "$user"
    # The script cannot type a password: sudo asks this user for none.
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$target/etc/sudoers.d/$user"
    chmod 440 "$target/etc/sudoers.d/$user"
  fi
  echo "=== a fresh clone of $(git -C "$root" rev-parse --short HEAD) ==="
  git clone -q --no-local "$root" "$target$home/lemezolv"
  if [ -d "$root/../shared/discs" ]; then
    mkdir -p "$target$home/shared"
    cp -r "$root/../shared/discs" "$target$home/shared/"
  fi
  if [ "$who" != root ]; then in_root chown -R "$user:$user" "$home"; fi

  echo "=== tools/run-sample.sh ($who) ==="
  measure "run-sample.sh ($who)" "$home/lemezolv" "$run" bash -c 'cd ~/lemezolv && tools/run-sample.sh'

  echo "=== tools/release.sh ($who), right after it, in a copy of the root ==="
  copy_debian_root
  (
    target=$copy
    measure "release.sh ($who), right after run-sample.sh" "$home/lemezolv" \
      "$run" bash -c 'cd ~/lemezolv && tools/release.sh'
  )
  remove_debian_root "$copy"

  echo "=== tools/test-all.sh ($who) ==="
  measure "test-all.sh ($who), right after run-sample.sh" "$home/lemezolv" \
    "$run" bash -c 'cd ~/lemezolv && tools/test-all.sh'
  remove_debian_root "$target"
}

turn root in_root
turn "$user" as_user
echo "=== what each command cost (MB of 1 000 000 bytes; $(nproc) cores) ==="
cat "$summary"
echo "try-fresh-machine.sh: run-sample.sh, release.sh and test-all.sh passed in fresh Debian 12 roots," \
  "as root and as a user with sudo"
