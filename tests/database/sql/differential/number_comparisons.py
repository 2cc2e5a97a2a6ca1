#!/usr/bin/env python3
"""Random comparisons of numbers, Booleans and number texts against a model of
the built-in engine's rules.

Random tables of integer, smallint, double, float, boolean and text columns
hold infinities, NaN, -0.0, subnormals, 2^53 and 2^24 neighbours and texts such
as ' 5 ', '0x10', '1e3', '', '5abc', 'True' or 'Infinity'; conditions against
literals and other columns, in SELECT, UPDATE and DELETE and in joins of two
and three tables in every FROM order, must give the rows the model gives. The
model: NaN meets only <>; a Single on either side compares in single
precision; a text meets a number only when the whole text, blanks around it
aside, spells one (else it meets by <> alone, as NaN does); a Boolean is 1 or
0 against numbers, and a text against it is read as a Boolean column writes
one ("true" or "false" in any case, a number True when not 0, a blank text
False; any other text writes none and meets a Boolean by <> alone). The model is itself checked against
SQLite wherever SQLite can answer (--check-model): no NaN, no single
precision, no Booleans (SQLite has none, and reads no text as one), and texts
that hold no number only by = and <> (SQLite orders every number below every
text; here such a text has no place among numbers).

Usage: number_comparisons.py [--seeds N ...] [--locales L ...] -- DRIVER...
       number_comparisons.py --check-model
"""
import itertools
import math
import os
import random
import re
import sqlite3
import struct
import subprocess
import sys

def f32(x):
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        # Rounded to nearest, as C converts: past the largest float by half a step is infinite.
        return math.copysign(math.inf, x) if abs(x) >= 3.4028235677973366e38 else math.copysign(3.4028234663852886e38, x)

STRTOD = re.compile(r'[ \t\n\v\f\r]*([+-]?)(?:(0[xX](?:[0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)(?:[pP][+-]?\d+)?)|(infinity|inf)|(nan)|((?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))', re.I)

def strtod(t):
    m = STRTOD.match(t)
    if not m:
        return 0.0
    sign = -1.0 if m.group(1) == '-' else 1.0
    if m.group(2):
        h = m.group(2)
        if 'p' not in h.lower():
            h += 'p0'
        return sign * float.fromhex(h)
    if m.group(3):
        return sign * math.inf
    if m.group(4):
        return math.nan
    # exponent without digits is not part of the number
    return sign * float(m.group(5))

NUMBER = re.compile(r'[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$|[+-]?(?:inf|infinity|nan)$', re.I)
BLANKS = ' \t\n\v\f\r'

def text_number(t):
    """The number a whole text spells, blanks around it aside: an int for
    digits within 64 bits, else a float; Val's &h, &o and &b integers (32-bit);
    None when the text holds no number."""
    w = t.strip(BLANKS)
    if not w:
        return None
    if w[0] == '&':
        base = {'h': 16, 'o': 8, 'b': 2}.get(w[1:2].lower())
        digits = w[2:].lower()
        if base is None or not digits or any(c not in '0123456789abcdef'[:base] for c in digits):
            return None
        v = int(digits, base) & 0xffffffff
        return v - (1 << 32) if v >= 1 << 31 else v
    if not NUMBER.match(w):
        return None
    if re.match(r'[+-]?[0-9]+$', w) and -2**63 <= int(w) < 2**63:
        return int(w)
    return strtod(w)

def boolean_of_text(t):
    """The truth a text writes to a Boolean column; None when it writes none."""
    if t.lower() in ('true', 'false'):
        return t.lower() == 'true'
    n = text_number(t)
    if n is not None:
        return n != 0
    return False if not t.strip(BLANKS) else None

def order(a, b):
    if isinstance(a, float) and math.isnan(a) or isinstance(b, float) and math.isnan(b):
        return None
    return (a > b) - (a < b)

OPS = ['=', '<>', '<', '<=', '>', '>=']
MIRROR = {'=': '=', '<>': '<>', '<': '>', '<=': '>=', '>': '<', '>=': '<='}

def holds(op, o):
    if o is None:
        return op == '<>'
    return {'=': o == 0, '<>': o != 0, '<': o < 0, '<=': o <= 0, '>': o > 0, '>=': o >= 0}[op]

def cbytes(s):
    return s.encode('latin-1')

