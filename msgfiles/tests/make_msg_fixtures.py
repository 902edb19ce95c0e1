#!/usr/bin/python3
"""Writes the message-file fixtures of the msgfiles tests into a folder.

Each message is laid out as a folder tree (folders are storages, files are streams) and
packed into a compound file by libgsf's `gsf createole`. Usage: make_msg_fixtures.py OUTDIR.
Also writes OUTDIR/rtf-body.rtf, the RTF that rtf.msg holds compressed.

shared.msg: ten attachments whose data streams all lead to the first one's 64 KB (their
directory entries changed after packing to its start sector and size): read blindly its
parts take ten times what the file holds.
"""
import os
import shutil
import struct
import subprocess
import sys

PREFIX = (b"{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss "
          b"\\fmodern \\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier"
          b"{\\colortbl\\red0\\green0\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx")
assert len(PREFIX) == 207


def crc32(data):
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = 0xEDB88320 ^ (c >> 1) if c & 1 else c >> 1
        table.append(c)
    crc = 0
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def compress_rtf(raw):
    """Greedy LZFu: literals and references of 2 to 17 bytes into the last 4095 bytes.

    References into the dictionary's line end (positions 160 to 206) are not made, so that
    readers that disagree on those bytes still read the same text.
    """
    buf = bytearray(PREFIX) + raw
    w = len(PREFIX)
    tokens = []
    while w < len(buf):
        best, best_pos = 0, 0
        for p in range(max(0, w - 4095), w):
            if 160 <= p < 207:
                continue
            n = 0
            while n < 17 and w + n < len(buf) and buf[p + n] == buf[w + n]:
                n += 1
            if n > best:
                best, best_pos = n, p
        if best >= 2:
            tokens.append((best_pos % 4096, best))
            w += best
        else:
            tokens.append(buf[w])
            w += 1
    tokens.append((w % 4096, 2))  # the end mark
    data = bytearray()
    for i in range(0, len(tokens), 8):
        group = tokens[i:i + 8]
        control = 0
        body = bytearray()
        for bit, token in enumerate(group):
            if isinstance(token, tuple):
                control |= 1 << bit
                offset, length = token
                body += bytes([offset >> 4, ((offset & 15) << 4) | (length - 2)])
            else:
                body.append(token)
        data.append(control)
        data += body
    header = struct.pack("<IIII", len(data) + 12, len(raw), 0x75465A4C, crc32(data))
    return header + bytes(data)


def utf16(text):
    return text.encode("utf-16-le")


def filetime(year, month, day, hour, minute, second):
    import calendar
    seconds = calendar.timegm((year, month, day, hour, minute, second))
    return (seconds + 11644473600) * 10000000


def properties(header_size, entries):
    """A fixed-length properties stream: a header of zeros, then (tag, value) entries."""
    out = bytearray(header_size)
    for tag, value in entries:
        out += struct.pack("<IIQ", tag, 6, value)
    return bytes(out)


