#!/usr/bin/python3
"""What the page text costs a glyph: `qshost words` on one page of N glyphs, at two sizes.

    /usr/bin/python3 bench/measure_page_text.py [--qshost build/bin/qshost] [--work DIR]
                                                [--sizes 250000,1000000] [--repeat 3]

Makes, with host/tests/data/hostile/make_text_bombs.py, a document whose second page shows
N glyphs one `(a)Tj` at a time (all on one line, so words of 255 glyphs), runs
`qshost words DOC --pages 2` under /usr/bin/time -v (--repeat times, the lowest peak counts)
at each size, and prints the peak resident memory and the bytes a glyph: the growth of the
peak from the smallest size to the largest over the glyphs added, so that what the process
holds whatever the page (the program, its libraries) does not count. The peak is that of
every layer held at once: the content model, the word finder's glyphs, the words and the
command's JSON of the page. It also runs the test's glyph-bomb.pdf (past the budget) and
prints how long its refusal took and its peak.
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

MAKER = os.path.join(ROOT, "host", "tests", "data", "hostile", "make_text_bombs.py")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qshost", default=os.path.join(ROOT, "build", "bin", "qshost"))
    parser.add_argument("--work", help="folder for the documents (default: a temporary one)")
    parser.add_argument("--sizes", default="250000,1000000")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    for tool in ("/usr/bin/time", args.qshost):
        if shutil.which(tool) is None:
            print("missing: %s" % tool)
            return 2
    work = args.work or tempfile.mkdtemp(prefix="qs-bench-")
    os.makedirs(work, exist_ok=True)
    sizes = [int(n) for n in args.sizes.split(",")]
    peaks = {}
    print("%-12s %10s %12s" % ("glyphs", "wall s", "peak MB"))
    for n in sizes:
        doc = os.path.join(work, "glyphs-%d.pdf" % n)
        subprocess.run([sys.executable, MAKER, "--glyphs", str(n), "--output", doc], check=True)
        best = (float("inf"), float("inf"))
        for _ in range(max(1, args.repeat)):
            seconds, kb = measure(["sh", "-c", '"$0" words "$1" --pages 2 > /dev/null',
                                   args.qshost, doc])
            best = (min(best[0], seconds), min(best[1], kb))
        peaks[n] = best[1]
        print("%-12d %10.2f %12.1f" % (n, best[0], best[1] / 1024.0))
    low, high = min(sizes), max(sizes)
    if high > low:
        print("bytes a glyph: %.0f" % ((peaks[high] - peaks[low]) * 1024.0 / (high - low)))
    bomb = os.path.join(ROOT, "host", "tests", "data", "hostile", "glyph-bomb.pdf")
    # Refused (exit status 2): the shell's own status is 0 when the reason was given.
    seconds, kb = measure(["sh", "-c", '"$0" words "$1" 2>&1 >/dev/null | grep -q "characters of'
                           ' text"', args.qshost, bomb])
    print("glyph-bomb.pdf (10,000,000 glyphs) refused in %.2f s, peak %.1f MB"
          % (seconds, kb / 1024.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
