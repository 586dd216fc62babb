// SPDX-License-Identifier: MIT
#include "platform/windows/path_rules.h"

#include <windows.h>

#include <cctype>
#include <cstring>

#include "platform/name_rules.h"
#include "platform/windows/wide_path.h"

namespace velnor {
namespace windows {

bool SameName(const std::string& a, const std::string& b) {
  std::wstring wide_a;
  std::wstring wide_b;
  // A name that cannot be widened is compared byte for byte, so case counts there.
  if (!Widen(a, wide_a) || !Widen(b, wide_b)) return a == b;
  return ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace windows

bool IsNameTheSystemRefuses(const std::string& name) {
  if (name.empty()) return false;
  if (name.back() == '.' || name.back() == ' ') return true;
  // strchr also finds the terminating zero, so a name holding a zero byte is refused too; '/' is
  // not in the set and passes.
  for (const char c : name)
    if (std::strchr("<>:\"|?*\\", c) != nullptr) return true;
  // The device names stand for the device in every folder, whatever follows
  // a dot and in any case: "con", "Nul.txt", "COM1.list.old".
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  // The cast keeps UTF-8 bytes above 127 from reaching toupper as negative values, which is
  // undefined.
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (stem == device) return true;
  // Only one digit from 1 to 9 counts: "com1.list" gives the stem COM1 and is refused, while COM0
  // and COM10 pass.
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

bool IsSameFileName(const std::string& a, const std::string& b) { return windows::SameName(a, b); }

}  // namespace velnor
