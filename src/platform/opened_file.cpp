// SPDX-License-Identifier: MIT
#include "platform/opened_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace velnor {

CReadDescriptor::~CReadDescriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool CReadDescriptor::Rewind() { return descriptor_ >= 0 && ::lseek(descriptor_, 0, SEEK_SET) == 0; }

bool CReadDescriptor::ReadAt(void* buffer, std::size_t n, std::uint64_t offset) const {
  // A larger offset would turn negative when cast to off_t.
  if (descriptor_ < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(descriptor_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before n bytes; the buffer may be partly filled by then.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::unique_ptr<CFileMapping> CFileMapping::Map(int descriptor, std::uint64_t size) {
  // Where size_t has 32 bits the cast below would cut the size short. No system call has failed
  // here, so errno is set by hand.
  if (size > std::numeric_limits<std::size_t>::max()) {
    errno = EFBIG;
    return nullptr;
  }
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (p == MAP_FAILED) return nullptr;
  // The mapping outlives the descriptor, which the caller may close.
  return std::unique_ptr<CFileMapping>(new CFileMapping(static_cast<const char*>(p), static_cast<std::size_t>(size)));
}

CFileMapping::~CFileMapping() { ::munmap(const_cast<char*>(data_), size_); }

void CFileMapping::LetGo(std::size_t from, std::size_t until) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (until > size_) until = size_;
  // madvise needs a start on a page boundary. With 4096-byte pages, 5000 to 13000 becomes 4096 to
  // 12288, so the page still being read at until stays.
  from = from / page * page;
  until = until / page * page;
  // Nothing writes to these pages, so dropping them loses no data.
  if (until > from) ::madvise(const_cast<char*>(data_) + from, until - from, MADV_DONTNEED);
}

}  // namespace velnor
