#!/usr/bin/python3
"""The main job beside qpdf and PyMuPDF, in one run:

  /usr/bin/python3 bench/compare_job.py [--repeat 3] [--work DIR] [--qshost build/bin/qshost]

On `job-200.pdf` (reportlab: 200 Letter pages of running text, each with 16 matches of the
built-in patterns: social security, phone and account numbers, e-mail addresses, dates):
  qshost job      Mark Up Text Patterns + Redact Document, saved whole
  qshost markup   Mark Up Text Patterns alone (marks only)
  qshost redact   Redact Document of the marked-up file (16 marks a page)
  qpdf copy       qpdf IN OUT (reference)
  PyMuPDF         search the same 16 texts on every page, add redact annotations, apply, save
and a folder of 40 copies with `--jobs 1` and the default. Prints the best wall time of each.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

from reportlab.pdfgen import canvas

ITEMS = ["219-09-{:04d}", "(415) 555-{:04d}", "jo{}.doe@example.org", "03/14/20{:02d}",
         "4821 7730 {:04d}", "312-555-{:04d}", "amy{}@mail.example.com", "2021-11-{:02d}"]
PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates",
            "m_bMarkupAccountNumbers12digits"]
FILLER = "the committee reviewed the claim and wrote to the office about the matter"


def page_items(page):
    out = []
    for i in range(16):
        form = ITEMS[i % len(ITEMS)]
        # Four digits on every page (a fifth would make a text no pattern finds).
        n = (page * 16 + i) % 28 + 1 if "{:02d}" in form else (page * 16 + i) % 9000 + 1000
        out.append(form.format(n))
    return out


def make(path, pages=200):
    c = canvas.Canvas(path, pagesize=(612, 792), invariant=1)
    for page in range(pages):
        c.setFont("Helvetica", 10)
        y = 740
        items = page_items(page)
        for line in range(48):
            text = FILLER
            if line % 3 == 0:
                text = f"{FILLER[:40]} {items[line // 3]} {FILLER[40:60]}"
            c.drawString(72, y, text)
            y -= 14
        c.showPage()
    c.save()


def timed(args, env=None):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, capture_output=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(args)}\n{result.stdout.decode()}{result.stderr.decode()}")
    return elapsed


def pymupdf(src, dst):
    # Debian's PyMuPDF loses the Python side of its objects when a page or annotation it made
    # is freed while the document is open ("no attribute 'thisown'"): every one stays referenced.
    code = f"""
import fitz
doc = fitz.open({src!r})
items = {[page_items(p) for p in range(200)]!r}
kept = []
for number, texts in enumerate(items):
    page = doc[number]
    rects = [r for text in texts for r in page.search_for(text)]
    kept.append((page, [page.add_redact_annot(r) for r in rects]))
    page._apply_redactions()
doc.save({dst!r}, garbage=1, deflate=True)
"""
    return ["/usr/bin/python3", "-c", code]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--work", default="/tmp/qs-bench-job")
    parser.add_argument("--qshost", default="build/bin/qshost")
    a = parser.parse_args()
    qshost = os.path.abspath(a.qshost)
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    src = os.path.join(a.work, "job-200.pdf")
    make(src)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(a.work, "data"),
               XDG_CONFIG_HOME=os.path.join(a.work, "config"))
    switches = sum((["--set", f"PatternMatchingSettings/{k}=true"] for k in PATTERNS), [])
    out = lambda name: os.path.join(a.work, name)
    markup = [qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns", *switches]
    subprocess.run(markup + ["--output", out("marked.pdf"), src], env=env, check=True,
                   capture_output=True)
    folder = os.path.join(a.work, "folder")
    os.makedirs(folder)
    for i in range(40):
        shutil.copy(src, os.path.join(folder, f"doc{i:02d}.pdf"))
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    job = [qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns", "--command",
           "Redact Document", *switches]
    runs = {
        "qshost job (200 pages)": job + ["--output", out("job.pdf"), src],
        "qshost markup": markup + ["--output", out("markup.pdf"), src],
        "qshost redact (16 marks a page)": [qshost, "batch", "--overwrite", "--command",
                                            "Redact Document",
                                            "--output", out("redact.pdf"), out("marked.pdf")],
        "qpdf copy": ["qpdf", src, out("copy.pdf")],
        "PyMuPDF search + redact": pymupdf(src, out("pymupdf.pdf")),
        "qshost job, 40 files, --jobs 1": job + ["--jobs", "1", "--output-folder",
                                                 out("out1")] + files,
        f"qshost job, 40 files, --jobs default ({os.cpu_count()})":
            job + ["--output-folder", out("outN")] + files,
    }
    best = {name: float("inf") for name in runs}
    for _ in range(a.repeat):
        for name, args in runs.items():
            for d in ("out1", "outN"):
                shutil.rmtree(out(d), ignore_errors=True)
            best[name] = min(best[name], timed(args, env))
    for name, seconds in best.items():
        print(f"{name:45s} {seconds:8.3f} s")
    q = best["qpdf copy"]
    print(f"job / qpdf copy: {best['qshost job (200 pages)'] / q:.1f}x; "
          f"job / PyMuPDF: {best['qshost job (200 pages)'] / best['PyMuPDF search + redact']:.2f}x")


if __name__ == "__main__":
    main()
