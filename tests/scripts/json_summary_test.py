#!/usr/bin/env python3
"""The JSON summary read by Python's json module and checked against the report it describes.

Usage: json_summary_test.py VELMORA WORKBOOK LEFT RIGHT

Runs VELMORA on sheets LEFT and RIGHT of WORKBOOK under several settings, with --json, then
reads the report's detail sheet with the standard library (zipfile, xml.etree) and checks that
the summary's counts, flagged steps, rows, ratios and differing columns are what the sheet shows.
"""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
CHANGE_MARK = "\n ⇒ \n"
FIRST_DETAIL_ROW = 5


def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - ord("A") + 1
    return n


def column_letters(n):
    out = ""
    while n:
        n, r = divmod(n - 1, 26)
        out = chr(ord("A") + r) + out
    return out


def split_ref(ref):
    letters = "".join(ch for ch in ref if ch.isalpha())
    return int(ref[len(letters):]), column_number(letters)


def text_of(element):
    """The text of a shared string or inline string: plain or rich text runs."""
    return "".join(t.text or "" for t in element.iter(MAIN + "t"))


def read_sheet(path, title):
    """The cells of worksheet `title` as {(row, col): value}; texts as str, numbers as str."""
    with zipfile.ZipFile(path) as z:
        workbook = ET.fromstring(z.read("xl/workbook.xml"))
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels.iter(PKG_REL + "Relationship")}
        rid = next(s.get(REL + "id") for s in workbook.iter(MAIN + "sheet") if s.get("name") == title)
        target = targets[rid].lstrip("/")
        part = target if target.startswith("xl/") else "xl/" + target
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            sst = ET.fromstring(z.read("xl/sharedStrings.xml"))
            shared = [text_of(si) for si in sst.iter(MAIN + "si")]
        cells = {}
        for c in ET.fromstring(z.read(part)).iter(MAIN + "c"):
            kind = c.get("t")
            v = c.find(MAIN + "v")
            if kind == "s":
                value = shared[int(v.text)]
            elif kind == "inlineStr":
                value = text_of(c.find(MAIN + "is"))
            elif v is not None:
                value = v.text or ""
            else:
                continue  # a formula without a cached value, or a styled empty cell
            cells[split_ref(c.get("r"))] = value
        return cells


def check(summary, report, name):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(f"{name}: {what}")

    sheet = read_sheet(report, "詳細シート")
    labels = sum(1 for (r, _c) in sheet if r == 4)
    cmax = (labels - 16) // 3  # the label row runs from A to the merged block's last column
    sidx2, sidx3 = 15 + cmax + 1, 15 + 2 * cmax + 2
    rows = sorted({r for (r, _c) in sheet if r >= FIRST_DETAIL_ROW})
    flagged = [r for r in rows if sheet.get((r, 6)) == "x"]

    expect(len(summary["pairs"]) == 1, "one pair")
    pair = summary["pairs"][0]
    expect(pair["steps"] == len(rows), f"steps {pair['steps']} against {len(rows)} detail rows")
    expect(pair["flagged"] == len(flagged), f"flagged {pair['flagged']} against {len(flagged)} x")
    expect(pair["equal"] + pair["changed"] + pair["left_only"] + pair["right_only"] == pair["steps"],
           "the kinds add up to the steps")
    expect(pair["changed"] + pair["left_only"] + pair["right_only"] == pair["flagged"],
           "changed and one-sided rows are the flagged ones")
    steps = [d["step"] for d in pair["differences"]]
    expect(steps == [r - FIRST_DETAIL_ROW + 1 for r in flagged],
           f"flagged steps {steps} against rows {flagged}")

    for d in pair["differences"]:
        r = FIRST_DETAIL_ROW + d["step"] - 1
        where = f"step {d['step']}"
        has_b, has_c = (r, 2) in sheet, (r, 3) in sheet
        kind = "pair" if has_b and has_c else ("left-only" if has_b else "right-only")
        expect(d["kind"] == kind, f"{where}: kind {d['kind']} against {kind}")
        left_row = int(sheet[(r, 14)]) if (r, 14) in sheet else None
        right_row = int(sheet[(r, sidx2 - 1)]) if (r, sidx2 - 1) in sheet else None
        expect(d["left_row"] == left_row, f"{where}: left row {d['left_row']} against {left_row}")
        expect(d["right_row"] == right_row, f"{where}: right row {d['right_row']} against {right_row}")
        ratio = float(sheet[(r, 8)]) if (r, 8) in sheet else None
        expect(d["ratio"] == ratio, f"{where}: ratio {d['ratio']} against H {ratio}")
        marked = [column_letters(c - sidx3 + 1) for c in range(sidx3, sidx3 + cmax)
                  if CHANGE_MARK in sheet.get((r, c), "")]
        expect(d["columns"] == marked, f"{where}: columns {d['columns']} against marked {marked}")
        expect([c["column"] for c in d["cells"]] == d["columns"], f"{where}: cells follow columns")
        for cell in d["cells"]:
            merged = sheet.get((r, sidx3 + column_number(cell["column"]) - 1))
            shown = (cell["left"] or "") + CHANGE_MARK + (cell["right"] or "")
            expect(merged == shown, f"{where} {cell['column']}: {merged!r} against {shown!r}")
    return failures


def main():
    program, workbook, left, right = sys.argv[1:5]
    settings = [
        ("default", left, right, []),
        ("flags by column B", left, right, ["-d", "/B"]),
        ("threshold 0.9", left, right, ["-t", "0.9"]),
        ("a sheet with itself", left, left, []),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TMPDIR=tmp)
        for name, sname1, sname2, options in settings:
            report = os.path.join(tmp, "report.xlsx")
            command = [program, workbook, sname1, sname2, "-o", report, "--json", "-",
                       "--exit-code"] + options
            run = subprocess.run(command, capture_output=True, env=env, check=False)
            summary = json.loads(run.stdout.decode("utf-8"))
            flagged = summary["pairs"][0]["flagged"]
            if run.returncode != (1 if flagged else 0):
                failures.append(f"{name}: exit status {run.returncode} with {flagged} flagged")
            if sname1 == sname2 and flagged:
                failures.append(f"{name}: a sheet compared with itself has flagged rows")
            if summary["target_columns"] != (options[1] if "-d" in options else ""):
                failures.append(f"{name}: target columns {summary['target_columns']!r}")
            failures += check(summary, report, name)
            print(f"{name}: {summary['pairs'][0]['steps']} steps, {flagged} flagged")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
