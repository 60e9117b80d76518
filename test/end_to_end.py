#!/usr/bin/python3
"""End-to-end tests: run the real program in a fresh temporary folder and
compare the exact bytes of standard output, standard error, Lemezolv.out and
the exit code. The same cases run against the Linux and the Windows build
(the latter under Wine through --emulator)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

CRLF = b"\r\n"
RULE = b"-" * 79
BANNER = CRLF.join([
    RULE,
    b" Lemezadat   ---- Kiegeszites az Mozitar programhoz ----",
    b" Lemezolv 1.0.1 - a DVD-Video lemez fofilmjenek adatai",
    b" A VTS_xx_0.IFO allomanyokbol a Lemezolv.out allomanyba irja",
    RULE,
]) + CRLF
USAGE = CRLF.join([
    b" Hasznalat : Lemezolv PAR",
    b'   PAR: A "VTS_01_0.IFO"-t tartalmazo lemezegyseg',
    b'   ( automatikusan keresi a "VIDEO_TS" konyvtarban is',
]) + CRLF
NOT_FOUND = b' Nem talalom a "VTS_01_0.IFO" allomanyt a megadott utvonalon' + CRLF
OLD_RESULT = b"Length=999\r\nfrom an earlier run\r\n"

# Marks a result that must not exist after the run.
ABSENT = object()


class Context:
    def __init__(self, args):
        self.root = os.path.abspath(args.root)
        self.exe = os.path.abspath(args.lemezolv)
        self.fault_probe = os.path.abspath(args.fault_probe)
        self.emulator = [os.path.abspath(args.emulator)] if args.emulator else []
        self.windows = self.exe.lower().endswith(".exe")
        self.sep = "\\" if self.windows else "/"
        self.module = os.path.basename(self.exe)
        self.shared_discs = os.path.join(self.root, "..", "shared", "discs")
        self.wineprefix = args.wineprefix
        self.win_helper = os.path.abspath(args.win_helper) if args.win_helper else ""
        self.sanitizer = args.sanitizer

    def map_drive(self, letter, folder, label=None):
        """Windows only: makes drive LETTER show FOLDER (with a volume label)
        and restarts the Wine server so that it sees the new drive."""
        link = os.path.join(self.wineprefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(folder, link)
        if label is not None:
            with open(os.path.join(folder, ".windows-label"), "w") as f:
                f.write(label + "\n")
        self.restart_wine()

    def unmap_drive(self, letter):
        link = os.path.join(self.wineprefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            os.remove(link)
            self.restart_wine()

    def map_share(self, server, share, folder):
        """Windows only: makes \\\\SERVER\\SHARE show FOLDER (Wine looks UNC
        paths up in dosdevices/unc/SERVER/SHARE)."""
        link = os.path.join(self.wineprefix, "dosdevices", "unc", server, share)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(folder, link)

    def unmap_share(self, server, share):
        link = os.path.join(self.wineprefix, "dosdevices", "unc", server, share)
        if os.path.lexists(link):
            os.remove(link)

    def restart_wine(self):
        subprocess.run(self.emulator + ["--stop"], check=True)
        subprocess.run(self.emulator + ["--start"], check=True)

    def native_path(self, path):
        """A path as the program under test spells it (Wine: drive Z:)."""
        if not self.windows:
            return path
        return "Z:" + path.replace("/", "\\") if path.startswith("/") else path.replace("/", "\\")

    def fixture(self, name):
        return os.path.join(self.root, "test", "discs", name, "VIDEO_TS")


def copy_ifo_folder(source, target):
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        shutil.copy(os.path.join(source, name), os.path.join(target, name))


def mask_clock(data):
    """DATE and TIME values change from run to run; everything else is exact.
    The comment line must hold the very values of the DATE and TIME lines."""
    date = re.search(rb"(?m)^DATE=([^\r\n]*)", data)
    time = re.search(rb"(?m)^TIME=([^\r\n]*)", data)

    def mask_comment(match):
        line = match.group(0)
        if date and date.group(1):
            line = line.replace(date.group(1), b"<date>")
        if time and time.group(1):
            line = line.replace(time.group(1), b"<time>")
        return line

    data = re.sub(rb"(?m)^Comments=[^\r\n]*", mask_comment, data)
    data = re.sub(rb"(?m)^DATE=[^\r\n]*", b"DATE=<date>", data)
    return re.sub(rb"(?m)^TIME=[^\r\n]*", b"TIME=<time>", data)


def run(ctx, work, args, program=None, stdout=subprocess.PIPE, close_stdout=False, env=None):
    command = ctx.emulator + [program or ctx.exe] + args
    kwargs = {}
    if env is not None:
        kwargs["env"] = dict(os.environ, **env)
    if close_stdout:
        kwargs["preexec_fn"] = lambda: os.close(1)
        stdout = None
    result = subprocess.run(command, cwd=work, stdout=stdout, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=120, **kwargs)
    return result.returncode, result.stdout or b"", result.stderr


OUTPUT_ERROR = rb"I/O error \d+ writing to standard output\."


def expect_failure(ctx, result, kind, message, stdout=BANNER):
    """A run ended by the failure report: what was printed before it, the
    report on standard error, exit code 1. `message` is a pattern."""
    code, out, err = result
    expect_equal("stdout", out, stdout)
    expect_match("stderr", err, failure_report_pattern(ctx, kind, message))
    expect_equal("exit code", code, 1)


def file_error(ctx, verb, path):
    """The message of a file that cannot be created or opened: its full path
    and the system's reason, without a full stop of its own."""
    full = re.escape(ctx.native_path(path).encode())
    return rb"Cannot " + verb + rb' file "' + full + rb'"\. [^\r\n]*[^.]\.'