def compare(ta, a, tb, b):
    """Order of a (type ta) against b (type tb) by the project's rules."""
    if ta == 'text' and tb == 'text':
        x, y = cbytes(a), cbytes(b)
        return (x > y) - (x < y)
    if 'bool' in (ta, tb):
        na = boolean_of_text(a) if ta == 'text' else a
        nb = boolean_of_text(b) if tb == 'text' else b
        if na is None or nb is None:
            return None
        if ta == 'bool' and tb == 'bool' or 'text' in (ta, tb):
            return order(int(na), int(nb))
        return order(float(na) if isinstance(na, bool) else na, float(nb) if isinstance(nb, bool) else nb)
    na = text_number(a) if ta == 'text' else a
    nb = text_number(b) if tb == 'text' else b
    if na is None or nb is None:
        return None
    if 'float' in (ta, tb):
        return order(f32(float(na)), f32(float(nb)))
    if 'double' in (ta, tb):
        return order(float(na), float(nb))
    return order(na, nb)

def against_literal(ta, a, lit):
    """Column a (type ta) against a literal text lit."""
    return compare(ta, a, 'text', lit)

INTS = [0, 1, -1, 5, -5, 16, 1000, 3, 16777216, 16777217, -16777217, 2147483647, -2147483648, 9007199]
SMALL = [0, 1, -1, 5, -5, 16, 1000, 32767, -32768]
DOUBLES = [math.inf, -math.inf, math.nan, -0.0, 0.0, 5e-324, 1e-310, 2.0**53 + 2, 2.0**53 - 1, 2.0**53,
           16777217.0, 16777216.0, 5.0, 0.5, 1.5, 1000.0, 16.0, -5.0, 0.1, 1e300, 2147483647.5, -2147483648.0,
           9.2233720368547758e18, 3.0]
FLOATS = [math.inf, -math.inf, math.nan, -0.0, 0.0, 1e-45, 1e-40, 16777216.0, 16777218.0, 5.0, 0.5, 1.5,
          1000.0, 16.0, -5.0, f32(0.1), 3.0, f32(2147483647.0)]
TEXTS = [' 5', '5 ', ' 5 ', '0x10', '1e3', '', '+5', '-0', 'inf', 'Infinity', 'NaN', '5', '16777217', '0.1', '1.50',
         '05', '-inf', 'abc', '16', '1000', '3', '-5', '0', '.5', '1e999', '2147483648', '16777216.5', '5abc', 'True',
         'true', '1', '1e', 'C001', '&h10', '5.', 'yes', 'Y', 't', 'on', 'x', ' ']

def pick(r, t):
    if t == 'int':
        return r.choice(INTS)
    if t == 'small':
        return r.choice(SMALL)
    if t == 'double':
        return r.choice(DOUBLES)
    if t == 'float':
        return f32(r.choice(FLOATS))
    if t == 'bool':
        return r.choice([True, False])
    return r.choice(TEXTS)

SQLTYPE = {'int': 'integer', 'small': 'smallint', 'double': 'double', 'float': 'float', 'text': 'varchar(20)',
           'bool': 'boolean'}

def numtext(x):
    if math.isnan(x):
        return 'nan'
    if math.isinf(x):
        return 'inf' if x > 0 else '-inf'
    return repr(x)

WRITTEN = 0

def sqlvalue(t, v):
    if t in ('int', 'small'):
        return str(v)
    if t == 'text':
        return "'" + v.replace("'", "''") + "'"
    if t == 'bool':
        # Written as texts a Boolean column reads as that Boolean.
        global WRITTEN
        WRITTEN += 1
        return "'%s'" % (['true', 'TRUE', '1', ' -2.5 ', '&h10'] if v else ['false', 'FALSE', '0', '', ' -0 '])[WRITTEN % 5]
    return "'" + numtext(v) + "'"

def mtype(t):
    return 'int' if t == 'small' else t

LITS = ['5', '-5', '0', '16777217', '0.5', '-0.0', "'inf'", "'-inf'", "'nan'", "'0x10'", "' 5'", "''", "'1e3'",
        "'16777217'", "'abc'", "'Infinity'", '1e300', "'5e-324'", '2147483648', "'2.5'", "'5abc'", "' 5 '", "'True'",
        "'1e'", "'.5'", '1', "'&h10'", "'true'", "'C001'", "'yes'", "'t'", "'on'", "' '"]

