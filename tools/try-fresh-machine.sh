#!/usr/bin/env bash
# Runs the README's two commands as a newcomer would on a fresh machine: in a
# throw-away minimal Debian 12 root made by debootstrap, as root, with no
# locale variables, git installed (to clone) and nothing else; a fresh clone
# of this repository's HEAD, with ../shared beside it when present; then
# tools/run-sample.sh and tools/test-all.sh in that order. The root is
# deleted at the end. Run by hand, as root, with access to the Debian mirror;
# not part of CI (it takes about half an hour).
#   tools/try-fresh-machine.sh
# DEBIAN_MIRROR=URL chooses the mirror (tools/debian-root.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/debian-root.sh
. "$root/tools/debian-root.sh"

make_debian_root
# No locale variables at all, as a fresh container or `env -i` has.
in_root() { chroot "$target" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

echo "=== git, the one thing a newcomer brings ==="
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null

echo "=== a fresh clone of $(git -C "$root" rev-parse --short HEAD) ==="
git clone -q --no-local "$root" "$target/root/lemezolv"
if [ -d "$root/../shared" ]; then
  cp -r "$root/../shared" "$target/root/shared"
fi

echo "=== tools/run-sample.sh ==="
in_root bash -c 'cd /root/lemezolv && tools/run-sample.sh'
echo "=== tools/test-all.sh ==="
in_root bash -c 'cd /root/lemezolv && tools/test-all.sh'
echo "try-fresh-machine.sh: both commands passed in a fresh Debian 12 root"
