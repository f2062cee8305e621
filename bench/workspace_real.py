"""The real program (e2e_host: the program's web-view layer and page) over stored workspaces of 1 and 1,000
contracts: dashboard, opening a set, typing with pauses and the save command carrying the whole text, as reported
by bench/workspace_page.js. Called by bench/workspace-real.sh."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402  (window helpers)

HERE = os.path.dirname(os.path.abspath(__file__))
COUNTS = [1, 1000]


def env_for(data):
    return dict(os.environ, XDG_DATA_HOME=data, XDG_CACHE_HOME=os.path.join(data, "..", "cache"),
                XDG_CONFIG_HOME=os.path.join(data, "..", "config"), NO_AT_BRIDGE="1")


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        made = subprocess.run(["node", os.path.join(HERE, "docx.mjs"), "bench/workspace-run.ts", tmp,
                               ",".join(map(str, COUNTS))], cwd=os.path.join(HERE, ".."))
        if made.returncode != 0:
            sys.exit("workspace bench: could not write the workspaces")
        for count in COUNTS:
            data = os.path.join(tmp, f"data-{count}")
            folder = os.path.join(data, "QuenlarStudio")
            os.makedirs(folder)
            shutil.copyfile(os.path.join(tmp, f"workspace-{count}.json"), os.path.join(folder, "workspace.json"))
            started = time.time()
            program = driver.Program([os.path.join(build, "e2e_host"), os.path.join(HERE, "workspace_page.js")],
                                     env_for(data))
            found = {}
            while "done" not in found and "error" not in found:
                item = program.next_finding(timeout=300)
                if item is None:
                    break
                found[item[0]] = item[1]
            driver.close_main_window_and_wait(program.proc)
            if "done" not in found:
                sys.exit(f"workspace bench: the page stopped early ({found}): " + " | ".join(program.output[-5:]))
            save, load, parted = found["save-command"], found["load-command"], found["parted-save"]
            parted_load, export, restore = found["parted-load"], found["export"], found["restore"]
            # From the program's start (the process made) to the frame that shows the dashboard.
            from_start = found["dashboard-epoch"] - started * 1000
            print(f"workspace bench, real program: {count} contract(s), {load['chars'] / 1e6:.1f} M characters: "
                  f"dashboard {from_start:.0f} ms after the program started ({found['dashboard']:.0f} ms after the page's start); longest block in the first save "
                  f"{found['first-save-block']:.0f} ms; opening a contract {found['open']:.0f} ms (its preview drawn after "
                  f"{found['sheets']:.0f} ms); "
                  f"typing with pauses: longest block {found['typing-block']:.0f} ms (timer lag); "
                  f"the save command alone holds the page {save['held']:.0f} ms, answered after {save['total']:.0f} ms "
                  f"(page blocked {save['block']:.0f} ms; a small command meanwhile answered after "
                  f"{save['smallAnswer']:.0f} ms); the same text as a save in {parted['parts']} parts answered after "
                  f"{parted['total']:.0f} ms (page blocked {parted['block']:.0f} ms; a small command meanwhile answered "
                  f"after {parted['smallAnswer']:.0f} ms); typing: saved {found['typing-saved']:.0f} ms after the last "
                  f"key; the load command {load['ms']:.0f} ms (page blocked {load['block']:.0f} ms); the load in "
                  f"{parted_load['parts']} parts {parted_load['ms']:.0f} ms (begin {parted_load['begin']:.0f} ms, longest part "
                  f"{parted_load['longestPart']:.0f} ms, page blocked {parted_load['block']:.0f} ms); the backup export as one "
                  f"command {export['wholeMs']:.0f} ms (page blocked {export['wholeBlock']:.0f} ms), in {export['parts']} parts "
                  f"{export['ms']:.0f} ms (page blocked {export['block']:.0f} ms); the restore's read as one command "
                  f"{restore['wholeMs']:.0f} ms (page blocked {restore['wholeBlock']:.0f} ms), in {restore['parts']} parts "
                  f"{restore['ms']:.0f} ms (page blocked {restore['block']:.0f} ms)", flush=True)
            # For bench/table.sh: the large workspace beside the one-contract workspace as the baseline.
            role = "baseline" if count == COUNTS[0] else "program"
            for name, value in (("dashboard", from_start), ("open", found["open"]), ("sheets", found["sheets"]),
                                ("block", max(found["typing-block"], found["first-save-block"])),
                                ("held", save["held"]), ("total", save["total"]),
                                ("parts-block", parted["block"]), ("parts-total", parted["total"]),
                                ("parts-small", parted["smallAnswer"]), ("saved", found["typing-saved"]),
                                ("load-total", parted_load["ms"]), ("load-block", parted_load["block"]),
                                ("export-block", export["block"]), ("restore-total", restore["ms"]),
                                ("restore-block", restore["block"])):
                print(f"table\treal.{name}.{role}\t{value:.0f}\t1", flush=True)


if __name__ == "__main__":
    main()
