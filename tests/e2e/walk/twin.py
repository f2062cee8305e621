"""The preview the program showed says what the exported Word files say: the sheets of every document kind, as
the page read them off the screen (finding "preview-text": kind → the HTML of each sheet), against the split
Word files of that kind, in the twin test's lines (tests/e2e/walk/twin-compare.ts)."""
import json
import os
import subprocess

from driver import check

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def compare(ctx, sheets):
    """The comparison per kind (kind → result), from the project's own twin lines run in node."""
    path = os.path.join(ctx.tmp, "preview-text.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(sheets, f, ensure_ascii=False)
    run = subprocess.run(["node", "bench/docx.mjs", "tests/e2e/walk/twin-compare.ts", path, os.path.join(ctx.out, "tach")],
                         cwd=ROOT, capture_output=True, text=True, timeout=300)
    results = {}
    for line in run.stdout.splitlines():
        if line.startswith("TWIN "):
            result = json.loads(line[5:])
            results[result["kind"]] = result
    if run.returncode != 0:
        check("the twin comparison ran", False, run.stderr[-1500:])
    return results


def after_fill(ctx):
    sheets = ctx.findings.get("preview-text") or {}
    check("the page read the preview's sheets of several kinds", sum(1 for html in sheets.values() if html) >= 2,
          {kind: len(html) for kind, html in sheets.items()})
    if not sheets:
        return
    results = compare(ctx, sheets)
    for kind in sheets:
        result = results.get(kind)
        if result is None:
            check(f"{kind}: compared", False)
            continue
        # Only the competitive quotations may have no sheet, and then no file either.
        check(f"{kind}: a Word file where the preview shows a sheet, none where it shows none",
              (len(result["files"]) > 0) == (len(sheets[kind]) > 0), result)
        diff = result["difference"]
        detail = "" if diff is None else (f"first difference at line {diff['at']}: preview {diff['preview']} "
                                          f"≠ Word {diff['word']} ({', '.join(result['files'])})")
        check(f"{kind}: the preview's text equals the Word file's ({result['previewLines']} lines)", diff is None,
              detail)
