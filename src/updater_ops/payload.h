#pragma once
// Downloaded bytes kept in memory in fixed-size chunks: appending never moves what is stored, so holding an
// installer costs its size plus at most one chunk, also when the server announced no length. Chunks are
// aligned for huge pages where the system offers them, so filling them costs few page faults.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace quenlar::updater_ops {

class Payload {
 public:
  static constexpr std::size_t kChunkSize = 4u << 20;

  void append(std::string_view bytes);
  std::size_t size() const { return size_; }
  // Each stored piece in order.
  template <typename Fn>
  void for_each_chunk(Fn&& fn) const {
    std::size_t left = size_;
    for (const auto& chunk : chunks_) {
      const std::size_t n = left < kChunkSize ? left : kChunkSize;
      fn(std::string_view(chunk.get(), n));
      left -= n;
    }
  }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  std::vector<std::unique_ptr<char, Free>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace quenlar::updater_ops
