// SPDX-License-Identifier: MIT
// The engine's pure pieces, each against a table of cases.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine.h"

namespace velnor {
namespace {

TEST(IsEligibleFileTest, OnlyTheFirstDotsThreeCharactersAndThreeSignsDecide) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"MAIL.TXT", 1}, {"mail", 1}, {"a.c", 1}, {"a.co", 1}, {".profile", 1}, {"name.", 1},
      {"archive.tar.gz", 1}, {"a.b.exe", 1},  // the first dot gives "B.E"
      {"SETUP.EXE", 0}, {"x.Exe", 0}, {"pic.JPEG", 0}, {"a.exe.b", 0}, {"report.exe.txt", 0},
      {"photo.jpeg", 0}, {"song.wave", 0}, {"notes.comments", 0},
      {"a.com", 0}, {"a.dll", 0}, {"a.bin", 0}, {"a.reg", 0}, {"a.swp", 0}, {"a.sys", 0}, {"a.bmp", 0},
      {"a.gif", 0}, {"a.jpg", 0}, {"a.jpe", 0}, {"a.mid", 0}, {"a.mp3", 0}, {"a.wav", 0},
      {"a=b.txt", 0}, {"R&D.txt", 0}, {"100%.txt", 0}, {"=", 0},
      {".exe", 1},        // a dot in the first position is never the dot
      {"a..exe", 1},      // the first dot is followed by ".EX"
      {"a.ex", 1}, {"a.mp", 1},
      {"ab\x01.exe", 1},  // the dot lies past the name's measured length
      {"a.\xe9xe", 1},
      {"", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEligibleFile(c.name), c.expected) << c.name;
}

TEST(AddressCharTest, LettersDigitsAndThreeSignsOnly) {
  int count = 0;
  for (int c = 0; c < 256; ++c) count += IsAddressChar(static_cast<unsigned char>(c));
  EXPECT_EQ(count, 26 + 26 + 10 + 3);
  for (const char c : std::string("AZaz09-_.")) EXPECT_EQ(IsAddressChar(static_cast<unsigned char>(c)), 1) << c;
  for (const char c : std::string(" @+'!%/=<>,;:\"()[]\t\x7f\x80\xff")) {
    EXPECT_EQ(IsAddressChar(static_cast<unsigned char>(c)), 0) << static_cast<int>(c);
  }
  EXPECT_EQ(IsAtSign('@'), 1);
  EXPECT_EQ(IsAtSign('a'), 0);
  EXPECT_EQ(IsAtSign(0xc0), 0);  // '@' | 0x80
}

TEST(RemovePatternTest, RemovesOrCollapsesTheFirstOccurrenceFromTheSecondCharacterOn) {
  struct Case {
    const char* text;
    const char* pattern;
    int keep;
    int skip;
    const char* expected;
  } cases[] = {
      {"JOHNNOSPAM@X.ORG", "NOSPAM", 0, 0, "JOHN@X.ORG"},
      {"NOSPAMJOHN@X.ORG", "NOSPAM", 0, 0, "NOSPAMJOHN@X.ORG"},  // at position 0 only: unchanged
      {"NOSPAMANOSPAM", "NOSPAM", 0, 0, "NOSPAMA"},             // the one from position 1 on goes
      {"JOHN@X.ORG", "NOSPAM", 0, 0, "JOHN@X.ORG"},
      {"A@.B", "@.", 1, 2, "A@B"},
      {"A..B..C", "..", 1, 2, "A.B..C"},
      {"...", "..", 1, 2, ".."},  // the pair from position 1
      {"..", "..", 1, 2, ".."},
      {"AB", "B", 0, 0, "A"},
      {"", "A", 0, 0, ""},
      {"ABC", "", 0, 0, "ABC"},
      {"ABCDEF", "BC", 0, 4, "AF"},    // skip beyond the pattern
      {"ABCDEF", "BC", 0, 40, "A"},    // skip beyond the text
      {"ABCDEF", "BC", 5, 0, "ABCDEF"}, // keep never lengthens the text
  };
  for (const auto& c : cases) {
    char text[100]{};
    std::strcpy(text, c.text);
    RemovePattern(text, c.pattern, c.keep, c.skip);
    EXPECT_STREQ(text, c.expected) << c.text << " - " << c.pattern;
  }
}

