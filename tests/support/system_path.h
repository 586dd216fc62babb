// SPDX-License-Identifier: MIT
#pragma once
// Expectations of the paths the program makes, written once for both
// systems: with "/" in the test, with the system's own separator in what is
// compared.

#include <algorithm>
#include <string>

#include "platform/file_system.h"

namespace velnor::test {

// path with each "/" as the program writes it on this system ("\" on
// Windows): SystemPath("/s/Lists/Promo") is what JoinPath makes of
// "/s/Lists" and "Promo" on the memory file system's folders.
inline std::string SystemPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

}  // namespace velnor::test
