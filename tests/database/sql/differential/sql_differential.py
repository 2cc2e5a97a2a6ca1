#!/usr/bin/env python3
"""Differential test of the SQL interpreter against SQLite.

A seeded generator writes schemas, INSERT, UPDATE and DELETE sequences and
SELECTs from the grammar both understand; the driver runs them through the
interpreter on the built-in engine, the sqlite3 module runs translations that
make SQLite an exact oracle, and every result (and every table after every
modifying statement) must agree.

Usage: sql_differential.py [--seeds N ...] [--statements N] [--corpus DIR] -- DRIVER...
"""
import argparse
import functools
import math
import os
import random
import re
import sqlite3
import struct
import subprocess
import tempfile
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COLLATION_SOURCE = os.path.join(HERE, '..', '..', '..', '..', 'src', 'database', 'engine', 'Collation.cpp')


def collation_table():
    text = open(COLLATION_SOURCE).read()
    body = text[text.index('{', text.index('kCollation')) + 1:]
    body = re.sub(r'//[^\n]*', '', body[:body.index('}')])
    table = [int(v, 16) for v in re.findall(r'0x[0-9A-Fa-f]{2}', body)]
    assert len(table) == 256, len(table)
    return table


RANK = collation_table()


def collate(a, b):
    """Text order of sorted results: bytes through the collation table, then length."""
    x, y = a.encode('latin-1'), b.encode('latin-1')
    for p, q in zip(x, y):
        if RANK[p] != RANK[q]:
            return -1 if RANK[p] < RANK[q] else 1
    return (len(x) > len(y)) - (len(x) < len(y))


# Column kinds: the interpreter's type word, SQLite's, and a value maker.
WORDS = ['ab', 'Ab', 'aB', 'b', 'B', 'ba', "o'h", 'zz', 'Zed', 'a b', 'ka', 'Ko', 'x_y', '9a']


# Texts that hold no number, and some that do with blanks or a bare point:
# against a number SQLite gives them numeric affinity, which reads only whole
# numbers, blanks around them aside. Only = and <> are asked: SQLite orders
# every number below every text, where here a text holding no number has no
# place among numbers (it meets them by <> alone, as NaN does).
NUMBER_TEXTS = ['', ' 5 ', '0x10', '5abc', 'True', '1e', '.5', 'C001', 'abc', ' ', '5.', '+3', '16']


def text_value(r):
    return r.choice(WORDS) + (r.choice(WORDS) if r.random() < 0.3 else '')


def quarter(r):
    return r.randint(-400, 400) / 4


def date_value(r):
    return '%04d-%02d-%02d' % (r.choice([1999, 2000, 2008, 2024]), r.randint(1, 12), r.randint(1, 28))


KINDS = {
    'integer': ('INTEGER', lambda r: r.randint(-5, 30)),
    'double': ('REAL', quarter),
    # Quarters are exact in single precision too, so conditions agree.
    'float': ('REAL', quarter),
    'varchar': ('TEXT', text_value),
    'date': ('TEXT', date_value),
}


def literal(kind, value):
    if value is None:
        return 'NULL'
    if kind in ('varchar', 'date'):
        return "'" + value.replace("'", "''") + "'"
    if kind == 'integer':
        return str(value)
    return repr(float(value))


class Table:
    def __init__(self, name, columns, keyed):
        self.name, self.columns, self.keyed = name, columns, keyed  # columns: [(name, kind)]

    def kind(self, column):
        return dict(self.columns)[column]


