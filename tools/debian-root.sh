# Sourced by the scripts that try the tool on a throw-away Debian 12 root:
# checks that they run as root, installs debootstrap when missing, and
#   make_debian_root [DEBOOTSTRAP OPTION...]
# makes a minimal root in $target (deleted when the script ends) with /proc,
# /sys and /dev mounted in it. DEBIAN_MIRROR=URL chooses the mirror (default
# the plain-HTTP one: apt checks the packages' signatures, and a minimal root
# has no CA certificates to check a TLS mirror with).
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
script=$(basename "$0")

if [ "$(id -u)" -ne 0 ]; then
  echo "$script: run it as root (debootstrap and chroot need it)" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

make_debian_root() {
  target=$(mktemp -d /tmp/lemezolv-debian.XXXXXX)
  # The root of the new system: apt's and man-db's own users must reach into it.
  chmod 755 "$target"
  trap remove_debian_root EXIT
  echo "=== debootstrap bookworm (minbase $*) into $target ==="
  debootstrap --variant=minbase "$@" bookworm "$target" "$mirror" >"$target.log" 2>&1 ||
    { tail -20 "$target.log"; rm -f "$target.log"; exit 1; }
  rm -f "$target.log"
  mount --bind /proc "$target/proc"
  mount --bind /sys "$target/sys"
  mount --bind /dev "$target/dev"
  mount --bind /dev/pts "$target/dev/pts"
}

remove_debian_root() {
  for mount in "$target/proc" "$target/sys" "$target/dev/pts" "$target/dev"; do
    if mountpoint -q "$mount"; then umount -l "$mount"; fi
  done
  rm -rf --one-file-system "$target"
}