def failure_report_pattern(ctx, kind, message):
    return (rb"Exception " + kind.encode() + rb" in module " + re.escape(ctx.module.encode()) +
            rb" at [0-9A-F]{8}\.\r\n" + message + rb"\r\n\r\n\Z")


# --- the cases ----------------------------------------------------------------
# Each case makes its folder, runs the program and checks what came out. A
# check failure raises AssertionError with what differed.

def expect_equal(what, got, want):
    if got != want:
        raise AssertionError("%s differs:\n  got:  %r\n  want: %r" % (what, got, want))


def expect_match(what, got, pattern):
    if not re.match(pattern, got, re.S):
        raise AssertionError("%s does not match:\n  got:     %r\n  pattern: %r" % (what, got, pattern))


def check_result(work, want):
    path = os.path.join(work, "Lemezolv.out")
    if want is ABSENT:
        if os.path.lexists(path):
            raise AssertionError("Lemezolv.out exists but should not")
        return
    if os.path.isdir(path):
        raise AssertionError("Lemezolv.out is a folder")
    with open(path, "rb") as f:
        expect_equal("Lemezolv.out", mask_clock(f.read()), want)


def expect_run(ctx, work, args, stdout, code=0, stderr=b"", **kwargs):
    """Runs the program and checks its exact output and exit code."""
    got_code, out, err = run(ctx, work, args, **kwargs)
    expect_equal("stdout for %r" % args, out, stdout)
    expect_equal("stderr for %r" % args, err, stderr)
    expect_equal("exit code for %r" % args, got_code, code)


def setup_sample_named(path):
    return lambda ctx, work: copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, *path))


def setup_folders(*paths):
    return lambda ctx, work: [os.makedirs(os.path.join(work, *path)) for path in paths]


def setup_old_time_stamp(ctx, work):
    write(work, "disc/VIDEO_TS/VTS_01_0.IFO", b"x")
    os.utime(os.path.join(work, "disc", "VIDEO_TS", "VTS_01_0.IFO"), (86400 * 365 * 5,) * 2)  # 1975


def setup_settings_folder(ctx, work):
    write(work, "disc/VTS_01_0.IFO", b"x")
    os.makedirs(os.path.join(work, "Lemezolv.ini"))


