/*
 * Finds or creates the current user's private scratch folder and named folders inside it. Each
 * path is checked after creation, so an existing name is accepted only when it is a folder of this
 * user that no one else can reach.
 */
#include "common/scratch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/failure_text.h"
#include "common/fs_seam.h"

namespace quenlar::scratch {

namespace {

std::string temporary_folder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored.
  if (tmp && tmp[0] == '/') return tmp;
  return "/tmp";
}

// Creates `path` as a private folder, or accepts it when it already is one.
Status ensure_private(const std::string& path) {
  // EEXIST is let through because the checks below decide whether the existing entry is
  // acceptable.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(fs::failure_text(errno, fs::Access::write));
  struct stat st {};
  // lstat does not follow links, so a symbolic link in the folder's place fails the folder test.
  if (::lstat(path.c_str(), &st) != 0) return fail(fs::failure_text(errno, fs::Access::read));
  if (!S_ISDIR(st.st_mode)) return fail(path + " is not a folder");
  if (st.st_uid != ::geteuid()) return fail(path + " belongs to another user");
  // Any group or other permission bit is refused; mode 0750 fails, for example.
  if ((st.st_mode & 077) != 0) return fail(path + " is open to other users");
  return ok_status();
}

}  // namespace

Result<std::string> private_folder() {
  const std::string path = fs::join(temporary_folder(), "quenlar-studio-" + std::to_string(::geteuid()));
  if (auto status = ensure_private(path); !status) return Error{status.error()};
  return path;
}

Result<std::string> sub_folder(std::string_view name) {
  auto base = private_folder();
  if (!base) return base;
  const std::string path = fs::join(*base, name);
  if (auto status = ensure_private(path); !status) return Error{status.error()};
  return path;
}

}  // namespace quenlar::scratch
