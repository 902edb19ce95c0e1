#!/usr/bin/python3
"""The window during a redaction of many marks, beside `qshost batch` on the same job:

  /usr/bin/python3 bench/compare_view.py [--pages 3000] [--work DIR] [--copy] [--every 1.0]
                                         [--qshost build/bin/qshost] [--qsview build/bin/qsview]

It makes `pages-N.pdf` (compare_job.py's document: N Letter pages, 10 items a page that the
patterns for social security numbers, phone numbers and e-mail addresses find, so 30,000
marks at 3,000 pages) and a settings file with those three patterns, then runs, each under
/usr/bin/time -v (wall time taken here, peak resident memory):

  batch   qshost batch --settings SETTINGS --command "Mark Up Text Patterns"
          --command "Redact Document" --jobs 1
  qsview  the same job in the window, under scripts/with-display.sh, by a --run script
          (Mark Up Text Patterns, answered OK; Redact Document, answered OK; save)
  cancel  the same again, with Cancel clicked (xdotool) half way through the redaction
  panel   Mark Up All Text on the first --panel-pages pages' document, with the marks panel
          closed and open (--panel-runs each, alternately): the time from the pass's strip
          to the window's next step, and until the panel lists the text under every mark

While qsview redacts, every --every seconds it takes a picture of the screen and checks
that the window is drawn (not blank) and that the progress strip moved since the last one;
and it makes the window wider (xdotool windowsize) and waits for the window to paint the new
strip's right end, which only the window's own main loop does: the time until it shows is
how long the window takes to answer. The pictures are kept in DIR/shots.

The settings redact in place, as batch does (--copy: into a copy, the product's default,
which holds the marked document and its copy at once). Targets: qsview's peak memory at
most 1.5 times batch's; every picture drawn with the strip moved; every resize answered
within a second; Cancel answered within a second, with nothing written and the document's
file as it was; the strip naming the steps after the pages (the images other pages share,
the clean-up, the search for copies of the removed texts, the log); the pass with the panel
open taking at most 1.2 times its time with the panel closed (best of the runs). Exit status
0 when every target is met, 1 when one is missed.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

from compare_job import make  # the job document, of any length

HERE = os.path.dirname(os.path.abspath(__file__))
PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails"]


def settings_text(copy):
    # The code each mark gets: the pattern dialog's own, which qsview's run answers OK to.
    switches = "".join(f'    "{key}" = bool true\n' for key in PATTERNS)
    switches += '    "ExemptionCode" = text "?"\n'
    return ('QSCAB 1\n"LastSettings" = cab {\n'
            f'  "CreateNewDocument" = bool {"true" if copy else "false"}\n'
            f'  "PatternMatchingSettings" = cab {{\n{switches}  }}\n}}\nEND\n')


def peak_kb(path):
    with open(path) as f:
        return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read()).group(1))


def fresh_user(work, name, settings):
    """An empty configuration and data folder with the job's last-used settings."""
    root = os.path.join(work, name)
    shutil.rmtree(root, ignore_errors=True)
    folder = os.path.join(root, "data", "Korvane", "Quillshade")
    os.makedirs(folder)
    os.makedirs(os.path.join(root, "config"))
    os.makedirs(os.path.join(root, "tmp"))
    shutil.copy(settings, os.path.join(folder, "Quillshade.cfs"))
    return dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
                XDG_CONFIG_HOME=os.path.join(root, "config"), TMPDIR=os.path.join(root, "tmp"))


def run_batch(a, src, settings):
    env = fresh_user(a.work, "batch-user", settings)
    out = os.path.join(a.work, "batch.pdf")
    timing = os.path.join(a.work, "batch.time")
    start = time.perf_counter()
    result = subprocess.run(
        ["/usr/bin/time", "-v", "-o", timing, os.path.abspath(a.qshost), "batch", "--settings",
         settings, "--command", "Mark Up Text Patterns", "--command", "Redact Document",
         "--jobs", "1", "--overwrite", "--output", out, src], env=env, capture_output=True,
        text=True)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"batch failed ({result.returncode}):\n{result.stdout[-2000:]}"
                 f"{result.stderr[-2000:]}")
    marks = re.search(r"marks added (\d+)", result.stdout + result.stderr)
    return seconds, peak_kb(timing), int(marks.group(1)) if marks else -1


# ---- Inside the private display ------------------------------------------------------------