# Runs that end early or find nothing to report. Each row: what it shows, the
# set-up, the arguments (a callable gets the context and folder), the console
# text after the banner, and Lemezolv.out afterwards (an earlier result file
# stands there before each run).
QUIET_ENDS = [
    ("no argument", None, [], USAGE, OLD_RESULT),
    ("a pair of double quotes is no argument", None, [""], USAGE, OLD_RESULT),
    ("no title-set file", setup_folders(["empty"]), ["empty"], NOT_FOUND, OLD_RESULT),
    ("the argument names the file itself", setup_sample_named(["disc", "VIDEO_TS"]),
     lambda ctx, work: [ctx.native_path(os.path.join(work, "disc", "VIDEO_TS", "VTS_01_0.IFO"))],
     NOT_FOUND, OLD_RESULT),
    ("folders named like the file", setup_folders(["disc", "VIDEO_TS", "VTS_01_0.IFO"], ["disc", "VTS_01_0.IFO"]),
     ["disc"], NOT_FOUND, OLD_RESULT),
    # VTS_01_0.IFO is there but no title set opens: an empty result.
    ("no title set opens", lambda ctx, work: write(work, "disc/VIDEO_TS/VTS_01_0.IFO", b"not an information file"),
     ["disc"], CRLF, b""),
    # A copy with a time stamp before 1980 is still a file.
    ("time stamp before 1980", setup_old_time_stamp, ["disc"], CRLF, b""),
    # A folder in the place of the settings file is no settings file.
    ("settings folder", setup_settings_folder, ["disc"], CRLF, b""),
]


def case_quiet_ends(ctx, work):
    failures = []
    for number, (what, setup, args, text, result) in enumerate(QUIET_ENDS):
        folder = os.path.join(work, str(number))
        os.makedirs(folder)
        try:
            if setup:
                setup(ctx, folder)
            write(folder, "Lemezolv.out", OLD_RESULT * 10)
            expect_run(ctx, folder, args(ctx, folder) if callable(args) else args, BANNER + text)
            check_result(folder, OLD_RESULT * 10 if result is OLD_RESULT else result)
        except AssertionError as error:
            failures.append("%s: %s" % (what, error))
    if failures:
        raise AssertionError("\n".join(failures))


def write(work, name, data):
    path = os.path.join(work, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def case_result_folder_in_the_way(ctx, work):
    write(work, "disc/VTS_01_0.IFO", b"x")
    os.makedirs(os.path.join(work, "Lemezolv.out"))
    expect_failure(ctx, run(ctx, work, ["disc"]), "EFCreateError",
                   file_error(ctx, b"create", os.path.join(work, "Lemezolv.out")))


def case_result_on_full_device(ctx, work):
    write(work, "disc/VTS_01_0.IFO", b"x")
    os.symlink("/dev/full", os.path.join(work, "Lemezolv.out"))
    # With nothing to write there is no write error: give it a title set.
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc2"))
    expect_failure(ctx, run(ctx, work, ["disc2"]), "EWriteError", rb"Stream write error\.")


def case_standard_output_closed(ctx, work):
    if ctx.windows:
        # Wine gives a program started with a closed descriptor 1 a usable
        # standard output all the same: start it without one from Windows.
        result = run(ctx, work, ["no-stdout", ctx.exe], program=ctx.win_helper)
    else:
        result = run(ctx, work, [], close_stdout=True)
    expect_failure(ctx, result, "EInOutError", OUTPUT_ERROR, stdout=b"")


def case_pipe_closed_by_reader(ctx, work):
    # Output to a pipe is held back to the end; when it cannot be written
    # then, the run fails instead of ending as if all was well.
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = run(ctx, work, ["disc"], stdout=write_end)
    finally:
        os.close(write_end)
    expect_failure(ctx, result, "EInOutError", OUTPUT_ERROR, stdout=b"")


def case_output_to_file_and_pipe(ctx, work):
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))
    _, piped, _ = run(ctx, work, ["disc"])
    with open(os.path.join(work, "stdout.txt"), "wb") as f:
        code, _, err = run(ctx, work, ["disc"], stdout=f)
    with open(os.path.join(work, "stdout.txt"), "rb") as f:
        to_file = f.read()
    expect_equal("exit code", code, 0)
    expect_equal("stderr", err, b"")
    expect_equal("stdout to a file", mask_clock(to_file), mask_clock(piped))
    with open(os.path.join(work, "Lemezolv.out"), "rb") as f:
        result = f.read()
    expect_equal("echo", mask_clock(piped), mask_clock(BANNER + result + CRLF))


