#!/usr/bin/env bash
# Authors the small fixture DVD-Video discs under test/discs/ and keeps only
# their navigation files (VIDEO_TS/*.IFO and *.BUP); the video is thrown away.
#
# Needs: bash, coreutils (od, dd, stat, mktemp), ffmpeg (Debian package ffmpeg),
# dvdauthor and spumux (Debian package dvdauthor). Run from anywhere:
#   tools/make-fixture-discs.sh
# Every run rebuilds the same bytes: the video is a one-second test pattern
# and sine tones encoded bit-exact, and dvdauthor writes no dates.
# Title-set lengths beyond one second are written afterwards into the program
# chains' playback times, in the .IFO and the .BUP alike; test/discs/README.md
# lists what each disc holds.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out_root="$root/test/discs"

missing=()
command -v ffmpeg >/dev/null || missing+=("ffmpeg (apt-get install ffmpeg)")
command -v dvdauthor >/dev/null || missing+=("dvdauthor (apt-get install dvdauthor)")
command -v spumux >/dev/null || missing+=("spumux (apt-get install dvdauthor)")
command -v od >/dev/null || missing+=("od (apt-get install coreutils)")
if ((${#missing[@]})); then
  printf 'missing tool: %s\n' "${missing[@]}" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command with its chatter in a log file; shows the log when it fails.
quietly() {
  local log="$work/last.log"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}

# --- byte access -------------------------------------------------------------
# Big-endian unsigned number of $3 bytes at offset $2 of file $1; stops the
# script when the bytes lie beyond the end of the file.
read_be() {
  local file=$1 offset=$2 count=$3 size
  size=$(stat -c %s "$file")
  if ((offset < 0 || offset + count > size)); then
    echo "$file: offset $offset+$count is outside the file ($size bytes)" >&2
    exit 1
  fi
  local hex
  hex=$(od -An -v -tx1 -j "$offset" -N "$count" "$file" | tr -d ' \n')
  echo $((16#$hex))
}

# Writes the bytes given as two-digit hex numbers at offset $2 of file $1.
write_bytes() {
  local file=$1 offset=$2
  shift 2
  local escaped=""
  for byte in "$@"; do escaped+="\\x$byte"; done
  printf "$escaped" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# Sets the playback time of program chain $2 (1 = first) of a title-set file
# ($1 = VTS_xx_0.IFO or .BUP) to the BCD bytes hours $3, minutes $4, seconds
# $5 and frames $6 (hex, e.g. 01 47 12 00). The frame byte keeps its two
# frame-rate bits. The chain is found through the VTS_PGCIT sector pointer
# at 0xCC and the table's search pointers (8 bytes each, after an 8-byte head).
patch_chain_time() {
  local file=$1 chain=$2 hours=$3 minutes=$4 seconds=$5 frames=$6
  local id
  id=$(dd if="$file" bs=1 count=12 status=none)
  if [[ $id != DVDVIDEO-VTS ]]; then
    echo "$file: not a title-set information file" >&2
    exit 1
  fi
  local pgcit pgc_count pgc_offset time_at rate
  pgcit=$(($(read_be "$file" $((0xCC)) 4) * 2048))
  pgc_count=$(read_be "$file" "$pgcit" 2)
  if ((chain < 1 || chain > pgc_count)); then
    echo "$file: no program chain $chain (the table has $pgc_count)" >&2
    exit 1
  fi
  pgc_offset=$(read_be "$file" $((pgcit + 8 * chain + 4)) 4)
  time_at=$((pgcit + pgc_offset + 4))
  rate=$(read_be "$file" $((time_at + 3)) 1)
  printf -v frames '%02x' $(((rate & 0xC0) | (16#$frames & 0x3F)))
  write_bytes "$file" "$time_at" "$hours" "$minutes" "$seconds" "$frames"
}

# patch_time DISC VTS CHAIN HH MM SS FF: patches the .IFO and the .BUP.
patch_time() {
  local disc=$1 vts=$2
  shift 2
  local base
  printf -v base '%s/%s/VIDEO_TS/VTS_%02d_0' "$work" "$disc" "$vts"
  patch_chain_time "$base.IFO" "$@"
  patch_chain_time "$base.BUP" "$@"
}

# --- authoring -----------------------------------------------------------------
# A small opaque block for the subtitle streams (spumux takes at most four
# colours; one is plenty).
quietly ffmpeg -nostdin -hide_banner -y -f lavfi -i color=c=white:s=64x16:d=1 \
  -frames:v 1 -pix_fmt rgba -flags +bitexact "$work/sub.png"

# make_vob NAME STANDARD SIZE ASPECT SUBTITLES AUDIO...
# Encodes one second of test pattern at the given standard (pal or ntsc),
# size (e.g. 720x576) and aspect (4:3 or 16:9) with one sine tone per audio
# stream (ac3:6, ac3:2, mp2:2, mp2:1, pcm:2 = codec:channels; dvdauthor does
# not see the channel count of MPEG audio, so a mono track also needs
# channels="1" in the disc's XML), muxed for DVD,
# then adds SUBTITLES subtitle streams with spumux. Writes $work/NAME.mpg.
make_vob() {
  local name=$1 standard=$2 size=$3 aspect=$4 subtitles=$5
  shift 5
  local rate=25 format=PAL
  if [[ $standard == ntsc ]]; then rate=30000/1001; format=NTSC; fi
  local args=(-nostdin -hide_banner -y -fflags +bitexact
    -f lavfi -i "testsrc2=size=$size:rate=$rate:duration=1")
  local i=0 maps=(-map 0:v) codecs=()
  for spec in "$@"; do
    local codec=${spec%%:*} channels=${spec##*:}
    args+=(-f lavfi -i "sine=frequency=$((330 + 110 * i)):sample_rate=48000:duration=1")
    maps+=(-map "$((i + 1)):a")
    case $codec in
      ac3) codecs+=(-c:a:$i ac3 -b:a:$i 192k) ;;
      mp2) codecs+=(-c:a:$i mp2 -b:a:$i 192k) ;;
      pcm) codecs+=(-c:a:$i pcm_s16be) ;;
      *) echo "unknown audio codec $codec" >&2; exit 1 ;;
    esac
    codecs+=(-ac:a:$i "$channels")
    i=$((i + 1))
  done
  quietly ffmpeg "${args[@]}" "${maps[@]}" \
    -c:v mpeg2video -pix_fmt yuv420p -g 12 -b:v 800k -maxrate 9000k -bufsize 1835k \
    -aspect "$aspect" -flags:v +bitexact \
    -ar 48000 "${codecs[@]}" -flags:a +bitexact \
    -f dvd -muxrate 10080k -packetsize 2048 "$work/$name.0.mpg"
  cat >"$work/$name.subs.xml" <<XML
<subpictures format="$format">
  <stream><spu start="00:00:00.20" end="00:00:00.80" image="$work/sub.png" xoffset="96" yoffset="160"/></stream>
</subpictures>
XML
  local s
  for ((s = 0; s < subtitles; s++)); do
    # spumux writes the stream to standard output, so only its messages go to the log.
    if ! spumux -s "$s" "$work/$name.subs.xml" <"$work/$name.$s.mpg" \
      >"$work/$name.$((s + 1)).mpg" 2>"$work/last.log"; then
      cat "$work/last.log" >&2
      echo "failed: spumux for $name stream $s" >&2
      exit 1
    fi
  done
  mv "$work/$name.$subtitles.mpg" "$work/$name.mpg"
}

# author DISC FORMAT: runs dvdauthor on the title sets read from standard input
# (the <titleset> elements) into $work/DISC.
author() {
  local disc=$1 format=$2
  {
    echo "<dvdauthor dest=\"$work/$disc\" format=\"$format\">"
    echo "  <vmgm/>"
    cat
    echo "</dvdauthor>"
  } >"$work/$disc.xml"
  quietly dvdauthor -x "$work/$disc.xml"
}

# keep DISC: replaces test/discs/DISC/VIDEO_TS with the disc's IFO and BUP files.
keep() {
  local disc=$1
  rm -rf "${out_root:?}/$disc"
  mkdir -p "$out_root/$disc/VIDEO_TS"
  cp "$work/$disc"/VIDEO_TS/*.IFO "$work/$disc"/VIDEO_TS/*.BUP "$out_root/$disc/VIDEO_TS/"
  echo "wrote $out_root/$disc/VIDEO_TS"
}

# --- the discs -------------------------------------------------------------------
# sample: the README's run example. PAL 16:9; a one-second extra, then the
# film (1:47:12) with Hungarian and English AC3 audio and subtitles.
make_vob sample-extra pal 720x576 16:9 0 ac3:2
make_vob sample-film pal 720x576 16:9 2 ac3:6 ac3:2
author sample pal <<XML
  <titleset><titles>
    <video format="pal" aspect="16:9" widescreen="nopanscan"/>
    <audio lang="en"/>
    <pgc><vob file="$work/sample-extra.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <video format="pal" aspect="16:9" widescreen="nopanscan"/>
    <audio lang="hu"/> <audio lang="en"/>
    <subpicture lang="hu"/> <subpicture lang="en"/>
    <pgc><vob file="$work/sample-film.mpg"/></pgc>
  </titles></titleset>
XML
patch_time sample 2 1 01 47 12 00
keep sample

# ntsc-mixed: NTSC, 4:3 and 16:9, and 352x240 video in title set 3. Title set 1 (1:30) has
# two English tracks in different formats and Hungarian and Arabic subtitles;
# title set 2 is the longest, written as 1 hour 75 minutes (BCD 0x01 0x75),
# with an audio track of no language; title set 3 (0:45:30) has no subtitles.
make_vob ntsc-1 ntsc 720x480 4:3 3 ac3:6 mp2:2 pcm:2 ac3:2
make_vob ntsc-2 ntsc 720x480 16:9 1 mp2:2 pcm:2
make_vob ntsc-3 ntsc 352x240 4:3 0 ac3:2 mp2:1
author ntsc-mixed ntsc <<XML
  <titleset><titles>
    <video format="ntsc" aspect="4:3"/>
    <audio lang="en"/> <audio lang="en"/> <audio lang="fr"/> <audio lang="ja"/>
    <subpicture lang="hu"/> <subpicture lang="ar"/> <subpicture lang="en"/>
    <pgc><vob file="$work/ntsc-1.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <video format="ntsc" aspect="16:9" widescreen="nopanscan"/>
    <audio lang="de"/> <audio/>
    <subpicture lang="de"/>
    <pgc><vob file="$work/ntsc-2.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <video format="ntsc" aspect="4:3"/>
    <audio lang="en"/> <audio lang="es" channels="1"/>
    <pgc><vob file="$work/ntsc-3.mpg"/></pgc>
  </titles></titleset>
XML
patch_time ntsc-mixed 1 1 01 30 00 00
patch_time ntsc-mixed 2 1 01 75 00 00
patch_time ntsc-mixed 3 1 00 45 30 00
keep ntsc-mixed

# pal-ties: PAL, no subtitles anywhere. Title sets of 90, 120, 120 (2:00:40,
# the same whole minutes) and 60 minutes; title set 4 has a second, longer
# chain (3:00:00) that is not its first and so must not count. Title sets 1
# and 4 are 704 and 352 pixels wide.
make_vob ties-1 pal 704x576 4:3 0 mp2:1
make_vob ties-2 pal 720x576 16:9 0 ac3:6 ac3:6
make_vob ties-3 pal 720x576 16:9 0 ac3:6 mp2:2
make_vob ties-4 pal 352x576 4:3 0 pcm:2
author pal-ties pal <<XML
  <titleset><titles>
    <video format="pal" aspect="4:3"/>
    <audio lang="en" channels="1"/>
    <pgc><vob file="$work/ties-1.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <video format="pal" aspect="16:9" widescreen="nopanscan"/>
    <audio lang="de"/> <audio lang="en"/>
    <pgc><vob file="$work/ties-2.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <video format="pal" aspect="16:9" widescreen="nopanscan"/>
    <audio lang="de"/> <audio lang="en"/>
    <pgc><vob file="$work/ties-3.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <video format="pal" aspect="4:3"/>
    <audio lang="hu"/>
    <pgc><vob file="$work/ties-4.mpg"/></pgc>
    <pgc><vob file="$work/ties-4.mpg"/></pgc>
  </titles></titleset>
XML
patch_time pal-ties 1 1 01 30 00 00
patch_time pal-ties 2 1 02 00 00 00
patch_time pal-ties 3 1 02 00 40 00
patch_time pal-ties 4 1 01 00 00 00
patch_time pal-ties 4 2 03 00 00 00
keep pal-ties
