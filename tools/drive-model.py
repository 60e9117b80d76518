#!/usr/bin/env python3
"""What a run would cost in a DVD drive: the reads a program makes of a disc
image, traced with strace, replayed on a model of the drive.

The discs are laid out as pressed: each title set's VTS_xx_0.IFO, then its
VTS_xx_1.VOB, then its VTS_xx_0.BUP, so that the title sets' IFOs lie apart.
The VOBs are sparse placeholders of a few MiB; the model is scale-free (a
seek's cost depends on its distance as a share of the disc), so they give
the figures of a full disc.

The drive: a read that begins outside [the end of the previous read, that end
+ 256 KiB] is a seek, costing 60 ms + 100 ms x distance / image size; the data
moves at 11 MB/s (an 8x drive). The head starts at the beginning of the disc;
a read that returns no byte costs nothing.

For each disc (the real nine-title-set disc and copies of 10, 50 and 99 title
sets made from its files, VIDEO_TS.IFO listing them all) it prints reads,
bytes, seeks and modelled time of the tool, of the tool's own reads sorted by
offset (what the best order of the same reads reaches) and of lsdvd -a -s.
These are counts from traces: the same on every machine.

  tools/drive-model.py --tool build/app/lemezolv [--disc DIR] [--work DIR]
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SECTOR = 2048
WINDOW = 256 * 1024  # a read starting this far past the last one's end is no seek
SEEK_BASE = 0.060  # seconds
SEEK_FULL = 0.100  # seconds more for a seek across the whole disc
RATE = 11e6  # bytes a second
VOB_BYTES = 4 * 1024 * 1024
COPIES = (10, 50, 99)
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": "/nonexistent"}


def copy_disc(source, folder, count):
    """VIDEO_TS of COUNT title sets in FOLDER: title set K is source title set
    ((K - 1) mod 9) + 1, renumbered; VIDEO_TS.IFO and .BUP list all COUNT."""
    target = os.path.join(folder, "VIDEO_TS")
    os.makedirs(target)
    names = sorted(n for n in os.listdir(source) if re.fullmatch(r"VTS_\d\d_0\.(IFO|BUP)", n))
    have = sorted({int(n[4:6]) for n in names})
    for number in range(1, count + 1):
        origin = have[(number - 1) % len(have)]
        for ext in ("IFO", "BUP"):
            shutil.copyfile(
                os.path.join(source, "VTS_%02d_0.%s" % (origin, ext)),
                os.path.join(target, "VTS_%02d_0.%s" % (number, ext)),
            )
    with open(os.path.join(source, "VIDEO_TS.IFO"), "rb") as file:
        vmg = bytearray(file.read())
    if count != len(have):
        vmg = list_title_sets(vmg, count)
    for ext in ("IFO", "BUP"):
        with open(os.path.join(target, "VIDEO_TS." + ext), "wb") as file:
            file.write(vmg)


def list_title_sets(vmg, count):
    """VIDEO_TS.IFO with COUNT title sets, one title each, so that lsdvd reads
    every title set: the title table rewritten in its sector, the titles and
    the title sets' attributes copied round from the first ones, the new
    attribute table appended after the last sector."""
    titles_at = struct.unpack_from(">I", vmg, 0xC4)[0] * SECTOR
    titles = struct.unpack_from(">H", vmg, titles_at)[0]
    if 8 + 12 * count > SECTOR:
        raise SystemExit("the title table of %d title sets does not fit its sector" % count)
    entries = [bytes(vmg[titles_at + 8 + 12 * i : titles_at + 20 + 12 * i]) for i in range(titles)]
    struct.pack_into(">H", vmg, 0x3E, count)
    struct.pack_into(">HHI", vmg, titles_at, count, 0, 8 + 12 * count - 1)
    for number in range(1, count + 1):
        entry = bytearray(entries[(number - 1) % titles])
        entry[6] = number  # title set
        entry[7] = 1  # its first title
        start = titles_at + 8 + 12 * (number - 1)
        vmg[start : start + 12] = entry
    old_at = struct.unpack_from(">I", vmg, 0xD0)[0] * SECTOR
    old_sets = struct.unpack_from(">H", vmg, old_at)[0]
    attributes = []
    for i in range(old_sets):
        start = old_at + struct.unpack_from(">I", vmg, old_at + 8 + 4 * i)[0]
        attributes.append(bytes(vmg[start : start + struct.unpack_from(">I", vmg, start)[0] + 1]))
    table = bytearray(8 + 4 * count)
    for number in range(1, count + 1):
        struct.pack_into(">I", table, 8 + 4 * (number - 1), len(table))
        table += attributes[(number - 1) % old_sets]
    struct.pack_into(">HHI", table, 0, count, 0, len(table) - 1)
    table += bytes(-len(table) % SECTOR)
    struct.pack_into(">I", vmg, 0xD0, len(vmg) // SECTOR)
    vmg += table
    struct.pack_into(">I", vmg, 0x1C, len(vmg) // SECTOR - 1)  # the last sector of the file
    return vmg


def make_image(folder, image, label="LEMEZOLV"):
    """A UDF image of FOLDER laid out as pressed: per title set IFO, VOB, BUP."""
    video_ts = os.path.join(folder, "VIDEO_TS")
    sets = sorted(int(n[4:6]) for n in os.listdir(video_ts) if re.fullmatch(r"VTS_\d\d_0\.IFO", n))
    order = ["VIDEO_TS.IFO", "VIDEO_TS.BUP"]
    for number in sets:
        vob = "VTS_%02d_1.VOB" % number
        with open(os.path.join(video_ts, vob), "wb") as file:
            file.truncate(VOB_BYTES)
        order += ["VTS_%02d_0.IFO" % number, vob, "VTS_%02d_0.BUP" % number]
    sort_file = image + ".sort"
    with open(sort_file, "w") as file:
        for weight, name in enumerate(reversed(order), start=1):
            file.write("%s %d\n" % (os.path.join(video_ts, name), weight))
    subprocess.run(
        ["genisoimage", "-quiet", "-udf", "-sort", sort_file, "-V", label, "-o", image, folder],
        check=True,
    )
    check_layout(image, len(sets))


def check_layout(image, count):
    """Every title set's IFO lies more than the window from the next one."""
    starts = []
    with open(image, "rb") as file:
        sector = 0
        while True:
            head = file.read(SECTOR)[:12]
            if not head:
                break
            if head == b"DVDVIDEO-VTS":
                starts.append(sector * SECTOR)
            sector += 1
    # Each title set's IFO and BUP start with the identifier.
    ifos = starts[0::2]
    if len(starts) != 2 * count or any(b - a <= WINDOW for a, b in zip(ifos, ifos[1:])):
        raise SystemExit("%s: the title sets' IFOs do not lie apart" % image)