class Viewer:
    """qsview running a script, its output lines read as they come, with their times."""

    JOB = ("answer OK\nitem KRVN:QuillshadeHighlightPattern\n"
           "answer OK\nitem KRVN:QuillshadeExecute\nsave\n")

    def __init__(self, a, src, settings, name, out, steps=JOB):
        self.env = fresh_user(a.work, name + "-user", settings)
        script = os.path.join(a.work, name + ".txt")
        with open(script, "w") as f:
            f.write(steps)
        self.timing = os.path.join(a.work, name + ".time")
        self.lines = []
        self.lock = threading.Lock()
        self.start = time.perf_counter()
        self.process = subprocess.Popen(
            ["/usr/bin/time", "-v", "-o", self.timing, os.path.abspath(a.qsview), src, "--run",
             script, "--save", out], env=self.env, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append((time.perf_counter(), line.rstrip("\n")))

    def find(self, pattern, after=0.0):
        with self.lock:
            for when, line in self.lines:
                if when >= after and re.search(pattern, line):
                    return when, line
        return None

    def wait_for(self, pattern, timeout=600):
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            found = self.find(pattern)
            if found:
                return found
            if self.process.poll() is not None:
                self.reader.join(5)
                return self.find(pattern)
            time.sleep(0.02)
        return None

    def finish(self):
        status = self.process.wait()
        self.reader.join(5)
        return status, time.perf_counter() - self.start, peak_kb(self.timing)

    def output(self):
        with self.lock:
            return "\n".join(line for _, line in self.lines)


def grab():
    from PIL import ImageGrab
    return ImageGrab.grab(xdisplay=os.environ["DISPLAY"])


def window_id():
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Quillshade"],
                         capture_output=True, text=True).stdout.split()
    return ids[-1] if ids else None


