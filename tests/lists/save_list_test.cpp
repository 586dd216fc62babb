// SPDX-License-Identifier: MIT
// Saving a new list after a scan, and listing the lists at start-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "lists/lists_fixture.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FileExists;
using test::ListFolder;
using test::ReadFile;
using test::WriteFile;

// Drives the save step on a headless desktop and compares what it leaves behind: list files, both
// list boxes, status, messages and the saved counter. A test puts addresses in with Fill, queues
// scripts that answer the dialog, then runs the step. The first tick shows the dialog and the
// second writes the file, so scripts and file system faults must be in place before the step
// starts. The last two tests turn to the boxes themselves, filled at start-up and again when new
// settings are applied.
class SaveListTest : public test::ListsTest {
 protected:
  void SetUp() override { StartLists(); }
  // Runs a whole save step: the dialog's tick and the tick that writes.
  void Save() {
    RunState(STATE_SAVE_LIST);
    Tick();
  }
  std::vector<std::string> Proposals() { return proposals_; }
  // Queues a script that notes the name offered in field 1023 and accepts it unchanged. It answers
  // one dialog, so it is called again before each Save.
  void RecordProposal() {
    desktop().dialog_scripts.push_back([this](HeadlessDialog& d) {
      proposals_.push_back(d.GetText(1023));
      d.Press(1);
    });
  }
  std::vector<std::string> proposals_;
};

TEST_F(SaveListTest, AScanIsSavedSortedUnderTheProposedNameAndShown) {
  Fill({"ZED@EXAMPLE.ORG", "AB@CD.EF", "A@B.CO"});
  RunState(STATE_SAVE_LIST);
  // The dialog has answered; the name waits in `named` for the next tick.
  EXPECT_EQ(desktop().dialogs_shown, std::vector<std::string>{"SAVE_AS"});
  // The file `named` carries the name from one tick to the next: it is there now and must be gone
  // once the list is written.
  EXPECT_TRUE(FileExists(start() / "named"));
  EXPECT_EQ(frame().View().State(), STATE_SAVE_LIST);
  EXPECT_EQ(frame().View().Busy(), 0);

  Tick();
  // The separator and line end stand between entries, so nothing follows the last one.
  EXPECT_EQ(ReadFile(OutFile("List No. 0")), "ab@cd.ef,\r\nzed@example.org");
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX), std::vector<std::string>{"List No. 0"});
  EXPECT_EQ(desktop().Items(ID_EXCLUDE_BOX), std::vector<std::string>{"List No. 0"});
  EXPECT_EQ(frame().View().State(), STATE_LIST_SAVED);
  EXPECT_STREQ(frame().View().StatusLines()[1], "Merged to new list: List No. 0");
  EXPECT_STREQ(frame().View().ListName(), "List No. 0");
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_FALSE(FileExists(start() / "named"));
  // The counter is stored as four bytes. They are all zero here because this save began counting
  // at 0.
  EXPECT_EQ(ReadFile(start() / "default.dat"), std::string(4, '\0'));
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(SaveListTest, ProposalsSkipTakenNumbersAndTheCounterMovesOn) {
  // Empty files are enough to take a number, since only the name counts.
  WriteFile(OutFile("List No. 0"), "");
  WriteFile(OutFile("List No. 1"), "");
  RecordProposal();
  Save();
  RecordProposal();
  Save();  // starts at 1: 1, 2 are taken now
  EXPECT_EQ(Proposals(), (std::vector<std::string>{"List No. 2", "List No. 3"}));
  // The counter moves on by one a save and does not jump to the number found. The first save
  // starts at 0, skips 0 and 1 and offers 2; the second starts at 1, skips 1 and 2 and offers 3;
  // the counter then stands at 2.
  EXPECT_EQ(frame().View().Counters().m_nSaveAsCount, 2);
  // The file holds the number the last save started from, 1, and so stays one behind the counter
  // in memory. The length is given because the string would otherwise end at its first zero byte.
  EXPECT_EQ(ReadFile(start() / "default.dat"), std::string("\x01\0\0\0", 4));
}

TEST_F(SaveListTest, AnEmptyScanStillGivesAnEmptyListAndOneEntryHasNoLineEnd) {
  // No script is queued, so the dialog is answered with the name it proposes.
  Save();
  EXPECT_EQ(ReadFile(OutFile("List No. 0")), "");
  Fill({"ONLY@EXAMPLE.ORG"});
  Save();
  EXPECT_EQ(ReadFile(OutFile("List No. 1")), "only@example.org");
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX), (std::vector<std::string>{"List No. 0", "List No. 1"}));
}

TEST_F(SaveListTest, SeparatorAndCapitalsComeFromOptionsDat) {
  SetOptions([](COptionsRecord& r) {
    r.chSeparator = ';';
    r.bCapitals = 1;
  });
  Fill({"B@EXAMPLE.ORG", "A@EXAMPLE.ORG"});
  Save();
  // Only the separator character changes: the line end after it and the sorting stay as they are
  // by default.
  EXPECT_EQ(ReadFile(OutFile("List No. 0")), "A@EXAMPLE.ORG;\r\nB@EXAMPLE.ORG");
}

