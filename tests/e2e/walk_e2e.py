#!/usr/bin/python3
"""A clerk's walk through one contract set in the desktop program under Xvfb (CTest label "walk" only).

  walk_e2e.py --host build/e2e_host

From a fresh data folder: the set is made with the dashboard's "Tạo bộ hợp đồng mới" button, its number and
subject are typed into their labelled fields, the preview's "Xuất Word / PDF" opens the export dialog, "Word + PDF"
and "Bắt đầu xuất" are pressed, and the native folder dialog is given a folder by keyboard. Then the written files
are checked: every document as DOCX and PDF, and the contract's PDF text holds the typed number and subject. Then
the same set is exported merged into one Word file through the native save dialog, with its PDF beside it.

Every click and keystroke goes through XTEST; the page script only tells where things are and what they show.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402
from editor_e2e import wait_finding  # noqa: E402
from import_e2e import choose_folder, key, type_text  # noqa: E402
from store_e2e import click  # noqa: E402

NUMBER = "WALK-77/2026"
SUBJECT = "In an to roi Ngay hoi doc sach"
FOLDER_DIALOG = "Chọn thư mục chứa bộ hồ sơ xuất ra"
SAVE_DIALOG = "Lưu tệp bộ hồ sơ hợp đồng gộp"

PAGE = r"""
const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
const centre = (el) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
};
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const until = async (probe) => {
  for (;;) {
    const found = probe();
    if (found) return found;
    await pause(50);
  }
};
const field = (text) => {
  const label = [...document.querySelectorAll("label")].find((l) => l.textContent.trim() === text);
  return label ? document.getElementById(label.htmlFor) : null;
};
const button = (text, within = document) =>
  [...within.querySelectorAll("button")].find((b) => b.textContent.trim() === text && !b.disabled);
const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
const settle = async (el) => { await pause(400); return centre(el); };
(async () => {
  try {
    report("new-contract", await settle(await until(() => saved() && document.querySelector('[data-testid="new-contract"]'))));
    const number = await until(() => field("Số hợp đồng *"));
    const subject = await until(() => field("Tên gói thầu / Đối tượng hợp đồng *"));
    report("number-field", await settle(number));
    await until(() => number.value === @NUMBER@);
    report("subject-field", centre(subject));
    await until(() => subject.value === @SUBJECT@);
    report("typed", { number: number.value, subject: subject.value });
    report("export", await settle(await until(() => saved() && button("Xuất Word / PDF"))));
    const dialog = await until(() => document.querySelector('[role="dialog"]'));
    const both = await until(() => button("Word + PDF", dialog));
    report("both", await settle(both));
    await until(() => both.getAttribute("aria-checked") === "true");
    report("start", centre(await until(() => button("Bắt đầu xuất", dialog))));
    const status = await until(() => dialog.querySelector('[role="status"]'));
    report("result", status.textContent);
    const merged = await until(() => [...dialog.querySelectorAll('[role="radio"]')]
      .find((b) => b.textContent.includes("Xuất gộp 1 tệp duy nhất")));
    report("merged", await settle(merged));
    await until(() => merged.getAttribute("aria-checked") === "true");
    report("start-merged", centre(await until(() => button("Bắt đầu xuất", dialog))));
    await until(() => dialog.querySelector('[role="status"]')?.textContent.includes("gộp"));
    report("merged-result", dialog.querySelector('[role="status"]').textContent);
  } catch (error) {
    report("crashed", String(error));
  }
})();
"""


def save_as(d, path):
    """Types the whole path into the native save dialog's name field and accepts it."""
    w = driver.find_window(d, SAVE_DIALOG, timeout=60)
    check("the native save dialog opens with the export's title", w is not None)
    if w is None:
        return
    driver.focus(d, w, settle=1.0)
    key(d, "a", ctrl=True)
    type_text(d, path)
    time.sleep(0.5)
    key(d, "Return")


def type_into(d, w, at, text):
    click(d, w, at["x"], at["y"])
    time.sleep(0.3)
    key(d, "a", ctrl=True)
    type_text(d, text)


