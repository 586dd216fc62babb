// SPDX-License-Identifier: MIT
#include "platform/zero_pages.h"

#include <sys/mman.h>

namespace velnor {

void* AllocateZeroPages(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  // Anonymous private pages read as zero and take memory only when written.
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void ReleaseZeroPages(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes == 0) bytes = 1;
  ::munmap(block, bytes);
}

}  // namespace velnor