TEST_F(SaveListTest, EscAndCloseDoNothingTheDialogEndsOnlyWithSaveList) {
  Fill({"AB@CD.EF"});
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    // Button 2 stands for Esc and Close. The dialog must still be open afterwards, so that the
    // same script can type a name and finish with button 1.
    d.Press(2);
    EXPECT_FALSE(d.ended());
    d.Type(1023, "Mine");
    d.Press(1);
    EXPECT_TRUE(d.ended());
  });
  Save();
  EXPECT_TRUE(desktop().abandoned_dialogs.empty());
  EXPECT_EQ(ReadFile(OutFile("Mine")), "ab@cd.ef");
}

TEST_F(SaveListTest, ASaveThatGetsNoNameEndsAndTheNextSaveAsksAgain) {
  // Only a dialog the headless desktop abandons can close without a name.
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) { d.Press(2); });
  // Save() is not used here: without a name the step ends in this first tick, and there is nothing
  // left for a second one to write.
  RunState(STATE_SAVE_LIST);
  EXPECT_EQ(frame().View().State(), STATE_ERROR);
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_TRUE(desktop().messages.empty());  // the dialog was up: nothing to add

  Save();
  EXPECT_EQ(desktop().dialogs_shown, (std::vector<std::string>{"SAVE_AS", "SAVE_AS"}));
  EXPECT_EQ(frame().View().State(), STATE_LIST_SAVED);
}

TEST_F(SaveListTest, ADefaultDatThatCannotBeWrittenCostsNothing) {
  // The dialog gets its counter from the step, not from the file.
  fs_.fail = [this](const std::string& op, const std::string& path) {
    // The path is compared too, because the list file is opened through the same operation and
    // must still succeed.
    return op == "OpenAtomic" && path == start() / "default.dat";
  };
  Fill({"AB@CD.EF"});
  AnswerSaveAs("Mine");
  Save();
  EXPECT_EQ(desktop().dialogs_shown, std::vector<std::string>{"SAVE_AS"});
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(frame().View().State(), STATE_LIST_SAVED);
  EXPECT_EQ(ReadFile(OutFile("Mine")), "ab@cd.ef");
}

// A name that something took after the dialog checked it: the new list never
// replaces it; the name is asked for again and the list saved under the new
// one.
TEST_F(SaveListTest, ANameTakenMeanwhileIsAskedForAgain) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder appears" : "a file appears");
    // Both rounds share one fixture, so the folder, messages and dialog record are emptied to let
    // the counts below start from zero.
    RemoveTree(Out());
    MakeFolder(Out());
    desktop().messages.clear();
    desktop().dialogs_shown.clear();
    Fill({"AB@CD.EF", "ZED@EXAMPLE.ORG"});
    const std::string target = OutFile("Mine");
    // The rival is made after button 1 is pressed. The dialog has by then accepted "Mine" as free,
    // so it is the write that runs into the taken name.
    desktop().dialog_scripts.push_back([this, target, folder](HeadlessDialog& d) {
      d.Type(1023, "Mine");
      d.Press(1);
      if (folder) MakeFolder(target);
      else WriteFile(target, "someone else's");
    });
    AnswerSaveAs("Mine2");
    RunState(STATE_SAVE_LIST);
    // Asking again takes more ticks than the usual two, so the test waits for the final state,
    // with a limit that keeps a stuck step from looping for ever.
    ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED, 10));
    EXPECT_EQ(desktop().dialogs_shown, (std::vector<std::string>{"SAVE_AS", "SAVE_AS"}));
    ASSERT_EQ(desktop().messages.size(), 1u);
    EXPECT_EQ(desktop().messages[0].text,
              "A list named \"Mine\" exists already in " + Out() + "; please choose another name.");
    EXPECT_EQ(desktop().messages[0].kind, MessageKind::kInformation);
    if (!folder) {
      EXPECT_EQ(ReadFile(target), "someone else's");
    }
    EXPECT_EQ(ReadFile(OutFile("Mine2")), "ab@cd.ef,\r\nzed@example.org");
    EXPECT_EQ(desktop().Items(ID_LISTS_BOX), std::vector<std::string>{"Mine2"});
  }
}

