#!/usr/bin/env python3
"""examples/many_comparisons.sh on three pairs: one JSON summary per pair and the combined status.

Usage: many_comparisons_test.py VELMORA SCRIPT WORKBOOK LEFT RIGHT
LEFT and RIGHT are two sheets of WORKBOOK that differ.
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    program, script, workbook, left, right = sys.argv[1:6]
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, VELMORA=os.path.abspath(program), TMPDIR=tmp)
        pairs = os.path.join(tmp, "pairs.tsv")
        # Line 1 is a comment, line 3 empty: output names follow the line numbers.
        lines = {2: (workbook, left, right), 4: (workbook, left, left), 5: (workbook, left, "nope")}
        with open(pairs, "w", encoding="utf-8") as f:
            f.write("# workbook\tleft\tright\n")
            f.write("\t".join(lines[2]) + "\n\n")
            f.write("\t".join(lines[4]) + "\n")
            f.write("\t".join(lines[5]) + "\n")

        cases = [
            # name, options of the script, lines expected, combined status
            ("all three in parallel", ["-j", "3"], [2, 4, 5], 2),
            ("the differing pair as task 2 of an array", ["-i", "2"], [2], 1),
            ("the identical pair as task 4 of an array", ["-i", "4"], [4], 0),
            ("a task on a comment line", ["-i", "1"], [], 2),
        ]
        for name, options, expected_lines, expected_status in cases:
            out = os.path.join(tmp, name.replace(" ", "_"))
            run = subprocess.run(["bash", script] + options + [pairs, out, "-t", "0.2"],
                                 capture_output=True, env=env, check=False)
            expect(run.returncode == expected_status,
                   f"{name}: status {run.returncode}, expected {expected_status}: "
                   f"{run.stderr.decode()}")
            written = sorted(f for f in os.listdir(out) if f.endswith(".json")) \
                if os.path.isdir(out) else []
            expect(written == [f"{n:03d}.json" for n in expected_lines],
                   f"{name}: summaries {written}")
            for n in expected_lines:
                with open(os.path.join(out, f"{n:03d}.json"), encoding="utf-8") as f:
                    summary = json.load(f)
                with open(os.path.join(out, f"{n:03d}.status"), encoding="utf-8") as f:
                    status = int(f.read())
                book, sname1, sname2 = lines[n]
                if sname2 == "nope":
                    expect("error" in summary and status == 2,
                           f"{name}: line {n} should fail: {summary}, status {status}")
                    expect(not os.path.exists(os.path.join(out, f"{n:03d}.xlsx")),
                           f"{name}: line {n} left a report")
                    continue
                pair = summary["pairs"][0]
                expect(summary["threshold"] == 0.2, f"{name}: line {n}: options reach the run")
                expect(pair["left"] == {"book": book, "sheet": sname1}, f"{name}: line {n}: left")
                expect(pair["right"] == {"book": book, "sheet": sname2}, f"{name}: line {n}: right")
                expect(status == (1 if pair["flagged"] else 0),
                       f"{name}: line {n}: status {status} with {pair['flagged']} flagged")
                expect((pair["flagged"] > 0) == (sname1 != sname2),
                       f"{name}: line {n}: flagged {pair['flagged']}")
                expect(summary["report"] == os.path.join(out, f"{n:03d}.xlsx")
                       and os.path.exists(summary["report"]), f"{name}: line {n}: report")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
