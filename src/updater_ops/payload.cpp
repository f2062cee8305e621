/*
 * Grows one anonymous private mapping as bytes are appended, with mremap moving it when it cannot
 * grow in place, and unmaps it in the destructor; size_ never exceeds capacity_.
 */
#include "updater_ops/payload.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace quenlar::updater_ops {

Payload::~Payload() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

void Payload::append(std::string_view bytes) {
  if (bytes.size() > capacity_ - size_) {
    std::size_t capacity = std::max(capacity_ == 0 ? kInitialCapacity : capacity_ * 2, size_ + bytes.size());
    // Rounded up to a multiple of kInitialCapacity: a first append of 5 MiB gives max(4, 5) = 5
    // MiB, then 8 MiB.
    capacity = (capacity + kInitialCapacity - 1) / kInitialCapacity * kInitialCapacity;
    void* p = data_ == nullptr
                  ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, capacity, MADV_HUGEPAGE);  // a hint; without huge pages nothing changes
    data_ = static_cast<char*>(p);
    capacity_ = capacity;
  }
  if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

}  // namespace quenlar::updater_ops
