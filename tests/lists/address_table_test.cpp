// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lists/indexed_table.h"
#include "support/frame_access.h"
#include "support/frame_fixture.h"

namespace velnor {
namespace {

// Drives the frame's address and exclude tables through CFrameAccess and checks them against the
// frame's own counters. A table is always asked together with a count, and only the slots below
// that count take part in the answer. The tests therefore change slots and counts separately and
// expect the next lookup to follow both.
class AddressTableTest : public test::FrameTest {
 protected:
  void SetUp() override { Start(); }
  // True means the text is in the table afterwards, whether it was stored now or was already
  // there; false means it was refused.
  bool Add(const std::string& text) { return test::CFrameAccess::AddUnique(frame(), text); }
  // Whether one of the counted slots of a table holds text, as the steps ask.
  bool InAddresses(const char* text) {
    // The count is read afresh for each question, so a test can change m_nUnique directly and the
    // next lookup must respect it.
    return test::CFrameAccess::Addresses(frame()).Contains(frame().View().Counters().m_nUnique, text);
  }
  bool InExcludes(const char* text) {
    return test::CFrameAccess::Excludes(frame()).Contains(frame().View().Counters().m_nExcludeCount, text);
  }
  // Reads the stored text itself rather than asking Contains, so slot contents are checked
  // independently of lookups.
  std::string Slot(int i) { return test::CFrameAccess::Addresses(frame())->slots[i]; }
  std::vector<std::string> Slots(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(Slot(i));
    return out;
  }
  // What trying the slots in order answers.
  bool LinearContains(int count, const char* text) {
    // Serves as the reference answer for the random test: a byte-for-byte comparison in which an
    // emptied slot below the count matches the empty text.
    for (int i = 0; i < count; ++i)
      if (std::strcmp(test::CFrameAccess::Addresses(frame())->slots[i], text) == 0) return true;
    return false;
  }
};

TEST_F(AddressTableTest, AddUniqueStoresEachExactTextOnce) {
  EXPECT_TRUE(Add("JOHN@EXAMPLE.ORG"));
  EXPECT_TRUE(Add("JOHN@EXAMPLE.ORG"));
  EXPECT_TRUE(Add("john@EXAMPLE.ORG"));  // another text, byte for byte
  EXPECT_EQ(frame().View().Counters().m_nUnique, 2);
  // The third slot is still empty, which shows that the repeated text wrote nothing.
  EXPECT_EQ(Slots(3), (std::vector<std::string>{"JOHN@EXAMPLE.ORG", "john@EXAMPLE.ORG", ""}));
}

TEST_F(AddressTableTest, ClearingKeepsTheCountAndOnlyTheEmptyTextIsFound) {
  Add("A@B.CD");
  // Clearing empties the slots and zeroes m_nAddressCount but leaves m_nUnique at 1. Slot 0 is
  // therefore still counted and now holds the empty text, which is why the lookup of "" succeeds.
  test::CFrameAccess::ClearAddressTable(frame());
  EXPECT_EQ(frame().View().Counters().m_nUnique, 1);
  EXPECT_EQ(frame().View().Counters().m_nAddressCount, 0);
  EXPECT_FALSE(InAddresses("A@B.CD"));
  EXPECT_TRUE(InAddresses(""));
}

TEST_F(AddressTableTest, TheIndexAnswersLikeTryingTheSlotsInOrder) {
  // Random adds, clears, swaps, sorts and count changes; every answer must
  // equal the linear search over the first m_counts.m_nUnique slots.
  std::mt19937 rng(7);
  // Six letters times forty numbers give only 240 possible texts, such as "C@X17", so duplicates
  // and successful lookups come up often.
  auto word = [&] { return std::string(1, static_cast<char>('A' + rng() % 6)) + "@X" + std::to_string(rng() % 40); };
  for (int step = 0; step < 4000; ++step) {
    // Values 6, 7 and 8 fall to the default, so about a third of the steps add a word and each
    // other operation gets a ninth.
    switch (rng() % 9) {
      case 0: test::CFrameAccess::Addresses(frame()).ClearSlot(static_cast<int>(rng() % 60)); break;
      case 1: test::CFrameAccess::Addresses(frame()).Swap(static_cast<int>(rng() % 60), static_cast<int>(rng() % 60)); break;
      case 2: test::CFrameAccess::Addresses(frame()).Sort(static_cast<int>(rng() % 60), rng() % 2 == 0); break;
      // Slots up to 59 are written while the count is set to at most 49. Texts thus lie beyond the
      // count, where they must not be found, until a larger count brings them in.
      case 3: test::CFrameAccess::Counts(frame()).m_nUnique = static_cast<int>(rng() % 50); break;
      case 4: test::CFrameAccess::Addresses(frame()).Write(static_cast<int>(rng() % 60), word().c_str()); break;
      case 5:
        // A full clear happens in roughly one step of 180, rarely enough for the table to fill up
        // between clears.
        if (rng() % 20 == 0) test::CFrameAccess::ClearAddressTable(frame());
        break;
      default: Add(word()); break;
    }
    // The empty text is probed on purpose, since cleared and never written slots below the count
    // must match it.
    const std::string probe = rng() % 10 == 0 ? "" : word();
    ASSERT_EQ(InAddresses(probe.c_str()), LinearContains(frame().View().Counters().m_nUnique, probe.c_str()))
        << "step " << step << " probe " << probe;
  }
}

TEST_F(AddressTableTest, TheExcludeIndexFollowsItsCount) {
  test::CFrameAccess::Excludes(frame()).Write(0, "A@B.CD");
  EXPECT_FALSE(InExcludes("A@B.CD"));  // not counted yet
  test::CFrameAccess::Counts(frame()).m_nExcludeCount = 1;
  EXPECT_TRUE(InExcludes("A@B.CD"));
  test::CFrameAccess::Counts(frame()).m_nExcludeCount = 0;
  // The slot is rewritten while the count is 0. When the count returns to 1, the lookup must find
  // the new text and no longer the one found at the same count before.
  test::CFrameAccess::Excludes(frame()).Write(0, "E@F.GH");
  test::CFrameAccess::Counts(frame()).m_nExcludeCount = 1;
  EXPECT_FALSE(InExcludes("A@B.CD"));
  EXPECT_TRUE(InExcludes("E@F.GH"));
}

TEST_F(AddressTableTest, SortingGivesTheExchangeSortsOrder) {
  const std::vector<std::string> texts = {"B@X", "A_@X", "AZ@X", "", "A@X", "\xe9@X", "A@X2", "B@X"};
  for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    test::CFrameAccess::Addresses(frame()).Write(i, texts[static_cast<std::size_t>(i)].c_str());
  const int n = static_cast<int>(texts.size());
  test::CFrameAccess::Addresses(frame()).Sort(n, true);
  // The order is by unsigned byte value: '@' comes before 'Z', 'Z' before '_', and the byte 0xE9
  // after every ASCII letter. A text precedes its own extension, as A@X does A@X2, and duplicates
  // are kept.
  EXPECT_EQ(Slots(n), (std::vector<std::string>{"", "A@X", "A@X2", "AZ@X", "A_@X", "B@X", "B@X", "\xe9@X"}));
  test::CFrameAccess::Addresses(frame()).Sort(n, false);  // descending: empty texts last
  EXPECT_EQ(Slots(n), (std::vector<std::string>{"\xe9@X", "B@X", "B@X", "A_@X", "AZ@X", "A@X2", "A@X", ""}));
  test::CFrameAccess::Addresses(frame()).Sort(1, true);  // nothing to do
  // The last sort covers one slot only, so the greatest text stays in front; an ascending sort
  // over all eight would have put the empty text there.
  EXPECT_EQ(Slot(0), "\xe9@X");
}

TEST_F(AddressTableTest, AFullTableStoresNothingMoreAndCountsWhatItRefused) {
  // Write fills slots without touching the count, so m_nUnique is set by hand afterwards to make
  // the table full.
  for (int i = 0; i < kTableSlots; ++i)
    test::CFrameAccess::Addresses(frame()).Write(i, std::string("A").append(std::to_string(i)).c_str());
  test::CFrameAccess::Counts(frame()).m_nUnique = kTableSlots;
  EXPECT_FALSE(Add("NEW@X.ORG"));
  EXPECT_FALSE(Add("NEW2@X.ORG"));
  EXPECT_TRUE(Add("A5"));  // already there: nothing to refuse
  EXPECT_EQ(frame().View().Counters().m_nUnique, kTableSlots);
  // Only the two new texts count as refused; A5 was found before room mattered.
  EXPECT_EQ(frame().View().Counters().m_nNotStored, 2);
  test::CFrameAccess::ReportNotStored(frame());
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "The address table is full; 2 addresses were not stored.");
  EXPECT_EQ(frame().View().Counters().m_nNotStored, 0);
  // The first report put the counter back to 0, so a second one shows no further message.
  test::CFrameAccess::ReportNotStored(frame());
  EXPECT_EQ(desktop().messages.size(), 1u);
}

TEST_F(AddressTableTest, ATextLongerThanASlotIsRefusedNotCut) {
  // 79 characters are the longest text a slot takes. One more is refused whole, since a cut
  // address would be a different address.
  EXPECT_FALSE(Add(std::string(80, 'A')));
  EXPECT_TRUE(Add(std::string(79, 'A')));
  EXPECT_EQ(frame().View().Counters().m_nUnique, 1);
  EXPECT_EQ(Slot(0), std::string(79, 'A'));
}

// The one way a text enters a table as a distinct address, case by case:
// what AddUnique answers and the count and slot it leaves. A text already
// there is found first, even in a full table.
TEST(IndexedTableAddUnique, StoresADistinctTextThatFitsWhileThereIsRoom) {
  using Added = CIndexedTable::Added;
  struct Case {
    const char* name;
    // Also the slot where a stored text must land, as new entries go directly behind the counted
    // ones.
    std::int32_t count_before;
    std::string text;
    Added want;
    std::int32_t count_after;
  };
  // Slots 0 and 1 hold A@X and B@X in each case. With a count of 1, B@X in slot 1 is not seen, so
  // it is stored there again and the count becomes 2. With a full count it is found before room is
  // considered, giving kThere, not kFull. A count of -1 is answered as full and left alone.
  const Case cases[] = {
      {"new", 2, "C@D.EF", Added::kStored, 3},
      {"there", 2, "B@X", Added::kThere, 2},
      {"same_letters_other_case", 2, "b@x", Added::kStored, 3},
      {"beyond_the_count_is_not_there", 1, "B@X", Added::kStored, 2},
      {"longest_that_fits", 2, std::string(kMaxSlotText, 'A'), Added::kStored, 3},
      {"too_long_is_never_cut", 2, std::string(kSlotSize, 'A'), Added::kTooLong, 2},
      {"full", kTableSlots, "NEW@X.ORG", Added::kFull, kTableSlots},
      {"full_but_there", kTableSlots, "B@X", Added::kThere, kTableSlots},
      {"count_out_of_range", -1, "NEW@X.ORG", Added::kFull, -1},
  };
  auto slots = std::make_unique<CAddressTable>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one block of slots, so it is zeroed and a new table attached each time;
    // neither texts nor index carry over.
    std::memset(slots.get(), 0, sizeof(CAddressTable));
    CIndexedTable table;
    table.Attach(slots.get());
    table.Write(0, "A@X");
    table.Write(1, "B@X");
    // AddUnique changes the count it is given, so it works on a copy and the case stays const.
    std::int32_t count = c.count_before;
    EXPECT_EQ(table.AddUnique(count, c.text.c_str()), c.want);
    EXPECT_EQ(count, c.count_after);
    if (c.want == Added::kStored) {
      EXPECT_EQ(table.Slot(c.count_before), c.text);
      EXPECT_TRUE(table.Contains(count, c.text.c_str()));
    }
  }
}

