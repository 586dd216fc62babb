// SPDX-License-Identifier: MIT
// Building mailing lists: exclusion, caught.txt, the split into numbered
// files, the overwrite prompt, and every failure the build can meet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lists/lists_fixture.h"

namespace velnor {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

// n distinct addresses as list-file lines, in the order given.
std::string Addresses(int n, const std::string& host = "example.org", int from = 0) {
  std::string out;
  // Starting at 100000 keeps the numbers six digits wide for the amounts used here, so sorting by
  // text gives the same order as counting.
  for (int i = from; i < from + n; ++i) out += "user" + std::to_string(100000 + i) + "@" + host + ",\r\n";
  return out;
}

// Counts line feeds and adds one for a last line without a line end, as in the mailing-list files.
// A text that closes with a line end, such as caught.txt, therefore gives one more than its
// entries.
int Lines(const std::string& bytes) { return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1; }

// Drives a build the way the frame does, with one tick to exclude and one to split. Both boxes
// show the same rows, so one index means the same list in either.
class MailingListTest : public test::ListsTest {
 protected:
  void SetUp() override { StartLists(); }
  // Chooses the list at `index` of the Lists box and the exclude lists.
  void Choose(int index, const std::vector<int>& excludes = {}) {
    // Selecting adds to what is already selected; a test that chooses another list has to deselect
    // the old one itself.
    desktop().Select(ID_LISTS_BOX, index);
    for (int e : excludes) desktop().Select(ID_EXCLUDE_BOX, e);
  }
  // Runs the build: the exclusion tick, the split tick and a painting tick.
  void Build() {
    RunState(STATE_EXCLUDE);
    // The split is ticked only if the exclusion step asked for it. After a failed exclusion the
    // state is already the error state, and just the last tick follows.
    if (frame().View().State() == STATE_SPLIT) Tick();
    Tick();
  }
  std::vector<std::string> Status() {
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) lines.push_back(frame().View().StatusLines()[i]);
    return lines;
  }
};

TEST_F(MailingListTest, SixHundredFiftyAtThreeHundredGiveThreeFiles) {
  AddList("big", Addresses(650));
  Choose(0);
  Build();
  EXPECT_EQ(frame().View().State(), STATE_LISTS_CREATED);
  EXPECT_EQ(frame().View().Counters().m_nListsCreated, 3);
  const std::string f0 = ReadFile(OutFile("Email-Me0.txt"));
  const std::string f1 = ReadFile(OutFile("Email-Me1.txt"));
  const std::string f2 = ReadFile(OutFile("Email-Me2.txt"));
  EXPECT_EQ(Lines(f0), 300);
  EXPECT_EQ(Lines(f1), 300);
  // 650 addresses at 300 to a file make two full files and one of 50.
  EXPECT_EQ(Lines(f2), 50);
  EXPECT_TRUE(f0.starts_with("user100000@example.org,\r\nuser100001@example.org,\r\n"));
  // The last entry of a file has no separator or line end, even where the list goes on in the next
  // file.
  EXPECT_TRUE(f0.ends_with(",\r\nuser100299@example.org"));
  EXPECT_TRUE(f1.starts_with("user100300@example.org,\r\n"));
  EXPECT_TRUE(f2.ends_with("user100649@example.org"));
  EXPECT_FALSE(FileExists(OutFile("Email-Me3.txt")));
  EXPECT_FALSE(FileExists(OutFile("caught.txt")));  // nothing excluded
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX),
            (std::vector<std::string>{"big", "Email-Me0.txt", "Email-Me1.txt", "Email-Me2.txt"}));
  EXPECT_EQ(desktop().Items(ID_EXCLUDE_BOX), desktop().Items(ID_LISTS_BOX));
  // The status gives the first and last file name when there are several files; a single file is
  // named alone.
  EXPECT_EQ(Status(), (std::vector<std::string>{"3 lists created: (Email-Me0.txt - Email-Me2.txt)",
                                                "E-mail Addresses: 650", "Addresses excluded: 0"}));
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(MailingListTest, TheFileCountFollowsTheMaximum) {
  const struct {
    int addresses;
    int files;
    std::string last_file;
  } cases[] = {{300, 1, ""}, {301, 2, "user100300@example.org"}, {0, 0, ""}};
  // 300 just fills one file, 301 puts a single address in a second, and an empty list makes no
  // file and shows no message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addresses);
    // Files left by the round before would bring up the overwrite prompt, and the check for no
    // messages would fail.
    for (int k = 0; k < 3; ++k) RemoveTree(OutFile("Email-Me" + std::to_string(k) + ".txt"));
    WriteFile(OutFile("list"), Addresses(c.addresses));
    test::CFrameAccess::AddListName(frame(), "list");
    desktop().Select(ID_LISTS_BOX, 0);
    Build();
    EXPECT_EQ(frame().View().Counters().m_nListsCreated, c.files);
    EXPECT_EQ(FileExists(OutFile("Email-Me0.txt")), c.files > 0);
    EXPECT_EQ(FileExists(OutFile("Email-Me2.txt")), false);
    if (c.files == 2) {
      EXPECT_EQ(ReadFile(OutFile("Email-Me1.txt")), c.last_file);
    }
    if (c.files == 1) {
      EXPECT_EQ(Status()[0], "1 list created: (Email-Me0.txt)");
    }
    EXPECT_TRUE(desktop().messages.empty());
  }
}

