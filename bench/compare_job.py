#!/usr/bin/python3
"""The main job beside qpdf and PyMuPDF, in one run:

  /usr/bin/python3 bench/compare_job.py [--repeat 5] [--work DIR] [--qshost build/bin/qshost]
                                        [--before OLD/bin/qshost] [--no-folder]

Two documents, made with reportlab into --work and kept there:
  job-200.pdf     200 Letter pages of running text, each with 16 matches of the built-in
                  patterns: social security, phone and account numbers, e-mail addresses,
                  dates.
  images-200.pdf  200 Letter pages of running text with 12 phone numbers, social security
                  numbers and e-mail addresses a page, a photograph (JPEG) and a logo
                  (Flate) on each page, none alike.
On each:
  qshost job      Mark Up Text Patterns + Redact Document, saved whole
  qshost markup   Mark Up Text Patterns alone (marks only)
  qshost redact   Redact Document of the marked-up file
  qpdf copy       qpdf IN OUT (reference)
  PyMuPDF         search the same texts on every page, add redact annotations, apply, save
and, unless --no-folder, a folder of 40 copies of job-200.pdf with `--jobs 1` and the default.
With --before, every qshost run is also made with that build, in turn with the other.

Every run is under /usr/bin/time -v (its peak resident memory and processor time); the script
takes the wall time itself. The runs are interleaved: each round runs every command once,
--repeat rounds, PyMuPDF right before each document's qshost jobs; then the 40 files' runs,
interleaved among themselves. Prints the best and the median wall time, the median processor
time (user and system) and the median peak memory of each, then the job's ratio to PyMuPDF's
time: the median of the rounds' ratios (each round's job against the PyMuPDF run just before
it, which met the same load), the ratio of the medians and that of the bests. Target: the job
on images-200.pdf at most 0.5 times PyMuPDF's time (the median of the rounds' ratios); with
--before, also its peak memory no higher than the before build's. "met" or "MISSED" for
each; exits 0 when every target is met, 1 otherwise.
"""
import argparse
import io
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas

ITEMS = ["219-09-{:04d}", "(415) 555-{:04d}", "jo{}.doe@example.org", "03/14/20{:02d}",
         "4821 7730 {:04d}", "312-555-{:04d}", "amy{}@mail.example.com", "2021-11-{:02d}"]
PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates",
            "m_bMarkupAccountNumbers12digits"]
FILLER = "the committee reviewed the claim and wrote to the office about the matter"

# images-200.pdf: phone numbers, social security numbers and e-mail addresses only.
IMAGE_DOC_ITEMS = ["(212) 555-{:04d}", "538-21-{:04d}", "r.{}.okafor@example.net",
                   "646-555-{:04d}", "m{}.lindqvist@mail.example.com", "+1 718 555 {:04d}"]
IMAGE_DOC_PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails"]
IMAGE_DOC_FILLER = ("The tenant asked the agency to confirm the dates of the inspection and "
                    "to send the signed copy of the lease to the address on file before the")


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


def image_page_items(page):
    return [IMAGE_DOC_ITEMS[i % len(IMAGE_DOC_ITEMS)].format((page * 12 + i) % 9000 + 1000)
            for i in range(12)]


