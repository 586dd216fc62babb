// SPDX-License-Identifier: MIT
#include "platform/start_folder.h"

#include <cstdlib>

namespace velnor {

// The user's profile folder in its normal form; the system drive's root
// when the environment names none.
std::string UserHomeFolder() {
  const char* profile = std::getenv("USERPROFILE");
  if (profile == nullptr || !IsAbsolutePath(profile)) return "C:\\";
  return LexicallyNormalPath(profile);
}

std::string DefaultScanFolder() { return "c:\\"; }

std::string DefaultOutputFolder() { return "c:\\Lists"; }

std::string UserDataStartFolder() {
  // The user's own application data on this machine, not the roaming one:
  // the lists can be large.
  for (const char* variable : {"LOCALAPPDATA", "APPDATA"}) {
    const char* data = std::getenv(variable);
    if (data != nullptr && IsAbsolutePath(data)) return AbsolutePath(data, "velnor-extractor");
  }
  return {};
}

}  // namespace velnor
