#!/usr/bin/env python3
"""Checks our IFO reader against lsdvd: for every title set of the fixture discs
(and of ../shared/discs when present) the dump tool and lsdvd must agree, on
the disc folders and on UDF images of them (genisoimage -dvd-video -udf), which
the dump tool reads as IMAGE/VIDEO_TS/VTS_xx_0.IFO through our image reader."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import BUILD

# lsdvd's audio format names (it pads "lpcm " and "sdds " to five characters).
AUDIO_FORMATS = {"ac3": "AC3", "mpeg1": "MPEG1", "mpeg2": "MPEG2", "lpcm": "LPCM", "sdds": "SDDS", "dts": "DTS"}
ASPECTS = {"4/3": "4:3", "16/9": "16:9"}


class Mismatch(Exception):
    """One disagreement or unreadable answer; the text says which field and both values."""


# --- lsdvd ------------------------------------------------------------------------
def parse_lsdvd_python(text):
    """Reads lsdvd's -Oy output line by line instead of evaluating it: the disc
    title and provider strings are printed unescaped and may hold any byte."""
    root = None
    stack = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line:
            continue
        if root is None:
            if line.startswith("lsdvd = {"):
                root = {}
                stack = [root]
            continue
        if not stack:
            break
        top = stack[-1]
        if line in ("}", "},", "]", "],"):
            stack.pop()
            continue
        if line == "{":
            if not isinstance(top, list):
                raise Mismatch(f"lsdvd output line {number}: unexpected '{{'")
            child = {}
            top.append(child)
            stack.append(child)
            continue
        keyed = re.match(r"'([^']*)'\s*:\s*(.*)$", line)
        if keyed and isinstance(top, dict):
            key, value = keyed.groups()
            if value in ("{", "["):
                child = {} if value == "{" else []
                top[key] = child
                stack.append(child)
            else:
                top[key] = scalar(value)
        elif isinstance(top, list):
            top.append(scalar(line))
        else:
            raise Mismatch(f"lsdvd output line {number} not understood: {line!r}")
    if root is None:
        raise Mismatch("lsdvd printed no 'lsdvd = {' block")
    return root


def scalar(value):
    value = value.rstrip(",").strip()
    if value.startswith("'") and value.endswith("'") and len(value) >= 2:
        return value[1:-1]
    for kind in (int, float):
        try:
            return kind(value)
        except ValueError:
            pass
    return value


def lsdvd_tracks(disc):
    """The titles lsdvd lists for the disc whose VIDEO_TS is in the folder (or
    image) DISC."""
    run = subprocess.run([harness.need_program("lsdvd"), "-a", "-s", "-v", "-Oy", disc], capture_output=True)
    if run.returncode != 0:
        raise Mismatch(f"lsdvd failed (exit {run.returncode}): {run.stderr.decode('latin-1').strip()[-300:]}")
    return parse_lsdvd_python(run.stdout.decode("latin-1")).get("track", [])


# --- which title plays the first program chain --------------------------------------
def be(data, offset, size):
    if offset < 0 or offset + size > len(data):
        raise Mismatch(f"offset {offset}+{size} beyond the file's {len(data)} bytes")
    return int.from_bytes(data[offset:offset + size], "big")


def title_of_first_chain(ifo_path):
    """Number of the title within its title set (lsdvd's 'ttn') whose first part
    plays program chain 1, from the VTS_PTT_SRPT (sector pointer at 0xC8);
    None when no title does. lsdvd does not print the chain a title plays."""
    data = b""
    for path in (ifo_path, ifo_path[:-4] + ".BUP"):
        try:
            with open(path, "rb") as file:
                data = file.read()
        except OSError:
            continue
        if data[:12] == b"DVDVIDEO-VTS":
            break
    if data[:12] != b"DVDVIDEO-VTS":
        raise Mismatch("neither the .IFO nor the .BUP is a title-set information file")
    table = be(data, 0xC8, 4) * 2048
    titles = be(data, table, 2)
    for ttn in range(1, titles + 1):
        part = table + be(data, table + 8 + 4 * (ttn - 1), 4)
        if be(data, part, 2) == 1:
            return ttn
    return None


# --- mediainfo --------------------------------------------------------------------
def mediainfo_size(ifo_path):
    """Picture size from mediainfo. lsdvd 0.17 (libdvdread 6.1) takes the
    picture-size code from bits 3-2 of the second video-attribute byte, where
    dvdauthor writes and mediainfo reads it at bits 4-3; lsdvd shows 704x576 as
    352x576 and 352x240 as 352x480, so sizes are checked against mediainfo."""
    run = subprocess.run([harness.need_program("mediainfo"), "--Output=JSON", ifo_path], capture_output=True)
    try:
        tracks = json.loads(run.stdout.decode("utf-8", "replace"))["media"]["track"]
        video = next(track for track in tracks if track.get("@type") == "Video")
        return f"{int(video['Width'])}x{int(video['Height'])}"
    except (ValueError, KeyError, TypeError, StopIteration):
        raise Mismatch(f"mediainfo gave no picture size for {ifo_path}")


# --- our dump ---------------------------------------------------------------------
def run_dump(command, root, ifo_path):
    """Runs the dump tool from the project root on a path relative to it, so the
    same path works natively and under Wine. Its output goes to a file, not a
    pipe: service processes that Wine starts along with the first program
    inherit the output handle and would keep a pipe open long after the end."""
    relative = os.path.relpath(ifo_path, root).replace(os.sep, "/")
    with tempfile.TemporaryFile() as output:
        try:
            subprocess.run(command + [relative], cwd=root, stdout=output, stderr=subprocess.DEVNULL,
                           stdin=subprocess.DEVNULL, timeout=120)
        except (OSError, subprocess.TimeoutExpired) as error:
            raise Mismatch(f"ifodump did not run: {error}")
        output.seek(0)
        text = output.read().decode("latin-1")
    if "\r" in text:
        raise Mismatch("ifodump wrote CR characters; its lines must end in LF only")
    return parse_dump(text.split("\n"))


def parse_dump(lines):
    lines = [line for line in lines if line != ""]
    position = 0

    def take(name, minimum):
        nonlocal position
        if position >= len(lines):
            raise Mismatch(f"ifodump output ended before its '{name}' line")
        fields = lines[position].split(" ")
        if fields[0] != name or len(fields) < minimum:
            raise Mismatch(f"ifodump line {position + 1} should be '{name} ...': {lines[position]!r}")
        position += 1
        return fields

    def count(fields):
        if len(fields) != 2 or not fields[1].isdigit():
            raise Mismatch(f"ifodump count line not understood: {' '.join(fields)!r}")
        return int(fields[1])

    def numbered(name, minimum, total):
        rows = []
        for index in range(total):
            fields = take(name, minimum)
            if fields[1] != str(index):
                raise Mismatch(f"ifodump {name} line numbered {fields[1]}, expected {index}")
            rows.append(fields[2:])
        return rows

    if lines == ["open failed"]:
        raise Mismatch("ifodump: open failed")
    dump = {"pgcs": count(take("pgcs", 2)), "time": None}
    if dump["pgcs"] >= 1:
        fields = take("time", 3)
        if len(fields) != 3 or not (fields[1].isdigit() and fields[2].isdigit()):
            raise Mismatch(f"ifodump time line not understood: {' '.join(fields)!r}")
        dump["time"] = (int(fields[1]), int(fields[2]))
    dump["video"] = take("video", 4)[1:4]
    dump["audio"] = [row[:3] for row in numbered("audio", 5, count(take("audio", 2)))]
    dump["subpic"] = [row[:1] for row in numbered("subpic", 3, count(take("subpic", 2)))]
    if position != len(lines):
        raise Mismatch(f"ifodump printed more than expected: {lines[position]!r}")
    return dump


# --- comparison -------------------------------------------------------------------
def compare(dump, track, size, with_time):
    """Differences between our dump and lsdvd's title (size from mediainfo)."""
    problems = []
    if with_time:
        if dump["time"] is None:
            problems.append("ifodump has no time line, lsdvd has a title playing chain 1")
        else:
            hours, minutes = dump["time"]
            ours = hours * 60 + minutes
            theirs = round(float(track["length"]) * 1000) // 60000
            if ours != theirs:
                problems.append(f"time: ifodump {hours} {minutes} ({ours} min), lsdvd {track['length']} s ({theirs} min)")
    standard, dump_size, aspect = dump["video"]
    expected = {"standard": track.get("format"), "size": size, "aspect": ASPECTS.get(track.get("aspect"), track.get("aspect"))}
    for field, ours in (("standard", standard), ("size", dump_size), ("aspect", aspect)):
        if ours != expected[field]:
            source = "mediainfo" if field == "size" else "lsdvd"
            problems.append(f"video {field}: ifodump {ours}, {source} {expected[field]}")
    lsdvd_size = f"{track.get('width')}x{track.get('height')}"
    note = "" if lsdvd_size == size else f" (lsdvd says {lsdvd_size})"
    audio = [[a.get("langcode"), AUDIO_FORMATS.get(str(a.get("format")).strip(), str(a.get("format")).strip().upper()),
              f"{a.get('channels')}ch"] for a in track.get("audio", [])]
    subpic = [[s.get("langcode")] for s in track.get("subp", [])]
    for name, ours, theirs in (("audio", dump["audio"], audio), ("subpic", dump["subpic"], subpic)):
        if len(ours) != len(theirs):
            problems.append(f"{name} count: ifodump {len(ours)}, lsdvd {len(theirs)}")
        for index, (mine, other) in enumerate(zip(ours, theirs)):
            if mine != other:
                problems.append(f"{name} {index}: ifodump {' '.join(mine)}, lsdvd {' '.join(map(str, other))}")
    summary = f"{expected['standard']} {size} {expected['aspect']}{note}; audio {', '.join(' '.join(a) for a in audio) or 'none'}; subpic {', '.join(s[0] for s in subpic) or 'none'}"
    if with_time and dump["time"] is not None:
        summary = f"{dump['time'][0]}:{dump['time'][1]:02d}, " + summary
    return problems, summary


def title_set_names(video_ts):
    return sorted(n for n in os.listdir(video_ts) if re.fullmatch(r"VTS_\d\d_0\.IFO", n, re.I))


class Differential(unittest.TestCase):
    """Our dump of every title set against lsdvd's reading of the same disc."""

    def setUp(self):
        for tool in ("lsdvd", "mediainfo"):
            harness.need_program(tool, "the oracle this test compares with")
        if not BUILD.ifodump:
            self.fail("LEMEZOLV_IFODUMP is not set: run the test through ctest")
        self.command = BUILD.emulator + [BUILD.ifodump]

    def check_disc(self, disc_folder):
        self.check_title_sets(disc_folder, disc_folder)
        # The same disc as a UDF image: lsdvd reads the image, our dump each
        # title set inside it.
        work = tempfile.mkdtemp(prefix="lemezolv-differential-")
        self.addCleanup(shutil.rmtree, work, True)
        image = os.path.join(work, os.path.basename(disc_folder) + ".iso")
        harness.make_disc_image(os.path.join(disc_folder, "VIDEO_TS"), "udf", "DIFFERENTIAL", image)
        self.check_title_sets(disc_folder, image)

    def check_title_sets(self, disc_folder, disc):
        """lsdvd on DISC (the folder or an image of it) against our dump of
        each title set in DISC; the title-set files themselves, for the table
        of titles and mediainfo, are read from the folder."""
        video_ts = os.path.join(disc_folder, "VIDEO_TS")
        tracks = lsdvd_tracks(disc)
        names = title_set_names(video_ts)
        self.assertTrue(names, "no title set in " + video_ts)
        for name in names:
            with self.subTest(disc=os.path.basename(disc), title_set=name):
                vts = int(name[4:6])
                ifo_path = os.path.join(video_ts, name)
                ttn = title_of_first_chain(ifo_path)
                of_set = [t for t in tracks if t.get("vts") == vts]
                track = next((t for t in of_set if t.get("ttn") == ttn), None)
                self.assertIsNotNone(track, f"lsdvd lists {len(of_set)} titles of title set {vts}, none plays its chain 1")
                problems, summary = compare(run_dump(self.command, BUILD.root, os.path.join(disc, "VIDEO_TS", name)),
                                            track, mediainfo_size(ifo_path), True)
                self.assertEqual(problems, [])
                print(f"ok   {os.path.basename(disc)} {name}: {summary}")

    def test_fixture_discs(self):
        fixtures = os.path.join(BUILD.root, "test", "discs")
        discs = [n for n in sorted(os.listdir(fixtures)) if os.path.isdir(os.path.join(fixtures, n, "VIDEO_TS"))]
        self.assertTrue(discs, "no fixture disc in " + fixtures)
        for name in discs:
            with self.subTest(disc=name):
                self.check_disc(os.path.join(fixtures, name))

    def test_real_discs(self):
        if not os.path.isdir(BUILD.shared_discs):
            self.skipTest(f"the real discs in {BUILD.shared_discs} are absent")
        for name in sorted(os.listdir(BUILD.shared_discs)):
            if os.path.isdir(os.path.join(BUILD.shared_discs, name, "VIDEO_TS")):
                with self.subTest(disc=name):
                    self.check_disc(os.path.join(BUILD.shared_discs, name))


if __name__ == "__main__":
    harness.main()
