#!/usr/bin/python3
"""The main job as documents grow, beside PyMuPDF, and the rewrite beside MuPDF, in one run:

  /usr/bin/python3 bench/compare_pages.py [--pages 100,1000,3000] [--repeat 1] [--work DIR]
                                          [--qshost build/bin/qshost]

For each size it makes `pages-N.pdf` (reportlab: N Letter pages of running text, each with 16
planted items of which 8 are social security numbers, phone numbers and e-mail addresses) and
runs, under /usr/bin/time -v:

  qshost   batch --command "Mark Up Text Patterns" --command "Redact Document" with the
           patterns for social security numbers, phone numbers and e-mail addresses
  PyMuPDF  Debian's python3-fitz: search the same texts on every page, a redaction
           annotation on each, apply them, save with garbage collection and compression

and on the largest document `qshost rewrite` beside `mutool clean -s -z`. It prints wall
time, peak resident memory and output size of each, the ratios, and the targets: qshost's
peak memory at the largest size at most 1.5 times that at the smallest and at most
PyMuPDF's; qshost's time at each size at most PyMuPDF's; the rewrite at most MuPDF's time.
Both outputs' text (pdftotext) must hold none of the planted items. Exit status 0 when every
target is met, 1 when one is missed.
"""
import argparse
import inspect
import os
import re
import shutil
import subprocess
import sys
import time

from compare_job import ITEMS, make, page_items  # the job documents, of any length

# The items the three patterns find (the others stay, as filler the search must pass over).
FOUND = {0, 1, 2, 5, 6}
PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails"]


def found_items(page):
    return [t for i, t in enumerate(page_items(page)) if i % len(ITEMS) in FOUND]


def pymupdf(src, dst, pages):
    # PyMuPDF frees a page's objects when Python lets go of them, and Debian's build then
    # loses their Python side ("no attribute 'thisown'"): pages, text pages and annotations
    # stay referenced to the end, as a program that used them would hold them.
    code = f"""
import fitz
from bench_items import found_items
doc = fitz.open({src!r})
kept = []
for number in range({pages}):
    page = doc[number]
    textpage = page.get_textpage()
    rects = [r for text in found_items(number) for r in page.search_for(text, textpage=textpage)]
    kept.append((page, textpage, [page.add_redact_annot(r) for r in rects]))
    page._apply_redactions()
doc.save({dst!r}, garbage=4, deflate=True)
"""
    return ["/usr/bin/python3", "-c", code]


def measure(command, env):
    """Wall seconds and peak resident kilobytes of one run of `command`."""
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v"] + command, env=env, capture_output=True,
                            text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(command)[:200]}\n"
                 f"{result.stdout[-2000:]}{result.stderr[-2000:]}")
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return seconds, int(rss.group(1))


def leftovers(path, pages):
    """The planted items the text of `path` still holds (pdftotext)."""
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                          check=True, text=True).stdout
    shapes = r"219-09-\d{4}|\(415\) 555-\d{4}|312-555-\d{4}|jo\d+\.doe@example\.org|amy\d+@mail\.example\.com"
    planted = {t for p in range(pages) for t in found_items(p)}
    return sorted(set(re.findall(shapes, text)) & planted)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pages", default="100,1000,3000")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each; the best counts")
    parser.add_argument("--work", default="/tmp/qs-bench-pages")
    parser.add_argument("--qshost", default="build/bin/qshost")
    a = parser.parse_args()
    qshost = os.path.abspath(a.qshost)
    sizes = [int(s) for s in a.pages.split(",")]
    os.makedirs(a.work, exist_ok=True)
    with open(os.path.join(a.work, "bench_items.py"), "w") as f:
        f.write(f"ITEMS = {ITEMS!r}\nFOUND = {FOUND!r}\n")
        for fn in (page_items, found_items):
            f.write(inspect.getsource(fn) + "\n")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(a.work, "data"),
               XDG_CONFIG_HOME=os.path.join(a.work, "config"),
               PYTHONPATH=a.work)
    switches = sum((["--set", f"PatternMatchingSettings/{k}=true"] for k in PATTERNS), [])
    job = [qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns", "--command",
           "Redact Document", *switches]
    out = lambda name: os.path.join(a.work, name)
    results = {}
    for n in sizes:
        src = out(f"pages-{n}.pdf")
        if not os.path.exists(src):
            make(src, n)
        runs = {
            "qshost": job + ["--jobs", "1", "--output", out(f"qshost-{n}.pdf"), src],
            "PyMuPDF": pymupdf(src, out(f"pymupdf-{n}.pdf"), n),
        }
        if n == max(sizes):
            runs["qshost rewrite"] = [qshost, "rewrite", src, out(f"rewrite-{n}.pdf")]
            runs["mutool clean -s -z"] = ["mutool", "clean", "-s", "-z", src,
                                          out(f"mutool-{n}.pdf")]
        for _ in range(max(1, a.repeat)):
            for name, args in runs.items():
                seconds, kb = measure(args, env)
                best = results.get((n, name), (float("inf"), float("inf")))
                results[(n, name)] = (min(best[0], seconds), min(best[1], kb))
        for name in ("qshost", "PyMuPDF"):
            left = leftovers(out(f"{'qshost' if name == 'qshost' else 'pymupdf'}-{n}.pdf"), n)
            if left:
                sys.exit(f"{name} left {len(left)} items on {n} pages, e.g. {left[:3]}")
    outputs = {"qshost": "qshost-{}.pdf", "PyMuPDF": "pymupdf-{}.pdf",
               "qshost rewrite": "rewrite-{}.pdf", "mutool clean -s -z": "mutool-{}.pdf"}
    print(f"{'pages':>6} {'run':20s} {'wall s':>9} {'peak MB':>9} {'output MB':>10}")
    for (n, name), (seconds, kb) in results.items():
        size = os.path.getsize(out(outputs[name].format(n))) / 1e6
        print(f"{n:6d} {name:20s} {seconds:9.3f} {kb / 1024:9.1f} {size:10.2f}")
    met = True

    def check(label, value, limit):
        nonlocal met
        ok = value <= limit
        met = met and ok
        print(f"{label}: {value:.2f}x (target <= {limit:.1f}x, {'met' if ok else 'MISSED'})")

    for n in sizes:
        q, p = results[(n, "qshost")], results[(n, "PyMuPDF")]
        print(f"{n} pages, qshost / PyMuPDF: time {q[0] / p[0]:.2f}x, memory {q[1] / p[1]:.2f}x")
    small, large = min(sizes), max(sizes)
    check(f"qshost time / PyMuPDF's, {small} pages", results[(small, "qshost")][0] /
          results[(small, "PyMuPDF")][0], 1.0)
    for n in sizes[1:]:
        check(f"qshost time / PyMuPDF's, {n} pages", results[(n, "qshost")][0] /
              results[(n, "PyMuPDF")][0], 1.0)
    check(f"qshost peak memory, {large} pages / {small} pages",
          results[(large, "qshost")][1] / results[(small, "qshost")][1], 1.5)
    check(f"qshost peak memory / PyMuPDF's, {large} pages",
          results[(large, "qshost")][1] / results[(large, "PyMuPDF")][1], 1.0)
    check(f"qshost rewrite time / mutool clean -s -z, {large} pages",
          results[(large, "qshost rewrite")][0] / results[(large, "mutool clean -s -z")][0], 1.0)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
