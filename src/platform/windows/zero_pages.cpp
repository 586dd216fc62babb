// SPDX-License-Identifier: MIT
#include "platform/zero_pages.h"

#include <windows.h>

namespace velnor {

void* AllocateZeroPages(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  // Committed pages read as zero and take memory only when written.
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseZeroPages(void* block, std::size_t bytes) {
  static_cast<void>(bytes);  // the system knows the block's size itself
  if (block != nullptr) ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace velnor
