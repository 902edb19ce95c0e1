#!/usr/bin/env python3
"""Checks every include line and the plug-in folders' links against the allowed directions.

    check_layers.py [ROOT]        prints each include or link the table below does not allow
                                  (file, line and edge) and exits with 1 when there is one
    check_layers.py --self-test   runs the checker over small planted trees

The table in this file is the one statement of the directions; CONTRIBUTING.md shows it.
"""

import argparse
import os
import re
import sys
import tempfile
import unittest

# ---- The table -----------------------------------------------------------------------------

# Plug-in folders, low to high: a folder includes and links only itself and the folders to
# its left. plugin/ (the module) and testsupport/ (test fixtures) stand above all of them.
PLUGIN_FOLDERS = ["resources", "common", "docmodel", "engine", "bookmarks", "jobs", "msgfiles",
                  "doctoolkit", "grid", "dialogs", "shell"]

# What the tests of a plug-in folder (folder/tests/) may include beyond the folder's own
# directions: the test fixtures.
TEST_EXTRAS = ["testsupport/"]

# Host private headers that plug-in tests may include: none. They reach the host's test hooks
# through the public <host/HostTestHooks.h>.
TEMPORARY_TEST_HOST_PRIVATE = []

# What qshost's tests may include of the plug-in: its entry point, for the handshake test
# that runs the real plug-in in process.
QSHOST_TEST_PLUGIN_HEADERS = ["shell/PlugInMain.h"]

# The host's implementation families under host/src/<family>/, low to high; a family includes
# only its own headers and those of lower ranks ("family/Name.h"). Families of one rank do not
# include each other. A flat host/src (no family folders) has no directions to check.
HOST_FAMILIES = [["runtime"], ["as"], ["cos"], ["pd"], ["font"], ["content"],
                 ["pdedit", "words", "render", "image"], ["annot", "forms"], ["script"], ["view"], ["batch"]]

# Libraries only the host uses: plug-in code includes none of their headers.
HOST_ONLY_LIBRARIES = ["qpdf", "poppler", "cairo"]

# ---- The checker ---------------------------------------------------------------------------

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FAMILY_RANK = {name: rank for rank, names in enumerate(HOST_FAMILIES) for name in names}
FOLDER_RANK = {name: rank for rank, name in enumerate(PLUGIN_FOLDERS)}
TOP_RANK = len(PLUGIN_FOLDERS)


def classify(path):
    """What an include names: (kind, first component)."""
    first = path.split("/", 1)[0] if "/" in path else ""
    base = path.rsplit("/", 1)[-1]
    if first == "host":
        return "host-public", first
    if first == "hostimpl" or first in FAMILY_RANK:
        return "host-private", first
    if first in HOST_ONLY_LIBRARIES or any(base.startswith(lib) for lib in HOST_ONLY_LIBRARIES):
        return "host-library", first
    if first in FOLDER_RANK:
        return "plugin", first
    if first == "testsupport":
        return "testsupport", first
    if first == "platform":
        return "platform", first
    return "other", first


def plugin_include_problem(folder, is_test, path):
    """Why a file of a plug-in folder may not include the path; None when it may."""
    kind, first = classify(path)
    if kind == "host-private":
        if is_test and path in TEMPORARY_TEST_HOST_PRIVATE:
            return None
        return "host private header"
    if kind == "host-library":
        return "header of a library only the host uses"
    if kind == "testsupport":
        return None if is_test else "test fixture in code that is not a test"
    if kind == "plugin":
        own = FOLDER_RANK.get(folder, TOP_RANK)
        if FOLDER_RANK[first] <= own:
            return None
        return "higher plug-in folder"
    return None


def family_of(relative):
    """The host family of a file under host/src/<family>/, or None (flat layout, other)."""
    parts = relative.split("/")
    if len(parts) >= 4 and parts[0] == "host" and parts[1] == "src" and parts[2] != "hostimpl":
        return parts[2]
    return None


