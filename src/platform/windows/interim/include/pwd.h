// SPDX-License-Identifier: MIT
#pragma once
// Windows stand-in of the user database that settings/options_record.cpp
// asks for the home folder when HOME is not set (Wine does not pass HOME on,
// and Windows has none of its own): the user's profile folder, written with
// "/" as the program's paths are.

#include <cstdlib>
#include <string>

struct passwd {
  const char* pw_dir;
};

inline int getuid() { return 0; }

inline passwd* getpwuid(int) {
  static std::string profile;
  static passwd entry{nullptr};
  const char* value = std::getenv("USERPROFILE");
  if (value == nullptr || value[0] == 0) return nullptr;
  profile = value;
  for (char& c : profile)
    if (c == '\\') c = '/';
  entry.pw_dir = profile.c_str();
  return &entry;
}