def write(root, path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def text_prop(id_, text, codec=None):
    """A text property: UTF-16 (PT_UNICODE), or 8-bit in the codec (PT_STRING8)."""
    if codec is not None:
        return ("__substg1.0_%04X001E" % id_, text.encode(codec))
    return ("__substg1.0_%04X001F" % id_, utf16(text))


def message_tree(root, msg, header_size):
    """msg: dict with 'streams' [(name, bytes)], 'props' [(tag, value)], 'recipients'
    [(name, address, type)], 'attachments' [dict], 'codec' (recipients' and attachments'
    texts 8-bit in that codec when set)."""
    codec = msg.get("codec")
    write(root, "__properties_version1.0", properties(header_size, msg.get("props", [])))
    for name, data in msg.get("streams", []):
        write(root, name, data)
    for i, (name, address, kind) in enumerate(msg.get("recipients", [])):
        sub = "__recip_version1.0_#%08X/" % i
        write(root, sub + "__properties_version1.0", properties(8, [(0x0C150003, kind)]))
        for stream, data in (text_prop(0x3001, name, codec), text_prop(0x39FE, address, codec)):
            write(root, sub + stream, data)
    for i, att in enumerate(msg.get("attachments", [])):
        sub = "__attach_version1.0_#%08X/" % i
        write(root, sub + "__properties_version1.0", properties(8, []))
        for id_ in (0x3001, 0x3704, 0x3707):
            if id_ in att:
                name, data = text_prop(id_, att[id_], codec)
                write(root, sub + name, data)
        if "data" in att:
            write(root, sub + "__substg1.0_37010102", att["data"])
        if "embedded" in att:
            message_tree(os.path.join(root, sub + "__substg1.0_3701000D"), att["embedded"], 24)


def pack(out, name, msg):
    tree = os.path.join(out, name + ".tree")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    message_tree(tree, msg, 32)
    target = os.path.abspath(os.path.join(out, name))
    subprocess.run(["gsf", "createole", target] + sorted(os.listdir(tree)), cwd=tree,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(tree)


RTF_BODY = (b"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
            b"\\pard\\f0\\fs20 Dear team,\\par\r\n"
            b"The budget is attached. The budget is final. The budget is final.\\par\r\n"
            b"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\par\r\n}\r\n")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sent = filetime(2024, 3, 5, 14, 7, 9)

    plain = {
        "props": [(0x00390040, sent)],
        "streams": [
            text_prop(0x0037, "Quarterly report"),
            text_prop(0x001A, "IPM.Note"),
            text_prop(0x0C1A, "Alice Example"),
            text_prop(0x0C1F, "alice@example.com"),
            text_prop(0x0E04, "Bob Example"),
            text_prop(0x1000, "Hello Bob,\r\nthe report is attached.\r\nAlice\r\n"),
        ],
        "recipients": [("Bob Example", "bob@example.com", 1),
                       ("Carol Example", "carol@example.com", 2)],
        "attachments": [
            {0x3001: "report.csv", 0x3707: "report.csv", 0x3704: "REPORT.CSV",
             "data": b"quarter,total\r\nQ1,100\r\nQ2,250\r\n"},
            {0x3704: "NOTES.TXT", "data": bytes(range(256)) * 3},
            {0x3001: "no name", "data": b"lost"},
        ],
    }
    pack(out, "plain.msg", plain)

    embedded = {
        "props": [(0x00390040, filetime(2023, 12, 31, 23, 59, 58))],
        "streams": [
            text_prop(0x0037, "Inner note"),
            text_prop(0x0C1A, "Dan Example"),
            text_prop(0x0C1F, "dan@example.com"),
            text_prop(0x1000, "The inner body.\r\n"),
        ],
        "attachments": [{0x3707: "inner.bin", "data": b"\x00\x01inner\xff"}],
    }
    rtf = {
        "props": [(0x00390040, sent)],
        "streams": [
            text_prop(0x0037, "Budget {draft} \\ \u00dcbersicht \u65e5\u672c"),
            text_prop(0x0C1A, "Eve {Example}"),
            text_prop(0x0C1F, "eve@example.com"),
            text_prop(0x1000, "Dear team, the budget is attached.\r\n"),
            ("__substg1.0_10090102", compress_rtf(RTF_BODY)),
        ],
        "recipients": [("Frank Example", "frank@example.com", 1)],
        "attachments": [
            {0x3001: "budget.xlsx", 0x3707: "budget.xlsx", "data": b"PK\x03\x04 budget" * 40},
            {0x3001: "Inner note", "embedded": embedded},
        ],
    }
    pack(out, "rtf.msg", rtf)
    write(out, "rtf-body.rtf", RTF_BODY)

    # No subject, an 8-bit sender name in UTF-8 (the internet code page 65001), the date only
    # in the transport headers.
    headers = ("Received: from mx.example.com by example.org; Tue, 2 Jan 2024 08:00:00 +0000\r\n"
               "Date: Tue, 2 Jan 2024 09:30:15 +0100\r\nSubject: \r\n")
    nodate = {
        "props": [(0x3FDE0003, 65001)],
        "streams": [
            ("__substg1.0_0C1A001E", "Gr\u00e9goire".encode("utf-8")),
            text_prop(0x0C1F, "not an address"),
            text_prop(0x007D, headers),
            text_prop(0x1000, "No subject here.\r\n"),
        ],
    }
    pack(out, "nosubject.msg", nodate)

    # Embedded messages 20 deep, each with the subject "Level N".
    deep = {"streams": [text_prop(0x0037, "Level 20")]}
    for level in range(19, -1, -1):
        deep = {"streams": [text_prop(0x0037, "Level %d" % level)],
                "attachments": [{0x3001: "Level %d" % (level + 1), "embedded": deep}]}
    pack(out, "deep.msg", deep)

    # A saved message among the attachments, and names that are no plain file names.
    with open(os.path.join(out, "plain.msg"), "rb") as f:
        saved = f.read()
    outer = {
        "streams": [text_prop(0x0037, "Forwarded"), text_prop(0x1000, "See attached.\r\n")],
        "attachments": [
            {0x3707: "forwarded.msg", "data": saved},
            {0x3707: "..", "data": b"dots"},
            {0x3707: "../../escape.txt", "data": b"escape"},
            {0x3707: "broken.MSG", "data": b"not a message at all"},
        ],
    }
    pack(out, "outer.msg", outer)

    # 8-bit texts (PT_STRING8) in the code page the message names: none (Windows-1252), the
    # message code page (0x3FFD), the internet code page (0x3FDE) or both.
    cp1252 = {
        "props": [(0x00390040, sent)],
        "codec": "cp1252",
        "streams": [
            text_prop(0x0037, "R\u00e9sum\u00e9 f\u00fcr Gr\u00e9goire \u2013 \u20ac 5", "cp1252"),
            text_prop(0x0C1A, "Gr\u00e9goire M\u00fcller", "cp1252"),
            text_prop(0x0C1F, "gregoire@example.com", "cp1252"),
            text_prop(0x1000, "Gr\u00fc\u00dfe aus Z\u00fcrich,\r\nle r\u00e9sum\u00e9 est "
                      "joint.\r\n", "cp1252"),
        ],
        "recipients": [("Zo\u00eb \u00c6r\u00f8", "zoe@example.com", 1)],
        "attachments": [{0x3707: "R\u00e9sum\u00e9.txt", "data": b"curriculum vitae\r\n"}],
    }
    pack(out, "cp1252.msg", cp1252)
    report = {
        "props": [(0x00390040, sent), (0x3FFD0003, 1251)],
        "codec": "cp1251",
        "streams": [
            text_prop(0x0037, "\u041a\u043e\u043d\u0444\u0438\u0434\u0435\u043d\u0446\u0438"
                      "\u0430\u043b\u044c\u043d\u043e: \u043e\u0442\u0447\u0451\u0442",
                      "cp1251"),
            text_prop(0x0C1A, "\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432",
                      "cp1251"),
            text_prop(0x0C1F, "ivan@example.com", "cp1251"),
            text_prop(0x1000, "\u0411\u044e\u0434\u0436\u0435\u0442 \u043e\u0442\u0434\u0435"
                      "\u043b\u0430 \u0443\u0442\u0432\u0435\u0440\u0436\u0434\u0451\u043d. "
                      "\u0420\u0430\u0441\u0445\u043e\u0434\u044b \u043d\u0430 \u043e\u0431"
                      "\u043e\u0440\u0443\u0434\u043e\u0432\u0430\u043d\u0438\u0435 \u0432"
                      "\u044b\u0440\u043e\u0441\u043b\u0438 \u0432\u0434\u0432\u043e\u0435."
                      "\r\n", "cp1251"),
        ],
        "recipients": [("\u041c\u0430\u0440\u0438\u044f", "maria@example.com", 1)],
        "attachments": [{0x3707: "\u041e\u0442\u0447\u0451\u0442.txt", "data": b"report\r\n"}],
    }
    pack(out, "cp1251.msg", report)
    invitation = {
        "props": [(0x3FDE0003, 1251)],
        "streams": [
            text_prop(0x0037, "\u041f\u0440\u0438\u0433\u043b\u0430\u0448\u0435\u043d\u0438"
                      "\u0435 \u043d\u0430 \u0441\u043e\u0431\u0440\u0430\u043d\u0438\u0435",
                      "cp1251"),
            text_prop(0x0C1A, "\u041c\u0430\u0440\u0438\u044f \u0421\u043c\u0438\u0440\u043d"
                      "\u043e\u0432\u0430", "cp1251"),
            text_prop(0x1000, "\u0421\u043e\u0431\u0440\u0430\u043d\u0438\u0435 \u0430\u043a"
                      "\u0446\u0438\u043e\u043d\u0435\u0440\u043e\u0432 \u0441\u043e\u0441"
                      "\u0442\u043e\u0438\u0442\u0441\u044f \u0432 \u043f\u044f\u0442\u043d"
                      "\u0438\u0446\u0443 \u0432 \u0430\u043a\u0442\u043e\u0432\u043e\u043c "
                      "\u0437\u0430\u043b\u0435.\r\n", "cp1251"),
        ],
    }
    pack(out, "cp1251-internet.msg", invitation)
    # KOI8-R named by both properties; an embedded message that names none reads with its
    # parent's code page.
    inner8 = {"streams": [text_prop(0x0037, "\u0412\u043b\u043e\u0436\u0435\u043d\u0438\u0435",
                                    "koi8_r")]}
    koi8 = {
        "props": [(0x3FFD0003, 20866), (0x3FDE0003, 20866)],
        "streams": [text_prop(0x0037, "\u041f\u0440\u0438\u0432\u0435\u0442", "koi8_r")],
        "attachments": [{0x3001: "inner", "embedded": inner8}],
    }
    pack(out, "koi8.msg", koi8)


def share_attachment_data(path, count):
    """Points the data streams of attachments 1..count-1 at the sectors of attachment 0's."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    first_dir = struct.unpack_from("<I", data, 48)[0]
    fat = []  # the FAT from the header's first 109 DIFAT entries
    for i in range(109):
        fat_sector = struct.unpack_from("<I", data, 76 + 4 * i)[0]
        if fat_sector >= 0xFFFFFFFA:
            break
        offset = 512 + fat_sector * sector
        fat += struct.unpack_from("<%dI" % (sector // 4), data, offset)
    entries = []
    current = first_dir
    while current < 0xFFFFFFFA:
        offset = 512 + current * sector
        for i in range(sector // 128):
            entries.append(offset + i * 128)
        current = fat[current]
    target = "__substg1.0_37010102".encode("utf-16-le")
    streams = [e for e in entries if data[e:e + len(target)] == target]
    assert len(streams) == count, len(streams)
    # Entries of the same name: ordered by their storages' order in the file they are not, so
    # the largest is the first attachment's.
    streams.sort(key=lambda e: -struct.unpack_from("<Q", data, e + 120)[0])
    start, size = struct.unpack_from("<IQ", data, streams[0] + 116)
    for e in streams[1:]:
        struct.pack_into("<IQ", data, e + 116, start, size)
    with open(path, "wb") as f:
        f.write(data)


def shared_msg(out):
    attachments = [{0x3707: "big.bin", "data": bytes(range(256)) * 256}]
    attachments += [{0x3707: "copy%d.bin" % i, "data": b"small"} for i in range(1, 10)]
    pack(out, "shared.msg", {"streams": [text_prop(0x0037, "Shared"),
                                         text_prop(0x1000, "Ten attachments.\r\n")],
                             "attachments": attachments})
    share_attachment_data(os.path.join(out, "shared.msg"), 10)


if __name__ == "__main__":
    main()
    shared_msg(sys.argv[1])
