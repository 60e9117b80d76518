#!/usr/bin/env python3
"""The download packages of tools/release.sh, as a user gets them: each is
unpacked into a fresh folder and the program inside is run on the sample disc
(the zip's exe under Wine), with and without the package's example settings
file; each package's README (the user's guide) names no step in the sources
and no file the package lacks, and its links lead to the package's files; the
Linux program has no ELF interpreter, no symbols and no .comment section;
Debian's lintian accepts the .deb; the zip's texts have CR LF line
ends and no Markdown marks; the exe has no symbols, carries its version
resource (filed under the language it declares, with the copyright of
LICENSE) and manifest, and its header names the oldest Windows its imports
allow.

CTest gives the packages' folder in LEMEZOLV_DIST and the Wine runner of the
Windows release build in LEMEZOLV_RELEASE_EMULATOR (see test/harness.py).
"""
import gzip
import io
import os
import re
import shutil
import struct
import subprocess
import tarfile
import tempfile
import unittest
import zipfile

import harness
from harness import BUILD, CRLF

DIST = os.environ.get("LEMEZOLV_DIST", "")
EMULATOR = os.environ.get("LEMEZOLV_RELEASE_EMULATOR", "")

# What the sample disc gives, DATE and TIME aside; one row per settings file.
RUNS = [
    ("no settings file", False, [
        b"Length=107", b"VideoFormat=PAL 16:9 MPEG-2", b"Resolution=720x576",
        b"Languages=enAC32ch huAC36ch ", b"Subtitles=en hu ", b"Comments="]),
    # The example file translates the languages and fills the comment.
    ("example settings file", True, [
        b"Length=107", b"VideoFormat=PAL 16:9 MPEG-2", b"Resolution=720x576",
        b"Languages=MagyarAC36ch AngolAC32ch ", b"Subtitles=Magyar Angol ",
        rb"Comments=Lemezolv %s, [0-9/.:\- APMapm]+"]),
]


VERSION = harness.VERSION


def license_copyright(root):
    """The copyright line of LICENSE, which the packages take over."""
    with open(os.path.join(root, "LICENSE"), encoding="utf-8") as license:
        return re.search(r"^Copyright .*$", license.read(), re.M).group(0)


LICENSE_COPYRIGHT = license_copyright(BUILD.root)
LICENSE_HOLDER = LICENSE_COPYRIGHT.removeprefix("Copyright (c) ")


def package_path(name):
    return os.path.join(DIST, name)


# What a package's README must not hold: a step in the source tree (a script
# of tools/, a build folder, CMake, the maintainers' documents).
SOURCE_STEP = re.compile(r"\btools/|\bbuild-\w|\bcmake\b|\bdocs/|\bgit\b")
# A file name among the documents' kinds, as the text names it.
DOCUMENT_NAME = re.compile(r"(?<![\w.-])[A-Za-z][\w/-]*(?:\.[A-Za-z][\w-]*)*\.(?:md|txt|1)(?!\.?\w)")


def result_pattern(lines):
    version = re.escape(VERSION.encode())
    body = [line % version if b"%s" in line else re.escape(line) for line in lines]
    body += [rb"DATE=[0-9/.\-]+", rb"TIME=[0-9:]+( [APMapm]+)?", b"VER=" + version]
    return re.compile(b"".join(line + re.escape(CRLF) for line in body))


