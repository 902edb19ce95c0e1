#!/usr/bin/python3
"""The host on hostile documents beside MuPDF and poppler, in one run:

  /usr/bin/python3 bench/compare_hostile.py [--work DIR] [--timeout 120] [--memory 8G]
        [--only NAME,...] [--tools job,words,...] [--display 93]
        [--qshost build/bin/qshost] [--qsview build/bin/qsview] [--markdown FILE]

It makes the documents of make_hostile_fixtures.py in DIR/files, then runs on each, one run
at a time, each under a time-out and a limit of its address space (RLIMIT_AS), so that no run
can take the machine:

  job        qshost batch --command "Mark Up Text Patterns" --command "Redact Document"
             (the patterns of compare_job.py) --output OUT.pdf FILE
  images     qshost batch --command "Mark Up All Images" --command "Redact Document"
  words      qshost words FILE
  render     qshost render FILE --page 1 --output OUT.png (150 dots an inch)
  qsview     qsview FILE --run SCRIPT (wait 100 ms) --screenshots DIR: the window opens the
             document and draws its first page (the picture is kept), then quits; under a
             private Xvfb on display :--display
  mutool     mutool draw -F png -r 150 -o /dev/null FILE (the yardstick)
  pdftotext  pdftotext FILE /dev/null (reference)

For each it prints the wall time, the peak resident memory (of the process and every process
it started: the largest of wait4's figure and /proc's VmHWM, read every 50 ms), how it ended
(exit status, signal, time-out) and the first line of its reason (a line of its output that
says what went wrong, else its first line on stderr). Each of the host's runs then gets its
verdict against the target:

  met        within 2x mutool's peak memory and 5x its wall time, ending of itself (exit 0,
             or a failure with its reason); or
  refused    ended of itself with a failure and a reason in under 5 s;
  MISSED     anything else: over the figures, a crash, killed by the time-out or the limit,
             or a failure without a reason.

The full output of every run is kept in DIR/logs. The exit status is 0 when every run of the
host meets the target, 1 otherwise. The machine should be quiet; the load average at the
start and the end is printed beside the figures.
"""
import argparse
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing left in the source tree
import make_hostile_fixtures  # noqa: E402

# The main job's patterns (as bench/compare_job.py runs it).
PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates",
            "m_bMarkupAccountNumbers12digits"]
HOST_TOOLS = ["job", "images", "words", "render", "qsview"]
YARDSTICKS = ["mutool", "pdftotext"]
TIME_FACTOR = 5.0
MEMORY_FACTOR = 2.0
REFUSAL_SECONDS = 5.0
# A line that says what went wrong, then one that warns.
REASONS = [re.compile(r"error|fail|refus|cannot|can't|could not|unable|too (large|wide|big|long|"
                      r"many)|larger than|limit|out of memory|bomb|stopped|not (be )?read|"
                      r"damaged|invalid|bad |abort|exceed", re.I),
           re.compile(r"warning", re.I)]


def parse_size(text):
    m = re.fullmatch(r"(\d+(?:\.\d+)?)([KMGT]?)i?B?", text.strip(), re.I)
    if not m:
        raise argparse.ArgumentTypeError(f"not a size: {text}")
    return int(float(m.group(1)) * 1024 ** " KMGT".index(m.group(2).upper() or " "))


# ---- One run, bounded and measured -----------------------------------------------------------


