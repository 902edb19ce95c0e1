#!/usr/bin/env python3
"""Tests of gen_dialogs.py: the compiled table holds what the data file says, texts survive
the trip through the C++ compiler, --check catches stale files, malformed lines are refused
with their file and line.

    test_gen_dialogs.py DUMPER CXX

DUMPER is the built dump_dialog_templates (the plug-in's compiled table); CXX the C++
compiler that compiles a generated table of the test's own.
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TESTS = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(TESTS)
ROOT = os.path.dirname(RESOURCES)
GENERATOR = os.path.join(RESOURCES, "gen_dialogs.py")
DUMPER = CXX = None

VALID = textwrap.dedent("""\
    # a comment
    style CHECK BS_AUTOCHECKBOX|WS_TABSTOP
    dialog IDD_ONE=100 "One" 200 100 "MS Shell Dlg" 8 DS_MODALFRAME|WS_POPUP|WS_CAPTION
    Static IDC_STATIC "Label:" 7 9 40 8
    Edit IDC_FIELD=1000 "" 50 7 60 14 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP  # trailing comment
    Button IDC_FLAG=1001 "Flag" 7 30 100 10 CHECK
    Button IDOK "OK" 143 79 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
    """)


def run_generator(*args):
    return subprocess.run([sys.executable, GENERATOR, *args], capture_output=True, text=True)


class Folder:
    """A temporary data file and the paths of its generated files."""

    def __init__(self, folder, text):
        self.source = os.path.join(folder, "dialogs.txt")
        self.table = os.path.join(folder, "src", "DialogTemplates.cpp")
        self.header = os.path.join(folder, "include", "resources", "DialogIds.h")
        self.include = os.path.join(folder, "include")
        self.write(text)

    def write(self, text):
        with open(self.source, "w", encoding="utf-8") as f:
            f.write(text)

    def args(self, *more):
        return ["--source", self.source, "--table", self.table, "--header", self.header, *more]


class CompiledTable(unittest.TestCase):
    def test_the_plugin_table_holds_what_dialogs_txt_says(self):
        expected = run_generator("--dump")
        self.assertEqual(expected.returncode, 0, expected.stderr)
        compiled = subprocess.run([DUMPER], capture_output=True, text=True, check=True)
        self.assertEqual(compiled.stdout, expected.stdout)

    def test_texts_and_styles_survive_the_compiler(self):
        # Quotes, backslashes, line feeds, non-Latin text, an escape followed by a digit,
        # a trailing blank, a picture and the predefined ids.
        text = textwrap.dedent("""\
            dialog IDD_TRICKY=7 "Caf\\u00E9 \\"quoted\\" \\\\ back" 300 120 "Font \\u0424" 9 WS_POPUP|WS_EX_TOOLWINDOW
            Static IDC_STATIC "#3076" 7 7 20 20 SS_BITMAP
            Static IDC_LINES=2000 "one\\ntwo\\tand \\u00E91 \\u4E2D\\u6587 \\u0416 " 30 7 200 20
            Button IDCANCEL "\\u201CCancel\\u201D\\u2026" 7 40 60 14 BS_PUSHBUTTON|0x8000
            ComboBox IDC_LIST=2001 "" 7 60 100 200 CBS_DROPDOWNLIST|CBS_SORT|WS_VSCROLL
            """)
        with tempfile.TemporaryDirectory() as folder:
            files = Folder(folder, text)
            written = run_generator(*files.args())
            self.assertEqual(written.returncode, 0, written.stderr)
            dumper = os.path.join(folder, "dump")
            subprocess.run([CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror",
                            "-I", files.include, "-I", os.path.join(RESOURCES, "include"),
                            "-I", os.path.join(ROOT, "platform", "include"),
                            os.path.join(TESTS, "DumpDialogTemplates.cpp"), files.table,
                            "-o", dumper], check=True)
            compiled = subprocess.run([dumper], capture_output=True, text=True, check=True)
            expected = run_generator(*files.args("--dump"))
            self.assertEqual(compiled.stdout, expected.stdout)
            # Checked against independent values, not only against the generator's reading.
            self.assertIn('dialog IDD_TRICKY 7 "Caf\\xC3\\xA9 \\x22quoted\\x22 \\x5C back" '
                          '300 120 "Font \\xD0\\xA4" 9 80000040 00000080 4', compiled.stdout)
            self.assertIn('IDC_LINES 2000 "one\\x0Atwo\\x09and \\xC3\\xA91 '
                          '\\xE4\\xB8\\xAD\\xE6\\x96\\x87 \\xD0\\x96 "', compiled.stdout)
            self.assertIn('Static IDC_STATIC -1 "" 7 7 20 20 5000000E 00000000 3076',
                          compiled.stdout)
            self.assertIn("Button IDCANCEL 2 ", compiled.stdout)
            self.assertIn(" 50008000 00000000 0", compiled.stdout)
            with open(files.header, encoding="utf-8") as f:
                header = f.read()
            self.assertIn("inline constexpr int IDD_TRICKY = 7;", header)
            self.assertIn("inline constexpr int IDC_LINES = 2000;", header)
            self.assertNotIn("IDCANCEL", header)  # the platform's own


class StalenessCheck(unittest.TestCase):
    def test_check_fails_while_a_generated_file_differs(self):
        with tempfile.TemporaryDirectory() as folder:
            files = Folder(folder, VALID)
            self.assertEqual(run_generator(*files.args("--check")).returncode, 1)  # none yet
            self.assertEqual(run_generator(*files.args()).returncode, 0)
            self.assertEqual(run_generator(*files.args("--check")).returncode, 0)

            files.write(VALID.replace('"Flag"', '"Flags"'))
            stale = run_generator(*files.args("--check"))
            self.assertEqual(stale.returncode, 1)
            self.assertIn("DialogTemplates.cpp is out of date", stale.stderr)
            self.assertNotIn("DialogIds.h", stale.stderr)  # no id changed

            files.write(VALID.replace("IDC_FLAG=1001", "IDC_FLAG=1002"))
            self.assertEqual(run_generator(*files.args()).returncode, 0)
            with open(files.header, "a", encoding="utf-8") as f:
                f.write("// edited by hand\n")
            stale = run_generator(*files.args("--check"))
            self.assertEqual(stale.returncode, 1)
            self.assertIn("DialogIds.h is out of date", stale.stderr)


class MalformedLines(unittest.TestCase):
    # (what replaces or follows the valid text, the line reported, words of the reason)
    CASES = [
        ("Edit IDC_X=5 \"\" 0 0 10 10\n" + VALID, 1, "before the first dialog"),
        (VALID + "Buton IDC_X=5 \"\" 0 50 10 10\n", 8, "unknown window class Buton"),
        (VALID + "Button IDC_X=5 \"\" 0 50 10 10 BS_AUTOCHEK\n", 8, "unknown style BS_AUTOCHEK"),
        (VALID + "Edit IDC_X=5 \"\" 0 50 10 10 BS_PUSHBUTTON\n", 8, "does not belong to Edit"),
        (VALID + "Static IDC_X=5 \"open 0 50 10 10\n", 8, "not closed"),
        (VALID + "Static IDC_X=5 \"a\\qb\" 0 50 10 10\n", 8, "unknown escape \\q"),
        (VALID + "Static IDC_X=5 \"\" 0 50 10\n", 8, "a control line is"),
        (VALID + "Static IDC_X=5 \"\" 0 50 ten 10\n", 8, "the width must be a whole number"),
        (VALID + "Static IDC_FIELD=1005 \"\" 0 50 10 10\n", 8, "IDC_FIELD is 1000"),
        (VALID + "Static IDC_OTHER=1000 \"\" 0 50 10 10\n", 8, "id 1000 (IDC_OTHER) is already"),
        (VALID + "Static IDC_NOWHERE \"\" 0 50 10 10\n", 8, "IDC_NOWHERE has no number"),
        (VALID + "Static IDC_X=70000 \"\" 0 50 10 10\n", 8, "from 1 to 65535"),
        (VALID + "Static TEXT_X=5 \"\" 0 50 10 10\n", 8, "not NAME=NUMBER"),
        (VALID + "Static IDC_X=5 \"\" 150 50 60 10\n", 8, "beyond the dialog"),
        (VALID + "Static IDC_X=5 \"\" 40 28 20 8\n", 8, "overlaps IDC_FLAG"),
        (VALID + "Button IDC_X=5 \"\" 7 50 40 10 BS_AUTORADIOBUTTON\n", 8,
         "first radio button of a group"),
        (VALID + "Button IDC_X=5 \"\" 7 50 40 10 BS_AUTORADIOBUTTON|WS_GROUP\n"
         "Static IDC_Y=6 \"\" 7 62 40 8\n", 9, "after a radio group"),
        (VALID + "msctls_updown32 IDC_X=5 \"\" 120 7 11 14 UDS_AUTOBUDDY\n", 8,
         "must follow its edit"),
        (VALID + "Static IDC_X=5 \"picture\" 7 50 20 20 SS_BITMAP\n", 8, "#RESOURCE"),
        (VALID + "dialog IDD_ONE=101 \"Two\" 50 50 \"F\" 8 -\nStatic IDC_STATIC \"\" 0 0 1 1\n",
         8, "dialog IDD_ONE is already given"),
        (VALID + "dialog IDD_TWO \"Two\" 50 50 \"F\" 8 -\n", 8, "needs its number"),
        (VALID + "dialog IDOK \"Two\" 50 50 \"F\" 8 -\n", 8, "dialog names begin with IDD_"),
        (VALID + "dialog IDD_TWO=5 \"Two\" 50 50 \"F\" 8 -\n", 8, "has no controls"),
        (VALID + "dialog IDD_TWO=5 \"Two\" 50 50 \"F\" 8 BS_PUSHBUTTON\n", 8,
         "does not belong to a dialog"),
        ("style CHECK BS_PUSHBUTTON\n" + VALID, 3, "style set CHECK is given twice"),
    ]

    def test_a_malformed_line_is_reported_with_its_line_and_nothing_is_written(self):
        for text, line, reason in self.CASES:
            with self.subTest(reason=reason), tempfile.TemporaryDirectory() as folder:
                files = Folder(folder, text)
                result = run_generator(*files.args())
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.startswith(f"gen_dialogs.py: dialogs.txt:{line}: "),
                                result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertFalse(os.path.exists(files.table))
                self.assertFalse(os.path.exists(files.header))

    def test_the_valid_text_itself_is_accepted(self):
        with tempfile.TemporaryDirectory() as folder:
            files = Folder(folder, VALID)
            result = run_generator(*files.args())
            self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    DUMPER, CXX = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
