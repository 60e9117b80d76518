#!/usr/bin/env bash
# Runs the README's two commands as a newcomer would on a fresh machine: in a
# throw-away minimal Debian 12 root made by debootstrap, with no locale
# variables, git installed (to clone) and nothing else; a fresh clone of this
# repository's HEAD, with ../shared beside it when present; then
# tools/run-sample.sh and tools/test-all.sh in that order, first as root,
# then again as an ordinary user who has sudo, on Debian's default user PATH
# (no sbin folders) and in a clone of the user's own. Before the user's turn
# one test package is removed again, so that the user's run installs it
# through sudo. The root is deleted at the end. Run by hand, as root, with
# access to the Debian mirror; not part of CI (45 minutes on two cores).
#   tools/try-fresh-machine.sh
# DEBIAN_MIRROR=URL chooses the mirror (tools/debian-root.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/debian-root.sh
. "$root/tools/debian-root.sh"

make_debian_root
# No locale variables at all, as a fresh container or `env -i` has.
in_root() { chroot "$target" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# The newcomer: an ordinary user, PATH as Debian's /etc/profile sets it for
# users other than root.
user=newcomer
as_user() {
  in_root runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games "$@"
}

echo "=== git, the one thing a newcomer brings ==="
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null

echo "=== a fresh clone of $(git -C "$root" rev-parse --short HEAD) ==="
git clone -q --no-local "$root" "$target/root/lemezolv"
if [ -d "$root/../shared" ]; then
  cp -r "$root/../shared" "$target/root/shared"
fi

echo "=== tools/run-sample.sh (root) ==="
in_root bash -c 'cd /root/lemezolv && tools/run-sample.sh'
echo "=== tools/test-all.sh (root) ==="
in_root bash -c 'cd /root/lemezolv && tools/test-all.sh'

echo "=== an ordinary user with sudo ==="
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sudo >/dev/null
in_root useradd --create-home --shell /bin/bash "$user"
# The script cannot type a password: sudo asks this user for none.
echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$target/etc/sudoers.d/$user"
chmod 440 "$target/etc/sudoers.d/$user"
# A package of the test command that the user's run must install again.
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq lsdvd >/dev/null
git clone -q --no-local "$root" "$target/home/$user/lemezolv"
if [ -d "$root/../shared" ]; then
  cp -r "$root/../shared" "$target/home/$user/shared"
fi
in_root chown -R "$user:$user" "/home/$user"

echo "=== tools/run-sample.sh ($user) ==="
as_user bash -c 'cd ~/lemezolv && tools/run-sample.sh'
echo "=== tools/test-all.sh ($user) ==="
as_user bash -c 'cd ~/lemezolv && tools/test-all.sh'
in_root dpkg-query -W -f='${Status}' lsdvd | grep -q "install ok installed" ||
  { echo "try-fresh-machine.sh: the user's test-all.sh did not install lsdvd again" >&2; exit 1; }
echo "try-fresh-machine.sh: both commands passed in a fresh Debian 12 root, as root and as a user with sudo"