def descendants(pid):
    """pid and every process under it (the kernel's lists of children)."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    todo.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return found


def vm_hwm_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            m = re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M)
            return int(m.group(1)) if m else 0
    except OSError:
        return 0


def mem_available():
    with open("/proc/meminfo") as f:
        return int(re.search(r"MemAvailable:\s+(\d+) kB", f.read()).group(1)) * 1024


class Run:
    def __init__(self, status, seconds, peak_kb, timed_out, output, reason, note=""):
        self.status = status  # the exit status, or minus the signal
        self.seconds = seconds
        self.peak_kb = peak_kb
        self.timed_out = timed_out
        self.output = output
        self.reason = reason
        self.note = note

    @property
    def ended_itself(self):
        return not self.timed_out and self.status >= 0

    def how(self):
        if self.timed_out:
            return "time-out"
        if self.status < 0:
            try:
                return signal.Signals(-self.status).name
            except ValueError:
                return f"signal {-self.status}"
        return f"exit {self.status}"


def first_reason(stderr, stdout, path):
    # The file's own name says nothing ("image-bomb.pdf").
    stem = os.path.splitext(os.path.basename(path))[0]
    for pattern in REASONS:
        for text in (stderr, stdout):
            for line in text.splitlines():
                if pattern.search(re.sub(r"\S*/\S*", "", line).replace(stem, "")):
                    return line.strip()
    for line in stderr.splitlines():
        if line.strip():
            return line.strip()
    return ""


def run_bounded(args, path, log, env=None, timeout=120.0, memory=8 << 30, stdout_file=None):
    """Runs args in a session of its own, its address space limited to `memory`, killed
    (the whole session) after `timeout` seconds. Output goes to files under `log`."""
    note = ""
    need = memory + (1 << 30)
    waited = 0
    while mem_available() < need and waited < 120:
        time.sleep(5)
        waited += 5
    if mem_available() < need:
        memory = max(1 << 30, mem_available() - (1 << 30))
        note = f"limit lowered to {memory >> 20} MB: the machine had no more free"

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    out_path = stdout_file or log + ".out"
    err_path = log + ".err"
    rss_path = log + ".rss"
    if os.path.exists(rss_path):
        os.remove(rss_path)
    # /usr/bin/time reports the peak of the command alone: a process forked from this one
    # would count this interpreter's memory until its exec (the kernel keeps the larger).
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_path, *args], env=env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   preexec_fn=limit, start_new_session=True)
        peak = [0]
        done = threading.Event()

        def sample():
            while not done.is_set():
                under = descendants(process.pid)[1:]
                peak[0] = max([peak[0]] + [vm_hwm_kb(p) for p in under])
                done.wait(0.05)

        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        timed_out = False
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        seconds = time.perf_counter() - start
        done.set()
        sampler.join()
        # What the session left behind (a worker of a killed batch) goes too.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    status = process.returncode
    timed = 0
    try:
        with open(rss_path) as f:
            text = f.read()
        # time says how its command ended, then its peak.
        m = re.search(r"Command terminated by signal (\d+)", text)
        if m:
            status = -int(m.group(1))
        timed = int(text.split()[-1])
    except (OSError, ValueError, IndexError):
        pass
    peak_kb = max(peak[0], timed)
    with open(out_path, "rb") as f:
        head = f.read(64 * 1024).decode("utf-8", "replace")
        size = os.fstat(f.fileno()).st_size
        if size > 64 * 1024:
            f.seek(size - 16 * 1024)
            head += "\n" + f.read().decode("utf-8", "replace")
    if stdout_file and size > 64 << 20:
        os.remove(stdout_file)  # a huge result: its beginning and end are enough here
    with open(err_path, "rb") as f:
        stderr = f.read(1 << 20).decode("utf-8", "replace")
    messages = "" if stdout_file else head  # a result on standard output says nothing
    reason = first_reason(stderr, messages, path).replace(path, os.path.basename(path))
    return Run(status, seconds, peak_kb, timed_out, head + stderr, reason, note)


# ---- The runs --------------------------------------------------------------------------------


def host_env(work, name):
    root = os.path.join(work, "users", name)
    shutil.rmtree(root, ignore_errors=True)
    for sub in ("data", "config", "tmp"):
        os.makedirs(os.path.join(root, sub))
    return dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
                XDG_CONFIG_HOME=os.path.join(root, "config"), TMPDIR=os.path.join(root, "tmp"))


FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>{cache}</cachedir>
  <alias binding="same"><family>Helvetica</family><accept><family>Liberation Sans</family></accept></alias>
  <alias binding="same"><family>Times</family><accept><family>Liberation Serif</family></accept></alias>
  <alias binding="same"><family>Courier</family><accept><family>Liberation Mono</family></accept></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
</fontconfig>
"""


class Display:
    """A private Xvfb on a display number of our choosing (the first free from `number`)."""

    def __init__(self, work, number):
        self.root = os.path.join(work, "display")
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(os.path.join(self.root, "runtime"))
        os.chmod(os.path.join(self.root, "runtime"), 0o700)
        os.makedirs(os.path.join(self.root, "fontcache"))
        with open(os.path.join(self.root, "fonts.conf"), "w") as f:
            f.write(FONTS_CONF.format(cache=os.path.join(self.root, "fontcache")))
        self.server = None
        for n in range(number, number + 20):
            if n == 57 or os.path.exists(f"/tmp/.X{n}-lock") or \
                    os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            log = open(os.path.join(self.root, "xvfb.log"), "wb")
            server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp", "-noreset"], stdout=log, stderr=log,
                                      start_new_session=True)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}") or server.poll() is not None:
                    break
                time.sleep(0.05)
            if server.poll() is None:
                self.server, self.number = server, n
                time.sleep(0.2)
                break
        if self.server is None:
            sys.exit(f"no Xvfb could start on a display from :{number}")

    def env(self, base):
        env = dict(base, DISPLAY=f":{self.number}", GDK_BACKEND="x11", GSK_RENDERER="cairo",
                   GSETTINGS_BACKEND="memory", GTK_A11Y="none", NO_AT_BRIDGE="1",
                   XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"),
                   FONTCONFIG_FILE=os.path.join(self.root, "fonts.conf"))
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def close(self):
        if self.server is not None:
            self.server.terminate()
            self.server.wait(10)