TEST_F(MailingListTest, ExclusionMatchesAcrossCaseAndLogsEveryOccurrence) {
  // The lists use commas, while both kinds of output must use the separator from the settings.
  SetOptions([](COptionsRecord& r) { r.chSeparator = ';'; });
  AddList("chosen", "Keep@Example.org,\r\ndup@x.org,\r\nOther@Host.net,\r\nDUP@X.ORG,\r\nlast@host.net");
  AddList("ex1", "dup@X.org,\r\nother@host.NET");
  AddList("ex2", "OTHER@HOST.NET");  // already held by ex1
  Choose(0, {1, 2});
  Build();
  EXPECT_EQ(frame().View().Counters().m_nExcludeCount, 2);
  EXPECT_EQ(frame().View().Counters().m_nExcluded, 3);
  // Caught addresses are logged in capitals, in the order of the chosen list, and the last one
  // also gets its separator and line end. The mailing list is in lower case under the same
  // settings.
  EXPECT_EQ(ReadFile(OutFile("caught.txt")), "DUP@X.ORG;\r\nOTHER@HOST.NET;\r\nDUP@X.ORG;\r\n");
  EXPECT_EQ(ReadFile(OutFile("Email-Me0.txt")), "keep@example.org;\r\nlast@host.net");
  EXPECT_EQ(Status(), (std::vector<std::string>{"1 list created: (Email-Me0.txt)", "E-mail Addresses: 2",
                                                "Addresses excluded: 3"}));
  // caught.txt only ever grows.
  Build();
  // Two builds log three lines apiece. The six line ends make Lines return 7.
  EXPECT_EQ(Lines(ReadFile(OutFile("caught.txt"))), 7);
}

TEST_F(MailingListTest, DuplicatesAreWrittenTwiceAndShortEntriesFollowTheirRules) {
  SetOptions([](COptionsRecord& r) { r.bCapitals = 1; });
  // "XY" (length 2) is not counted but sorts above the addresses, so it takes
  // a place in the range and the lowest address drops out; the blank line
  // sorts last.
  AddList("chosen", "b@c.de,\r\nb@c.de,\r\n\r\nxy\r\na@c.de");
  Choose(0);
  Build();
  EXPECT_EQ(ReadFile(OutFile("Email-Me0.txt")), "B@C.DE,\r\nB@C.DE,\r\nXY");
  // This counter covers all five lines of the list, including the repeated address, XY and the
  // blank line.
  EXPECT_EQ(frame().View().Counters().m_nAddressCount, 5);
}