class Generator:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.tables = []

    def schema(self):
        r = self.r
        out = []
        for t in range(3):
            name = 't%d' % t
            kinds = ['integer', 'integer', 'varchar', 'double', 'float', 'date', 'varchar']
            # Only id is shared: the other names are unique to their table, so
            # joins can name them without a qualifier.
            columns = [('id', 'integer')] + [('%s%d' % ('pqr'[t], i), k) for i, k in enumerate(r.sample(kinds, 4))]
            keyed = t != 2  # one keyless table
            table = Table(name, columns, keyed)
            self.tables.append(table)
            defs = ', '.join('%s %s' % (c, {'integer': 'integer', 'double': 'double', 'float': 'float',
                                             'varchar': 'varchar(20)', 'date': 'date'}[k]) for c, k in columns)
            sqlite_defs = ', '.join('%s %s' % (c, KINDS[k][0]) for c, k in columns)
            if keyed:
                ours = 'CREATE TABLE %s (%s, PRIMARY KEY (id))' % (name, defs.replace('id integer', 'id integer NOT NULL', 1))
                theirs = 'CREATE TABLE %s (%s, PRIMARY KEY (id))' % (name, sqlite_defs.replace('id INTEGER', 'id INTEGER NOT NULL', 1))
            else:
                ours = 'CREATE TABLE %s (%s)' % (name, defs)
                theirs = 'CREATE TABLE %s (%s)' % (name, sqlite_defs)
            out.append(('E', ours, theirs, None))
        return out

    def value(self, kind, nulls=True):
        if nulls and self.r.random() < 0.15:
            return None
        return KINDS[kind][1](self.r)

    def predicate(self, table, qualifier=''):
        r = self.r
        column, kind = r.choice(table.columns)
        left = qualifier + column
        roll = r.random()
        if roll < 0.1:
            op = r.choice(['IS NULL', 'IS NOT NULL'])
            return '%s %s' % (left, op), '%s %s' % (left, op)
        if roll < 0.25:
            # Another column of the same kind in the same table.
            others = [c for c, k in table.columns if k == kind and c != column]
            if others:
                op = r.choice(['=', '<', '>', '<=', '>=', '<>'])
                right = qualifier + r.choice(others)
                return '%s %s %s' % (left, op, right), '%s %s %s' % (left, op, right)
        if kind == 'varchar' and roll < 0.45:
            pattern = r.choice(['a%', '%b', '_b%', '%a%', 'B_', '%', "o''%"])
            op = r.choice(['LIKE', 'NOT LIKE'])
            # upper() and lower() take a bare column name only.
            if r.random() < 0.3 and not qualifier:
                fn = r.choice(['upper', 'lower'])
                return "%s(%s) %s '%s'" % (fn, left, op, pattern), "%s(%s) %s '%s'" % (fn, left, op, pattern)
            return "%s %s '%s'" % (left, op, pattern), "%s %s '%s'" % (left, op, pattern)
        if kind in ('integer', 'double', 'float') and roll > 0.9:
            op = r.choice(['=', '<>'])
            v = literal('varchar', r.choice(NUMBER_TEXTS))
            return '%s %s %s' % (left, op, v), '%s %s %s' % (left, op, v)
        op = r.choice(['=', '<', '>', '<=', '>=', '<>'])
        v = literal(kind, self.value(kind, nulls=False))
        return '%s %s %s' % (left, op, v), '%s %s %s' % (left, op, v)

    def condition(self, predicates):
        """Ours as written; SQLite's with the right grouping made explicit."""
        if len(predicates) == 1:
            return predicates[0]
        words = [self.r.choice(['AND', 'OR']) for _ in predicates[1:]]
        ours = predicates[0][0]
        for w, p in zip(words, predicates[1:]):
            ours += ' %s %s' % (w, p[0])
        theirs = predicates[-1][1]
        for w, p in reversed(list(zip(words, predicates[:-1]))):
            theirs = '(%s) %s (%s)' % (p[1], w, theirs)
        return ours, theirs

    def where(self, table, qualifier=''):
        if self.r.random() < 0.2:
            return '', ''
        ours, theirs = self.condition([self.predicate(table, qualifier) for _ in range(self.r.randint(1, 3))])
        return ' WHERE ' + ours, ' WHERE ' + theirs

    def insert(self):
        r = self.r
        t = r.choice(self.tables)
        columns = [c for c in t.columns if c[0] == 'id' or r.random() < 0.8]
        values = []
        for c, k in columns:
            values.append(literal(k, r.randint(0, 60) if c == 'id' else self.value(k)))
        sql = 'INSERT INTO %s (%s) VALUES (%s)' % (t.name, ', '.join(c for c, _ in columns), ', '.join(values))
        return [('E', sql, sql, t)]

    def update(self):
        # Keys are not updated: a statement that fails halfway keeps the rows it
        # changed before the failure here, while SQLite undoes the statement.
        r = self.r
        t = r.choice(self.tables)
        sets = r.sample([c for c in t.columns if c[0] != 'id'], r.randint(1, 2))
        assignments = ', '.join('%s = %s' % (c, literal(k, self.value(k))) for c, k in sets)
        w_ours, w_theirs = self.where(t)
        return [('E', 'UPDATE %s SET %s%s' % (t.name, assignments, w_ours),
                 'UPDATE %s SET %s%s' % (t.name, assignments, w_theirs), t)]

    def delete(self):
        t = self.r.choice(self.tables)
        w_ours, w_theirs = self.where(t)
        if not w_ours and self.r.random() < 0.8:
            return self.insert()
        return [('E', 'DELETE FROM %s%s' % (t.name, w_ours), 'DELETE FROM %s%s' % (t.name, w_theirs), t)]

    def order_suffix(self, items):
        """Every selected column after the keys: ties are broken the same way."""
        return ', '.join('%s%s' % (expr, ' COLLATE vq' if kind == 'varchar' else '') for expr, kind in items)

    def select(self):
        r = self.r
        roll = r.random()
        if roll < 0.45:
            t = r.choice(self.tables)
            items = r.sample(t.columns, r.randint(1, len(t.columns)))
            w_ours, w_theirs = self.where(t)
            names = ', '.join(c for c, _ in items)
            if r.random() < 0.6:
                ours_keys, theirs_keys, hidden = [], [], False
                for _ in range(r.choice([1, 1, 2, 3])):
                    key, kind = r.choice(t.columns)
                    desc = r.choice(['', ' DESC'])
                    if r.random() < 0.3:
                        position = r.randint(1, len(items))
                        key, kind = items[position - 1]
                        ours_key = str(position)
                    else:
                        ours_key = key
                    hidden = hidden or all(c != key for c, _ in items)
                    coll = ' COLLATE vq' if kind == 'varchar' else ''
                    ours_keys.append(ours_key + desc)
                    theirs_keys.append(key + coll + desc)
                ours = 'SELECT %s FROM %s%s ORDER BY %s' % (names, t.name, w_ours, ', '.join(ours_keys))
                theirs = 'SELECT %s FROM %s%s ORDER BY %s, %s' % (names, t.name, w_theirs, ', '.join(theirs_keys),
                                                                 self.order_suffix(items))
                # A hidden key breaks ties among equal shown rows differently; only
                # the shown columns decide the comparison.
                return [('Q', ours, theirs, 'ordered-hidden' if hidden else 'ordered')]
            return [('Q', 'SELECT %s FROM %s%s' % (names, t.name, w_ours),
                     'SELECT %s FROM %s%s' % (names, t.name, w_theirs), 'multiset')]
        if roll < 0.7:
            return [self.join()]
        t = r.choice(self.tables)
        numeric = [c for c, k in t.columns if k in ('integer', 'double', 'float')]
        column = r.choice(numeric)
        aggs = ['count(*)'] + ['%s(%s)' % (f, column) for f in r.sample(['min', 'max', 'sum', 'avg'], 2)]
        w_ours, w_theirs = self.where(t)
        if r.random() < 0.5:
            group, kind = r.choice([c for c in t.columns if c[1] != 'float'])
            coll = ' COLLATE vq' if kind == 'varchar' else ''
            ours = 'SELECT %s, %s FROM %s%s GROUP BY %s' % (group, ', '.join(aggs), t.name, w_ours, group)
            theirs = 'SELECT %s, %s FROM %s%s GROUP BY %s ORDER BY %s%s' % (group, ', '.join(aggs), t.name, w_theirs,
                                                                           group, group, coll)
            return [('Q', ours, theirs, 'grouped')]
        return [('Q', 'SELECT %s FROM %s%s' % (', '.join(aggs), t.name, w_ours),
                 'SELECT %s FROM %s%s' % (', '.join(aggs), t.name, w_theirs), 'aggregate')]

    def join(self):
        """Two or three tables (a table may be joined with itself under two
        aliases), each joined with the next; columns unique among the tables are
        sometimes named without a qualifier."""
        r = self.r
        if r.random() < 0.25:
            t = r.choice(self.tables)
            tables = [t, t]
        else:
            tables = r.sample(self.tables, 3 if r.random() < 0.35 else 2)
        aliases = 'abc'[:len(tables)]
        self_join = len(set(t.name for t in tables)) < len(tables)

        def ref(alias, column):
            if not self_join and column != 'id' and r.random() < 0.5:
                return column
            return alias + '.' + column

        items = []
        for alias, t in zip(aliases, tables):
            items += [(ref(alias, c), k) for c, k in r.sample(t.columns, 2 if len(tables) == 2 else 1)]
        preds = []
        for (x, tx), (y, ty) in zip(list(zip(aliases, tables)), list(zip(aliases, tables))[1:]):
            joins = [(cx, cy) for cx, kx in tx.columns for cy, ky in ty.columns if kx == ky]
            # Now and then a number against a text, in either order.
            mixed = [(cx, cy) for cx, kx in tx.columns for cy, ky in ty.columns
                     if {kx, ky} & {'integer', 'double', 'float'} and {kx, ky} & {'varchar'}]
            if mixed and r.random() < 0.2:
                cx, cy = r.choice(mixed)
                op = r.choice(['=', '<>'])
            else:
                cx, cy = r.choice(joins)
                op = r.choice(['=', '=', '<', '>='])
            preds.append(('%s %s %s' % (ref(x, cx), op, ref(y, cy)),) * 2)
        for alias, t in zip(aliases, tables):
            if r.random() < 0.5:
                preds.append(self.predicate(t, alias + '.'))
        r.shuffle(preds)
        ours, theirs = self.condition(preds)
        tables_text = ', '.join('%s %s' % (t.name, alias) for alias, t in zip(aliases, tables))
        if r.random() < 0.15:
            # COUNT(*) names no column, so tables that share one still count.
            return ('Q', 'SELECT count(*) FROM %s WHERE %s' % (tables_text, ours),
                    'SELECT count(*) FROM %s WHERE %s' % (tables_text, theirs), 'aggregate')
        names = ', '.join(c for c, _ in items)
        return ('Q', 'SELECT %s FROM %s WHERE %s' % (names, tables_text, ours),
                'SELECT %s FROM %s WHERE %s' % (names, tables_text, theirs), 'multiset')

    def statements(self, count):
        steps = self.schema()
        r = self.r
        while len(steps) < count:
            roll = r.random()
            if roll < 0.45:
                steps += self.insert()
            elif roll < 0.55:
                steps += self.update()
            elif roll < 0.62:
                steps += self.delete()
            elif roll < 0.64:
                steps.append(('E', 'COMMIT', 'COMMIT', None))
            else:
                steps += self.select()
        return steps