def run_tool(a, tool, path, display):
    name = os.path.basename(path)
    stem = f"{name}.{tool}"
    log = os.path.join(a.work, "logs", stem)
    out = os.path.join(a.work, "out", stem)
    qshost = os.path.abspath(a.qshost)
    bound = dict(timeout=a.timeout, memory=a.memory)
    env = host_env(a.work, stem)
    switches = sum((["--set", f"PatternMatchingSettings/{k}=true"] for k in PATTERNS), [])
    try:
        if tool == "job":
            return run_bounded([qshost, "batch", "--overwrite", "--command", "Mark Up Text Patterns",
                                "--command", "Redact Document", *switches, "--output", out + ".pdf",
                                path],
                               path, log, env, **bound)
        if tool == "images":
            return run_bounded([qshost, "batch", "--overwrite", "--command", "Mark Up All Images",
                                "--command", "Redact Document", "--output", out + ".pdf", path],
                               path, log, env, **bound)
        if tool == "words":
            return run_bounded([qshost, "words", path], path, log, env, stdout_file=out + ".json",
                               **bound)
        if tool == "render":
            return run_bounded([qshost, "render", path, "--page", "1", "--output", out + ".png"],
                               path, log, env, **bound)
        if tool == "qsview":
            script = log + ".script"
            with open(script, "w") as f:
                f.write("wait 100\n")
            shots = os.path.join(a.work, "shots", name)
            shutil.rmtree(shots, ignore_errors=True)
            return run_bounded([os.path.abspath(a.qsview), path, "--run", script, "--size",
                                "1000x900", "--screenshots", shots], path, log, display.env(env),
                               **bound)
        if tool == "mutool":
            return run_bounded(["mutool", "draw", "-F", "png", "-r", "150", "-o", "/dev/null",
                                path], path, log, env, **bound)
        if tool == "pdftotext":
            return run_bounded(["pdftotext", path, "/dev/null"], path, log, env, **bound)
        raise ValueError(tool)
    finally:
        # Outputs may be large: only their existence mattered.
        for suffix in (".pdf", ".png"):
            if os.path.exists(out + suffix):
                os.remove(out + suffix)
        shutil.rmtree(os.path.join(a.work, "users", stem), ignore_errors=True)


def verdict(run, yardstick, plain=None):
    """(met, text) of one of the host's runs against mutool's; a miss that ended of itself
    also says how it compares with the same run on the plain page (the cost of starting)."""
    if yardstick is None:
        return None, "no yardstick"
    time_ratio = run.seconds / max(yardstick.seconds, 1e-3)
    memory_ratio = run.peak_kb / max(yardstick.peak_kb, 1)
    figures = f"{time_ratio:.1f}x time, {memory_ratio:.1f}x memory"
    if plain is not None and run is not plain and run.ended_itself:
        figures += (f"; plain page x{run.seconds / max(plain.seconds, 1e-3):.1f} time, "
                    f"x{run.peak_kb / max(plain.peak_kb, 1):.1f} memory")
    if run.ended_itself and (run.status == 0 or run.reason) and \
            time_ratio <= TIME_FACTOR and memory_ratio <= MEMORY_FACTOR:
        return True, f"met ({figures})"
    if run.ended_itself and run.status != 0 and run.reason and run.seconds < REFUSAL_SECONDS:
        return True, f"refused in {run.seconds:.1f} s"
    if run.timed_out:
        return False, f"MISSED: killed at the {run.seconds:.0f} s time-out"
    if run.status < 0:
        return False, f"MISSED: {run.how()} ({figures})"
    if run.status != 0 and not run.reason:
        return False, f"MISSED: failed without a reason ({figures})"
    return False, f"MISSED ({figures})"


