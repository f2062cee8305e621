#!/usr/bin/python3
"""The installed program under Xvfb (run by CTest through xvfb-run).

  package_e2e.py window --build-dir build
      installs the installer of this build into a temporary home; the program started from its desktop entry
      shows its window and closes; a passive installation while it runs starts the new version once it has
      ended; a failed one starts the installed version again.
  package_e2e.py update --build-dir build --app build/package_test_host --keys build/update-e2e
      the update loop: the program carrying the update tests' public key and certificate authority is packaged
      twice (its own version and a higher one, signed by scripts/release with the tests' secret key) and
      installed from the first; from the update tests' loopback https server it downloads the higher one through
      download_and_install_update, verifies and starts its installer and ends; the installed version is then
      the higher one and runs. A tampered installer leaves the installation untouched.
"""
import argparse
import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, checks)
from driver import check, finish  # noqa: E402
sys.path.insert(0, os.path.join(SOURCE, "tests", "integration"))
from package_test import project_version  # noqa: E402

NAME = "quenlar-studio"
HIGHER = "1.99.0"


def package(build_dir, out, exe=None, version=None):
    argv = [os.path.join(SOURCE, "scripts", "package"), "--build-dir", build_dir, "--out", out]
    if exe:
        argv += ["--exe", exe]
    if version:
        argv += ["--version", version]
    return subprocess.run(argv, capture_output=True, text=True, check=True).stdout.strip()