def directed():
    """Fixed cases, each of a fault once seen here: values compared and written
    as they are, COUNT(*) over tables sharing a column, a bare NULL, upper() on
    the earlier table of a join, -0.0 in a group, the empty text of UPDATE, a
    SmallInt's range (SQLite gets the range as a CHECK) and long AND/OR chains."""
    n = Table('n', [('id', 'integer'), ('a', 'integer'), ('s', 'integer'), ('d', 'double'), ('e', 'double'),
                    ('b', 'varchar')], True)
    x = Table('x', [('id', 'integer'), ('xd', 'double'), ('xf', 'float'), ('nm', 'varchar')], True)
    y = Table('y', [('id', 'integer'), ('yd', 'double'), ('yf', 'float'), ('bn', 'varchar')], True)
    steps = [
        ('E', 'CREATE TABLE n (id integer NOT NULL, a integer, s smallint, d double, e double, b varchar(20), '
              'PRIMARY KEY (id))',
         'CREATE TABLE n (id INTEGER NOT NULL, a INTEGER CHECK (a BETWEEN -2147483648 AND 2147483647), '
         's INTEGER CHECK (s BETWEEN -32768 AND 32767), d REAL, e REAL, b TEXT, PRIMARY KEY (id))', None),
        ('E', 'CREATE TABLE x (id integer NOT NULL, xd double, xf float, nm varchar(20), PRIMARY KEY (id))',
         'CREATE TABLE x (id INTEGER NOT NULL, xd REAL, xf REAL, nm TEXT, PRIMARY KEY (id))', None),
        ('E', 'CREATE TABLE y (id integer NOT NULL, yd double, yf float, bn varchar(20), PRIMARY KEY (id))',
         'CREATE TABLE y (id INTEGER NOT NULL, yd REAL, yf REAL, bn TEXT, PRIMARY KEY (id))', None),
    ]

    def execute(sql, table=None, theirs=None):
        steps.append(('E', sql, theirs or sql, table))

    def query(sql, mode='multiset', theirs=None):
        steps.append(('Q', sql, theirs or sql, mode))

    for row in ["1, -1, 1, 123456789.125, 123456789.125, 'NULL'", "2, 0, 2, 0.3333333333333333, 0.3333333333333333, 'x'",
                "3, 2, 3, 0.1, 0.2, 'y'", "4, 5, 4, -0.0, 0.0, 'z'", "5, 6, 5, 1.5, 2.5, 'w'",
                "10, 1, 10, 2.5, 2.5, 'v'", "11, NULL, NULL, NULL, NULL, NULL"]:
        execute('INSERT INTO n (id, a, s, d, e, b) VALUES (%s)' % row, n)
    for table, rows in ((x, ["1, 123456789.125, 0.1, 'abc'", "2, 0.3333333333333333, 0.3, 'DEF'", "3, 7.5, 1.5, 'g'"]),
                        (y, ["1, 123456789.125, 0.1, 'ABC'", "2, 0.3333333333333333, 0.3, 'def'", "4, 7.25, 2.5, 'G'"])):
        for row in rows:
            execute('INSERT INTO %s (id, %sd, %sf, %s) VALUES (%s)' % (table.name, table.name, table.name,
                                                                       'nm' if table is x else 'bn', row), table)
    # An integer column against a fractional or exponent literal compares as a number.
    for condition in ['a < 5.5', 'a > -0.75', 'a = 2.5', "a = '2.0'", "a <= '1e0'", 'id = 2.5', "id = '1e1'",
                      "id > '1.5' AND id < '3.5'"]:
        query('SELECT id FROM n WHERE %s' % condition)
    # A bare NULL compares with no row; IS NULL still finds NULLs.
    for condition in ['a = NULL', 'b = NULL', 'a <> NULL', 'd < NULL', 'a IS NULL', "b = 'NULL'", 'a = NULL OR id = 3']:
        query('SELECT id FROM n WHERE %s' % condition)
    query('SELECT x.id FROM x, y WHERE x.xd = NULL')
    execute('DELETE FROM n WHERE b = NULL', n)
    execute('UPDATE n SET b = NULL WHERE a <> NULL', n)
    # upper() and lower() apply to the column they name, in either table.
    for tables in ('x, y', 'y, x'):
        for condition in ['upper(nm) = y.bn', 'lower(bn) = x.nm', 'upper(nm) = bn', 'lower(nm) <> y.bn']:
            query('SELECT x.id, y.id FROM %s WHERE %s' % (tables, condition))
    # Doubles and singles of one row meet those of another as they are.
    for condition in ['x.xd = y.yd', 'x.xf = y.yf', 'x.xd >= y.yd', 'y.yd = x.xd', 'xd = yd', 'x.xd < y.yd']:
        query('SELECT x.id, y.id FROM x, y WHERE %s' % condition)
    query('SELECT id FROM n WHERE d = e')
    execute('DELETE FROM n WHERE d = e', n)
    execute("INSERT INTO n (id, a, s, d, e, b) VALUES (2, 0, 2, 0.3333333333333333, 0.3333333333333333, 'x')", n)
    # COUNT(*) over tables that share a column name.
    query('SELECT count(*) FROM x, y WHERE x.id = y.id', 'aggregate')
    query('SELECT count(*) FROM x a, x b WHERE a.id <= b.id', 'aggregate')
    query('SELECT x.nm, count(*) FROM x, y WHERE x.id <= y.id GROUP BY x.nm', 'grouped',
          'SELECT x.nm, count(*) FROM x, y WHERE x.id <= y.id GROUP BY x.nm ORDER BY x.nm COLLATE vq')
    # -0.0 and 0.0 are one group, as they sort together.
    execute('INSERT INTO n (id, d) VALUES (20, 0.0)', n)
    execute('INSERT INTO n (id, d) VALUES (21, -0.0)', n)
    query('SELECT d, count(*) FROM n GROUP BY d', 'grouped', 'SELECT d, count(*) FROM n GROUP BY d ORDER BY d')
    # The empty text of an SQL statement is the empty text, in UPDATE as in INSERT.
    execute("UPDATE n SET b = '' WHERE id = 3", n)
    execute("INSERT INTO n (id, b) VALUES (22, '')", n)
    query("SELECT id FROM n WHERE b = ''")
    # A number outside its column's range is refused, nothing written.
    for value in ['70000', '-32769', '32768', '32767', '-32768']:
        execute('UPDATE n SET s = %s WHERE id = 2' % value, n)
    for row in ['30, 0, 70000', '31, 0, -40000', '32, 4294967296, 0', '33, -2147483649, 0', '34, 2147483647, -32768']:
        execute('INSERT INTO n (id, a, s) VALUES (%s)' % row, n)
    # Long AND/OR chains, each decided in full.
    count = 1500
    ors = ' OR '.join('id = %d' % -i for i in range(1, count)) + ' OR id = 5'
    query('SELECT id FROM n WHERE ' + ors, 'multiset', 'SELECT id FROM n WHERE id = 5')
    ands = ' AND '.join('id <> %d' % -i for i in range(1, count)) + ' AND id <> 5'
    query('SELECT id FROM n WHERE ' + ands, 'multiset', 'SELECT id FROM n WHERE id <> 5')
    query('SELECT x.id, y.id FROM x, y WHERE ' + ' OR '.join('x.id = %d' % -i for i in range(1, count)) +
          ' OR x.id = y.id', 'multiset', 'SELECT x.id, y.id FROM x, y WHERE x.id = y.id')
    execute('DELETE FROM n WHERE ' + ors, n, 'DELETE FROM n WHERE id = 5')
    # Numbers with exponents, and nothing after a condition but its keywords.
    execute('INSERT INTO n (id, d, e) VALUES (40, 1e300, -2.5E-3)', n)
    for condition in ['d >= 1e300', 'd < 1E+300', 'e = -2.5e-3', 'e > -25e-4']:
        query('SELECT id FROM n WHERE %s' % condition)
    for sql in ['SELECT id FROM n WHERE d = 5 ANDD id = 3', 'SELECT id FROM n WHERE d = 5 id',
                'SELECT id FROM n ORDER BY id DESK']:
        query(sql, 'refused')
    # Texts with exponents into integer columns: the number, or refused when it does not fit.
    for row in ["41, '1e3', '2e2'", "42, '-2.5e1', '1E4'", "43, '1e10', 1", "44, 1, '7e4'"]:
        execute('INSERT INTO n (id, a, s) VALUES (%s)' % row, n)
    for condition in ["a = '1e3'", "a = '-25e0'", "s < '1e4'"]:
        query('SELECT id FROM n WHERE %s' % condition)
    # Sums and averages exact, and the aggregates of no row one row.
    execute('CREATE TABLE v (g integer, w integer, r double)', None,
            'CREATE TABLE v (g INTEGER, w INTEGER, r REAL)')
    for g, w in [(1, -3), (1, -1), (1, 3), (1, 1), (2, 2147483647), (2, 2147483647), (2, -2147483648),
                 (2, -2147483648), (2, 1), (2, 1), (2, 0), (3, None)]:
        execute('INSERT INTO v (g, w, r) VALUES (%d, %s, %s)' % (g, 'NULL' if w is None else w,
                                                                 'NULL' if w is None else '%d.5' % w))
    # (MIN and MAX of integers are doubles here, which an image prints with 10 digits.)
    query('SELECT g, avg(w), sum(w), avg(r), count(*), min(r), max(r) FROM v GROUP BY g', 'grouped',
          'SELECT g, avg(w), sum(w), avg(r), count(*), min(r), max(r) FROM v GROUP BY g ORDER BY g')
    for condition in ['g = 1', 'g = 2', 'g = 3', 'g > 3']:
        query('SELECT count(*), avg(w), sum(r), min(r), max(r) FROM v WHERE %s' % condition, 'aggregate')
    # Infinities and NaN as the texts a Double gives them ('inf', '-inf',
    # 'nan'): integer columns meet them as the numbers they are and refuse to
    # hold them. SQLite spells an infinity 9e999 and cannot hold a NaN (NULL
    # there): of NaN only what NULL does too is asked, no row meeting it.
    def both(ours, theirs=None):
        """A text with 'inf' and 'nan' for ours; SQLite's with its spellings."""
        theirs = theirs or ours.replace("'-inf'", '-9e999').replace("'inf'", '9e999').replace("'nan'", 'NULL')
        return ours, theirs

    execute('CREATE TABLE nf (id integer NOT NULL, i integer, d double, PRIMARY KEY (id))', None,
            'CREATE TABLE nf (id INTEGER NOT NULL, i INTEGER, d REAL, PRIMARY KEY (id))')
    for row in ["1, 0, 'inf'", "2, 5, '-inf'", "3, -5, 'nan'", "4, 7, 7.0", "5, 0, -0.0", "6, 2, 2.5"]:
        ours, theirs = both('INSERT INTO nf (id, i, d) VALUES (%s)' % row)
        execute(ours, None, theirs)
    for condition in ['i < d', 'i > d', 'i = d', 'i <= d', 'i >= d', 'd > i', "i < 'inf'", "i > '-inf'",
                      "i = 'nan'", "i <= 'nan'", "d = 'inf'", "d < '-inf'", "d >= 'inf'", 'd > 1e308']:
        ours, theirs = both('SELECT id FROM nf WHERE %s' % condition)
        query(ours, 'multiset', theirs)
    for tables in ('n, nf', 'nf, n'):
        for condition in ['n.a < nf.d', 'nf.d > n.a', 'n.a >= nf.d', 'n.a = nf.d', 'n.s <= nf.d']:
            query('SELECT n.id, nf.id FROM %s WHERE %s' % (tables, condition))
    for sql in ['UPDATE nf SET i = 9 WHERE i >= d', 'DELETE FROM nf WHERE i < d']:
        execute(sql)
        query('SELECT id, i FROM nf')
    for sql in ["INSERT INTO n (id, a) VALUES (60, 'inf')", "INSERT INTO n (id, s) VALUES (61, '-inf')",
                "UPDATE n SET a = 'inf' WHERE id = 2"]:
        ours, theirs = both(sql)
        execute(ours, n, theirs)
    for ours in ["INSERT INTO n (id, a) VALUES (62, 'nan')", "UPDATE n SET s = 'nan' WHERE id = 2"]:
        # Refused here, as an infinity is in SQLite (which would take NaN as NULL).
        execute(ours, n, ours.replace("'nan'", '9e999'))
    # A number column meets a text column as numbers do, the text read as a
    # number ('05' is 5), from either side and whichever table comes first;
    # SQLite gives the text numeric affinity against a number column.
    tx = Table('tx', [('id', 'integer'), ('t', 'varchar')], True)
    execute('CREATE TABLE tx (id integer NOT NULL, t varchar(20), PRIMARY KEY (id))', None,
            'CREATE TABLE tx (id INTEGER NOT NULL, t TEXT, PRIMARY KEY (id))')
    for i, text in enumerate(['1.50', '05', '2.50', '0.1', '7.5', '-2.5', '123456789.125', '1', '2', '0.3']):
        execute("INSERT INTO tx (id, t) VALUES (%d, '%s')" % (i + 1, text), tx)
    for tables in ('x, tx', 'tx, x'):
        for condition in ['tx.t = x.xd', 'x.xd = tx.t', 'x.xf = tx.t', 'tx.t < x.xd', 'tx.t >= x.xf', 'x.id = tx.t']:
            query('SELECT x.id, tx.id FROM %s WHERE %s' % (tables, condition))
    for tables in ('n, tx', 'tx, n'):
        for condition in ['n.a = tx.t', 'tx.t > n.a', 'n.d = tx.t', 'n.s <= tx.t', 'n.e >= tx.t']:
            query('SELECT n.id, tx.id FROM %s WHERE %s' % (tables, condition))
    # A text meets a number only when the whole text, blanks around it aside,
    # spells one: '' or 'abc' is no 0, '5abc' no 5, '0x10' no 16; by <> it
    # meets every number. Either side, either FROM order, and as a literal.
    tz = Table('tz', [('id', 'integer'), ('z', 'varchar')], True)
    execute('CREATE TABLE tz (id integer NOT NULL, z varchar(20), PRIMARY KEY (id))', None,
            'CREATE TABLE tz (id INTEGER NOT NULL, z TEXT, PRIMARY KEY (id))')
    for i, text in enumerate(NUMBER_TEXTS + ['0', '-1', '2.5']):
        execute("INSERT INTO tz (id, z) VALUES (%d, '%s')" % (i + 1, text), tz)
    for tables in ('n, tz', 'tz, n', 'x, tz', 'tz, x'):
        number = tables.replace('tz', '').strip(', ')
        for condition in ['%s.id = tz.z', 'tz.z = %s.id', '%s.id <> tz.z'] + (
                ['n.a = tz.z', 'tz.z = n.s', 'n.d = tz.z', 'tz.z <> n.e'] if number == 'n' else
                ['x.xd = tz.z', 'tz.z = x.xf', 'x.xf <> tz.z']):
            query('SELECT %s.id, tz.id FROM %s WHERE %s' % (number, tables, condition.replace('%s', number)))
    for text in NUMBER_TEXTS:
        for condition in ['a = %s', 'a <> %s', 'd = %s', 's <> %s', 'id = %s']:
            query('SELECT id FROM n WHERE ' + condition % literal('varchar', text))
    return steps


