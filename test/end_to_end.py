#!/usr/bin/python3
"""End-to-end tests: run the real program in a fresh temporary folder and
compare the exact bytes of standard output, standard error, Lemezolv.out and
the exit code. The same cases run against the Linux and the Windows build
(the latter under Wine); test/harness.py says how CTest names the build.

    end_to_end.py [CLASS[.TEST] ...]    run these (all without names)
"""

import codecs
import os
import pwd
import re
import shutil
import signal
import stat
import struct
import subprocess
import time
import unittest

import harness
from harness import (BANNER, BUILD, CONSOLE_END, CRLF, NOT_FOUND, OLD_RESULT, OUTPUT_ERROR, TRANSLATED_COMMENT,
                     TRANSLATING_SETTINGS, USAGE, copy_ifo_folder, echo, mask_clock, read_bytes, report, write)


def setup_sample_named(*path):
    return lambda work: copy_ifo_folder(BUILD.fixture("sample"), os.path.join(work, *path))


def setup_folders(*paths):
    return lambda work: [os.makedirs(os.path.join(work, *path)) for path in paths]


def setup_old_time_stamp(work):
    write(work, "disc/VIDEO_TS/VTS_01_0.IFO", b"x")
    os.utime(os.path.join(work, "disc", "VIDEO_TS", "VTS_01_0.IFO"), (86400 * 365 * 5,) * 2)  # 1975


def setup_settings_folder(work):
    write(work, "disc/VTS_01_0.IFO", b"x")
    os.makedirs(os.path.join(work, "Lemezolv.ini"))


def title_set_file_itself(work):
    return [BUILD.native_path(os.path.join(work, "disc", "VIDEO_TS", "VTS_01_0.IFO"))]


class QuietEnds(harness.ProgramTest):
    """Runs that end early or find nothing to report."""

    # What each row shows, the set-up, the arguments (a callable gets the
    # folder), the console text after the banner, and Lemezolv.out
    # afterwards (an earlier result file stands there before each run).
    # Where no title-set file is found the result is emptied, so that the
    # catalogue never takes an earlier disc's result.
    ROWS = [
        ("no argument", None, [], USAGE, OLD_RESULT),
        ("a pair of double quotes is no argument", None, [""], USAGE, OLD_RESULT),
        ("help switch /?", None, ["/?"], USAGE, OLD_RESULT),
        ("help switch -h", None, ["-h"], USAGE, OLD_RESULT),
        ("help switch --help", None, ["--help", "disc"], USAGE, OLD_RESULT),
        # A folder named like a help switch is not looked for.
        ("folder named -h", setup_sample_named("-h"), ["-h"], USAGE, OLD_RESULT),
        ("a help switch in another case is a folder name", None, ["-H"], NOT_FOUND, b""),
        # The banner names the version; like the usage, it leaves the result
        # alone. Only these two spellings: -v and -help are paths.
        ("version switch --version", None, ["--version"], b"", OLD_RESULT),
        ("version switch -V", setup_sample_named("disc", "VIDEO_TS"), ["-V", "disc"], b"", OLD_RESULT),
        ("folder named --version", setup_sample_named("--version"), ["--version"], b"", OLD_RESULT),
        ("-v is a path", None, ["-v"], NOT_FOUND, b""),
        ("-help is a path", None, ["-help"], NOT_FOUND, b""),
        ("no title-set file", setup_folders(["empty"]), ["empty"], NOT_FOUND, b""),
        ("the argument names the file itself", setup_sample_named("disc", "VIDEO_TS"), title_set_file_itself,
         NOT_FOUND, b""),
        ("folders named like the file", setup_folders(["disc", "VIDEO_TS", "VTS_01_0.IFO"], ["disc", "VTS_01_0.IFO"]),
         ["disc"], NOT_FOUND, b""),
        # VTS_01_0.IFO is there but no title set opens: an empty result.
        ("no title set opens", lambda work: write(work, "disc/VIDEO_TS/VTS_01_0.IFO", b"not an information file"),
         ["disc"], CONSOLE_END, b""),
        # A copy with a time stamp before 1980 is still a file.
        ("time stamp before 1980", setup_old_time_stamp, ["disc"], CONSOLE_END, b""),
        # A folder in the place of the settings file is no settings file.
        ("settings folder", setup_settings_folder, ["disc"], CONSOLE_END, b""),
    ]

    def test_quiet_ends(self):
        for number, (what, setup, args, text, result) in enumerate(self.ROWS):
            with self.subTest(what):
                folder = self.subfolder(str(number))
                if setup:
                    setup(folder)
                write(folder, "Lemezolv.out", OLD_RESULT * 10)
                before = os.listdir(folder)
                self.expect_run(args(folder) if callable(args) else args, BANNER + text, work=folder)
                self.check_result(OLD_RESULT * 10 if result is OLD_RESULT else result, folder)
                self.expect_entries(before, folder)

    def test_not_found_after_a_good_run(self):
        # A mistyped folder after a good run: the catalogue must not import
        # the earlier disc's film again.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc", "VIDEO_TS"))
        self.run_program(["disc"])
        self.assertEqual(self.result_line(b"Length="), b"Length=107", "first result")
        self.expect_run(["dsic"], BANNER + NOT_FOUND)
        self.check_result(b"")
        self.expect_entries(["disc", "Lemezolv.out"])


class FolderSearch(harness.ProgramTest):
    """Where the title-set files are looked for, and which are visited."""

    def result_length(self):
        return read_bytes(os.path.join(self.work, "Lemezolv.out")).split(CRLF)[0]

    def test_title_set_folder_forms(self):
        # The VIDEO_TS sub-folder wins over the folder itself; a trailing
        # separator, a relative path and a second argument change nothing.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc", "VIDEO_TS"))
        copy_ifo_folder(BUILD.fixture("ntsc-mixed"), os.path.join(self.work, "disc"))
        copy_ifo_folder(BUILD.fixture("ntsc-mixed"), os.path.join(self.work, "other"))
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "my disc", "VIDEO_TS"))
        # An absolute path; under Wine on a drive of its own, since the system
        # drive Z: makes Wine print its own complaint when asked for the label.
        absolute = BUILD.native_path(os.path.join(self.work, "disc"))
        if BUILD.windows:
            drive_disc = os.path.join(BUILD.drive_folder("t"), "disc")
            shutil.rmtree(drive_disc, ignore_errors=True)
            shutil.copytree(os.path.join(self.work, "disc"), drive_disc)
            self.addCleanup(shutil.rmtree, drive_disc, True)
            absolute = "t:\\disc"
        expected_length = None
        for args in (["disc"], ["disc" + BUILD.sep], [absolute], ["disc", "other"], ["", "disc"], ["my disc"]):
            with self.subTest(args=args):
                code, _, err = self.run_program(args)
                self.assertEqual(code, 0, "exit code")
                self.assertEqual(err, b"", "stderr")
                if expected_length is None:
                    expected_length = self.result_length()
                self.assertEqual(self.result_length(), expected_length, "result")
        # The folder itself, when it has no VIDEO_TS sub-folder.
        self.run_program(["other"])
        self.assertNotEqual(self.result_length(), expected_length,
                            "the sub-folder and the folder gave the same result; the fixtures cannot tell them apart")

    def test_lower_case_names_on_disc(self):
        # Discs mounted on Linux often show their names in lower case.
        source = BUILD.fixture("sample")
        target = self.subfolder(os.path.join("disc", "video_ts"))
        for name in os.listdir(source):
            shutil.copy(os.path.join(source, name), os.path.join(target, name.lower()))
        code, _, err = self.run_program(["disc"])
        self.assertEqual(code, 0, "exit code")
        self.assertEqual(err, b"", "stderr")
        self.assertTrue(self.result_length().startswith(b"Length="), "no title set found in lower-case names")

    def test_hidden_title_set_is_passed_over(self):
        if not BUILD.windows:
            self.skipTest("POSIX has no hidden attribute (names starting with a dot never match VTS_*.IFO)")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        code, out, err = self.run_program(["hide", BUILD.native_path(os.path.join(self.work, "disc", "VTS_02_0.IFO"))],
                                          program=BUILD.win_helper)
        self.assertEqual(code, 0, "helper exit code; its output: %r %r" % (out, err))
        code, _, err = self.run_program(["disc"])
        self.assertEqual(code, 0, "exit code")
        self.assertEqual(err, b"", "stderr")
        self.assertEqual(self.result_length(), b"Length=0")

    def test_volume_label(self):
        if not BUILD.windows:
            # No drive letters here: a folder whose second character is a
            # colon still gets the line, with the empty tag.
            copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "d:", "VIDEO_TS"))
            code, _, err = self.run_program(["d:"])
            self.assertEqual((code, err), (0, b""))
            self.assertEqual(self.result_line(b"DISK_NAME="), b"DISK_NAME=[]")
            return
        # Drive D: shows a folder labelled Film (see cmake/wine-run.sh.in).
        drive_disc = os.path.join(BUILD.drive_folder("d"), "disc")
        shutil.rmtree(drive_disc, ignore_errors=True)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(drive_disc, "VIDEO_TS"))
        self.addCleanup(shutil.rmtree, drive_disc, True)
        for argument, line in (("d:\\disc", b"DISK_NAME=[film]"), ("D:\\disc", b"DISK_NAME=[FILM]"),
                               ("d:\\disc\\VIDEO_TS\\", b"DISK_NAME=[film]")):
            with self.subTest(argument):
                code, _, err = self.run_program([argument])
                self.assertEqual((code, err), (0, b""))
                self.assertEqual(self.result_line(b"DISK_NAME="), line)

    def test_control_characters_in_drive_label(self):
        if not BUILD.windows:
            self.skipTest("drive labels are a Windows form")
        # Drive F:'s label holds a tab, ESC, DEL, U+0085, U+009F, CR and U+0001
        # (see cmake/wine-run.sh.in): each is one "_", and the line stays whole.
        drive_disc = os.path.join(BUILD.drive_folder("f"), "disc")
        shutil.rmtree(drive_disc, ignore_errors=True)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(drive_disc, "VIDEO_TS"))
        self.addCleanup(shutil.rmtree, drive_disc, True)
        sample = Reports.DISC_REPORTS[0][3]
        for argument, tag in (("f:\\disc", b"[ve_sz___ly___]"), ("F:\\disc", b"[VE_SZ___LY___]")):
            with self.subTest(argument):
                self.expect_report([argument], sample + b"DISK_NAME=" + tag + CRLF)


