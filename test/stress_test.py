#!/usr/bin/python3
"""Stress and fault tests: the real program on inputs far bigger or odder than
a disc gives (99 title sets, 65 535 program chains, a 50 MB title-set file, a
path of 1 000 characters, a 10 MB settings file, bytes above 127) and on a
title-set file that cannot be read once it has been found. Each case checks
the exit code, standard error and the exact result. Peak memory of such runs
is measured by tools/benchmark.sh, not here.

    stress_test.py [CLASS[.TEST] ...]
"""

import os
import shutil
import struct

import harness
from harness import (BUILD, CRLF, TRANSLATED_COMMENT, TRANSLATING_SETTINGS,
                     copy_ifo_folder, read_bytes, report, write)

SAMPLE_REPORT = report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch huAC36ch ", b"en hu ")
SAMPLE_TITLE_SET_1_REPORT = report(b"0", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch ", b"")
NTSC_LONGEST_REPORT = report(b"135", b"NTSC 16:9 MPEG-2", b"720x480", b"xxLPCM2ch deMPEG12ch ", b"de ")
TRANSLATED_SAMPLE_REPORT = report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"MagyarDolby Digital 5.1 EnglishAC32ch ",
                                  b"Magyar English ", TRANSLATED_COMMENT)


# --- inputs ------------------------------------------------------------------

def make_99_title_sets(folder):
    """VTS_01 to VTS_99 from every fixture title set; only VTS_57 is the
    longest (ntsc-mixed title set 2, 135 minutes; no other reaches 121)."""
    os.makedirs(folder)
    longest = os.path.join(BUILD.fixture("ntsc-mixed"), "VTS_02_0")
    others = []
    for disc in ("sample", "ntsc-mixed", "pal-ties"):
        for name in sorted(os.listdir(BUILD.fixture(disc))):
            base = os.path.join(BUILD.fixture(disc), name[:8])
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


HIGH_BYTES_SETTINGS = CRLF.join([
    b"COMMENTS=\xe1rv\xedzt\xfbr\xf5 t\xfck\xf6rf\xfar\xf3g\xe9p %VER% \xa9\xff",
    b"LANG_CHANGE=Y",
    b"LANG_SUB_CHANGE=Y",
    b"hu=Magyar \xe9s \xf5",
])
HIGH_BYTES_REPORT = report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch Magyar \xe9s \xf5AC36ch ",
                           b"en Magyar \xe9s \xf5 ",
                           b"\xe1rv\xedzt\xfbr\xf5 t\xfck\xf6rf\xfar\xf3g\xe9p " + harness.VERSION.encode() + b" \xa9\xff")


