#!/usr/bin/env python3
"""Writes cmake/test-seconds.txt from the log of a parallel `bash scripts/test.sh` run.

    python3 scripts/test-seconds.py LOG > cmake/test-seconds.txt

The log holds ctest's line for each test of the ordinary build, then (after that run's
"== ctest: N s") each of the sanitizer build: "12/387 Test #40: Suite ... Passed 31.02 sec".
"""
import re
import sys

HEADER = """\
# How long each test suite (CTest's name) took in a parallel run of scripts/test.sh on 8 cores:
# NAME SECONDS-IN-THE-ORDINARY-BUILD SECONDS-UNDER-THE-SANITIZERS. CTest starts the longest
# first (cmake/QsTestSuites.cmake); suites under 3 s in both are left out. Refresh it with
# scripts/test-seconds.py from the log of a run when suites change much.
"""
LINE = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.+\s+Passed\s+([\d.]+) sec", re.M)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], errors="replace") as f:
        log = f.read()
    plain, _, sanitized = log.partition("\n== ctest: ")
    seconds = {}
    for column, part in enumerate((plain, sanitized)):
        for name, value in LINE.findall(part):
            if "[" in name:
                continue  # a batch of short suites ("docmodel_tests[2]"), not a suite
            seconds.setdefault(name, [0.0, 0.0])[column] = float(value)
    sys.stdout.write(HEADER)
    for name, (a, b) in sorted(seconds.items(), key=lambda item: -max(item[1])):
        if max(a, b) >= 3:
            sys.stdout.write(f"{name} {a:.0f} {b:.0f}\n")


if __name__ == "__main__":
    main()