def lit_text(l):
    return l[1:-1] if l.startswith("'") else l


def run(seed, locale, driver, nq):
    r = random.Random(seed)
    tables = []
    stmts = []  # (kind, sql, checker)
    for ti, letter in enumerate('abc'):
        name = 't%d' % ti
        types = [r.choice(['int', 'small', 'double', 'float', 'text', 'bool']) for _ in range(4)]
        cols = [('%s%d' % (letter, i), t) for i, t in enumerate(types)]
        rows = []
        for rid in range(1, r.randint(4, 10)):
            rows.append({'id': [1,2,3,4,5,16777216,16777217,-1,0][rid-1], 'm': 0, **{c: pick(r, t) for c, t in cols}})
        tables.append((name, cols, rows))
        stmts.append(('E', 'CREATE TABLE %s (id integer NOT NULL, m integer, %s, PRIMARY KEY (id))' %
                      (name, ', '.join('%s %s' % (c, SQLTYPE[t]) for c, t in cols)), None))
        for row in rows:
            stmts.append(('E', 'INSERT INTO %s (id, m, %s) VALUES (%d, 0, %s)' % (
                name, ', '.join(c for c, _ in cols), row['id'], ', '.join(sqlvalue(t, row[c]) for c, t in cols)), None))

    def leaf_single(ti):
        name, cols, rows = tables[ti]
        c, t = r.choice(cols)
        op = r.choice(OPS)
        if r.random() < 0.5:
            c2, t2 = r.choice(cols)
            return '%s %s %s' % (c, op, c2), lambda row: holds(op, compare(mtype(t), row[c], mtype(t2), row[c2]))
        l = r.choice(LITS)
        return '%s %s %s' % (c, op, l), lambda row: holds(op, against_literal(mtype(t), row[c], lit_text(l)))

    for q in range(nq):
        roll = r.random()
        if roll < 0.3:
            ti = r.randrange(3)
            name, cols, rows = tables[ti]
            s, f = leaf_single(ti)
            if r.random() < 0.3:
                s2, f2 = leaf_single(ti)
                s, f = '%s AND %s' % (s, s2), (lambda f, f2: lambda row: f(row) and f2(row))(f, f2)
            want = sorted((row['id'],) for row in rows if f(row))
            stmts.append(('Q', 'SELECT id FROM %s WHERE %s' % (name, s), want))
        elif roll < 0.45:
            ti = r.randrange(3)
            name, cols, rows = tables[ti]
            s, f = leaf_single(ti)
            want = sorted((row['id'],) for row in rows if f(row))
            stmts.append(('E', 'UPDATE %s SET m = 1 WHERE %s' % (name, s), 0))
            stmts.append(('Q', 'SELECT id FROM %s WHERE m = 1' % name, want))
            stmts.append(('E', 'UPDATE %s SET m = 0' % name, 0))
        else:
            k = 2 if roll < 0.75 else 3
            tis = r.sample(range(3), k)
            leaves = []
            for j in range(1, k):
                a, b = tis[j - 1], tis[j]
                if r.random() < 0.5:
                    a, b = b, a
                ca, ta = r.choice(tables[a][1] + [('id', 'int')])
                cb, tb = r.choice(tables[b][1] + [('id', 'int')])
                op = r.choice(OPS)
                leaves.append(('%s.%s %s %s.%s' % (tables[a][0], ca, op, tables[b][0], cb), a, ca, mtype(ta), op, b, cb, mtype(tb)))
            want = []
            for combo in itertools.product(*[tables[t][2] for t in tis]):
                rowof = dict(zip(tis, combo))
                if all(holds(op, compare(ta, rowof[a][ca], tb, rowof[b][cb])) for _, a, ca, ta, op, b, cb, tb in leaves):
                    want.append(tuple(rowof[t]['id'] for t in tis))
            want.sort()
            sel = ', '.join('%s.id' % tables[t][0] for t in tis)
            cond = ' AND '.join(l[0] for l in leaves)
            for perm in itertools.permutations(tis):
                stmts.append(('Q', 'SELECT %s FROM %s WHERE %s' % (sel, ', '.join(tables[t][0] for t in perm), cond), want))
    # One DELETE per table at the end, then what is left.
    for ti in range(3):
        name, cols, rows = tables[ti]
        s, f = leaf_single(ti)
        want = sorted((row['id'],) for row in rows if not f(row))
        stmts.append(('E', 'DELETE FROM %s WHERE %s' % (name, s), 0))
        stmts.append(('Q', 'SELECT id FROM %s' % name, want))

    inp = ''.join('%s %s\n' % (k, s) for k, s, _ in stmts)
    env = dict(os.environ, LC_ALL=locale)
    out = subprocess.run(driver, input=inp.encode(), capture_output=True, env=env).stdout.decode('latin-1')
    results = {}
    cur = None
    for line in out.splitlines():
        if line.startswith('#'):
            n, err = line[1:].split()
            cur = int(n)
            results[cur] = [int(err), []]
        elif line.startswith('R'):
            results[cur][1].append(tuple(int(v[1:]) for v in line[2:].split('\t')))
    bad = 0
    for n, (k, s, want) in enumerate(stmts, 1):
        got = results.get(n)
        if got is None:
            print('seed %d: no result for #%d %s' % (seed, n, s)); bad += 1; break
        if k == 'E':
            if got[0] != 0:
                print('seed %d %s: error %d on %s' % (seed, locale, got[0], s)); bad += 1
            continue
        if got[0] != 0 or sorted(got[1]) != want:
            bad += 1
            if bad <= 8:
                print('seed %d %s: %s\n  got %s err %d\n  want %s' % (seed, locale, s, sorted(got[1]), got[0], want))
    return len(stmts), bad, tables