SHARE = ("lemezolv-test", "filmek")  # \\lemezolv-test\filmek: the folder of the row
PATH_300 = ["%02d" % i + "d" * 47 for i in range(6)]  # with their separators 300 characters
PATH_300[-1] += "d"


class PathForms(harness.ProgramTest):
    """Folder names and path forms that the system's ANSI calls could not reach."""

    # Each row: what it shows, the locale (the ANSI code page follows it:
    # en_US 1252, hu_HU 1250, ja_JP 932), the folders under the row's folder
    # that hold VIDEO_TS, the argument (a callable gets the folder), and
    # whether it needs Windows.
    ROWS = [
        ("\u0151 and \u0171, which 1252 lacks", "en_US.UTF-8",
         ["T\u0171zvonalban", "R\u00e9gi id\u0151k focija (1973)"],
         lambda work: BUILD.sep.join(["T\u0171zvonalban", "R\u00e9gi id\u0151k focija (1973)"]), False),
        ("Japanese under 1250", "hu_HU.UTF-8", ["\u4e03\u4eba\u306e\u4f8d (1954)"],
         lambda work: "\u4e03\u4eba\u306e\u4f8d (1954)", False),
        ("a relative path of 300 characters", "en_US.UTF-8", PATH_300, lambda work: BUILD.sep.join(PATH_300), False),
        ("a UNC path", "en_US.UTF-8", ["disc"], lambda work: "\\\\%s\\%s\\disc" % SHARE, True),
        ("a UNC path of more than 300 characters", "en_US.UTF-8", PATH_300,
         lambda work: "\\\\%s\\%s\\" % SHARE + "\\".join(PATH_300), True),
        # The last byte of the last character in UTF-8 (0x8D) would start a
        # double-byte character in 932: the separator after it still counts
        # as one (a second one would make the \\?\ path invalid).
        ("a \\\\?\\ path ending in a separator after Japanese under 932", "ja_JP.UTF-8", ["\u4e03\u4eba\u306e\u4f8d"],
         lambda work: "\\\\?\\" + BUILD.native_path(os.path.join(work, "\u4e03\u4eba\u306e\u4f8d")) + BUILD.sep, True),
        ("a \\\\?\\UNC\\ path", "en_US.UTF-8", ["disc"], lambda work: "\\\\?\\UNC\\%s\\%s\\disc" % SHARE, True),
    ]

    def map_share(self, folder):
        """Windows only: makes \\\\SERVER\\SHARE show FOLDER (Wine looks UNC
        paths up in dosdevices/unc/SERVER/SHARE)."""
        link = os.path.join(BUILD.wineprefix, "dosdevices", "unc", *SHARE)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(folder, link)

    def test_path_forms(self):
        for number, (what, locale, folders, argument, windows_only) in enumerate(self.ROWS):
            if windows_only and not BUILD.windows:
                continue
            with self.subTest(what):
                folder = self.subfolder(str(number))
                copy_ifo_folder(BUILD.fixture("sample"), os.path.join(folder, *folders, "VIDEO_TS"))
                if BUILD.windows:
                    self.map_share(folder)
                self.expect_report([argument(folder)], Reports.DISC_REPORTS[0][3], work=folder,
                                   env={"LC_ALL": locale, "LANG": locale})
        if BUILD.windows:
            os.remove(os.path.join(BUILD.wineprefix, "dosdevices", "unc", *SHARE))

    # A failure report naming a path with characters beyond the ANSI code
    # page: on Windows they reach the OEM code page of the console, as their
    # best fit where it lacks them. Rows: the locale, the current folder's
    # name, and that name as Windows writes it (POSIX writes the name's bytes
    # as they are).
    FAILURE_PATHS = [
        ("en_US.UTF-8", "R\u00e9gi id\u0151k", b"R\x82gi idok"),  # 437: \u00e9 is 0x82, \u0151 (missing) best fits as o
        ("hu_HU.UTF-8", "R\u00e9gi id\u0151k", b"R\x82gi id\x8bk"),  # 852 has both
        ("ja_JP.UTF-8", "\u4e03\u4eba\u306e\u4f8d", b"\x8e\xb5\x90\x6c\x82\xcc\x8e\x98"),  # 932: Shift JIS
        ("en_US.UTF-8", "\u4e03\u4eba\u306e\u4f8d", b"????"),  # 437 has nothing near them
    ]

    def test_failure_report_path_in_oem(self):
        for number, (locale, name, oem_name) in enumerate(self.FAILURE_PATHS):
            with self.subTest(locale=locale, name=name):
                folder = os.path.join(self.work, str(number), name)
                write(folder, "disc/VTS_01_0.IFO", b"x")
                os.makedirs(os.path.join(folder, "Lemezolv.out"))
                shown = oem_name if BUILD.windows else name.encode()
                path = re.escape(BUILD.native_path(os.path.join(self.work, str(number))).encode() + BUILD.sep.encode() +
                                 shown + BUILD.sep.encode() + b"Lemezolv.out")
                self.expect_failure(self.run_program(["disc"], work=folder, env={"LC_ALL": locale, "LANG": locale}),
                                    "FileCreate", rb'Cannot create file "' + path + rb'"\. [^\r\n]*[^.]\.')