class Stress(harness.ProgramTest):

    def test_99_title_sets(self):
        make_99_title_sets(os.path.join(self.work, "disc", "VIDEO_TS"))
        self.expect_report(["disc"], NTSC_LONGEST_REPORT)

    def test_most_chains(self):
        data = most_chains_file(os.path.join(BUILD.fixture("sample"), "VTS_02_0.IFO"))
        write(self.work, "disc/VIDEO_TS/VTS_01_0.IFO", data)
        self.expect_report(["disc"], SAMPLE_REPORT)

    def test_chain_count_beyond_table(self):
        # The count patched to 65 535 in a table that holds one chain: the
        # .IFO is damaged, its intact .BUP serves unless IFO_OPEN_MOD=2
        # forbids it; then the damaged file counts as a title set without
        # chains.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc", "VIDEO_TS"))
        path = os.path.join(self.work, "disc", "VIDEO_TS", "VTS_02_0.IFO")
        data = bytearray(read_bytes(path))
        struct.pack_into(">H", data, be32(data, 0xCC) * 2048, 0xFFFF)
        write(self.work, "disc/VIDEO_TS/VTS_02_0.IFO", bytes(data))
        for settings, length in ((b"", b"Length=107"), (b"IFO_OPEN_MOD=1", b"Length=107"),
                                 (b"IFO_OPEN_MOD=2", b"Length=0")):
            with self.subTest(settings=settings):
                write(self.work, "Lemezolv.ini", settings)
                code, _, err = self.run_program(["disc"])
                self.assertEqual((code, err), (0, b""))
                self.assertEqual(self.result_line(b"Length="), length)

    def test_50_mb_title_set_file(self):
        data = read_bytes(os.path.join(BUILD.fixture("sample"), "VTS_02_0.IFO"))
        write(self.work, "disc/VIDEO_TS/VTS_01_0.IFO", data + b"\0" * (50 * 1024 * 1024 - len(data)))
        self.expect_report(["disc"], SAMPLE_REPORT)

    def test_path_of_1000_characters(self):
        # 20 nested folders of about 50 characters: the argument is 1 000
        # characters long, the full path longer still. Windows takes it in the
        # \\?\ form, made absolute first.
        parts = ["%02d" % i + "d" * 47 for i in range(20)]
        parts[-1] += "d"
        relative = os.path.join(*parts)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, relative, "VIDEO_TS"))
        argument = relative.replace("/", BUILD.sep)
        self.assertEqual(len(argument), 1000, "argument length")
        self.expect_report([argument], SAMPLE_REPORT)

    def test_10_mb_settings_file(self):
        # 100 000 lines that match nothing, then the translating settings.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc", "VIDEO_TS"))
        settings = filler_settings(100000, 100) + TRANSLATING_SETTINGS
        self.assertEqual(len(settings) // 1000000, 10, "settings size")
        write(self.work, "Lemezolv.ini", settings)
        self.expect_report(["disc"], TRANSLATED_SAMPLE_REPORT)

    def test_label_and_values_above_127(self):
        # The bytes go to the result file and to standard output as they stand.
        write(self.work, "Lemezolv.ini", HIGH_BYTES_SETTINGS)
        if not BUILD.windows:
            # No drive letters here: a folder named like one gets the empty tag.
            copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "d:", "VIDEO_TS"))
            self.expect_report(["d:"], HIGH_BYTES_REPORT + b"DISK_NAME=[]" + CRLF)
            return
        # Drive E: has a label of accented letters.
        drive_disc = os.path.join(BUILD.drive_folder("e"), "disc")
        shutil.rmtree(drive_disc, ignore_errors=True)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(drive_disc, "VIDEO_TS"))
        self.addCleanup(shutil.rmtree, drive_disc, True)
        self.expect_report(["e:\\disc"], HIGH_BYTES_REPORT + b"DISK_NAME=[lemez\xe9 \xe1rv\xedz]" + CRLF)
        self.expect_report(["E:\\disc"], HIGH_BYTES_REPORT + b"DISK_NAME=[LEMEZ\xc9 \xc1RV\xcdZ]" + CRLF)

    def test_title_set_file_unreadable(self):
        # VTS_02_0.IFO cannot be read once it has been found: a link to
        # /proc/self/mem is listed as a file and opens, but every read at
        # offset 0 fails with an I/O error, as a file on a scratched disc
        # does. The .BUP serves when it is there (IFO_OPEN_MOD 0); without it
        # title set 2 is passed over. A dangling link, a file removed before
        # the search, is listed by neither system, so its .BUP is not asked
        # for either.
        if not os.path.exists("/proc/self/mem"):
            self.skipTest("no /proc/self/mem to stand for an unreadable file")
        folder = os.path.join(self.work, "disc", "VIDEO_TS")
        removed = os.path.join(self.work, "removed.IFO")
        rows = [("/proc/self/mem", True, SAMPLE_REPORT), ("/proc/self/mem", False, SAMPLE_TITLE_SET_1_REPORT),
                (removed, True, SAMPLE_TITLE_SET_1_REPORT), (removed, False, SAMPLE_TITLE_SET_1_REPORT)]
        for target, keep_backup, expected in rows:
            with self.subTest(target=target, backup=keep_backup):
                shutil.rmtree(folder, ignore_errors=True)
                copy_ifo_folder(BUILD.fixture("sample"), folder)
                os.remove(os.path.join(folder, "VTS_02_0.IFO"))
                os.symlink(target, os.path.join(folder, "VTS_02_0.IFO"))
                if not keep_backup:
                    os.remove(os.path.join(folder, "VTS_02_0.BUP"))
                self.expect_report(["disc"], expected)


if __name__ == "__main__":
    harness.main()