LINE = re.compile(r"^(?:\d+ +)?(\w+)\((.*)\) += (-?\d+)(?:<([^>]*)>)?")
FD = re.compile(r"^(\d+)<([^>]*)>")


def traced_reads(image, command, run_folder):
    """The reads COMMAND makes of IMAGE: (offset, bytes) in order."""
    log = os.path.join(run_folder, "strace.log")
    result = subprocess.run(
        ["strace", "-f", "-qq", "-y", "-s", "0", "-e", "trace=open,openat,read,pread64,lseek", "-o", log] + command,
        cwd=run_folder,
        env=ENVIRONMENT,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    if result.returncode != 0:
        raise SystemExit("%s failed (exit code %d) on %s" % (command[0], result.returncode, image))
    position = {}
    reads = []
    with open(log) as file:
        for text in file:
            line = LINE.match(text)
            if not line:
                continue
            call, arguments, value, opened = line.group(1), line.group(2), int(line.group(3)), line.group(4)
            if call in ("open", "openat"):
                if opened == image:
                    position[value] = 0
                continue
            fd = FD.match(arguments)
            if not fd or fd.group(2) != image:
                continue
            descriptor = int(fd.group(1))
            if call == "lseek":
                if value >= 0:
                    position[descriptor] = value
            elif call == "read":
                if value > 0:
                    reads.append((position.get(descriptor, 0), value))
                    position[descriptor] = position.get(descriptor, 0) + value
            elif call == "pread64":
                if value > 0:
                    reads.append((int(arguments.rsplit(",", 1)[1]), value))
    return reads


def drive(reads, size):
    """(reads, bytes, seeks, seconds) of READS on a disc of SIZE bytes."""
    end = 0
    seeks = 0
    seconds = 0.0
    for offset, count in reads:
        if not end <= offset <= end + WINDOW:
            seeks += 1
            seconds += SEEK_BASE + SEEK_FULL * abs(offset - end) / size
        seconds += count / RATE
        end = offset + count
    return len(reads), sum(count for _, count in reads), seeks, seconds


def group(number):
    return "{:,}".format(number).replace(",", " ")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", required=True, help="the Linux program")
    parser.add_argument("--disc", default=os.path.join(here, "..", "..", "shared", "discs", "pal-lpcm-9vts"))
    parser.add_argument("--work", help="a folder to work in (default: a new temporary one, removed after)")
    options = parser.parse_args()
    for program in ("strace", "lsdvd", "genisoimage"):
        if not shutil.which(program):
            print("drive model skipped: %s is missing" % program)
            return 0
    source = os.path.join(options.disc, "VIDEO_TS")
    if not os.path.isdir(source):
        print("drive model skipped: no real disc at %s" % os.path.abspath(source))
        return 0
    tool = os.path.abspath(options.tool)
    work = options.work or tempfile.mkdtemp()
    work = os.path.realpath(work)  # strace -y shows real paths
    try:
        rows = []
        for count in (9,) + COPIES:
            folder = os.path.join(work, "disc-%d" % count)
            if count == 9:
                os.makedirs(folder)
                shutil.copytree(source, os.path.join(folder, "VIDEO_TS"))
            else:
                copy_disc(source, folder, count)
            image = os.path.join(work, "disc-%d.iso" % count)
            make_image(folder, image)
            size = os.path.getsize(image)
            run_folder = os.path.join(work, "run-%d" % count)
            os.makedirs(run_folder)
            tool_reads = traced_reads(image, [tool, image], run_folder)
            lsdvd_reads = traced_reads(image, ["lsdvd", "-a", "-s", image], run_folder)
            rows.append(
                (count, size, drive(tool_reads, size), drive(sorted(tool_reads), size), drive(lsdvd_reads, size))
            )
            os.remove(image)
            shutil.rmtree(folder)
    finally:
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)
    report(rows)
    return 0


