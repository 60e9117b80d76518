#!/usr/bin/env python3
"""A disc mounted by a real Linux kernel: what the tool gives for the mount
point, its VIDEO_TS and a mount point with a blank, as root and as a user who
may not read the drive, against what it gives for the drive (/dev/sr0); and
what the drive's reads cost on the drive model of tools/drive-model.py.

This machine's kernel may mount no UDF, so the runs happen in a guest: the
mounted-disc tool (guest.sh, beside it reads.py; by default in
../shared/tools/mounted-disc) boots Debian's kernel under QEMU with each disc
image in an emulated DVD drive, mounted at /mnt/dvd and "/mnt/my dvd", runs
the plan below line by line with the caches dropped before each, and records
the drive's reads. The images are UDF, laid out as pressed (drive-model.py's
make_image): the real nine-title-set disc (../shared/discs/pal-lpcm-9vts)
labelled MYFILM_9, and the fixture discs (test/discs), one of them with a
blank in its label.

For each disc it prints every run's exit code, DISK_NAME line, the drive's
reads, seeks and modelled time, and checks:
  - the mount point, its VIDEO_TS and "/mnt/my dvd" give the device's lines
    (DATE and TIME aside), as root and, through a /dev/disk/by-label link made
    as udev makes it, as a user who may not read /dev/sr0 (whose own run of
    /dev/sr0 fails);
  - that user without the link gets the same lines without DISK_NAME;
  - the mount point costs at most title sets + 3 seeks.

  tools/mounted-disc.py --tool build/app/lemezolv [--guest DIR] [--work DIR] [--disc NAME]... [--copies N]...

It skips (exit 0, with a message) where the guest tool, the real disc or
genisoimage is missing; "guest.sh setup" installs QEMU and fetches the kernel
package once. A boot takes some ten seconds of a fast machine's time, a
minute or more of a busy one's.
"""

