"""What the whole-program tests share: the build under test (from the
environment CTest gives them), running a program in a fresh temporary folder,
natively or under Wine, and comparing exact bytes.

CTest sets:
    LEMEZOLV_ROOT         the project's source folder
    LEMEZOLV_PROGRAM      the program under test (lemezolv or lemezolv.exe)
    LEMEZOLV_EMULATOR     the Wine runner of a Windows build, else empty
    LEMEZOLV_WINEPREFIX   that build's Wine prefix
    LEMEZOLV_WINE_DRIVES  folder whose sub-folders d, e and t are Wine's drives D:, E: and T:
    LEMEZOLV_FAULT_PROBE  a program that faults on purpose
    LEMEZOLV_WIN_HELPER   the Windows helper program (holds files open, ...)
    LEMEZOLV_IFODUMP      the reader's dump program
    LEMEZOLV_SANITIZER    1 in the AddressSanitizer build
    LEMEZOLV_VERSION_HEADER  the build's generated version.h

A test script ends with `harness.main()`: it runs the named test classes
(all without names), prints a "SKIPPED: TEST: REASON" line for every skip,
and exits 77, which CTest shows as skipped, when every test that ran was
skipped.
"""

import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest



def built_version(environ):
    """The version the build under test was made with: its generated
    version.h, else (a script run by hand) the CMake project's version."""
    header = environ.get("LEMEZOLV_VERSION_HEADER", "")
    if header:
        with open(header, encoding="utf-8") as text:
            return re.search(r'kVersionText\[\] = "([^"]*)"', text.read()).group(1)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as cmake:
        return re.search(r"project\(Lemezolv VERSION ([0-9.]+)", cmake.read()).group(1)


VERSION = built_version(os.environ)
# The result file ends every line with CR LF on every system.
CRLF = b"\r\n"


def console_line_end(windows):
    """How the program's console lines end, on standard output and standard
    error: CR LF on Windows, LF on Linux."""
    return CRLF if windows else b"\n"


def banner(end):
    rule = b"-" * 79
    return end.join([
        rule,
        b" Lemezadat   ---- Kiegeszites az Mozitar programhoz ----",
        b" Lemezolv " + VERSION.encode() + b" - a DVD-Video lemez fofilmjenek adatai",
        b" A VTS_xx_0.IFO allomanyokbol a Lemezolv.out allomanyba irja",
        rule,
    ]) + end


def echo(result, end):
    """The console's echo of a result file's bytes: its lines as console
    lines, and one empty line."""
    return result.replace(CRLF, end) + end


OLD_RESULT = b"Length=999\r\nfrom an earlier run\r\n"
OUTPUT_ERROR = rb"I/O error \d+ writing to standard output\."

# Marks a result file that must not exist after the run.
ABSENT = object()

SKIPPED_EXIT_CODE = 77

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
TRANSLATED_COMMENT = b"Film " + VERSION.encode() + b" - <date> <time> - %date% = %ver%"


def report(length, video, resolution, languages, subtitles, comments=b""):
    """A whole result file with DATE and TIME masked (see mask_clock)."""
    return CRLF.join([b"Length=" + length, b"VideoFormat=" + video, b"Resolution=" + resolution,
                      b"Languages=" + languages, b"Subtitles=" + subtitles, b"Comments=" + comments,
                      b"DATE=<date>", b"TIME=<time>", b"VER=" + VERSION.encode()]) + CRLF


