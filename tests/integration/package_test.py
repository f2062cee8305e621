#!/usr/bin/python3
"""The installer that scripts/package makes, run into temporary homes: install, upgrade, uninstall.

  package_test.py BUILD_DIR [unittest arguments]      (CTest runs one test class per entry)

Two installers are made from the program in BUILD_DIR: the project's own version and a higher test version of
the same program.
"""
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = None
HIGHER = "1.99.0"
NAME = "quenlar-studio"
# Icon theme folder → the pixel size of the icon installed there.
ICON_FOLDERS = {"32x32": 32, "128x128": 128, "128x128@2": 256, "512x512": 512}
ICON_SOURCES = {"32x32": "32x32.png", "128x128": "128x128.png", "128x128@2": "128x128@2x.png", "512x512": "icon.png"}

work = None
installers = {}
payloads = {}


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project("):
                return line.split("VERSION")[1].split()[0].rstrip(")")
    raise AssertionError("no project version")


def setUpModule():
    global work
    work = tempfile.mkdtemp(prefix="package-test-")
    for label, version in (("current", project_version()), ("higher", HIGHER)):
        out = os.path.join(work, label)
        made = subprocess.run([os.path.join(SOURCE, "scripts", "package"), "--build-dir", BUILD, "--out", out,
                               "--version", version], capture_output=True, text=True, check=True)
        installers[label] = made.stdout.strip()
        # What the installer carries, unpacked by makeself itself, to compare the installation with.
        payload = os.path.join(work, label + "-payload")
        subprocess.run(["sh", installers[label], "--quiet", "--noexec", "--target", payload], check=True,
                       capture_output=True)
        payloads[label] = payload


def tearDownModule():
    shutil.rmtree(work, ignore_errors=True)


def environment(home, **extra):
    """No display, no XDG folders; makeself unpacks into a temporary folder beside the home."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
           "TMPDIR": os.path.join(os.path.dirname(home), "tmp")}
    env.update(extra)
    return env


def run_installer(label, home, *args, answer=None, **extra):
    """Runs an installer (no display, so a passive installation starts nothing); stdin is the answer, or empty."""
    return subprocess.run(["sh", installers[label], *args], env=environment(home, **extra), input=answer or "",
                          capture_output=True, text=True, timeout=120, start_new_session=True)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def snapshot(root):
    """Every file, folder and link under root, with contents, link targets and modes."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                found[rel] = ("link", os.readlink(path))
            elif stat.S_ISDIR(st.st_mode):
                found[rel] = ("dir", stat.S_IMODE(st.st_mode))
            else:
                found[rel] = ("file", stat.S_IMODE(st.st_mode), digest(path))
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class Home:
    """A temporary home folder and the places an installation uses in it."""

    def __init__(self, test, name="home", data_home=None):
        self.root = tempfile.mkdtemp(prefix="pkg-", dir=work)
        self.path = os.path.join(self.root, name)
        os.makedirs(self.path)
        os.makedirs(os.path.join(self.root, "tmp"))
        test.addCleanup(shutil.rmtree, self.root, True)
        self.data_home = data_home or os.path.join(self.path, ".local", "share")
        self.lib = os.path.join(self.path, ".local", "lib", NAME)
        self.bin = os.path.join(self.path, ".local", "bin", NAME)
        self.desktop = os.path.join(self.data_home, "applications", NAME + ".desktop")

    def icon(self, folder):
        return os.path.join(self.data_home, "icons", "hicolor", folder, "apps", NAME + ".png")

    def version(self):
        with open(os.path.join(self.lib, "current", "version")) as f:
            return f.read().strip()

    def versions(self):
        return sorted(os.listdir(os.path.join(self.lib, "versions")))


class InstallerCase(unittest.TestCase):
    def assertWholeInstallation(self, home, label):
        """The installation in home is exactly the given installer's program, reachable from every entry point."""
        payload = payloads[label]
        with open(os.path.join(payload, "version")) as f:
            version = f.read().strip()
        self.assertEqual(home.version(), version)
        program = os.path.realpath(home.bin)
        self.assertEqual(os.path.dirname(program), os.path.realpath(os.path.join(home.lib, "current")))
        self.assertTrue(os.access(program, os.X_OK))
        self.assertEqual(digest(program), digest(os.path.join(payload, NAME)))
        self.assertEqual(home.versions(), [os.path.basename(os.path.dirname(program))])
        validated = subprocess.run(["desktop-file-validate", home.desktop], capture_output=True, text=True)
        self.assertEqual((validated.returncode, validated.stdout), (0, ""))
        for folder, size in ICON_FOLDERS.items():
            self.assertEqual(png_size(home.icon(folder)), (size, size), folder)
            self.assertEqual(digest(home.icon(folder)), digest(os.path.join(SOURCE, "icons", ICON_SOURCES[folder])))


class InstallTest(InstallerCase):
    def test_asks_once_and_installs_only_when_the_answer_is_yes(self):
        cases = [("c\n", True), ("Có\n", True), ("y\n", True), ("yes\n", True), ("n\n", False), ("\n", False),
                 ("", False), ("ok\n", False)]
        for answer, installs in cases:
            with self.subTest(answer=answer):
                home = Home(self)
                before = snapshot(home.root)
                done = run_installer("current", home.path, answer=answer)
                self.assertEqual(done.stdout.count("Tiếp tục?"), 1, done.stdout)
                self.assertIn(home.lib, done.stdout)
                self.assertIn(home.desktop, done.stdout)
                if installs:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertWholeInstallation(home, "current")
                else:
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(snapshot(home.root), before)

    def test_passive_asks_nothing_shows_progress_and_installs_everything(self):
        home = Home(self)
        done = run_installer("current", home.path, "passive")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("Tiếp tục?", done.stdout)
        steps = [line[:5] for line in done.stdout.splitlines() if line.startswith("[")]
        self.assertEqual(steps, ["[1/4]", "[2/4]", "[3/4]", "[4/4]"])
        self.assertWholeInstallation(home, "current")
        self.assertEqual(home.version(), project_version())
        with open(home.desktop) as f:
            entry = f.read()
        self.assertIn("\nName=Quenlar Studio\n", entry)
        self.assertIn("\nIcon=quenlar-studio\n", entry)
        self.assertEqual(stat.S_IMODE(os.stat(home.desktop).st_mode), 0o644)
        # The same installer a second time installs the same program again, still one version folder.
        again = run_installer("current", home.path, "--passive")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertWholeInstallation(home, "current")

    def test_the_desktop_entry_starts_the_installed_program_from_awkward_home_folders(self):
        for name in ("plain", "có dấu cách", 'quote"d $HOME and back\\slash `tick`'):
            with self.subTest(home=name):
                home = Home(self, name)
                done = run_installer("current", home.path, "passive")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertWholeInstallation(home, "current")
                # The installed program is swapped for a recorder; the desktop entry's launch must reach it.
                program = os.path.realpath(home.bin)
                record = os.path.join(home.root, "launched")
                os.remove(program)
                with open(program, "w") as f:
                    f.write(f'#!/bin/sh\nprintf "%s|%s" "$0" "$#" > "{record}.tmp" && mv "{record}.tmp" "{record}"\n')
                os.chmod(program, 0o755)
                launched = subprocess.run(["gio", "launch", home.desktop], env=environment(home.path),
                                          capture_output=True, text=True, timeout=30)
                self.assertEqual(launched.returncode, 0, launched.stderr)
                for _ in range(100):
                    if os.path.exists(record):
                        break
                    subprocess.run(["sleep", "0.05"])
                with open(record) as f:
                    self.assertEqual(f.read(), home.bin + "|0")

    def test_desktop_entry_and_icons_follow_xdg_data_home(self):
        home = Home(self)
        home.data_home = os.path.join(home.root, "xdg data")
        home.desktop = os.path.join(home.data_home, "applications", NAME + ".desktop")
        done = run_installer("current", home.path, "passive", XDG_DATA_HOME=home.data_home)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertWholeInstallation(home, "current")
        self.assertFalse(os.path.exists(os.path.join(home.path, ".local", "share")))
        # Removed from where they were put, whatever XDG_DATA_HOME says now.
        gone = run_installer("current", home.path, "--uninstall", "passive")
        self.assertEqual(gone.returncode, 0, gone.stderr)
        self.assertEqual(sorted(os.listdir(home.root)), ["home", "tmp"])
        self.assertEqual(os.listdir(home.path), [])

    def test_a_command_of_the_same_name_that_is_not_the_installations_is_never_replaced(self):
        for kind in ("file", "link elsewhere"):
            with self.subTest(kind=kind):
                home = Home(self)
                os.makedirs(os.path.dirname(home.bin))
                if kind == "file":
                    with open(home.bin, "w") as f:
                        f.write("#!/bin/sh\necho mine\n")
                else:
                    os.symlink("/usr/bin/true", home.bin)
                before = snapshot(home.root)
                done = run_installer("current", home.path, "passive")
                self.assertEqual(done.returncode, 1)
                self.assertIn("không phải do trình cài đặt", done.stderr)
                self.assertEqual(snapshot(home.root), before)
        # Put there after the installation: the uninstallation leaves it.
        home = Home(self)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        os.remove(home.bin)
        with open(home.bin, "w") as f:
            f.write("#!/bin/sh\necho mine\n")
        gone = run_installer("current", home.path, "--uninstall", "passive")
        self.assertEqual(gone.returncode, 0, gone.stderr)
        with open(home.bin) as f:
            self.assertEqual(f.read(), "#!/bin/sh\necho mine\n")
        self.assertFalse(os.path.exists(home.lib))

    def test_a_failed_installation_removes_what_it_created_and_says_so(self):
        # The menu's folder cannot be made (a file stands in its place), once in a fresh home and once over an
        # installed version, which stays whole.
        for installed in (None, "current"):
            with self.subTest(installed=installed):
                home = Home(self)
                if installed:
                    self.assertEqual(run_installer(installed, home.path, "passive").returncode, 0)
                    os.remove(home.desktop)
                    os.rmdir(os.path.dirname(home.desktop))
                os.makedirs(home.data_home, exist_ok=True)
                with open(os.path.dirname(home.desktop), "w") as f:
                    f.write("not a folder")
                before = snapshot(home.root)
                done = run_installer("higher", home.path, "passive")
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("Cài đặt không thành công; những gì lần cài này vừa tạo đã được xoá", done.stderr)
                self.assertNotIn("Đã cài xong", done.stdout)
                self.assertEqual(snapshot(home.root), before)
                if installed:
                    self.assertEqual(home.version(), project_version())

    def test_a_home_whose_path_the_menu_cannot_start_is_reported(self):
        home = Home(self, "giấy 100% thật")
        done = run_installer("current", home.path, "passive")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("mục trình đơn sẽ không mở được chương trình", done.stdout)
        self.assertNotIn("Đã cài xong", done.stdout)
        # The menu indeed cannot start it: the entry does not load.
        launched = subprocess.run(["gio", "launch", home.desktop], env=environment(home.path),
                                  capture_output=True, text=True, timeout=30)
        self.assertNotEqual(launched.returncode, 0)
        # A home without "%" reports plain success.
        plain = Home(self, "giấy 100 thật")
        done = run_installer("current", plain.path, "passive")
        self.assertIn("Đã cài xong", done.stdout)

    def test_a_library_the_program_needs_missing_installs_nothing_and_names_its_debian_package(self):
        # ldd, as the installer calls it, says the program's libsodium and libzip cannot be found.
        home = Home(self)
        shims = os.path.join(home.root, "shims")
        os.makedirs(shims)
        with open(os.path.join(shims, "ldd"), "w") as f:
            f.write(f"#!/bin/sh\n{shutil.which('ldd')} \"$@\" | sed -e 's/libsodium.so.23 => .*/libsodium.so.23 => not found/'"
                    " -e 's/libzip.so.4 => .*/libzip.so.4 => not found/'\n")
        os.chmod(os.path.join(shims, "ldd"), 0o755)
        before = snapshot(home.path)
        for args in ((), ("passive",)):
            with self.subTest(args=args):
                done = run_installer("current", home.path, *args, answer="c\n", PATH=shims + ":" + os.environ["PATH"])
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn("thiếu thư viện mà Quenlar Studio cần để chạy: libsodium.so.23 libzip.so.4.", done.stderr)
                self.assertIn("\n  apt-get install -y libsodium23 libzip4\n", done.stderr)
                self.assertNotIn("Tiếp tục?", done.stdout)
                self.assertEqual(snapshot(home.path), before)

    def test_without_libreoffice_lp_or_gio_it_installs_and_warns_what_will_not_work(self):
        # A PATH with every command of the system but these.
        home = Home(self)
        bare = os.path.join(home.root, "bin")
        os.makedirs(bare)
        for folder in os.environ["PATH"].split(":"):
            for name in os.listdir(folder) if os.path.isdir(folder) else []:
                if name not in ("soffice", "libreoffice", "lp", "gio") and not os.path.lexists(os.path.join(bare, name)):
                    os.symlink(os.path.join(folder, name), os.path.join(bare, name))
        done = run_installer("current", home.path, "passive", PATH=bare)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertWholeInstallation(home, "current")
        warnings = [line for line in done.stdout.splitlines() if line.startswith("Lưu ý:")]
        self.assertEqual(len(warnings), 3, done.stdout)
        for words, package in (("không xuất được PDF", "libreoffice-writer"), ("không in được", "cups-client"),
                               ("không mở được tệp và thư mục", "libglib2.0-bin")):
            self.assertTrue(any(words in w and w.endswith(f"Gói Debian: {package}.") for w in warnings), (words, warnings))
        # With all of them found it says nothing of the kind.
        again = run_installer("current", home.path, "passive")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertNotIn("Lưu ý:", again.stdout)

    def test_unknown_argument_changes_nothing(self):
        home = Home(self)
        before = snapshot(home.root)
        done = run_installer("current", home.path, "--silent")
        self.assertNotEqual(done.returncode, 0)
        done = run_installer("current", home.path, "--", "install-everywhere")
        self.assertEqual(done.returncode, 2)
        self.assertIn("passive", done.stdout + done.stderr)
        self.assertEqual(snapshot(home.root), before)


def make_crash_shims(folder, count_file, crash_at):
    """cp, mv, ln and sync that count their calls and, at the given call, kill the whole installer (its process
    group) the way a power cut would end it."""
    os.makedirs(folder, exist_ok=True)
    for name in ("cp", "mv", "ln", "sync"):
        real = shutil.which(name)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(f"""#!/bin/sh
n=$(( $(cat "{count_file}" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "{count_file}"
if [ "$n" -eq {crash_at} ]; then kill -9 0; fi
exec {real} "$@"
""")
        os.chmod(path, 0o755)


class UpgradeTest(InstallerCase):
    def test_a_higher_version_replaces_the_installed_one_in_place(self):
        home = Home(self)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        workspace = os.path.join(home.data_home, "QuenlarStudio", "workspace.json")
        os.makedirs(os.path.dirname(workspace))
        with open(workspace, "w") as f:
            f.write('{"contracts": []}')
        with open(os.path.join(home.lib, "installed-files")) as f:
            listed = f.read()
        # A file an earlier version placed that this one no longer ships.
        retired = os.path.join(home.path, ".local", "share", "applications", "retired.desktop")
        with open(retired, "w") as f:
            f.write("[Desktop Entry]\n")
        with open(os.path.join(home.lib, "installed-files"), "a") as f:
            f.write(f"file\t{retired}\n")

        asked = run_installer("higher", home.path, answer="c\n")
        self.assertEqual(asked.returncode, 0, asked.stderr)
        self.assertIn(f"Phiên bản {project_version()} đang cài sẽ được thay thế", asked.stdout)
        self.assertWholeInstallation(home, "higher")
        self.assertEqual(home.version(), HIGHER)
        self.assertFalse(os.path.exists(retired))
        with open(os.path.join(home.lib, "installed-files")) as f:
            self.assertEqual(f.read(), listed)
        with open(workspace) as f:
            self.assertEqual(f.read(), '{"contracts": []}')

    def test_an_interrupted_upgrade_leaves_one_whole_version_and_the_next_run_completes(self):
        """The upgrade is cut off at every copy, rename, link and flush in turn; after each cut the installed
        program is wholly the old version or wholly the new one."""
        home = Home(self)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        crash_at = 1
        while True:
            shims = os.path.join(home.root, "shims")
            count = os.path.join(home.root, "calls")
            if os.path.exists(count):
                os.remove(count)
            make_crash_shims(shims, count, crash_at)
            # The installer's own script, run from its unpacked payload as makeself runs it.
            done = subprocess.run([os.path.join(payloads["higher"], "install.sh"), "passive"],
                                  env=environment(home.path, PATH=shims + ":" + os.environ["PATH"]),
                                  capture_output=True, text=True, timeout=120, start_new_session=True)
            if done.returncode == 0:
                break
            self.assertEqual(done.returncode, -9, done.stderr)
            state = home.version()
            self.assertIn(state, (project_version(), HIGHER), crash_at)
            program = os.path.realpath(home.bin)
            label = "current" if state == project_version() else "higher"
            self.assertEqual(digest(program), digest(os.path.join(payloads[label], NAME)), crash_at)
            self.assertTrue(os.access(program, os.X_OK))
            validated = subprocess.run(["desktop-file-validate", home.desktop], capture_output=True)
            self.assertEqual(validated.returncode, 0, crash_at)
            crash_at += 1
            self.assertLess(crash_at, 200, "the installer never finished")
        self.assertGreater(crash_at, 10, "too few cut points; the shims did not take effect")
        finished = run_installer("higher", home.path, "passive")
        self.assertEqual(finished.returncode, 0, finished.stderr)
        self.assertWholeInstallation(home, "higher")
        leftovers = [p for p in snapshot(home.path) if p.endswith(".new") or ".incoming-" in p]
        self.assertEqual(leftovers, [])

    def test_a_damaged_installer_changes_nothing(self):
        home = Home(self)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        before = snapshot(home.path)
        damaged = os.path.join(home.root, "damaged.run")
        shutil.copy(installers["higher"], damaged)
        with open(damaged, "r+b") as f:
            f.seek(-2000, os.SEEK_END)
            byte = f.read(1)
            f.seek(-2000, os.SEEK_END)
            f.write(bytes([byte[0] ^ 0xFF]))
        done = subprocess.run(["sh", damaged, "passive"], env=environment(home.path), capture_output=True,
                              text=True, timeout=120)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("Error in SHA256 checksums", done.stderr)
        self.assertEqual(snapshot(home.path), before)

    def test_a_second_installer_at_the_same_time_changes_nothing(self):
        import fcntl

        home = Home(self)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        before = snapshot(home.root)
        with open(os.path.join(home.lib, ".lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            done = run_installer("higher", home.path, "passive")
        self.assertEqual(done.returncode, 1)
        self.assertIn("khác đang chạy", done.stderr)
        self.assertEqual(snapshot(home.root), before)


class UninstallTest(InstallerCase):
    def test_uninstall_removes_exactly_what_the_installation_put_in_place(self):
        home = Home(self)
        # Things of the user's own in the same folders.
        own = {os.path.join(home.data_home, "applications", "other.desktop"): "[Desktop Entry]\n",
               os.path.join(home.path, ".local", "bin", "other-tool"): "#!/bin/sh\n"}
        for path, text in own.items():
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        before = snapshot(home.root)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        self.assertEqual(run_installer("higher", home.path, "passive").returncode, 0)
        # The program's data, written while it ran, is the user's.
        workspace = os.path.join(home.data_home, "QuenlarStudio", "workspace.json")
        os.makedirs(os.path.dirname(workspace))
        with open(workspace, "w") as f:
            f.write("{}")

        refused = run_installer("current", home.path, "--uninstall", answer="n\n")
        self.assertEqual(refused.returncode, 1)
        self.assertWholeInstallation(home, "higher")

        done = run_installer("current", home.path, "--uninstall", answer="c\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.count("Tiếp tục?"), 1)
        after = snapshot(home.root)
        data = {k: v for k, v in after.items() if "QuenlarStudio" in k}
        self.assertEqual(sorted(data), ["home/.local/share/QuenlarStudio",
                                        "home/.local/share/QuenlarStudio/workspace.json"])
        self.assertEqual({k: v for k, v in after.items() if k not in data}, before)

    def test_uninstall_of_a_fresh_installation_restores_an_empty_home(self):
        home = Home(self)
        self.assertEqual(run_installer("current", home.path, "passive").returncode, 0)
        done = run_installer("current", home.path, "--uninstall", "passive")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("Tiếp tục?", done.stdout)
        self.assertEqual(os.listdir(home.path), [])

    def test_uninstall_with_nothing_installed_changes_nothing(self):
        home = Home(self)
        before = snapshot(home.root)
        done = run_installer("current", home.path, "--uninstall", answer="c\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("chưa được cài", done.stdout)
        self.assertEqual(snapshot(home.root), before)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
