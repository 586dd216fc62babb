// SPDX-License-Identifier: MIT
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velnor {

CRunLock::~CRunLock() { Release(); }

void CRunLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

CRunLock::Outcome CRunLock::Acquire(const std::string& folder, bool wait) {
  Release();
  // The folder itself carries the lock: options.dat may be missing, of the
  // wrong kind, or replaced by a new file at every save, and a lock on a file
  // that a rename replaced would no longer guard anything.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome::kUnlockable;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Outcome::kBusy : Outcome::kUnlockable;
  }
  fd_ = fd;
  return Outcome::kHeld;
}

}  // namespace velnor