class Build:
    """The build under test, as CTest describes it in the environment."""

    def __init__(self, environ):
        def path(name):
            value = environ.get(name, "")
            return os.path.abspath(value) if value else ""

        self.root = path("LEMEZOLV_ROOT") or os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        self.exe = path("LEMEZOLV_PROGRAM")
        self.fault_probe = path("LEMEZOLV_FAULT_PROBE")
        self.win_helper = path("LEMEZOLV_WIN_HELPER")
        self.ifodump = path("LEMEZOLV_IFODUMP")
        self.emulator = [path("LEMEZOLV_EMULATOR")] if environ.get("LEMEZOLV_EMULATOR") else []
        self.wineprefix = environ.get("LEMEZOLV_WINEPREFIX", "")
        self.wine_drives = environ.get("LEMEZOLV_WINE_DRIVES", "")
        self.sanitizer = environ.get("LEMEZOLV_SANITIZER", "") == "1"
        self.windows = self.exe.lower().endswith(".exe")
        self.console_end = console_line_end(self.windows)
        self.sep = "\\" if self.windows else "/"
        self.module = os.path.basename(self.exe)
        self.shared_discs = os.path.normpath(os.path.join(self.root, "..", "shared", "discs"))

    def native_path(self, path):
        """A path as the program under test spells it (under Wine: drive Z:)."""
        if not self.windows:
            return path
        return "Z:" + path.replace("/", "\\") if path.startswith("/") else path.replace("/", "\\")

    def fixture(self, name):
        """The VIDEO_TS folder of a fixture disc in test/discs."""
        return os.path.join(self.root, "test", "discs", name, "VIDEO_TS")

    def drive_folder(self, letter):
        """Windows only: the folder that Wine shows as drive LETTER: D and T
        labelled "Film", E labelled "Lemez\u00e9 \u00c1rv\u00edz", F with
        control characters in its label; made when the Wine server starts
        (see cmake/wine-run.sh.in)."""
        return os.path.join(self.wine_drives, letter.lower())


BUILD = Build(os.environ)
# The console texts of the build under test.
CONSOLE_END = BUILD.console_end
BANNER = banner(CONSOLE_END)
USAGE = CONSOLE_END.join([
    b" Hasznalat : Lemezolv PAR",
    b'   PAR: A "VTS_01_0.IFO"-t tartalmazo lemezegyseg',
    b'   ( automatikusan keresi a "VIDEO_TS" konyvtarban is',
]) + CONSOLE_END
NOT_FOUND = b' Nem talalom a "VTS_01_0.IFO" allomanyt a megadott utvonalon' + CONSOLE_END


def copy_ifo_folder(source, target):
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        shutil.copy(os.path.join(source, name), os.path.join(target, name))


