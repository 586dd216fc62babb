// SPDX-License-Identifier: MIT
#include "common/text.h"

#include <cstring>

namespace velnor {

// Measures, searches, changes case and escapes, byte by byte and without regard to the locale. The
// functions taking a char pointer need a zero-terminated text, while EscapeControls goes by the
// view's size and so passes zero bytes too. It asks Utf8Sequence about each byte from 0x80 on that
// starts a step, then copies the sequence found or has AppendEscaped write it as hex.
int BoundedLength(const char* text) {
  if (text[0] == 0) return 0;
  int n = 1;
  while (n < 300) {
    const auto c = static_cast<unsigned char>(text[n]);
    // The zero byte is below 32, so this also stops at the end of the text.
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

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at text[i] (no overlong form, no
// surrogate, nothing past U+10FFFF), with its code point; 0 when the bytes
// there are not one.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t& code) {
  const auto at = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  char32_t min = 0;
  // C0 and C1 are left out, as they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  // i is below the size, so the subtraction cannot wrap.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(at(i + k))) return 0;
    // Each byte adds six bits: C2 85 gives 2, then (2 << 6) | 5 = 0x85.
    code = (code << 6) | (at(i + k) & 0x3Fu);
  }
  // E0 80 85 comes to 5, below the 0x800 of a three-byte form, and is refused as overlong.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendEscaped(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) AppendEscaped(out, byte);
      else out += text[i];
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(text, i, code);
    if (length == 0) {
      // Not UTF-8: a lone byte, a control only in the C1 range.
      if (byte <= 0x9F) AppendEscaped(out, byte);
      else out += text[i];
      // One byte only, so that the byte after a broken lead is judged by itself.
      ++i;
    } else {
      // A valid sequence is at least 0x80, so this is the C1 range, and its code fits two hex
      // digits.
      if (code <= 0x9F) AppendEscaped(out, static_cast<unsigned>(code));
      else out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace velnor
