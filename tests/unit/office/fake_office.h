#pragma once
// A test PATH with stand-ins for the office program (`soffice`), `lp` and `gio`, and a private temporary
// folder. The `soffice` stand-in behaves like the real one for what the runner relies on: for each input
// "<n>.docx" it writes "<outdir>/<n>.pdf" holding "PDF:" and the input's first line, prints "Error: source
// file could not be loaded" for an input whose text starts with "BROKEN", and sleeps for one that starts with
// "SLEEP". It keeps the LD_PRELOAD it was started with ("unset" when none) in "soffice.preload".
#include <memory>
#include <string>

#include "../../integration/support/test_env.h"

namespace quenlar::tests {

struct FakeOffice {
  TempDir bin, tmp;
  std::unique_ptr<EnvGuard> path, tmpdir;

  explicit FakeOffice(bool with_office = true, int lp_exit = 0) {
    if (with_office) {
      write_program(bin.path(), "soffice",
                    recording_body(bin / "soffice.log") + "printf '%s' \"${LD_PRELOAD-unset}\" > '" +
                        (bin / "soffice.preload") + "'\n" +
                        "out=''; prev=''\n"
                        "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; done\n"
                        "for a in \"$@\"; do\n"
                        "  case \"$a\" in *.docx)\n"
                        "    IFS= read -r text < \"$a\"\n"
                        "    name=${a##*/}\n"
                        "    case \"$text\" in\n"
                        "      BROKEN*) echo 'Error: source file could not be loaded' >&2 ;;\n"
                        "      SLEEP*) /bin/sleep 30 ;;\n"
                        "      *) printf 'PDF:%s' \"$text\" > \"$out/${name%.docx}.pdf\" ;;\n"
                        "    esac ;;\n"
                        "  esac\n"
                        "done\n"
                        "exit ${FAKE_OFFICE_EXIT:-0}\n");
    }
    write_program(bin.path(), "lp",
                  recording_body(bin / "lp.log") +
                      (lp_exit == 0 ? std::string("echo 'request id is HP-1 (1 file(s))'\n")
                                    : "echo 'lp: Error - The printer or class does not exist.' >&2\nexit " +
                                          std::to_string(lp_exit) + "\n"));
    write_program(bin.path(), "gio", recording_body(bin / "gio.log"));
    path = std::make_unique<EnvGuard>("PATH", bin.path());
    tmpdir = std::make_unique<EnvGuard>("TMPDIR", tmp.path());
  }

  // The private scratch folder, or `sub` inside it.
  std::string scratch(const std::string& sub = "") const {
    const std::string base = tmp / ("quenlar-studio-" + std::to_string(::geteuid()));
    return sub.empty() ? base : base + "/" + sub;
  }
};

}  // namespace quenlar::tests