def near_plain(run, plain):
    """A run that ended of itself within the factors of the same run on the plain page."""
    return plain is not None and run.ended_itself and (run.status == 0 or run.reason) and \
        run.seconds <= TIME_FACTOR * plain.seconds and \
        run.peak_kb <= MEMORY_FACTOR * plain.peak_kb


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--work", default="/tmp/qs-bench-hostile")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds a run may take")
    parser.add_argument("--memory", type=parse_size, default=parse_size("8G"),
                        help="the address space a run may take (RLIMIT_AS), e.g. 8G")
    parser.add_argument("--only", help="fixtures, comma-separated (e.g. font-bomb.pdf)")
    parser.add_argument("--tools", default=",".join(HOST_TOOLS + YARDSTICKS),
                        help="runs, comma-separated, of " + ", ".join(HOST_TOOLS + YARDSTICKS))
    parser.add_argument("--display", type=int, default=93, help="the first X display to try")
    parser.add_argument("--qshost", default="build/bin/qshost")
    parser.add_argument("--qsview", default="build/bin/qsview")
    parser.add_argument("--markdown", help="write the figures as a Markdown table to this file")
    a = parser.parse_args()
    a.work = os.path.abspath(a.work)
    tools = a.tools.split(",")
    unknown = set(tools) - set(HOST_TOOLS + YARDSTICKS)
    if unknown:
        sys.exit(f"no run {', '.join(sorted(unknown))}")
    if "mutool" not in tools:
        tools.append("mutool")  # the yardstick of every verdict
    names = a.only.split(",") if a.only else None
    for sub in ("logs", "out", "shots", "users"):
        shutil.rmtree(os.path.join(a.work, sub), ignore_errors=True)
        os.makedirs(os.path.join(a.work, sub))
    files = os.path.join(a.work, "files")
    shutil.rmtree(files, ignore_errors=True)
    made = make_hostile_fixtures.make(files, names, control=True)

    print(f"load average at the start: {load()}; {os.cpu_count()} processors; "
          f"time-out {a.timeout:.0f} s; address space limit {a.memory >> 20} MB")
    display = Display(a.work, a.display) if "qsview" in tools else None
    results = {}
    try:
        for name in made:
            path = os.path.join(files, name)
            results[name] = {}
            # The yardstick first: the verdicts need it.
            for tool in ["mutool"] + [t for t in tools if t != "mutool"]:
                results[name][tool] = run_tool(a, tool, path, display)
    finally:
        if display is not None:
            display.close()
    print(f"load average at the end: {load()}")

    all_met = True
    rows = []
    for name, runs in results.items():
        size = os.path.getsize(os.path.join(files, name))
        print(f"\n{name} ({size:,} bytes)")
        print(f"  {'run':10s} {'wall s':>8s} {'peak MB':>9s}  {'ended':10s} {'verdict':40s} reason")
        yardstick = runs.get("mutool")
        for tool in HOST_TOOLS + YARDSTICKS:
            if tool not in runs:
                continue
            run = runs[tool]
            plain = results.get("plain.pdf", {}).get(tool)
            met, text = verdict(run, yardstick, plain) if tool in HOST_TOOLS else (None, "")
            if met is False and name != "plain.pdf":
                all_met = False
            reason = run.reason[:100] + (f" [{run.note}]" if run.note else "")
            print(f"  {tool:10s} {run.seconds:8.2f} {run.peak_kb / 1024:9.1f}  {run.how():10s} "
                  f"{text:40s} {reason}")
            rows.append((name, tool, run, text))
    print(f"\nfull output of each run: {os.path.join(a.work, 'logs')}; the window's pictures: "
          f"{os.path.join(a.work, 'shots')}")
    # The plain page is the control: its runs show the cost of starting, and count for nothing.
    host_runs = [r for r in rows if r[1] in HOST_TOOLS and r[0] != "plain.pdf"]
    met = sum(1 for r in host_runs if not r[3].startswith("MISSED"))
    near = sum(1 for name, tool, run, text in host_runs if text.startswith("MISSED") and
               near_plain(run, results["plain.pdf"].get(tool)))
    print(f"target (within {MEMORY_FACTOR:g}x mutool's memory and {TIME_FACTOR:g}x its time, or "
          f"refused with a reason in under {REFUSAL_SECONDS:g} s): {met} of {len(host_runs)} "
          f"runs of the host on the hostile files meet it; {near} more are within "
          f"{MEMORY_FACTOR:g}x the memory and {TIME_FACTOR:g}x the time of the same run on the "
          "plain page")
    with open(os.path.join(a.work, "results.json"), "w") as f:
        json.dump([{"file": name, "run": tool, "seconds": run.seconds, "peak_kb": run.peak_kb,
                    "ended": run.how(), "verdict": text, "reason": run.reason, "note": run.note}
                   for name, tool, run, text in rows], f, indent=1)
    if a.markdown:
        with open(a.markdown, "w") as f:
            f.write("| file | run | wall s | peak MB | ended | verdict | reason |\n"
                    "|---|---|---|---|---|---|---|\n")
            for name, tool, run, text in rows:
                reason = run.reason[:80].replace("|", "\\|")
                f.write(f"| `{name}` | {tool} | {run.seconds:.2f} | {run.peak_kb / 1024:.0f} | "
                        f"{run.how()} | {text} | {reason} |\n")
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
