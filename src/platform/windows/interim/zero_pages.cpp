// SPDX-License-Identifier: MIT
// Windows stand-in of common/zero_pages.cpp until that reaches the system
// through platform/.
#include "common/zero_pages.h"

#include <windows.h>

namespace velnor {

void* AllocateZeroPages(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  // Reserved and committed pages read as zero and take memory only when written.
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseZeroPages(void* block, std::size_t bytes) {
  static_cast<void>(bytes);
  if (block != nullptr) ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace velnor
