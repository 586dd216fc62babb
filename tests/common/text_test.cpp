// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace velnor {
namespace {

TEST(BoundedLength, CountsPrintableRunAfterAnyFirstByte) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"", 0},
      {"a", 1},
      {"john@example.org", 16},
      {"\x01" "abc", 4},            // the first byte counts whatever it is
      {"ab\tcd", 2},                // a control byte ends the count
      {"ab\x7f" "cd", 2},           // so does DEL
      {"ab\xe9" "cd", 2},           // and any byte from 128 up
      {"\xe9", 1},
      {std::string(299, 'x'), 299},
      {std::string(300, 'x'), 300},
      {std::string(400, 'x'), 300},  // never more than 300
  };
  for (const auto& c : cases) EXPECT_EQ(BoundedLength(c.text.c_str()), c.expected) << c.text.size();
}

TEST(TextCase, OnlyAsciiLettersChange) {
  char text[] = "Mixed-Case_09@\xe9z";
  ToUpperInPlace(text);
  EXPECT_STREQ(text, "MIXED-CASE_09@\xe9Z");
  ToLowerInPlace(text);
  EXPECT_STREQ(text, "mixed-case_09@\xe9z");
}

TEST(ContainsText, CaseCountsAndRunsAreContiguous) {
  EXPECT_EQ(ContainsText("JOHNNOSPAM@X.ORG", "NOSPAM"), 1);
  EXPECT_EQ(ContainsText("JOHNNOSPAM@X.ORG", "nospam"), 0);
  EXPECT_EQ(ContainsText("N-O", "NO"), 0);
  EXPECT_EQ(ContainsText("", "A"), 0);
}

}  // namespace
}  // namespace velnor
