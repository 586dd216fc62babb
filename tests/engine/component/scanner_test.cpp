// SPDX-License-Identifier: MIT
// The scanner component on its own: where candidates begin and end, and
// that the pieces the bytes come in never change what an input yields.

#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace velnor {
namespace {

const char* RouteName(CleanRoute route) {
  switch (route) {
    case CleanRoute::kDrop: return "drop";
    case CleanRoute::kRejected: return "rejected";
    case CleanRoute::kTooShort: return "too_shrt";
    case CleanRoute::kTooLong: return "too_long";
    case CleanRoute::kStore: return "store";
  }
  return "?";
}

// Every candidate as "route text", one a line; drops only when asked.
class CRecorder final : public ICandidateSink {
 public:
  explicit CRecorder(bool drops) : drops_(drops) {}
  void Take(const CCandidate& c) override {
    EXPECT_EQ(std::strlen(c.text), c.length);
    EXPECT_LE(c.length, static_cast<std::size_t>(kMaxCandidate));
    if (c.route == CleanRoute::kStore) {
      EXPECT_LE(c.length, static_cast<std::size_t>(kMaxStoredLength));
    }
    if (c.route == CleanRoute::kDrop && !drops_) return;
    out += RouteName(c.route);
    out += ' ';
    out.append(c.text, c.length);
    out += '\n';
  }
  std::string out;

 private:
  bool drops_;
};

// The candidates of bytes fed in pieces of `piece` bytes.
std::string ScanInPieces(CScanner& scanner, const std::string& bytes, std::size_t piece, bool drops = true) {
  CRecorder sink(drops);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    scanner.Feed(data + at, std::min(piece, bytes.size() - at), sink);
  scanner.Finish(sink);
  return sink.out;
}

std::string ScanWhole(const std::string& bytes, int max_length = 30, bool drops = true) {
  CScanner scanner(max_length);
  return ScanInPieces(scanner, bytes, std::max<std::size_t>(bytes.size(), 1), drops);
}

TEST(ScannerTest, ACandidateIsTheRunAroundItsAtSignCappedAt99Characters) {
  const std::string a100(100, 'a');
  const std::string b120(120, 'b');
  struct Case {
    std::string bytes;
    int at;                 // the anchor
    int start;              // ExtendBackward
    std::string candidate;  // CopyCandidate
    int end;                // what CopyCandidate returns
  } cases[] = {
      {" john@example.com,", 5, 1, "john@example.com", 17},
      {" @ ", 1, 1, "@", 2},
      {"a@b@c", 1, 0, "a@b", 3},              // a second at sign ends it
      {"@abc", 0, 0, "@abc", 4},              // the data's end ends it
      {"ab\xe9" "cd@ef\x80gh", 5, 3, "cd@ef", 8},  // bytes above 127 end it like a space
      {"x+y@z.de", 3, 2, "y@z.de", 8},
      {a100 + "@x", 100, 2, std::string(98, 'a') + "@", 100},  // back 98 at most
      {"x@" + b120, 1, 0, "x@" + std::string(97, 'b'), 98},   // stops on its 99th character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(c.bytes[static_cast<std::size_t>(c.at)], '@');
    const CScanner scanner;
    const auto* piece = reinterpret_cast<const unsigned char*>(c.bytes.data());
    char line[kMaxCandidate + 1];
    EXPECT_EQ(scanner.ExtendBackward(piece, c.at), c.start);
    EXPECT_EQ(scanner.CopyCandidate(piece, static_cast<int>(c.bytes.size()), c.start, line), c.end);
    EXPECT_EQ(line, c.candidate);
  }
}

TEST(ScannerTest, TheScanResumesAfterWhatEndedACandidate) {
  const std::string x50(50, 'x');
  const std::string bob = "bob_" + std::string(44, 'c');
  struct Case {
    std::string bytes;
    std::string outcome;
  } cases[] = {
      // The second at sign ends the first candidate and never anchors one.
      {"john@example.org@example.net mary@example.de", "store JOHN@EXAMPLE.ORG\nstore MARY@EXAMPLE.DE\n"},
      // The cap ends the first candidate on its 99th character; the at sign
      // right after it anchors the next one.
      {x50 + "@" + bob + "@example.org", "store BOB_" + std::string(44, 'C') + "@EXAMPLE.ORG\n"},
      {"to: jo@exa.de, ann@example.de", "too_shrt JO@EXA.DE\nstore ANN@EXAMPLE.DE\n"},
      {"list-subscribe@lists.example.org averyveryverylongname_x@example.de",
       "rejected LIST-SUBSCRIBE@LISTS.EXAMPLE.ORG\nstore AVERYVERYVERYLONGNAME_X@EXAMPLE.DE\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanWhole(c.bytes, 80, false), c.outcome) << c.bytes;
  // The maximum length is the scanner's parameter.
  EXPECT_EQ(ScanWhole("averyveryverylongname_x@example.de", 30, false),
            "too_long AVERYVERYVERYLONGNAME_X@EXAMPLE.DE\n");
}

// A sample with every kind of candidate, runs longer than the look-back,
// at signs side by side, and random bytes.
std::string MixedSample(unsigned seed = 7, int noise = 3000) {
  std::string s =
      "From: John Smith <john.smith@example.com>\nTo: list-subscribe@lists.example.org, ab@xyz.de\n"
      "Cc: a.very.long.name.that.goes.on.and.on.and.on@a-rather-long-host-name.example.net;"
      " jo@ex.de averyveryverylongname_x@example.de @ @@ a@@b x@y.z mary_ann@hotmail.example.co.uk "
      + std::string(150, 'q') + "@example.org " + "z@" + std::string(150, 'w') + ".de "
      "joe@example.de. 12345678.abcdefgh@example.org user@news.example.org nospam-bill@example.org\n";
  std::mt19937 rng(seed);
  for (int i = 0; i < noise; ++i) {
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 6) s += static_cast<char>(rng() % 256);
    else if (kind < 8) s += "@.-_"[rng() % 4];
    else s += static_cast<char>('a' + rng() % 26);
    if (i % 97 == 0) s += " user" + std::to_string(i) + "@host" + std::to_string(i % 5) + ".example.org ";
  }
  return s;
}

TEST(ScannerTest, PieceSizesNeverChangeTheCandidatesOfAnInput) {
  const std::string sample = MixedSample();
  const std::string whole = ScanWhole(sample);
  // The sample must reach every end, or the comparison proves little.
  for (const char* expected : {"rejected LIST-SUBSCRIBE@LISTS.EXAMPLE.ORG\n", "too_shrt AB@XYZ.DE\n",
                               "too_long AVERYVERYVERYLONGNAME_X@EXAMPLE.DE\n", "store JOHN.SMITH@EXAMPLE.COM\n",
                               "drop @\n"})
    EXPECT_NE(whole.find(expected), std::string::npos) << expected;
  EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 100);
  // One scanner for all: Finish leaves nothing behind for the next input,
  // and its memo replays what it cleaned before.
  CScanner scanner;
  for (std::size_t piece = 1; piece <= 131; ++piece) ASSERT_EQ(ScanInPieces(scanner, sample, piece), whole) << piece;
  for (std::size_t piece : {197u, 256u, 1000u, 4096u}) ASSERT_EQ(ScanInPieces(scanner, sample, piece), whole) << piece;
}

TEST(ScannerTest, MegabytePiecesOfALargeInputGiveTheCandidatesOfTheWhole) {
  // Over 2 MB, with addresses laid across the 1 MB borders.
  std::string big;
  for (unsigned seed = 1; big.size() < 2'300'000; ++seed) big += MixedSample(seed, 20000);
  for (std::size_t border : {1'000'000u, 2'000'000u}) {
    big.replace(border - 9, 19, " maryjane@example.de");
    big.replace(border + 100 - 3, 16, " ann@example.de ");
  }
  const std::string whole = ScanWhole(big);
  EXPECT_NE(whole.find("store MARYJANE@EXAMPLE.DE\n"), std::string::npos);
  CScanner scanner;
  EXPECT_EQ(ScanInPieces(scanner, big, 1'000'000), whole);
  EXPECT_EQ(ScanInPieces(scanner, big, 1 << 20), whole);
}

TEST(ScannerTest, TheMemoReplaysExactlyWhatCleaningAfreshGives) {
  std::string sample;
  for (unsigned seed = 1; seed <= 40; ++seed) sample += MixedSample(seed, 2000);
  for (int max_length : {0, 10, 30, 80}) {
    CScanner fresh(max_length);
    fresh.memo().enabled = false;
    const std::string expected = ScanInPieces(fresh, sample, sample.size());
    // A memo far smaller than the distinct candidates forgets on collision.
    CScanner memo(max_length, 64);
    EXPECT_EQ(ScanInPieces(memo, sample, 4096), expected) << max_length;
    EXPECT_EQ(ScanInPieces(memo, sample, 333), expected) << max_length;
  }
}

TEST(ScannerTest, ARepeatIsMarkedOnlyWhenThisScannerReportedItBefore) {
  struct Marks final : ICandidateSink {
    void Take(const CCandidate& c) override {
      if (c.route != CleanRoute::kDrop) out += std::string(c.text) + (c.repeated ? " again\n" : "\n");
    }
    std::string out;
  } sink;
  CScanner scanner;
  const std::string bytes = "ann@example.de x ann@example.de ab@xyz.de ab@xyz.de";
  scanner.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sink);
  scanner.Finish(sink);
  EXPECT_EQ(sink.out, "ANN@EXAMPLE.DE\nANN@EXAMPLE.DE again\nAB@XYZ.DE\nAB@XYZ.DE again\n");
}