def docx_parts_parse(path):
    """Every XML part of the Word file parses."""
    from xml.dom import minidom

    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.endswith(".xml") or name.endswith(".rels"):
                minidom.parseString(z.read(name))
    return True


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        out = os.path.join(tmp, "xuat")
        os.makedirs(out)
        script = os.path.join(tmp, "walk.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write(PAGE.replace("@NUMBER@", json.dumps(NUMBER)).replace("@SUBJECT@", json.dumps(SUBJECT)))
        program = driver.Program([args.host, script], driver.private_env(tmp))
        d = driver.x()

        def step(name, timeout=60.0):
            found = wait_finding(program, name, timeout)
            crashed = program.findings.get("crashed")
            check(f"the page reaches {name}", found is not None and crashed is None, (crashed, program.output[-5:]))
            if found is None:
                driver.close_main_window_and_wait(program.proc)
                finish()
            return found

        at = step("new-contract")
        w = driver.find_window(d, driver.TITLE)
        check("main window found", w is not None)
        if w is None:
            finish()
        click(d, w, at["x"], at["y"])
        type_into(d, w, step("number-field"), NUMBER)
        type_into(d, w, step("subject-field"), SUBJECT)
        typed = step("typed")
        check("the typed number and subject reach their fields", typed == {"number": NUMBER, "subject": SUBJECT}, typed)
        at = step("export")
        click(d, w, at["x"], at["y"])
        at = step("both")
        click(d, w, at["x"], at["y"])
        at = step("start")
        click(d, w, at["x"], at["y"])
        choose_folder(d, out, FOLDER_DIALOG, timeout=60)
        result = step("result", timeout=300)
        print(f"     export result: {result}")

        docx = sorted(glob.glob(os.path.join(out, "**", "*.docx"), recursive=True))
        pdfs = sorted(glob.glob(os.path.join(out, "**", "*.pdf"), recursive=True))
        names = [os.path.relpath(p, out) for p in docx + pdfs]
        check("the set is written as Word files, several documents", len(docx) >= 2, names)
        check("every Word file has its PDF beside it",
              sorted(p[:-5] for p in docx) == sorted(p[:-4] for p in pdfs), names)
        for path in docx:
            try:
                ok = docx_parts_parse(path)
            except Exception as error:  # a broken zip or a part that is not well-formed XML
                ok = error
            check(f"{os.path.basename(path)}: every part is well-formed XML", ok is True, ok)
        contract = [p for p in pdfs if os.path.basename(p).startswith("01")]
        check("the contract's own PDF is there (01_…)", len(contract) == 1, names)
        if contract:
            text = " ".join(pdf_text(contract[0]).split())
            check("the contract's PDF holds the typed number", NUMBER in text, text[:400])
            check("the contract's PDF holds the typed subject", SUBJECT.lower() in text.lower(), text[:400])

        # The same set merged into one Word file, with its PDF beside it.
        at = step("merged")
        click(d, w, at["x"], at["y"])
        at = step("start-merged")
        click(d, w, at["x"], at["y"])
        merged = os.path.join(out, "gop", "bo-ho-so.docx")
        os.makedirs(os.path.dirname(merged))
        save_as(d, merged)
        print(f"     merged export result: {step('merged-result', timeout=300)}")
        check("the merged Word file is written where it was asked and opens", os.path.isfile(merged)
              and docx_parts_parse(merged), sorted(glob.glob(os.path.join(out, "gop", "*"))))
        merged_pdf = merged[:-5] + ".pdf"
        check("the merged PDF is beside it", os.path.isfile(merged_pdf), os.listdir(os.path.dirname(merged)))
        if os.path.isfile(merged_pdf):
            pages = pdf_text(merged_pdf).split("\f")
            first = " ".join(pages[0].split())
            check("the merged PDF's first page holds the typed number", NUMBER in first, first[:400])
            check("the merged PDF holds every document: more pages than the contract alone",
                  contract and len(pages) > len(pdf_text(contract[0]).split("\f")), len(pages))
        driver.close_main_window_and_wait(program.proc)
        check("closing ends with exit code 0", program.proc.returncode == 0, program.proc.returncode)
    finish()


if __name__ == "__main__":
    main()
