#!/usr/bin/env bash
# Installs the .deb as a user would, in a throw-away Debian root: debootstrap
# makes a minimal Debian 12, `apt install ./lemezolv_VERSION_amd64.deb`
# installs the package there, `lemezolv` from the PATH runs on the sample
# disc, `man -w lemezolv` finds its manual page, `apt remove` takes it away
# again, and the root is deleted. Run by hand, as root, with network access
# to the Debian mirror; not part of CI.
#   tools/try-deb-install.sh [PACKAGE.deb]    (default: dist/, from tools/release.sh)
# DEBIAN_MIRROR=URL chooses the mirror (tools/debian-root.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Lemezolv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
package=$(realpath "${1:-$root/dist/lemezolv_${version}_amd64.deb}")
# shellcheck source=tools/debian-root.sh
. "$root/tools/debian-root.sh"

if [ ! -f "$package" ]; then
  echo "try-deb-install.sh: no $package: tools/release.sh makes it" >&2
  exit 1
fi
make_debian_root --include=man-db
in_root() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "=== apt install ./$(basename "$package") ==="
cp "$package" "$target/tmp/"
in_root apt-get install -y "./tmp/$(basename "$package")"

echo "=== lemezolv from the PATH on the sample disc ==="
mkdir -p "$target/tmp/run"
cp -r "$root/test/discs/sample" "$target/tmp/run/disc"
in_root sh -c 'cd /tmp/run && command -v lemezolv && lemezolv disc'
expected="Length=107"
if ! head -n 1 "$target/tmp/run/Lemezolv.out" | tr -d '\r' | grep -qx "$expected"; then
  echo "try-deb-install.sh: Lemezolv.out does not begin with $expected" >&2
  exit 1
fi
in_root man -w lemezolv

echo "=== apt remove lemezolv ==="
in_root apt-get remove -y lemezolv
if [ -e "$target/usr/bin/lemezolv" ] || [ -e "$target/usr/share/man/man1/lemezolv.1.gz" ]; then
  echo "try-deb-install.sh: apt remove left the package's files behind" >&2
  exit 1
fi
echo "try-deb-install.sh: installed, ran and removed $(basename "$package")"
