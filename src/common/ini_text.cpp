// SPDX-License-Identifier: MIT
#include "common/ini_text.h"

#include <cctype>
#include <cstring>
#include <string>

namespace velnor {
namespace {

constexpr std::size_t kMaxLine = 200;  // with its terminator
constexpr std::size_t kMaxName = 50;   // sections and names, with the terminator
constexpr const char* kCommentStarts = ";#";

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first of chars at or after s, or a ';' after a blank; the end of s
// when there is neither. chars nullptr: only the comment.
std::size_t FindCharsOrComment(const std::string& s, std::size_t at, const char* chars) {
  bool was_space = false;
  while (at < s.size() && (chars == nullptr || std::strchr(chars, s[at]) == nullptr) && !(was_space && s[at] == ';')) {
    was_space = IsSpace(s[at]);
    ++at;
  }
  return at;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Cut(std::string_view text) { return std::string(text.substr(0, kMaxName - 1)); }

}  // namespace

void ReadIniText(std::string_view text,
                 const std::function<void(std::string_view section, std::string_view name, std::string_view value)>&
                     take) {
  text = text.substr(0, text.find('\0'));
  std::string section;
  std::string previous_name;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    // One line, or the next kMaxLine - 1 bytes of a longer one.
    const std::size_t begin = pos;
    while (pos < text.size() && pos - begin < kMaxLine - 1) {
      if (text[pos++] == '\n') break;
    }
    std::string line(text.substr(begin, pos - begin));
    std::size_t start = 0;
    if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    first = false;
    // Blanks off both ends.
    std::size_t end = line.size();
    while (end > start && IsSpace(line[end - 1])) --end;
    line.erase(end);
    while (start < line.size() && IsSpace(line[start])) ++start;
    if (start == line.size() || std::strchr(kCommentStarts, line[start]) != nullptr) continue;
    if (!previous_name.empty() && start > 0) {
      // An indented line continues the value of the name before it, all
      // of it: a ";" there is no comment.
      take(section, previous_name, std::string_view(line).substr(start));
      continue;
    }
    if (line[start] == '[') {
      const std::size_t close = FindCharsOrComment(line, start + 1, "]");
      if (close < line.size() && line[close] == ']') {
        section = Cut(std::string_view(line).substr(start + 1, close - start - 1));
        previous_name.clear();
      }
      continue;
    }
    const std::size_t mark = FindCharsOrComment(line, start, "=:");
    if (mark == line.size() || (line[mark] != '=' && line[mark] != ':')) continue;
    std::string_view name = std::string_view(line).substr(start, mark - start);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    const std::size_t stop = FindCharsOrComment(line, mark + 1, nullptr);
    const std::string_view value = Trimmed(std::string_view(line).substr(mark + 1, stop - mark - 1));
    previous_name = Cut(name);
    take(section, name, value);
  }
}

}  // namespace velnor
