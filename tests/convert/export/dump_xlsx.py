#!/usr/bin/python3
"""Prints what a workbook holds, one fact a line, as read by openpyxl:

    sheet NAME | cell A1 TYPE VALUE FORMAT ALIGN LOCKED | name NAME REF | width COLUMN WIDTH HIDDEN
    freeze CELL | header TEXT | footer TEXT | margins L R T B | protected 0/1

Fields are separated by tabs; numbers as Python's shortest text. Exits 3 without openpyxl.
"""
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)

book = openpyxl.load_workbook(sys.argv[1])
ws = book.worksheets[0]
out = ["sheet\t" + ws.title]
for row in ws.iter_rows():
    for c in row:
        if c.value is None and c.number_format == "General" and c.protection.locked:
            continue
        out.append("\t".join(["cell", c.coordinate, type(c.value).__name__, repr(c.value) if isinstance(c.value, float)
                              else str(c.value), c.number_format, str(c.alignment.horizontal),
                              str(int(bool(c.protection.locked)))]))
for n in book.defined_names.definedName:
    out.append("name\t%s\t%s" % (n.name, n.attr_text))
for key, d in sorted(ws.column_dimensions.items()):
    out.append("width\t%s:%s\t%.2f\t%d" % (openpyxl.utils.get_column_letter(d.min), openpyxl.utils.get_column_letter(d.max),
                                          d.width, int(bool(d.hidden))))
out.append("freeze\t%s" % ws.freeze_panes)
out.append("header\t%s|%s|%s" % (ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text))
out.append("footer\t%s|%s|%s" % (ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text))
m = ws.page_margins
out.append("margins\t%.2f %.2f %.2f %.2f" % (m.left, m.right, m.top, m.bottom))
out.append("protected\t%d" % int(bool(ws.protection.sheet)))
print("\n".join(out))
