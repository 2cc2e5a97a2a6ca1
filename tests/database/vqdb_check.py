#!/usr/bin/env python3
"""Checks database files of the built-in engine against the file layout, written
from the layout alone (it shares no code with the engine):

  vqdb_check.py [--open-transaction] [--lone-long-values] FILE...

Every number is big-endian. The header is 64 bytes (magic 0xFEEDDBDB, version 1,
generation, transaction flag, next row id, catalog root, 40 zero bytes); pages of
8192 bytes follow: an 18-byte page header (type, tree number, page generation,
transaction link, used) and a data area of 8174 bytes holding entries back to
back, each starting with its length, status ("A" or "D") and a 24-bit stamp.

Checked: the header; every page (known type, used at most 8174, entries tiling the
used bytes, each entry's own layout, data records' columns of known types ending
at the record's end); the catalog tree and every table tree from their roots (each
page reached once, leaves of the tree's kind, keys in order within each page,
every key of a child between its separator and the next one); live row ids unique;
no two live rows of a table with key columns sharing one key; every long value a
live row names (columns of types 15 and 16) and every chunk a long value's list
names is a live row of "sys$blob", and every live row of "sys$blob" is named by a
live row or a list (not checked in a file with an open transaction, whose pages
may lie on the disk in any order; --lone-long-values allows long values that
nothing names, for files whose long values were written without rows).
The transaction flag must be 0 unless --open-transaction is given. Exit status 0
when every file passes; otherwise each fault is printed.
"""
import struct
import sys

PAGE = 8192
HEADER = 64
AREA = PAGE - 18
BRANCH, CATALOG, DATA = 0x0001BEEF, 0xBEEF0002, 0xBEEF0003

COLLATION = bytes.fromhex(
    "000102030405060708090A0B0C0D0E0F" "101112131415161718191A1B1C1D1E1F"
    "2022232829 2A2B2C2F30313233343536".replace(" ", "") + "3738393A3B3C3D3E3F404142434445 46".replace(" ", "") +
    "474858 5A5E606A6E70727D7F81838589".replace(" ", "") + "999B9D9FA2A4AEB0B2B4B8BABBBCBDBE" +
    "BF4F595C5F656B6F71777E8082848790" + "9A9C9EA0A3A9AFB1B3B5B9C0C1C2C3C4" +
    "4C4E5B61868DA8505152535455 5D6667".replace(" ", "") + "6869797A7B7C889192939495AAABACAD" +
    "C5C6C7C8C9CACBA1CCCDCECFD0D1568F" + "D2D3D4D5D6D7D8D9DADBDCDDDEDF5796" +
    "E0E1E2E3E4E5E62425E7214A4D8E9798" + "E8E926272D2EEAEBB6B7ECEDEEEF6C6D" +
    "F0F1F2F3F44B63496462737576748A8C" + "F58BA5A7A678F6F7F8F9FAFBFCFDFEFF")
assert sorted(COLLATION) == list(range(256))

FIXED = {2: 2, 3: 4, 6: 4, 7: 8, 8: 6, 9: 6, 12: 1, 15: 4, 16: 4}


class Fault(Exception):
    pass


def u16(b, o):
    return struct.unpack_from(">H", b, o)[0]


def u32(b, o):
    return struct.unpack_from(">I", b, o)[0]


def columns(rec):
    """The columns of a data record: {id: (type, value bytes)}."""
    out = {}
    o = 10
    while o < len(rec):
        if o + 2 > len(rec):
            raise Fault("a data record ends inside a column head")
        cid, typ = rec[o], rec[o + 1]
        o += 2
        if typ in FIXED:
            n = FIXED[typ]
            if o + n > len(rec):
                raise Fault("a column runs past its record")
            out[cid] = (typ, rec[o:o + n])
            o += n
        elif typ in (5, 14):
            if o + 4 > len(rec):
                raise Fault("a column length runs past its record")
            n = u32(rec, o)
            if o + 4 + n > len(rec):
                raise Fault("a text or binary column runs past its record")
            out[cid] = (typ, rec[o + 4:o + 4 + n])
            o += 4 + n
        else:
            raise Fault("a column of unknown type %d" % typ)
    return out


