#include "updater_ops/payload.h"

#include <cstring>

namespace quenlar::updater_ops {

void Payload::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t used = size_ % kChunkSize;
    if (used == 0 && size_ / kChunkSize == chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
    const std::size_t n = std::min(bytes.size(), kChunkSize - used);
    std::memcpy(chunks_.back().get() + used, bytes.data(), n);
    size_ += n;
    bytes.remove_prefix(n);
  }
}

}  // namespace quenlar::updater_ops