def report(rows):
    print(
        "The drive model: pressed layouts (IFO, a %d MiB VOB, BUP per title set), reads traced with strace;"
        % (VOB_BYTES // (1024 * 1024))
    )
    print(
        "a read beginning outside [end of the last, +256 KiB] is a seek of 60 ms + 100 ms x distance / image size,"
    )
    print("data at 11 MB/s. Copies of 10 to 99 title sets: VIDEO_TS.IFO lists them all.")
    form = "%-19s %5s | %5s %9s %5s %8s | %5s %8s | %5s %10s %5s %8s | %6s\n"
    print("%-25s | %-31s | %-14s | %-33s | %s" % ("", "tool", "disc order", "lsdvd -a -s", "tool /"))
    sys.stdout.write(
        form
        % ("disc", "MiB", "reads", "bytes", "seeks", "time", "seeks", "time", "reads", "bytes", "seeks", "time", "lsdvd")
    )
    for count, size, tool, ordered, lsdvd in rows:
        sys.stdout.write(
            form
            % (
                "real, 9 title sets" if count == 9 else "%d title sets" % count,
                size // (1024 * 1024),
                tool[0],
                group(tool[1]),
                tool[2],
                "%.2f s" % tool[3],
                ordered[2],
                "%.2f s" % ordered[3],
                lsdvd[0],
                group(lsdvd[1]),
                lsdvd[2],
                "%.2f s" % lsdvd[3],
                "%.2fx" % (tool[3] / lsdvd[3]),
            )
        )
    print("disc order: the tool's own reads sorted by offset, the best order of the same reads.")
    print("Targets for reads in disc order:")
    for count, _, tool, ordered, lsdvd in rows:
        label = "real disc" if count == 9 else "%d title sets" % count
        checks = [
            (tool[2] <= count + 3, "at most title sets + 3 seeks: %d of %d" % (tool[2], count + 3)),
            (
                tool[3] <= 1.1 * ordered[3],
                "at most 1.1x the disc order's time: %.2fx" % (tool[3] / ordered[3]),
            ),
        ]
        if count in (9, 10):
            checks.append((tool[3] <= 0.8 * lsdvd[3], "at most 0.8x lsdvd: %.2fx" % (tool[3] / lsdvd[3])))
        if count == 99:
            checks.append((tool[3] < lsdvd[3], "below lsdvd: %.2fx" % (tool[3] / lsdvd[3])))
        for met, text in checks:
            print("  %s  %s: %s" % ("met    " if met else "NOT MET", label, text))


if __name__ == "__main__":
    sys.exit(main())