class Reports(harness.ProgramTest):
    """Whole result files of the fixture discs and the real disc."""

    # (disc, title sets to copy or None for all, settings, expected result)
    DISC_REPORTS = [
        ("sample", None, None,
         report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch huAC36ch ", b"en hu ")),
        ("sample", None, TRANSLATING_SETTINGS,
         report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"MagyarDolby Digital 5.1 EnglishAC32ch ", b"Magyar English ",
                TRANSLATED_COMMENT)),
        # 1 hour 75 minutes is 135 minutes; an audio stream without language is xx.
        ("ntsc-mixed", None, None,
         report(b"135", b"NTSC 16:9 MPEG-2", b"720x480", b"xxLPCM2ch deMPEG12ch ", b"de ")),
        ("ntsc-mixed", None, TRANSLATING_SETTINGS,
         report(b"135", b"NTSC 16:9 MPEG-2", b"720x480", b"DeutschMPEG12ch ismeretlenLPCM2ch ", b"Deutsch ",
                TRANSLATED_COMMENT)),
        # Two streams of one language in two formats give two entries; with
        # hu translated to Magyar the Arabic subtitles stay.
        ("ntsc-mixed", ["VTS_01_0"], None,
         report(b"90", b"NTSC 4:3 MPEG-2", b"720x480", b"jaAC32ch frLPCM2ch enMPEG12ch enAC36ch ", b"en ar hu ")),
        ("ntsc-mixed", ["VTS_01_0"], TRANSLATING_SETTINGS,
         report(b"90", b"NTSC 4:3 MPEG-2", b"720x480",
                b"jaAC32ch frLPCM2ch EnglishDolby Digital 5.1 EnglishMPEG12ch ", b"ar Magyar English ",
                TRANSLATED_COMMENT)),
        # Of two title sets of 120 whole minutes the first keeps the report.
        ("pal-ties", None, None,
         report(b"120", b"PAL 16:9 MPEG-2", b"720x576", b"enAC36ch deAC36ch ", b"")),
        ("pal-ties", ["VTS_01_0"], None,
         report(b"90", b"PAL 4:3 MPEG-2", b"704x576", b"enMPEG11ch ", b"")),
    ]

    def test_disc_reports(self):
        for number, (disc, title_sets, settings, expected) in enumerate(self.DISC_REPORTS):
            with self.subTest(disc=disc, title_sets=title_sets, settings=settings is not None):
                folder = self.subfolder(str(number))
                source = BUILD.fixture(disc)
                target = os.path.join(folder, "disc", "VIDEO_TS")
                os.makedirs(target)
                for name in sorted(os.listdir(source)):
                    if title_sets is None or name[:8] in title_sets:
                        shutil.copy(os.path.join(source, name), os.path.join(target, name))
                if settings is not None:
                    write(folder, "Lemezolv.ini", settings)
                self.expect_report(["disc"], expected, work=folder)

    def test_real_disc(self):
        source = os.path.join(BUILD.shared_discs, "pal-lpcm-9vts", "VIDEO_TS")
        if not os.path.isdir(source):
            self.skipTest("the real disc data in ../shared/discs is not there")
        copy_ifo_folder(source, os.path.join(self.work, "disc", "VIDEO_TS"))
        self.expect_report(["disc"], report(b"123", b"PAL 4:3 MPEG-2", b"720x576", b"xxLPCM2ch ", b""))

    def test_open_flags_and_backup(self):
        # A damaged VTS_02_0.IFO: the default flags read its backup;
        # IFO_OPEN_MOD 2 (no backup) passes the title set over and title set 1
        # (0 minutes) wins.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "disc/VTS_02_0.IFO", b"DVDVIDEO-VTS" + b"\0" * 88)
        for settings, length in ((None, b"Length=107"), (b"IFO_OPEN_MOD=1", b"Length=107"),
                                 (b"IFO_OPEN_MOD=2", b"Length=0")):
            with self.subTest(settings=settings):
                if settings is not None:
                    write(self.work, "Lemezolv.ini", settings)
                code, _, err = self.run_program(["disc"])
                self.assertEqual((code, err), (0, b""))
                self.assertEqual(self.result_line(b"Length="), length)

    # (locale, DATE pattern, TIME pattern) per build: the formats follow the
    # user's locale (Wine takes its Windows locale from LC_ALL).
    DATE_TIME_SHAPES = {
        "windows": [
            ("hu_HU.UTF-8", rb"\d{4}\. \d{2}\. \d{2}\.", rb"\d{1,2}:\d{2}:\d{2}"),
            ("en_US.UTF-8", rb"\d{1,2}/\d{1,2}/\d{4}", rb"\d{1,2}:\d{2}:\d{2} (AM|PM)"),
        ],
        "posix": [
            ("C", rb"\d{2}/\d{2}/\d{2}", rb"\d{2}:\d{2}:\d{2}"),
            ("hu_HU.UTF-8", rb"\d{4}-\d{2}-\d{2}", rb"\d{2}:\d{2}:\d{2}"),
            ("en_US.UTF-8", rb"\d{2}/\d{2}/\d{4}", rb"\d{2}:\d{2}:\d{2} (AM|PM)"),
        ],
    }

    # Settings saved as "UTF-8 with BOM": the mark is skipped, so the key on
    # the first line counts. Under Windows the text comes into the ANSI code
    # page of the user's locale (Wine takes it from LC_ALL), characters
    # without an ANSI form as their look-alike; on Linux the bytes stay as
    # they are. Each row: locale, the settings file, the Comments= value under
    # Windows, under Linux.
    REGI = "R\u00e9gi id\u0151k".encode()
    BYTE_ORDER_MARKS = [
        ("hu_HU.UTF-8", b"\xef\xbb\xbfCOMMENTS=" + REGI, b"R\xe9gi id\xf5k", REGI),  # code page 1250
        ("en_US.UTF-8", b"\xef\xbb\xbfCOMMENTS=" + REGI, b"R\xe9gi idok", REGI),  # 1252 has no o with double acute
        # Without the mark too: valid UTF-8 with accented letters is UTF-8.
        ("hu_HU.UTF-8", b"COMMENTS=" + REGI, b"R\xe9gi id\xf5k", REGI),
    ]

    def test_settings_with_byte_order_mark(self):
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        for locale, settings, windows_comment, posix_comment in self.BYTE_ORDER_MARKS:
            with self.subTest(locale=locale, settings=settings):
                write(self.work, "Lemezolv.ini", settings + CRLF + b"LANG_CHANGE=Y" + CRLF + b"hu=Magyar" + CRLF)
                self.expect_report(["disc"], report(b"107", b"PAL 16:9 MPEG-2", b"720x576", b"enAC32ch MagyarAC36ch ",
                                                    b"en hu ", windows_comment if BUILD.windows else posix_comment),
                                   env={"LC_ALL": locale, "LANG": locale})

    # "de=N\u00e9met" saved in each encoding editors offer, on the disc whose
    # film has German audio and subtitles. On Windows every UTF form comes into
    # the ANSI code page of the user's locale (\u00e9 is 0xE9 in 1250 and 1252,
    # its look-alike e in 932), so all forms give the same bytes, and a file
    # in code page 1250 stays bytes. On Linux UTF-8 stays as it is and UTF-16
    # becomes UTF-8.
    NEMET = "N\u00e9met"
    SETTINGS_TEXT = "COMMENTS={0}\r\nLANG_CHANGE=Y\r\nLANG_SUB_CHANGE=Y\r\nde={0}\r\n".format(NEMET)
    ENCODINGS = [
        ("ANSI 1250", lambda text: text.encode("cp1250")),
        ("UTF-8 with mark", lambda text: codecs.BOM_UTF8 + text.encode()),
        ("UTF-8", lambda text: text.encode()),
        ("UTF-16 LE", lambda text: codecs.BOM_UTF16_LE + text.encode("utf-16-le")),
        ("UTF-16 BE", lambda text: codecs.BOM_UTF16_BE + text.encode("utf-16-be")),
    ]
    # Windows locale and the bytes of N\u00e9met from a UTF form in its code page.
    NEMET_IN_CODE_PAGE = [("hu_HU.UTF-8", b"N\xe9met"), ("en_US.UTF-8", b"N\xe9met"), ("ja_JP.UTF-8", b"Nemet")]

    def test_settings_encodings(self):
        copy_ifo_folder(BUILD.fixture("ntsc-mixed"), os.path.join(self.work, "disc"))
        if BUILD.windows:
            runs = self.NEMET_IN_CODE_PAGE
        else:
            runs = [("C.UTF-8", self.NEMET.encode())]
        for locale, nemet in runs:
            for encoding, encode in self.ENCODINGS:
                with self.subTest(locale=locale, encoding=encoding):
                    # An ANSI file is bytes on every system.
                    shown = b"N\xe9met" if encoding.startswith("ANSI") else nemet
                    write(self.work, "Lemezolv.ini", encode(self.SETTINGS_TEXT))
                    self.expect_report(["disc"],
                                       report(b"135", b"NTSC 16:9 MPEG-2", b"720x480", b"xxLPCM2ch " + shown + b"MPEG12ch ",
                                              shown + b" ", shown),
                                       env={"LC_ALL": locale, "LANG": locale})

    def test_date_and_time_follow_the_locale(self):
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        available = harness.installed_locales()
        for locale, date_pattern, time_pattern in self.DATE_TIME_SHAPES["windows" if BUILD.windows else "posix"]:
            with self.subTest(locale):
                if not BUILD.windows and locale != "C" and locale.lower().replace("-", "") not in available:
                    self.skipTest("locale %s not installed (Debian package locales-all)" % locale)
                code, _, err = self.run_program(["disc"], env={"LC_ALL": locale, "LANG": locale})
                self.assertEqual((code, err), (0, b""))
                self.assertRegex(self.result_line(b"DATE="), rb"\ADATE=" + date_pattern + rb"\Z")
                self.assertRegex(self.result_line(b"TIME="), rb"\ATIME=" + time_pattern + rb"\Z")


