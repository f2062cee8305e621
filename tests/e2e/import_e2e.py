#!/usr/bin/python3
"""The dashboard's Word-folder import against the real page and the real folder scan under Xvfb (run by CTest
through xvfb-run):

  import_e2e.py --host build/e2e_host

The test writes a folder of Word files with the docx writer, the page presses the import button, the test pastes
the folder into the native folder dialog, and the page reports its notification and the directory's size in the
sidebar; the workspace file on disk must then hold the new entries and the updated client profile.
"""
import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402

DIALOG_TITLE = "Chọn thư mục chứa các file hợp đồng Word (.docx) cũ"

DOCUMENTS = [
    {
        "fileName": "01_Hop_dong.docx",
        "paragraphs": [
            "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
            "HỢP ĐỒNG KINH TẾ Số: 12/2024/HĐKT",
            "Tên Chủ đầu tư: Trung tâm Văn hóa Nghệ thuật Tỉnh Thử",
            "Địa chỉ: 5 Đường Hòa Bình, Thành phố Thử",
            "Mã số thuế: 0109990001",
            "Tài khoản: 3713.0.1055 Tại: Kho bạc Nhà nước Tỉnh Thử",
            "Đại diện: Bà Nguyễn Thị Lan",
            "Chức vụ: Giám đốc",
            "Tên nhà thầu: Công ty TNHH Truyền thông Sông Hồng",
            "Địa chỉ: 18 Phố Huế, Hà Nội",
            "Mã số thuế: 0105550123",
            "Đại diện: Ông Trần Văn Nam. Chức vụ: Giám đốc",
            "Tài khoản: 1903 5555 0123 tại Ngân hàng TMCP Kỹ Thương – CN Hà Nội",
            "Hai bên thống nhất ký kết hợp đồng với các điều khoản sau:",
        ],
    },
    {
        "fileName": "02_Bao_gia.docx",
        "paragraphs": [
            "CÔNG TY CỔ PHẦN IN ẤN BÌNH MINH",
            "Địa chỉ: 7 Lê Lợi, Đà Nẵng",
            "Mã số thuế: 0401112223",
            "Tài khoản: 0041000123456 Ngân hàng Ngoại thương Đà Nẵng",
            "BẢNG BÁO GIÁ",
            "Kính gửi: Trung tâm Văn hóa Nghệ thuật Tỉnh Thử",
        ],
    },
]


def data_folder(tmp):
    return os.path.join(tmp, "data", "QuenlarStudio")


PAGE = """(async () => {
  const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const wait = async (fn, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = fn();
      if (value) return value;
      if (Date.now() > end) throw new Error("timed out waiting for " + fn);
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
  const directorySize = () => document.querySelector('[data-testid="nav-parties"]').innerText.trim().split(/\\s+/).at(-1);
  try {
    const button = await wait(() => document.querySelector('[data-testid="import-folder"]'), 40000);
    await wait(saved, 40000);
    report("before", directorySize());
    button.click();
    report("ask", "folder");
    const toast = await wait(
      () => [...document.querySelectorAll('[data-testid="toast"]')].find((t) => t.textContent.startsWith("Đã quét") || t.dataset.tone !== "success"),
      60000,
    );
    report("toast", { text: toast.textContent, tone: toast.dataset.tone, busy: button.disabled });
    report("after", directorySize());
    await wait(saved, 20000);
    report("done", true);
  } catch (error) {
    report("crashed", String(error));
  }
})();
"""


def tap(d, keysym, modifier=None):
    """One key through XTEST, with the modifier key (a keysym) held around it when given."""
    from Xlib import X
    from Xlib.ext import xtest

    held = d.keysym_to_keycode(modifier) if modifier else None
    code = d.keysym_to_keycode(keysym)
    if held:
        xtest.fake_input(d, X.KeyPress, held)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    if held:
        xtest.fake_input(d, X.KeyRelease, held)
    d.sync()


def key(d, name, ctrl=False):
    from Xlib import XK

    tap(d, XK.string_to_keysym(name), XK.XK_Control_L if ctrl else None)


class Clipboard:
    """Holds a text on the X clipboard, as the program a person copied it from would, for the time of a `with`;
    `given` counts the times a program took the text."""

    def __init__(self, text):
        self.text = text.encode()
        self.given = 0

    def __enter__(self):
        import threading
        from Xlib import X, display

        self.d = display.Display()
        self.w = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.atom = {n: self.d.intern_atom(n) for n in ("CLIPBOARD", "TARGETS", "UTF8_STRING", "STRING", "TEXT")}
        self.w.set_selection_owner(self.atom["CLIPBOARD"], X.CurrentTime)
        self.d.sync()
        threading.Thread(target=self._serve, daemon=True).start()
        return self

    def __exit__(self, *exc):
        return False

    def _serve(self):
        from Xlib import X, Xatom
        from Xlib.protocol import event

        texts = (self.atom["UTF8_STRING"], self.atom["STRING"], self.atom["TEXT"])
        while True:
            e = self.d.next_event()
            if e.type != X.SelectionRequest:
                continue
            prop = e.property or e.target
            if e.target == self.atom["TARGETS"]:
                e.requestor.change_property(prop, Xatom.ATOM, 32, [self.atom["TARGETS"], *texts])
            elif e.target in texts:
                kind = self.atom["STRING"] if e.target == self.atom["STRING"] else self.atom["UTF8_STRING"]
                e.requestor.change_property(prop, kind, 8, self.text)
            else:
                prop = X.NONE
            e.requestor.send_event(event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                                         target=e.target, property=prop))
            self.d.sync()
            if prop != X.NONE and e.target != self.atom["TARGETS"]:
                self.given += 1


