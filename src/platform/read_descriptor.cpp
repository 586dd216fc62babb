// SPDX-License-Identifier: MIT
// What a read descriptor does alike on every system: giving its descriptor
// away, bare or as a stream read from its start.
#include <stdio.h>

#include <cstdio>

#include "platform/opened_file.h"

namespace velnor {

int CReadDescriptor::Release() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

std::FILE* CReadDescriptor::ReleaseAsStream() {
  if (descriptor_ < 0) return nullptr;
#ifdef _WIN32
  std::FILE* stream = ::_fdopen(descriptor_, "rb");
#else
  std::FILE* stream = ::fdopen(descriptor_, "rb");
#endif
  if (stream == nullptr) return nullptr;
  descriptor_ = -1;
  // The descriptor may share its offset with a stream read before.
  if (std::fseek(stream, 0, SEEK_SET) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

}  // namespace velnor
