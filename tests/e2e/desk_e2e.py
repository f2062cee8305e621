#!/usr/bin/python3
"""The program on a 1366 x 768 office laptop under Xvfb, with the system language set to C (run by CTest through
xvfb-run with that screen size).

  desk_e2e.py --host build/e2e_host [--shot OUT.png]

- the window fits the screen and is never smaller than its minimum;
- in the editor the six step buttons take at most two rows, and the A4 sheet is either whole in the desk or the
  desk scrolls sideways far enough to show its right edge;
- the page runs in Vietnamese whatever the system language, so dates read day/month/year (10/12/2026);
- in the dark theme the parties step's drop-down list is drawn dark with light text: the pixels on screen are
  read back and the text must stand out from the list's face by at least 4.5 : 1;
- over a workspace with a dozen contractors and signature images of long names, the parties step does not scroll
  sideways: the web view lays a drop-down list's text out as wide as its longest entry, and that must stay inside
  the list.

The page runs the program's own handlers; the page script only presses the frame's own buttons and reports where
things are. The list's colours are read from the real screen.
"""
import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402
from driver import check, finish  # noqa: E402
from editor_e2e import wait_finding  # noqa: E402

# The workspace the program starts with: no contract yet, a dozen contractors and six signature images, all with
# long names (the images' picture is a 2 x 2 PNG: the width of a list follows its entries' text).
PICTURE = ("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR42mP8z8DAwMDAxMDAwMDA"
           "AAANHQEDasKb6QAAAABJRU5ErkJggg==")
IMAGE_NAMES = ["Chữ ký Giám đốc Trần Thị Minh Hạnh", "Con dấu Trung tâm Văn hóa – Thông tin tỉnh Tân Lập",
               "Chữ ký Chuyên viên Phạm Văn Bình", "Chữ ký Phó Giám đốc Lê Thị Thu Hà",
               "Chữ ký Giám đốc Công ty Truyền thông Ánh Dương",
               "Con dấu Công ty Cổ phần Truyền thông và Sự kiện Ánh Dương Miền Trung"]
FIRM_NAMES = ["CÔNG TY CỔ PHẦN TRUYỀN THÔNG VÀ SỰ KIỆN ÁNH DƯƠNG MIỀN TRUNG", "CÔNG TY TNHH IN ẤN VÀ QUẢNG CÁO PHƯƠNG NAM",
              "CÔNG TY TNHH THIẾT KẾ SỐ ĐAN QUẾ (GIÁM ĐỐC THIẾT KẾ KÝ THEO GIẤY ỦY QUYỀN)", "HỘ KINH DOANH NGUYỄN VĂN AN"]


def workspace_text():
    images = [{"id": f"sig{i}", "name": name, "roleHint": "stamp" if name.startswith("Con dấu") else "partyA",
               "dataUrl": PICTURE, "widthMm": 36, "createdAt": "2026-03-02T08:00:00.000Z"}
              for i, name in enumerate(IMAGE_NAMES)]
    firms = [{"id": f"firm{i}", "name": f"{FIRM_NAMES[i % len(FIRM_NAMES)]}{'' if i < len(FIRM_NAMES) else f' – CHI NHÁNH {i}'}",
              "shortName": "", "address": "Số 5 đường Lê Lợi, thành phố Tân Lập", "taxCode": f"48012345{i:02d}", "phone": "",
              "salutation": "Ông", "representativeName": "Nguyễn Văn An", "representativeTitle": "Giám đốc",
              "authorizationText": "", "beneficiaryName": "", "bankAccount": "", "bankName": ""} for i in range(12)]
    return json.dumps({"schemaVersion": 2, "theme": "light", "contracts": [], "partyBDirectory": firms,
                       "signatures": images}, ensure_ascii=False, indent=2)


LONGEST_IMAGE = f"sig{max(range(len(IMAGE_NAMES)), key=lambda i: len(IMAGE_NAMES[i]))}"
LONGEST_FIRM = "firm2"