def window_geometry(wid):
    text = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                          text=True).stdout
    values = dict(line.split("=", 1) for line in text.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def strip_box(geometry, cancel_y):
    """The progress strip's row of the window: its text, bar and Cancel, 16 pixels high."""
    x, y, width, _ = geometry
    return (x, y + cancel_y - 8, x + width, y + cancel_y + 8)


def painted(image, box):
    """The box holds more than the root window's black: something drew it."""
    crop = image.crop(box).convert("L")
    return sum(crop.histogram()[8:]) > 0.9 * crop.width * crop.height


def blank(image, box):
    colours = image.crop(box).getcolors(1 << 16)
    return colours is not None and len(colours) < 4


def watch_redaction(a, viewer, shots, cancel_y, duration):
    """Pictures and resize answers while the redaction runs, for about `duration` seconds
    (until it ends when None)."""
    wid = window_id()
    if wid is None:
        return {"error": "no qsview window found"}
    base = window_geometry(wid)
    results = {"shots": 0, "drawn": 0, "moved": 0, "answers": [], "unanswered": 0}
    last = None
    wide = False
    began = time.perf_counter()
    while viewer.process.poll() is None:
        if duration is not None and time.perf_counter() - began > duration:
            break
        time.sleep(a.every)
        if viewer.process.poll() is not None or viewer.find(r"^Alert: Processing time", began):
            break
        geometry = window_geometry(wid)
        image = grab()
        results["shots"] += 1
        image.save(os.path.join(shots, f"redacting-{results['shots']:03d}.png"))
        x, y, width, height = geometry
        window = (x, y, x + width, y + height)
        strip = strip_box(geometry, cancel_y)
        if not blank(image, window) and painted(image, window):
            results["drawn"] += 1
        crop = image.crop(strip).tobytes()
        if last is not None and crop != last:
            results["moved"] += 1
        last = crop
        # Wider or back: the window's own loop paints the strip's new right end.
        wide = not wide
        new_width = base[2] + (160 if wide else 0)
        asked = time.perf_counter()
        subprocess.run(["xdotool", "windowsize", wid, str(new_width), str(base[3])])
        end_box = (x + new_width - 60, y + cancel_y - 4, x + new_width - 8, y + cancel_y + 4)
        answered = None
        while time.perf_counter() - asked < 3.0 and viewer.process.poll() is None:
            image = grab()
            if painted(image, end_box) and (not wide or image.crop(strip_box(
                    (x, y, new_width, base[3]), cancel_y)).tobytes() != last):
                answered = time.perf_counter() - asked
                break
            time.sleep(0.02)
        if answered is None:
            if viewer.process.poll() is None:
                results["unanswered"] += 1
        else:
            results["answers"].append(answered)
        last = grab().crop(strip_box(window_geometry(wid), cancel_y)).tobytes()
    return results


def inside(a):
    src = os.path.abspath(a.source)
    settings = os.path.abspath(a.settings)
    shots = os.path.join(a.work, "shots")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    report = {}

    # The whole job, watched.
    out = os.path.join(a.work, "qsview.pdf")
    viewer = Viewer(a, src, settings, "qsview", out)
    found = viewer.wait_for(r"^Progress: Cancel at \d+ \d+: Redacting")
    watch = {"error": "the redaction showed no progress strip"}
    redaction_began = None
    if found:
        redaction_began = found[0]
        cancel_y = int(re.match(r"Progress: Cancel at \d+ (\d+)", found[1]).group(1))
        watch = watch_redaction(a, viewer, shots, cancel_y, None)
    status, seconds, kb = viewer.finish()
    ended = viewer.find(r"^Alert: Processing time", redaction_began or 0.0)
    redacting = ended[0] - redaction_began if ended and redaction_began else None
    # The steps after the pages, as the strip showed them, and how long they took.
    steps = [line[len("Progress step: "):] for _, line in viewer.lines
             if line.startswith("Progress step: Redacting: ") and
             not re.match(r"Progress step: Redacting: \d", line)]
    after = viewer.find(r"^Progress step: Redacting: [a-z]", redaction_began or 0.0)
    report["qsview"] = {"status": status, "seconds": seconds, "kb": kb, "watch": watch,
                        "redacting": redacting, "saved": os.path.exists(out), "steps": steps,
                        "after": ended[0] - after[0] if ended and after else None,
                        "output": viewer.output()[-3000:] if status != 0 else ""}

    # Again, with Cancel clicked half way through the redaction.
    before = open(src, "rb").read()
    out = os.path.join(a.work, "cancelled.pdf")
    if os.path.exists(out):
        os.remove(out)
    viewer = Viewer(a, src, settings, "cancel", out)
    found = viewer.wait_for(r"^Progress: Cancel at \d+ \d+: Redacting")
    cancel = {"error": "the redaction showed no progress strip"}
    if found:
        x, y = map(int, re.match(r"Progress: Cancel at (\d+) (\d+)", found[1]).groups())
        time.sleep((redacting or 4.0) / 2)
        grab().save(os.path.join(shots, "cancel-before.png"))
        clicked = time.perf_counter()
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        stopped = viewer.wait_for(r"stopped before it finished", timeout=120)
        cancel = {"answer": stopped[0] - clicked if stopped else None}
    status, seconds, kb = viewer.finish()
    cancel.update({"status": status, "kb": kb, "saved": os.path.exists(out),
                   "unchanged": open(src, "rb").read() == before,
                   "temporary": os.listdir(viewer.env["TMPDIR"])})
    report["cancel"] = cancel

    # Mark Up All Text with the marks panel closed and open.
    panel_src = os.path.abspath(a.panel_source)
    runs = {False: [], True: []}
    for run in range(a.panel_runs):
        for shown in (False, True):
            steps = (("item ShowHideAnnotManager\n" if shown else "") +
                     "answer OK\nitem KRVN:QuillshadeMarkupAllText\npagebox\nmarks\npagebox\n")
            name = f"panel-{'open' if shown else 'closed'}-{run}"
            viewer = Viewer(a, panel_src, settings, name, os.path.join(a.work, name + ".pdf"),
                            steps)
            status, _, _ = viewer.finish()
            # The strip's first text (a qsview that names no steps: where it says Cancel is).
            began = viewer.find(r"^Progress( step|: Cancel at \d+ \d+): Marking up all text")
            answered = viewer.find(r"^Page box:")
            listed = viewer.find(r"^Page box:", answered[0] + 1e-9) if answered else None
            marks = len(re.findall(r"^Marks panel: ", viewer.output(), re.M))
            if status != 0 or not began or not answered:
                runs[shown].append({"error": f"exit {status}, strip {bool(began)}, answered "
                                             f"{bool(answered)}:\n" + viewer.output()[-2000:]})
                continue
            runs[shown].append({"pass": answered[0] - began[0], "marks": marks,
                                "texts": (listed[0] - began[0]) if listed else None})
    report["panel"] = runs
    with open(a.report, "w") as f:
        json.dump(report, f)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pages", type=int, default=3000)
    parser.add_argument("--work", default="/tmp/qs-bench-view")
    parser.add_argument("--copy", action="store_true", help="redact into a copy (the default "
                        "of the product's settings)")
    parser.add_argument("--every", type=float, default=1.0, help="seconds between pictures")
    parser.add_argument("--panel-pages", type=int, default=236,
                        help="pages of the document the marks panel's runs mark up")
    parser.add_argument("--panel-runs", type=int, default=5)
    parser.add_argument("--panel-source", help=argparse.SUPPRESS)
    parser.add_argument("--qshost", default="build/bin/qshost")
    parser.add_argument("--qsview", default="build/bin/qsview")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--source", help=argparse.SUPPRESS)
    parser.add_argument("--settings", help=argparse.SUPPRESS)
    parser.add_argument("--report", help=argparse.SUPPRESS)
    a = parser.parse_args()
    a.work = os.path.abspath(a.work)
    if a.inside:
        return inside(a)
    os.makedirs(a.work, exist_ok=True)
    src = os.path.join(a.work, f"pages-{a.pages}.pdf")
    if not os.path.exists(src):
        make(src, a.pages)
    panel_src = os.path.join(a.work, f"pages-{a.panel_pages}.pdf")
    if not os.path.exists(panel_src):
        make(panel_src, a.panel_pages)
    settings = os.path.join(a.work, "copy.cfs" if a.copy else "in-place.cfs")
    with open(settings, "w") as f:
        f.write(settings_text(a.copy))

    batch_seconds, batch_kb, marks = run_batch(a, src, settings)
    report_path = os.path.join(a.work, "view-report.txt")
    if os.path.exists(report_path):
        os.remove(report_path)
    subprocess.run([os.path.join(HERE, "..", "scripts", "with-display.sh"), sys.executable,
                    os.path.abspath(__file__), "--inside", "--work", a.work, "--every",
                    str(a.every), "--qsview", a.qsview, "--source", src, "--settings",
                    settings, "--report", report_path, "--panel-source", panel_src,
                    "--panel-runs", str(a.panel_runs)], check=False)
    if not os.path.exists(report_path):
        sys.exit("the run under the display gave no report")
    with open(report_path) as f:
        report = json.load(f)
    view, cancel = report["qsview"], report["cancel"]
    watch = view["watch"]

    print(f"{a.pages} pages, {marks} marks, redaction {'into a copy' if a.copy else 'in place'}")
    print(f"{'run':8s} {'wall s':>8s} {'peak MB':>9s}")
    print(f"{'batch':8s} {batch_seconds:8.2f} {batch_kb / 1024:9.1f}")
    print(f"{'qsview':8s} {view['seconds']:8.2f} {view['kb'] / 1024:9.1f}"
          f"  (redaction {view['redacting'] or 0:.1f} s, exit {view['status']})")
    if view["status"] != 0:
        print(view["output"])
    met = view["status"] == 0 and view["saved"]

    def check(label, ok, text):
        nonlocal met
        met = met and ok
        print(f"{label}: {text} ({'met' if ok else 'MISSED'})")

    check("qsview peak / batch peak", view["kb"] <= 1.5 * batch_kb,
          f"{view['kb'] / batch_kb:.2f}x, target <= 1.5x")
    if "error" in watch:
        check("window during the redaction", False, watch["error"])
    else:
        answers = watch["answers"]
        check("pictures drawn", watch["shots"] > 0 and watch["drawn"] == watch["shots"],
              f"{watch['drawn']} of {watch['shots']}")
        check("strip moved between pictures", watch["moved"] >= max(0, watch["shots"] - 1),
              f"{watch['moved']} of {max(0, watch['shots'] - 1)}")
        slowest = max(answers) if answers else float("inf")
        check("resizes answered", watch["unanswered"] == 0 and slowest <= 1.0,
              f"{len(answers)} answered, slowest {slowest:.2f} s, {watch['unanswered']} not "
              "within 3 s")
    if "error" in cancel:
        check("cancel", False, cancel["error"])
    else:
        answer = cancel["answer"]
        check("cancel answered", answer is not None and answer <= 1.0,
              "never" if answer is None else f"{answer:.2f} s")
        check("cancel wrote nothing", cancel["status"] == 1 and not cancel["saved"] and
              cancel["unchanged"] and not cancel["temporary"],
              f"exit {cancel['status']}, saved {cancel['saved']}, input unchanged "
              f"{cancel['unchanged']}, temporary files {cancel['temporary']}")
    steps = view["steps"]
    check("steps after the pages shown", len(steps) >= 3,
          "; ".join(steps) + (f" ({view['after']:.2f} s)" if view["after"] is not None else ""))
    panel = report["panel"]
    good = {shown: [r for r in panel[key] if "error" not in r]
            for shown, key in ((False, "false"), (True, "true"))}
    if not good[False] or not good[True]:
        failed = [r["error"] for r in panel["false"] + panel["true"] if "error" in r]
        check("marks panel", False, "a run failed:\n" + (failed[0] if failed else ""))
    else:
        closed = min(r["pass"] for r in good[False])
        shown = min(r["pass"] for r in good[True])
        texts = min(r["texts"] for r in good[True] if r["texts"] is not None)
        print(f"Mark Up All Text ({a.panel_pages} pages, {good[True][0]['marks']} marks): "
              f"panel closed {closed:.2f} s, open {shown:.2f} s, every mark's text listed "
              f"after {texts:.2f} s (best of {a.panel_runs})")
        check("pass with the panel open / closed", shown <= 1.2 * closed,
              f"{shown / closed:.2f}x, target <= 1.2x")
    print(f"pictures: {os.path.join(a.work, 'shots')}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