def case_processor_fault(ctx, work):
    if ctx.sanitizer:
        raise SkipCase("in the sanitizer build the sanitizer reports the fault itself")
    code, out, err = run(ctx, work, [], program=ctx.fault_probe)
    expect_equal("stdout", out, b"before the fault" + CRLF)
    module = re.escape(os.path.basename(ctx.fault_probe).encode())
    expect_match("stderr", err, rb"Exception EAccessViolation in module " + module +
                 rb" at [0-9A-F]{8}\.\r\nAccess violation at address [0-9A-F]+\. [A-Za-z]+ of address 0+\.\r\n\r\n\Z")
    expect_equal("exit code", code, 1)


def case_result_file_immutable(ctx, work):
    # Root ignores permission bits, so an immutable file stands in for a
    # read-only one: the system refuses to open it for writing either way.
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    write(work, "Lemezolv.out", OLD_RESULT)
    path = os.path.join(work, "Lemezolv.out")
    if subprocess.run(["chattr", "+i", path], stderr=subprocess.DEVNULL).returncode != 0:
        raise SkipCase("this file system cannot mark a file immutable (chattr +i)")
    try:
        result = run(ctx, work, ["disc"])
    finally:
        subprocess.run(["chattr", "-i", path])
    expect_failure(ctx, result, "EFCreateError", file_error(ctx, b"create", path))
    check_result(work, OLD_RESULT)


def result_length(work):
    with open(os.path.join(work, "Lemezolv.out"), "rb") as f:
        return f.read().split(CRLF)[0]


def case_title_set_folder_forms(ctx, work):
    # The VIDEO_TS sub-folder wins over the folder itself; a trailing
    # separator, a relative path and a second argument change nothing.
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))
    copy_ifo_folder(ctx.fixture("ntsc-mixed"), os.path.join(work, "disc"))
    copy_ifo_folder(ctx.fixture("ntsc-mixed"), os.path.join(work, "other"))
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "my disc", "VIDEO_TS"))
    expected_length = None
    # An absolute path; under Wine on a drive of its own, since the system
    # drive Z: makes Wine print its own complaint when asked for the label.
    absolute = ctx.native_path(os.path.join(work, "disc"))
    if ctx.windows:
        ctx.map_drive("t", work, "Film")
        absolute = "t:\\disc"
    try:
        forms = [["disc"], ["disc" + ctx.sep], [absolute], ["disc", "other"], ["", "disc"], ["my disc"]]
        results = [(args,) + run(ctx, work, args) + (result_length(work),) for args in forms]
    finally:
        if ctx.windows:
            ctx.unmap_drive("t")
    for args, code, out, err, length in results:
        expect_equal("exit code %r" % args, code, 0)
        expect_equal("stderr %r" % args, err, b"")
        if expected_length is None:
            expected_length = length
        expect_equal("result of %r" % args, length, expected_length)
    # The folder itself, when it has no VIDEO_TS sub-folder.
    run(ctx, work, ["other"])
    if result_length(work) == expected_length:
        raise AssertionError("the sub-folder and the folder gave the same result; the fixtures cannot tell them apart")


def case_lower_case_names_on_disc(ctx, work):
    # Discs mounted on Linux often show their names in lower case.
    source = ctx.fixture("sample")
    target = os.path.join(work, "disc", "video_ts")
    os.makedirs(target)
    for name in os.listdir(source):
        shutil.copy(os.path.join(source, name), os.path.join(target, name.lower()))
    code, out, err = run(ctx, work, ["disc"])
    expect_equal("exit code", code, 0)
    expect_equal("stderr", err, b"")
    if not result_length(work).startswith(b"Length="):
        raise AssertionError("no title set found in lower-case names")


