#!/usr/bin/env python3
"""The documents: the manual page renders without a warning (as man and
Debian's checker render it) and has the usual sections; the user's guide
agrees with the manual page's synopsis, the project's version and the
example settings file of the packages, and, being the packages' README,
links only to its own headings and to files beside it; every relative link
of every Markdown file leads to a file and heading that exist.

CTest gives the source folder in LEMEZOLV_ROOT (see test/harness.py).
"""
import os
import re
import subprocess
import unittest

import harness
from harness import BUILD

ROOT = BUILD.root
MANUAL_PAGE = os.path.join(ROOT, "lemezolv.1")
# The README of the packages (cmake/Packaging.cmake); README.md is the
# sources'.
USER_GUIDE = "USER-GUIDE.md"
MANUAL_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "ARGUMENT", "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]
# man and groff read the page as UTF-8 whatever the caller's locale.
ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")


def read(*parts):
    with open(os.path.join(ROOT, *parts), encoding="utf-8") as text:
        return text.read()


def project_version():
    return re.search(r"project\(Lemezolv VERSION ([0-9.]+)", read("CMakeLists.txt")).group(1)


def markdown_files():
    """The Markdown files of the tree: git's list, else a walk that leaves the
    build and package folders out."""
    git = harness.system_program("git")
    if git:
        listed = subprocess.run([git, "ls-files", "*.md"], cwd=ROOT, capture_output=True, text=True)
        if listed.returncode == 0 and listed.stdout:
            return sorted(listed.stdout.split())
    found = []
    for folder, folders, files in os.walk(ROOT):
        folders[:] = [f for f in folders if not f.startswith(("build", ".", "dist"))]
        found += [os.path.relpath(os.path.join(folder, f), ROOT) for f in files if f.endswith(".md")]
    return sorted(found)


def heading_anchor(heading):
    """The anchor a Markdown heading gets on the usual hosts: lower case,
    marks and punctuation dropped, blanks as hyphens."""
    text = re.sub(r"[`*]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def code_block_after(text, marker):
    """The lines of the first indented code block after the line that holds
    `marker`."""
    lines = text.split("\n")
    start = next(i for i, line in enumerate(lines) if marker in line)
    block = []
    for line in lines[start + 1:]:
        if line.startswith("    "):
            block.append(line[4:])
        elif block:
            break
    return block


class ManualPage(unittest.TestCase):
    def render(self, command):
        return subprocess.run([harness.need_program(command[0])] + command[1:], capture_output=True, text=True,
                              env=ENVIRONMENT, timeout=60)

    def test_renders_without_warnings(self):
        # groff with every warning, and man as Debian's checker runs it.
        for command in [["groff", "-man", "-ww", "-z", "-Tutf8", MANUAL_PAGE],
                        ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", MANUAL_PAGE]]:
            with self.subTest(command[0]):
                done = self.render(command)
                self.assertEqual((done.returncode, done.stderr), (0, ""))

    def test_sections(self):
        done = self.render(["man", "-l", MANUAL_PAGE])
        self.assertEqual(done.returncode, 0, done.stderr)
        headings = [line for line in done.stdout.split("\n") if re.fullmatch(r"[A-Z][A-Z ]+", line)]
        self.assertEqual([h for h in headings if h in MANUAL_SECTIONS], MANUAL_SECTIONS)
        self.assertRegex(done.stdout, rf"Lemezolv {re.escape(project_version())} ")

    def test_synopsis_in_users_guide(self):
        done = self.render(["man", "-l", MANUAL_PAGE])
        lines = done.stdout.split("\n")
        synopsis = lines[lines.index("SYNOPSIS") + 1].strip()
        self.assertEqual(code_block_after(read(USER_GUIDE), "## Running it")[0], synopsis)


class Readme(unittest.TestCase):
    def test_version(self):
        # The package names, VER= and the banner name the project's version,
        # and neither README names another.
        guide = read(USER_GUIDE)
        version = project_version()
        for name in [f"lemezolv-{version}-win64.zip", f"lemezolv-{version}-linux-x86_64.tar.gz",
                     f"lemezolv_{version}_amd64.deb", f"VER={version}", f"Lemezolv {version} -"]:
            with self.subTest(name):
                self.assertIn(name, guide)
        for document in (USER_GUIDE, "README.md"):
            with self.subTest(document):
                self.assertLessEqual(set(re.findall(r"\b\d+\.\d+\.\d+\b", read(document))), {version})

    def test_users_guide_keeps_to_the_package(self):
        # The packages hold their documents side by side, and no source tree:
        # the guide links to its own headings and to files beside it only
        # (test/release_test.py checks that each package has them).
        for target in re.findall(r"\]\(([^)\s]+)\)", read(USER_GUIDE)):
            if not re.match(r"[a-z]+:", target):
                with self.subTest(link=target):
                    self.assertNotIn("/", target.partition("#")[0])

    def test_two_setup_commands(self):
        # A newcomer needs two commands, and the README names where the
        # first one leaves the program.
        readme = read("README.md")
        self.assertEqual(code_block_after(readme, "## From the sources"), ["tools/run-sample.sh", "tools/test-all.sh"])
        program = re.search(r'"\$root/(build-sample/app/lemezolv)" disc', read("tools", "run-sample.sh")).group(1)
        self.assertIn("`" + program + "`", readme)

    def test_example_settings_are_the_packages(self):
        example = code_block_after(read(USER_GUIDE), "The example in the packages")
        self.assertEqual(example, read("packaging", "Lemezolv.ini").rstrip("\n").split("\n"))

    def test_links_lead_somewhere(self):
        for document in markdown_files():
            text = read(document)
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(document=document, link=target):
                    path, _, anchor = target.partition("#")
                    linked = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
                    self.assertTrue(os.path.exists(os.path.join(ROOT, linked)), f"{linked} does not exist")
                    if anchor:
                        headings = re.findall(r"^#+ (.*)$", read(linked), re.M)
                        self.assertIn(anchor, [heading_anchor(h) for h in headings])


if __name__ == "__main__":
    harness.main()
