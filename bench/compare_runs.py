#!/usr/bin/python3
"""Times the passes over one page of many short text runs, at doubling sizes.

    /usr/bin/python3 bench/compare_runs.py [--qshost build/bin/qshost] [--work DIR]
                                          [--repeat N] [--sizes 20000,40000,80000,160000]

Makes pages of 200 runs of two letters to a row (bench/make_bench_fixtures.py's runs grid,
as in runs-80000.pdf) with 20,000 to 160,000 runs, all in one text object, and runs on each:

    markup      qshost batch --command "Mark Up All Text" (the page's runs join into one mark)
    redact      qshost batch --command "Redact Document" of that file: one mark over the
                whole page, every character split into a run of its own and removed
    replace     the same with --set RedactingChar=X (each character replaced in its font)
    dictionary  qshost batch --command "Mark Up Text From Dictionary" with the sample's
                dictionary (resources/sample/sample-dictionary.cfs, in a profile of its own)
    patterns    qshost batch --command "Mark Up Text Patterns", SSN and e-mail patterns on
    content     qshost content (every character with its box, as JSON)
    words       qshost words (the word finder's words, as JSON)

It prints the best wall time of --repeat runs of each pass at each size, then for each pass
the time at the largest size over the time at half of it. Target: at most 2.5 (a pass whose
cost grows with the runs doubles; one whose cost grows with their square quadruples). The
exit status is 0 when every pass meets it, 1 when one misses it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_bench_fixtures  # noqa: E402

GROWTH_TARGET = 2.5


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qshost", default=os.path.join(ROOT, "build", "bin", "qshost"))
    parser.add_argument("--work", help="folder for the documents (default: a temporary one)")
    parser.add_argument("--repeat", type=int, default=3, help="runs per pass; the best counts")
    parser.add_argument("--sizes", default="20000,40000,80000,160000",
                        help="runs per page, each a multiple of 200")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    if shutil.which(args.qshost) is None:
        print("missing: %s (build qshost)" % args.qshost)
        return 2

    work = args.work or tempfile.mkdtemp(prefix="qs-bench-runs-")
    os.makedirs(work, exist_ok=True)
    profile = os.path.join(work, "profile")
    os.makedirs(os.path.join(profile, "data", "Korvane", "Quillshade"), exist_ok=True)
    os.makedirs(os.path.join(profile, "config"), exist_ok=True)
    shutil.copy(os.path.join(ROOT, "resources", "sample", "sample-dictionary.cfs"),
                os.path.join(profile, "data", "Korvane", "Quillshade", "QuillshadeDictLocal.cfs"))
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(profile, "data"),
               XDG_CONFIG_HOME=os.path.join(profile, "config"))

    def run(command, output=None):
        start = time.perf_counter()
        with open(output or os.devnull, "wb") as out:
            result = subprocess.run(command, stdout=out, stderr=subprocess.PIPE, env=env)
        seconds = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit("%s failed (%d):\n%s" % (" ".join(command), result.returncode,
                                              result.stderr.decode(errors="replace")))
        return seconds

    def batch(commands, source, folder, *settings):
        line = [args.qshost, "batch", "--overwrite"]
        for command in commands:
            line += ["--command", command]
        for setting in settings:
            line += ["--set", setting]
        return line + ["--output-folder", folder, source]

    passes = [
        ("markup", lambda src, marked, d: batch(["Mark Up All Text"], src, d)),
        ("redact", lambda src, marked, d: batch(["Redact Document"], marked, d)),
        ("replace", lambda src, marked, d: batch(["Redact Document"], marked, d,
                                                 "RedactingChar=X")),
        ("dictionary", lambda src, marked, d: batch(["Mark Up Text From Dictionary"], src, d,
                                                    "DictionaryToUse=Sample names")),
        ("patterns", lambda src, marked, d: batch(["Mark Up Text Patterns"], src, d,
                                                  "PatternMatchingSettings/MarkupSSN=true",
                                                  "PatternMatchingSettings/MarkupEmails=true")),
        ("content", lambda src, marked, d: [args.qshost, "content", src]),
        ("words", lambda src, marked, d: [args.qshost, "words", src]),
    ]
    best = {}
    for size in sizes:
        source = os.path.join(work, "runs-%d.pdf" % size)
        make_bench_fixtures.runs_grid(source, size // 200)
        # The marked file: the page's one mark from Mark Up All Text.
        marked_dir = os.path.join(work, "marked-%d" % size)
        run(batch(["Mark Up All Text"], source, marked_dir))
        marked = os.path.join(marked_dir, os.path.basename(source))
        for _ in range(max(1, args.repeat)):
            for name, command in passes:
                folder = os.path.join(work, "out-%s-%d" % (name, size))
                seconds = run(command(source, marked, folder))
                best[name, size] = min(best.get((name, size), float("inf")), seconds)

    print("%-12s" % "pass" + "".join("%12s" % ("%d runs" % s) for s in sizes) + "    growth")
    met = True
    for name, _ in passes:
        line = "%-12s" % name + "".join("%11.3fs" % best[name, s] for s in sizes)
        if len(sizes) >= 2 and sizes[-1] == 2 * sizes[-2]:
            growth = best[name, sizes[-1]] / max(best[name, sizes[-2]], 1e-3)
            ok = growth <= GROWTH_TARGET
            met = met and ok
            line += "    %.2fx (%s)" % (growth, "met" if ok else "MISSED")
        print(line)
    if not args.work:
        shutil.rmtree(work)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
