#!/usr/bin/python3
"""Rewrites the benchmark documents with qshost, MuPDF and qpdf side by side, in one run.

    /usr/bin/python3 bench/compare_rewrite.py [--qshost build/bin/qshost] [--work DIR]
                                             [--repeat N]

Makes the documents with bench/make_bench_fixtures.py (reportlab), then for each of them runs

    qshost rewrite IN OUT      (our content model: every page read and written back)
    mutool clean -s -z IN OUT  (MuPDF: content streams sanitized, streams compressed)
    qpdf --qdf IN OUT          (qpdf: a full rewrite of the objects, for reference)

under /usr/bin/time -v, and prints each tool's wall time and peak resident memory (the
best of --repeat runs), then qshost's ratios against MuPDF and the targets: no slower than
MuPDF, and peak memory within twice MuPDF's. The exit status is 0 when every target is met,
1 when one is missed, 2 when a tool is missing or fails. MuPDF and qpdf are yardsticks only
(Debian's mupdf-tools and qpdf); nothing of the product uses them.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DOCUMENTS = ["text-200.pdf", "runs-80000.pdf"]
TIME_TARGET = 1.0  # qshost's wall time over MuPDF's, at most
MEMORY_TARGET = 2.0  # qshost's peak memory over MuPDF's, at most


def measure(command):
    """Wall seconds and peak resident kilobytes of one run of `command`."""
    # The wall time is taken here, to the microsecond (time's own is in hundredths, too
    # coarse for runs of a tenth of a second); both tools pay time's start alike.
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(command), result.returncode, result.stderr))
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return seconds, int(rss.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qshost", default=os.path.join(ROOT, "build", "bin", "qshost"))
    parser.add_argument("--work", help="folder for the documents (default: a temporary one)")
    parser.add_argument("--repeat", type=int, default=9, help="runs per tool; the best counts")
    args = parser.parse_args()

    for tool in ("/usr/bin/time", "mutool", "qpdf", args.qshost):
        if shutil.which(tool) is None:
            print("missing: %s (apt-get install time mupdf-tools qpdf; build qshost)" % tool)
            return 2
    work = args.work or tempfile.mkdtemp(prefix="qs-bench-")
    os.makedirs(work, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_bench_fixtures.py"), work], check=True)

    tools = [
        ("qshost", lambda i, o: [args.qshost, "rewrite", i, o]),
        ("mutool", lambda i, o: ["mutool", "clean", "-s", "-z", i, o]),
        ("qpdf", lambda i, o: ["qpdf", "--qdf", i, o]),
    ]
    met = True
    print("%-16s %-8s %10s %12s" % ("document", "tool", "wall s", "peak MB"))
    for name in DOCUMENTS:
        source = os.path.join(work, name)
        results = {}
        # Interleaved, so that a busy machine weighs on every tool alike.
        for _ in range(max(1, args.repeat)):
            for tool, command in tools:
                out = os.path.join(work, "out-%s-%s" % (tool, name))
                seconds, kb = measure(command(source, out))
                best = results.get(tool, (float("inf"), float("inf")))
                results[tool] = (min(best[0], seconds), min(best[1], kb))
        for tool, _ in tools:
            seconds, kb = results[tool]
            print("%-16s %-8s %10.3f %12.1f" % (name, tool, seconds, kb / 1024.0))
        time_ratio = results["qshost"][0] / max(results["mutool"][0], 1e-3)
        memory_ratio = results["qshost"][1] / max(results["mutool"][1], 1)
        time_ok = time_ratio <= TIME_TARGET
        memory_ok = memory_ratio <= MEMORY_TARGET
        met = met and time_ok and memory_ok
        print("%-16s qshost/mutool: time %.2fx (target <= %.1fx, %s), memory %.2fx "
              "(target <= %.1fx, %s)" % (name, time_ratio, TIME_TARGET,
                                        "met" if time_ok else "MISSED", memory_ratio,
                                        MEMORY_TARGET, "met" if memory_ok else "MISSED"))
    if not args.work:
        shutil.rmtree(work)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
