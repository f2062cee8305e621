#pragma once
// The verified installer on disk: a fresh private folder (mkdtemp, mode 0700) holding one new file, opened so
// that nothing already there is followed or reused.
#include <string>

#include "common/result.h"
#include "updater_ops/payload.h"

namespace quenlar::updater_ops {

struct WrittenInstaller {
  std::string folder;
  std::string path;
};

// Writes `file` as `name` (mode 0700) in a new folder under `parent`; on any failure nothing is left behind.
Result<WrittenInstaller> write_installer(const std::string& parent, const std::string& name,
                                         const Payload& file);

// Removes the file and its folder.
void remove_installer(const WrittenInstaller& written);

}  // namespace quenlar::updater_ops