def key_part(col):
    if col is None:
        return b"\x00"
    typ, v = col
    if typ in (2, 3, 15, 16):
        return b"\x01" + bytes([v[0] ^ 0x80]) + v[1:]
    if typ in (5, 14):
        return b"\x01" + bytes(COLLATION[c] for c in v) + b"\x00"
    if typ in (6, 7):
        if v[0] & 0x80:
            return b"\x01" + bytes(c ^ 0xFF for c in v)
        return b"\x01" + bytes([v[0] ^ 0x80]) + v[1:]
    return b"\x01" + v  # dates, times, booleans as stored


def entry_key(ptype, e, keycols):
    if ptype == BRANCH:
        return e[12:]
    if ptype == CATALOG:
        return b"\x01\x01" + bytes(COLLATION[c] for c in e[18:]) + b"\x00"
    if not keycols:
        return e[6:10][::-1]
    cols = columns(e)
    return b"".join(key_part(cols.get(c)) for c in keycols)


def entries(page, count):
    """The entries of a page after checking its layout."""
    ptype, used = u32(page, 0), u16(page, 16)
    if ptype not in (BRANCH, CATALOG, DATA):
        raise Fault("unknown page type %08X" % ptype)
    if used > AREA:
        raise Fault("used %d exceeds the data area" % used)
    out = []
    o = 18
    end = 18 + used
    while o < end:
        if o + 2 > end:
            raise Fault("an entry head runs past the used bytes")
        n = u16(page, o)
        if n < 6 or o + n > end:
            raise Fault("an entry of length %d at %d does not fit" % (n, o - 18))
        e = page[o:o + n]
        if e[2] not in b"AD":
            raise Fault("an entry of unknown status %r" % e[2:3])
        if ptype == CATALOG:
            if n < 18 or u32(e, 14) != n - 18:
                raise Fault("a catalog record's name length does not match")
            if u32(e, 10) >= count:
                raise Fault("a catalog record's root lies past the end")
        elif ptype == BRANCH:
            if n < 12:
                raise Fault("a branch entry is too short")
            if u32(e, 8) >= count:
                raise Fault("a branch entry's child lies past the end")
        else:
            if n < 10:
                raise Fault("a data record is too short")
            columns(e)
        out.append(e)
        o += n
    return ptype, out


