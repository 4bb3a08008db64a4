#!/usr/bin/python3
"""Reads back what `cellbrg --to xlsx` and `--to csv` wrote, with an independent reader
(openpyxl, the csv module), and compares it with `cellbrg --list` of the source.

    readback.py CELLBRG SOURCE XLSX CSV NOTES

NOTES is the file of lines cellbrg wrote on standard error. Prints one line per mismatch and
exits 1 when there is any; exits 3 when openpyxl is missing.
"""
import csv
import datetime
import math
import re
import subprocess
import os
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)

cellbrg, source, xlsx_path, csv_path, notes_path = sys.argv[1:6]
listing = subprocess.run([cellbrg, "--list", source], capture_output=True).stdout.decode("utf-8")
notes = open(notes_path, encoding="utf-8").read()
bad = []


def col_index(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def addr(a):
    m = re.fullmatch(r"([A-Z]+)(\d+)", a)
    return (int(m.group(2)), col_index(m.group(1))) if m else None


def places(d):
    return "." + "0" * d if d else ""


SPECIAL = {"general": "General", "date dmy": "dd-mmm-yy", "date dm": "dd-mmm", "date my": "mmm-yy",
           "special 0": "\"+\"General;\"-\"General;\".\"", "special 5": "@", "special 6": ";;;",
           "special 7": "hh:mm:ss AM/PM", "special 8": "hh:mm AM/PM", "special 9": "mm/dd/yy",
           "special 10": "mm/dd", "special 11": "hh:mm:ss", "special 12": "hh:mm"}
DATES = {"date dmy", "date dm", "date my", "special 9", "special 10"}
TIMES = {"special 7", "special 8", "special 11", "special 12"}


def code_of(words, default):
    if words == "default":
        words = default if default not in (None, "default") else "general"
    kind, _, d = words.partition(" ")
    if words in SPECIAL:
        return SPECIAL[words], words
    d = int(d) if d.isdigit() else 0
    p = places(d)
    return {"fixed": "0" + p, "scientific": "0" + p + "E+00", "currency": "$#,##0" + p + "_);($#,##0" + p + ")",
            "percent": "0" + p + "%", "comma": "#,##0" + p + "_);(#,##0" + p + ")"}.get(kind, "General"), words


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def as_written(v):
    """A number as the workbook holds it: every digit, or 16 significant digits where the
    build uses a library that prints no more (CELLBRG_XLSX_DIGITS=16)."""
    if os.environ.get("CELLBRG_XLSX_DIGITS") == "16":
        return float("%.16G" % v)
    return v


cells, names, settings, widths = {}, [], {}, {}
for line in listing.splitlines():
    f = line.split("\t")
    if f[0] == "name":
        names.append((f[1], f[2]))
    elif f[0] == "setting":
        if f[1] == "column width":
            widths[col_index(f[2])] = int(f[3])
        else:
            settings[f[1]] = f[2:]
    elif addr(f[0]) and len(f) >= 3:
        cells[addr(f[0])] = f
default = settings.get("default format", [None])[0]

book = openpyxl.load_workbook(xlsx_path)
ws = book.worksheets[0]
got = {(c.row, c.column): c for row in ws.iter_rows() for c in row if c.value is not None}
ALIGN = {"'": (None, "left", "general"), '"': ("right",), "^": ("center",), "\\": ("fill",)}
rows = list(csv.reader(open(csv_path, newline="", encoding="utf-8")))

for (r, c), f in sorted(cells.items()):
    a, kind, words = f[0], f[1], f[2]
    x = got.pop((r, c), None)
    field = rows[r - 1][c - 1] if r <= len(rows) and c <= len(rows[r - 1]) else None
    code, resolved = code_of(words, default)
    if kind != "blank" and (x is None or x.number_format != code):
        bad.append("%s: format %s, xlsx %s" % (a, words, x and x.number_format))
    if kind == "label":
        text = f[3] if len(f) > 3 else ""
        prefix = text[:1] if text[:1] in ALIGN else None
        body = text[1:] if prefix else text
        if body and (x is None or x.value != body):
            bad.append("%s: label %r, xlsx %r" % (a, body, x and x.value))
        if body and prefix and x is not None and x.alignment.horizontal not in ALIGN[prefix]:
            bad.append("%s: prefix %s, xlsx alignment %s" % (a, prefix, x.alignment.horizontal))
        if field != body:
            bad.append("%s: label %r, csv %r" % (a, body, field))
    elif kind == "number":
        v = float(f[3])
        if math.isnan(v) or math.isinf(v):
            want, shown = ("=NA()", "#N/A") if math.isnan(v) else ("=#VALUE!", "#VALUE!")
            if x is None or x.value != want:
                bad.append("%s: number %s, xlsx %r" % (a, f[3], x and x.value))
            if field != shown:
                bad.append("%s: number %s, csv %r" % (a, f[3], field))
            continue
        xv = x.value if x is not None else None
        if isinstance(xv, (datetime.datetime, datetime.date, datetime.time)):
            xv = openpyxl.utils.datetime.to_excel(xv)
        if not isinstance(xv, (int, float)) or xv != as_written(v):
            bad.append("%s: number %s, xlsx %r" % (a, f[3], x and x.value))
        if resolved in DATES and 1 <= v <= 2958465 and int(v) != 60:
            n = int(math.floor(v))
            want = (datetime.date(1899, 12, 31) + datetime.timedelta(days=n - (1 if n > 60 else 0))).isoformat()
            if field != want:
                bad.append("%s: date %s, csv %r" % (a, f[3], field))
        elif resolved in TIMES:
            pass
        elif number(field) != v:
            bad.append("%s: number %s, csv %r" % (a, f[3], field))
    elif kind == "formula":
        untranslated = f[3].startswith("? ") or ("%s: formula kept as its value" % a) in notes
        if not untranslated and (x is None or not str(x.value).startswith("=")):
            bad.append("%s: formula %s, xlsx %r" % (a, f[3], x and x.value))

for (r, c), x in sorted(got.items()):
    bad.append("%s: in the workbook only (%r)" % (x.coordinate, x.value))

# Names: kept, or renamed with a note.
defined = {n.name.upper(): n.attr_text for n in book.defined_names.definedName}
for name, rng in names:
    renamed = re.search(r"name %s: renamed (\S+) " % re.escape(name), notes)
    key = (renamed.group(1) if renamed else name).upper()
    first, _, last = rng.partition("..")
    ref = "$" + re.sub(r"(\d+)", r"$\1", first)
    if first != last:
        ref += ":$" + re.sub(r"(\d+)", r"$\1", last)
    if key not in defined or not defined[key].endswith("!" + ref):
        bad.append("name %s %s: xlsx %s" % (name, rng, defined.get(key)))

# Widths (the workbook's unit adds the padding of a character) and frozen titles.
for c, n in widths.items():
    letter = openpyxl.utils.get_column_letter(c)
    dim = ws.column_dimensions.get(letter)
    w = None
    for d in ws.column_dimensions.values():
        if d.min and d.max and d.min <= c <= d.max:
            w = 0 if d.hidden else d.width
    if w is None or not (n == 0 == w or n <= w < n + 1):
        bad.append("column %s width %d, xlsx %s" % (letter, n, w))
def titles(what):
    s = settings.get(what, ["0"])
    n = int(s[0])
    if n == 0:
        return 0
    first = s[1].split()[-1] if len(s) > 1 else "1"
    return n + (int(first) - 1 if first.isdigit() else col_index(first) - 1)


rows_frozen, cols_frozen = titles("title rows"), titles("title columns")
pane = ws.freeze_panes
want = None
if rows_frozen or cols_frozen:
    want = openpyxl.utils.get_column_letter(cols_frozen + 1) + str(rows_frozen + 1)
if pane != want:
    bad.append("frozen panes %s, xlsx %s" % (want, pane))

for line in bad[:40]:
    print(line)
if len(bad) > 40:
    print("... %d more" % (len(bad) - 40))
sys.exit(1 if bad else 0)
