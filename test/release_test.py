#!/usr/bin/env python3
"""The download packages of tools/release.sh, as a user gets them: each is
unpacked into a fresh folder and the program inside is run on the sample disc
(the zip's exe under Wine), with and without the package's example settings
file; the Linux program has no ELF interpreter and no symbols, the exe has no
symbols and carries its version resource and manifest.

CTest gives the packages' folder in LEMEZOLV_DIST and the Wine runner of the
Windows release build in LEMEZOLV_RELEASE_EMULATOR (see test/harness.py).
"""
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
from harness import BANNER, BUILD, CRLF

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


def package_path(name):
    return os.path.join(DIST, name)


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

    def run_on_sample(self, command, settings_file, environment=None):
        """Runs the program in a fresh folder on a copy of the sample disc,
        for every row of RUNS; checks standard output and Lemezolv.out."""
        for what, with_settings, lines in RUNS:
            with self.subTest(what):
                work = tempfile.mkdtemp(dir=self.temp)
                shutil.copytree(os.path.join(BUILD.root, "test", "discs", "sample"), os.path.join(work, "disc"))
                if with_settings:
                    shutil.copy(settings_file, os.path.join(work, "Lemezolv.ini"))
                env = dict(os.environ, LC_ALL="C")
                env.update(environment or {})
                done = subprocess.run(command + ["disc"], cwd=work, env=env, capture_output=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, b"")
                with open(os.path.join(work, "Lemezolv.out"), "rb") as result:
                    written = result.read()
                self.assertTrue(re.fullmatch(result_pattern(lines), written), written)
                # The echo: the same lines and one empty line.
                self.assertEqual(done.stdout, BANNER + written + CRLF)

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


class LinuxPackages(PackageCase):
    def test_tar_gz(self):
        name = f"lemezolv-{VERSION}-linux-x86_64"
        with tarfile.open(self.need_package(name + ".tar.gz")) as archive:
            self.assertEqual(sorted(m.name for m in archive.getmembers() if m.isfile()), [
                f"{name}/bin/lemezolv", f"{name}/share/doc/lemezolv/Lemezolv.ini",
                f"{name}/share/doc/lemezolv/README.md"])
            archive.extractall(self.temp)
        top = os.path.join(self.temp, name)
        program = os.path.join(top, "bin", "lemezolv")
        self.assertTrue(os.access(program, os.X_OK))
        self.check_linux_program(program)
        self.run_on_sample([program], os.path.join(top, "share", "doc", "lemezolv", "Lemezolv.ini"))

    def test_deb(self):
        package = self.need_package(f"lemezolv_{VERSION}_amd64.deb")
        fields = subprocess.run(["dpkg-deb", "-f", package, "Package", "Version", "Architecture", "Depends"],
                                capture_output=True, check=True).stdout
        self.assertEqual(fields, f"Package: lemezolv\nVersion: {VERSION}\nArchitecture: amd64\n".encode())
        subprocess.run(["dpkg-deb", "-x", package, self.temp], check=True)
        program = os.path.join(self.temp, "usr", "bin", "lemezolv")
        self.check_linux_program(program)
        doc = os.path.join(self.temp, "usr", "share", "doc", "lemezolv")
        self.assertEqual(sorted(os.listdir(doc)), ["Lemezolv.ini", "README.md"])
        self.run_on_sample([program], os.path.join(doc, "Lemezolv.ini"))


def utf16(text):
    return text.encode("utf-16-le")


class WindowsPackage(PackageCase):
    def unpack(self):
        name = f"lemezolv-{VERSION}-win64"
        with zipfile.ZipFile(self.need_package(name + ".zip")) as archive:
            self.assertEqual(sorted(archive.namelist()), [
                f"{name}/Lemezolv.ini", f"{name}/README.md", f"{name}/lemezolv.exe"])
            archive.extractall(self.temp)
        return os.path.join(self.temp, name)

    def test_exe_resources(self):
        exe = os.path.join(self.unpack(), "lemezolv.exe")
        with open(exe, "rb") as pe:
            data = pe.read()
        self.assertEqual(data[:2], b"MZ")
        header = struct.unpack_from("<I", data, 0x3C)[0]
        self.assertEqual(data[header:header + 4], b"PE\0\0")
        symbols_at, symbol_count = struct.unpack_from("<II", data, header + 4 + 8)
        self.assertEqual((symbols_at, symbol_count), (0, 0), "the exe is not stripped")
        self.assertNotIn(b".debug_info", data)
        # Version resource: each value stands in UTF-16 after its name.
        major, minor, patch = (int(n) for n in VERSION.split("."))
        fixed = struct.pack("<IIIIII", 0xFEEF04BD, 0x00010000, (major << 16) | minor, patch << 16,
                            (major << 16) | minor, patch << 16)
        self.assertIn(fixed, data, "no VS_FIXEDFILEINFO with the version")
        for key, value in [("ProductName", "Lemezolv"), ("ProductVersion", VERSION), ("FileVersion", VERSION),
                           ("FileDescription", "DVD-Video lemez f\u0151filmj\u00e9nek adatai")]:
            with self.subTest(key):
                self.assertRegex(data, re.escape(utf16(key + "\0")) + b"(\0\0)?" + re.escape(utf16(value + "\0")))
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
        self.run_on_sample([EMULATOR, os.path.join(top, "lemezolv.exe")], os.path.join(top, "Lemezolv.ini"))


if __name__ == "__main__":
    harness.main()
