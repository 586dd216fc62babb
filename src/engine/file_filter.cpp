// SPDX-License-Identifier: MIT
// Which files of a folder are scanned, and offered as lists.

#include <cstring>

#include "common/text.h"
#include "engine/engine.h"

namespace velnor {
namespace {

// Tested in this order; each exactly three upper-case characters.
constexpr const char* kExcludedExtensions[] = {"COM", "DLL", "BIN", "EXE", "REG", "SWP", "SYS",
                                               "BMP", "GIF", "JPG", "JPE", "MID", "MP3", "WAV"};

}  // namespace

int IsEligibleFile(const char* name) {
  const int n = BoundedLength(name);
  int verdict = 1;
  if (ContainsText(name, "=") == 1) verdict = 0;
  if (ContainsText(name, "&") == 1) verdict = 0;
  if (ContainsText(name, "%") == 1) verdict = 0;

  // Only the first dot counts, and never one in the first position.
  int dot = 1;
  while (dot < n && name[dot] != '.') ++dot;
  if (dot >= n) return verdict;

  char extension[4]{};
  for (int i = 0; i < 3 && name[dot + 1 + i] != 0; ++i) extension[i] = name[dot + 1 + i];
  ToUpperInPlace(extension);
  for (const char* excluded : kExcludedExtensions)
    if (std::strcmp(extension, excluded) == 0) return 0;
  return verdict;
}

}  // namespace velnor
