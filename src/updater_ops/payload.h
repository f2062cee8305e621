#pragma once
// Downloaded bytes kept in memory in one contiguous mapping that grows in place (the system moves page
// tables, not bytes): holding an installer costs its size plus less than one growth step of untouched address
// space, also when the server announced no length, and the whole file can be read in one piece. The mapping
// asks for huge pages where the system offers them, so filling it costs few page faults.
#include <cstddef>
#include <string_view>
#include <utility>

namespace quenlar::updater_ops {

class Payload {
 public:
  // The first mapping; later ones double, so pages are only ever touched by the bytes written into them.
  static constexpr std::size_t kInitialCapacity = 4u << 20;

  Payload() = default;
  ~Payload();
  Payload(Payload&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Payload& operator=(Payload&&) = delete;
  Payload(const Payload&) = delete;
  Payload& operator=(const Payload&) = delete;

  // Throws std::bad_alloc when the system gives no more address space.
  void append(std::string_view bytes);
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace quenlar::updater_ops