def write(work, name, data):
    path = os.path.join(work, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# Where Debian installs the system programs the tests call: an ordinary
# user's PATH (Debian's default is /usr/local/bin:/usr/bin:/bin:...) lacks the
# sbin folders, where losetup and runuser lie.
SYSTEM_FOLDERS = ["/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"]


def system_program(name):
    """The full path of the system program NAME: found on PATH, else in
    Debian's sbin and bin folders; None when it is not installed."""
    return shutil.which(name) or shutil.which(name, path=os.pathsep.join(SYSTEM_FOLDERS))


def need_program(name, why=""):
    """The full path of the system program NAME; skips the test that asks
    when it is missing (every program the tests call is asked for here)."""
    path = system_program(name)
    if path is None:
        raise unittest.SkipTest("%s is missing%s (tools/install-packages.sh test installs it)" %
                                (name, ": " + why if why else ""))
    return path


# How disc images are made from a VIDEO_TS folder: the tools run natively,
# also for the Windows build. "lower" kinds take a copy with lower-case names
# (genisoimage's -dvd-video wants upper-case ones).
IMAGE_KINDS = {
    "udf": (["genisoimage", "-quiet", "-dvd-video", "-udf"], False),  # UDF 1.02 with an ISO 9660 bridge
    "iso": (["xorriso", "-as", "mkisofs", "-quiet"], False),  # ISO 9660 alone
    "lower-udf": (["genisoimage", "-quiet", "-udf"], True),
    "lower-iso": (["xorriso", "-as", "mkisofs", "-quiet", "-allow-lowercase"], True),
    "genisoimage-iso": (["genisoimage", "-quiet"], False),  # ISO 9660 alone, from the other tool
}


def make_disc_image(video_ts, kind, label, path):
    """Writes an image of the disc whose VIDEO_TS folder is VIDEO_TS to PATH,
    labelled LABEL (text, or bytes as they are), of one of the IMAGE_KINDS.
    Skips the test when the tool is missing."""
    command, lower = IMAGE_KINDS[kind]
    command = [need_program(command[0], "it makes the disc images")] + command[1:]
    tree = tempfile.mkdtemp(prefix="lemezolv-image-")
    try:
        target = os.path.join(tree, "video_ts" if lower else "VIDEO_TS")
        os.makedirs(target)
        for name in sorted(os.listdir(video_ts)):
            shutil.copy(os.path.join(video_ts, name), os.path.join(target, name.lower() if lower else name))
        subprocess.run(command + ["-input-charset", "utf-8", "-V", label, "-o", path, tree], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(tree, True)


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


def run(work, args, program=None, stdout=subprocess.PIPE, close_stdout=False, env=None, user=None, build=BUILD):
    """Runs the program (or another one of the build) in WORK, as USER when
    given (see other_user_skip); gives the exit code, standard output and
    standard error."""
    command = build.emulator + [program or build.exe] + args
    if user:
        command = [need_program("runuser"), "-u", user, "--"] + [runnable_by_all(program or build.exe)] + args
    kwargs = {}
    if env is not None:
        kwargs["env"] = dict(os.environ, **env)
    if close_stdout:
        kwargs["preexec_fn"] = lambda: os.close(1)
        stdout = None
    result = subprocess.run(command, cwd=work, stdout=stdout, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=120, **kwargs)
    return result.returncode, result.stdout or b"", result.stderr


_copies_for_all = {}


def runnable_by_all(program):
    """A copy of PROGRAM that any user may run: the build may lie where only
    its owner can reach it (a clone in root's home folder)."""
    if program not in _copies_for_all:
        folder = tempfile.mkdtemp(prefix="lemezolv-program-")
        atexit.register(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy(program, copy)
        os.chmod(copy, 0o755)
        _copies_for_all[program] = copy
    return _copies_for_all[program]


# The user whose permissions a run as another user has: root ignores
# permission bits.
OTHER_USER = "nobody"


def other_user_skip(build=BUILD):
    """Why no run as OTHER_USER can show what a user without root's rights
    meets here, or None when it can."""
    if build.windows:
        return "a Wine prefix serves only the user who owns it: a run as another user needs the Linux build"
    if os.geteuid() != 0:
        return "only root may run the program as another user (runuser)"
    if not system_program("runuser"):
        return "runuser is missing"
    return None


def installed_locales():
    try:
        listed = subprocess.run([system_program("locale") or "locale", "-a"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL).stdout
    except OSError:
        return set()
    return {name.lower().replace("-", "") for name in listed.decode(errors="replace").split()}


class ProgramTest(unittest.TestCase):
    """A test that runs the program in a fresh temporary folder, self.work."""

    maxDiff = None

    def setUp(self):
        self.build = BUILD
        if not self.build.exe:
            self.fail("LEMEZOLV_PROGRAM is not set: run the test through ctest")
        self.work = tempfile.mkdtemp(prefix="lemezolv-test-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def run_program(self, args, work=None, **kwargs):
        return run(work or self.work, args, **kwargs)

    def expect_run(self, args, stdout, code=0, stderr=b"", work=None, **kwargs):
        """Runs the program and checks its exact output and exit code."""
        got_code, out, err = self.run_program(args, work=work, **kwargs)
        self.assertEqual(out, stdout, "stdout for %r" % args)
        self.assertEqual(err, stderr, "stderr for %r" % args)
        self.assertEqual(got_code, code, "exit code for %r" % args)

    def expect_report(self, args, expected, work=None, **kwargs):
        """A run that ends normally with `expected` in Lemezolv.out and echoed."""
        work = work or self.work
        code, out, err = self.run_program(args, work=work, **kwargs)
        self.assertEqual(err, b"", "stderr")
        self.assertEqual(code, 0, "exit code")
        self.check_result(expected, work)
        self.assertEqual(mask_clock(out), mask_clock(BANNER + echo(expected, CONSOLE_END)), "stdout")

    def expect_failure(self, result, kind, message, stdout=BANNER):
        """A run ended by the failure report: what was printed before it, the
        report on standard error, exit code 1. `kind` names an ErrorKind (the
        report shows its name from ERROR_NAMES); `message` is a pattern."""
        code, out, err = result
        self.assertEqual(out, stdout, "stdout")
        self.assertRegex(err, failure_report_pattern(self.build, kind, message), "stderr")
        self.assertEqual(code, 1, "exit code")

    def file_error(self, verb, path):
        """The message of a file that cannot be created or opened: its full
        path and the system's reason, without a full stop of its own."""
        full = re.escape(self.build.native_path(path).encode())
        return rb"Cannot " + verb + rb' file "' + full + rb'"\. [^\r\n]*[^.]\.'

    def check_result(self, want, work=None):
        path = os.path.join(work or self.work, "Lemezolv.out")
        if want is ABSENT:
            self.assertFalse(os.path.lexists(path), "Lemezolv.out exists but should not")
            return
        self.assertFalse(os.path.isdir(path), "Lemezolv.out is a folder")
        self.assertTrue(os.path.exists(path), "Lemezolv.out does not exist")
        self.assertEqual(mask_clock(read_bytes(path)), want, "Lemezolv.out")

    def expect_entries(self, names, work=None):
        """The folder holds exactly these entries: no temporary file is left."""
        work = work or self.work
        self.assertEqual(sorted(os.listdir(work)), sorted(names), "entries of %s" % work)

    def result_line(self, key, work=None):
        """The first line of Lemezolv.out that starts with KEY (bytes), or None."""
        lines = read_bytes(os.path.join(work or self.work, "Lemezolv.out")).split(CRLF)
        return next((line for line in lines if line.startswith(key)), None)

    def subfolder(self, name):
        folder = os.path.join(self.work, name)
        os.makedirs(folder, exist_ok=True)
        return folder


def read_error_names():
    """The failure report's name of each kind of error (platform::ErrorKind),
    from the table the unit tests include too."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "error_names.h"), encoding="utf-8") as table:
        return dict(re.findall(r'\{platform::ErrorKind::(\w+), "([^"]+)"\}', table.read()))


# The report's name by kind: ERROR_NAMES["FileOpen"] is the name of a settings
# file that does not open.
ERROR_NAMES = read_error_names()


def failure_report_pattern(build, kind, message, module=None):
    """The whole failure report of an error of KIND (an ErrorKind's name),
    raised in MODULE (the program under test unless named)."""
    end = re.escape(build.console_end)
    module = re.escape((module or build.module).encode())
    return (rb"\AException " + ERROR_NAMES[kind].encode() + rb" in module " + module +
            rb" at [0-9A-F]{8}\." + end + message + end + end + rb"\Z")


def main():
    """Runs the test classes named on the command line (all without names).
    Exits 0 when all passed, 1 on a failure, 77 when every test was skipped."""
    names = sys.argv[1:]
    module = sys.modules["__main__"]
    loader = unittest.TestLoader()
    if names:
        suite = unittest.TestSuite(loader.loadTestsFromName(name, module) for name in names)
    else:
        suite = loader.loadTestsFromModule(module)
    runner = unittest.TextTestRunner(verbosity=2, stream=sys.stdout)
    result = runner.run(suite)
    ran = result.testsRun

    # A test with failing subtests is one failed test, however many failed.
    def tests(outcomes):
        return {getattr(test, "test_case", test).id() for test in outcomes}

    failed_tests = tests(test for test, _ in result.failures + result.errors) | tests(result.unexpectedSuccesses)
    failed = len(failed_tests)
    skipped = len(tests(test for test, _ in result.skipped) - failed_tests)
    # One line for each skip with its reason, which tools/test-all.sh
    # collects from CTest's log (tools/skipped-tests.py).
    for test, reason in result.skipped:
        print("SKIPPED: %s: %s" % (test.id().removeprefix("__main__."), reason))
    print("%d passed, %d failed, %d skipped" % (ran - failed - skipped, failed, skipped))
    if failed or ran == 0:
        sys.exit(1)
    sys.exit(SKIPPED_EXIT_CODE if skipped == ran else 0)