TEST(CleanCandidateTextTest, IsAPureFunctionOfTheTextAndTheMaximumLength) {
  struct Case {
    const char* cut;
    int max_length;
    CleanRoute route;
    const char* text;
  } cases[] = {
      {"johnnospam@example.org", 30, CleanRoute::kStore, "JOHN@EXAMPLE.ORG"},
      {"abuse@example.org", 30, CleanRoute::kDrop, nullptr},
      {"ab@xyz.de", 30, CleanRoute::kTooShort, "AB@XYZ.DE"},
      {"john.smith@example.com.au", 30, CleanRoute::kStore, "JOHN.SMITH@EXAMPLE.COM"},
      {"averyveryverylongname_x@example.de", 30, CleanRoute::kTooLong, "AVERYVERYVERYLONGNAME_X@EXAMPLE.DE"},
      {"averyveryverylongname_x@example.de", 34, CleanRoute::kStore, "AVERYVERYVERYLONGNAME_X@EXAMPLE.DE"},
      {"@example.org", 30, CleanRoute::kDrop, nullptr},
  };
  for (const auto& c : cases) {
    char text[kMaxCandidate + 1]{};
    std::strcpy(text, c.cut);
    EXPECT_EQ(CleanCandidateText(text, std::strlen(text), c.max_length), c.route) << c.cut;
    if (c.text != nullptr) {
      EXPECT_STREQ(text, c.text);
    }
  }
}

}  // namespace
}  // namespace velnor
