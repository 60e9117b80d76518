#!/usr/bin/python3
"""Stress and fault tests: the real program on inputs far bigger or odder than
a disc gives (99 title sets, 65 535 program chains, a 50 MB title-set file, a
path of 1 000 characters, a 10 MB settings file, bytes above 127) and on a
title-set file that cannot be read once it has been found. Each case checks
the exit code, standard error and the exact result.

    stress_test.py --root ROOT --lemezolv PROGRAM [--emulator WINE-RUN]
    stress_test.py ... --peak-memory   prints the peak resident memory
                                       (GNU time) of the two big runs instead
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import end_to_end as e2e
from end_to_end import BANNER, CRLF, SkipCase, expect_equal, report, result_length, write

SAMPLE_REPORT = report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch huAC36ch ", b"en hu ")
SAMPLE_TITLE_SET_1_REPORT = report(b"0", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch ", b"")
NTSC_LONGEST_REPORT = report(b"135", b"NTSC 16:9 MPEG-2", b"720x480", b"xxLPCM2ch deMPEG12ch ", b"de ")
TRANSLATED_SAMPLE_REPORT = report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"MagyarDolby Digital 5.1 EnglishAC32ch ",
                                  b"Magyar English ", e2e.TRANSLATED_COMMENT)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def expect_report(ctx, work, args, expected):
    """A run that ends normally with `expected` in Lemezolv.out and echoed."""
    code, out, err = e2e.run(ctx, work, args)
    expect_equal("exit code", code, 0)
    expect_equal("stderr", err, b"")
    e2e.check_result(work, expected)
    expect_equal("stdout", e2e.mask_clock(out), e2e.mask_clock(BANNER + expected + CRLF))


# --- inputs ------------------------------------------------------------------

def make_99_title_sets(ctx, folder):
    """VTS_01 to VTS_99 from every fixture title set; only VTS_57 is the
    longest (ntsc-mixed title set 2, 135 minutes; no other reaches 121)."""
    os.makedirs(folder)
    longest = os.path.join(ctx.fixture("ntsc-mixed"), "VTS_02_0")
    others = []
    for disc in ("sample", "ntsc-mixed", "pal-ties"):
        for name in sorted(os.listdir(ctx.fixture(disc))):
            base = os.path.join(ctx.fixture(disc), name[:8])
            if name.startswith("VTS_") and name.endswith(".IFO") and base != longest:
                others.append(base)
    for number in range(1, 100):
        source = longest if number == 57 else others[number % len(others)]
        for extension in (".IFO", ".BUP"):
            shutil.copy(source + extension, os.path.join(folder, "VTS_%02d_0%s" % (number, extension)))


def be32(data, offset):
    return struct.unpack_from(">I", data, offset)[0]


def most_chains_file(source):
    """The title set of `source` rebuilt with 65 535 program chains, the most
    the two-byte count can declare: every search pointer names one copy of
    the first chain, placed after the pointers, so the table is sound."""
    original = read_bytes(source)
    table = be32(original, 0xCC) * 2048
    chain = original[table + be32(original, table + 12):][:0xEC]
    count = 0xFFFF
    chain_offset = 8 + 8 * count
    header = bytearray(original[:2048])
    struct.pack_into(">I", header, 0xCC, 1)  # the table right after the header sector
    pointers = (b"\x81\x00\x00\x00" + struct.pack(">I", chain_offset)) * count
    return bytes(header) + struct.pack(">HHI", count, 0, chain_offset + len(chain) - 1) + pointers + chain


def filler_settings(lines, width):
    """`lines` settings lines of `width` bytes each (CR LF included) whose
    names match nothing the tool looks up."""
    body = b"x" * (width - len(b"filler000000=") - 2)
    return b"".join(b"filler%06d=%s\r\n" % (i, body) for i in range(lines))


# --- the cases -----------------------------------------------------------------

def case_99_title_sets(ctx, work):
    make_99_title_sets(ctx, os.path.join(work, "disc", "VIDEO_TS"))
    expect_report(ctx, work, ["disc"], NTSC_LONGEST_REPORT)


def case_most_chains(ctx, work):
    data = most_chains_file(os.path.join(ctx.fixture("sample"), "VTS_02_0.IFO"))
    write(work, "disc/VIDEO_TS/VTS_01_0.IFO", data)
    expect_report(ctx, work, ["disc"], SAMPLE_REPORT)


def case_chain_count_beyond_table(ctx, work):
    # The count patched to 65 535 in a table that holds one chain: the .IFO
    # is damaged, its intact .BUP serves unless IFO_OPEN_MOD=2 forbids it;
    # then the damaged file counts as a title set without chains.
    e2e.copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))
    path = os.path.join(work, "disc", "VIDEO_TS", "VTS_02_0.IFO")
    data = bytearray(read_bytes(path))
    struct.pack_into(">H", data, be32(data, 0xCC) * 2048, 0xFFFF)
    write(work, "disc/VIDEO_TS/VTS_02_0.IFO", bytes(data))
    for settings, length in ((b"", b"Length=107"), (b"IFO_OPEN_MOD=1", b"Length=107"),
                             (b"IFO_OPEN_MOD=2", b"Length=0")):
        write(work, "Lemezolv.ini", settings)
        code, _, err = e2e.run(ctx, work, ["disc"])
        expect_equal("exit code", code, 0)
        expect_equal("stderr", err, b"")
        expect_equal("result with %r" % settings, result_length(work), length)


def case_50_mb_title_set_file(ctx, work):
    data = read_bytes(os.path.join(ctx.fixture("sample"), "VTS_02_0.IFO"))
    write(work, "disc/VIDEO_TS/VTS_01_0.IFO", data + b"\0" * (50 * 1024 * 1024 - len(data)))
    expect_report(ctx, work, ["disc"], SAMPLE_REPORT)


def case_path_of_1000_characters(ctx, work):
    # 20 nested folders of about 50 characters: the argument is 1 000
    # characters long, the full path longer still. Windows takes it in the
    # \\?\ form, made absolute first.
    parts = ["%02d" % i + "d" * 47 for i in range(20)]
    parts[-1] += "d"
    relative = os.path.join(*parts)
    e2e.copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, relative, "VIDEO_TS"))
    argument = relative.replace("/", ctx.sep)
    expect_equal("argument length", len(argument), 1000)
    expect_report(ctx, work, [argument], SAMPLE_REPORT)


def case_10_mb_settings_file(ctx, work):
    # 100 000 lines that match nothing, then the translating settings.
    e2e.copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))
    settings = filler_settings(100000, 100) + e2e.TRANSLATING_SETTINGS
    expect_equal("settings size", len(settings) // 1000000, 10)
    write(work, "Lemezolv.ini", settings)
    expect_report(ctx, work, ["disc"], TRANSLATED_SAMPLE_REPORT)


HIGH_BYTES_SETTINGS = CRLF.join([
    b"COMMENTS=\xe1rv\xedzt\xfbr\xf5 t\xfck\xf6rf\xfar\xf3g\xe9p %VER% \xa9\xff",
    b"LANG_CHANGE=Y",
    b"LANG_SUB_CHANGE=Y",
    b"hu=Magyar \xe9s \xf5",
])
HIGH_BYTES_REPORT = report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch Magyar \xe9s \xf5AC36ch ",
                           b"en Magyar \xe9s \xf5 ",
                           b"\xe1rv\xedzt\xfbr\xf5 t\xfck\xf6rf\xfar\xf3g\xe9p 1.0.1 \xa9\xff")


def case_label_and_values_above_127(ctx, work):
    # The bytes go to the result file and to standard output as they stand.
    write(work, "Lemezolv.ini", HIGH_BYTES_SETTINGS)
    if not ctx.windows:
        # No drive letters here: a folder named like one gets the empty tag.
        e2e.copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "d:", "VIDEO_TS"))
        expect_report(ctx, work, ["d:"], HIGH_BYTES_REPORT + b"DISK_NAME=[]" + CRLF)
        return
    e2e.copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))
    ctx.map_drive("d", work, "Lemez\u00e9 \u00c1rv\u00edz")
    try:
        expect_report(ctx, work, ["d:\\disc"], HIGH_BYTES_REPORT + b"DISK_NAME=[lemez\xe9 \xe1rv\xedz]" + CRLF)
        expect_report(ctx, work, ["D:\\disc"], HIGH_BYTES_REPORT + b"DISK_NAME=[LEMEZ\xc9 \xc1RV\xcdZ]" + CRLF)
    finally:
        ctx.unmap_drive("d")


def case_title_set_file_unreadable(ctx, work):
    # VTS_02_0.IFO cannot be read once it has been found: a link to
    # /proc/self/mem is listed as a file and opens, but every read at offset
    # 0 fails with an I/O error, as a file on a scratched disc does. The .BUP
    # serves when it is there (IFO_OPEN_MOD 0); without it title set 2 is
    # passed over. A dangling link, a file removed before the search, is
    # listed by neither system, so its .BUP is not asked for either.
    if not os.path.exists("/proc/self/mem"):
        raise SkipCase("no /proc/self/mem to stand for an unreadable file")
    folder = os.path.join(work, "disc", "VIDEO_TS")
    removed = os.path.join(work, "removed.IFO")
    cases = [("/proc/self/mem", True, SAMPLE_REPORT), ("/proc/self/mem", False, SAMPLE_TITLE_SET_1_REPORT),
             (removed, True, SAMPLE_TITLE_SET_1_REPORT), (removed, False, SAMPLE_TITLE_SET_1_REPORT)]
    for target, keep_backup, expected in cases:
        shutil.rmtree(folder, ignore_errors=True)
        e2e.copy_ifo_folder(ctx.fixture("sample"), folder)
        os.remove(os.path.join(folder, "VTS_02_0.IFO"))
        os.symlink(target, os.path.join(folder, "VTS_02_0.IFO"))
        if not keep_backup:
            os.remove(os.path.join(folder, "VTS_02_0.BUP"))
        try:
            expect_report(ctx, work, ["disc"], expected)
        except AssertionError as error:
            raise AssertionError("link to %s, %s .BUP: %s" % (target, "with" if keep_backup else "without", error))


CASES = [
    case_99_title_sets,
    case_most_chains,
    case_chain_count_beyond_table,
    case_50_mb_title_set_file,
    case_path_of_1000_characters,
    case_10_mb_settings_file,
    case_label_and_values_above_127,
    case_title_set_file_unreadable,
]


def peak_memory(ctx):
    """Peak resident memory (kB, GNU time's %M) of the runs on the 99 title
    sets and on the 10 MB settings file, and of a normal run for comparison."""
    if ctx.windows or not os.path.exists("/usr/bin/time"):
        print("peak memory needs the native build and GNU time (Debian package time)")
        return 1
    runs = [
        ("sample disc (for comparison)", lambda work: e2e.copy_ifo_folder(
            ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))),
        ("99 title sets", lambda work: make_99_title_sets(ctx, os.path.join(work, "disc", "VIDEO_TS"))),
        ("10 MB settings file", lambda work: (
            e2e.copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS")),
            write(work, "Lemezolv.ini", filler_settings(100000, 100) + e2e.TRANSLATING_SETTINGS))),
        ("50 MB title-set file", lambda work: write(
            work, "disc/VIDEO_TS/VTS_01_0.IFO", read_bytes(os.path.join(ctx.fixture("sample"), "VTS_02_0.IFO")) +
            b"\0" * (50 * 1024 * 1024 - 12288))),
    ]
    for name, make in runs:
        work = tempfile.mkdtemp(prefix="lemezolv-stress-")
        try:
            make(work)
            result = subprocess.run(["/usr/bin/time", "-f", "%M", ctx.exe, "disc"], cwd=work,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
            print("%s: peak resident memory %s kB" % (name, result.stderr.decode().strip().splitlines()[-1]))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--lemezolv", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--wineprefix", default="")
    parser.add_argument("--peak-memory", action="store_true")
    parser.add_argument("-k", dest="only", default="", help="run only cases whose name contains this")
    args = parser.parse_args()
    args.fault_probe = args.win_helper = ""
    args.sanitizer = False
    ctx = e2e.Context(args)
    if args.peak_memory:
        return peak_memory(ctx)
    return e2e.run_cases(ctx, CASES, args.only, "lemezolv-stress-")


if __name__ == "__main__":
    sys.exit(main())
