// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace velnor {
namespace {

// The length comes from a scan that stops at the first byte outside 0x20 to 0x7E, at the
// terminating zero or at 300. The first byte is exempt from the printable check but not from the
// terminator: "\xe9" counts 1, "" counts 0.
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
  // A writable array, since both calls change the text where it lies. The byte 0xE9 is a letter in
  // Latin-1 and must come through both untouched.
  char text[] = "Mixed-Case_09@\xe9z";
  ToUpperInPlace(text);
  EXPECT_STREQ(text, "MIXED-CASE_09@\xe9Z");
  // This starts from the upper-cased text, so the M and C of the first spelling come back small.
  ToLowerInPlace(text);
  EXPECT_STREQ(text, "mixed-case_09@\xe9z");
}

TEST(ContainsText, CaseCountsAndRunsAreContiguous) {
  EXPECT_EQ(ContainsText("JOHNNOSPAM@X.ORG", "NOSPAM"), 1);
  EXPECT_EQ(ContainsText("JOHNNOSPAM@X.ORG", "nospam"), 0);
  // Both letters are there in order, but the dash between them breaks the run.
  EXPECT_EQ(ContainsText("N-O", "NO"), 0);
  EXPECT_EQ(ContainsText("", "A"), 0);
}

// A C1 control in its two-byte form becomes one escape named by its code point: c2 85 gives \x85,
// with no trace of the c2. In a malformed sequence the lead byte stays and only the bytes after it
// are escaped, so c0 9b keeps its c0.
TEST(EscapeControls, ControlCharactersBecomeHexAndAllElseStays) {
  struct Case {
    const char* why;
    std::string text;
    std::string expected;
  } cases[] = {
      {"empty", "", ""},
      {"printable ASCII", "john@example.org ~!", "john@example.org ~!"},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
      {"C0 controls", "\x01\t\n\r\x1b\x1f", "\\x01\\x09\\x0a\\x0d\\x1b\\x1f"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"a backslash stays", "C:\\Mail\\x1b", "C:\\Mail\\x1b"},
      {"two-byte UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"three-byte UTF-8 with 0x82 inside", "5 \xe2\x82\xac", "5 \xe2\x82\xac"},
      {"four-byte UTF-8", "\xf0\x9f\x93\xa7", "\xf0\x9f\x93\xa7"},
      {"U+0080", "\xc2\x80", "\\x80"},
      {"U+0085 (next line)", "a\xc2\x85z", "a\\x85z"},
      {"U+009B (CSI)", "\xc2\x9b" "2J", "\\x9b" "2J"},
      {"U+009F", "\xc2\x9f", "\\x9f"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
      {"lone 0x9B", "\x9b" "2J", "\\x9b" "2J"},
      {"lone 0x80 and 0x9F", "\x80\x9f", "\\x80\\x9f"},
      {"lone Latin-1 letters", "M\xfcller \xa0\xff", "M\xfcller \xa0\xff"},
      {"overlong ESC", "\xc0\x9b", "\xc0\\x9b"},
      {"lead byte cut short", "\xe2\x82", "\xe2\\x82"},
      {"lead byte before a control", "\xc3\n", "\xc3\\x0a"},
      {"surrogate", "\xed\xa0\x80", "\xed\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},
      {"OSC title, clear screen, forged line",
       "\x1b]0;owned\x07\x1b[2J\r\nError: forged",
       "\\x1b]0;owned\\x07\\x1b[2J\\x0d\\x0aError: forged"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.text), c.expected) << c.why;
}

// Over every text of one and two bytes, and every three-byte text whose
// first two bytes begin a multi-byte sequence: nothing a terminal acts on
// is left, and what is left needs no second pass.
TEST(EscapeControls, LeavesNothingToEscape) {
  const auto check = [](const std::string& text) {
    const std::string shown = EscapeControls(text);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto byte = static_cast<unsigned char>(shown[i]);
      // Only the pair c2 80 to c2 9f is looked for. A byte in that range alone proves nothing
      // here, as it may belong to a longer character, like the 0x82 in e2 82 ac.
      const bool c1 = byte == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F &&
                      static_cast<unsigned char>(shown[i + 1]) >= 0x80;
      if (byte < 0x20 || byte == 0x7F || c1) return ::testing::AssertionFailure() << "raw control in " << shown;
    }
    // An escape is itself plain printable text and a backslash is left alone, so a second pass
    // must find nothing to do.
    if (EscapeControls(shown) != shown) return ::testing::AssertionFailure() << "changed again: " << shown;
    return ::testing::AssertionSuccess();
  };
  std::string text;
  for (int a = 0; a < 256; ++a) {
    // The count form keeps byte 0 as a character of the text.
    text.assign(1, static_cast<char>(a));
    ASSERT_TRUE(check(text));
    for (int b = 0; b < 256; ++b) {
      text.assign({static_cast<char>(a), static_cast<char>(b)});
      ASSERT_TRUE(check(text)) << a << " " << b;
      // Lead bytes from 0xC0 with a continuation byte leave 64 * 64 pairs, so 1,048,576 three-byte
      // texts rather than 16 million.
      if (a < 0xC0 || b < 0x80 || b > 0xBF) continue;
      for (int c = 0; c < 256; ++c) {
        text.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        ASSERT_TRUE(check(text)) << a << " " << b << " " << c;
      }
    }
  }
}

}  // namespace
}  // namespace velnor
