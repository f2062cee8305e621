#include "office/office_profile.h"

#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "common/atomic_file_write.h"
#include "common/fs_seam.h"

namespace quenlar::office {

namespace {

// Links are never updated on load (0: never), and resources that a document links to from outside (pictures
// by address or by path) are not loaded for a document in no trusted place, which the program's documents
// never are. The last version the profile ran with is one no LibreOffice has reached: LibreOffice otherwise
// takes every start as the first of a new version, since the worker and the one-shot runs never store their
// settings, and each time tests its drawing back end before it converts anything (seconds on a slow machine).
constexpr std::string_view kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" oor:op=\"fuse\">"
    "<value>0</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
    "<value>99999.0</value></prop></item>\n"
    "</oor:items>\n";

// The path of the C library this program runs on, as the loader opened it; empty when it is not found.
std::string loaded_libc() {
  std::string found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const auto slash = name.rfind('/');
        if (slash == std::string_view::npos || name.substr(slash + 1) != "libc.so.6") return 0;
        *static_cast<std::string*>(data) = std::string(name);
        return 1;
      },
      &found);
  return found;
}

}  // namespace

std::string allocator_preload(const std::string& libc, const std::function<bool(const std::string&)>& exists,
                              const char* preloaded) {
  if (preloaded != nullptr && *preloaded != '\0') return {};
  const auto slash = libc.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  const std::string folder = libc.substr(0, slash);
  std::vector<std::string> folders{folder};
  if (folder.rfind("/lib", 0) == 0) folders.push_back("/usr" + folder);
  for (const auto& candidate : folders) {
    const std::string path = candidate + "/libjemalloc.so.2";
    if (exists(path)) return path;
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> office_environment() {
  static const std::string preload = allocator_preload(
      loaded_libc(), [](const std::string& path) { return ::access(path.c_str(), R_OK) == 0; },
      std::getenv("LD_PRELOAD"));
  if (preload.empty()) return {};
  return {{"LD_PRELOAD", preload}};
}

Status write_profile_settings(const std::string& profile) {
  const std::string user = fs::join(profile, "user");
  if (const int err = fs::create_directories(fs::real_file_system(), user, 0700))
    return fail("the office profile could not be made: " + fs::error_text(err));
  if (const int err = fs::write_file_atomically(fs::real_file_system(),
                                                fs::join(user, "registrymodifications.xcu"), kSettings))
    return fail("the office profile's settings could not be written: " + fs::error_text(err));
  return ok_status();
}

}  // namespace quenlar::office