import argparse
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def load_drive_model():
    spec = importlib.util.spec_from_file_location("drive_model", os.path.join(HERE, "drive-model.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def udev_name(label):
    """The name udev gives LABEL in /dev/disk/by-label: a byte outside
    [0-9A-Za-z#+-.:=@_] and outside valid UTF-8 sequences as \\xNN."""
    out = []
    data = label.encode("utf-8")
    i = 0
    while i < len(data):
        byte = data[i]
        if byte >= 0x80:
            length = 2 if byte >= 0xC0 and byte < 0xE0 else 3 if byte < 0xF0 else 4
            out.append(data[i : i + length].decode("utf-8"))
            i += length
            continue
        char = chr(byte)
        out.append(char if char.isalnum() or char in "#+-.:=@_" else "\\x%02x" % byte)
        i += 1
    return "".join(out)


def plan_lines(label):
    """The plan: (what, command line, expected) for each line. Expected:
    "device" (the lines of /dev/sr0), "unlabelled" (those without DISK_NAME),
    "refused" (exit 1), or None (a step that sets the scene)."""
    as_user = "su u -c 'cd /scratch && lemezolv %s'"
    link = "/dev/disk/by-label/" + udev_name(label)
    return [
        ("scene: a folder the user may write to", "chmod 777 /scratch", None),
        ("root: /dev/sr0", "lemezolv /dev/sr0", "device"),
        ("root: /mnt/dvd", "lemezolv /mnt/dvd", "device"),
        ("root: /mnt/dvd/VIDEO_TS", "lemezolv /mnt/dvd/VIDEO_TS", "device"),
        ("root: '/mnt/my dvd'", "lemezolv '/mnt/my dvd'", "device"),
        (
            "scene: /dev/sr0 for root alone, the link udev makes",
            "chmod 600 /dev/sr0 && mkdir -p /dev/disk/by-label && ln -s ../../sr0 '%s'" % link,
            None,
        ),
        ("user: /dev/sr0", as_user % "/dev/sr0", "refused"),
        ("user: /mnt/dvd", as_user % "/mnt/dvd", "device"),
        ("user: /mnt/dvd/VIDEO_TS", as_user % "/mnt/dvd/VIDEO_TS", "device"),
        ("user: '/mnt/my dvd'", "su u -c \"cd /scratch && lemezolv '/mnt/my dvd'\"", "device"),
        ("scene: no link", "rm -f '%s'" % link, None),
        ("user, no link: /mnt/dvd", as_user % "/mnt/dvd", "unlabelled"),
    ]


def parse_serial(path):
    """{K: (exit code, output lines, Lemezolv.out lines)} of serial.txt."""
    runs = {}
    current = None
    with open(path, "rb") as file:
        text = file.read().decode("utf-8", "replace").replace("\r", "")
    for line in text.split("\n"):
        match = re.match(r"=== RUN (\d+): ", line)
        if match:
            current = int(match.group(1))
            runs[current] = [None, [], []]
            part = 1
            continue
        if line.startswith("=== END"):
            current = None
            continue
        if current is None:
            continue
        if line.startswith("rc=") and runs[current][0] is None:
            runs[current][0] = int(line[3:])
        elif line == "--- Lemezolv.out":
            part = 2
        else:
            runs[current][part].append(line)
    return runs


def masked(lines):
    return [re.sub(r"^(DATE|TIME)=.*", r"\1=*", line) for line in lines if line]


def run_disc(model, guest, tool, name, source, label, work):
    folder = os.path.join(work, name)
    shutil.copytree(source, os.path.join(folder, "VIDEO_TS"))
    sets = len([n for n in os.listdir(source) if re.fullmatch(r"VTS_\d\d_0\.IFO", n, re.I)])
    image = os.path.join(work, name + ".iso")
    model.make_image(folder, image, label)
    plan = plan_lines(label)
    plan_file = os.path.join(work, name + ".plan")
    with open(plan_file, "w") as file:
        file.write("".join(command + "\n" for _, command, _ in plan))
    out = os.path.join(work, name + "-out")
    subprocess.run([os.path.join(guest, "guest.sh"), "run", image, plan_file, out, tool], check=True)
    runs = parse_serial(os.path.join(out, "serial.txt"))
    reads = json.loads(
        subprocess.run(
            [sys.executable, os.path.join(guest, "reads.py"), os.path.join(out, "host.txt"), image],
            check=True,
            capture_output=True,
        ).stdout
    )
    size = os.path.getsize(image)
    device = masked(runs.get(1 + [what for what, _, _ in plan].index("root: /dev/sr0"), [None, [], []])[2])
    failures = []
    print("%s: %d title sets, label %r, %d MiB" % (name, sets, label, size // (1024 * 1024)))
    print("  %-40s %4s  %-22s %5s %9s %5s %8s" % ("run", "exit", "DISK_NAME", "reads", "bytes", "seeks", "time"))
    for number, (what, _, expected) in enumerate(plan, start=1):
        if expected is None:
            continue
        code, _, result = runs.get(number, [None, [], []])
        count, total, seeks, seconds = model.drive([tuple(r) for r in reads.get(str(number), [])], size)
        disk_name = next((line[len("DISK_NAME=") :] for line in result if line.startswith("DISK_NAME=")), "-")
        print("  %-40s %4s  %-22s %5d %9s %5d %6.2f s" % (what, code, disk_name, count, total, seeks, seconds))
        if expected == "refused":
            if code != 1:
                failures.append("%s: exit code %s, not 1" % (what, code))
            continue
        want = device if expected == "device" else [l for l in device if not l.startswith("DISK_NAME=")]
        if code != 0 or masked(result) != want:
            failures.append("%s: exit code %s, lines %s" % (what, code, masked(result)))
        if what.endswith("/mnt/dvd") and seeks > sets + 3:
            failures.append("%s: %d seeks, more than title sets + 3 = %d" % (what, seeks, sets + 3))
    if not any(line.startswith("DISK_NAME=") for line in device):
        failures.append("/dev/sr0 gave no DISK_NAME line: %s" % device)
    for failure in failures:
        print("  NOT MET  " + failure)
    if not failures:
        print("  met: every mount point gives the device's lines, and /mnt/dvd at most %d seeks" % (sets + 3))
    return not failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", required=True, help="the Linux program (static)")
    parser.add_argument("--guest", default=os.path.join(ROOT, "..", "shared", "tools", "mounted-disc"))
    parser.add_argument("--work", help="a folder to work in (default: a new temporary one, removed after)")
    parser.add_argument("--disc", action="append", help="only this disc (real name or fixture name)")
    parser.add_argument(
        "--copies", type=int, action="append", default=[], help="also a copy of the real disc with N title sets"
    )
    options = parser.parse_args()
    guest = os.path.abspath(options.guest)
    if not os.path.isfile(os.path.join(guest, "guest.sh")):
        print("mounted disc skipped: no guest tool at %s" % guest)
        return 0
    if not shutil.which("genisoimage"):
        print("mounted disc skipped: genisoimage is missing (tools/install-packages.sh test)")
        return 0
    discs = [("pal-lpcm-9vts", os.path.join(ROOT, "..", "shared", "discs", "pal-lpcm-9vts", "VIDEO_TS"), "MYFILM_9")]
    for name in sorted(os.listdir(os.path.join(ROOT, "test", "discs"))):
        source = os.path.join(ROOT, "test", "discs", name, "VIDEO_TS")
        if os.path.isdir(source):
            # The sample disc with a blank and small letters, as udev writes them: \x20.
            discs.append((name, source, "Sample disc" if name == "sample" else name.upper().replace("-", "_")))
    discs = [disc for disc in discs if not options.disc or disc[0] in options.disc]
    real = os.path.join(ROOT, "..", "shared", "discs", "pal-lpcm-9vts", "VIDEO_TS")
    if not os.path.isdir(real):
        print("mounted disc: no real disc at %s; the fixture discs only" % os.path.abspath(real))
        discs = [disc for disc in discs if disc[1] != real]
        options.copies = []
    model = load_drive_model()
    work = os.path.realpath(options.work or tempfile.mkdtemp())
    try:
        for count in options.copies:
            # drive-model.py's copies: the real disc's title sets renumbered, VIDEO_TS.IFO listing them all.
            folder = os.path.join(work, "copy-%d" % count)
            model.copy_disc(real, folder, count)
            discs.append(("%d-title-sets" % count, os.path.join(folder, "VIDEO_TS"), "MYFILM_%d" % count))
        results = [
            run_disc(model, guest, os.path.abspath(options.tool), name, source, label, work)
            for name, source, label in discs
        ]
    finally:
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