def home_env(home, display=True, **extra):
    """The user's environment with a home of its own: no XDG folders set, so everything lands in the home."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if display and "DISPLAY" in os.environ:
        env["DISPLAY"] = os.environ["DISPLAY"]
    if "XDG_RUNTIME_DIR" in os.environ:
        env["XDG_RUNTIME_DIR"] = os.environ["XDG_RUNTIME_DIR"]
    env.update(HOME=home, GTK_USE_PORTAL="0", NO_AT_BRIDGE="1", TMPDIR=os.path.join(os.path.dirname(home), "tmp"))
    os.makedirs(env["TMPDIR"], exist_ok=True)
    env.update(extra)
    return env


def install(installer, home, *args, display=False, answer=""):
    return subprocess.run(["sh", installer, *args], env=home_env(home, display=display), input=answer,
                          capture_output=True, text=True, timeout=300)


def lib_dir(home):
    return os.path.join(home, ".local", "lib", NAME)


def installed_version(home):
    try:
        with open(os.path.join(lib_dir(home), "current", "version")) as f:
            return f.read().strip()
    except OSError:
        return None


def running_programs(home):
    """Live processes of the program from the installation in home: {pid: executable}. Its office worker, a
    helper process the program starts in the background and ends with itself, is not counted."""
    versions = os.path.realpath(os.path.join(lib_dir(home), "versions")) + "/"
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if exe.startswith(versions) and os.path.basename(exe).removesuffix(" (deleted)") == "quenlar-studio" and state != "Z":
            found[int(pid)] = exe
    return found


def close_started_program(d, home, label):
    """Closes the window of the program the test did not start itself and waits until its process is gone."""
    w = driver.find_window(d, driver.TITLE, timeout=60)
    check(f"{label}: the main window shows", w is not None)
    pids = running_programs(home)
    current = os.path.realpath(os.path.join(lib_dir(home), "current")) + "/"
    check(f"{label}: the installed version runs, once", len(pids) == 1
          and all(exe.startswith(current) for exe in pids.values()), (pids, current))
    if w is not None:
        driver.close_window(d, w)
    check(f"{label}: closing the window ends it", driver.wait_until(lambda: not running_programs(home), 30),
          running_programs(home))
    for pid in running_programs(home):
        os.kill(pid, 9)


def passive_while_running(d, entry, home, installer, meanwhile, extra_env):
    """Starts the program from its desktop entry, then the installer in its passive mode as an update does;
    meanwhile(installer process, running programs) looks on before the program's window is closed. Gives the
    installer's exit code (None when it never ended) and output."""
    subprocess.run(["gio", "launch", entry], env=home_env(home), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    old = driver.wait_until(lambda: running_programs(home), 60)
    check("the program runs before the passive installation", len(old) == 1, old)
    w = driver.find_window(d, driver.TITLE, timeout=60)
    with tempfile.TemporaryFile("w+") as log:
        passive = subprocess.Popen(["sh", installer, "passive"], env=home_env(home, **extra_env),
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        meanwhile(passive, old)
        if w is not None:
            driver.close_window(d, w)
        try:
            code = passive.wait(90)
        except subprocess.TimeoutExpired:
            passive.kill()
            code = None
        log.seek(0)
        return code, log.read()


def scenario_window(args):
    with driver.private_folder() as tmp:
        installer = package(args.build_dir, os.path.join(tmp, "installer"))
        home = os.path.join(tmp, "nhà của tôi")
        os.makedirs(home)
        done = install(installer, home, answer="c\n")
        check("installed after one question", done.returncode == 0 and done.stdout.count("Tiếp tục?") == 1,
              (done.returncode, done.stdout[-300:], done.stderr[-300:]))
        current = os.path.join(lib_dir(home), "current")
        check("the program's helpers are installed beside it",
              all(os.path.isfile(os.path.join(current, f))
                  for f in ("quenlar-office-worker", "page-extension/libquenlar-page-extension.so")),
              sorted(os.listdir(current)) if os.path.isdir(current) else current)
        entry = os.path.join(home, ".local", "share", "applications", NAME + ".desktop")
        validated = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        check("desktop entry valid", validated.returncode == 0 and not validated.stdout, validated.stdout)

        d = driver.x()
        # The program keeps what gio hands it, so gio's output goes to files, not to pipes read to their end.
        with open(os.path.join(tmp, "gio.out"), "w+") as log:
            launched = subprocess.run(["gio", "launch", entry], env=home_env(home), stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=log, timeout=60)
            log.seek(0)
            check("started from its desktop entry", launched.returncode == 0, log.read())
        workspace = os.path.join(home, ".local", "share", "QuenlarStudio", "workspace.json")
        check("the page runs and saves its first workspace in the home's data folder",
              driver.wait_until(lambda: os.path.exists(workspace), 60))
        close_started_program(d, home, "from the desktop entry")

        # The update's install mode while the program runs, as an update starts it: no question; the new version
        # is switched in at once but comes up only after the running one has ended (it saves on its way out).
        higher = package(args.build_dir, os.path.join(tmp, "higher"), version=HIGHER)

        def switched(passive, old):
            check("the new version is switched in", driver.wait_until(lambda: installed_version(home) == HIGHER, 60))
            time.sleep(2)
            check("it waits while the old version runs", running_programs(home).keys() == old.keys()
                  and passive.poll() is None, (running_programs(home), passive.poll()))

        code, output = passive_while_running(d, entry, home, higher, switched, {})
        check("passive installation asks nothing and ends well", code == 0 and "Tiếp tục?" not in output,
              (code, output[-400:]))
        close_started_program(d, home, "after the passive installation")

        # A passive installation that fails (here its copy does) brings the installed version back up once the
        # running one has ended, so an update never leaves the user without the program.
        shims = os.path.join(tmp, "shims")
        os.makedirs(shims)
        with open(os.path.join(shims, "cp"), "w") as f:
            f.write("#!/bin/sh\necho 'cp: No space left on device' >&2\nexit 1\n")
        os.chmod(os.path.join(shims, "cp"), 0o755)

        def waiting(passive, old):
            time.sleep(3)
            check("the failed installation waits while the program runs", passive.poll() is None
                  and running_programs(home).keys() == old.keys(), (passive.poll(), running_programs(home)))

        code, output = passive_while_running(d, entry, home, installer, waiting,
                                             {"PATH": shims + ":" + os.environ["PATH"]})
        check("the failed installation says so", code not in (0, None) and "Cài đặt không thành công" in output,
              (code, output[-400:]))
        check("the installed version stays", installed_version(home) == HIGHER, installed_version(home))
        close_started_program(d, home, "after a failed passive installation")
    finish()


# ---- The update loop ------------------------------------------------------------------------------------------

def start_server(root, keys):
    """The update tests' loopback https server for one folder; gives the process and its port."""
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(SOURCE, "tests", "integration", "support",
                                                                "update_server.py"),
                               root, os.path.join(keys, "server.pem"), os.path.join(keys, "server.key")],
                              stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline().split()[1])


def tree_digest(folder):
    h = hashlib.sha256()
    for root, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(root, name)
            h.update(path.encode())
            if os.path.islink(path):
                h.update(os.readlink(path).encode())
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    h.update(f.read())
    return h.hexdigest()


PAGE = """(async () => {
  const host = window.__QUENLAR_HOST__;
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const events = [];
  await host.listen("update-download-progress", (e) => events.push(e.payload));
  out("version", await host.invoke("get_app_version", {}));
  out("update-started", true);
  try {
    const value = await host.invoke("download_and_install_update", { endpointUrl: "@ENDPOINT@" });
    out("update", { ok: true, value: value === undefined ? null : value, events });
  } catch (e) {
    out("update", { ok: false, error: String(e), events });
  }
})();
"""


def run_update(program_path, home, page_file, endpoint):
    with open(page_file, "w") as f:
        f.write(PAGE.replace("@ENDPOINT@", endpoint))
    return driver.Program([program_path], home_env(home, QUENLAR_E2E_SCRIPT=page_file))