// Each way the list file can fail: nothing half-written, the name not shown,
// and the step still ends.
TEST_F(SaveListTest, AListFileThatCannotBeWrittenLeavesNothingAndTheStepEnds) {
  // Here the file opens and the fault strikes on writing; in the next case opening it already
  // fails. Both match the last part of the path, so other files are still written normally.
  const auto fail_write = [this] {
    fs_.fail = [](const std::string& op, const std::string& path) {
      return op == "AtomicWrite" && SplitPath(path).name == "Mine";
    };
    AnswerSaveAs("Mine");
  };
  const auto fail_temporary = [this] {
    fs_.fail = [](const std::string& op, const std::string& path) {
      return op == "OpenAtomic" && SplitPath(path).name == "Mine";
    };
    AnswerSaveAs("Mine");
  };
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"disk full while writing", fail_write},
      {"no temporary file", fail_temporary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault of the round before would otherwise still be in force while the folder is rebuilt.
    fs_.fail = nullptr;
    desktop().messages.clear();
    RemoveTree(Out());
    MakeFolder(Out());
    Fill({"AB@CD.EF", "ZED@EXAMPLE.ORG"});
    c.arrange();
    RunState(STATE_SAVE_LIST);
    Tick();
    ASSERT_EQ(desktop().messages.size(), 1u);
    EXPECT_EQ(desktop().messages[0].text, "Unable to create sorted file!");
    EXPECT_EQ(desktop().messages[0].caption, "Error");
    EXPECT_EQ(desktop().messages[0].icon, Icon::kWarning);
    const auto left = ListFolder(Out());
    // An entry named "Mine" is tolerated here, but the next check rules out that it is a regular
    // file, so no partial list can pass.
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"Mine"}) << left.size();
    EXPECT_FALSE(files().IsRegularFile(OutFile("Mine")));
    EXPECT_TRUE(desktop().Items(ID_LISTS_BOX).empty());
    EXPECT_EQ(frame().View().State(), STATE_LIST_SAVED);
    EXPECT_STREQ(frame().View().StatusLines()[1], "Merged to new list: Mine");
      EXPECT_EQ(frame().View().Busy(), 0);
  }
}

#ifdef _WIN32
// On the disk there, whose names differ only in case name one file.
using ListExistingListsTest = test::FrameOnDiskTest;
#else
using ListExistingListsTest = test::FrameTest;
#endif

// The folder is filled before Start(), because the boxes are loaded from what is there at
// start-up.
TEST_F(ListExistingListsTest, EveryEligibleFileOfTheOutputFolderIsListedOnce) {
  const std::string out = start() / "Lists";
  MakeFolder(out);
  for (const char* name : {"a.txt", "List", "list", "caught.txt", "b.exe", "c=d", "photo.jpeg", "x.tar.gz"})
    WriteFile(out + "/" + name, "");
  // The name alone would pass, as a.txt does; the entry must be left out because it is a folder.
  MakeFolder(out + "/sub.txt");
  Start();
  auto items = desktop().Items(ID_LISTS_BOX);
  EXPECT_EQ(items, desktop().Items(ID_EXCLUDE_BOX));
  // The order in which a folder yields its entries is not fixed. Sorting by byte value puts "List"
  // before "a.txt".
  std::sort(items.begin(), items.end());
#ifdef _WIN32
  // Names that differ only in case name one file there: "list" wrote "List".
  EXPECT_EQ(items, (std::vector<std::string>{"List", "a.txt", "caught.txt", "x.tar.gz"}));
#else
  EXPECT_EQ(items, (std::vector<std::string>{"List", "a.txt", "caught.txt", "list", "x.tar.gz"}));
#endif
}

TEST_F(SaveListTest, NewSettingsTakeFileMemoryAndBoxesTogetherOrNotAtAll) {
  AddList("old", "a@b.cd");
  MakeFolder(start() / "Other");
  WriteFile(start() / "Other/new", "x@y.zw");
  // A copy of the current settings with only the output folder changed, so any other difference
  // afterwards would be an error.
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szOutputFolder, (start() / "Other").c_str());
  const std::string before = ReadFile(start() / "options.dat");
  // Settings that cannot be written are not taken either.
  fs_.fail = [](const std::string& op, const std::string&) { return op == "OpenAtomic"; };
  EXPECT_FALSE(frame().ApplyOptions(changed));
  // After the refusal memory, options.dat and the boxes are each compared with their old state,
  // since a change in just one would leave them at odds.
  EXPECT_EQ(frame().View().OutputFolder(), Out());
  EXPECT_EQ(ReadFile(start() / "options.dat"), before);
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX), std::vector<std::string>{"old"});
  fs_.fail = nullptr;
  EXPECT_TRUE(frame().ApplyOptions(changed));
  EXPECT_EQ(frame().View().OutputFolder(), start() / "Other");
  EXPECT_EQ(ReadFile(start() / "options.dat"), test::RecordBytes(frame().View().Settings()));
  // The boxes show the lists of the new output folder.
  EXPECT_EQ(desktop().Items(ID_LISTS_BOX), std::vector<std::string>{"new"});
  EXPECT_EQ(desktop().Items(ID_EXCLUDE_BOX), std::vector<std::string>{"new"});
  EXPECT_TRUE(desktop().messages.empty());
}

}  // namespace
}  // namespace velnor
