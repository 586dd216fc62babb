// SPDX-License-Identifier: MIT
#pragma once
// The six status lines of the status area, 300 bytes each: composed by the
// steps and by painting, drawn by painting.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace velnor {

constexpr int kStatusLines = 6;
constexpr int kStatusLineSize = 300;

struct CStatusLines {
  char lines[kStatusLines][kStatusLineSize]{};

  char* operator[](int i) { return lines[i]; }
  const char* operator[](int i) const { return lines[i]; }
  // Line by line, 0 to 5.
  auto begin() const { return std::begin(lines); }
  auto end() const { return std::end(lines); }
  // Line i = text, cut to its 300 bytes.
  void Set(int i, const std::string& text) {
    std::memset(lines[i], 0, kStatusLineSize);
    std::memcpy(lines[i], text.data(), std::min<std::size_t>(text.size(), kStatusLineSize - 1));
  }
  // Lines from..5 empty.
  void Clear(int from = 0) {
    for (int i = from; i < kStatusLines; ++i) std::memset(lines[i], 0, kStatusLineSize);
  }
};

}  // namespace velnor
