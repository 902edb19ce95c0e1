#!/usr/bin/python3
"""Checks a name tree of a PDF file and prints its keys.

    name_tree_report.py FILE TREE      (TREE: "Dests", "EmbeddedFiles", ...)

Reads the file with pikepdf (independently of the host), walks the tree of the catalog's
/Names under TREE and prints one line per key in walk order, "hex-bytes target", where the
target is the zero-based page of the destination the value holds ("-" when it is none).
Then it checks what PDF asks of a name tree and prints one "error: ..." line for each fault:
keys in ascending byte order over the whole walk, every node below the root with /Limits
equal to its first and last key, no /Limits on the root, no node holding both /Names and
/Kids. It prints "no tree" when there is none.
"""
import sys

import pikepdf


def page_of(pdf, value):
    if isinstance(value, pikepdf.Dictionary) and "/D" in value:
        value = value.D
    if isinstance(value, pikepdf.Array) and len(value) > 0:
        for i, page in enumerate(pdf.pages):
            if page.obj.objgen == value[0].objgen:
                return str(i)
    return "-"


def main():
    pdf = pikepdf.open(sys.argv[1])
    names = pdf.Root.get("/Names")
    tree = names.get("/" + sys.argv[2]) if names is not None else None
    if tree is None:
        print("no tree")
        return
    keys, errors = [], []

    def walk(node, is_root, depth):
        if depth > 64:
            errors.append("too deep")
            return []
        if "/Names" in node and "/Kids" in node:
            errors.append("node with both /Names and /Kids")
        mine = []
        if "/Names" in node:
            items = list(node.Names)
            for i in range(0, len(items) - 1, 2):
                key = bytes(items[i])
                keys.append(key)
                mine.append(key)
                print(key.hex(), page_of(pdf, items[i + 1]))
        for kid in node.get("/Kids", []):
            mine += walk(kid, False, depth + 1)
        if is_root:
            if "/Limits" in node:
                errors.append("limits on the root")
        elif mine:
            limits = node.get("/Limits")
            want = [mine[0], mine[-1]]
            if limits is None or [bytes(x) for x in limits] != want:
                errors.append("limits %s, keys run %s" % (
                    None if limits is None else [bytes(x).hex() for x in limits],
                    [x.hex() for x in want]))
        return mine

    walk(tree, True, 0)
    for a, b in zip(keys, keys[1:]):
        if not a < b:
            errors.append("order: %s before %s" % (a.hex(), b.hex()))
    for error in errors:
        print("error:", error)


main()
