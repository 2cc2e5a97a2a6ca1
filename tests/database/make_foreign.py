#!/usr/bin/env python3
"""Builds, from the file layout alone, a database left by a host that keeps no
journal and stopped inside a transaction (generation 5, flag 1):

  make_foreign.py OUT [--bad-separator]

Table "t" (keyless, rows 1 to 6 committed by generation 3) sat in one data leaf,
page 1. Generation 5 then deleted row 2, inserted rows 7 and 8, and split the leaf:
page 1 became a branch root over page 2 (rows 1 to 3) and the new page 3 (rows 4
to 8). Nothing of generation 5 was committed. --bad-separator points the second
branch entry past the end of the file.
"""
import struct
import sys

PAGE = 8192


def entry(status, stamp, body):
    return struct.pack(">H", 6 + len(body)) + status + struct.pack(">I", stamp)[1:] + body


def row(rid, status=b"A", stamp=3):
    payload = b"row%d" % rid
    return entry(status, stamp, struct.pack(">I", rid) + bytes([1, 14]) + struct.pack(">I", len(payload)) + payload)


def page(ptype, tree, gen, entries):
    data = b"".join(entries)
    head = struct.pack(">IIIIH", ptype, tree, gen, 0xFFFFFFFF, len(data))
    return (head + data).ljust(PAGE, b"\0")


def main():
    out = sys.argv[1]
    bad = "--bad-separator" in sys.argv
    header = struct.pack(">6I", 0xFEEDDBDB, 1, 5, 1, 100, 0).ljust(64, b"\0")
    catalog = page(0xBEEF0002, 0, 2, [entry(b"A", 2, struct.pack(">III", 99, 1, 1) + b"t")])
    second_child = 9 if bad else 3
    branch = page(0x0001BEEF, 1, 5, [
        entry(b"A", 5, struct.pack(">HI", 0, 2)),
        entry(b"A", 5, struct.pack(">HI", 5, second_child) + struct.pack("<I", 4)),
    ])
    left = page(0xBEEF0003, 1, 5, [row(1), row(2, b"D", 5), row(3)])
    right = page(0xBEEF0003, 1, 5, [row(4), row(5), row(6), row(7, b"A", 5), row(8, b"A", 5)])
    with open(out, "wb") as f:
        f.write(header + catalog + branch + left + right)


if __name__ == "__main__":
    main()
