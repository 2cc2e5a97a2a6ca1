#!/usr/bin/env python3
"""Writes the "DBAS" resources of the database test image into the given folder:
each u32 engine-name length, the name, u32 data size, the data (host order),
or a malformed variant of that layout."""
import struct
import sys


def dbas(name, data, name_length=None, size=None):
    n = len(name) if name_length is None else name_length
    s = len(data) if size is None else size
    return struct.pack("<I", n) + name + struct.pack("<I", s) + data


RESOURCES = {
    128: dbas(b"TestEngine", b"full"),
    129: dbas(b"testengine", b"bare"),
    130: dbas(b"TestEngine", b"nosql"),
    131: dbas(b"VORNDB", b"full"),
    132: dbas(b"TestEngine", b"full", name_length=1000),
    133: dbas(b"TestEngine", b"full", size=5),
    134: dbas(b"", b""),
    135: dbas(b"NoSuchEngine", b"full"),
    136: b"\x0a\x00",
    137: dbas(b"TestEngine\x00x", b"full"),
}

for rid, data in RESOURCES.items():
    with open(f"{sys.argv[1]}/dbas_{rid}.bin", "wb") as f:
        f.write(data)
