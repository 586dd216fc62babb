// SPDX-License-Identifier: MIT
// Preloaded into a program under test (LD_PRELOAD), it signals the program in
// the middle of an atomic save, at the same point of every run:
//   VELNOR_INTERRUPT="N:write"   refuses unnamed files, so that saves take
//                                the named temporary, and sends signal N at the
//                                first write to a temporary file;
//   VELNOR_INTERRUPT="N:rename"  sends signal N as a temporary file is about
//                                to be renamed over its target.
// Without the variable it changes nothing.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum Point { kNowhere, kAtWrite, kAtRename };

static int g_signal;
static enum Point g_point = kNowhere;

__attribute__((constructor)) static void Configure(void) {
  const char* setting = getenv("VELNOR_INTERRUPT");
  if (setting == NULL) return;
  char* end = NULL;
  const long number = strtol(setting, &end, 10);
  if (end == setting || *end != ':' || number <= 0) return;
  g_signal = (int)number;
  if (strcmp(end + 1, "write") == 0) g_point = kAtWrite;
  else if (strcmp(end + 1, "rename") == 0) g_point = kAtRename;
}

typedef int (*OpenFunction)(const char*, int, ...);
typedef ssize_t (*WriteFunction)(int, const void*, size_t);
typedef int (*RenameFunction)(const char*, const char*);

// The function that name stands for after this library, into *function
// (dlsym gives an object pointer; the copy makes it a function pointer
// without the cast ISO C forbids).
static void Next(const char* name, void* function, size_t size) {
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(function, &found, size);
}

static int IsTemporaryName(const char* path) {
  const char* slash = strrchr(path, '/');
  return strncmp(slash != NULL ? slash + 1 : path, ".velnor%", 8) == 0;
}

static int IsTemporaryFile(int fd) {
  char link[64];
  char target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return 0;
  target[length] = 0;
  return IsTemporaryName(target);
}

static int RefusesUnnamed(int flags) { return g_point == kAtWrite && (flags & O_TMPFILE) == O_TMPFILE; }

static int OpenThrough(const char* name, const char* path, int flags, mode_t mode) {
  if (RefusesUnnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  OpenFunction next;
  Next(name, &next, sizeof next);
  return next(path, flags, mode);
}

static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenThrough("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenThrough("open64", path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (g_point == kAtWrite && IsTemporaryFile(fd)) {
    // Whichever thread the signal reaches, this one writes nothing more.
    kill(getpid(), g_signal);
    for (;;) pause();
  }
  WriteFunction next;
  Next("write", &next, sizeof next);
  return next(fd, data, size);
}

int rename(const char* from, const char* to) {
  // The rename goes ahead: a program that holds the signal off meanwhile
  // must still end by it once the rename is done.
  if (g_point == kAtRename && IsTemporaryName(from)) kill(getpid(), g_signal);
  RenameFunction next;
  Next("rename", &next, sizeof next);
  return next(from, to);
}
