#pragma once
// The application icon (PNG images), compiled in at build time.
#include <cstddef>

namespace quenlar::icons {

extern const unsigned char kIconSmall[];  // 32 × 32
extern const std::size_t kIconSmallSize;
extern const unsigned char kIconLarge[];  // 256 × 256
extern const std::size_t kIconLargeSize;

}  // namespace quenlar::icons