TEST_F(MailingListTest, NoAtTheOverwritePromptMovesToTheNextFreeNumber) {
  // One address to a file makes two files, so the prompt can come up for either.
  SetOptions([](COptionsRecord& r) { r.nMaxPerList = 1; });
  WriteFile(OutFile("Email-Me0.txt"), "old");
  AddList("chosen", "a@host.org,\r\nb@host.org");
  Choose(0);
  desktop().answers = {Answer::kNo, Answer::kNo};
  Build();
  ASSERT_EQ(desktop().messages.size(), 2u);
  EXPECT_EQ(desktop().messages[0].text, "Is it OK to overwrite file Email-Me0.txt?");
  EXPECT_EQ(desktop().messages[1].text, "Is it OK to overwrite file Email-Me1.txt?");
  EXPECT_EQ(desktop().messages[0].caption, "File Already Exists!");
  EXPECT_EQ(desktop().messages[0].icon, Icon::kQuestion);
  EXPECT_EQ(desktop().messages[0].buttons, Buttons::kYesNo);
  EXPECT_EQ(ReadFile(OutFile("Email-Me0.txt")), "old");
  EXPECT_EQ(ReadFile(OutFile("Email-Me1.txt")), "a@host.org");
  EXPECT_EQ(ReadFile(OutFile("Email-Me2.txt")), "b@host.org");
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX), (std::vector<std::string>{"chosen", "Email-Me1.txt", "Email-Me2.txt"}));
  EXPECT_EQ(Status()[0], "2 lists created: (Email-Me0.txt - Email-Me1.txt)");

  // Yes replaces, and a name already shown is not shown twice.
  desktop().messages.clear();
  // Both names exist by now, so there are two prompts again, and the numbering starts over at 0.
  desktop().answers = {Answer::kYes, Answer::kYes};
  Build();
  EXPECT_EQ(ReadFile(OutFile("Email-Me0.txt")), "a@host.org");
  EXPECT_EQ(ReadFile(OutFile("Email-Me1.txt")), "b@host.org");
  // Email-Me0.txt comes last because it was declined before and is shown for the first time now.
  // Email-Me2.txt keeps its row from the first build.
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX),
            (std::vector<std::string>{"chosen", "Email-Me1.txt", "Email-Me2.txt", "Email-Me0.txt"}));
}

TEST_F(MailingListTest, ABuildThatCannotStartEndsInTheErrorState) {
  const struct {
    const char* name;
    int max;
    bool select;
    std::string message;
  } cases[] = {
      {"no list chosen", 300, false, "You need to select a list from the first column."},
      {"maximum below one", 0, true, "Max E-mail addresses in each Mailing List must be at least 1!"},
      {"negative maximum", -5, true, "Max E-mail addresses in each Mailing List must be at least 1!"},
  };
  AddList("chosen", "a@host.org");
  AddList("ex", "a@host.org");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop().messages.clear();
    SetOptions([&](COptionsRecord& r) { r.nMaxPerList = c.max; });
    desktop().Select(ID_LISTS_BOX, 0, c.select);
    desktop().Select(ID_EXCLUDE_BOX, 1, true);
    // No state is expected to be -1, so this value would show that no message came up.
    int state_at_message = -1;
    desktop().on_message = [&](const MessageRecord&, Answer&) {
      // The state is noted while the box is up: the error state has to be set before the message,
      // not after it is closed.
      state_at_message = frame().View().State();
      return false;
    };
    RunState(STATE_EXCLUDE);
    EXPECT_EQ(frame().View().State(), STATE_ERROR);
    EXPECT_EQ(state_at_message, STATE_ERROR);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(frame().View().Busy(), 0);
    EXPECT_FALSE(FileExists(OutFile("caught.txt")));
    EXPECT_FALSE(FileExists(OutFile("Email-Me0.txt")));
  }
}

