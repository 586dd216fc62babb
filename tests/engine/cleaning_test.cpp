// SPDX-License-Identifier: MIT
// Cleaning and routing: each candidate as the scanner cuts it, and where it
// ends up.

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/engine_fixture.h"

namespace velnor {
namespace {

// Feeds candidate texts one at a time through cleaning, then reads back the address table and the
// three reject files to see which of them took the text. RunRoutes wipes that shared state before
// each row, so no row depends on the ones above it. Storing once and growing reject files need
// state that lasts, so a separate test calls cleaning directly. The last test instead scans whole
// byte strings with the memo off and on and compares the results.
struct Route {
  std::string candidate;
  std::string where;  // "stored", "dropped" or the reject file's name
  std::string text;   // what is stored or written
};

class CleanCandidateTest : public test::EngineTest {
 protected:
  void RunRoutes(CMainFrame& f, const std::vector<Route>& routes);
};

// The outcome is inferred from traces left behind: a unique count of 1 means stored, an existing
// file means rejected, and neither means dropped. A failed ASSERT returns from this helper,
// skipping the remaining rows, while a failed EXPECT lets them run.
void CleanCandidateTest::RunRoutes(CMainFrame& f, const std::vector<Route>& routes) {
  // A reject file missing from this list would be neither removed nor looked for, and a text sent
  // there would pass as dropped.
  const char* files[] = {"rejected.txt", "too_shrt.txt", "too_long.txt"};
  for (const auto& r : routes) {
    SCOPED_TRACE(r.candidate);
    test::CFrameAccess::ClearAddressTable(f);
    test::CFrameAccess::Counts(f).m_nUnique = 0;
    // Reject files are appended to, so a line left by an earlier row would be taken for this row's
    // outcome.
    for (const char* name : files) RemoveTree(output_folder() + "/" + name);
    ASSERT_LE(r.candidate.size(), static_cast<std::size_t>(kMaxCandidate));
    test::CFrameAccess::CleanCandidate(f, r.candidate);

    std::string where = "dropped";
    std::string text;
    if (f.View().Counters().m_nUnique == 1) {
      where = "stored";
      // The table was cleared for this row, so its single address sits in slot 0.
      text = test::CFrameAccess::Addresses(f)->slots[0];
    }
    for (const char* name : files) {
      const std::string lines = output_folder() + "/" + name;
      if (!FileExists(lines)) continue;
      // Still "dropped" unless the table or an earlier file in the list has already taken the
      // text.
      EXPECT_EQ(where, "dropped") << "routed twice";
      where = name;
      text = ReadFile(lines);
      // One line: the text, a comma, CR LF.
      ASSERT_GE(text.size(), 3u);
      // The size check above keeps the unsigned subtraction from wrapping. A second line in the
      // file would survive the trimming and fail the text comparison below.
      EXPECT_EQ(text.substr(text.size() - 3), ",\r\n");
      text.resize(text.size() - 3);
    }
    EXPECT_EQ(where, r.where);
    // For a dropped candidate both sides are empty.
    EXPECT_EQ(text, r.text);
  }
}

TEST_F(CleanCandidateTest, EachCandidateEndsWhereItsRulesSendIt) {
  CMainFrame& f = StartWith(30);
  // With JOHN_ (5) and @YAHOO.DE (9) this makes 78 characters; one more X gives 79 and two give
  // 80, the first length a slot can't hold. The HOTMAIL and YAHOO rows that are stored show that
  // the maximum of 30 doesn't bind there.
  const std::string x64(64, 'X');
  RunRoutes(f,
            {
                {"JOHNNOSPAM@EXAMPLE.ORG", "stored", "JOHN@EXAMPLE.ORG"},
                {"JOHNSMITH12NOSPAM@EXAMPLE.ORG", "stored", "JOHNSMITH12@EXAMPLE.ORG"},
                {"JOHN@EXAMPLE.INVALID", "stored", "JOHN@EXAMPLE"},  // INVALID goes before the classifier sees it
                {"NOSPAMJOHN@EXAMPLE.ORG", "stored", "NOJOHN@EXAMPLE.ORG"},  // a leading NOSPAM stays; SPAM goes
                {"SPAMJOHN@NOWHERE.ORG", "stored", "SPAMJOHN@WHERE.ORG"},
                {"ABUSE@EXAMPLE.ORG", "dropped", ""},
                {"john@spamcop.net", "dropped", ""},
                {"JOHN@MAILINATOR.COM", "dropped", ""},
                {"LIST-SUBSCRIBE@EXAMPLE.ORG", "rejected.txt", "LIST-SUBSCRIBE@EXAMPLE.ORG"},
                {"FROM1.2345678@EXAMPLE.ORG", "rejected.txt", "FROM1.2345678@EXAMPLE.ORG"},  // leading word still on
                {"JOHN.SMITH@EXAMPLE.COM.AU", "stored", "JOHN.SMITH@EXAMPLE.COM"},
                {"JOHN@EXAMPLE.NETWORK.ORG", "stored", "JOHN@EXAMPLE.NET"},
                {"JOHN.COMPTON@EXAMPLE.DE", "dropped", ""},
                {"JOHN@.EXAMPLE..ORG", "stored", "JOHN@EXAMPLE.ORG"},
                {"JOHN@@", "dropped", ""},
                {"john.smith@example.org", "stored", "JOHN.SMITH@EXAMPLE.ORG"},
                {"AB@C.DE", "dropped", ""},  // four characters after the at sign
                {"ABC@EXAMPLE.DE", "stored", "ABC@EXAMPLE.DE"},
                {"AB@XYZ.DE", "too_shrt.txt", "AB@XYZ.DE"},
                {"FROMJOHN@EXAMPLE.ORG", "stored", "JOHN@EXAMPLE.ORG"},
                {"EMAILJOHN@EXAMPLE.ORG", "stored", "JOHN@EXAMPLE.ORG"},
                {"ADDRESSJOHN@EXAMPLE.ORG", "stored", "JOHN@EXAMPLE.ORG"},
                {"FROMEMAILJOHN@EXAMPLE.ORG", "stored", "JOHN@EXAMPLE.ORG"},
                {"EMAIL@EXAMPLE.ORG", "dropped", ""},  // strips to a leading at sign
                {"JOE@EXAMPLE.DE.", "stored", "JOE@EXAMPLE.DE"},
                {"JOE@EXAMPLE.DE..", "stored", "JOE@EXAMPLE.DE"},  // the pair collapses, then the dot goes
                {"@EXAMPLE.ORG", "dropped", ""},
                {"-JOHN@EXAMPLE.ORG", "dropped", ""},
                {".JOHN@EXAMPLE.ORG", "dropped", ""},
                {"J@EXAMPLE.ORG", "dropped", ""},
                {"JOHN@", "dropped", ""},
                {"JOHN@EXAMPLE.DE-", "dropped", ""},
                {"JOHN@EXAMPLE.D-E", "dropped", ""},
                {"JOHN@EXAMPLE.D.E", "dropped", ""},
                {"@", "dropped", ""},
                {"", "dropped", ""},
                {"ABCDEFGHIJ_KLMNOPQRS@EXAMPLE.DE", "too_long.txt", "ABCDEFGHIJ_KLMNOPQRS@EXAMPLE.DE"},  // 31
                {"ABCDEFGHI_KLMNOPQRS@EXAMPLE.DE", "stored", "ABCDEFGHI_KLMNOPQRS@EXAMPLE.DE"},     // 30
                {"JOHN.SMITH.JUNIOR.XY@HOTMAIL.DE", "stored", "JOHN.SMITH.JUNIOR.XY@HOTMAIL.DE"},
                {"JOHN_" + x64 + "@YAHOO.DE", "stored", "JOHN_" + x64 + "@YAHOO.DE"},  // 78
                {"JOHN_" + x64 + "X@YAHOO.DE", "stored", "JOHN_" + x64 + "X@YAHOO.DE"},  // 79 fits a slot
                // Longer than a slot: never cut into one.
                {"JOHN_" + x64 + "XX@YAHOO.DE", "too_long.txt", "JOHN_" + x64 + "XX@YAHOO.DE"},
            });
}

TEST_F(CleanCandidateTest, ALongMaximumStillNeverCutsATextIntoASlot) {
  CMainFrame& f = StartWith(80);
  // 5 + 63 + 11 makes 79 characters, which is stored. One more X makes 80, which is within the
  // maximum set here but still goes to too_long.txt, so the slot size is the tighter bound.
  const std::string x63(63, 'X');
  RunRoutes(f,
            {
                {"JOHN_" + x63 + "@EXAMPLE.DE", "stored", "JOHN_" + x63 + "@EXAMPLE.DE"},          // 79
                {"JOHN_" + x63 + "X@EXAMPLE.DE", "too_long.txt", "JOHN_" + x63 + "X@EXAMPLE.DE"},  // 80
            });
}

TEST_F(CleanCandidateTest, TheSameAddressIsStoredOnceAndRejectFilesGrowAcrossCalls) {
  CMainFrame& f = StartWith();
  // The second spelling differs in case alone and folds into the first. The short text is given
  // twice because reject lines, unlike stored addresses, are not deduplicated.
  for (const char* text : {"JOHN@EXAMPLE.ORG", "john@example.org", "AB@XYZ.DE", "AB@XYZ.DE"}) {
    test::CFrameAccess::CleanCandidate(f, text);
  }
  EXPECT_EQ(Stored(), std::vector<std::string>{"JOHN@EXAMPLE.ORG"});
  EXPECT_EQ(Reject("too_shrt.txt"), "AB@XYZ.DE,\r\nAB@XYZ.DE,\r\n");
}

// The memo of cleaning's outcomes replays each repeat: the same reject lines
// again, in the same order, and the same texts offered to the table, as
// cleaning every candidate afresh gives; also once the maximum length
// changed, and with more distinct candidates than the memo holds.
TEST_F(CleanCandidateTest, RepeatedCandidatesGiveWhatCleaningEachAfreshGives) {
  CMainFrame& f = StartWith(30);
  const std::string x64(64, 'X');
  // The last text has 48 characters, over a maximum of 30 but within 50, so its length verdict
  // depends on the setting in force.
  const std::vector<std::string> texts = {
      "JOHNNOSPAM@EXAMPLE.ORG", "john@spamcop.net", "LIST-SUBSCRIBE@example.org", "AB@XYZ.DE",
      "ABCDEFGHIJ_KLMNOPQRS@EXAMPLE.DE", "JOHN_" + x64 + "XX@YAHOO.DE", "JOHN.SMITH@EXAMPLE.COM.AU",
      "FROM1.2345678@EXAMPLE.ORG", "JOE@EXAMPLE.DE..", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ@EXAMPLE.COM"};
  std::string repeats;
  // 7 shares no factor with the ten texts, so each round visits every text once, from a shifted
  // start: round 0 takes 0, 7, 4, 1 and so on. A list length divisible by 7 would break this.
  for (int round = 0; round < 40; ++round)
    for (std::size_t i = 0; i < texts.size(); ++i) repeats += texts[(i * 7 + round) % texts.size()] + " ";
  std::string many;
  std::uint32_t seed = 1;
  for (int i = 0; i < 60000; ++i) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every run. The shift
    // discards the low bits, which repeat quickly in such a generator.
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t r = seed >> 8;
    many += "user" + std::to_string(r % 30000) + (r % 3 == 0 ? "@ab.de " : "@mail.example.org ");
  }

  // The reference must be taken with the memo off. The other piece size also moves the borders at
  // which candidates are split between reads.
  const auto both_ways = [&](const std::string& bytes) {
    test::CFrameAccess::Scan(f).scanner.memo().enabled = false;
    const std::string fresh = ScanInPieces(bytes, 4096);
    test::CFrameAccess::Scan(f).scanner.memo().enabled = true;
    EXPECT_EQ(ScanInPieces(bytes, 4096), fresh);
    EXPECT_EQ(ScanInPieces(bytes, 777), fresh);  // every candidate a repeat now
  };
  // Going back to 30 also catches outcomes remembered under 50 being replayed under the smaller
  // maximum.
  for (const int max_length : {30, 50, 30}) {
    SCOPED_TRACE(max_length);
    COptionsRecord changed = f.View().Settings();
    changed.nMaxLength = max_length;
    ASSERT_TRUE(f.ApplyOptions(changed));
    both_ways(repeats);
  }
  both_ways(many);
  // Confirms that the list really overfills the memo; if kEntries grows past this count, the list
  // has to grow too.
  EXPECT_GT(static_cast<std::size_t>(f.View().Counters().m_nUnique), CCleanMemo::kEntries);
}

}  // namespace
}  // namespace velnor