def wait_finding(program, name, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if name in program.findings:
            return program.findings[name]
        if program.next_finding(timeout=1) is None and program.proc.poll() is not None:
            break
    return program.findings.get(name)


def scenario_update(args):
    keys = args.keys
    with driver.private_folder() as tmp:
        current = package(args.build_dir, os.path.join(tmp, "current"), exe=args.app, version=project_version())
        higher = package(args.build_dir, os.path.join(tmp, "higher"), exe=args.app, version=HIGHER)
        served = os.path.join(tmp, "served")
        os.makedirs(served)
        name = os.path.basename(higher)
        shutil.copy(higher, os.path.join(served, name))
        server, port = start_server(served, keys)
        url = f"https://127.0.0.1:{port}/files/"
        released = subprocess.run([os.path.join(SOURCE, "scripts", "release"), os.path.join(served, name),
                                   "--key", f"{keys}/key.sec", "--pubkey", f"{keys}/key.pub", "--url", url + name,
                                   "--notes", "Bản thử nghiệm", "--out", os.path.join(served, "good.json")],
                                  capture_output=True, text=True)
        check("scripts/release signs and writes the manifest", released.returncode == 0, released.stderr)
        with open(os.path.join(served, "good.json")) as f:
            manifest = json.load(f)
        with open(os.path.join(served, name + ".minisig"), "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        check("manifest form", list(manifest) == ["version", "notes", "pub_date", "platforms"]
              and manifest["version"] == HIGHER and manifest["notes"] == "Bản thử nghiệm"
              and manifest["platforms"] == {"linux-x86_64": {"url": url + name, "signature": signature}}, manifest)
        # The same signature over an installer with one byte changed.
        tampered = os.path.join(served, "tampered-" + name)
        shutil.copy(higher, tampered)
        with open(tampered, "r+b") as f:
            f.seek(-1000, os.SEEK_END)
            byte = f.read(1)
            f.seek(-1000, os.SEEK_END)
            f.write(bytes([byte[0] ^ 0x01]))
        manifest["platforms"]["linux-x86_64"]["url"] = url + "tampered-" + name
        with open(os.path.join(served, "tampered.json"), "w") as f:
            json.dump(manifest, f)

        home = os.path.join(tmp, "home")
        os.makedirs(home)
        done = install(current, home, "passive")
        check("the current version installed", done.returncode == 0 and installed_version(home) == project_version(),
              (done.stdout[-300:], done.stderr[-300:]))
        program_path = os.path.join(home, ".local", "bin", NAME)
        page_file = os.path.join(tmp, "page.js")
        d = driver.x()

        # A tampered installer: refused after the download, nothing installed, the program goes on.
        before = tree_digest(lib_dir(home))
        program = run_update(program_path, home, page_file, url + "tampered.json")
        result = wait_finding(program, "update", 120) or {}
        check("the installed program answers its version", program.findings.get("version") == project_version(),
              program.findings.get("version"))
        check("tampered installer refused",
              result.get("ok") is False and result.get("error", "").startswith("Lỗi khi tải hoặc cài đặt bản cập nhật: "),
              result)
        stages = [e.get("stage") for e in result.get("events", [])]
        check("progress events before the refusal end with installing",
              len(stages) >= 2 and stages[-1] == "installing" and set(stages[:-1]) == {"downloading"}, stages)
        check("the program still runs", program.proc.poll() is None)
        check("installation untouched", tree_digest(lib_dir(home)) == before)
        driver.close_main_window_and_wait(program.proc)

        # The signed higher version: downloaded, verified, its installer started; the program ends.
        program = run_update(program_path, home, page_file, url + "good.json")
        check("update started", wait_finding(program, "update-started", 60) is True, program.output[-5:])
        # The program the installer brings up must not update again.
        with open(page_file, "w") as f:
            f.write("")
        # A success ends the program (it may answer null first); a failure answers and the program goes on.
        end = time.time() + 120
        while program.proc.poll() is None and time.time() < end:
            program.next_finding(timeout=1)
            if (program.findings.get("update") or {}).get("ok") is False:
                break
        failure = program.findings.get("update")
        failure = failure if failure and failure.get("ok") is not True else None
        check("no failure reported", failure is None, failure)
        if failure is not None:
            driver.close_main_window_and_wait(program.proc)
            server.kill()
            finish()
        code = program.wait(30)
        check("the program ends after starting the installer, through its close path", code == 0,
              (code, program.output[-8:]))
        check("the installed version is the higher one", driver.wait_until(lambda: installed_version(home) == HIGHER, 120),
              installed_version(home))
        close_started_program(d, home, "the updated program")
        server.kill()
        server.wait()
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["window", "update"])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--app", help="update: the program built with the update tests' key and authority")
    parser.add_argument("--keys", help="update: the update tests' key pair and certificate folder")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(args.build_dir)
    {"window": scenario_window, "update": scenario_update}[args.scenario](args)


if __name__ == "__main__":
    main()