class PackageCase(unittest.TestCase):
    """Unpacking and running, shared by the three packages."""

    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="lemezolv-release-")
        self.addCleanup(shutil.rmtree, self.temp, True)

    def need_package(self, name):
        path = package_path(name)
        if not os.path.isfile(path):
            self.fail(f"{name} is missing from {DIST}: tools/release.sh makes it")
        return path

    def run_on_sample(self, command, settings_file, windows=False):
        """Runs the program (the Windows one under Wine) in a fresh folder on
        a copy of the sample disc, for every row of RUNS; checks standard
        output and Lemezolv.out."""
        for what, with_settings, lines in RUNS:
            with self.subTest(what):
                work = tempfile.mkdtemp(dir=self.temp)
                shutil.copytree(os.path.join(BUILD.root, "test", "discs", "sample"), os.path.join(work, "disc"))
                if with_settings:
                    shutil.copy(settings_file, os.path.join(work, "Lemezolv.ini"))
                env = dict(os.environ, LC_ALL="C")
                done = subprocess.run(command + ["disc"], cwd=work, env=env, capture_output=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, b"")
                with open(os.path.join(work, "Lemezolv.out"), "rb") as result:
                    written = result.read()
                self.assertTrue(re.fullmatch(result_pattern(lines), written), written)
                # The echo: the same lines as console lines, and one empty line.
                end = harness.console_line_end(windows)
                self.assertEqual(done.stdout, harness.banner(end) + harness.echo(written, end))

    def check_readme(self, text, files, markdown=True):
        """The package's README names no step in the sources and no
        document the package lacks, and (Markdown) every link to a file leads
        to one of the package's FILES (names, beside the README)."""
        self.assertIsNone(SOURCE_STEP.search(text), "a step in the sources")
        for name in DOCUMENT_NAME.findall(text):
            with self.subTest(named=name):
                self.assertIn(name, files, "the README names a file the package lacks")
        if markdown:
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                path = target.partition("#")[0]
                if path and not re.match(r"[a-z]+:", path):
                    with self.subTest(link=target):
                        self.assertIn(path, files, "the README links to a file the package lacks")

    def check_linux_program(self, program):
        """A static, stripped x86-64 ELF program: no PT_INTERP, no .symtab."""
        with open(program, "rb") as elf:
            data = elf.read()
        self.assertEqual(data[:4], b"\x7fELF")
        self.assertEqual(data[4], 2, "not a 64-bit ELF file")
        phoff, shoff = struct.unpack_from("<QQ", data, 0x20)
        phentsize, phnum, shentsize, shnum, shstrndx = struct.unpack_from("<HHHHH", data, 0x36)
        kinds = [struct.unpack_from("<I", data, phoff + i * phentsize)[0] for i in range(phnum)]
        self.assertNotIn(3, kinds, "the program names an ELF interpreter (PT_INTERP)")
        self.assertNotIn(2, kinds, "the program has a dynamic section (PT_DYNAMIC)")
        sections = [struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize) for i in range(shnum)]
        names_offset = sections[shstrndx][4]
        names = [data[names_offset + s[0]:data.index(b"\0", names_offset + s[0])] for s in sections]
        self.assertNotIn(b".symtab", names, "the program is not stripped")
        self.assertNotIn(b".debug_info", names, "the program is not stripped")
        self.assertNotIn(b".comment", names, "the compilers' .comment section is left in")


