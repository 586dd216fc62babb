// SPDX-License-Identifier: MIT
#pragma once
// Substring tests for the short texts of cleaning and classifying (at most
// 99 characters), with the result of ContainsText but cheaper: a mask of the
// characters a text holds rules most patterns out before any search.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velnor::engine_detail {

// One bit per letter (either case), per digit, for ".", "-", "_", "@", and
// one for every other byte.
constexpr std::uint64_t CharBit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return 1ull << (c - 'A');
  if (c >= 'a' && c <= 'z') return 1ull << (c - 'a');
  if (c >= '0' && c <= '9') return 1ull << (26 + c - '0');
  switch (c) {
    case '.': return 1ull << 36;
    case '-': return 1ull << 37;
    case '_': return 1ull << 38;
    case '@': return 1ull << 39;
    default: return 1ull << 40;
  }
}

inline std::uint64_t TextMask(const char* text, std::size_t n) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < n; ++i) mask |= CharBit(static_cast<unsigned char>(text[i]));
  return mask;
}

struct Pattern {
  constexpr Pattern() = default;
  constexpr explicit Pattern(std::string_view p) : text(p.data()), length(p.size()), mask(0) {
    for (const char c : p) mask |= CharBit(static_cast<unsigned char>(c));
  }
  const char* text = "";
  std::size_t length = 0;
  std::uint64_t mask = 0;
};

// Whether pattern occurs in the n characters of text. `mask` must cover
// every character of the text; a mask of a longer text it was cut from
// will do.
inline bool Contains(const char* text, std::size_t n, std::uint64_t mask, const Pattern& pattern) {
  if (pattern.length == 0) return true;
  if ((pattern.mask & ~mask) != 0 || pattern.length > n) return false;
  const char first = pattern.text[0];
  const char* const last = text + (n - pattern.length);
  for (const char* p = text; p <= last; ++p) {
    if (*p == first && std::memcmp(p + 1, pattern.text + 1, pattern.length - 1) == 0) return true;
  }
  return false;
}

}  // namespace velnor::engine_detail
