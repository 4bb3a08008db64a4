#!/usr/bin/python3
"""Compares the cached value of every formula in the workbooks cellbrg wrote with the value
LibreOffice computed when it opened them with recalculation forced (and saved them again).

    recalc_check.py OURS_DIR RECALCULATED_DIR [FILE:CELL=VALUE ...]

A FILE:CELL=VALUE argument gives the value expected where the source's cached value is known
not to be the formula's value (a file that keeps no values for its formulas). Numbers are equal
within 1e-9 relative; an error equals the same error. Prints one line per mismatch and a summary;
exits 1 on any mismatch, 3 without openpyxl.
"""
import math
import os
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)

ours_dir, lo_dir = sys.argv[1:3]
expected = {}
for arg in sys.argv[3:]:
    where, _, value = arg.partition("=")
    expected[where] = value


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return False
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return a == b or math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)
    return str(a) == str(b)


bad, checked = [], 0
for name in sorted(os.listdir(ours_dir)):
    if not name.endswith(".xlsx"):
        continue
    formulas = openpyxl.load_workbook(os.path.join(ours_dir, name)).worksheets[0]
    cached = openpyxl.load_workbook(os.path.join(ours_dir, name), data_only=True).worksheets[0]
    lo = openpyxl.load_workbook(os.path.join(lo_dir, name), data_only=True).worksheets[0]
    for row in formulas.iter_rows():
        for c in row:
            if not (isinstance(c.value, str) and c.value.startswith("=")):
                continue
            checked += 1
            want = cached[c.coordinate].value
            key = "%s:%s" % (name, c.coordinate)
            if key in expected:
                try:
                    want = float(expected[key])
                except ValueError:
                    want = expected[key]
            got = lo[c.coordinate].value
            if not same(want, got):
                bad.append("%s %s: cached %r, recalculated %r" % (key, c.value, want, got))
for line in bad[:40]:
    print(line)
print("%d of %d formulas recalculated to their cached values" % (checked - len(bad), checked))
sys.exit(1 if bad else 0)