class LinuxPackages(PackageCase):
    def test_tar_gz(self):
        name = f"lemezolv-{VERSION}-linux-x86_64"
        with tarfile.open(self.need_package(name + ".tar.gz")) as archive:
            self.assertEqual(sorted(m.name for m in archive.getmembers() if m.isfile()), [
                f"{name}/bin/lemezolv", f"{name}/share/doc/lemezolv/CHANGELOG.md",
                f"{name}/share/doc/lemezolv/LICENSE", f"{name}/share/doc/lemezolv/Lemezolv.ini",
                f"{name}/share/doc/lemezolv/README.md", f"{name}/share/man/man1/lemezolv.1"])
            archive.extractall(self.temp)
        top = os.path.join(self.temp, name)
        doc = os.path.join(top, "share", "doc", "lemezolv")
        with open(os.path.join(doc, "README.md"), encoding="utf-8") as readme:
            self.check_readme(readme.read(), os.listdir(doc))
        program = os.path.join(top, "bin", "lemezolv")
        self.assertTrue(os.access(program, os.X_OK))
        self.check_linux_program(program)
        self.run_on_sample([program], os.path.join(top, "share", "doc", "lemezolv", "Lemezolv.ini"))

    def test_deb(self):
        package = self.need_package(f"lemezolv_{VERSION}_amd64.deb")
        dpkg_deb = harness.need_program("dpkg-deb")
        fields = subprocess.run([dpkg_deb, "-f", package, "Package", "Version", "Architecture", "Depends"],
                                capture_output=True, check=True).stdout
        self.assertEqual(fields, f"Package: lemezolv\nVersion: {VERSION}\nArchitecture: amd64\n".encode())
        subprocess.run([dpkg_deb, "-x", package, self.temp], check=True)
        program = os.path.join(self.temp, "usr", "bin", "lemezolv")
        self.check_linux_program(program)
        listing = subprocess.run([dpkg_deb, "--fsys-tarfile", package], capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(listing)) as archive:
            files = sorted(m.name for m in archive.getmembers() if m.isfile())
        self.assertEqual(files, [
            "./usr/bin/lemezolv", "./usr/share/doc/lemezolv/CHANGELOG.md.gz",
            "./usr/share/doc/lemezolv/Lemezolv.ini", "./usr/share/doc/lemezolv/README.md.gz",
            "./usr/share/doc/lemezolv/changelog.gz", "./usr/share/doc/lemezolv/copyright",
            "./usr/share/lintian/overrides/lemezolv", "./usr/share/man/man1/lemezolv.1.gz"])
        # Every installed path the manual page names is a file or folder of
        # the package.
        with gzip.open(os.path.join(self.temp, "usr", "share", "man", "man1", "lemezolv.1.gz"), "rt",
                       encoding="utf-8") as page:
            named = re.findall(r"/usr/[\w./-]*\w", page.read())
        self.assertIn("/usr/share/doc/lemezolv/README.md.gz", named)
        for path in named:
            self.assertTrue(any(f == "." + path or f.startswith("." + path + "/") for f in files),
                            "the manual page names %s, which the package lacks" % path)
        doc = os.path.join(self.temp, "usr", "share", "doc", "lemezolv")
        with gzip.open(os.path.join(doc, "README.md.gz"), "rt", encoding="utf-8") as readme:
            self.check_readme(readme.read(), os.listdir(doc))
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as copyright:
            self.assertIn(f"Copyright: {LICENSE_HOLDER}\n", copyright.read())
        self.run_on_sample([program], os.path.join(doc, "Lemezolv.ini"))

    def test_deb_lintian(self):
        """Debian's own checker: no error and no warning without an override
        (packaging/debian/lintian-overrides)."""
        package = self.need_package(f"lemezolv_{VERSION}_amd64.deb")
        done = subprocess.run([harness.need_program("lintian"), "--display-info", package], capture_output=True,
                              text=True, timeout=600)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(tags, [], done.stdout)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


def utf16(text):
    return text.encode("utf-16-le")


# The oldest x64 Windows (Windows XP x64 and Server 2003), and the imports
# that need a later one: the PE header names the newest of these the program
# imports, as the oldest Windows it can run on.
OLDEST_X64_WINDOWS = (5, 2)
WINDOWS_OF_IMPORT = {
    **dict.fromkeys([  # Windows Vista
        "AcquireSRWLockExclusive", "AcquireSRWLockShared", "CancelIoEx", "CompareStringEx", "CreateEventExW",
        "CreateMutexExW", "CreateSemaphoreExW", "CreateSymbolicLinkW", "GetErrorMode",
        "GetFileInformationByHandleEx", "GetFinalPathNameByHandleW", "GetLocaleInfoEx",
        "GetQueuedCompletionStatusEx", "GetTickCount64", "GetUserDefaultLocaleName", "InitOnceBeginInitialize",
        "InitOnceComplete", "InitOnceExecuteOnce", "InitializeConditionVariable", "InitializeSRWLock",
        "LCMapStringEx", "QueryFullProcessImageNameW", "ReleaseSRWLockExclusive", "ReleaseSRWLockShared",
        "SetFileInformationByHandle", "SleepConditionVariableCS", "SleepConditionVariableSRW",
        "WakeAllConditionVariable", "WakeConditionVariable"], (6, 0)),
    **dict.fromkeys([  # Windows 7
        "GetActiveProcessorCount", "GetCurrentProcessorNumberEx", "ResolveLocaleName",
        "TryAcquireSRWLockExclusive", "TryAcquireSRWLockShared"], (6, 1)),
    **dict.fromkeys([  # Windows 8
        "CopyFile2", "CreateFile2", "GetCurrentThreadStackLimits", "GetOverlappedResultEx",
        "GetSystemTimePreciseAsFileTime", "PrefetchVirtualMemory", "WaitOnAddress", "WakeByAddressAll",
        "WakeByAddressSingle"], (6, 2)),
    **dict.fromkeys(["GetThreadDescription", "SetThreadDescription"], (10, 0)),  # Windows 10
}
RT_VERSION = 16
HUNGARIAN = 0x040E
UNICODE_CODE_PAGE = 1200


