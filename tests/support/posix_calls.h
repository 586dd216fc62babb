// SPDX-License-Identifier: MIT
#pragma once
// The few POSIX calls that tests use to make special files (symbolic links,
// FIFOs, device nodes). On Windows they exist only to compile, and fail with
// ENOSYS; the tests that need them skip there first, saying why.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <direct.h>
#include <sys/stat.h>

#include <cerrno>

inline int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
inline int mkfifo(const char*, int) {
  errno = ENOSYS;
  return -1;
}
inline int mknod(const char*, int, unsigned) {
  errno = ENOSYS;
  return -1;
}
inline unsigned makedev(int, int) { return 0; }
inline int mkdir(const char* path, int) { return ::_mkdir(path); }

#define VELNOR_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#define VELNOR_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
