# Sourced by the scripts that try the tool on a throw-away Debian 12 root:
# checks that they run as root, installs debootstrap when missing, and
#   make_debian_root [DEBOOTSTRAP OPTION...]
# makes a minimal root in $target with /proc, /sys and /dev mounted in it;
#   copy_debian_root
# makes a copy of $target as it stands, mounted the same way, in $copy;
#   remove_debian_root FOLDER
# unmounts and deletes one of them. Every root still there when the script
# ends is deleted then (remove_debian_roots, in the EXIT trap). DEBIAN_MIRROR=URL chooses the mirror (default the
# plain-HTTP one: apt checks the packages' signatures, and a minimal root has
# no CA certificates to check a TLS mirror with).
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
script=$(basename "$0")
debian_roots=()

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
  debian_roots+=("$target")
  echo "=== debootstrap bookworm (minbase $*) into $target ==="
  debootstrap --variant=minbase "$@" bookworm "$target" "$mirror" >"$target.log" 2>&1 ||
    { tail -20 "$target.log"; rm -f "$target.log"; exit 1; }
  rm -f "$target.log"
  mount_system "$target"
}

copy_debian_root() {
  copy=$(mktemp -d /tmp/lemezolv-debian-copy.XXXXXX)
  chmod 755 "$copy"
  debian_roots+=("$copy")
  # The root's own files only: /proc, /sys and /dev are mounted anew.
  cp -a --one-file-system "$target/." "$copy/"
  mount_system "$copy"
}

mount_system() {
  mount --bind /proc "$1/proc"
  mount --bind /sys "$1/sys"
  mount --bind /dev "$1/dev"
  mount --bind /dev/pts "$1/dev/pts"
}

remove_debian_root() {
  for mount in "$1/proc" "$1/sys" "$1/dev/pts" "$1/dev"; do
    if mountpoint -q "$mount"; then umount -l "$mount"; fi
  done
  rm -rf --one-file-system "$1"
}

remove_debian_roots() {
  local folder
  for folder in "${debian_roots[@]}"; do
    if [ -d "$folder" ]; then remove_debian_root "$folder"; fi
  done
}
# A script that sets a trap of its own calls remove_debian_roots in it.
trap remove_debian_roots EXIT
