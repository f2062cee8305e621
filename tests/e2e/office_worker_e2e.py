#!/usr/bin/python3
"""The warm office worker with the real program under Xvfb (run by CTest through xvfb-run).

  office_worker_e2e.py prestart    --app build/quenlar-studio   started in the background, loading at low priority;
                                                                 closing the window ends it with the program
  office_worker_e2e.py convert     --host build/e2e_host        a conversion asked by the page goes through it, a
                                                                 set's through it and the second worker; closing the
                                                                 window ends both with the program
  office_worker_e2e.py long-set    --host build/e2e_host        a long set starts as many workers as the processors
                                                                 the program may use call for (at most four); closing
                                                                 the window ends them all
  office_worker_e2e.py host-killed --app build/quenlar-studio   a program that is killed leaves no worker behind
"""
import argparse
import base64
import os
import signal
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402

WORKER = "quenlar-office-worker"


def workers_of(parent):
    """The process ids of the office workers whose parent is `parent`."""
    return driver.children(parent, WORKER)


def nice_of(pid, tid=None):
    with open(f"/proc/{pid}/task/{tid or pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[16])


def thread_nices(pid):
    """The nice value of each thread of a process (a thread that ends meanwhile is left out)."""
    found = []
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            found.append(nice_of(pid, tid))
        except (OSError, ValueError, IndexError):
            pass
    return found


def write_docx(path, text, padding=0):
    """A one-paragraph Word file; `padding` bytes of a part that nothing refers to make the file that large."""
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
                f'<w:p><w:r><w:t>{text}</w:t></w:r></w:p><w:sectPr/></w:body></w:document>')
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                   'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml", document)
        if padding:
            z.writestr("word/media/padding.bin", os.urandom(padding), compress_type=zipfile.ZIP_STORED)


def close_and_check_no_worker(program, workers):
    d = driver.x()
    w = driver.find_window(d, driver.TITLE)
    check("main window found", w is not None)
    if w is not None:
        driver.close_window(d, w)
    code = program.wait(60)
    check("closing ends with exit code 0", code == 0, code)
    check("no office worker outlives the program", not any(driver.running(p) for p in workers), workers)


def scenario_prestart(args):
    with driver.private_folder() as tmp:
        program = driver.Program([args.app], driver.private_env(tmp))
        workers = driver.wait_until(lambda: workers_of(program.proc.pid), 60)
        check("the worker starts in the background without a conversion", len(workers) == 1, workers)
        if workers:
            check("LibreOffice loads at low priority", driver.wait_until(lambda: 10 in thread_nices(workers[0]), 10),
                  thread_nices(workers[0]))
            check("the thread that converts keeps normal priority", nice_of(workers[0]) == 0, nice_of(workers[0]))
        close_and_check_no_worker(program, workers)
    finish()


# The page: converts one document when asked (@CONVERT@), then saves a set with PDFs. After the one document it
# waits until the test has counted the workers and written the picture @GO@, so that the set's second worker is
# not counted with them.
CONVERT_ONE = """
  try {
    out("converted", await host.invoke("convert_docx_to_pdf", { docxPath: @DOCX@, pdfPath: @PDF@ }));
  } catch (e) {
    out("converted", "error: " + String(e));
  }
  for (;;) {
    try {
      await host.invoke("read_image_as_data_url", { path: @GO@ });
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 50));
    }
  }"""
# A picture of one pixel: the go-ahead the page reads.
GO_PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==")
PAGE = """(async () => {
  const host = window.__QUENLAR_HOST__;
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));@CONVERT@
  try {
    const saved = await host.invoke("save_bundle_files", { dirPath: @SET@, folderName: "Bộ hồ sơ", files: @FILES@,
                                                            alsoPdf: true, keepDocx: true });
    out("set", saved.pdfPaths);
  } catch (e) {
    out("set", "error: " + String(e));
  }
  out("done", true);
})();
"""


def write_page(tmp, documents, padding=0, docx=None, pdf=None):
    """The page's script for a set of (file name, text) documents, each `padding` bytes larger, and, given a Word
    file and a PDF path, the conversion of that one document first."""
    import json

    files = []
    for k, (name, text) in enumerate(documents):
        path = os.path.join(tmp, f"set-{k}.docx")
        write_docx(path, text, padding)
        with open(path, "rb") as f:
            files.append({"fileName": name, "base64Data": base64.b64encode(f.read()).decode()})
    convert = (CONVERT_ONE.replace("@DOCX@", json.dumps(docx)).replace("@PDF@", json.dumps(pdf))
               .replace("@GO@", json.dumps(os.path.join(tmp, "go.png"))) if docx else "")
    script = os.path.join(tmp, "page.js")
    with open(script, "w", encoding="utf-8") as f:
        f.write(PAGE.replace("@CONVERT@", convert).replace("@SET@", json.dumps(os.path.join(tmp, "set")))
                .replace("@FILES@", json.dumps(files)))
    return script


