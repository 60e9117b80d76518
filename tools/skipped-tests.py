#!/usr/bin/env python3
"""Lists every test that the last CTest run of each build folder skipped,
with its reason, from CTest's log of that run (Testing/Temporary/LastTest.log,
which holds the whole output of every test): the "SKIPPED: TEST: REASON"
lines of the Python test scripts (test/harness.py) and the GTEST_SKIP
messages of the unit tests. tools/test-all.sh calls it at its end.

    tools/skipped-tests.py BUILD_FOLDER...

A folder whose tests did not run (no log) is passed over.
"""
import os
import re
import sys

# One test's block in the log: its name, then its output between "Output:"
# and a rule, and "<end of output>".
BLOCK = re.compile(r"^\d+/\d+ Testing: (?P<name>.+?)\n.*?^Output:\n-+\n(?P<output>.*?)^<end of output>$",
                   re.M | re.S)
PYTHON_SKIP = re.compile(r"^SKIPPED: (?P<test>.+?): (?P<reason>.*)$", re.M)
# GoogleTest: "[ RUN      ] Suite.Name", "file:line: Skipped", the message,
# then "[  SKIPPED ] Suite.Name (N ms)".
GTEST_SKIP = re.compile(r"^\[ RUN      \] (?P<test>\S+)\n(?P<body>.*?)^\[  SKIPPED \] (?P=test) \(", re.M | re.S)


def gtest_reason(body):
    lines = body.split("\n")
    marks = [i for i, line in enumerate(lines) if re.search(r": Skipped$", line)]
    message = lines[marks[-1] + 1:] if marks else lines
    return " ".join(line.strip() for line in message if line.strip())


def skips_of(log_text):
    """(CTest test, test case, reason) of every skip in one CTest log."""
    found = []
    for block in BLOCK.finditer(log_text.replace("\r\n", "\n")):
        name, output = block.group("name").strip(), block.group("output")
        for skip in PYTHON_SKIP.finditer(output):
            found.append((name, skip.group("test"), skip.group("reason")))
        for skip in GTEST_SKIP.finditer(output):
            found.append((name, skip.group("test"), gtest_reason(skip.group("body"))))
    return found


def main(folders):
    total = 0
    print("=== Skipped tests, with their reasons ===")
    for folder in folders:
        log = os.path.join(folder, "Testing", "Temporary", "LastTest.log")
        if not os.path.isfile(log):
            continue
        with open(log, encoding="utf-8", errors="replace") as text:
            skips = skips_of(text.read())
        build = os.path.basename(os.path.normpath(folder))
        for name, test, reason in skips:
            print("%s: %s: %s: %s" % (build, name, test, reason or "(no reason given)"))
        total += len(skips)
    print("--- %d skipped" % total)


if __name__ == "__main__":
    main(sys.argv[1:])
