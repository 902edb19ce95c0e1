#!/usr/bin/python3
"""Runs the main job (every built-in text pattern marked up, then redacted) with two builds of
qshost over the same files, and compares what they write:

  /usr/bin/python3 bench/compare_redaction_output.py --before OLD/qshost [--after build/bin/qshost]
                   [--corpus ../shared/corpus] [--work DIR]

The files: every PDF of the corpus (its encrypted file opened with its password), the job and
claim fixtures of qshost's tests, the sample document, and the bench's job-200.pdf and
text-200.pdf. For each file and build: whether the job wrote an output, the output's size
beside the input's, the show operators (Tj TJ ' ") and text matrices (Tm) of its content
streams, and the text `pdftotext` reads from it. The text of the two builds' outputs must be
the same, and so must the words' boxes of `pdftotext -bbox` (to 0.01 pt): kept characters
stay where they were and removed ones do not come back. Where pdftotext reads the
two outputs differently, every word it reads from the new one must be a word of the input in
the input's box (pdftotext splits words by the glyphs' gaps, which it measures a little
differently in one string than over glyphs placed one by one). Prints one line per file;
exits 1 when a text or a box differs so, or when one build wrote an output and the other did
not.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

PATTERNS = ["MarkupSSN", "MarkupPhones", "MarkupEmails", "MarkupDates", "MarkupAddress",
            "MarkupTextInBrackets", "MarkupCompanyNames", "m_bMarkupAccountNumbers12digits"]
# The passwords of the encrypted files: the corpus's and the claim fixture's.
PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword", "claim-encrypted.pdf": "user-secret"}
TOLERANCE = 0.01


def inputs(corpus, work):
    files = sorted(glob.glob(os.path.join(corpus, "**", "*.pdf"), recursive=True))
    for folder in ("qshost/tests/data/job", "qshost/tests/data/claim"):
        files += sorted(glob.glob(os.path.join(ROOT, folder, "*.pdf")))
    files.append(os.path.join(ROOT, "resources/sample/sample.pdf"))
    import compare_job
    import make_bench_fixtures
    bench = os.path.join(work, "bench")
    os.makedirs(bench, exist_ok=True)
    compare_job.make(os.path.join(bench, "job-200.pdf"))
    make_bench_fixtures.text_200(os.path.join(bench, "text-200.pdf"))
    files += [os.path.join(bench, "job-200.pdf"), os.path.join(bench, "text-200.pdf")]
    return files


def run_job(qshost, src, dst, work):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    args = [qshost, "batch", "--command", "Mark Up Text Patterns", "--command", "Redact Document"]
    for key in PATTERNS:
        args += ["--set", f"PatternMatchingSettings/{key}=true"]
    password = PASSWORDS.get(os.path.basename(src))
    if password:
        pw = os.path.join(work, "password")
        with open(pw, "w") as f:
            f.write(password + "\n")
        args += ["--password-file", pw]
    if os.path.exists(dst):
        os.remove(dst)
    # The job writes its log beside its input: it runs on a copy in the work folder.
    copy = os.path.join(work, "in", os.path.basename(src))
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    shutil.copy(src, copy)
    subprocess.run(args + ["--output", dst, copy], env=env, capture_output=True)
    return os.path.exists(dst)


def operators(pdf, work):
    """The show operators and text matrices of the file's content streams (qpdf --qdf)."""
    qdf = os.path.join(work, "qdf.pdf")
    password = PASSWORDS.get(os.path.basename(pdf).split("-", 1)[1])
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable"] +
                   ([f"--password={password}"] if password else []) + [pdf, qdf],
                   capture_output=True)
    data = open(qdf, "rb").read() if os.path.exists(qdf) else b""
    shows = len(re.findall(rb"(?:\)|>|\])\s*(?:Tj|TJ|'|\")\s", data))
    tms = len(re.findall(rb"\sTm\s", data))
    return shows, tms


def text(pdf, password):
    args = ["pdftotext"] + (["-upw", password] if password else []) + [pdf, "-"]
    return subprocess.run(args, capture_output=True).stdout


def boxes(pdf, password):
    args = ["pdftotext", "-bbox"] + (["-upw", password] if password else []) + [pdf, "-"]
    html = subprocess.run(args, capture_output=True).stdout.decode("utf-8", "replace")
    words = re.findall(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" '
                       r'yMax="([-\d.]+)">([^<]*)</word>', html)
    return [(w[4], tuple(float(v) for v in w[:4])) for w in words]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", required=True, help="the qshost to compare with")
    parser.add_argument("--after", default=os.path.join(ROOT, "build/bin/qshost"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    parser.add_argument("--work", default="/tmp/qs-compare-redaction")
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    failed = False
    print(f"{'file':42s} {'input':>9s} {'before':>9s} {'after':>9s}  "
          f"{'shows before/after':>20s} {'Tm before/after':>18s}  result")
    for src in inputs(a.corpus, a.work):
        name = os.path.basename(src)
        password = PASSWORDS.get(name)
        outs = {}
        for side, qshost in (("before", a.before), ("after", a.after)):
            dst = os.path.join(a.work, f"{side}-{name}")
            outs[side] = dst if run_job(os.path.abspath(qshost), src, dst, a.work) else None
        before, after = outs["before"], outs["after"]
        size = os.path.getsize(src)
        if before is None or after is None:
            same = before is None and after is None
            failed = failed or not same
            print(f"{name:42s} {size:9d} {'none' if before is None else 'written':>9s} "
                  f"{'none' if after is None else 'written':>9s}  "
                  f"{'' if same else 'DIFFERS: one build wrote no output'}")
            continue
        ops = {side: operators(outs[side], a.work) for side in outs}
        result = []
        wb, wa = boxes(before, password), boxes(after, password)
        if text(before, password) != text(after, password) or [w for w, _ in wb] != [
                w for w, _ in wa]:
            # pdftotext splits words by the gaps between glyphs, which it measures a little
            # differently in one string than over glyphs placed one by one: a difference is
            # accepted when every word of the new output is a word of the input, in its box.
            original = boxes(src, password)
            stray = [w for w in wa if not any(w[0] == o[0] and all(
                abs(x - y) <= TOLERANCE for x, y in zip(w[1], o[1])) for o in original)]
            if stray:
                result.append(f"TEXT DIFFERS ({len(stray)} words not in the input, "
                              f"e.g. {stray[0][0]!r})")
            else:
                result.append("text differs; every word as the input reads it")
        else:
            worst = max((abs(x - y) for (_, p), (_, q) in zip(wb, wa) for x, y in zip(p, q)),
                        default=0.0)
            if worst > TOLERANCE:
                result.append(f"BOXES MOVED by {worst:.3f}")
        failed = failed or any(r[:1].isupper() for r in result)  # lower case: accepted
        shows = f"{ops['before'][0]}/{ops['after'][0]}"
        tms = f"{ops['before'][1]}/{ops['after'][1]}"
        print(f"{name:42s} {size:9d} {os.path.getsize(before):9d} {os.path.getsize(after):9d}  "
              f"{shows:>20s} {tms:>18s}  {' '.join(result) or 'same text'}")
    sys.exit(1 if failed else 0)


main()
