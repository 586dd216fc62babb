// SPDX-License-Identifier: MIT
#include "common/text.h"

#include <cstring>

namespace velnor {

int BoundedLength(const char* text) {
  if (text[0] == 0) return 0;
  int n = 1;
  while (n < 300) {
    const auto c = static_cast<unsigned char>(text[n]);
    if (c < 32 || c > 126) break;
    ++n;
  }
  return n;
}

void ToUpperInPlace(char* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

void ToLowerInPlace(char* text) {
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

int ContainsText(const char* text, const char* pattern) {
  return std::strstr(text, pattern) != nullptr ? 1 : 0;
}

}  // namespace velnor