class DiscImages(harness.ProgramTest):
    """A disc image (or an unmounted disc) named in place of a folder: read
    without mounting, the folder's result plus the image's own label."""

    # (disc, expected result as a folder) from the table above, and the real disc.
    DISCS = [(disc, expected) for disc, title_sets, settings, expected in Reports.DISC_REPORTS
             if title_sets is None and settings is None]
    REAL_DISC = ("pal-lpcm-9vts", report(b"123", b"PAL 4:3 MPEG-2", b"720x576", b"xxLPCM2ch ", b""))

    def video_ts(self, disc):
        if disc == self.REAL_DISC[0]:
            return os.path.join(BUILD.shared_discs, disc, "VIDEO_TS")
        return BUILD.fixture(disc)

    def image_of(self, disc, kind, label=None):
        """An image in the test's folder; its label the disc's name in
        capitals (in lower case for the lower-case kinds) unless given."""
        if label is None:
            label = disc if kind.startswith("lower") else disc.upper().replace("-", "_")
        path = os.path.join(self.work, "%s-%s.iso" % (disc, kind))
        harness.make_disc_image(self.video_ts(disc), kind, label, path)
        return path, label

    def check_images(self, disc, expected):
        for kind in harness.IMAGE_KINDS:
            with self.subTest(disc=disc, kind=kind):
                path, label = self.image_of(disc, kind)
                self.expect_report([BUILD.native_path(path)], expected + b"DISK_NAME=[" + label.encode() + b"]" + CRLF)

    def test_fixture_discs(self):
        for disc, expected in self.DISCS:
            self.check_images(disc, expected)

    def test_real_disc(self):
        if not os.path.isdir(self.video_ts(self.REAL_DISC[0])):
            self.skipTest("the real disc data in ../shared/discs is not there")
        self.check_images(*self.REAL_DISC)

    def test_path_forms_and_label(self):
        sample = Reports.DISC_REPORTS[0][3]
        path, _ = self.image_of("sample", "udf", "Pr\u00f3ba lemez")
        # The label in the ANSI code page on Windows (1250: \u00f3 is 0xF3), in
        # UTF-8 on POSIX; relative and absolute paths alike.
        label = b"Pr\xf3ba lemez" if BUILD.windows else "Pr\u00f3ba lemez".encode()
        for argument in (os.path.basename(path), BUILD.native_path(path)):
            with self.subTest(argument=argument):
                self.expect_report([argument], sample + b"DISK_NAME=[" + label + b"]" + CRLF,
                                   env={"LC_ALL": "hu_HU.UTF-8", "LANG": "hu_HU.UTF-8"})

    def test_byte_coded_labels(self):
        # ISO 9660 alone keeps the label in the primary descriptor, one byte a
        # character: both tools copy the bytes they are given, so a label
        # typed on a UTF-8 system is stored in UTF-8. Bytes that are valid
        # UTF-8 read as UTF-8, others as Latin-1. The label in the ANSI code
        # page on Windows (1250: \u00dc is 0xDC, \u00c9 0xC9, \u00e9 0xE9), in
        # UTF-8 on POSIX.
        sample = Reports.DISC_REPORTS[0][3]
        unnepely = "\u00dcNNEP\u00c9LY"
        for kind, stored, label in (("iso", unnepely, unnepely), ("genisoimage-iso", unnepely, unnepely),
                                    ("genisoimage-iso", b"R\xe9gi film", "R\u00e9gi film")):
            with self.subTest(kind=kind, stored=stored):
                path, _ = self.image_of("sample", kind, stored)
                shown = label.encode("cp1250" if BUILD.windows else "utf-8")
                self.expect_report([BUILD.native_path(path)], sample + b"DISK_NAME=[" + shown + b"]" + CRLF,
                                   env={"LC_ALL": "hu_HU.UTF-8", "LANG": "hu_HU.UTF-8"})

    def test_control_characters_in_label(self):
        # A label may not break its line: the catalogue would take "Length=999"
        # for a field of the result. xorriso stores the CR LF as it is.
        sample = Reports.DISC_REPORTS[0][3]
        for kind in ("iso", "udf"):
            with self.subTest(kind=kind):
                path, _ = self.image_of("sample", kind, "EVIL\r\nLength=999")
                self.expect_report([BUILD.native_path(path)], sample + b"DISK_NAME=[EVIL__Length=999]" + CRLF)

    def test_block_device(self):
        if BUILD.windows:
            self.skipTest("block devices are a POSIX form (Windows reads image files only)")
        path, label = self.image_of("sample", "udf")
        losetup = harness.need_program("losetup")
        attached = subprocess.run([losetup, "--find", "--show", "--read-only", path], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        if attached.returncode != 0:
            self.skipTest("no loop device here (losetup needs root): " + attached.stderr.decode(errors="replace"))
        device = attached.stdout.decode().strip()
        self.addCleanup(subprocess.run, [losetup, "--detach", device], check=True)
        self.expect_report([device], Reports.DISC_REPORTS[0][3] + b"DISK_NAME=[" + label.encode() + b"]" + CRLF)

    # Damaged images and files that are no usable image: exit 0, nothing on
    # standard error, the emptied result. Each row: what, what makes the
    # file from a good UDF image of the sample disc (bytes) in the folder,
    # and the console text after the banner: the not-found line, or, when the
    # image lists VTS_01_0.IFO but no title set reads, the empty report, as
    # for a folder whose title-set files are damaged.
    def cut(size):
        return lambda work, good: write(work, "bad.iso", good[:size])

    def no_video_ts(work, good):
        os.makedirs(os.path.join(work, "tree", "AUDIO_TS"))
        write(work, "tree/AUDIO_TS/readme.txt", b"nothing here")
        subprocess.run([harness.need_program("genisoimage"), "-quiet", "-udf", "-V", "EMPTY",
                        "-o", os.path.join(work, "bad.iso"), os.path.join(work, "tree")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def fifo(work, good):
        os.mkfifo(os.path.join(work, "bad.iso"))

    DAMAGED = [
        ("an image cut inside the volume descriptors", cut(17 * 2048), NOT_FOUND),
        ("an image cut after its listing, before the title sets", cut(300 * 2048), CONSOLE_END),
        ("an image cut to a third", lambda work, good: write(work, "bad.iso", good[:len(good) // 3]), NOT_FOUND),
        ("a text file", lambda work, good: write(work, "bad.iso", b"Length=999\r\nnot an image\r\n" * 100),
         NOT_FOUND),
        ("an empty file", lambda work, good: write(work, "bad.iso", b""), NOT_FOUND),
        ("an image without VIDEO_TS", no_video_ts, NOT_FOUND),
        # Nothing ever writes to it: refused at once instead of waited for.
        ("a FIFO named like an image (POSIX)", fifo, NOT_FOUND),
    ]

    def test_damaged_images(self):
        good_path, _ = self.image_of("sample", "udf")
        good = read_bytes(good_path)
        for number, (what, make, text) in enumerate(self.DAMAGED):
            if what.endswith("(POSIX)") and BUILD.windows:
                continue
            with self.subTest(what):
                folder = self.subfolder(str(number))
                make(folder, good)
                write(folder, "Lemezolv.out", OLD_RESULT)
                self.expect_run(["bad.iso"], BANNER + text, work=folder)
                self.check_result(b"", folder)


# The result of the sample disc.
SAMPLE_REPORT = Reports.DISC_REPORTS[0][3]


# The tags of an access control list's entries, and the version of the
# list as Linux keeps it in the extended attribute system.posix_acl_access.
ACL_USER_OBJ, ACL_USER, ACL_GROUP_OBJ, ACL_MASK, ACL_OTHER = 0x01, 0x02, 0x04, 0x10, 0x20
ACL_VERSION = 2


def immutable_skip(chattr, path):
    """Marks PATH immutable; why it cannot be, or None when it is. Only root
    may mark a file so, and only where the file system keeps the mark."""
    done = subprocess.run([chattr, "+i", path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode == 0:
        return None
    return "chattr +i, which needs root and a file system that keeps the mark, failed: " + \
        done.stderr.decode(errors="replace").strip()


def posix_acl(entries):
    """The bytes of an access control list of (tag, permission bits, user
    or None) entries, in the order Linux wants them (by tag, then user)."""
    data = struct.pack("<I", ACL_VERSION)
    for tag, permissions, user in entries:
        data += struct.pack("<HHI", tag, permissions, 0xFFFFFFFF if user is None else user)
    return data


class RefusedDiscs(harness.ProgramTest):
    """A disc that is there but that the system will not let the tool read:
    the failure report naming the path and the system's reason, exit code 1,
    and the earlier result emptied, so the catalogue does not take it for
    this disc. (A path that names nothing keeps the not-found line.)"""

    def expect_refused(self, args, kind, message, user=None):
        write(self.work, "Lemezolv.out", OLD_RESULT)
        if user:
            # The user must be able to replace the earlier result.
            account = pwd.getpwnam(user)
            os.chown(os.path.join(self.work, "Lemezolv.out"), account.pw_uid, account.pw_gid)
            os.chmod(self.work, 0o777)
        self.expect_failure(self.run_program(args, user=user), kind, message)
        self.check_result(b"")

    def folder_error(self, path):
        full = re.escape(self.build.native_path(path).encode())
        return rb'Cannot open folder "' + full + rb'"\. [^\r\n]*[^.]\.'

    def test_image_the_user_may_not_read(self):
        reason = harness.other_user_skip()
        if reason:
            self.skipTest(reason)
        path = os.path.join(self.work, "film.iso")
        harness.make_disc_image(BUILD.fixture("sample"), "udf", "SAMPLE", path)
        os.chmod(path, 0o600)
        self.expect_refused(["film.iso"], "FileOpen", self.file_error(b"open", path), user=harness.OTHER_USER)

    def test_folder_the_user_may_not_list(self):
        # VTS_01_0.IFO can be looked at (the folder may be passed through)
        # but the folder cannot be listed: which title sets it holds is
        # unknown, and an empty report would pass for a disc with nothing on it.
        reason = harness.other_user_skip()
        if reason:
            self.skipTest(reason)
        video_ts = os.path.join(self.work, "disc", "VIDEO_TS")
        copy_ifo_folder(BUILD.fixture("sample"), video_ts)
        os.chmod(os.path.join(self.work, "disc"), 0o755)
        os.chmod(video_ts, 0o311)
        self.expect_refused(["disc"], "FileOpen", self.folder_error(video_ts + os.sep), user=harness.OTHER_USER)

    def test_image_held_by_another_program(self):
        if not BUILD.windows:
            self.skipTest("POSIX has no sharing modes that could keep an image from being opened")
        path = os.path.join(self.work, "film.iso")
        harness.make_disc_image(BUILD.fixture("sample"), "udf", "SAMPLE", path)
        with HeldOpen("hold-alone", path):
            self.expect_refused(["film.iso"], "FileOpen", self.file_error(b"open", path))


class HeldOpen:
    """Windows only: another program holds a file open while the tool runs."""

    def __init__(self, mode, path):
        self.process = subprocess.Popen(BUILD.emulator + [BUILD.win_helper, mode, BUILD.native_path(path)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.process.stdout.readline()
        if line.strip() != b"held":
            self.close()
            raise AssertionError("the helper could not hold %s open: %r" % (path, line))

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Files(harness.ProgramTest):
    """The settings file and the result file when the system stands in the way."""

    def test_result_folder_in_the_way(self):
        write(self.work, "disc/VTS_01_0.IFO", b"x")
        os.makedirs(os.path.join(self.work, "Lemezolv.out"))
        message = self.file_error(b"create", os.path.join(self.work, "Lemezolv.out"))
        self.expect_failure(self.run_program(["disc"]), "FileCreate", message)
        # The empty result after the not-found line fails the same way.
        self.expect_failure(self.run_program(["nowhere"]), "FileCreate", message, stdout=BANNER + NOT_FOUND)
        self.expect_entries(["disc", "Lemezolv.out"])

    def mount_small_file_system(self, size="256k"):
        """A tmpfs of SIZE under the test's folder; skips the test where no
        file system may be mounted."""
        small = os.path.join(self.work, "small")
        os.makedirs(small)
        mount = harness.need_program("mount")
        mounted = subprocess.run([mount, "-t", "tmpfs", "-o", "size=" + size, "tmpfs", small],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if mounted.returncode != 0:
            self.skipTest("mounting a small tmpfs is not permitted here (needs root): " +
                          mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, [harness.need_program("umount"), small], check=True)
        return small

    @staticmethod
    def fill(folder):
        """Fills the file system of FOLDER with a file named filler."""
        with open(os.path.join(folder, "filler"), "wb", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"\0" * 4096)
            except OSError:
                pass

    def test_result_on_full_file_system(self):
        # The disk fills while the result is written: the result file is left
        # empty, so that the catalogue cannot take the earlier disc's film for
        # this one; no temporary file is left, and the run says it failed.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        # Relative: under Wine an absolute Z: path would have Wine complain
        # about the volume label.
        disc = ".." + BUILD.sep + "disc"
        small = self.mount_small_file_system()
        write(small, "Lemezolv.out", OLD_RESULT)
        # A result of several pages, more than emptying the earlier one frees.
        write(small, "Lemezolv.ini", b"COMMENTS=" + b"x" * 10000)
        self.fill(small)
        self.expect_failure(self.run_program([disc], work=small), "StreamWrite", rb"Stream write error\.")
        self.check_result(b"", small)
        self.expect_entries(["Lemezolv.ini", "Lemezolv.out", "filler"], small)
        # Written in place, where the user may make no file (Linux build):
        # the write fails half-way, and the file is left empty too.
        if not harness.other_user_skip():
            os.remove(os.path.join(small, "filler"))
            write(small, "Lemezolv.out", OLD_RESULT)
            self.fill(small)
            os.chmod(os.path.join(small, "Lemezolv.out"), 0o666)
            os.chmod(small, 0o755)
            os.chmod(self.work, 0o755)
            self.expect_failure(self.run_program([disc], work=small, user=harness.OTHER_USER), "StreamWrite",
                                rb"Stream write error\.")
            self.check_result(b"", small)
            self.expect_entries(["Lemezolv.ini", "Lemezolv.out", "filler"], small)
            # Another user's earlier result in a full shared folder, run by
            # root: emptied through the handle the run checked.
            nobody = pwd.getpwnam(harness.OTHER_USER)
            os.remove(os.path.join(small, "filler"))
            write(small, "Lemezolv.out", OLD_RESULT)
            os.chown(os.path.join(small, "Lemezolv.out"), nobody.pw_uid, nobody.pw_gid)
            os.chmod(small, 0o1777)
            self.fill(small)
            self.expect_failure(self.run_program([disc], work=small), "StreamWrite", rb"Stream write error\.")
            self.check_result(b"", small)
            self.assertEqual(os.stat(os.path.join(small, "Lemezolv.out")).st_uid, nobody.pw_uid, "owner")
            self.expect_entries(["Lemezolv.ini", "Lemezolv.out", "filler"], small)
        # With room again the same run replaces the result.
        os.remove(os.path.join(small, "filler"))
        self.assertEqual(self.run_program([disc], work=small)[0], 0, "exit code with room")
        self.assertEqual(self.result_line(b"Length=", small), b"Length=107", "result with room")
        self.expect_entries(["Lemezolv.ini", "Lemezolv.out"], small)

    def test_result_through_a_link(self):
        # Users point Lemezolv.out at the catalogue's import folder: the file
        # there gets the result, and the link stays a link.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        os.makedirs(os.path.join(self.work, "import"))
        target = os.path.join("import", "film.out")
        link = os.path.join(self.work, "Lemezolv.out")
        os.symlink(target, link)
        for what, earlier in (("the file there", OLD_RESULT), ("the file taken away by the catalogue", None)):
            with self.subTest(what):
                if earlier is None and BUILD.windows:
                    self.skipTest("Windows follows a link only to a file that exists; it replaces any other")
                if earlier is not None:
                    write(self.work, target, earlier)
                self.expect_report(["disc"], SAMPLE_REPORT)
                self.assertTrue(os.path.islink(link), "Lemezolv.out is no longer a link")
                self.assertEqual(os.readlink(link), target, "the link")
                self.assertEqual(mask_clock(read_bytes(os.path.join(self.work, target))), SAMPLE_REPORT)
                self.expect_entries(["disc", "import", "Lemezolv.out"])
                self.expect_entries(["film.out"], os.path.join(self.work, "import"))
                os.remove(os.path.join(self.work, target))

    def other_user_for_shared_folders(self):
        """The other user's account, for tests of sticky folders shared by
        all; skips where there are none or no other user may run."""
        if BUILD.windows:
            self.skipTest("Windows has no sticky folders")
        reason = harness.other_user_skip()
        if reason:
            self.skipTest(reason)
        return pwd.getpwnam(harness.OTHER_USER)

    def shared_folder(self, name="shared"):
        """A folder of root's that is sticky and writable by all, as /tmp is,
        in a test folder any user may enter."""
        folder = self.subfolder(name)
        os.chmod(folder, 0o1777)
        os.chmod(self.work, 0o755)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(folder, "disc"))
        return folder

    def test_names_planted_in_a_shared_folder(self):
        # In a folder where anyone may put a name, a link another user put
        # there, or a second name of root's own file, must not lead root's
        # run to write that file: the run fails and the file stays as it was.
        # (A second name for a file that is not theirs no user can make where
        # the kernel protects hard links; root makes it here in their stead.)
        nobody = self.other_user_for_shared_folders()
        victim = os.path.join(self.work, "victim")
        for what in ("a link of another user's", "a second name of root's file"):
            with self.subTest(what):
                folder = self.shared_folder(what.replace(" ", "-").replace("'", ""))
                write(self.work, "victim", OLD_RESULT)
                path = os.path.join(folder, "Lemezolv.out")
                if what.startswith("a link"):
                    os.symlink(victim, path)
                    os.lchown(path, nobody.pw_uid, nobody.pw_gid)
                else:
                    os.link(victim, path)
                self.expect_failure(self.run_program(["disc"], work=folder), "FileCreate",
                                    self.file_error(b"create", path))
                self.assertEqual(read_bytes(victim), OLD_RESULT, "the file the name leads to")
                self.assertEqual(os.path.islink(path), what.startswith("a link"), "the name")
                self.expect_entries(["disc", "Lemezolv.out"], folder)

    def test_own_links_in_a_shared_folder(self):
        # The user's own link there is followed as anywhere else, for root
        # and for another user.
        nobody = self.other_user_for_shared_folders()
        for user in (None, harness.OTHER_USER):
            with self.subTest(user=user or "root"):
                folder = self.shared_folder(user or "root")
                target = os.path.join(folder, "film.out")
                write(folder, "film.out", OLD_RESULT)
                path = os.path.join(folder, "Lemezolv.out")
                os.symlink("film.out", path)
                if user:
                    os.lchown(path, nobody.pw_uid, nobody.pw_gid)
                    os.chown(target, nobody.pw_uid, nobody.pw_gid)
                self.expect_report(["disc"], SAMPLE_REPORT, work=folder, user=user)
                self.assertTrue(os.path.islink(path), "Lemezolv.out is no longer a link")
                self.assertEqual(mask_clock(read_bytes(target)), SAMPLE_REPORT)
                self.assertEqual(os.stat(target).st_uid, nobody.pw_uid if user else 0, "owner")
                self.expect_entries(["disc", "film.out", "Lemezolv.out"], folder)

    def test_link_planted_under_the_temporary_name(self):
        # The temporary file's name holds the process number, which another
        # user can guess: a link planted under it before the run is never
        # followed, nor removed (it is no leftover of the user's); the new
        # file takes the next name. The run stops itself before it starts
        # the program, so that the link goes under the very number it runs
        # as.
        if BUILD.windows:
            self.skipTest("the process number of a program under Wine is not its Linux one")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "victim", OLD_RESULT)
        write(self.work, "Lemezolv.out", OLD_RESULT)
        run = subprocess.Popen(["/bin/sh", "-c", 'kill -STOP $$; exec "$0" "$@"', BUILD.exe, "disc"], cwd=self.work,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, status = os.waitpid(run.pid, os.WUNTRACED)
        self.assertTrue(os.WIFSTOPPED(status), "the run stopped itself")
        planted = "Lemezolv.out.%d.tmp" % run.pid
        os.symlink("victim", os.path.join(self.work, planted))
        os.kill(run.pid, signal.SIGCONT)
        out, err = run.communicate(timeout=120)
        self.assertEqual((run.returncode, err), (0, b""))
        self.assertEqual(mask_clock(out), mask_clock(BANNER + echo(SAMPLE_REPORT, CONSOLE_END)), "stdout")
        self.check_result(SAMPLE_REPORT)
        self.assertEqual(read_bytes(os.path.join(self.work, "victim")), OLD_RESULT, "the planted link's file")
        self.assertEqual(os.readlink(os.path.join(self.work, planted)), "victim", "the planted link")
        self.expect_entries(["disc", "Lemezolv.out", planted, "victim"])

    def test_hard_linked_result(self):
        # A user who gave Lemezolv.out a second name in the catalogue's import
        # folder sees the new result under both: it is written in place.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        os.makedirs(os.path.join(self.work, "import"))
        write(self.work, "Lemezolv.out", OLD_RESULT)
        other = os.path.join(self.work, "import", "film.out")
        os.link(os.path.join(self.work, "Lemezolv.out"), other)
        before = os.stat(other)
        self.expect_report(["disc"], SAMPLE_REPORT)
        self.assertEqual(mask_clock(read_bytes(other)), SAMPLE_REPORT, "the other name")
        after = os.stat(os.path.join(self.work, "Lemezolv.out"))
        self.assertEqual((after.st_ino, after.st_nlink), (before.st_ino, 2), "the same file, two names")
        self.expect_entries(["disc", "import", "Lemezolv.out"])

    def test_replaced_result_keeps_extended_attributes_and_acl(self):
        # What the file carries besides its bytes stays with it: an access
        # control list that lets another user read it (as setfacl -m
        # u:nobody:r makes it), and an extended attribute of the user's.
        if BUILD.windows:
            self.skipTest("extended attributes and access control lists here are POSIX's")
        reason = harness.other_user_skip()
        if reason:
            self.skipTest(reason)
        nobody = pwd.getpwnam(harness.OTHER_USER)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        os.chmod(self.work, 0o755)
        write(self.work, "Lemezolv.out", OLD_RESULT)
        path = os.path.join(self.work, "Lemezolv.out")
        os.chmod(path, 0o600)
        acl = posix_acl([(ACL_USER_OBJ, 6, None), (ACL_USER, 4, nobody.pw_uid), (ACL_GROUP_OBJ, 0, None),
                         (ACL_MASK, 4, None), (ACL_OTHER, 0, None)])
        try:
            os.setxattr(path, "user.catalogue", b"import me")
            os.setxattr(path, "system.posix_acl_access", acl)
        except OSError as error:
            self.skipTest("this file system keeps no user extended attributes or access control lists: %s" % error)

        runuser = harness.need_program("runuser")

        def readable_by_nobody():
            return subprocess.run([runuser, "-u", harness.OTHER_USER, "--", "cat", path], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0

        self.assertTrue(readable_by_nobody(), "the list lets nobody read before the run")
        before = os.stat(path)
        self.expect_report(["disc"], SAMPLE_REPORT)
        after = os.stat(path)
        self.assertNotEqual(after.st_ino, before.st_ino, "replaced, not written in place")
        self.assertEqual(os.getxattr(path, "user.catalogue"), b"import me")
        self.assertEqual(os.getxattr(path, "system.posix_acl_access"), acl)
        self.assertTrue(readable_by_nobody(), "the list lets nobody read after the run")
        self.assertEqual(stat.S_IMODE(after.st_mode), stat.S_IMODE(before.st_mode), "mode")
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_killed_run_leaves_nothing_for_good(self):
        # A run killed while it puts the result in place leaves its
        # temporary file; the next run in the folder removes it. Killed
        # before the new file has a name (Linux), it leaves nothing at all.
        if BUILD.windows:
            self.skipTest("strace follows the Linux build")
        strace = harness.need_program("strace")
        probe = subprocess.run([strace, "-o", "/dev/null", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if probe.returncode != 0:
            self.skipTest("strace cannot trace here: %s" % probe.stderr.decode(errors="replace").strip())
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        # The rename is renameat or renameat2, as the C library and the
        # machine have it.
        for call, leftover in (("/^renameat2?$", True), ("linkat", False)):
            with self.subTest(killed_at=call):
                write(self.work, "Lemezolv.out", OLD_RESULT)
                killed = subprocess.run([strace, "-f", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                         "inject=" + call + ":signal=KILL", BUILD.exe, "disc"], cwd=self.work,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
                if call == "linkat" and killed.returncode == 0:
                    self.skipTest("this file system has no unnamed files (O_TMPFILE): nothing was linked")
                self.assertEqual(killed.returncode, -signal.SIGKILL, "the run was killed: %r" % killed.stderr)
                self.check_result(OLD_RESULT)
                left = [name for name in os.listdir(self.work) if name.endswith(".tmp")]
                self.assertEqual(len(left), 1 if leftover else 0, "temporary files after the kill: %r" % left)
                self.expect_report(["disc"], SAMPLE_REPORT)
                self.expect_entries(["disc", "Lemezolv.out"])

    def test_leftover_of_a_killed_run_removed(self):
        # A temporary file of the user's under the number of a process that
        # runs no more (4194300: a number both systems can give, and none
        # runs under it here) is a killed run's: the next run removes it.
        # Files of other names stay, and so does a link under such a name:
        # neither it nor the file it leads to is touched (under Wine, which
        # cannot tell a Unix link from its file, too).
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "Lemezolv.out", OLD_RESULT)
        write(self.work, "Lemezolv.out.4194300.tmp", b"Length=107\r\n")
        write(self.work, "Lemezolv.out.4194300.tmp.keep", b"the user's")
        os.makedirs(os.path.join(self.work, "elsewhere"))
        write(self.work, "elsewhere/film.out", OLD_RESULT)
        os.symlink(os.path.join("elsewhere", "film.out"), os.path.join(self.work, "Lemezolv.out.4194304.tmp"))
        self.expect_report(["disc"], SAMPLE_REPORT)
        self.assertEqual(read_bytes(os.path.join(self.work, "elsewhere", "film.out")), OLD_RESULT, "the linked file")
        self.expect_entries(["disc", "elsewhere", "Lemezolv.out", "Lemezolv.out.4194300.tmp.keep",
                             "Lemezolv.out.4194304.tmp"])

    def test_leftovers_planted_by_another_user(self):
        # In a shared folder another user may leave names that look like
        # leftovers: their file, a FIFO, a link, a second name of root's
        # file, numbers no process can have. Root's run removes none of them
        # and touches no file they lead to; root's own leftover goes.
        nobody = self.other_user_for_shared_folders()
        folder = self.shared_folder()
        victim = os.path.join(folder, "victim")
        write(folder, "victim", OLD_RESULT)
        planted = {
            "Lemezolv.out.4194300.tmp": lambda path: write(folder, os.path.basename(path), b"nobody's"),
            "Lemezolv.out.4194296.tmp": os.mkfifo,
            "Lemezolv.out.4194292.tmp": lambda path: os.symlink("victim", path),
            "Lemezolv.out.4194288.tmp": lambda path: os.link(victim, path),
            "Lemezolv.out.0.tmp": lambda path: write(folder, os.path.basename(path), b"nobody's"),
            "Lemezolv.out.99999999999.tmp": lambda path: write(folder, os.path.basename(path), b"nobody's"),
        }
        for name, make in planted.items():
            path = os.path.join(folder, name)
            make(path)
            if name != "Lemezolv.out.4194288.tmp":  # a second name of root's file: root's
                os.lchown(path, nobody.pw_uid, nobody.pw_gid)
        write(folder, "Lemezolv.out.4194284.tmp", b"root's own")
        self.expect_report(["disc"], SAMPLE_REPORT, work=folder)
        self.assertEqual(read_bytes(victim), OLD_RESULT, "root's file")
        self.assertEqual(os.stat(victim).st_nlink, 2, "root's file keeps its second name")
        self.expect_entries(["disc", "Lemezolv.out", "victim"] + list(planted), folder)

    def protected_hardlinks_off(self):
        """Lets every user give a file of another user a second name
        (fs.protected_hardlinks 0) until the test ends; skips where the
        system keeps that switch from the test."""
        switch = "/proc/sys/fs/protected_hardlinks"
        try:
            with open(switch) as current:
                kept = current.read().strip()
            with open(switch, "w") as setting:
                setting.write("0")
        except OSError as error:
            self.skipTest("fs.protected_hardlinks cannot be set here: %s" % error)

        def put_back():
            with open(switch, "w") as setting:
                setting.write(kept)

        self.addCleanup(put_back)

    def test_hard_link_planted_while_a_failed_run_empties(self):
        # A full shared folder with no earlier result: the run fails while
        # writing and leaves an empty result. Right after the write that
        # fails (held there for two seconds by strace), another user gives
        # root's file the name Lemezolv.out: that name is replaced by the
        # emptied new file, and root's file stays as it was.
        nobody = self.other_user_for_shared_folders()
        strace = harness.need_program("strace")
        runuser = harness.need_program("runuser")
        self.protected_hardlinks_off()
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        small = self.mount_small_file_system()
        os.chmod(small, 0o1777)
        os.chmod(self.work, 0o755)
        write(small, "victim", OLD_RESULT)
        write(small, "Lemezolv.ini", b"COMMENTS=" + b"x" * 10000)
        self.fill(small)
        run = subprocess.Popen([strace, "-f", "-o", "/dev/null", "-e", "trace=write", "-e",
                                "inject=write:delay_exit=2000000:when=1", BUILD.exe, "../disc"], cwd=small,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               # LeakSanitizer cannot work under ptrace (the sanitizer build).
                               env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        try:
            time.sleep(1)
            self.assertIsNone(run.poll(), "the run is held after its write")
            subprocess.run([runuser, "-u", nobody.pw_name, "--", "ln", os.path.join(small, "victim"),
                            os.path.join(small, "Lemezolv.out")], check=True)
        finally:
            out, err = run.communicate(timeout=120)
        self.expect_failure((run.returncode, out, err), "StreamWrite", rb"Stream write error\.")
        self.assertEqual(read_bytes(os.path.join(small, "victim")), OLD_RESULT, "root's file")
        self.check_result(b"", small)
        self.expect_entries(["Lemezolv.ini", "Lemezolv.out", "filler", "victim"], small)

    def test_link_on_the_way_through_a_shared_folder(self):
        # Root's Lemezolv.out leads to shared/import/catalog.out. Where import
        # is another user's link in the shared folder, it is not followed (the
        # kernel's protected_symlinks guards only the last link): the run
        # refuses, and the folder it leads to stays as it was. Root's own
        # link there is followed.
        nobody = self.other_user_for_shared_folders()
        for owner in ("another user's", "root's"):
            with self.subTest(owner):
                work = self.subfolder(owner.split("'")[0])
                copy_ifo_folder(BUILD.fixture("sample"), os.path.join(work, "disc"))
                shared = os.path.join(work, "shared")
                os.makedirs(shared)
                os.chmod(shared, 0o1777)
                os.makedirs(os.path.join(work, "elsewhere"))
                write(work, "elsewhere/catalog.out", OLD_RESULT)
                os.symlink(os.path.join("..", "elsewhere"), os.path.join(shared, "import"))
                if owner == "another user's":
                    os.lchown(os.path.join(shared, "import"), nobody.pw_uid, nobody.pw_gid)
                os.symlink(os.path.join("shared", "import", "catalog.out"), os.path.join(work, "Lemezolv.out"))
                if owner == "another user's":
                    self.expect_failure(self.run_program(["disc"], work=work), "FileCreate",
                                        self.file_error(b"create", os.path.join(work, "Lemezolv.out")))
                    self.assertEqual(read_bytes(os.path.join(work, "elsewhere", "catalog.out")), OLD_RESULT)
                else:
                    self.expect_report(["disc"], SAMPLE_REPORT, work=work)
                self.expect_entries(["catalog.out"], os.path.join(work, "elsewhere"))
                self.expect_entries(["import"], shared)

    def test_result_in_a_chroot_without_proc(self):
        # Where no /proc is mounted (a chroot, a small container) the unnamed
        # temporary file could not be named: a named one is made instead,
        # for root and for another user, and the film is written.
        if BUILD.windows or BUILD.sanitizer:
            self.skipTest("the static Linux program alone runs in an empty chroot")
        if os.geteuid() != 0:
            self.skipTest("only root may chroot")
        chroot = harness.need_program("chroot")
        nobody = pwd.getpwnam(harness.OTHER_USER)
        for user in ("root", harness.OTHER_USER):
            with self.subTest(user=user):
                root = self.subfolder("root-" + user)
                os.chmod(self.work, 0o755)
                os.chmod(root, 0o777 if user != "root" else 0o755)
                shutil.copy(BUILD.exe, os.path.join(root, "lemezolv"))
                os.chmod(os.path.join(root, "lemezolv"), 0o755)
                copy_ifo_folder(BUILD.fixture("sample"), os.path.join(root, "disc"))
                write(root, "Lemezolv.out", OLD_RESULT)
                command = [chroot]
                if user != "root":
                    os.chown(os.path.join(root, "Lemezolv.out"), nobody.pw_uid, nobody.pw_gid)
                    command.append("--userspec=%d:%d" % (nobody.pw_uid, nobody.pw_gid))
                run = subprocess.run(command + [root, "/lemezolv", "disc"], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
                out = run.stdout
                self.assertEqual((run.returncode, run.stderr), (0, b""), "exit code and standard error")
                self.assertEqual(mask_clock(out), mask_clock(BANNER + echo(SAMPLE_REPORT, CONSOLE_END)), "stdout")
                self.check_result(SAMPLE_REPORT, root)
                self.expect_entries(["disc", "lemezolv", "Lemezolv.out"], root)

    def test_read_only_result_file(self):
        # The user's own Lemezolv.out without write permission keeps its
        # content and its mode, even in a folder where the user could put
        # another file in its place.
        reason = harness.other_user_skip()
        if reason:
            self.skipTest(reason)
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        path = os.path.join(self.work, "Lemezolv.out")
        write(self.work, "Lemezolv.out", OLD_RESULT)
        user = pwd.getpwnam(harness.OTHER_USER)
        os.chown(path, user.pw_uid, user.pw_gid)
        os.chmod(path, 0o444)
        os.chmod(self.work, 0o777)
        result = self.run_program(["disc"], user=harness.OTHER_USER)
        self.expect_failure(result, "FileCreate", self.file_error(b"create", path))
        self.check_result(OLD_RESULT)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o444, "mode")
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_result_in_a_folder_that_allows_no_new_file(self):
        # A writable Lemezolv.out where no file may be made beside it: the
        # result goes into it in place; it stays the same file.
        for number, (what, how) in enumerate((("a folder the user may not write", "user"),
                                              ("an immutable folder", "immutable"))):
            with self.subTest(what):
                folder = self.subfolder(str(number))
                copy_ifo_folder(BUILD.fixture("sample"), os.path.join(folder, "disc"))
                path = os.path.join(folder, "Lemezolv.out")
                write(folder, "Lemezolv.out", OLD_RESULT * 100)
                user = None
                if how == "user":
                    reason = harness.other_user_skip()
                    if reason:
                        self.skipTest(reason)
                    os.chmod(path, 0o666)
                    os.chmod(self.work, 0o755)
                    user = harness.OTHER_USER
                else:
                    chattr = harness.need_program("chattr")
                    reason = immutable_skip(chattr, folder)
                    if reason:
                        self.skipTest(reason)
                    self.addCleanup(subprocess.run, [chattr, "-i", folder])
                before = os.stat(path)
                self.expect_report(["disc"], SAMPLE_REPORT, work=folder, user=user)
                after = os.stat(path)
                self.assertEqual((after.st_ino, after.st_mode, after.st_uid), (before.st_ino, before.st_mode,
                                                                               before.st_uid), "the same file")
                self.expect_entries(["disc", "Lemezolv.out"], folder)

    def test_replaced_result_keeps_owner_and_mode(self):
        # The new file takes the earlier one's permission bits and, where the
        # user may give it (root), its owner; where the user may not, the
        # earlier file is written in place and keeps both.
        if BUILD.windows:
            self.skipTest("owner and permission bits are POSIX's")
        reason = harness.other_user_skip()
        nobody = pwd.getpwnam(harness.OTHER_USER)
        rows = [("the user's own file", None, os.getuid(), 0o640),
                ("a file root gives back to its owner", None, nobody.pw_uid, 0o604),
                ("another user's file, writable by all", harness.OTHER_USER, 0, 0o666)]
        for number, (what, user, owner, mode) in enumerate(rows):
            with self.subTest(what):
                if (user or owner != os.getuid()) and reason:
                    self.skipTest(reason)
                folder = self.subfolder(str(number))
                copy_ifo_folder(BUILD.fixture("sample"), os.path.join(folder, "disc"))
                path = os.path.join(folder, "Lemezolv.out")
                write(folder, "Lemezolv.out", OLD_RESULT)
                os.chown(path, owner, -1)
                os.chmod(path, mode)
                os.chmod(folder, 0o777)
                os.chmod(self.work, 0o755)
                self.expect_report(["disc"], SAMPLE_REPORT, work=folder, user=user)
                after = os.stat(path)
                self.assertEqual((after.st_uid, stat.S_IMODE(after.st_mode)), (owner, mode), "owner and mode")
                self.expect_entries(["disc", "Lemezolv.out"], folder)

    def test_result_file_immutable(self):
        # Root ignores permission bits, so an immutable file stands in for a
        # read-only one: the system refuses to open it for writing either way.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "Lemezolv.out", OLD_RESULT)
        path = os.path.join(self.work, "Lemezolv.out")
        chattr = harness.need_program("chattr")
        reason = immutable_skip(chattr, path)
        if reason:
            self.skipTest(reason)
        try:
            result = self.run_program(["disc"])
        finally:
            subprocess.run([chattr, "-i", path])
        self.expect_failure(result, "FileCreate", self.file_error(b"create", path))
        self.check_result(OLD_RESULT)
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_result_file_held_for_reading(self):
        if not BUILD.windows:
            self.skipTest("POSIX cannot tell that another program holds the result file open")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "Lemezolv.out", OLD_RESULT)
        with HeldOpen("hold-read", os.path.join(self.work, "Lemezolv.out")):
            result = self.run_program(["disc"])
        self.expect_failure(result, "FileCreate", self.file_error(b"create", os.path.join(self.work, "Lemezolv.out")))
        self.check_result(OLD_RESULT)
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_scanner_opens_result_for_moments(self):
        # A virus scanner, the search indexer or a backup agent opens a file
        # for a moment right after it is written, letting others only read
        # it. Each step of the replace waits for it; every run ends with this
        # disc's film, or (where it never let go) an empty file, never the
        # film of the run before.
        if not BUILD.windows:
            self.skipTest("POSIX has no sharing modes that could keep a file from being replaced")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        path = os.path.join(self.work, "Lemezolv.out")
        write(self.work, "Lemezolv.out", OLD_RESULT)
        scanner = subprocess.Popen(BUILD.emulator + [BUILD.win_helper, "scan", BUILD.native_path(path)],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        outcomes = []
        try:
            self.assertEqual(scanner.stdout.readline().strip(), b"scanning")
            for _ in range(30):
                write(self.work, "Lemezolv.out", OLD_RESULT)
                code, _, err = self.run_program(["disc"])
                outcomes.append((code, mask_clock(read_bytes(path)), err))
        finally:
            scanner.stdin.close()
            opens = scanner.stdout.read().strip()
            scanner.wait(timeout=60)
        self.assertGreater(int(opens or b"0"), 100, "the scanner's opens")
        for code, content, err in outcomes:
            self.assertNotEqual(content, OLD_RESULT, "the film of the run before")
            self.assertIn(content, (SAMPLE_REPORT, b""))
            self.assertEqual(code, 0 if content else 1, err)
        films = sum(1 for _, content, _ in outcomes if content)
        print("scanner: %d of %d runs wrote the film, the others an empty file; %s opens" %
              (films, len(outcomes), opens.decode()))
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_file_held_right_after_the_write(self):
        # A scanner takes Lemezolv.out the moment the run lets go of it,
        # sharing it with no one, and holds it until the run has ended, longer
        # than the run waits. The run emptied the earlier file before it let
        # go, so when the new file cannot take its place, the file is empty
        # (exit 1), never the earlier film; where the scanner came too late,
        # the film.
        if not BUILD.windows:
            self.skipTest("POSIX has no sharing modes that could keep a file from being replaced")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        path = os.path.join(self.work, "Lemezolv.out")
        outcomes = []
        for _ in range(3):
            write(self.work, "Lemezolv.out", OLD_RESULT)
            grabber = subprocess.Popen(BUILD.emulator + [BUILD.win_helper, "grab", BUILD.native_path(self.work),
                                                         "Lemezolv.out"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            try:
                self.assertEqual(grabber.stdout.readline().strip(), b"waiting")
                code, _, err = self.run_program(["disc"])
                # Read while the scanner still holds it: share mode read only.
                content = mask_clock(read_bytes(path))
            finally:
                grabber.stdin.close()
                grabbed = grabber.stdout.read().strip()
                grabber.wait(timeout=60)
            outcomes.append((code, content, err, grabbed))
        for code, content, err, _ in outcomes:
            self.assertNotEqual(content, OLD_RESULT, "the film of the run before")
            self.assertIn(content, (SAMPLE_REPORT, b""))
            if content:
                self.assertEqual((code, err), (0, b""))
            else:
                self.expect_failure((code, BANNER, err), "FileCreate", self.file_error(b"create", path))
        print("held after the write: %d of %d runs left an empty file, the others the film (the scanner: %s)" %
              (sum(1 for _, content, _, _ in outcomes if not content), len(outcomes),
               b", ".join(grabbed for _, _, _, grabbed in outcomes).decode()))
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_hidden_result_stays_hidden(self):
        if not BUILD.windows:
            self.skipTest("the hidden attribute is Windows'")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "Lemezolv.out", OLD_RESULT)
        path = BUILD.native_path(os.path.join(self.work, "Lemezolv.out"))

        def attributes():
            code, out, _ = self.run_program(["attributes", path], program=BUILD.win_helper)
            self.assertEqual(code, 0)
            return int(out.strip(), 16)

        self.assertEqual(self.run_program(["hide", path], program=BUILD.win_helper)[0], 0, "hide")
        self.assertTrue(attributes() & 0x2, "hidden before the run")
        self.expect_report(["disc"], SAMPLE_REPORT)
        self.assertTrue(attributes() & 0x2, "hidden after the run")
        self.expect_entries(["disc", "Lemezolv.out"])

    def test_settings_file_is_a_fifo(self):
        # A FIFO named Lemezolv.ini, which nothing ever writes to, ends the run
        # at once with the failure report instead of waiting for a writer.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        os.mkfifo(os.path.join(self.work, "Lemezolv.ini"))
        write(self.work, "Lemezolv.out", OLD_RESULT)
        self.expect_failure(self.run_program(["disc"]), "FileOpen",
                            self.file_error(b"open", os.path.join(self.work, "Lemezolv.ini")))
        self.check_result(OLD_RESULT)

    def test_settings_file_held_for_writing(self):
        if not BUILD.windows:
            self.skipTest("POSIX has no sharing modes that could keep the settings file from being read")
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        write(self.work, "Lemezolv.ini", b"COMMENTS=x\r\n")
        write(self.work, "Lemezolv.out", OLD_RESULT)
        with HeldOpen("hold-write", os.path.join(self.work, "Lemezolv.ini")):
            # Without an argument, or without a title-set file, the settings
            # file is not even looked for.
            for args, text in (([], USAGE), (["nowhere"], NOT_FOUND)):
                self.expect_run(args, BANNER + text)
            self.check_result(b"")
            write(self.work, "Lemezolv.out", OLD_RESULT)
            result = self.run_program(["disc"])
        self.expect_failure(result, "FileOpen", self.file_error(b"open", os.path.join(self.work, "Lemezolv.ini")))
        self.check_result(OLD_RESULT)


class Console(harness.ProgramTest):
    """Standard output of every kind, and the report of a processor fault."""

    def test_output_to_file_and_pipe(self):
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc", "VIDEO_TS"))
        _, piped, _ = self.run_program(["disc"])
        with open(os.path.join(self.work, "stdout.txt"), "wb") as f:
            code, _, err = self.run_program(["disc"], stdout=f)
        to_file = read_bytes(os.path.join(self.work, "stdout.txt"))
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(mask_clock(to_file), mask_clock(piped), "stdout to a file")
        result = read_bytes(os.path.join(self.work, "Lemezolv.out"))
        self.assertEqual(mask_clock(piped), mask_clock(BANNER + echo(result, CONSOLE_END)), "echo")

    def test_standard_output_closed(self):
        # Started without any standard output (detached, from a scheduled
        # task) the tool skips its console lines and still writes the result.
        # Wine gives a program started with a closed descriptor 1 a usable
        # standard output all the same: there it is started without one from
        # Windows.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        # Without an argument there is nothing to do, and nothing fails: the
        # result of the run before stays.
        for args in (["disc"], []):
            with self.subTest(args=args):
                if BUILD.windows:
                    done = self.run_program(["no-stdout", BUILD.exe] + args, program=BUILD.win_helper)
                else:
                    done = self.run_program(args, close_stdout=True)
                self.assertEqual(done, (0, b"", b""))
                self.check_result(Reports.DISC_REPORTS[0][3])

    def test_pipe_closed_by_reader(self):
        # Output to a pipe is held back to the end; when it cannot be written
        # then, the run fails instead of ending as if all was well.
        copy_ifo_folder(BUILD.fixture("sample"), os.path.join(self.work, "disc"))
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = self.run_program(["disc"], stdout=write_end)
        finally:
            os.close(write_end)
        self.expect_failure(result, "InOut", OUTPUT_ERROR, stdout=b"")

    def test_processor_fault(self):
        if BUILD.sanitizer:
            self.skipTest("in the sanitizer build the sanitizer reports the fault itself")
        code, out, err = self.run_program([], program=BUILD.fault_probe)
        self.assertEqual(out, b"before the fault" + CONSOLE_END)
        self.assertRegex(err, harness.failure_report_pattern(
            BUILD, "AccessViolation", rb"Access violation at address [0-9A-F]+\. [A-Za-z]+ of address 0+\.",
            module=os.path.basename(BUILD.fault_probe)))
        self.assertEqual(code, 1)


if __name__ == "__main__":
    harness.main()