TRANSLATING_SETTINGS = CRLF.join([
    b"[Lemezolv]",
    b"COMMENTS=Film %VER% - %DATE% %TIME% - %date% = %ver%",
    b"LANG_CHANGE=Y",
    b"lang_sub_change=yYiItT",
    b"AUDIO_CHANGE=It",
    b"hu=Magyar",
    b"EN= \tEnglish ",
    b"AC36ch=Dolby Digital 5.1",
    b"de=Deutsch",
    b"xx=ismeretlen",
])


def report(length, video, resolution, languages, subtitles, comments=b""):
    return CRLF.join([b"Length=" + length, b"VideoFormat=" + video, b"Resolution=" + resolution,
                      b"Languages=" + languages, b"Subtitles=" + subtitles, b"Comments=" + comments,
                      b"DATE=<date>", b"TIME=<time>", b"VER=1.0.1"]) + CRLF


TRANSLATED_COMMENT = b"Film 1.0.1 - <date> <time> - %date% = %ver%"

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
    # Two streams of one language in two formats give two entries; with hu
    # translated to Magyar the Arabic subtitles stay.
    ("ntsc-mixed", ["VTS_01_0"], None,
     report(b"90", b"NTSC 4:3 MPEG-2", b"720x480", b"jaAC32ch frLPCM2ch enMPEG12ch enAC36ch ", b"en ar hu ")),
    ("ntsc-mixed", ["VTS_01_0"], TRANSLATING_SETTINGS,
     report(b"90", b"NTSC 4:3 MPEG-2", b"720x480", b"jaAC32ch frLPCM2ch EnglishDolby Digital 5.1 EnglishMPEG12ch ",
            b"ar Magyar English ", TRANSLATED_COMMENT)),
    # Of two title sets of 120 whole minutes the first keeps the report.
    ("pal-ties", None, None,
     report(b"120", b"PAL 16:9 MPEG-2", b"720x576", b"enAC36ch deAC36ch ", b"")),
    ("pal-ties", ["VTS_01_0"], None,
     report(b"90", b"PAL 4:3 MPEG-2", b"704x576", b"enMPEG11ch ", b"")),
]


def run_disc_report(ctx, work, disc, title_sets, settings, expected):
    source = ctx.fixture(disc)
    target = os.path.join(work, "disc", "VIDEO_TS")
    os.makedirs(target)
    for name in sorted(os.listdir(source)):
        if title_sets is None or name[:8] in title_sets:
            shutil.copy(os.path.join(source, name), os.path.join(target, name))
    if settings is not None:
        write(work, "Lemezolv.ini", settings)
    code, out, err = run(ctx, work, ["disc"])
    expect_equal("exit code", code, 0)
    expect_equal("stderr", err, b"")
    check_result(work, expected)
    expect_equal("stdout", mask_clock(out), mask_clock(BANNER + expected + CRLF))


def case_disc_reports(ctx, work):
    failures = []
    for number, (disc, title_sets, settings, expected) in enumerate(DISC_REPORTS):
        folder = os.path.join(work, str(number))
        os.makedirs(folder)
        try:
            run_disc_report(ctx, folder, disc, title_sets, settings, expected)
        except AssertionError as error:
            failures.append("%s %s %s: %s" % (disc, title_sets or "", "with settings" if settings else "", error))
    if failures:
        raise AssertionError("\n".join(failures))


def case_real_disc(ctx, work):
    source = os.path.join(ctx.shared_discs, "pal-lpcm-9vts", "VIDEO_TS")
    if not os.path.isdir(source):
        raise SkipCase("the real disc data in ../shared/discs is not there")
    copy_ifo_folder(source, os.path.join(work, "disc", "VIDEO_TS"))
    code, out, err = run(ctx, work, ["disc"])
    expect_equal("exit code", code, 0)
    expect_equal("stderr", err, b"")
    check_result(work, report(b"123", b"PAL 4:3 MPEG-2", b"720x576", b"xxLPCM2ch ", b""))


