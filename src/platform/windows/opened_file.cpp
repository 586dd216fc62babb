// SPDX-License-Identifier: MIT
// The Windows files give no descriptor (IFile::NewDescriptor says -1), so
// the readers at random hold their files in memory and nothing here is
// reached; what takes a descriptor still does what it says, through the C
// runtime's descriptors, and no file is mapped.

#include <io.h>
#include <stdio.h>

#include <cerrno>

#include "platform/opened_file.h"

namespace velnor {

CReadDescriptor::~CReadDescriptor() {
  if (descriptor_ >= 0) ::_close(descriptor_);
}

bool CReadDescriptor::Rewind() { return descriptor_ >= 0 && ::_lseeki64(descriptor_, 0, SEEK_SET) == 0; }

bool CReadDescriptor::ReadAt(void* buffer, std::size_t n, std::uint64_t offset) const {
  if (descriptor_ < 0) return false;
  const __int64 was = ::_lseeki64(descriptor_, 0, SEEK_CUR);
  if (was < 0 || ::_lseeki64(descriptor_, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const std::size_t piece = n - done < (1u << 30) ? n - done : (1u << 30);
    const int got = ::_read(descriptor_, out + done, static_cast<unsigned>(piece));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::_lseeki64(descriptor_, was, SEEK_SET);
  return done == n;
}

std::unique_ptr<CFileMapping> CFileMapping::Map(int descriptor, std::uint64_t size) {
  static_cast<void>(descriptor);
  static_cast<void>(size);
  errno = ENOSYS;
  return nullptr;
}

CFileMapping::~CFileMapping() = default;

void CFileMapping::LetGo(std::size_t from, std::size_t until) {
  static_cast<void>(from);
  static_cast<void>(until);
}

}  // namespace velnor
