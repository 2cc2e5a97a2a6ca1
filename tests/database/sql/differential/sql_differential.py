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
            columns = [('id', 'integer')] + [('c%d' % i, k) for i, k in enumerate(r.sample(kinds, 4))]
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
                key, kind = r.choice(t.columns)
                desc = r.choice(['', ' DESC'])
                if r.random() < 0.3:
                    position = r.randint(1, len(items))
                    key, kind = items[position - 1]
                    ours_key = str(position)
                else:
                    ours_key = key
                coll = ' COLLATE vq' if kind == 'varchar' else ''
                ours = 'SELECT %s FROM %s%s ORDER BY %s%s' % (names, t.name, w_ours, ours_key, desc)
                theirs = 'SELECT %s FROM %s%s ORDER BY %s%s%s, %s' % (names, t.name, w_theirs, key, coll, desc,
                                                                      self.order_suffix(items))
                # A hidden key breaks ties among equal shown rows differently; only
                # the shown columns decide the comparison.
                return [('Q', ours, theirs, 'ordered' if any(c == key for c, _ in items) else 'ordered-hidden')]
            return [('Q', 'SELECT %s FROM %s%s' % (names, t.name, w_ours),
                     'SELECT %s FROM %s%s' % (names, t.name, w_theirs), 'multiset')]
        if roll < 0.7:
            a, b = r.sample(self.tables, 2)
            items = [('a.' + c, k) for c, k in r.sample(a.columns, 2)] + [('b.' + c, k) for c, k in r.sample(b.columns, 2)]
            names = ', '.join(c for c, _ in items)
            joins = [(ca, cb) for ca, ka in a.columns for cb, kb in b.columns if ka == kb]
            ca, cb = r.choice(joins)
            op = r.choice(['=', '=', '<', '>='])
            preds = [('a.%s %s b.%s' % (ca, op, cb),) * 2]
            if r.random() < 0.7:
                preds.append(self.predicate(a, 'a.'))
            if r.random() < 0.5:
                preds.append(self.predicate(b, 'b.'))
            r.shuffle(preds)
            ours, theirs = self.condition(preds)
            sql_o = 'SELECT %s FROM %s a, %s b WHERE %s' % (names, a.name, b.name, ours)
            sql_t = 'SELECT %s FROM %s a, %s b WHERE %s' % (names, a.name, b.name, theirs)
            return [('Q', sql_o, sql_t, 'multiset')]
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
            return value == struct.unpack('f', struct.pack('f', float(theirs)))[0]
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


def run(seed, count, driver, corpus, image):
    steps = Generator(seed).statements(count)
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
            with open(os.path.join(corpus, 'seed%d-%03d.sql' % (seed, i)), 'w') as f:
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
        return ['seed %d: the driver answered %d of %d statements' % (seed, len(results), len(program))]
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
                failures.append('seed %d: %s: error %d here, %s in SQLite' % (seed, ours, code, failed))
            continue
        if code != 0 or failed:
            failures.append('seed %d: %s: error %d here, %s in SQLite' % (seed, ours, code, failed))
            continue
        if mode == 'aggregate' and expected and expected[0][0] == 0:
            # Kept as specified: count(*) over no row gives no row here.
            expected = []
        if mode in ('aggregate', 'grouped'):
            # Kept as specified: MIN, MAX, SUM and AVG without any number give 0.
            expected = [[0 if (v is None and i > 0) else v for i, v in enumerate(row)] for row in expected]
        if mode in ('multiset', 'ordered-hidden'):
            rows, expected = sorted(rows, key=sort_key), sorted(expected, key=sort_key)
        if not same_rows(rows, expected):
            failures.append('seed %d: %s\n  here:   %s\n  SQLite: %s\n  (as %s)' % (seed, ours, rows[:8], expected[:8], theirs))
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
        failures += run(seed, args.statements, driver, args.corpus, args.image)
    for f in failures[:20]:
        print(f)
    print('%d seeds, %d failures' % (len(args.seeds), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
