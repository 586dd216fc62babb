// SPDX-License-Identifier: MIT
#pragma once
// Windows stand-in of the user database that settings/options_record.cpp
// asks for the home folder when HOME is not set: Windows has none, so the
// answer is always "not known" and the caller's own fallback holds.

#include <sys/types.h>

struct passwd {
  char* pw_dir;
};

inline int getuid() { return 0; }
inline passwd* getpwuid(int) { return nullptr; }
