// The chunk reader and candidate scanner: where candidates begin and end,
// and that a chunk border never changes what a file yields.

#include <gtest/gtest.h>

#include <random>

#include "engine/engine_fixture.h"

namespace velnor {
namespace {

using ScannerTest = test::EngineTest;

TEST_F(ScannerTest, ACandidateIsTheRunAroundItsAtSignCappedAt99Characters) {
  CMainFrame& f = StartWith();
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
      {"@abc", 0, 0, "@abc", 4},              // the chunk's data ends it
      {"ab\xe9" "cd@ef\x80gh", 5, 3, "cd@ef", 8},  // bytes above 127 end it like a space
      {"x+y@z.de", 3, 2, "y@z.de", 8},
      {a100 + "@x", 100, 2, std::string(98, 'a') + "@", 100},  // back 98 at most
      {"x@" + b120, 1, 0, "x@" + std::string(97, 'b'), 98},   // stops on its 99th character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(c.bytes[static_cast<std::size_t>(c.at)], '@');
    std::memcpy(f.m_chunk, c.bytes.data(), c.bytes.size());
    f.m_nChunkBytes = static_cast<int>(c.bytes.size());
    f.m_scan.ResetCarry();
    EXPECT_EQ(f.ExtendBackward(c.at), c.start);
    EXPECT_EQ(f.CopyCandidate(c.start), c.end);
    EXPECT_EQ(f.m_szLine, c.candidate);
  }
}

TEST_F(ScannerTest, TheScanResumesAfterWhatEndedACandidate) {
  StartWith(80);
  const std::string x50(50, 'x');
  const std::string bob = "bob_" + std::string(44, 'c');
  struct Case {
    std::string bytes;
    std::string outcome;
  } cases[] = {
      // The second at sign ends the first candidate and never anchors one.
      {"john@example.org@example.net mary@example.de",
       "stored JOHN@EXAMPLE.ORG\nstored MARY@EXAMPLE.DE\nfile:\nfile:\nfile:\n"},
      // The cap ends the first candidate on its 99th character; the at sign
      // right after it anchors the next one.
      {x50 + "@" + bob + "@example.org", "stored BOB_" + std::string(44, 'C') + "@EXAMPLE.ORG\nfile:\nfile:\nfile:\n"},
      {"to: jo@exa.de, ann@example.de", "stored ANN@EXAMPLE.DE\nfile:\nfile:\nJO@EXA.DE,\nfile:\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanInPieces(c.bytes, c.bytes.size()), c.outcome) << c.bytes;
}

// A sample with every kind of candidate, runs longer than the look-back,
// at signs side by side, and random bytes.
std::string MixedSample() {
  std::string s =
      "From: John Smith <john.smith@example.com>\nTo: list-subscribe@lists.example.org, ab@xyz.de\n"
      "Cc: a.very.long.name.that.goes.on.and.on.and.on@a-rather-long-host-name.example.net;"
      " jo@ex.de averyveryverylongname_x@example.de @ @@ a@@b x@y.z mary_ann@hotmail.example.co.uk "
      + std::string(150, 'q') + "@example.org " + "z@" + std::string(150, 'w') + ".de "
      "joe@example.de. 12345678.abcdefgh@example.org user@news.example.org nospam-bill@example.org\n";
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 6) s += static_cast<char>(rng() % 256);
    else if (kind < 8) s += "@.-_"[rng() % 4];
    else s += static_cast<char>('a' + rng() % 26);
    if (i % 97 == 0) s += " user" + std::to_string(i) + "@host" + std::to_string(i % 5) + ".example.org ";
  }
  return s;
}

TEST_F(ScannerTest, ChunkBordersNeverChangeTheCandidatesOfAFile) {
  StartWith(30);
  const std::string sample = MixedSample();
  const std::string whole = ScanInPieces(sample, sample.size());
  // The sample must reach every end, or the comparison proves little.
  EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 40);
  EXPECT_NE(whole.find("LIST-SUBSCRIBE@LISTS.EXAMPLE.ORG,\n"), std::string::npos);
  EXPECT_NE(whole.find("AB@XYZ.DE,\n"), std::string::npos);
  EXPECT_NE(whole.find("AVERYVERYVERYLONGNAME_X@EXAMPLE.DE,\n"), std::string::npos);
  for (std::size_t piece = 1; piece <= 131; ++piece) {
    ASSERT_EQ(ScanInPieces(sample, piece), whole) << "pieces of " << piece;
  }
  for (std::size_t piece : {197u, 256u, 1000u, 4096u}) ASSERT_EQ(ScanInPieces(sample, piece), whole) << piece;
}

TEST_F(ScannerTest, AFileReadInFullChunksFindsTheAddressesOnTheBorders) {
  CMainFrame& f = StartWith();
  // An address straddles the first border with its at sign before it, one
  // has its at sign first in the third chunk, and the file is exactly three
  // chunks long with an address running to its last byte.
  std::string bytes(3 * kChunkSize, ' ');
  const auto put = [&](std::size_t at, const std::string& text) { bytes.replace(at, text.size(), text); };
  put(kChunkSize - 12, "maryjane@example.de");
  put(2 * kChunkSize - 4, "anne@example.de");
  put(3 * kChunkSize - 14, "ann@example.de");
  const std::string path = start() / "big.txt";
  test::WriteFile(path, bytes);

  std::strcpy(f.m_szCurrentFile, path.c_str());
  f.OpenInputFile();
  ASSERT_EQ(f.m_nState, STATE_READ_CHUNK);
  for (int tick = 1; tick <= 3; ++tick) {
    f.ReadChunk();
    EXPECT_EQ(f.m_nState, STATE_READ_CHUNK) << tick;
  }
  // The last address ran to the last byte: only the read that finds the end
  // of the file finishes it.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"MARYJANE@EXAMPLE.DE", "ANNE@EXAMPLE.DE"}));
  f.ReadChunk();
  EXPECT_EQ(f.m_nState, STATE_NEXT_FILE);
  EXPECT_EQ(f.m_nChunkBytes, 0);
  EXPECT_EQ(f.m_nBytesRead, 3 * kChunkSize);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"MARYJANE@EXAMPLE.DE", "ANNE@EXAMPLE.DE", "ANN@EXAMPLE.DE"}));
  EXPECT_FALSE(f.m_pInputFile);
}

TEST_F(ScannerTest, ShortFilesTakeOneTickAndAnEmptyOneIsClosedWithoutAScan) {
  CMainFrame& f = StartWith();
  test::WriteFile(start() / "empty", "");
  test::WriteFile(start() / "short", "write to ann@example.de");
  for (const char* name : {"empty", "short"}) {
    std::strcpy(f.m_szCurrentFile, (start() / name).c_str());
    f.OpenInputFile();
    f.ReadChunk();
    EXPECT_EQ(f.m_nState, STATE_NEXT_FILE) << name;
    EXPECT_EQ(f.m_bFileOpen, 0);
  }
  EXPECT_EQ(Stored(), std::vector<std::string>{"ANN@EXAMPLE.DE"});
}

}  // namespace
}  // namespace velnor
