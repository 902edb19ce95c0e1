#!/usr/bin/python3
"""The host's word finder beside pdftotext, in one run.

    /usr/bin/python3 bench/compare_words.py [--qshost build/bin/qshost] [--work DIR]
                                           [--repeat N]

Makes text-200.pdf (200 pages of running text) with bench/make_bench_fixtures.py, then runs

    qshost words IN > OUT        (every page's words with boxes and quads, as JSON)
    pdftotext -bbox IN OUT       (poppler: every page's words with boxes, as XHTML)

under /usr/bin/time -v, interleaved, --repeat times, and prints the best wall time and
lowest peak resident memory of each, and qshost's ratio of wall time against pdftotext's
with the target: no slower. The exit status is 0 when the target is met, 1 when it is
missed, 2 when a tool is missing or fails. pdftotext is a yardstick only (Debian's
poppler-utils); nothing of the product uses it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from compare_rewrite import measure  # noqa: E402

TIME_TARGET = 1.0  # qshost's wall time over pdftotext's, at most


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qshost", default=os.path.join(ROOT, "build", "bin", "qshost"))
    parser.add_argument("--work", help="folder for the documents (default: a temporary one)")
    parser.add_argument("--repeat", type=int, default=3, help="runs per tool; the best counts")
    args = parser.parse_args()

    for tool in ("/usr/bin/time", "pdftotext", args.qshost):
        if shutil.which(tool) is None:
            print("missing: %s (apt-get install time poppler-utils; build qshost)" % tool)
            return 2
    work = args.work or tempfile.mkdtemp(prefix="qs-bench-")
    os.makedirs(work, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_bench_fixtures.py"), work], check=True)
    source = os.path.join(work, "text-200.pdf")
    tools = [
        ("qshost", lambda o: ["sh", "-c", '"$0" words "$1" > "$2"', args.qshost, source, o]),
        ("pdftotext", lambda o: ["pdftotext", "-bbox", source, o]),
    ]
    results = {}
    for _ in range(max(1, args.repeat)):
        for tool, command in tools:
            seconds, kb = measure(command(os.path.join(work, "words-%s.out" % tool)))
            best = results.get(tool, (float("inf"), float("inf")))
            results[tool] = (min(best[0], seconds), min(best[1], kb))
    print("%-16s %-10s %10s %12s" % ("document", "tool", "wall s", "peak MB"))
    for tool, _ in tools:
        seconds, kb = results[tool]
        print("%-16s %-10s %10.2f %12.1f" % ("text-200.pdf", tool, seconds, kb / 1024.0))
    ratio = results["qshost"][0] / max(results["pdftotext"][0], 1e-9)
    met = ratio <= TIME_TARGET
    print("qshost / pdftotext wall time: %.2f (target <= %.1f): %s"
          % (ratio, TIME_TARGET, "met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