def include_problem(relative, path):
    """Why the file (path relative to the root) may not include the path; None when it may."""
    parts = relative.split("/")
    top = parts[0]
    kind, first = classify(path)
    if top in FOLDER_RANK or top == "plugin":
        return plugin_include_problem(top, len(parts) > 2 and parts[1] == "tests", path)
    if top == "testsupport":
        return None
    if top == "platform":
        if kind in ("host-public", "host-private", "plugin", "testsupport"):
            return "platform includes nothing of the host or the plug-in"
        return None
    if top == "qshost" and parts[1:3] == ["tests", "probe"] or relative.startswith("host/calls/"):
        # Plug-in side: the probe plug-in and the call wrappers linked into plug-ins.
        return plugin_include_problem(None, False, path) if kind != "plugin" else "plug-in folder"
    if top in ("host", "qshost", "qsview"):
        if top == "qshost" and parts[1] == "tests" and path in QSHOST_TEST_PLUGIN_HEADERS:
            return None
        if kind == "plugin":
            return "the host includes nothing of the plug-in"
        if relative.startswith("host/include/") and kind in ("host-private", "host-library"):
            return "public host header includes a private one"
        family = family_of(relative)
        if family is not None:
            if family not in FAMILY_RANK:
                return "host/src/%s/ is not a family of the table" % family
            if kind == "host-private" and first in FAMILY_RANK and (
                    FAMILY_RANK[first] > FAMILY_RANK[family] or
                    (FAMILY_RANK[first] == FAMILY_RANK[family] and first != family)):
                return "family %s includes only families to its left" % family
        return None
    return None


def source_files(root):
    tops = PLUGIN_FOLDERS + ["plugin", "testsupport", "qshost", "qsview", "host", "platform"]
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/"), full