def check_set(set_pdfs, count, what):
    check(f"{what}'s {count} PDFs are answered", isinstance(set_pdfs, list) and len(set_pdfs) == count, set_pdfs)
    for path in set_pdfs if isinstance(set_pdfs, list) else []:
        with open(path, "rb") if os.path.exists(path) else open(os.devnull, "rb") as f:
            check(f"{what}'s PDF is written", f.read(5) == b"%PDF-", path)


def check_workers_then_close(program, expected, what):
    """`expected` workers run (those still starting when the set was done finish starting and stay for the
    next); closing the window ends them all."""
    workers = driver.wait_until(lambda: (lambda w: w if len(w) == expected else None)(workers_of(program.proc.pid)), 120)
    check(f"{expected} worker(s) run after {what}'s conversion", workers is not None,
          (expected, workers_of(program.proc.pid)))
    close_and_check_no_worker(program, workers or workers_of(program.proc.pid))


def scenario_convert(args):
    with driver.private_folder() as tmp:
        docx = os.path.join(tmp, "Hợp đồng.docx")
        pdf = os.path.join(tmp, "out", "Hợp đồng.pdf")
        write_docx(docx, "Hợp đồng kinh tế")
        # A set of two documents: the second worker converts beside the first.
        names = ("Hợp đồng.docx", "Biên bản nghiệm thu.docx")
        script = write_page(tmp, [(name, "Văn bản " + name) for name in names], docx=docx, pdf=pdf)
        program = driver.Program([args.host, script], driver.private_env(tmp))
        converted = set_pdfs = None
        while True:
            finding = program.next_finding(timeout=280)
            if finding is None or finding[0] == "done":
                break
            if finding[0] == "converted":
                converted = finding[1]
                workers = workers_of(program.proc.pid)
                check("one worker runs after the conversion, loaded for the next", len(workers) == 1, workers)
                with open(os.path.join(tmp, "go.png"), "wb") as f:
                    f.write(GO_PNG)
            if finding[0] == "set":
                set_pdfs = finding[1]
        check("the page's conversion answers the PDF path", converted == pdf, converted)
        with open(pdf, "rb") if os.path.exists(pdf) else open(os.devnull, "rb") as f:
            check("the PDF is written", f.read(5) == b"%PDF-")
        check_set(set_pdfs, 2, "the set")
        # The second worker started at the set's conversion; both stay loaded for the next. A program held to one
        # processor has no second worker; a short set starts no further one.
        check_workers_then_close(program, 2 if len(os.sched_getaffinity(0)) > 1 else 1, "the set")
    finish()


def scenario_long_set(args):
    with driver.private_folder() as tmp:
        # Four documents of 80 KB each: together past the size of a long set (256 KB), quick to convert.
        script = write_page(tmp, [(f"Văn bản {k}.docx", f"Văn bản {k}") for k in range(1, 5)], padding=80_000)
        program = driver.Program([args.host, script], driver.private_env(tmp))
        set_pdfs = None
        while (finding := program.next_finding(timeout=280)) is not None and finding[0] != "done":
            if finding[0] == "set":
                set_pdfs = finding[1]
        check_set(set_pdfs, 4, "the long set")
        # One worker per processor the program may use, at most four.
        check_workers_then_close(program, min(len(os.sched_getaffinity(0)), 4), "the long set")
    finish()


def scenario_host_killed(args):
    with driver.private_folder() as tmp:
        program = driver.Program([args.app], driver.private_env(tmp))
        workers = driver.wait_until(lambda: workers_of(program.proc.pid), 60)
        check("the worker starts in the background", len(workers) == 1, workers)
        program.proc.send_signal(signal.SIGKILL)
        program.proc.wait()
        check("a worker whose program was killed ends by itself",
              driver.wait_until(lambda: not any(driver.running(p) for p in workers), 120), workers)
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["prestart", "convert", "long-set", "host-killed"])
    parser.add_argument("--host")
    parser.add_argument("--app")
    args = parser.parse_args()
    {"prestart": scenario_prestart, "convert": scenario_convert, "long-set": scenario_long_set,
     "host-killed": scenario_host_killed}[args.scenario](args)


if __name__ == "__main__":
    main()
