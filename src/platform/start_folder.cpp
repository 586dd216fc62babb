// SPDX-License-Identifier: MIT
#include "platform/start_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace velnor {

std::string UserHomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0) return home;
  // getpwuid hands back storage that a later call may overwrite, so pw_dir is copied into the
  // returned string at once.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

std::string DefaultScanFolder() { return UserHomeFolder(); }

std::string DefaultOutputFolder() { return UserHomeFolder() + "/Lists"; }

std::string UserDataStartFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/velnor-extractor";
  // Unlike UserHomeFolder, this does not fall back on the user database: with HOME unset or empty
  // the result is empty, and callers must be ready for that.
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/share/velnor-extractor";
  return {};
}

}  // namespace velnor