def choose_folder(d, path, title=DIALOG_TITLE, timeout=30):
    """Puts the folder's path into the native folder dialog of this title and accepts it. The path goes in whole
    through the clipboard, never key by key: keys typed into the location field race its completion on a busy machine and can leave another path. The
    dialog is accepted only once it has taken the text; while it stays open, the paste and Return come again."""
    w = driver.find_window(d, title, timeout=timeout)
    check("the native folder dialog opens with the page's title", w is not None)
    if w is None:
        return
    with Clipboard(path + "/") as clipboard:
        for attempt in range(1, 4):
            driver.focus(d, w, settle=1.0 * attempt)
            given = clipboard.given
            # A typed "/" leaves the recent files for the folders and opens the location field; whatever that
            # holds is selected, so the paste replaces it.
            key(d, "slash")
            key(d, "a", ctrl=True)
            key(d, "v", ctrl=True)
            end = time.time() + 10 * attempt
            while time.time() < end and clipboard.given == given:
                time.sleep(0.05)
            if clipboard.given == given:
                print(f"info attempt {attempt}: the dialog did not take the path from the clipboard")
                continue
            key(d, "Return")
            # Some versions step into the folder on the first Return; the second accepts it.
            end = time.time() + 3 * attempt
            while time.time() < end and dialog_shown(d, w):
                time.sleep(0.1)
            if dialog_shown(d, w):
                key(d, "Return")
            end = time.time() + 10 * attempt
            while time.time() < end and dialog_shown(d, w):
                time.sleep(0.1)
            if not dialog_shown(d, w):
                return
    check("the native folder dialog takes the folder", not dialog_shown(d, w))


def dialog_shown(d, w):
    from Xlib import X, error

    try:
        return w.get_attributes().map_state == X.IsViewable
    except error.XError:
        return False


def scenario(args):
    with driver.private_folder() as tmp:
        folder = os.path.join(tmp, "ho-so-cu")
        os.makedirs(folder)
        spec = os.path.join(tmp, "spec.json")
        with open(spec, "w", encoding="utf-8") as f:
            json.dump(DOCUMENTS, f, ensure_ascii=False)
        made = subprocess.run(["node", os.path.join(HERE, "make_docx.mjs"), folder, spec], capture_output=True, text=True)
        check("the docx writer made the Word files", made.returncode == 0, made.stderr[-400:])
        # Beside them: a damaged Word file (left out) and a file of another kind (not a Word file at all).
        with open(os.path.join(folder, "03_hong.docx"), "wb") as f:
            f.write(b"PK\x03\x04 not really a zip")
        with open(os.path.join(folder, "ghi-chu.txt"), "w") as f:
            f.write("Tên nhà thầu: Công ty Không Được Đọc")

        script = os.path.join(tmp, "page.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write(PAGE)
        program = driver.Program([args.host, script], driver.private_env(tmp))
        d = driver.x()
        while True:
            item = program.next_finding(timeout=90)
            if item is None:
                check("page reported to the end", False, " | ".join(program.output[-8:]))
                break
            name, value = item
            if name == "ask":
                choose_folder(d, folder)
            if name in ("done", "crashed"):
                break
        f = program.findings
        check("no failure in the page", "crashed" not in f, f.get("crashed", ""))
        toast = f.get("toast", {})
        check("the page reports the two Word files read and the two firms added",
              toast.get("text") == "Đã quét 2 tệp Word: cập nhật hồ sơ Bên A & nạp thêm 2 đối tác Bên B."
              and toast.get("tone") == "success", toast)
        check("the import button is usable again", toast.get("busy") is False, toast)
        check("the sidebar shows the directory grown by two", (f.get("before"), f.get("after")) == ("9", "11"),
              (f.get("before"), f.get("after")))

        main = driver.find_window(d, driver.TITLE, timeout=5)
        if main is not None:
            driver.close_window(d, main)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, code)

        path = os.path.join(data_folder(tmp), "workspace.json")
        ws = json.load(open(path, encoding="utf-8")) if os.path.exists(path) else {}
        directory = ws.get("partyBDirectory", [])
        added = {p["name"]: p for p in directory[-2:]}
        river = added.get("Công ty TNHH Truyền thông Sông Hồng", {})
        check("the contract's contractor is stored with its particulars",
              (river.get("taxCode"), river.get("representativeName"), river.get("bankAccount"), river.get("bankName"))
              == ("0105550123", "Trần Văn Nam", "1903 5555 0123", "Ngân hàng TMCP Kỹ Thương – CN Hà Nội"), river)
        dawn = added.get("CÔNG TY CỔ PHẦN IN ẤN BÌNH MINH", {})
        check("the quotation's letterhead is stored", (dawn.get("address"), dawn.get("taxCode")) == (
            "7 Lê Lợi, Đà Nẵng", "0401112223"), dawn)
        profiles = {p["id"]: p for p in ws.get("partyAProfiles", [])}
        client = profiles.get(ws.get("defaultPartyAId"), {})
        check("the default client profile took the scanned client",
              client.get("name") == "Trung tâm Văn hóa Nghệ thuật Tỉnh Thử"
              and [a.get("accountNumber") for a in client.get("bankAccounts", [])] == ["3713.0.1055"]
              and [r.get("fullName") for r in client.get("representatives", [])] == ["Nguyễn Thị Lan"],
              {k: client.get(k) for k in ("name", "bankAccounts", "representatives")})
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    scenario(parser.parse_args())


if __name__ == "__main__":
    main()