def case_open_flags_and_backup(ctx, work):
    # A damaged VTS_02_0.IFO: the default flags read its backup; IFO_OPEN_MOD
    # 2 (no backup) passes the title set over and title set 1 (0 minutes) wins.
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    write(work, "disc/VTS_02_0.IFO", b"DVDVIDEO-VTS" + b"\0" * 88)
    for settings, length in ((None, b"Length=107"), (b"IFO_OPEN_MOD=1", b"Length=107"),
                             (b"IFO_OPEN_MOD=2", b"Length=0")):
        if settings is not None:
            write(work, "Lemezolv.ini", settings)
        code, _, err = run(ctx, work, ["disc"])
        expect_equal("exit code", code, 0)
        expect_equal("stderr", err, b"")
        expect_equal("result with %r" % settings, result_length(work), length)


class HeldOpen:
    """Windows only: another program holds a file open while the tool runs."""

    def __init__(self, ctx, mode, path):
        self.process = subprocess.Popen(ctx.emulator + [ctx.win_helper, mode, ctx.native_path(path)],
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


def case_settings_file_held_for_writing(ctx, work):
    if not ctx.windows:
        raise SkipCase("POSIX has no sharing modes that could keep the settings file from being read")
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    write(work, "Lemezolv.ini", b"COMMENTS=x\r\n")
    write(work, "Lemezolv.out", OLD_RESULT)
    with HeldOpen(ctx, "hold-write", os.path.join(work, "Lemezolv.ini")):
        # Without an argument, or without a title-set file, the settings file
        # is not even looked for.
        for args, text in (([], USAGE), (["nowhere"], NOT_FOUND)):
            code, out, err = run(ctx, work, args)
            expect_equal("stdout for %r" % args, out, BANNER + text)
            expect_equal("stderr for %r" % args, err, b"")
            expect_equal("exit code for %r" % args, code, 0)
        result = run(ctx, work, ["disc"])
    expect_failure(ctx, result, "EFOpenError", file_error(ctx, b"open", os.path.join(work, "Lemezolv.ini")))
    check_result(work, OLD_RESULT)


def case_result_file_held_for_reading(ctx, work):
    if not ctx.windows:
        raise SkipCase("POSIX cannot tell that another program holds the result file open")
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    write(work, "Lemezolv.out", OLD_RESULT)
    with HeldOpen(ctx, "hold-read", os.path.join(work, "Lemezolv.out")):
        result = run(ctx, work, ["disc"])
    expect_failure(ctx, result, "EFCreateError", file_error(ctx, b"create", os.path.join(work, "Lemezolv.out")))
    check_result(work, OLD_RESULT)


def disk_name_line(work):
    with open(os.path.join(work, "Lemezolv.out"), "rb") as f:
        lines = [line for line in f.read().split(CRLF) if line.startswith(b"DISK_NAME=")]
    return lines[0] if lines else None


def case_volume_label(ctx, work):
    if not ctx.windows:
        # No drive letters here: a folder whose second character is a colon
        # still gets the line, with the empty tag.
        copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "d:", "VIDEO_TS"))
        code, _, err = run(ctx, work, ["d:"])
        expect_equal("exit code", code, 0)
        expect_equal("stderr", err, b"")
        expect_equal("volume line", disk_name_line(work), b"DISK_NAME=[]")
        return
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc", "VIDEO_TS"))
    ctx.map_drive("d", work, "Film")
    try:
        for argument, line in (("d:\\disc", b"DISK_NAME=[film]"), ("D:\\disc", b"DISK_NAME=[FILM]"),
                               ("d:\\disc\\VIDEO_TS\\", b"DISK_NAME=[film]")):
            code, _, err = run(ctx, work, [argument])
            expect_equal("exit code", code, 0)
            expect_equal("stderr", err, b"")
            expect_equal("volume line for %s" % argument, disk_name_line(work), line)
    finally:
        ctx.unmap_drive("d")


def case_hidden_title_set_is_passed_over(ctx, work):
    if not ctx.windows:
        raise SkipCase("POSIX has no hidden attribute (names starting with a dot never match VTS_*.IFO)")
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    code, _, _ = run(ctx, work, ["hide", ctx.native_path(os.path.join(work, "disc", "VTS_02_0.IFO"))],
                     program=ctx.win_helper)
    expect_equal("helper exit code", code, 0)
    code, _, err = run(ctx, work, ["disc"])
    expect_equal("exit code", code, 0)
    expect_equal("stderr", err, b"")
    expect_equal("result", result_length(work), b"Length=0")


