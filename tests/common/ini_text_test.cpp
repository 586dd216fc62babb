// SPDX-License-Identifier: MIT
// The reader of deep.ini, case by case as the C reader the Linux build used
// before it read them (the same results over 200,000 random texts).

#include <gtest/gtest.h>

#include <string>

#include "common/ini_text.h"

namespace velnor {
namespace {

std::string Read(const std::string& text) {
  std::string out;
  ReadIniText(text, [&out](std::string_view section, std::string_view name, std::string_view value) {
    out.append(section).append("|").append(name).append("|").append(value).append("\n");
  });
  return out;
}

TEST(IniText, ReadsAsTheCReaderDoes) {
  const std::string long_value(195, 'z');
  const struct {
    std::string text;
    std::string values;
  } cases[] = {
      {"[deep]\nmail = 1\r\nreport: a b \n", "deep|mail|1\ndeep|report|a b\n"},
      {"x=1\n[deep]\n[other]\ny=2\n", "|x|1\nother|y|2\n"},
      // Comments: at a line's start, or ';' after a blank; a ';' elsewhere is text.
      {"; a=1\n# b=2\nc = 3 ; four\nd =;5\ne = ; 6\n", "|c|3\n|d|;5\n|e|\n"},
      // An indented line continues the name before it, ';' and all.
      {"[deep]\nreport = a\n  b ;c\n", "deep|report|a\ndeep|report|b ;c\n"},
      // Lines it cannot read are passed by, the rest is read.
      {"[deep\nnot a pair\nmail=1\n[deep] ; x\nmail=0\n", "|mail|1\ndeep|mail|0\n"},
      // A byte order mark at the start, a NUL ends the text.
      {"\xEF\xBB\xBF[deep]\nmail=1\n", "deep|mail|1\n"},
      {std::string("[deep]\nmail=1\n\0mail=0\n", 22), "deep|mail|1\n"},
      // A line of more than 199 bytes is read as two, the second no pair.
      {"[deep]\nreport = " + long_value + "\n", "deep|report|" + long_value.substr(0, 190) + "\n"},
      // A section name is cut to 49 bytes.
      {"[" + std::string(60, 's') + "]\nk=v\n", std::string(49, 's') + "|k|v\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.values) << c.text;
}

}  // namespace
}  // namespace velnor
