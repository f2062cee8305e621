#!/usr/bin/python3
"""End-to-end checks of the update commands with the real program under Xvfb (run by CTest through xvfb-run):

  update_e2e.py install --app build/update_e2e_app --keys build/update-e2e
      The loopback https server serves a manifest and an installer signed with the build's test key; the page
      checks for the update, downloads it and receives the progress events; the installer runs with its argument
      and the program closes through its normal close path (the page's close hook saves once more) with exit
      code 0.
  update_e2e.py close --app build/update_e2e_app --keys build/update-e2e
      Closing the window while a download stalls ends the program promptly with exit code 0; nothing is written
      and nothing is started.
"""
import argparse
import base64
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (process reader, private environment, checks)
from driver import check, finish  # noqa: E402

SUPPORT = os.path.join(HERE, "..", "integration", "support")


def start_server(root, keys):
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(SUPPORT, "update_server.py"), root,
                               os.path.join(keys, "server.pem"), os.path.join(keys, "server.key")],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    return server, int(line.split()[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["install", "close"])
    parser.add_argument("--app", required=True)
    parser.add_argument("--keys", required=True)
    args = parser.parse_args()

    with driver.private_folder() as tmp:
        root = os.path.join(tmp, "www")
        os.makedirs(root)
        marker = os.path.join(tmp, "installer-ran")
        installer = f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{marker}'\n" + "#" * (3 * 1024 * 1024)
        with open(os.path.join(root, "setup.run"), "w") as f:
            f.write(installer)
        subprocess.run(["minisign", "-S", "-s", os.path.join(args.keys, "key.sec"), "-m", os.path.join(root, "setup.run"),
                        "-x", os.path.join(tmp, "setup.minisig"), "-t", "Quenlar Studio 1.4.0 linux-x86_64 setup.run"], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(tmp, "setup.minisig"), "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        server, port = start_server(root, args.keys)
        try:
            base = f"https://127.0.0.1:{port}/files"
            installer_url = f"{base}/setup.run"
            if args.scenario == "close":
                installer_url = f"https://127.0.0.1:{port}/stall/setup.run"
            for name, version in (("latest.json", "1.4.0"), ("same.json", "1.3.0")):
                manifest = {"version": version, "notes": "Bản sửa lỗi", "pub_date": "2026-03-01T08:05:09Z",
                            "platforms": {"linux-x86_64": {"url": installer_url, "signature": signature}}}
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    json.dump(manifest, f, ensure_ascii=False)
            saved_marker = "{\"savedOnClose\": true}"
            with open(os.path.join(HERE, "update_page.js"), encoding="utf-8") as f:
                script = (f.read().replace("@MODE@", args.scenario)
                          .replace("@ENDPOINT_SAME@", f"{base}/same.json").replace("@ENDPOINT@", f" {base}/ ")
                          .replace("@MARKER@", saved_marker.replace('"', '\\"')))
            script_path = os.path.join(tmp, "page.js")
            with open(script_path, "w", encoding="utf-8") as f:
                f.write(script)
            env = driver.private_env(tmp)
            env["TMPDIR"] = tmp
            program = driver.Program([args.app, script_path], env)
            if args.scenario == "close":
                check_close(program, tmp, marker)
            else:
                check_install(program, tmp, marker, installer, saved_marker)
        finally:
            server.terminate()
            server.wait()
    finish()


def check_install(program, tmp, marker, installer, saved_marker):
    while True:
        item = program.next_finding(timeout=60)
        if item is None or item[0] in ("close-hook", "crashed"):
            break
    code = program.wait(30)
    f = program.findings
    check("no crash in the page", "crashed" not in f, f.get("crashed", ""))
    c = f.get("check", {})
    check("check: the exact UpdateInfo, members in order",
          c.get("ok") and list(c["value"].items()) == [
              ("available", True), ("currentVersion", "1.3.0"), ("version", "1.4.0"),
              ("date", "2026-03-01 8:05:09.0 +00:00:00"), ("notes", "Bản sửa lỗi")], c)
    n = f.get("check-none", {})
    check("check: nothing newer", n.get("ok") and n["value"]["available"] is False
          and n["value"]["version"] is None, n)
    check("another command answers during the download", f.get("during") == {"ok": True, "value": "1.3.0"},
          f.get("during"))
    events = f.get("events") or []
    downloading = events[:-1]
    check("progress events reached the page", len(downloading) >= 2, len(events))
    check("every event's members in order",
          all(list(e.keys()) == ["stage", "downloadedBytes", "totalBytes", "percent"] for e in events))
    sizes = [e["downloadedBytes"] for e in downloading]
    check("downloading events grow to the whole installer",
          all(e["stage"] == "downloading" and e["totalBytes"] == len(installer) for e in downloading)
          and sizes == sorted(sizes) and sizes and sizes[-1] == len(installer)
          and downloading[-1]["percent"] == 100, downloading[-3:])
    check("installing comes last", events and events[-1] == {
        "stage": "installing", "downloadedBytes": 0, "totalBytes": None, "percent": 100}, events[-1:])
    # The installer runs on its own, and may start late on a busy machine.
    ran = driver.eventually(lambda: open(marker).read() if os.path.exists(marker) else None,
                            lambda text: text is not None and text.endswith("\n"), 60)
    check("the installer ran with its argument", ran == "--passive\n", ran)
    check("the page's close hook saved through the close path", f.get("close-save") == {"ok": True, "value": None},
          f.get("close-save"))
    workspace = os.path.join(tmp, "data", "QuenlarStudio", "workspace.json")
    stored = open(workspace).read() if os.path.exists(workspace) else None
    check("that save is on disk", stored == saved_marker, stored)
    check("the program closed itself with exit code 0", code == 0, code)


def check_close(program, tmp, marker):
    item = program.next_finding(timeout=60)
    check("the download began", item == ("downloading", True), item)
    # The download would stall for a minute before its own limit; a program that waits for it is killed after 20 s
    # and fails the exit-code check.
    driver.close_main_window_and_wait(program.proc, timeout=20)
    while program.next_finding(timeout=2) is not None:  # what the page said before it ended
        pass
    f = program.findings
    check("the close hook ran", f.get("close-hook") == "done", f)
    check("closing during the download ends the program with exit code 0", program.proc.returncode == 0,
          program.proc.returncode)
    private = os.path.join(tmp, f"quenlar-studio-{os.getuid()}")
    left = [n for n in os.listdir(private) if n.startswith("update-")] if os.path.isdir(private) else []
    check("nothing of the download was written", left == [], left)
    check("nothing was started", not os.path.exists(marker))


if __name__ == "__main__":
    main()