SAMPLE_REPORT = DISC_REPORTS[0][3]
SHARE = ("lemezolv-test", "filmek")  # \\lemezolv-test\filmek: the folder of the row
PATH_300 = ["%02d" % i + "d" * 47 for i in range(6)]  # with their separators 300 characters
PATH_300[-1] += "d"

# Disc folders whose names or forms the ANSI calls could not reach. Each row:
# what it shows, the locale (the ANSI code page follows it: en_US 1252, hu_HU
# 1250, ja_JP 932), the folders under the case's folder that hold VIDEO_TS,
# the argument (a callable gets the context and folder), and whether it
# needs Windows.
PATH_FORMS = [
    ("ő and ű, which 1252 lacks", "en_US.UTF-8", ["Tűzvonalban", "Régi idők focija (1973)"],
     lambda ctx, work: ctx.sep.join(["Tűzvonalban", "Régi idők focija (1973)"]), False),
    ("Japanese under 1250", "hu_HU.UTF-8", ["七人の侍 (1954)"],
     lambda ctx, work: "七人の侍 (1954)", False),
    ("a relative path of 300 characters", "en_US.UTF-8", PATH_300, lambda ctx, work: ctx.sep.join(PATH_300), False),
    ("a UNC path", "en_US.UTF-8", ["disc"], lambda ctx, work: "\\\\%s\\%s\\disc" % SHARE, True),
    ("a UNC path of more than 300 characters", "en_US.UTF-8", PATH_300,
     lambda ctx, work: "\\\\%s\\%s\\" % SHARE + "\\".join(PATH_300), True),
    # The last byte of 侍 in UTF-8 (0x8D) would start a double-byte character
    # in 932: the separator after it still counts as one (a second one would
    # make the \\?\ path invalid).
    ("a \\\\?\\ path ending in a separator after Japanese under 932", "ja_JP.UTF-8", ["七人の侍"],
     lambda ctx, work: "\\\\?\\" + ctx.native_path(os.path.join(work, "七人の侍")) + ctx.sep, True),
    ("a \\\\?\\UNC\\ path", "en_US.UTF-8", ["disc"], lambda ctx, work: "\\\\?\\UNC\\%s\\%s\\disc" % SHARE, True),
]


def case_path_forms(ctx, work):
    failures = []
    for number, (what, locale, folders, argument, windows_only) in enumerate(PATH_FORMS):
        if windows_only and not ctx.windows:
            continue
        folder = os.path.join(work, str(number))
        copy_ifo_folder(ctx.fixture("sample"), os.path.join(folder, *folders, "VIDEO_TS"))
        if ctx.windows:
            ctx.map_share(SHARE[0], SHARE[1], folder)
        try:
            code, out, err = run(ctx, folder, [argument(ctx, folder)], env={"LC_ALL": locale, "LANG": locale})
            expect_equal("exit code", code, 0)
            expect_equal("stderr", err, b"")
            expect_equal("stdout", mask_clock(out), mask_clock(BANNER + SAMPLE_REPORT + CRLF))
            check_result(folder, SAMPLE_REPORT)
        except AssertionError as error:
            failures.append("%s: %s" % (what, error))
        finally:
            if ctx.windows:
                ctx.unmap_share(*SHARE)
    if failures:
        raise AssertionError("\n".join(failures))


# A failure report naming a path with characters beyond the ANSI code page:
# on Windows they reach the OEM code page of the console, as their best fit
# where it lacks them. Rows: the locale, the current folder's name, and that
# name as Windows writes it (POSIX writes the name's bytes as they are).
FAILURE_PATHS = [
    ("en_US.UTF-8", "Régi idők", b"R\x82gi idok"),  # 437: é is 0x82, ő (missing) best fits as o
    ("hu_HU.UTF-8", "Régi idők", b"R\x82gi id\x8bk"),  # 852 has both
    ("ja_JP.UTF-8", "七人の侍", b"\x8e\xb5\x90\x6c\x82\xcc\x8e\x98"),  # 932: Shift JIS
    ("en_US.UTF-8", "七人の侍", b"????"),  # 437 has nothing near them
]