def check_includes(root):
    problems = []
    for relative, full in source_files(root):
        with open(full, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                why = include_problem(relative, found.group(2))
                if why:
                    edge = "%s -> %s" % (family_of(relative) or relative.split("/")[0],
                                         found.group(2))
                    problems.append("%s:%d: %s (%s)" % (relative, number, edge, why))
    return problems


def cmake_calls(text, command):
    """The argument lists of every call of the command in CMake text (comments removed)."""
    text = re.sub(r"#[^\n]*", "", text)
    for found in re.finditer(r"\b%s\s*\(([^)]*)\)" % command, text):
        yield found.group(1).split()


def check_links(root):
    """Every plug-in folder library links only folders at or below its own rank."""
    problems = []
    for folder in PLUGIN_FOLDERS:
        listing = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.exists(listing):
            continue
        with open(listing, encoding="utf-8") as text:
            content = text.read()
        target = "qs" + folder
        linked = []
        for args in cmake_calls(content, "qs_plugin_library"):
            if args and args[0] == target and "DEPS" in args:
                linked += args[args.index("DEPS") + 1:]
        for args in cmake_calls(content, "target_link_libraries"):
            if args and args[0] == target:
                linked += args[1:]
        for library in linked:
            other = library[2:] if library.startswith("qs") else None
            if other in FOLDER_RANK and FOLDER_RANK[other] > FOLDER_RANK[folder]:
                problems.append("%s/CMakeLists.txt: %s -> %s (higher plug-in folder)"
                                % (folder, target, library))
    return problems


# ---- Self-test -----------------------------------------------------------------------------

class PlantedTrees(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp(prefix="qs-layers-")
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        for path, content in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(content)
        return root

    def problems(self, files):
        root = self.tree(files)
        return check_includes(root) + check_links(root)

    def test_allowed_edges_pass_on_both_host_layouts(self):
        good = {
            "common/src/A.cpp": "#include <common/A.h>\n#include <resources/StringTable.h>\n"
                                "#include <host/HostCalls.h>\n"
                                "#include \"Local.h\"\n// #include <shell/PlugInMain.h>\n",
            "shell/src/S.cpp": "#include <doctoolkit/InsertPosition.h>\n",
            "docmodel/tests/T.cpp": "#include <testsupport/PlugInFixture.h>\n"
                                    "#include <host/HostTestHooks.h>\n#include <common/A.h>\n",
            "testsupport/F.cpp": "#include <hostimpl/Anything.h>\n#include <shell/PlugInMain.h>\n",
            "platform/src/P.cpp": "#include <platform/Unicode.h>\n#include <unicode/ucnv.h>\n",
            "host/src/Flat.cpp": "#include <hostimpl/CosImpl.h>\n#include <qpdf/QPDF.hh>\n",
            "host/src/pd/PDDoc.cpp": "#include \"cos/CosImpl.h\"\n#include \"pd/PDImpl.h\"\n",
            "host/src/view/Alerts.cpp": "#include \"annot/Annot.h\"\n#include \"runtime/Errors.h\"\n",
            "docmodel/CMakeLists.txt": "qs_plugin_library(qsdocmodel SOURCES a.cpp DEPS qscommon)\n",
        }
        self.assertEqual(self.problems(good), [])

    def test_planted_bad_edges_fail_with_file_line_and_edge(self):
        bad = {
            "common/src/A.cpp": "#include <common/A.h>\n#include <docmodel/AcrobatDoc.h>\n",
            "docmodel/src/B.cpp": "#include <doctoolkit/TextSearchRule.h>\n",
            "engine/src/C.cpp": "#include <qpdf/QPDF.hh>\n#include \"cos/CosImpl.h\"\n",
            "jobs/src/D.cpp": "#include <hostimpl/Alerts.h>\n#include <testsupport/TestFiles.h>\n",
            "jobs/tests/E.cpp": "#include <hostimpl/CosImpl.h>\n#include <poppler.h>\n",
            "platform/src/P.cpp": "#include <host/HostError.h>\n",
            "host/src/Flat.cpp": "#include <common/StringUtils.h>\n",
            "host/src/cos/CosDoc.cpp": "#include \"pd/PDImpl.h\"\n",
            "host/src/words/Words.cpp": "#include \"render/Render.h\"\n",
            "host/src/gadgets/G.cpp": "#include \"as/Files.h\"\n",
            "host/include/host/Public.h": "#include <hostimpl/HostImpl.h>\n",
            "common/CMakeLists.txt": "qs_plugin_library(qscommon SOURCES a.cpp DEPS qsresources)\n"
                                     "target_link_libraries(qscommon PUBLIC qsdocmodel)\n",
        }
        found = self.problems(bad)
        expected = [
            "common/src/A.cpp:2: common -> docmodel/AcrobatDoc.h",
            "docmodel/src/B.cpp:1: docmodel -> doctoolkit/TextSearchRule.h",
            "engine/src/C.cpp:1: engine -> qpdf/QPDF.hh",
            "engine/src/C.cpp:2: engine -> cos/CosImpl.h",
            "jobs/src/D.cpp:1: jobs -> hostimpl/Alerts.h",
            "jobs/src/D.cpp:2: jobs -> testsupport/TestFiles.h",
            "jobs/tests/E.cpp:1: jobs -> hostimpl/CosImpl.h",
            "jobs/tests/E.cpp:2: jobs -> poppler.h",
            "platform/src/P.cpp:1: platform -> host/HostError.h",
            "host/src/Flat.cpp:1: host -> common/StringUtils.h",
            "host/src/cos/CosDoc.cpp:1: cos -> pd/PDImpl.h",
            "host/src/words/Words.cpp:1: words -> render/Render.h",
            "host/src/gadgets/G.cpp:1: gadgets -> as/Files.h",
            "host/include/host/Public.h:1: host -> hostimpl/HostImpl.h",
            "common/CMakeLists.txt: qscommon -> qsdocmodel",
        ]
        self.assertEqual(len(found), len(expected), "\n".join(found))
        for problem, prefix in zip(sorted(found), sorted(expected)):
            self.assertTrue(problem.startswith(prefix), problem)

    def test_the_command_fails_on_a_planted_edge(self):
        root = self.tree({"common/src/A.cpp": "#include <shell/PlugInMain.h>\n"})
        self.assertEqual(main([root]), 1)
        self.assertEqual(main([self.tree({"common/src/A.cpp": "#include <common/A.h>\n"})]), 0)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--self-test", action="store_true",
                        help="run the checker over planted trees instead")
    args = parser.parse_args(argv)
    if args.self_test:
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(PlantedTrees)
        return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1
    problems = check_includes(args.root) + check_links(args.root)
    for problem in problems:
        print(problem)
    if problems:
        print("%d edge(s) the table in %s does not allow" % (len(problems), __file__))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