TEST(TrimListLine, CutsALineReadBackToItsEntry) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"john@example.org,\n", "john@example.org"},
      {"john@example.org \n", "john@example.org"},
      {"john@example.org", "john@example.org"},   // the last entry, no line end
      {"john@example.de1", "john@example.de"},    // a final digit goes
      {"john@example.orgx\n", "john@example.orgx"},  // a letter separator stays
      {"john@example.org_\n", "john@example.org_"},  // so does '_'
      {"john@example.org[\n", "john@example.org["},
      {"a\n", "a\n"},                             // one character keeps its line end
      {"\n", "\n"},
      {"john\t@example.org\n", "john"},           // a tab cuts the line
      {"ab1\t@example.org\n", "ab"},              // then a last digit goes too
      {"", ""},
  };
  for (const auto& c : cases) {
    char line[80] = {};
    // At most 79 characters are copied into the zeroed buffer, which leaves the last byte as
    // terminator.
    std::strncpy(line, c.line, 79);
    TrimListLine(line);
    EXPECT_STREQ(line, c.expected) << c.line;
  }
  char line[80] = "mixed@Case.org;\n";
  // Normalising trims as above, here dropping the semicolon and line end, and also turns the entry
  // to upper case.
  NormaliseListLine(line);
  EXPECT_STREQ(line, "MIXED@CASE.ORG");
}

}  // namespace
}  // namespace velnor