TEST(CutAfterTest, EndsTheTextAfterTheFirstOccurrenceWhereverItBegins) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"JOHN@EXAMPLE.COM.AU", ".COM", "JOHN@EXAMPLE.COM"},
      {"JOHN.COMPTON@EXAMPLE.DE", ".COM", "JOHN.COM"},
      {".COMX", ".COM", ".COM"},
      {"JOHN@EXAMPLE.ORG", ".COM", "JOHN@EXAMPLE.ORG"},
      {"A.NET.NET", ".NET", "A.NET"},
  };
  for (const auto& c : cases) {
    char text[100]{};
    std::strcpy(text, c.text);
    CutAfter(text, c.pattern);
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

TEST(ClassifyCandidateTest, JudgesLocalAndHostParts) {
  const std::string x31(31, 'X');
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"12345678.ABCDEFGH@EXAMPLE.ORG", 0},  // 17 characters, the dot ninth
      {"123456789.ABCDEFGH@EXAMPLE.ORG", 1}, // 18 characters
      {"A1.23@EXAMPLE.ORG", 2},              // 25 percent
      {"ABCDEFGHI.12345678901@EXAMPLE.ORG", 1},     // 9 of 20: exactly 45, not below
      {"ABCDEFGH.123456789012@EXAMPLE.ORG", 2},     // 8 of 20: 40
      {"ABCDEFGHIJK.123456789.@EXAMPLE.ORG", 2},    // two dots, 55 below 60
      {"ABCDEFGHIJKL.12345678.@EXAMPLE.ORG", 1},    // two dots, exactly 60
      {"ABCDEFGHIJKLMNO.12345..@EXAMPLE.ORG", 2},   // three dots, 75 below 80
      {"ABCDEFGHIJKLMNOP.1234..@EXAMPLE.ORG", 1},   // three dots, exactly 80
      {"JOHN1@EXAMPLE.ORG", 1},              // no dot: never judged by its share
      {x31 + "@EXAMPLE.ORG", 2},
      {x31.substr(0, 30) + "@EXAMPLE.ORG", 1},
      {"X_" + x31 + "@EXAMPLE.ORG", 1},
      {"LIST-SUBSCRIBE@EXAMPLE.ORG", 2},
      {"JOHN@123.45.67.89", 0},
      {"JOHN@LOCALHOST", 0},
      {"JOHN@NEWS.EXAMPLE.ORG", 2},
      {"JOHN@NEWSEXAMPLE.ORG", 1},
      {"JOHN@A.B.C.D.ORG", 2},
      {"JOHN@A.B.C.ORG", 1},
      {"JOHN@_EXAMPLE.ORG", 0},
      {"JOHN@MY-OWN-HOST.EXAMPLE.ORG", 2},
      {"JOHN@MY-OWN-HOST.ORG", 1},
      {"JOHN@NNTP.EXAMPLE.ORG", 0},
      {"JOHN@MAILANDNEWS.ORG", 0},
      {"JOHN@DIALIN.EXAMPLE.ORG", 2},
      {"JOHN@READER3.EXAMPLE.ORG", 2},
      {"JOHN@EXAMPLE.INVALID", 2},
      {"JOHN@REMARQ.ORG", 1},
      {"JOHN@MAIL.REMARQ.ORG", 0},
      {"SUBSCRIBE@MAILANDNEWS.EXAMPLE.ORG", 0},  // the host's 0 beats the local part's 2
      {"JOHN@MAIL1.EXAMPLE.ORG", 1},
      {"JOHN@AB.123", 1},          // host, one dot: 2 of 5 is 40, not below
      {"JOHN@AB.1234", 2},
      {"JOHN@A.B.12", 1},          // two dots: 50, not below
      {"JOHN@A.B.123", 2},
      {"JOHN@A.B.C.1", 1},         // three dots: 75, not below
      {"JOHN@A.B.C.12", 2},
      {"JOHN.COM", 0},             // no at sign: empty host
      {"@EXAMPLE.ORG", 0},         // the at sign at 0 does not split
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyCandidate(c.text.c_str()), c.expected) << c.text;
}

}  // namespace
}  // namespace velnor