class Shown:
    """A value as an image prints it: its text."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return repr(self.text)


def parse_ours(token, image=False):
    tag, rest = token[0], token[1:]
    if tag == 'N':
        return None
    if image and tag == 'S':
        return Shown(rest.replace('\\t', '\t').replace('\\n', '\n').replace('\\\\', '\\'))
    if tag == 'I':
        return int(rest)
    if tag in 'DF':
        return ('F' if tag == 'F' else 'D', float(rest))
    if tag in 'ST':
        return rest.replace('\\t', '\t').replace('\\n', '\n').replace('\\\\', '\\')
    return token


def same_value(ours, theirs):
    if isinstance(ours, Shown):
        # An image prints StringValue: decimal integers, numbers to 10 (single:
        # 7) digits, texts as they are; the empty text is NULL here.
        if theirs is None or isinstance(theirs, str):
            return ours.text == (theirs or '')
        if isinstance(theirs, int):
            return ours.text == str(theirs)
        try:
            return math.isclose(float(ours.text), theirs, rel_tol=1e-8, abs_tol=1e-9)
        except ValueError:
            return False
    if isinstance(ours, tuple):
        kind, value = ours
        if not isinstance(theirs, (int, float)):
            return False
        if kind == 'F':
            # Printed with the 9 digits that bring a single back.
            single = lambda v: struct.unpack('f', struct.pack('f', v))[0]
            return single(value) == single(float(theirs))
        return math.isclose(value, float(theirs), rel_tol=1e-9, abs_tol=1e-9)
    if isinstance(ours, int) and isinstance(theirs, float):
        return float(ours) == theirs
    return ours == theirs


def sort_key(row):
    key = []
    for v in row:
        if isinstance(v, tuple):
            v = v[1]
        if isinstance(v, Shown):
            try:
                v = float(v.text)
            except ValueError:
                v = v.text
        key.append((0, 0) if v is None else (1, float(v)) if isinstance(v, (int, float)) else (2, str(v)))
    return key


def same_rows(ours, theirs):
    return len(ours) == len(theirs) and all(
        len(a) == len(b) and all(same_value(x, y) for x, y in zip(a, b)) for a, b in zip(ours, theirs))


def run(label, steps, driver, corpus, image):
    # Every modifying statement is followed by a dump of its table.
    program = []
    for kind, ours, theirs, extra in steps:
        program.append((kind, ours, theirs, extra))
        if kind == 'E' and isinstance(extra, Table):
            # The built-in engine lists a table's columns in the order of their names.
            names = sorted((c for c, _ in extra.columns), key=functools.cmp_to_key(collate))
            program.append(('Q', 'SELECT * FROM %s' % extra.name, 'SELECT %s FROM %s' % (', '.join(names), extra.name),
                            'multiset'))
    if corpus:
        os.makedirs(corpus, exist_ok=True)
        for i, (_, ours, _, _) in enumerate(program[:400:7]):
            with open(os.path.join(corpus, '%s-%03d.sql' % (label.replace(' ', ''), i)), 'w') as f:
                f.write(ours)
    text = ''.join('%s %s\n' % (kind, ours) for kind, ours, _, _ in program)
    if image:
        # The image reads its statements from a file and prints values as texts.
        with tempfile.NamedTemporaryFile('wb', suffix='.sql') as statements:
            statements.write(text.encode('latin-1'))
            statements.flush()
            env = dict(os.environ, VQ_SQL_STATEMENTS=statements.name)
            out = subprocess.run(driver, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env,
                                 check=True).stdout.decode('latin-1')
    else:
        out = subprocess.run(driver, input=text.encode('latin-1'), stdout=subprocess.PIPE,
                             check=True).stdout.decode('latin-1')
    results, current = [], None
    for line in out.splitlines():
        if line.startswith('#'):
            current = [int(line.split()[1]), []]
            results.append(current)
        elif line.startswith('R'):
            current[1].append([parse_ours(v, image) for v in line[2:].split('\t')] if len(line) > 1 else [])
    if len(results) != len(program):
        return ['%s: the driver answered %d of %d statements' % (label, len(results), len(program))]
    db = sqlite3.connect(':memory:')
    db.create_collation('vq', collate)
    db.execute('PRAGMA case_sensitive_like = ON')
    failures = []
    for (kind, ours, theirs, mode), (code, rows) in zip(program, results):
        try:
            cursor = db.execute(theirs)
            expected = [list(r) for r in cursor.fetchall()]
            failed = False
        except sqlite3.Error:
            expected, failed = [], True
        if kind == 'E':
            if theirs == 'COMMIT':
                continue
            # A refused INSERT (a key already there) is refused by both.
            if failed != (code != 0):
                failures.append('%s: %s: error %d here, %s in SQLite' % (label, ours, code, failed))
            continue
        if mode == 'refused' or code != 0 or failed:
            if mode != 'refused' or code == 0 or not failed:
                failures.append('%s: %s: error %d here, %s in SQLite' % (label, ours, code, failed))
            continue
        if image:
            # An image reads the empty text as it reads NULL.
            expected = [[None if v == '' else v for v in row] for row in expected]
        if mode in ('multiset', 'ordered-hidden'):
            rows, expected = sorted(rows, key=sort_key), sorted(expected, key=sort_key)
        if not same_rows(rows, expected):
            failures.append('%s: %s\n  here:   %s\n  SQLite: %s\n  (as %s)' % (label, ours, rows[:8], expected[:8], theirs))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--seeds', type=int, nargs='+', default=[1, 2, 3])
    parser.add_argument('--statements', type=int, default=800)
    parser.add_argument('--corpus', help='write a sample of the statements here as fuzz seeds')
    parser.add_argument('--image', action='store_true', help='the command is an image that prints texts')
    parser.add_argument('driver', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    driver = [a for a in args.driver if a != '--']
    failures = []
    for seed in args.seeds:
        failures += run('seed %d' % seed, Generator(seed).statements(args.statements), driver, args.corpus, args.image)
    failures += run('directed', directed(), driver, None, args.image)
    for f in failures[:20]:
        print(f)
    print('%d seeds, %d failures' % (len(args.seeds), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
