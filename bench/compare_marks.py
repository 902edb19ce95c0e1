#!/usr/bin/python3
"""Times the main job on one page of many marks, at growing sizes.

    /usr/bin/python3 bench/compare_marks.py [--qshost build/bin/qshost] [--work DIR]
                                           [--repeat N] [--sizes 2500,5000,10000]
    /usr/bin/python3 bench/compare_marks.py --make OUT.pdf --count N

Makes one page (reportlab) with N social security numbers in a dense grid, 40 to a row, each
its own word with room between its neighbours, and runs on it:

    job         qshost batch --command "Mark Up Text Patterns" --command "Redact Document"
                (SSN pattern on): N marks made, then redacted, saved once
    markup      Mark Up Text Patterns alone (N marks)
    redact      Redact Document of the marked file (N marks over N numbers)

It prints the best processor time (user and system: on a busy machine other processes
inflate wall time far more) of --repeat runs of each pass at each size, with the summary's
counts (marks added, characters redacted) of the job, then for each pass the time at the
largest size over the time at half of it. Target: at most 2.5 (a pass whose cost grows with
the marks doubles; one whose cost grows with their square quadruples). The exit status is 0
when every pass meets it, 1 when one misses it.

`--make OUT.pdf --count N` only writes the page of N numbers.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

GROWTH_TARGET = 2.5
COLUMNS = 40
CELL_WIDTH = 44  # points: an 11-character number in 6-point Helvetica is about 33 wide
ROW_HEIGHT = 9
FONT_SIZE = 6
MARGIN = 36


def ssn(i):
    # Area numbers 100 to 665, never 000, 666 or 9xx; group and serial never zero.
    return "%03d-%02d-%04d" % (100 + i % 566, 10 + (i // 566) % 90, 1000 + i % 9000)


def make_page(path, count):
    rows = (count + COLUMNS - 1) // COLUMNS
    width = 2 * MARGIN + COLUMNS * CELL_WIDTH
    height = 2 * MARGIN + rows * ROW_HEIGHT
    c = canvas.Canvas(path, pagesize=(width, height), invariant=1)
    c.setFont("Helvetica", FONT_SIZE)
    for i in range(count):
        row, column = divmod(i, COLUMNS)
        c.drawString(MARGIN + column * CELL_WIDTH, height - MARGIN - (row + 1) * ROW_HEIGHT,
                     ssn(i))
    c.showPage()
    c.save()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qshost", default=os.path.join(ROOT, "build", "bin", "qshost"))
    parser.add_argument("--work", help="folder for the documents (default: a temporary one)")
    parser.add_argument("--repeat", type=int, default=3, help="runs per pass; the best counts")
    parser.add_argument("--sizes", default="2500,5000,10000", help="marks on the page")
    parser.add_argument("--make", metavar="OUT.pdf", help="only write a page of --count numbers")
    parser.add_argument("--count", type=int, default=1000)
    args = parser.parse_args()
    if args.make:
        make_page(args.make, args.count)
        return 0
    sizes = [int(s) for s in args.sizes.split(",")]
    if shutil.which(args.qshost) is None:
        print("missing: %s (build qshost)" % args.qshost)
        return 2

    work = args.work or tempfile.mkdtemp(prefix="qs-bench-marks-")
    os.makedirs(work, exist_ok=True)
    profile = os.path.join(work, "profile")
    os.makedirs(os.path.join(profile, "data"), exist_ok=True)
    os.makedirs(os.path.join(profile, "config"), exist_ok=True)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(profile, "data"),
               XDG_CONFIG_HOME=os.path.join(profile, "config"))

    def run(command):
        # The processor time of the run (user and system), which other processes on a busy
        # machine inflate far less than its wall time.
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        result = subprocess.run(command, capture_output=True, env=env)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if result.returncode != 0:
            sys.exit("%s failed (%d):\n%s%s" % (" ".join(command), result.returncode,
                                                result.stdout.decode(errors="replace"),
                                                result.stderr.decode(errors="replace")))
        return seconds, result.stdout.decode(errors="replace")

    def batch(commands, source, folder):
        line = [args.qshost, "batch", "--overwrite"]
        for command in commands:
            line += ["--command", command]
        return line + ["--set", "PatternMatchingSettings/MarkupSSN=true",
                       "--output-folder", folder, source]

    passes = [
        ("job", lambda src, marked, d: batch(["Mark Up Text Patterns", "Redact Document"],
                                             src, d)),
        ("markup", lambda src, marked, d: batch(["Mark Up Text Patterns"], src, d)),
        ("redact", lambda src, marked, d: batch(["Redact Document"], marked, d)),
    ]
    best = {}
    summary = {}
    for size in sizes:
        source = os.path.join(work, "marks-%d.pdf" % size)
        make_page(source, size)
        marked_dir = os.path.join(work, "marked-%d" % size)
        run(batch(["Mark Up Text Patterns"], source, marked_dir))
        marked = os.path.join(marked_dir, os.path.basename(source))
        for _ in range(max(1, args.repeat)):
            for name, command in passes:
                folder = os.path.join(work, "out-%s-%d" % (name, size))
                seconds, out = run(command(source, marked, folder))
                best[name, size] = min(best.get((name, size), float("inf")), seconds)
                if name == "job":
                    found = re.search(r"marks added (\d+); .*?characters redacted (\d+)", out)
                    summary[size] = found.groups() if found else ("?", "?")

    print("%-8s" % "pass" + "".join("%14s" % ("%d marks" % s) for s in sizes) + "    growth")
    met = True
    for name, _ in passes:
        line = "%-8s" % name + "".join("%13.3fs" % best[name, s] for s in sizes)
        if len(sizes) >= 2 and sizes[-1] == 2 * sizes[-2]:
            growth = best[name, sizes[-1]] / max(best[name, sizes[-2]], 1e-3)
            ok = growth <= GROWTH_TARGET
            met = met and ok
            line += "    %.2fx (%s)" % (growth, "met" if ok else "MISSED")
        print(line)
    for size in sizes:
        print("%d marks: job summary: marks added %s; characters redacted %s" %
              ((size,) + summary[size]))
    if not args.work:
        shutil.rmtree(work)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