class PeFile:
    """The few parts of a 64-bit PE file the checks read: the header's
    version fields, the imported names and the resource directory."""

    def __init__(self, data):
        self.data = data
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[:2] != b"MZ" or data[header:header + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        section_count, = struct.unpack_from("<H", data, header + 6)
        self.symbol_table = struct.unpack_from("<II", data, header + 12)
        optional_size, = struct.unpack_from("<H", data, header + 20)
        optional = header + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a PE32+ file")
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(16)]
        self.sections = [struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
                         for i in range(section_count)]

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw_at in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_at + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def text(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imported_names(self):
        names = []
        at = self.offset(self.directories[1][0])
        while True:
            lookup, _, _, _, thunks = struct.unpack_from("<IIIII", self.data, at)
            if thunks == 0:
                return names
            entry = self.offset(lookup or thunks)
            while (thunk := struct.unpack_from("<Q", self.data, entry)[0]) != 0:
                if not thunk >> 63:
                    names.append(self.text(thunk + 2))
                entry += 8
            at += 20

    def resource_entries(self, directory_at):
        """(id, is_directory, offset) of each entry of one resource directory."""
        named, numbered = struct.unpack_from("<HH", self.data, directory_at + 12)
        entries = []
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, directory_at + 16 + 8 * i)
            entries.append((name, bool(target >> 31), target & 0x7FFFFFFF))
        return entries

    def resources(self, kind):
        """(language, bytes) of every resource of a numbered type."""
        base = self.offset(self.directories[2][0])
        found = []
        for type_id, _, names_at in self.resource_entries(base):
            if type_id != kind:
                continue
            for _, _, languages_at in self.resource_entries(base + names_at):
                for language, _, leaf_at in self.resource_entries(base + languages_at):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf_at)
                    found.append((language, self.data[self.offset(rva):self.offset(rva) + size]))
        return found


