// SPDX-License-Identifier: MIT
#include "platform/windows/path_rules.h"

#include <windows.h>

#include "platform/windows/wide_path.h"

namespace velnor::windows {

bool SameName(const std::string& a, const std::string& b) {
  std::wstring wide_a;
  std::wstring wide_b;
  if (!Widen(a, wide_a) || !Widen(b, wide_b)) return a == b;
  return ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace velnor::windows
