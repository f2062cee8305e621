#include "updater_ops/payload.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace quenlar::updater_ops {

namespace {

constexpr std::size_t kHugePage = 2u << 20;

char* new_chunk() {
  void* p = std::aligned_alloc(kHugePage, Payload::kChunkSize);
  if (p == nullptr) throw std::bad_alloc();
  ::madvise(p, Payload::kChunkSize, MADV_HUGEPAGE);  // a hint; without huge pages nothing changes
  return static_cast<char*>(p);
}

}  // namespace

void Payload::Free::operator()(char* p) const { std::free(p); }

void Payload::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t used = size_ % kChunkSize;
    if (used == 0 && size_ / kChunkSize == chunks_.size()) chunks_.emplace_back(new_chunk());
    const std::size_t n = std::min(bytes.size(), kChunkSize - used);
    std::memcpy(chunks_.back().get() + used, bytes.data(), n);
    size_ += n;
    bytes.remove_prefix(n);
  }
}

}  // namespace quenlar::updater_ops