def sqlite_check():
    """The model against SQLite where SQLite's answer applies."""
    db = sqlite3.connect(':memory:')
    db.execute('CREATE TABLE v (k TEXT, i INTEGER, d REAL, t TEXT)')
    clean_texts = ['5', ' 5', '5 ', ' 5 ', '+5', '-0', '1e3', '0.1', '1.50', '05', '16777217', '16', '1000', '3', '-5',
                   '0', '.5', '5.', '2147483648', '16777216.5']
    # Texts that hold no number: SQLite agrees that they meet no number, and
    # that they meet every number by <>.
    no_number = ['', '0x10', '5abc', 'True', '1e', 'abc', 'C001', ' ']
    vals = [('int', v) for v in INTS + SMALL] + [('double', v) for v in DOUBLES if not math.isnan(v)] + \
           [('text', v) for v in clean_texts + no_number]
    bad = 0
    n = 0
    for (ta, a), (tb, b) in itertools.product(vals, vals):
        col = {'int': 'i', 'double': 'd', 'text': 't'}
        db.execute('DELETE FROM v')
        db.execute('INSERT INTO v (k, i, d, t) VALUES (?, NULL, NULL, NULL)', ('a',))
        db.execute('INSERT INTO v (k, i, d, t) VALUES (?, NULL, NULL, NULL)', ('b',))
        db.execute('UPDATE v SET %s = ? WHERE k = ?' % col[ta], (a, 'a'))
        db.execute('UPDATE v SET %s = ? WHERE k = ?' % col[tb], (b, 'b'))
        unordered = (ta == 'text') != (tb == 'text') and (a in no_number or b in no_number)
        for op in OPS:
            if unordered and op not in ('=', '<>'):
                continue
            n += 1
            got = db.execute('SELECT x.%s %s y.%s FROM v x, v y WHERE x.k = ? AND y.k = ?' % (col[ta], op, col[tb]),
                             ('a', 'b')).fetchone()[0]
            want = holds(op, compare(ta, a, tb, b))
            if bool(got) != want:
                bad += 1
                if bad <= 30:
                    print('sqlite differs: %s %r %s %s %r: sqlite %s model %s' % (ta, a, op, tb, b, got, want))
    print('sqlite check: %d comparisons, %d differ' % (n, bad))
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument('--seeds', type=int, nargs='+', default=list(range(3)))
    parser.add_argument('--locales', nargs='+', default=['C', 'de_DE.UTF-8'])
    parser.add_argument('--check-model', action='store_true')
    parser.add_argument('driver', nargs='*')
    args = parser.parse_args()
    if args.check_model:
        sqlite_check()
        sys.exit()
    total = bad = 0
    for locale in args.locales:
        for seed in args.seeds:
            n, b, _ = run(seed, locale, args.driver, 60)
            total += n
            bad += b
    print('statements %d, failures %d' % (total, bad))
    sys.exit(1 if bad else 0)