def check(path, open_transaction, lone_long_values=False):
    data = open(path, "rb").read()
    if len(data) < HEADER:
        raise Fault("shorter than the header")
    magic, version, gen, flag, nextrow, croot = struct.unpack_from(">6I", data, 0)
    if magic != 0xFEEDDBDB or version != 1:
        raise Fault("bad magic or version")
    if flag not in (0, 1) or (flag and not open_transaction):
        raise Fault("transaction flag %d" % flag)
    if any(data[24:64]):
        raise Fault("reserved header bytes are not zero")
    if (len(data) - HEADER) % PAGE:
        raise Fault("length %d is not the header plus whole pages" % len(data))
    count = (len(data) - HEADER) // PAGE
    pages = [data[HEADER + i * PAGE:HEADER + (i + 1) * PAGE] for i in range(count)]
    parsed = []
    for i, p in enumerate(pages):
        try:
            parsed.append(entries(p, count))
        except Fault as f:
            raise Fault("page %d: %s" % (i, f))
    if croot >= count:
        raise Fault("catalog root %d lies past the end" % croot)

    seen = set()

    def walk(root, leaf_type, keycols):
        """Yields the live leaf entries of a tree in order, checking it."""
        def visit(n, low, high):
            if n in seen:
                raise Fault("page %d reached twice" % n)
            seen.add(n)
            ptype, es = parsed[n]
            if ptype not in (BRANCH, leaf_type):
                raise Fault("page %d has type %08X in a tree of %08X leaves" % (n, ptype, leaf_type))
            keys = [entry_key(ptype, e, keycols) for e in es]
            for a, b in zip(keys, keys[1:]):
                if a > b:
                    raise Fault("page %d: keys out of order" % n)
            for k in keys:
                if (low is not None and k < low) or (high is not None and k > high):
                    raise Fault("page %d: a key lies outside its separators" % n)
            if ptype == BRANCH:
                for i, e in enumerate(es):
                    lo = keys[i] if i > 0 else low
                    hi = keys[i + 1] if i + 1 < len(keys) else high
                    yield from visit(u32(e, 8), lo, hi)
            else:
                for e in es:
                    if e[2] == ord("A"):
                        yield e
        yield from visit(root, None, None)

    tables = {}
    for e in walk(croot, CATALOG, None):
        tables[e[18:].decode("latin-1").lower()] = u32(e, 10)
    keycols = {"sys$tables": [1], "sys$fields": [0, 2], "sys$blob": []}
    # User tables' key columns from sys$fields: column 5 gives the key position.
    if "sys$fields" in tables:
        positions = {}
        for e in walk(tables["sys$fields"], DATA, [0, 2]):
            cols = columns(e)
            if 0 in cols and 1 in cols and 5 in cols:
                tid = struct.unpack(">i", cols[0][1])[0]
                positions.setdefault(str(tid), []).append(
                    (struct.unpack(">h", cols[5][1])[0], struct.unpack(">i", cols[1][1])[0]))
        for name, pos in positions.items():
            keycols[name] = [c for _, c in sorted(pos)]
    rows = set()
    blobs = {}  # the live rows of sys$blob: id -> column 1
    named = []  # (long-value id, where it is named)
    seen.clear()
    list(walk(croot, CATALOG, None))
    for name, root in sorted(tables.items()):
        cols = keycols.get(name, [])
        last = None
        for e in walk(root, DATA, cols):
            rid = u32(e, 6)
            if rid in rows:
                raise Fault("row id %d is live twice" % rid)
            rows.add(rid)
            # Live rows come in key order: two of one key lie next to each other.
            if cols:
                key = entry_key(DATA, e, cols)
                if key == last:
                    raise Fault("table %s: two live rows of one key (row id %d)" % (name, rid))
                last = key
            if name == "sys$blob":
                blobs[rid] = columns(e).get(1)
            else:
                for typ, v in columns(e).values():
                    if typ in (15, 16):
                        named.append((u32(v, 0), "table %s, row id %d" % (name, rid)))
    if not open_transaction:
        check_long_values(blobs, named, lone_long_values)


def check_long_values(blobs, named, lone_allowed):
    """Every name of a long value (a row's column, a list's item) finds a live
    row of sys$blob; every such row is named. Raises the faults together."""
    for bid, col in sorted(blobs.items()):
        if col is None or col[0] != 14 or len(col[1]) < 4:
            continue
        kind, payload = u32(col[1], 0), col[1][4:]
        if kind == 1:
            for o in range(0, len(payload) - len(payload) % 8, 8):
                named.append((u32(payload, o), "the list of long value %d" % bid))
    faults = ["a dangling long-value id %d in %s" % (bid, where) for bid, where in named if bid not in blobs]
    referred = set(bid for bid, _ in named)
    if not lone_allowed:
        faults += ["long value %d is named by no row" % bid for bid in sorted(blobs) if bid not in referred]
    if faults:
        raise Fault("; ".join(faults))


def main(argv):
    options = ("--open-transaction", "--lone-long-values")
    open_transaction = options[0] in argv
    lone_long_values = options[1] in argv
    files = [a for a in argv if a not in options]
    bad = 0
    for f in files:
        try:
            check(f, open_transaction, lone_long_values)
        except Fault as fault:
            print("%s: %s" % (f, fault))
            bad += 1
        except (OSError, struct.error) as err:
            print("%s: %s" % (f, err))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