def photo(rng, width, height):
    """A JPEG of smooth colour fields and noise, as a scanned photograph compresses."""
    from PIL import Image, ImageDraw, ImageFilter
    image = Image.new("RGB", (width, height), tuple(rng.randrange(256) for _ in range(3)))
    draw = ImageDraw.Draw(image)
    for _ in range(24):
        x, y = rng.randrange(width), rng.randrange(height)
        r = rng.randrange(10, width // 3)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=tuple(rng.randrange(256) for _ in range(3)))
    image = image.filter(ImageFilter.GaussianBlur(3))
    noise = Image.effect_noise((width, height), 24).convert("RGB")
    image = Image.blend(image, noise, 0.15)
    out = io.BytesIO()
    image.save(out, "JPEG", quality=80)
    out.seek(0)
    return ImageReader(out)


def logo(rng, size):
    """A flat-coloured mark with hard edges (Flate-compressed by reportlab)."""
    from PIL import Image, ImageDraw
    image = Image.new("RGB", (size, size), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    colour = tuple(rng.randrange(200) for _ in range(3))
    draw.rectangle((4, 4, size - 5, size - 5), outline=colour, width=6)
    draw.polygon([(size // 2, 12), (size - 14, size - 14), (14, size - 14)], fill=colour)
    return ImageReader(image)


def make_with_images(path, pages=200):
    """images-200.pdf: per page a heading, 40 lines of text (12 with a value), a logo at the top
    right and a photograph between the two halves of the text, each page's images its own."""
    rng = random.Random(83)
    c = canvas.Canvas(path, pagesize=(612, 792), invariant=1, pageCompression=1)
    for page in range(pages):
        c.drawImage(logo(rng, 96), 492, 712, 48, 48)
        c.setFont("Helvetica-Bold", 13)
        c.drawString(72, 736, f"Case file {page + 1}: correspondence and contacts")
        items = image_page_items(page)
        y = 712
        for line in range(40):
            if line == 20:
                c.drawImage(photo(rng, 320, 200), 72, y - 160, 240, 150)
                c.setFont("Helvetica-Oblique", 8)
                c.drawString(324, y - 90, f"Figure {page + 1}: site photograph")
                y -= 172
            c.setFont("Times-Roman" if line % 2 else "Helvetica", 9.5)
            text = IMAGE_DOC_FILLER[:94]
            if line % 10 in (1, 4, 7):
                k = (line // 10) * 3 + (line % 10) // 3
                text = f"{IMAGE_DOC_FILLER[:38]} {items[k]} {IMAGE_DOC_FILLER[38:70]}"
            c.drawString(72, y, text)
            y -= 12.5
        c.drawString(300, 30, str(page + 1))
        c.showPage()
    c.save()


def measured(args, env, work):
    """Runs args under /usr/bin/time -v: (wall seconds, peak resident MB, processor seconds)."""
    report = os.path.join(work, "time.txt")
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v", "-o", report] + args, env=env,
                            capture_output=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(args)}\n{result.stdout.decode()}{result.stderr.decode()}")
    peak = cpu = 0.0
    with open(report) as f:
        for line in f:
            if "Maximum resident set size" in line:
                peak = int(line.split(":")[1]) / 1024.0
            elif "User time (seconds)" in line or "System time (seconds)" in line:
                cpu += float(line.split(":")[1])
    return elapsed, peak, cpu


def pymupdf(src, dst, items):
    # Debian's PyMuPDF loses the Python side of its objects when a page or annotation it made
    # is freed while the document is open ("no attribute 'thisown'"): every one stays referenced.
    code = f"""
import fitz
doc = fitz.open({src!r})
items = {items!r}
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
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--work", default="/tmp/qs-bench-job")
    parser.add_argument("--qshost", default="build/bin/qshost")
    parser.add_argument("--before", help="another build's qshost, run in turn with --qshost")
    parser.add_argument("--no-folder", action="store_true", help="leave out the 40 files")
    a = parser.parse_args()
    builds = {"": os.path.abspath(a.qshost)}
    if a.before:
        builds = {"before ": os.path.abspath(a.before), "after ": os.path.abspath(a.qshost)}
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    out = lambda name: os.path.join(a.work, name)
    docs = {
        "job-200.pdf": (make, PATTERNS, [page_items(p) for p in range(200)]),
        "images-200.pdf": (make_with_images, IMAGE_DOC_PATTERNS,
                           [image_page_items(p) for p in range(200)]),
    }
    env = dict(os.environ, XDG_DATA_HOME=out("data"), XDG_CONFIG_HOME=out("config"))
    runs = {}
    for doc, (maker, patterns, items) in docs.items():
        src = out(doc)
        maker(src)
        stem = doc[:-4]
        switches = sum((["--set", f"PatternMatchingSettings/{k}=true"] for k in patterns), [])
        # PyMuPDF first, then each build's job: the runs compared follow one another.
        runs[f"{doc}: PyMuPDF search + redact"] = pymupdf(src, out(f"{stem}-pymupdf.pdf"), items)
        for label, qshost in builds.items():
            tag = label.strip() or "qshost"
            runs[f"{doc}: {label}qshost job"] = [
                qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns", "--command",
                "Redact Document", *switches, "--output", out(f"{stem}-{tag}-job.pdf"), src]
        for label, qshost in builds.items():
            tag = label.strip() or "qshost"
            markup = [qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns",
                      *switches]
            marked = out(f"{stem}-{tag}-marked.pdf")
            subprocess.run(markup + ["--output", marked, src], env=env, check=True,
                           capture_output=True)
            runs[f"{doc}: {label}qshost markup"] = markup + [
                "--output", out(f"{stem}-{tag}-markup.pdf"), src]
            runs[f"{doc}: {label}qshost redact"] = [
                qshost, "batch", "--overwrite", "--command", "Redact Document", "--output",
                out(f"{stem}-{tag}-redact.pdf"), marked]
        runs[f"{doc}: qpdf copy"] = ["qpdf", src, out(f"{stem}-copy.pdf")]
    # The 40 files run apart, after the documents' rounds (interleaved among themselves): at
    # the default --jobs they take every processor.
    folder_runs = {}
    if not a.no_folder:
        folder = out("folder")
        os.makedirs(folder)
        for i in range(40):
            shutil.copy(out("job-200.pdf"), os.path.join(folder, f"doc{i:02d}.pdf"))
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        switches = sum((["--set", f"PatternMatchingSettings/{k}=true"] for k in PATTERNS), [])
        for label, qshost in builds.items():
            tag = label.strip() or "qshost"
            job = [qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns",
                   "--command", "Redact Document", *switches]
            folder_runs[f"40 files: {label}qshost job, --jobs 1"] = job + [
                "--jobs", "1", "--output-folder", out(f"{tag}-out1")] + files
            folder_runs[f"40 files: {label}qshost job, --jobs default ({os.cpu_count()})"] = job + [
                "--output-folder", out(f"{tag}-outN")] + files
    times = {name: [] for name in [*runs, *folder_runs]}
    peaks = {name: [] for name in times}
    cpus = {name: [] for name in times}
    for group in (runs, folder_runs):
        for _ in range(a.repeat):
            for name, args in group.items():
                for label in builds:
                    tag = label.strip() or "qshost"
                    for d in (f"{tag}-out1", f"{tag}-outN"):
                        shutil.rmtree(out(d), ignore_errors=True)
                seconds, peak, cpu = measured(args, env, a.work)
                times[name].append(seconds)
                peaks[name].append(peak)
                cpus[name].append(cpu)
    runs.update(folder_runs)
    print(f"load average at the end: {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} "
          f"{os.getloadavg()[2]:.1f} on {os.cpu_count()} processors; {a.repeat} rounds")
    print(f"{'run':60s} {'best':>9s} {'median':>9s} {'cpu (median)':>13s} "
          f"{'peak (median)':>14s}")
    for name in runs:
        print(f"{name:60s} {min(times[name]):8.3f}s {statistics.median(times[name]):8.3f}s "
              f"{statistics.median(cpus[name]):12.3f}s {statistics.median(peaks[name]):10.1f} MB")
    met = True
    for doc in docs:
        mu = f"{doc}: PyMuPDF search + redact"
        q = statistics.median(times[f"{doc}: qpdf copy"])
        for label in builds:
            job = f"{doc}: {label}qshost job"
            # Each round's job against the PyMuPDF run just before it (the machine's load
            # alike for both), the median of the rounds; then the medians' and the bests' ratios.
            ratio = statistics.median(j / m for j, m in zip(times[job], times[mu]))
            medians = statistics.median(times[job]) / statistics.median(times[mu])
            best = min(times[job]) / min(times[mu])
            verdict = ""
            if doc == "images-200.pdf" and (not a.before or label == "after "):
                verdict = "met" if ratio <= 0.5 else "MISSED"
                met = met and ratio <= 0.5
            print(f"{doc}: {label}job / PyMuPDF: {ratio:.2f}x (median of the rounds), "
                  f"{medians:.2f}x of the medians, {best:.2f}x of the bests (target 0.5x) "
                  f"{verdict}; job / qpdf copy: {statistics.median(times[job]) / q:.1f}x")
        if a.before:
            before = statistics.median(peaks[f"{doc}: before qshost job"])
            after = statistics.median(peaks[f"{doc}: after qshost job"])
            verdict = "met" if after <= before * 1.02 else "MISSED"
            met = met and after <= before * 1.02
            print(f"{doc}: job's peak memory {before:.1f} MB before, {after:.1f} MB after "
                  f"(target: no higher; 2% for noise) {verdict}")
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
