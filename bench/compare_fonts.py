#!/usr/bin/python3
"""Measures what reading embedded font programs costs `qshost rewrite`.

    /usr/bin/python3 bench/compare_fonts.py [--qshost build/bin/qshost] [--work DIR]
                                           [--repeat N]

Makes the documents with bench/make_bench_fixtures.py, then runs `qshost rewrite` on

    text-200-type1-encoded.pdf  200 pages in embedded Type 1 fonts whose /Encoding settles
                                every glyph: no program is read
    text-200-type1-builtin.pdf  the same objects without /Encoding: each font's program is
                                read once, for its built-in encoding
    text-200.pdf                the standard 14 fonts (no programs), for reference

interleaved, --repeat times each, under /usr/bin/time -v, and prints the best wall time and
the lowest peak memory of each. Target: the built-in document no more than a tenth slower
than the encoded one. Exit status 0 when met, 1 when missed, 2 when a tool is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_rewrite import HERE, ROOT, measure  # noqa: E402

DOCUMENTS = ["text-200-type1-encoded.pdf", "text-200-type1-builtin.pdf", "text-200.pdf"]
TIME_TARGET = 1.10  # the built-in document's wall time over the encoded one's, at most


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qshost", default=os.path.join(ROOT, "build", "bin", "qshost"))
    parser.add_argument("--work", help="folder for the documents (default: a temporary one)")
    parser.add_argument("--repeat", type=int, default=5, help="runs per document; the best counts")
    args = parser.parse_args()

    for tool in ("/usr/bin/time", "qpdf", "fix-qdf", args.qshost):
        if shutil.which(tool) is None:
            print("missing: %s (apt-get install time qpdf lmodern; build qshost)" % tool)
            return 2
    work = args.work or tempfile.mkdtemp(prefix="qs-bench-")
    os.makedirs(work, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "make_bench_fixtures.py"), work], check=True)

    results = {}
    for _ in range(max(1, args.repeat)):
        for name in DOCUMENTS:
            seconds, kb = measure([args.qshost, "rewrite", os.path.join(work, name),
                                   os.path.join(work, "out-" + name)])
            best = results.get(name, (float("inf"), float("inf")))
            results[name] = (min(best[0], seconds), min(best[1], kb))
    print("%-28s %10s %12s" % ("document", "wall s", "peak MB"))
    for name in DOCUMENTS:
        seconds, kb = results[name]
        print("%-28s %10.3f %12.1f" % (name, seconds, kb / 1024.0))
    ratio = results[DOCUMENTS[1]][0] / max(results[DOCUMENTS[0]][0], 1e-3)
    met = ratio <= TIME_TARGET
    print("programs read / dictionaries settle: time %.3fx (target <= %.2fx, %s)" %
          (ratio, TIME_TARGET, "met" if met else "MISSED"))
    if not args.work:
        shutil.rmtree(work)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