TEST_F(MailingListTest, AMaximumMadeTooSmallBeforeTheSplitWritesNothing) {
  AddList("chosen", "a@host.org");
  Choose(0);
  RunState(STATE_EXCLUDE);
  ASSERT_EQ(frame().View().State(), STATE_SPLIT);
  // The exclusion step has already accepted the old maximum, so the split has to check the setting
  // again before it writes.
  SetOptions([](COptionsRecord& r) { r.nMaxPerList = 0; });
  Tick();
  EXPECT_EQ(frame().View().State(), STATE_ERROR);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Max E-mail addresses in each Mailing List must be at least 1!"});
  EXPECT_FALSE(FileExists(OutFile("Email-Me0.txt")));
}

TEST_F(MailingListTest, MissingListsAreReported) {
  // The rows are gone, ex and gone too, in that order; chosen is added later as row 3. The two
  // gone names have no file.
  test::CFrameAccess::AddListName(frame(), "gone");
  AddList("ex", "a@host.org");
  test::CFrameAccess::AddListName(frame(), "gone too");
  Choose(0);
  RunState(STATE_EXCLUDE);
  EXPECT_EQ(frame().View().State(), STATE_ERROR);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open " + OutFile("gone")});
  EXPECT_EQ(frame().View().Busy(), 0);

  // A missing exclude list stops the build as the chosen one does.
  desktop().messages.clear();
  // Takes back the selection of the missing list, so that the second build works on row 3.
  desktop().Select(ID_LISTS_BOX, 0, false);
  AddList("chosen", "a@host.org,\r\nb@host.org");
  Choose(3, {1, 2});
  Build();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open " + OutFile("gone too")});
  EXPECT_FALSE(FileExists(OutFile("Email-Me0.txt")));
  EXPECT_EQ(frame().View().State(), STATE_ERROR);
}

// A list of the build that is not read whole (it cannot be opened, or a read
// fails part way) stops it: the error state before the box, not busy, no
// mailing-list file and no caught.txt line. Without all of an exclude list
// the mailing lists would reach the very addresses it holds.
TEST_F(MailingListTest, AListNotReadWholeStopsTheBuild) {
  const struct {
    const char* name;
    const char* op;    // of the faulty file system
    const char* list;  // the one it strikes
    const char* told;
  } cases[] = {
      {"exclude list cannot be opened", "Open", "ex2", "Unable to open "},
      {"exclude list read fails after its first line", "Read", "ex2", "Unable to read "},
      {"chosen list read fails after its first line", "Read", "chosen", "Unable to read "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddList("chosen", "a@host.org,\r\nb@host.org,\r\nc@host.org");
    AddList("ex1", "a@host.org");
    AddList("ex2", "x@host.org,\r\nb@host.org");
    // Selections survive from one round to the next, so the three rows are cleared in both boxes
    // before choosing again.
    for (int i = 0; i < 3; ++i) {
      desktop().Select(ID_LISTS_BOX, i, false);
      desktop().Select(ID_EXCLUDE_BOX, i, false);
    }
    // An earlier line in caught.txt shows that a stopped build neither adds to the file nor
    // replaces it. In the rounds where chosen can be read, it holds addresses that would have been
    // logged.
    WriteFile(OutFile("caught.txt"), "EARLIER@HOST.ORG,\r\n");
    const std::string struck = OutFile(c.list);
    fs_.fail = [&c, struck](const std::string& op, const std::string& path) { return op == c.op && path == struck; };
    std::vector<int> state_at_box;
    desktop().on_message = [&](const MessageRecord&, Answer&) {
      state_at_box.push_back(frame().View().State());
      return false;
    };
    Choose(0, {1, 2});
    Build();
    fs_.fail = nullptr;
    EXPECT_EQ(Texts(), std::vector<std::string>{c.told + struck});
    // A single entry means a single box, and the state was already the error state when it came
    // up.
    EXPECT_EQ(state_at_box, std::vector<int>{STATE_ERROR});
    EXPECT_EQ(frame().View().State(), STATE_ERROR);
    EXPECT_EQ(frame().View().Busy(), 0);
    // The folder holds just what the test put there, so no mailing list was begun.
    EXPECT_EQ(ListFolder(Out()), (std::vector<std::string>{"caught.txt", "chosen", "ex1", "ex2"}));
    EXPECT_EQ(ReadFile(OutFile("caught.txt")), "EARLIER@HOST.ORG,\r\n");
    desktop().messages.clear();
    desktop().on_message = nullptr;
  }
}

TEST_F(MailingListTest, AFileThatCannotBeWrittenIsToldOfAndTheBuildGoesOn) {
  SetOptions([](COptionsRecord& r) { r.nMaxPerList = 1; });
  AddList("chosen", "a@host.org,\r\nb@host.org,\r\nc@host.org");
  Choose(0);
  // Fails just the write of the second file; the ones before and after it go through.
  fs_.fail = [](const std::string& op, const std::string& path) {
    return op == "AtomicWrite" && SplitPath(path).name == "Email-Me1.txt";
  };
  std::vector<int> busy_at_message;
  desktop().on_message = [&](const MessageRecord&, Answer&) {
    busy_at_message.push_back(frame().View().Busy());
    return false;
  };
  Build();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to create file " + OutFile("Email-Me1.txt")});
  // The build is still running while the box is up, so the busy count is 1 here and must return to
  // 0 at the end.
  EXPECT_EQ(busy_at_message, std::vector<int>{1});
  EXPECT_FALSE(FileExists(OutFile("Email-Me1.txt")));
  EXPECT_EQ(ReadFile(OutFile("Email-Me2.txt")), "c@host.org");
  // A file that was not written gets no row in the boxes.
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX), (std::vector<std::string>{"chosen", "Email-Me0.txt", "Email-Me2.txt"}));
  EXPECT_EQ(ListFolder(Out()),
            (std::vector<std::string>{"Email-Me0.txt", "Email-Me2.txt", "chosen"}));  // no temporary left
  EXPECT_EQ(frame().View().State(), STATE_LISTS_CREATED);
  EXPECT_EQ(frame().View().Busy(), 0);
}

