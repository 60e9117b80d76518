#!/usr/bin/env bash
# Makes disc images of the fixture discs (test/discs) and of the real discs
# (../shared/discs, when present) for the image reader's tests and fuzz seeds.
#   tools/make-fixture-images.sh OUTDIR [--trim]
# For each disc NAME it writes, in OUTDIR:
#   NAME-udf.iso         genisoimage -dvd-video -udf: UDF 1.02 with an ISO 9660 bridge
#   NAME-iso.iso         xorriso -as mkisofs: ISO 9660 only, no Joliet
#   NAME-joliet.iso      xorriso -as mkisofs -J: ISO 9660 with Joliet
#   NAME-lower-udf.iso   genisoimage -udf of a copy with lower-case names
#   NAME-lower-iso.iso   xorriso -as mkisofs -allow-lowercase of that copy
#   accents-udf.iso, accents-joliet.iso   the sample disc labelled "Próba lemez"
#   utf8-xorriso.iso, utf8-genisoimage.iso   the sample disc in ISO 9660 alone,
#                        labelled "ÜNNEPÉLY": the label's UTF-8 bytes as they are
#   latin1-genisoimage.iso   the same labelled "Régi film" in Latin-1 bytes
#   evil-udf.iso, evil-iso.iso, evil-joliet.iso   the sample disc labelled
#                        "EVIL", CR, LF, "Length=999"
# The label of every image is the disc's name in capitals with '-' as '_'
# (the lower-case images: the name as it is). --trim cuts every file to its
# first sector first, for small fuzz seeds (genisoimage then leaves out
# -dvd-video, which needs whole information files).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/make-fixture-images.sh OUTDIR [--trim]}
trim=${2:-}
# A missing tool skips (exit 77, which CTest shows as skipped), and so do the
# tests that read the images.
for tool in genisoimage xorriso; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/install-packages.sh test installs it)"; exit 77; }
done

dvd_video=-dvd-video
[ "$trim" = --trim ] && dvd_video=
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# xorriso names itself on standard error on every run: its messages are
# shown only when it fails. Debian 12's xorriso has been seen to die of a
# signal of its own ("UNIX-SIGNAL: SIGSEGV", once in many runs, with the
# fuzzers running beside it): then it runs once more, on a fresh output
# file. A failure of any other kind is the input's, and shows at once.
xorriso_quiet() {
  local arg previous="" output=""
  for arg in "$@"; do
    case "$previous" in -o | -outdev) output=$arg ;; esac
    previous=$arg
  done
  local try
  for try in 1 2; do
    if [ "$try" = 2 ]; then
      echo "make-fixture-images.sh: xorriso died of a signal; once more" >&2
      rm -f "$output"
    fi
    xorriso "$@" 2>"$work/xorriso.log" && return 0
    grep -q "UNIX-SIGNAL" "$work/xorriso.log" || break
  done
  cat "$work/xorriso.log" >&2
  echo "make-fixture-images.sh: xorriso $* failed" >&2
  return 1
}

for disc in "$root"/test/discs/*/ "$root"/../shared/discs/*/; do
  [ -d "$disc/VIDEO_TS" ] || continue
  name=$(basename "$disc")
  label=$(echo "$name" | tr 'a-z-' 'A-Z_')
  upper="$work/$name/upper"
  lower="$work/$name/lower"
  mkdir -p "$upper/VIDEO_TS" "$lower/video_ts"
  for file in "$disc"/VIDEO_TS/*; do
    base=$(basename "$file")
    if [ "$trim" = --trim ]; then
      head -c 2048 "$file" >"$upper/VIDEO_TS/$base"
    else
      cp "$file" "$upper/VIDEO_TS/$base"
    fi
    cp "$upper/VIDEO_TS/$base" "$lower/video_ts/${base,,}"
  done
  genisoimage -quiet $dvd_video -udf -V "$label" -o "$out/$name-udf.iso" "$upper"
  xorriso_quiet -as mkisofs -quiet -V "$label" -o "$out/$name-iso.iso" "$upper"
  xorriso_quiet -as mkisofs -quiet -J -V "$label" -o "$out/$name-joliet.iso" "$upper"
  genisoimage -quiet -udf -V "$name" -o "$out/$name-lower-udf.iso" "$lower"
  xorriso_quiet -as mkisofs -quiet -allow-lowercase -V "$name" -o "$out/$name-lower-iso.iso" "$lower"
done

# A label beyond ASCII: UDF keeps it in OSTA compressed Unicode, Joliet in UCS-2.
sample="$work/sample/upper"
genisoimage -quiet -input-charset utf-8 $dvd_video -udf -V "Próba lemez" -o "$out/accents-udf.iso" "$sample"
xorriso_quiet -as mkisofs -quiet -input-charset utf-8 -J -V "Próba lemez" -o "$out/accents-joliet.iso" "$sample"

# A label beyond ASCII in ISO 9660 alone: the primary descriptor holds one
# byte a character, and both tools copy the bytes they are given there
# (genisoimage's -input-charset does not touch the label).
# (xorriso's own commands write no image over a file that holds data.)
rm -f "$out/utf8-xorriso.iso"
xorriso_quiet -outdev "$out/utf8-xorriso.iso" -volid "ÜNNEPÉLY" -map "$sample" /
genisoimage -quiet -V "ÜNNEPÉLY" -o "$out/utf8-genisoimage.iso" "$sample"
genisoimage -quiet -V $'R\xe9gi film' -o "$out/latin1-genisoimage.iso" "$sample"

# Control characters in a label: xorriso writes them as they are, genisoimage
# writes "_" for them in UDF.
evil=$'EVIL\r\nLength=999'
genisoimage -quiet $dvd_video -udf -V "$evil" -o "$out/evil-udf.iso" "$sample"
xorriso_quiet -as mkisofs -quiet -V "$evil" -o "$out/evil-iso.iso" "$sample"
xorriso_quiet -as mkisofs -quiet -J -V "$evil" -o "$out/evil-joliet.iso" "$sample"
