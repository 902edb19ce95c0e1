#!/usr/bin/env python3
"""Writes the plug-in's dialog templates from dialogs.txt.

    gen_dialogs.py              writes src/DialogTemplates.cpp and include/resources/DialogIds.h
    gen_dialogs.py --check      exits with 1 when either file is out of date
    gen_dialogs.py --dump       prints every template in a canonical form, one control a line
    --source FILE --table FILE --header FILE   other files than the plug-in's own

The format of dialogs.txt is described at its top. A malformed line is reported as
FILE:LINE: reason, and nothing is written (exit status 2).
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "dialogs.txt")
TABLE = os.path.join(HERE, "src", "DialogTemplates.cpp")
HEADER = os.path.join(HERE, "include", "resources", "DialogIds.h")

SIMPLE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}

# Window styles, extended styles and dialog styles (the platform's values).
COMMON_STYLES = {
    "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_MINIMIZE": 0x20000000,
    "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000, "WS_CLIPSIBLINGS": 0x04000000,
    "WS_CLIPCHILDREN": 0x02000000, "WS_MAXIMIZE": 0x01000000, "WS_CAPTION": 0x00C00000,
    "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000, "WS_VSCROLL": 0x00200000,
    "WS_HSCROLL": 0x00100000, "WS_SYSMENU": 0x00080000, "WS_THICKFRAME": 0x00040000,
    "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000, "WS_MINIMIZEBOX": 0x00020000,
    "WS_MAXIMIZEBOX": 0x00010000,
}
EX_STYLES = {
    "WS_EX_DLGMODALFRAME": 0x1, "WS_EX_NOPARENTNOTIFY": 0x4, "WS_EX_TOPMOST": 0x8,
    "WS_EX_ACCEPTFILES": 0x10, "WS_EX_TRANSPARENT": 0x20, "WS_EX_TOOLWINDOW": 0x80,
    "WS_EX_WINDOWEDGE": 0x100, "WS_EX_CLIENTEDGE": 0x200, "WS_EX_CONTEXTHELP": 0x400,
    "WS_EX_RIGHT": 0x1000, "WS_EX_CONTROLPARENT": 0x10000, "WS_EX_STATICEDGE": 0x20000,
    "WS_EX_APPWINDOW": 0x40000,
}
DIALOG_STYLES = {
    "DS_ABSALIGN": 0x1, "DS_SYSMODAL": 0x2, "DS_3DLOOK": 0x4, "DS_FIXEDSYS": 0x8,
    "DS_NOFAILCREATE": 0x10, "DS_LOCALEDIT": 0x20, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80,
    "DS_NOIDLEMSG": 0x100, "DS_SETFOREGROUND": 0x200, "DS_CONTROL": 0x400, "DS_CENTER": 0x800,
    "DS_CENTERMOUSE": 0x1000, "DS_CONTEXTHELP": 0x2000, "DS_SHELLFONT": 0x48,
}
CLASS_STYLES = {
    "BS": {
        "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_CHECKBOX": 0x2, "BS_AUTOCHECKBOX": 0x3,
        "BS_RADIOBUTTON": 0x4, "BS_3STATE": 0x5, "BS_AUTO3STATE": 0x6, "BS_GROUPBOX": 0x7,
        "BS_AUTORADIOBUTTON": 0x9, "BS_OWNERDRAW": 0xB, "BS_LEFTTEXT": 0x20, "BS_ICON": 0x40,
        "BS_BITMAP": 0x80, "BS_LEFT": 0x100, "BS_RIGHT": 0x200, "BS_CENTER": 0x300,
        "BS_TOP": 0x400, "BS_BOTTOM": 0x800, "BS_VCENTER": 0xC00, "BS_PUSHLIKE": 0x1000,
        "BS_MULTILINE": 0x2000, "BS_NOTIFY": 0x4000, "BS_FLAT": 0x8000,
    },
    "SS": {
        "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_ICON": 0x3, "SS_BLACKRECT": 0x4,
        "SS_GRAYRECT": 0x5, "SS_WHITERECT": 0x6, "SS_BLACKFRAME": 0x7, "SS_GRAYFRAME": 0x8,
        "SS_WHITEFRAME": 0x9, "SS_SIMPLE": 0xB, "SS_LEFTNOWORDWRAP": 0xC, "SS_BITMAP": 0xE,
        "SS_ETCHEDHORZ": 0x10, "SS_ETCHEDVERT": 0x11, "SS_ETCHEDFRAME": 0x12,
        "SS_NOPREFIX": 0x80, "SS_NOTIFY": 0x100, "SS_CENTERIMAGE": 0x200,
        "SS_REALSIZEIMAGE": 0x800, "SS_SUNKEN": 0x1000, "SS_ENDELLIPSIS": 0x4000,
        "SS_PATHELLIPSIS": 0x8000,
    },
    "ES": {
        "ES_LEFT": 0x0, "ES_CENTER": 0x1, "ES_RIGHT": 0x2, "ES_MULTILINE": 0x4,
        "ES_UPPERCASE": 0x8, "ES_LOWERCASE": 0x10, "ES_PASSWORD": 0x20, "ES_AUTOVSCROLL": 0x40,
        "ES_AUTOHSCROLL": 0x80, "ES_NOHIDESEL": 0x100, "ES_OEMCONVERT": 0x400,
        "ES_READONLY": 0x800, "ES_WANTRETURN": 0x1000, "ES_NUMBER": 0x2000,
    },
    "CBS": {
        "CBS_SIMPLE": 0x1, "CBS_DROPDOWN": 0x2, "CBS_DROPDOWNLIST": 0x3,
        "CBS_OWNERDRAWFIXED": 0x10, "CBS_OWNERDRAWVARIABLE": 0x20, "CBS_AUTOHSCROLL": 0x40,
        "CBS_OEMCONVERT": 0x80, "CBS_SORT": 0x100, "CBS_HASSTRINGS": 0x200,
        "CBS_NOINTEGRALHEIGHT": 0x400, "CBS_DISABLENOSCROLL": 0x800, "CBS_UPPERCASE": 0x2000,
        "CBS_LOWERCASE": 0x4000,
    },
    "LBS": {
        "LBS_NOTIFY": 0x1, "LBS_SORT": 0x2, "LBS_NOREDRAW": 0x4, "LBS_MULTIPLESEL": 0x8,
        "LBS_OWNERDRAWFIXED": 0x10, "LBS_OWNERDRAWVARIABLE": 0x20, "LBS_HASSTRINGS": 0x40,
        "LBS_USETABSTOPS": 0x80, "LBS_NOINTEGRALHEIGHT": 0x100, "LBS_MULTICOLUMN": 0x200,
        "LBS_WANTKEYBOARDINPUT": 0x400, "LBS_EXTENDEDSEL": 0x800, "LBS_DISABLENOSCROLL": 0x1000,
        "LBS_NODATA": 0x2000, "LBS_NOSEL": 0x4000,
    },
    "TVS": {
        "TVS_HASBUTTONS": 0x1, "TVS_HASLINES": 0x2, "TVS_LINESATROOT": 0x4,
        "TVS_EDITLABELS": 0x8, "TVS_DISABLEDRAGDROP": 0x10, "TVS_SHOWSELALWAYS": 0x20,
        "TVS_NOTOOLTIPS": 0x80, "TVS_CHECKBOXES": 0x100, "TVS_TRACKSELECT": 0x200,
        "TVS_SINGLEEXPAND": 0x400, "TVS_INFOTIP": 0x800, "TVS_FULLROWSELECT": 0x1000,
    },
    "UDS": {
        "UDS_WRAP": 0x1, "UDS_SETBUDDYINT": 0x2, "UDS_ALIGNRIGHT": 0x4, "UDS_ALIGNLEFT": 0x8,
        "UDS_AUTOBUDDY": 0x10, "UDS_ARROWKEYS": 0x20, "UDS_HORZ": 0x40, "UDS_NOTHOUSANDS": 0x80,
        "UDS_HOTTRACK": 0x100,
    },
}
# The window classes a control line may name, with the prefix of their own styles.
CLASSES = {
    "Button": "BS", "Static": "SS", "Edit": "ES", "ComboBox": "CBS", "ListBox": "LBS",
    "SysTreeView32": "TVS", "msctls_updown32": "UDS", "RichEdit20A": "ES",
    "MFCGridCtrl": None,
}
# Ids every dialog may use without defining them.
PREDEFINED_IDS = {
    "IDC_STATIC": -1, "IDOK": 1, "IDCANCEL": 2, "IDABORT": 3, "IDRETRY": 4, "IDIGNORE": 5,
    "IDYES": 6, "IDNO": 7, "IDCLOSE": 8, "IDHELP": 9,
}
CONTROL_DEFAULT_STYLE = COMMON_STYLES["WS_CHILD"] | COMMON_STYLES["WS_VISIBLE"]
DIALOG_DEFAULT_STYLE = DIALOG_STYLES["DS_SETFONT"]

NAME_ID = re.compile(r"^(ID[A-Z]?_?[A-Z0-9_]*)(?:=(\d+))?$")
DIALOG_NAME = re.compile(r"^IDD_[A-Z0-9_]+$")
CONTROL_NAME = re.compile(r"^IDC_[A-Z0-9_]+$")
IMAGE_TEXT = re.compile(r"^#(\d+)$")


class TemplateError(Exception):
    pass


class Dialog:
    def __init__(self, where, name, number, caption, cx, cy, font, points, style, ex_style):
        self.where, self.name, self.id, self.caption = where, name, number, caption
        self.cx, self.cy, self.font, self.points = cx, cy, font, points
        self.style, self.ex_style = style, ex_style
        self.controls = []


class Control:
    def __init__(self, where, cls, name, number, text, rect, style, ex_style, image):
        self.where, self.cls, self.name, self.id, self.text = where, cls, name, number, text
        self.x, self.y, self.cx, self.cy = rect
        self.style, self.ex_style, self.image = style, ex_style, image

    def is_kind(self, cls, mask, *values):
        return self.cls == cls and (self.style & mask) in values

    def is_radio(self):
        return self.is_kind("Button", 0xF, 0x4, 0x9)

    def is_group_box(self):
        return self.is_kind("Button", 0xF, 0x7)

    def visible_height(self):
        """The height a drop-down combo box takes in the dialog: its template height also
        holds its dropped list."""
        return min(self.cy, 14) if self.is_kind("ComboBox", 0x3, 0x2, 0x3) else self.cy


def tokens(line, where):
    """The fields of a line: quoted texts (unescaped) and bare words; a "#" after a blank
    outside quotes starts a comment."""
    out = []
    i = 0
    while i < len(line):
        c = line[i]
        if c in " \t":
            i += 1
        elif c == "#":
            break
        elif c == '"':
            text = []
            i += 1
            while True:
                if i >= len(line):
                    raise TemplateError(f"{where}: a quoted text is not closed")
                c = line[i]
                if c == '"':
                    i += 1
                    break
                if c != "\\":
                    text.append(c)
                    i += 1
                    continue
                e = line[i + 1] if i + 1 < len(line) else ""
                if e in SIMPLE_ESCAPES:
                    text.append(SIMPLE_ESCAPES[e])
                    i += 2
                elif e == "u":
                    digits = line[i + 2:i + 6]
                    if len(digits) != 4 or any(d not in "0123456789abcdefABCDEF" for d in digits):
                        raise TemplateError(f"{where}: \\u needs 4 hexadecimal digits")
                    code = int(digits, 16)
                    if 0xD800 <= code <= 0xDFFF:
                        raise TemplateError(f"{where}: \\u{digits} is not a character")
                    text.append(chr(code))
                    i += 6
                else:
                    raise TemplateError(f"{where}: unknown escape \\{e}")
            if i < len(line) and line[i] not in " \t":
                raise TemplateError(f"{where}: a quoted text must be followed by a blank")
            out.append(("text", "".join(text)))
        else:
            j = i
            while j < len(line) and line[j] not in " \t":
                if line[j] == '"':
                    raise TemplateError(f"{where}: a quote inside the word {line[i:j + 1]}...")
                j += 1
            out.append(("word", line[i:j]))
            i = j
    return out


def word(field, what, where):
    kind, value = field
    if kind != "word":
        raise TemplateError(f"{where}: {what} expected, found the text \"{value}\"")
    return value


def text(field, what, where):
    kind, value = field
    if kind != "text":
        raise TemplateError(f"{where}: {what} expected in double quotes, found {value}")
    return value


def number(field, what, where, low, high):
    value = word(field, what, where)
    if not re.fullmatch(r"-?\d+", value) or not low <= int(value) <= high:
        raise TemplateError(f"{where}: {what} must be a whole number from {low} to {high}, "
                            f"not {value}")
    return int(value)


def styles(field, where, prefixes, what, sets):
    """The style word: names joined by "|" (style names, names of style sets, hexadecimal
    numbers), or "-" for none. Answers (style, extended style)."""
    value = word(field, "styles", where)
    style = ex_style = 0
    if value == "-":
        return style, ex_style
    names = value.split("|")
    while names:
        name = names.pop(0)
        if name in sets:
            names = sets[name].split("|") + names
        elif re.fullmatch(r"0x[0-9A-Fa-f]{1,8}", name):
            style |= int(name, 16)
        elif name in EX_STYLES:
            ex_style |= EX_STYLES[name]
        elif name in COMMON_STYLES:
            style |= COMMON_STYLES[name]
        else:
            prefix = name.split("_", 1)[0]
            table = DIALOG_STYLES if prefix == "DS" else CLASS_STYLES.get(prefix)
            if table is None or name not in table:
                raise TemplateError(f"{where}: unknown style {name}")
            if prefix not in prefixes:
                raise TemplateError(f"{where}: style {name} does not belong to {what}")
            style |= table[name]
    return style, ex_style


def parse_style_set(fields, where, sets):
    """style NAME STYLES: a name for styles that many lines share."""
    if len(fields) != 3:
        raise TemplateError(f"{where}: a style line is: style NAME STYLE|STYLE...")
    name = word(fields[1], "the name of the style set", where)
    value = word(fields[2], "styles", where)
    if not re.fullmatch(r"[A-Z][A-Z0-9]*", name):
        raise TemplateError(f"{where}: a style set's name is capitals and digits: {name}")
    if name in sets:
        raise TemplateError(f"{where}: style set {name} is given twice")
    for part in value.split("|"):
        if part in sets:
            raise TemplateError(f"{where}: a style set cannot name another ({part})")
    sets[name] = value


def resolve_name(field, where, pattern, kind):
    value = word(field, f"{kind} id (NAME=NUMBER)", where)
    found = NAME_ID.match(value)
    if not found:
        raise TemplateError(f"{where}: {value} is not NAME=NUMBER or a name")
    name, digits = found.group(1), found.group(2)
    if name in PREDEFINED_IDS and kind == "control":
        if digits is not None and int(digits) != PREDEFINED_IDS[name]:
            raise TemplateError(f"{where}: {name} is {PREDEFINED_IDS[name]}, not {digits}")
        return name, PREDEFINED_IDS[name]
    if not pattern.match(name):
        raise TemplateError(f"{where}: {kind} names begin with "
                            f"{'IDD_' if kind == 'dialog' else 'IDC_'}: {name}")
    if digits is None:
        return name, None  # defined on another line
    if not 1 <= int(digits) <= 65535:
        raise TemplateError(f"{where}: the id of {name} must be from 1 to 65535")
    return name, int(digits)


def parse_dialog(fields, where, sets):
    if len(fields) != 8:
        raise TemplateError(f"{where}: a dialog line is: dialog IDD_NAME=NUMBER \"Caption\" "
                            "WIDTH HEIGHT \"Font\" POINTS STYLES")
    name, number_ = resolve_name(fields[1], where, DIALOG_NAME, "dialog")
    if number_ is None:
        raise TemplateError(f"{where}: a dialog needs its number: {name}=NUMBER")
    caption = text(fields[2], "the caption", where)
    cx = number(fields[3], "the width", where, 1, 32767)
    cy = number(fields[4], "the height", where, 1, 32767)
    font = text(fields[5], "the font face", where)
    if not font:
        raise TemplateError(f"{where}: the font face is empty")
    points = number(fields[6], "the font size", where, 1, 72)
    style, ex_style = styles(fields[7], where, ("DS",), "a dialog", sets)
    return Dialog(where, name, number_, caption, cx, cy, font, points,
                  style | DIALOG_DEFAULT_STYLE, ex_style)


def parse_control(fields, where, sets):
    if len(fields) not in (7, 8):
        raise TemplateError(f"{where}: a control line is: CLASS IDC_NAME=NUMBER \"text\" "
                            "X Y WIDTH HEIGHT [STYLES]")
    cls = word(fields[0], "a window class", where)
    if cls not in CLASSES:
        raise TemplateError(f"{where}: unknown window class {cls} (known: "
                            f"{', '.join(CLASSES)})")
    name, number_ = resolve_name(fields[1], where, CONTROL_NAME, "control")
    label = text(fields[2], "the text", where)
    rect = [number(fields[3 + i], what, where, 0 if i < 2 else 1, 32767)
            for i, what in enumerate(("x", "y", "the width", "the height"))]
    prefix = CLASSES[cls]
    style, ex_style = (styles(fields[7], where, (prefix,) if prefix else (), cls, sets)
                       if len(fields) == 8 else (0, 0))
    image = 0
    if cls == "Static" and (style & 0x1F) in (0x3, 0xE):  # SS_ICON, SS_BITMAP
        found = IMAGE_TEXT.match(label)
        if label and (not found or not 1 <= int(found.group(1)) <= 65535):
            raise TemplateError(f"{where}: a picture's text is #RESOURCE or empty, "
                                f"not \"{label}\"")
        image, label = (int(found.group(1)) if found else 0), ""
    return Control(where, cls, name, number_, label, rect, style | CONTROL_DEFAULT_STYLE,
                   ex_style, image)


def read_dialogs(path):
    dialogs = []
    sets = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for index, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        where = f"{os.path.basename(path)}:{index}"
        fields = tokens(line, where)
        if not fields:
            continue
        if fields[0] == ("word", "style"):
            parse_style_set(fields, where, sets)
        elif fields[0] == ("word", "dialog"):
            dialogs.append(parse_dialog(fields, where, sets))
        elif not dialogs:
            raise TemplateError(f"{where}: a control before the first dialog line")
        else:
            dialogs[-1].controls.append(parse_control(fields, where, sets))
    resolve_and_check(dialogs)
    return dialogs


def overlaps(a, b):
    return (a.x < b.x + b.cx and b.x < a.x + a.cx and a.y < b.y + b.visible_height() and
            b.y < a.y + a.visible_height())


def resolve_and_check(dialogs):
    """Gives names without numbers the number defined elsewhere and checks the rules that
    span lines."""
    numbers = {}  # control name -> (number, where defined)
    for dialog in dialogs:
        for control in dialog.controls:
            if control.id is None or control.name in PREDEFINED_IDS:
                continue
            known = numbers.get(control.name)
            if known and known[0] != control.id:
                raise TemplateError(f"{control.where}: {control.name} is {known[0]} "
                                    f"at {known[1]}, not {control.id}")
            numbers.setdefault(control.name, (control.id, control.where))
    dialog_ids, dialog_names = {}, {}
    for dialog in dialogs:
        for seen, key in ((dialog_ids, dialog.id), (dialog_names, dialog.name)):
            if key in seen:
                raise TemplateError(f"{dialog.where}: dialog {key} is already given at "
                                    f"{seen[key]}")
            seen[key] = dialog.where
        if not dialog.controls:
            raise TemplateError(f"{dialog.where}: dialog {dialog.name} has no controls")
        ids = {}
        for i, control in enumerate(dialog.controls):
            where = control.where
            if control.id is None:
                if control.name not in numbers:
                    raise TemplateError(f"{where}: {control.name} has no number: give it as "
                                        f"{control.name}=NUMBER on one of its lines")
                control.id = numbers[control.name][0]
            if control.id != -1:
                if control.id in ids:
                    raise TemplateError(f"{where}: id {control.id} ({control.name}) is already "
                                        f"used in {dialog.name} at {ids[control.id]}")
                ids[control.id] = where
            if (control.x + control.cx > dialog.cx or
                    control.y + control.visible_height() > dialog.cy):
                raise TemplateError(f"{where}: {control.name} reaches beyond the dialog "
                                    f"({dialog.cx} x {dialog.cy})")
            previous = dialog.controls[i - 1] if i else None
            group = COMMON_STYLES["WS_GROUP"]
            if control.is_radio() and not (previous and previous.is_radio()):
                if not control.style & group:
                    raise TemplateError(f"{where}: the first radio button of a group needs "
                                        "WS_GROUP")
            if previous and previous.is_radio() and not control.is_radio():
                if not control.style & group:
                    raise TemplateError(f"{where}: the control after a radio group needs "
                                        "WS_GROUP, or it joins the group")
            if control.cls == "msctls_updown32" and control.style & 0x10:  # UDS_AUTOBUDDY
                if not previous or previous.cls not in ("Edit", "RichEdit20A"):
                    raise TemplateError(f"{where}: an up-down with UDS_AUTOBUDDY must follow "
                                        "its edit")
            if not control.is_group_box():
                for other in dialog.controls[:i]:
                    if not other.is_group_box() and overlaps(control, other):
                        raise TemplateError(f"{where}: {control.name} overlaps {other.name} "
                                            f"of {other.where}")


def c_string(value):
    """A narrow literal in ASCII holding the UTF-8 bytes; other bytes as three-digit octal
    escapes (which cannot run into a following digit)."""
    out = []
    for byte in value.encode("utf-8"):
        c = chr(byte)
        if c == '"':
            out.append('\\"')
        elif c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def array_name(dialog):
    return "k" + "".join(part.capitalize() for part in dialog.name[4:].split("_"))


def generate_table(dialogs, source_name):
    lines = [
        f"// Generated by resources/gen_dialogs.py from resources/{source_name}: do not edit.",
        "#include <resources/DialogTemplates.h>",
        "",
        "#include <algorithm>",
        "#include <iterator>",
        "",
        "namespace {",
        "",
        "// {class, id symbol, id, text, x, y, cx, cy, style, exStyle, image}",
    ]
    for dialog in dialogs:
        lines.append(f"constexpr DialogControlTemplate {array_name(dialog)}[] = {{")
        for c in dialog.controls:
            lines.append(f"    {{{c_string(c.cls)}, {c_string(c.name)}, {c.id}, "
                         f"{c_string(c.text)}, {c.x}, {c.y}, {c.cx}, {c.cy}, "
                         f"0x{c.style:08X}u, 0x{c.ex_style:08X}u, {c.image}}},")
        lines += ["};", ""]
    lines += [
        "// {id symbol, id, caption, cx, cy, font, points, style, exStyle, controls}, sorted by id.",
        "constexpr DialogTemplate kDialogs[] = {",
    ]
    for d in sorted(dialogs, key=lambda d: d.id):
        lines.append(f"    {{{c_string(d.name)}, {d.id}, {c_string(d.caption)}, {d.cx}, "
                     f"{d.cy}, {c_string(d.font)}, {d.points}, 0x{d.style:08X}u, "
                     f"0x{d.ex_style:08X}u, {array_name(d)}}},")
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const DialogTemplate> DialogTemplates() { return kDialogs; }",
        "",
        "const DialogTemplate* FindDialogTemplate(int id) {",
        "  const auto found = std::lower_bound(",
        "      std::begin(kDialogs), std::end(kDialogs), id,",
        "      [](const DialogTemplate& dialog, int wanted) { return dialog.id < wanted; });",
        "  return found != std::end(kDialogs) && found->id == id ? found : nullptr;",
        "}",
        "",
        "const DialogTemplate* FindDialogTemplate(std::string_view name) {",
        "  for (const DialogTemplate& dialog : kDialogs) {",
        "    if (name == dialog.name) return &dialog;",
        "  }",
        "  return nullptr;",
        "}",
        "",
    ]
    return "\n".join(lines)


def generate_header(dialogs, source_name):
    lines = [
        f"// Generated by resources/gen_dialogs.py from resources/{source_name}: do not edit.",
        "#pragma once",
        "",
        "// Dialog resource numbers.",
    ]
    for d in sorted(dialogs, key=lambda d: d.name):
        lines.append(f"inline constexpr int {d.name} = {d.id};")
    lines += ["", "// Control ids (one number may have a name for each of its uses)."]
    names = {}
    for d in dialogs:
        for c in d.controls:
            if c.name not in PREDEFINED_IDS:
                names[c.name] = c.id
    for name in sorted(names):
        lines.append(f"inline constexpr int {name} = {names[name]};")
    lines.append("")
    return "\n".join(lines)


def dump_text(value):
    """A text of the canonical form: in double quotes, its UTF-8 bytes outside the printable
    ASCII range, the double quote and the backslash as \\xHH."""
    out = []
    for byte in value.encode("utf-8"):
        if 0x20 <= byte < 0x7F and byte not in (0x22, 0x5C):
            out.append(chr(byte))
        else:
            out.append(f"\\x{byte:02X}")
    return '"' + "".join(out) + '"'


def dump(dialogs):
    """The canonical form in which the round-trip test compares the parsed file with the
    compiled table (resources/tests/DumpDialogTemplates.cpp writes the same form)."""
    lines = []
    for d in sorted(dialogs, key=lambda d: d.id):
        lines.append(f"dialog {d.name} {d.id} {dump_text(d.caption)} {d.cx} {d.cy} "
                     f"{dump_text(d.font)} {d.points} {d.style:08X} {d.ex_style:08X} "
                     f"{len(d.controls)}")
        for c in d.controls:
            lines.append(f"  {c.cls} {c.name} {c.id} {dump_text(c.text)} {c.x} {c.y} {c.cx} "
                         f"{c.cy} {c.style:08X} {c.ex_style:08X} {c.image}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="only check that the generated files are up to date")
    parser.add_argument("--dump", action="store_true",
                        help="print the templates in the round-trip test's canonical form")
    parser.add_argument("--source", default=SOURCE)
    parser.add_argument("--table", default=TABLE)
    parser.add_argument("--header", default=HEADER)
    args = parser.parse_args()
    try:
        dialogs = read_dialogs(args.source)
    except TemplateError as e:
        print(f"gen_dialogs.py: {e}", file=sys.stderr)
        return 2
    if args.dump:
        sys.stdout.write(dump(dialogs))
        return 0
    name = os.path.basename(args.source)
    outputs = {args.table: generate_table(dialogs, name),
               args.header: generate_header(dialogs, name)}
    if args.check:
        stale = []
        for path, text_ in outputs.items():
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except FileNotFoundError:
                current = None
            if current != text_:
                stale.append(path)
        for path in stale:
            print(f"{os.path.relpath(path, HERE)} is out of date with {name}: "
                  "run resources/gen_dialogs.py", file=sys.stderr)
        return 1 if stale else 0
    for path, text_ in outputs.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="utf-8", newline="") as f:
            f.write(text_)
        os.replace(temporary, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