TEST_F(MailingListTest, ACaughtFileThatCannotBeOpenedIsToldOfOnceAndAddressesStillGo) {
  // A folder in the place of caught.txt makes opening it fail without a fault in the file system.
  MakeFolder(OutFile("caught.txt"));
  AddList("chosen", "a@host.org,\r\nb@host.org,\r\nc@host.org");
  AddList("ex", "a@host.org,\r\nc@host.org");
  Choose(0, {1});
  Build();
  // Two addresses are caught but there is one message. The log is secondary: both are still taken
  // out and counted, and the build ends normally.
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open " + OutFile("caught.txt")});
  EXPECT_EQ(ReadFile(OutFile("Email-Me0.txt")), "b@host.org");
  EXPECT_EQ(frame().View().Counters().m_nExcluded, 2);
  EXPECT_EQ(frame().View().State(), STATE_LISTS_CREATED);
}

TEST_F(MailingListTest, TablesThatWouldOverflowKeepTheFirstHundredThousand) {
  AddList("chosen", Addresses(100003));
  // These addresses have another host, so they match nothing in the chosen list and fill a table
  // purely by their number.
  AddList("ex", Addresses(100002, "other.org"));
  Choose(0, {1});
  Build();
  // The chosen list is 3 over and the exclude list 2 over; one message gives the sum for both
  // tables.
  EXPECT_EQ(Texts(), std::vector<std::string>{"The address table is full; 5 addresses were not stored."});
  EXPECT_EQ(frame().View().Counters().m_nAddressCount, 100000);
  EXPECT_EQ(frame().View().Counters().m_nExcludeCount, 100000);
  // 100000 addresses at 300 to a file fill 333 files and leave 100 for one more, numbered 333
  // because counting starts at 0.
  EXPECT_EQ(frame().View().Counters().m_nListsCreated, 334);
  EXPECT_TRUE(ReadFile(OutFile("Email-Me333.txt")).ends_with("user199999@example.org"));
}

}  // namespace
}  // namespace velnor