def case_failure_report_path_in_oem(ctx, work):
    failures = []
    for number, (locale, name, oem_name) in enumerate(FAILURE_PATHS):
        folder = os.path.join(work, str(number), name)
        write(folder, "disc/VTS_01_0.IFO", b"x")
        os.makedirs(os.path.join(folder, "Lemezolv.out"))
        shown = oem_name if ctx.windows else name.encode()
        path = re.escape(ctx.native_path(os.path.join(work, str(number))).encode() + ctx.sep.encode() + shown +
                         ctx.sep.encode() + b"Lemezolv.out")
        try:
            expect_failure(ctx, run(ctx, folder, ["disc"], env={"LC_ALL": locale, "LANG": locale}), "EFCreateError",
                           rb'Cannot create file "' + path + rb'"\. [^\r\n]*[^.]\.')
        except AssertionError as error:
            failures.append("%s in %s: %s" % (name, locale, error))
    if failures:
        raise AssertionError("\n".join(failures))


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


def installed_locales():
    try:
        listed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    except OSError:
        return set()
    return {name.lower().replace("-", "") for name in listed.decode(errors="replace").split()}


def case_date_and_time_follow_the_locale(ctx, work):
    copy_ifo_folder(ctx.fixture("sample"), os.path.join(work, "disc"))
    available = installed_locales()
    missing = []
    for locale, date_pattern, time_pattern in DATE_TIME_SHAPES["windows" if ctx.windows else "posix"]:
        if not ctx.windows and locale != "C" and locale.lower().replace("-", "") not in available:
            missing.append(locale)
            continue
        code, _, err = run(ctx, work, ["disc"], env={"LC_ALL": locale, "LANG": locale})
        expect_equal("exit code in %s" % locale, code, 0)
        expect_equal("stderr in %s" % locale, err, b"")
        with open(os.path.join(work, "Lemezolv.out"), "rb") as f:
            result = f.read()
        expect_match("DATE in %s" % locale, result, rb".*\r\nDATE=" + date_pattern + rb"\r\n")
        expect_match("TIME in %s" % locale, result, rb".*\r\nTIME=" + time_pattern + rb"\r\n")
    if missing:
        raise SkipCase("locales not installed (Debian package locales-all): " + ", ".join(missing))


CASES = [
    case_quiet_ends,
    case_title_set_folder_forms,
    case_path_forms,
    case_lower_case_names_on_disc,
    case_disc_reports,
    case_real_disc,
    case_open_flags_and_backup,
    case_hidden_title_set_is_passed_over,
    case_date_and_time_follow_the_locale,
    case_volume_label,
    case_output_to_file_and_pipe,
    case_result_folder_in_the_way,
    case_failure_report_path_in_oem,
    case_result_file_immutable,
    case_result_file_held_for_reading,
    case_result_on_full_device,
    case_settings_file_held_for_writing,
    case_standard_output_closed,
    case_pipe_closed_by_reader,
    case_processor_fault,
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--lemezolv", required=True)
    parser.add_argument("--fault-probe", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--wineprefix", default="")
    parser.add_argument("--win-helper", default="")
    parser.add_argument("--sanitizer", action="store_true", help="the build has AddressSanitizer and UBSan")
    parser.add_argument("-k", dest="only", default="", help="run only cases whose name contains this")
    args = parser.parse_args()
    return run_cases(Context(args), CASES, args.only, "lemezolv-e2e-")


def run_cases(ctx, cases, only, prefix):
    """Runs each case in a fresh temporary folder and closes with the
    "N passed, N failed" line; gives the exit code."""
    passed = failed = skipped = 0
    for case in cases:
        name = case.__name__[len("case_"):]
        if only and only not in name:
            continue
        work = tempfile.mkdtemp(prefix=prefix)
        try:
            case(ctx, work)
            print("PASS", name)
            passed += 1
        except SkipCase as skip:
            print("SKIP", name, "-", skip)
            skipped += 1
        except AssertionError as error:
            print("FAIL", name, "-", error)
            failed += 1
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


class SkipCase(Exception):
    pass


if __name__ == "__main__":
    sys.exit(main())
