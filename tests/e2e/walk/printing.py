"""Printing the set: a private CUPS scheduler with one queue "QuenlarTest" for the fill run (its socket in
CUPS_SERVER); the print step prints the whole set with 2 copies, and the queue must receive one PDF job of the set
with 2 copies. Without a private scheduler (not root, no cupsd) the printing checks are skipped, not failed."""
import atexit
import os
import shutil
import signal
import subprocess

from checks_export import pdf_pages
from dialog_print_e2e import scheduler_log, wait_for_job
from driver import HERE, check, running, wait_until

QUEUE = os.path.join(HERE, "..", "integration", "cups_queue.sh")
state = {}


def prepare(ctx):
    cups = os.path.join(ctx.tmp, "cups")
    subprocess.run([QUEUE, "start", cups], check=True)
    # Ended by its process id when the walk ends, and its folder (in /tmp, linked from `cups`) removed: the
    # temporary folder with the link and the id's file is gone by then.
    pid_file = os.path.join(cups, "cupsd.pid")
    if os.path.isfile(pid_file):
        with open(pid_file) as f:
            atexit.register(stop, int(f.read().strip()), os.path.realpath(cups))
    with open(os.path.join(cups, "status")) as f:
        state["status"] = f.read().strip()
    state["cups"] = cups
    # Also when no scheduler runs: the program then finds no printer instead of the machine's own.
    return {"CUPS_SERVER": os.path.join(cups, "cups.sock")}


def stop(pid, folder):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    wait_until(lambda: not running(pid), 10)  # not our child (the start script's): watched, not waited for
    shutil.rmtree(folder, ignore_errors=True)


def after_fill(ctx):
    found = ctx.findings.get("print")
    if state.get("status") != "ready":
        print(f"skipped: printing, no private CUPS scheduler ({state.get('status')})", flush=True)
        check("without a printer the print dialog says so", found is not None and "skipped" in found, found)
        return
    check("the print step printed (the test queue was listed)", found is not None and "result" in found, found)
    if not found or "result" not in found:
        return
    check("the dialog's result says the job with 2 copies went out",
          found["result"] == "Đã gửi lệnh in (2 bản) thành công.", found["result"])
    check("the test queue was the chosen printer", found["printer"].startswith("QuenlarTest"), found["printer"])
    check("every document of the set was ticked", len(found["kinds"]) >= 8, found["kinds"])
    job, copies, jobs = wait_for_job(os.path.join(state["cups"], "out"))
    check("the queue received one job", jobs == 1, (jobs, scheduler_log(state["cups"])))
    check("with two copies", copies == "2", copies)
    if not job:
        return
    with open(job, "rb") as f:
        check("as a PDF", f.read(5) == b"%PDF-")
    pages = pdf_pages(job)
    text = " ".join(pages)
    typed = ctx.findings.get("typed", {})
    check("the printed set holds the typed number and subject",
          typed.get("number", "?") in text and typed.get("subject", "?") in text, text[:300])
    titles = ["HỢP ĐỒNG", "BIÊN BẢN NGHIỆM THU", "BIÊN BẢN THANH LÝ", "BIÊN BẢN BÀN GIAO", "PHIẾU TRÌNH"]
    at = [text.find(t) for t in titles]
    check("the documents of the set in set order", -1 not in at and at == sorted(at), dict(zip(titles, at)))
    merged = os.path.join(ctx.out, "gop", "bo-ho-so.pdf")
    if os.path.isfile(merged):
        exported = pdf_pages(merged)
        check("as many pages as the merged export of the same set", len(pages) == len(exported),
              (len(pages), len(exported)))
