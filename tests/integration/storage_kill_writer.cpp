// Writes the workspace through storage until it is killed.
//   storage_kill_writer loop SIZE            saves generation after generation, continuing from the stored
//                                            one, and writes one "." to standard output after each save
//   storage_kill_writer once GEN SIZE N      saves one generation and kills itself right after
//                                            file-system call N (N = 0: no kill; prints the number of calls
//                                            made)
// The data folder comes from XDG_DATA_HOME as for the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/storage.h"
#include "storage_kill_text.h"
#include "support/faulty_fs.h"

int main(int argc, char** argv) {
  using namespace quenlar;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "loop" && argc == 3) {
    const std::size_t size = std::stoul(argv[2]);
    auto stored = storage::load_workspace_data();
    if (!stored.ok()) {
      std::fprintf(stderr, "load failed: %s\n", stored.error().c_str());
      return 2;
    }
    long gen = 0;
    if (stored.value()) {
      const auto g = tests::generation_of(*stored.value(), size);
      if (!g) {
        std::fprintf(stderr, "stored text is damaged\n");
        return 3;
      }
      gen = *g;
    }
    for (;;) {
      const Status r = storage::save_workspace_data(tests::generation_text(++gen, size));
      if (!r.ok()) {
        std::fprintf(stderr, "save failed: %s\n", r.error().c_str());
        return 4;
      }
      (void)!::write(1, ".", 1);
    }
  }
  if (mode == "once" && argc == 5) {
    tests::FaultyFileSystem fs;
    fs.kill_after = std::atoi(argv[4]);
    const Status r =
        storage::save_workspace_data(tests::generation_text(std::atol(argv[2]), std::stoul(argv[3])), fs);
    std::printf("%d\n", fs.calls);
    return r.ok() ? 0 : 4;
  }
  std::fprintf(stderr, "usage: storage_kill_writer loop SIZE | once GEN SIZE N\n");
  return 1;
}