class WindowsPackage(PackageCase):
    def unpack(self):
        name = f"lemezolv-{VERSION}-win64"
        with zipfile.ZipFile(self.need_package(name + ".zip")) as archive:
            self.assertEqual(sorted(archive.namelist()), [
                f"{name}/CHANGELOG.txt", f"{name}/LICENSE.txt", f"{name}/Lemezolv.ini", f"{name}/README.txt",
                f"{name}/lemezolv.exe"])
            archive.extractall(self.temp)
        return os.path.join(self.temp, name)

    def test_texts_in_crlf(self):
        """Every Notepad shows them as lines: CR LF line ends, UTF-8 (with a
        byte-order mark where they go beyond ASCII), no Markdown marks."""
        top = self.unpack()
        copies = [("LICENSE.txt", "LICENSE"), ("Lemezolv.ini", os.path.join("packaging", "Lemezolv.ini"))]
        for name in ["README.txt", "CHANGELOG.txt", "LICENSE.txt", "Lemezolv.ini"]:
            with self.subTest(name):
                with open(os.path.join(top, name), "rb") as text_file:
                    data = text_file.read()
                self.assertTrue(data.endswith(CRLF), "the last line has no CR LF")
                self.assertIsNone(re.search(rb"(?<!\r)\n|\r(?!\n)", data), "a line end other than CR LF")
                if not data.isascii():
                    self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "UTF-8 without a byte-order mark")
                text = data.decode("utf-8-sig")
                for line in text.split("\r\n"):
                    self.assertLessEqual(len(line), 79, line)
                    self.assertIsNone(re.search(r"^(#|\|)|`|\]\(|\*\*", line), line)
        for name, source in copies:
            with self.subTest(name):
                with open(os.path.join(BUILD.root, source), "rb") as original, \
                        open(os.path.join(top, name), "rb") as copy:
                    self.assertEqual(copy.read(), original.read().replace(b"\n", CRLF))
        with open(os.path.join(top, "README.txt"), encoding="utf-8-sig", newline="") as readme:
            self.assertTrue(readme.read().startswith("Lemezolv\r\n========\r\n\r\n"))

    def test_readme_names_the_zips_files(self):
        """README.txt names the licence and the change log by the names they
        have in the zip, not by those of the sources, and no other file the
        zip lacks."""
        top = self.unpack()
        with open(os.path.join(top, "README.txt"), encoding="utf-8-sig") as readme:
            text = readme.read()
        for name in ("LICENSE.txt", "CHANGELOG.txt"):
            self.assertIn(name, text)
        self.assertIsNone(re.search(r"\bLICENSE\b(?!\.txt)|\bCHANGELOG\.md\b", text))
        self.check_readme(text, os.listdir(top), markdown=False)

    def test_exe_resources(self):
        exe = os.path.join(self.unpack(), "lemezolv.exe")
        with open(exe, "rb") as pe:
            data = pe.read()
        program = PeFile(data)
        self.assertEqual(program.symbol_table, (0, 0), "the exe is not stripped")
        self.assertNotIn(b".debug_info", data)
        # The header names the oldest Windows the imports allow.
        imports = program.imported_names()
        self.assertIn("GetStdHandle", imports)
        oldest = max([OLDEST_X64_WINDOWS] + [WINDOWS_OF_IMPORT[name] for name in imports if name in WINDOWS_OF_IMPORT])
        needing = sorted(name for name in imports if WINDOWS_OF_IMPORT.get(name) == oldest)
        self.assertEqual(program.subsystem_version, oldest, f"the imports need {oldest}: {needing}")
        self.assertEqual(program.os_version, oldest, f"the imports need {oldest}: {needing}")
        # Version resource: one, filed under the language its string block and
        # its translation name; each value stands in UTF-16 after its name.
        versions = program.resources(RT_VERSION)
        self.assertEqual([language for language, _ in versions], [HUNGARIAN])
        version = versions[0][1]
        self.assertIn(utf16(f"{HUNGARIAN:04X}{UNICODE_CODE_PAGE:04X}\0"), version, "no Hungarian string block")
        self.assertRegex(version, re.escape(utf16("Translation\0")) + b"(\0\0)?" +
                         re.escape(struct.pack("<HH", HUNGARIAN, UNICODE_CODE_PAGE)))
        major, minor, patch = (int(n) for n in VERSION.split("."))
        fixed = struct.pack("<IIIIII", 0xFEEF04BD, 0x00010000, (major << 16) | minor, patch << 16,
                            (major << 16) | minor, patch << 16)
        self.assertIn(fixed, version, "no VS_FIXEDFILEINFO with the version")
        for key, value in [("ProductName", "Lemezolv"), ("ProductVersion", VERSION), ("FileVersion", VERSION),
                           ("FileDescription", "DVD-Video lemez f\u0151filmj\u00e9nek adatai"),
                           ("LegalCopyright", LICENSE_COPYRIGHT)]:
            with self.subTest(key):
                self.assertRegex(version,
                                 re.escape(utf16(key + "\0")) + b"(\0\0)?" + re.escape(utf16(value + "\0")))
        # Application manifest.
        manifest = re.search(rb"<assembly .*?</assembly>", data, re.S)
        self.assertIsNotNone(manifest, "no application manifest")
        self.assertRegex(manifest.group(0), rb'<requestedExecutionLevel level="asInvoker"')
        self.assertRegex(manifest.group(0), rb"<longPathAware[^>]*>true</longPathAware>")

    def test_exe_under_wine(self):
        if not EMULATOR or not os.access(EMULATOR, os.X_OK):
            self.skipTest("no Wine runner (the Windows release build makes wine-run.sh)")
        top = self.unpack()
        subprocess.run([EMULATOR, "--start"], check=True, timeout=600)
        self.addCleanup(subprocess.run, [EMULATOR, "--stop"])
        self.run_on_sample([EMULATOR, os.path.join(top, "lemezolv.exe")], os.path.join(top, "Lemezolv.ini"),
                           windows=True)


if __name__ == "__main__":
    harness.main()
