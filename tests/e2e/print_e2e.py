#!/usr/bin/python3
"""The page's print through the host under Xvfb: WebKitGTK's print operation, A4 portrait, page margins from the
page's CSS, written to a PDF file without a dialog (the test host's print mode).

  print_e2e.py --host build/e2e_host
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import HERE, Program, check, close_main_window_and_wait, finish, private_env, private_folder  # noqa: E402

MM = 72 / 25.4


def pdf_pages(path):
    """Each page's size and words with their boxes, from poppler."""
    out = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, check=True).stdout
    pages = []
    for m in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', out, re.S):
        words = [(float(x), float(y), w) for x, y, w in
                 re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>', m.group(3))]
        pages.append({"width": float(m.group(1)), "height": float(m.group(2)), "words": words})
    return pages


def wait_for_pdf(path, timeout=60):
    """The PDF once it is complete: it exists, ends with the PDF trailer and stops growing."""
    end = time.time() + timeout
    last = -1
    while time.time() < end:
        if os.path.exists(path):
            size = os.path.getsize(path)
            with open(path, "rb") as f:
                data = f.read()
            if size == last and size > 0 and b"%%EOF" in data[-1024:]:
                return True
            last = size
        time.sleep(0.5)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    with private_folder() as tmp:
        env = private_env(tmp)
        pdf = os.path.join(tmp, "printed.pdf")
        env["QUENLAR_E2E_PRINT_PDF"] = pdf
        program = Program([args.host, os.path.join(HERE, "print_page.js")], env)
        findings = {}
        while "printed" not in findings:
            item = program.next_finding(timeout=40)
            if item is None:
                break
            findings[item[0]] = item[1]
        check("the page asked to print", findings.get("printed") is True, " | ".join(program.output[-5:]))
        done = wait_for_pdf(pdf)
        check("the print was written to the PDF file without a dialog", done, " | ".join(program.output[-5:]))
        if done:
            pages = pdf_pages(pdf)
            check("two pages, one per sheet", len(pages) == 2, len(pages))
            check("A4 portrait paper", all(abs(p["width"] - 595.3) < 1.5 and abs(p["height"] - 841.9) < 1.5
                                          for p in pages), [(p["width"], p["height"]) for p in pages])
            text = [" ".join(w for _, _, w in p["words"]) for p in pages]
            check("the contract's title and number on the first page",
                  len(text) > 0 and "HỢP ĐỒNG" in text[0] and "15/2025/HĐKT" in text[0], text[:1])
            check("the next sheet starts the second page", len(text) > 1 and text[1].startswith("BIÊN BẢN NGHIỆM THU"),
                  text[1:2])
            for i, p in enumerate(pages):
                top = min((y for _, y, _ in p["words"]), default=0)
                left = min((x for x, _, _ in p["words"]), default=0)
                # The first line starts at the margin (within its own line height), not at the paper's edge and
                # not at twice the margin.
                check(f"page {i + 1} keeps the page's CSS margins (25 mm top, 30 mm left)",
                      25 * MM - 1 <= top <= 31 * MM and 30 * MM - 1 <= left <= 31 * MM,
                      (round(top / MM, 1), round(left / MM, 1)))
        close_main_window_and_wait(program.proc)
    finish()


if __name__ == "__main__":
    main()
