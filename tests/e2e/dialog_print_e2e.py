#!/usr/bin/python3
"""The print dialog against the real program under Xvfb: a private CUPS queue, the program's own printer list and
print command (LibreOffice, then lp), the dialog driven inside the real page. Three documents of a contract's set,
two copies, on the test queue; the queue must receive one PDF job with the three documents and the copies.
Exits 77 (skipped) when no private CUPS scheduler can run here.

  dialog_print_e2e.py --host build/e2e_host
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import HERE, Program, check, close_main_window_and_wait, finish, private_env, private_folder  # noqa: E402

QUEUE = os.path.join(HERE, "..", "integration", "cups_queue.sh")


def wait_for_job(out, timeout=60):
    """The job file and its copies count once the queue's backend has written both."""
    end = time.time() + timeout
    while time.time() < end:
        names = os.listdir(out)
        copies = [n for n in names if n.endswith(".copies")]
        if copies:
            job = os.path.join(out, copies[0][: -len(".copies")] + ".prn")
            with open(os.path.join(out, copies[0])) as f:
                count = f.read().strip()
            # The backend makes the file, then writes the count into it.
            if count or time.time() >= end:
                return job, count, len(copies)
        time.sleep(0.2)
    return None, None, 0


def scheduler_log(cups):
    """The end of the scheduler's error log and the queue's jobs, to tell why a job did not arrive."""
    try:
        with open(os.path.join(cups, "log", "error_log"), errors="replace") as f:
            log = f.read()[-1500:]
    except FileNotFoundError:
        log = ""
    env = dict(os.environ, CUPS_SERVER=os.path.join(cups, "cups.sock"))
    jobs = subprocess.run(["lpstat", "-W", "all", "-o"], capture_output=True, text=True, env=env).stdout
    return log + " | jobs: " + jobs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    with private_folder() as tmp:
        cups = os.path.join(tmp, "cups")
        subprocess.run([QUEUE, "start", cups], check=True)
        try:
            with open(os.path.join(cups, "status")) as f:
                status = f.read().strip()
            if status != "ready":
                print(f"skipped: no private CUPS scheduler ({status})")
                sys.exit(77)
            script = os.path.join(tmp, "page.js")
            subprocess.run(["node", os.path.join(HERE, "dialog_print_page.mjs"), script], check=True)
            env = private_env(tmp)
            env["CUPS_SERVER"] = os.path.join(cups, "cups.sock")
            program = Program([args.host, script], env)
            findings = {}
            while "toasts" not in findings and "failed" not in findings:
                item = program.next_finding(timeout=420)
                if item is None:
                    break
                findings[item[0]] = item[1]
            check("the page script ran to the end", "failed" not in findings, findings.get("failed", "")[:2000])
            check("the office program was detected", findings.get("word") is True, findings.get("word"))
            check("the dialog lists the queue as the default printer",
                  findings.get("printers") == ["QuenlarTest (Mặc định) — Sẵn sàng"], findings.get("printers"))
            check("the result box shows the host's reply",
                  findings.get("result") == "Đã gửi lệnh in (2 bản) thành công.", findings.get("result"))
            # Other notifications (the new set's own) may still be showing; the print's must be there once.
            check("and the same text as a success notification",
                  (findings.get("toasts") or []).count(["Đã gửi lệnh in (2 bản) thành công.", "success"]) == 1,
                  findings.get("toasts"))
            job, copies, jobs = wait_for_job(os.path.join(cups, "out"))
            check("the queue received one job", jobs == 1, (jobs, scheduler_log(cups)))
            check("with two copies", copies == "2", copies)
            if job:
                with open(job, "rb") as f:
                    check("as a PDF", f.read(5) == b"%PDF-")
                text = subprocess.run(["pdftotext", job, "-"], capture_output=True, text=True).stdout
                # The chosen kinds, in set order: contract, handover, payment proposal; nothing else.
                at = [text.find(t) for t in ("HỢP ĐỒNG", "BIÊN BẢN BÀN GIAO", "PHIẾU TRÌNH")]
                check("the contract, the handover record and the payment proposal, in that order",
                      -1 not in at and at == sorted(at), at)
                check("and not the acceptance record", "BIÊN BẢN NGHIỆM THU" not in text)
            close_main_window_and_wait(program.proc)
        finally:
            subprocess.run([QUEUE, "stop", cups], check=False)
    finish()


if __name__ == "__main__":
    main()