SCRIPT = driver.PAGE_HELPERS + f"const LONGEST_IMAGE = {json.dumps(LONGEST_IMAGE)}, LONGEST_FIRM = {json.dumps(LONGEST_FIRM)};\n" + r"""
const box = (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
};
const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
const stepButton = (label) => [...document.querySelectorAll('[data-testid="step-button"]')].find((b) => b.textContent.includes(label));
// Two animation frames: what was changed is on screen.
const painted = (then) => requestAnimationFrame(() => requestAnimationFrame(then));

when(() => saved() && document.querySelector('[data-testid="new-contract"]'), (button) => {
  report("window", { inner: [innerWidth, innerHeight], screen: [screen.width, screen.height] });
  // The language the page runs in, which the date fields follow, and 10 December 2026 as it formats it.
  report("dates", { language: navigator.language, shown: new Date(2026, 11, 10).toLocaleDateString() });
  button.click();
  when(() => document.querySelectorAll('[data-testid="step-button"]').length === 6 && document.querySelector('[data-testid="preview-desk"] .print-only-container > *'), () => {
    const rows = new Set([...document.querySelectorAll('[data-testid="step-button"]')].map((b) => Math.round(b.getBoundingClientRect().top)));
    const desk = document.querySelector('[data-testid="preview-desk"]');
    const sheet = desk.querySelector(".print-only-container > *");
    // The sheets are drawn a frame after the editor: the desk scrolls once it holds the sheet (or the sheet fits).
    const laidOut = () => desk.scrollWidth > desk.clientWidth || sheet.getBoundingClientRect().right <= desk.getBoundingClientRect().right;
    when(laidOut, () => painted(() => {
      desk.scrollLeft = desk.scrollWidth;
      painted(() => {
        report("desk", { rows: rows.size, desk: box(desk), clientWidth: desk.clientWidth, sheet: box(sheet) });
        document.querySelector('button[title="Chuyển sang giao diện Tối"]').click();
        stepButton("Bên A").click();
        const shown = () => document.documentElement.classList.contains("dark") && stepButton("Bên A").getAttribute("aria-pressed") === "true";
        when(() => shown() && document.querySelector('[data-testid="step-body"] select'), (select) => {
          select.scrollIntoView({ block: "center" });
          still(select, () => painted(() => report("select", { box: box(select), text: select.selectedOptions[0]?.textContent ?? "" })));
          // The contractor and the stamp with the longest names are chosen (their text is wider than the lists),
          // then the step is read for a sideways scroll.
          const body = document.querySelector('[data-testid="step-body"]');
          const list = (name) => body.querySelector(`select[aria-label="${name}"]`) ?? [...body.querySelectorAll("select")].find((s) => s.labels?.[0]?.textContent === name);
          const choose = (select, value) => {
            select.value = value;
            select.dispatchEvent(new Event("change", { bubbles: true }));
          };
          when(() => list("Danh bạ Bên B") && list("Con dấu Bên A"), () => {
            choose(list("Danh bạ Bên B"), LONGEST_FIRM);
            choose(list("Con dấu Bên A"), LONGEST_IMAGE);
            const chosen = () => list("Danh bạ Bên B").value === LONGEST_FIRM && list("Con dấu Bên A").value === LONGEST_IMAGE;
            when(chosen, () => painted(() => report("parties-step", { scrollWidth: body.scrollWidth, clientWidth: body.clientWidth })));
          });
        });
      });
    }));
  });
});

"""


def luminance(rgb):
    def channel(v):
        v = v / 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def pixels(d, w, left, top, width, height):
    """The window's pixels in the rectangle, as (r, g, b) tuples (a 24-bit screen, 32 bits a pixel)."""
    from Xlib import X

    image = w.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]


def list_colours(d, w, rect):
    """The list's face (its commonest colour) and its text (the colour that differs most from the face), read
    from the inner part of the list, clear of its border and its arrow."""
    left = int(rect["left"]) + 6
    top = int(rect["top"]) + 4
    width = max(1, int(rect["width"]) - 40)
    height = max(1, int(rect["height"]) - 8)
    seen = {}
    for p in pixels(d, w, left, top, width, height):
        seen[p] = seen.get(p, 0) + 1
    face = max(seen, key=seen.get)
    text = max(seen, key=lambda p: contrast(p, face))
    return face, text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--shot", help="also write a screenshot of the dark parties step here")
    args = parser.parse_args()
    with driver.private_folder() as tmp:
        script = os.path.join(tmp, "desk.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        env = dict(driver.private_env(tmp), LANG="C", LC_ALL="C", LANGUAGE="")
        folder = os.path.join(tmp, "data", "QuenlarStudio")
        os.makedirs(folder)
        with open(os.path.join(folder, "workspace.json"), "w", encoding="utf-8") as f:
            f.write(workspace_text())
        program = driver.Program([args.host, script], env)

        shown = wait_finding(program, "window")
        check("the frame is drawn", shown is not None, program.output[-5:])
        if shown is None:
            finish()
        sw, sh = shown["screen"]
        iw, ih = shown["inner"]
        check("the window fits the screen", iw <= sw and ih <= sh, shown)
        check("the window keeps its minimum size", iw >= 1024 and ih >= 660, shown)
        dates = wait_finding(program, "dates")
        check("the page speaks Vietnamese although the system language is C", (dates or {}).get("language", "").startswith("vi"), dates)
        check("10 December 2026 reads 10/12/2026", (dates or {}).get("shown") == "10/12/2026", dates)

        desk = wait_finding(program, "desk")
        check("the editor is drawn", desk is not None, program.output[-5:])
        if desk is None:
            finish()
        check("the six step buttons take at most two rows", desk["rows"] <= 2, desk["rows"])
        # Scrolled to its right end, the desk shows the sheet's right edge.
        check("the sheet's right edge can be seen in the desk", desk["sheet"]["right"] <= desk["desk"]["left"] + desk["clientWidth"] + 0.5,
              desk)

        d = driver.x()
        w = driver.find_window(d, driver.TITLE)
        check("main window found", w is not None)
        found = wait_finding(program, "select")
        check("the dark parties step shows its drop-down list", found is not None, program.output[-5:])
        if w is None or found is None:
            finish()
        if args.shot:
            os.system(f"import -window {w.id} {args.shot}")
        # The window's pixels follow the page's drawing a moment later: they are read until the list shows dark.
        end = time.time() + 30
        face, text = list_colours(d, w, found["box"])
        while luminance(face) >= 0.1 and time.time() < end:
            time.sleep(0.1)
            face, text = list_colours(d, w, found["box"])
        ratio = contrast(face, text)
        check("the list's face is dark in the dark theme", luminance(face) < 0.1, (face, found))
        check("the list's text stands out from its face by 4.5 : 1", ratio >= 4.5, (face, text, round(ratio, 2), found))
        step = program.findings.get("parties-step") or wait_finding(program, "parties-step")
        check("the parties step with long names in its lists does not scroll sideways",
              step is not None and step["scrollWidth"] <= step["clientWidth"], step)

        driver.close_main_window_and_wait(program.proc)
    finish()


if __name__ == "__main__":
    main()
