/*
 * Puts the installer bytes on disk as one newly created file inside a fresh folder that mkdtemp
 * makes under the given parent. Both steps are undone on any failure. WrittenInstaller holds the
 * folder first and the path only once the file exists, so remove_installer removes just what was
 * made.
 */
#include "updater_ops/installer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/fs_seam.h"

namespace quenlar::updater_ops {

void remove_installer(const WrittenInstaller& written) {
  // Empty fields are skipped, so a half-filled record works. The file is unlinked first because
  // rmdir removes only an empty folder.
  if (!written.path.empty()) ::unlink(written.path.c_str());
  if (!written.folder.empty()) ::rmdir(written.folder.c_str());
}

Result<WrittenInstaller> write_installer(const std::string& parent, const std::string& name,
                                         const Payload& file) {
  std::string pattern = fs::join(parent, "update-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr)
    return fail("the installer's folder could not be created: " + fs::error_text(errno));
  WrittenInstaller written{pattern, {}};
  const std::string path = fs::join(written.folder, name);
  // O_CREAT with O_EXCL fails if anything already exists at the path, and O_NOFOLLOW refuses a
  // symbolic link as the last component.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) {
    const int err = errno;
    remove_installer(written);
    return fail("the installer could not be written: " + fs::error_text(err));
  }
  written.path = path;
  int err = fs::real_file_system().write_all(fd, file.view());
  // A close error is kept only when the write succeeded, so the first error is the one reported.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    remove_installer(written);
    return fail("the installer could not be written: " + fs::error_text(err));
  }
  return written;
}

}  // namespace quenlar::updater_ops
