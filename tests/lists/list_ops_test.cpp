// SPDX-License-Identifier: MIT
// Merge, delete and rename, driven through the commands and the tick.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lists/lists_fixture.h"

namespace velnor {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

// Drives merge, delete and rename through the headless desktop: tests put list files in the output
// folder, select rows, issue a command or request a state, and run ticks by hand. Merge and rename
// need two ticks, one that asks for a name and one that acts on it, while delete asks and acts in
// a single tick. Results are then read from the disk, the two list boxes, the state, the status
// lines and the recorded messages. The Lists and Exclude boxes must show the same rows after an
// operation, and the busy count must be back at 0.
class ListOpsTest : public test::ListsTest {
 protected:
  void SetUp() override { StartLists(); }
  std::vector<std::string> Rows() { return desktop().Items(ID_LISTS_BOX); }
  void ExpectBoxesAgree() { EXPECT_EQ(desktop().Items(ID_EXCLUDE_BOX), Rows()); }
};

std::string Lines(int n, int from, const std::string& host) {
  std::string out;
  for (int i = from; i < from + n; ++i) out.append("u").append(std::to_string(i)).append("@").append(host).append(",\r\n");
  return out;
}

TEST_F(ListOpsTest, MergeKeepsEachAddressOnceAcrossFilesAndCase) {
  AddList("one", "ab@cd.ef,\r\nzed@example.org,\r\nshort");
  AddList("two", "AB@CD.EF,\r\nNew@Host.org");
  desktop().Select(ID_LISTS_BOX, 0);
  desktop().Select(ID_LISTS_BOX, 1);
  desktop().Command(ID_MERGE);
  Tick();  // reads the lists and asks for the name
  EXPECT_EQ(frame().View().State(), STATE_MERGE);
  Tick();  // reads them again and saves
  EXPECT_EQ(frame().View().State(), STATE_MERGED);
  // The merged file is sorted and in lower case. SHORT sorts between NEW and ZED, so leaving it
  // out does not touch the last entry, which still ends without a separator.
  EXPECT_EQ(ReadFile(OutFile("List No. 0")), "ab@cd.ef,\r\nnew@host.org,\r\nzed@example.org");
  EXPECT_EQ(frame().View().Counters().m_nUnique, 4);
  // "SHORT" is counted but, at 5 characters, not written.
  EXPECT_STREQ(frame().View().StatusLines()[0], "Total E-mail addresses: 4");
  EXPECT_STREQ(frame().View().StatusLines()[1], "Merged to new list: List No. 0");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"one", "two", "List No. 0"}));
  ExpectBoxesAgree();
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(ListOpsTest, AMissingListIsToldOfOnEachRunAndTheOthersMerge) {
  AddList("one", "ab@cd.ef");
  test::CFrameAccess::AddListName(frame(), "gone");
  desktop().Select(ID_LISTS_BOX, 0);
  desktop().Select(ID_LISTS_BOX, 1);
  desktop().Command(ID_MERGE);
  TickUntilState(STATE_MERGED, 5);
  // The merge reads the lists in two ticks, and both passes report the missing one.
  EXPECT_EQ(Texts(), std::vector<std::string>(2, "Unable to open " + OutFile("gone")));
  EXPECT_EQ(ReadFile(OutFile("List No. 0")), "ab@cd.ef");
}

TEST_F(ListOpsTest, AMergeBeyondTheTableKeepsTheFirstHundredThousandAndSaysSoOnce) {
  AddList("one", Lines(60000, 0, "a.org"));
  AddList("two", Lines(60000, 0, "b.org"));
  desktop().Select(ID_LISTS_BOX, 0);
  desktop().Select(ID_LISTS_BOX, 1);
  desktop().Command(ID_MERGE);
  TickUntilState(STATE_MERGED, 5);
  // 120000 distinct addresses meet a table of 100000, so 20000 are refused. The lists are read
  // twice, yet the box must appear once, unlike the one for a missing list.
  EXPECT_EQ(Texts(), std::vector<std::string>{"The address table is full; 20000 addresses were not stored."});
  EXPECT_EQ(frame().View().Counters().m_nUnique, 100000);
  EXPECT_STREQ(frame().View().StatusLines()[0], "Total E-mail addresses: 100000");
}

TEST_F(ListOpsTest, EverySelectedListIsUsedBeyondAThousand) {
  for (int i = 0; i < 1005; ++i) {
    // One distinct address per list makes the unique count equal to the number of lists read, so a
    // list left out would lower it.
    AddList(std::string("l").append(std::to_string(i)), std::string("u").append(std::to_string(i)).append("@host.org"));
    desktop().Select(ID_LISTS_BOX, i);
  }
  desktop().Command(ID_MERGE);
  TickUntilState(STATE_MERGED, 5);
  EXPECT_EQ(frame().View().Counters().m_nUnique, 1005);
}

TEST_F(ListOpsTest, DeleteAsksOnceForEachListFromTopToBottom) {
  AddList("a", "x");
  AddList("b", "x");
  AddList("c", "x");
  AddList("d", "x");
  for (int i : {0, 1, 2}) desktop().Select(ID_LISTS_BOX, i);
  // Answers are used up in the order of the questions: a goes, b stays, c goes. d is not selected
  // and must not be asked about.
  desktop().answers = {Answer::kYes, Answer::kNo, Answer::kYes};
  RunState(STATE_DELETE);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Permanently DELETE the list \"a\"?",
                                               "Permanently DELETE the list \"b\"?",
                                               "Permanently DELETE the list \"c\"?"}));
  EXPECT_EQ(desktop().messages[0].caption, "Please Confirm Delete!");
  EXPECT_EQ(desktop().messages[0].icon, Icon::kQuestion);
  EXPECT_FALSE(FileExists(OutFile("a")));
  EXPECT_TRUE(FileExists(OutFile("b")));
  EXPECT_FALSE(FileExists(OutFile("c")));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b", "d"}));
  ExpectBoxesAgree();
  // b was row 1 and moves to row 0 when the row of a goes. Its selection has to move with it.
  EXPECT_EQ(desktop().ListSelection(ID_LISTS_BOX), std::vector<int>{0});
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
  EXPECT_EQ(frame().View().Busy(), 0);
}

TEST_F(ListOpsTest, AListWhoseFileStaysKeepsItsRowsAndTheOthersAreStillAsked) {
  MakeFolder(OutFile("folder"));  // a folder is never deleted as a list
  AddList("a", "x");
  test::CFrameAccess::AddListName(frame(), "folder");
  AddList("c", "x");
  // This name has a row but no file. With nothing left to delete its row goes without an error,
  // whereas the folder keeps its row and gets one.
  test::CFrameAccess::AddListName(frame(), "already gone");
  for (int i : {0, 1, 2, 3}) desktop().Select(ID_LISTS_BOX, i);
  desktop().default_yes_no = Answer::kYes;
  RunState(STATE_DELETE);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Permanently DELETE the list \"a\"?", "Permanently DELETE the list \"folder\"?",
                         "Unable to delete " + OutFile("folder"), "Permanently DELETE the list \"c\"?",
                         "Permanently DELETE the list \"already gone\"?"}));
  // The error follows the question it belongs to, so it is the third message, ahead of the
  // question about c.
  EXPECT_EQ(desktop().messages[2].caption, "Error");
  EXPECT_EQ(Rows(), std::vector<std::string>{"folder"});
  ExpectBoxesAgree();
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
}

// Starts with first in row 0, selected, and second in row 1, so a test can issue the rename at
// once.
class RenameTest : public ListOpsTest {
 protected:
  void SetUp() override {
    ListOpsTest::SetUp();
    AddList("first", "x");
    AddList("second", "x");
    desktop().Select(ID_LISTS_BOX, 0);
  }
  // Answers the Rename dialog, recording what it proposed.
  void Answer(const std::string& name, int button = 1) {
    // The script runs at a later tick, so name and button are captured by value. Button 1 accepts
    // the name and 2 cancels.
    desktop().dialog_scripts.push_back([this, name, button](HeadlessDialog& d) {
      // The proposal has to be read before Type puts the new name in the same field.
      proposal_ = d.GetText(1023);
      if (button == 1) d.Type(1023, name);
      d.Press(button);
    });
  }
  std::string proposal_;
};

TEST_F(RenameTest, ARenamedListKeepsItsPlaceInBothBoxes) {
  Answer("renamed");
  desktop().Command(ID_RENAME);
  Tick();  // the dialog
  EXPECT_EQ(frame().View().State(), STATE_RENAME);
  Tick();  // the answer
  EXPECT_EQ(proposal_, "first");
  EXPECT_EQ(frame().View().State(), STATE_RENAMED);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"renamed", "second"}));
  ExpectBoxesAgree();
  EXPECT_FALSE(FileExists(OutFile("first")));
  EXPECT_EQ(ReadFile(OutFile("renamed")), "x");
  EXPECT_STREQ(frame().View().StatusLines()[0], "List \"first\" renamed to \"renamed\".");
  // The answer passes from the first tick to the second in this file, and the second tick must
  // remove it.
  EXPECT_FALSE(FileExists(start() / "named"));
  EXPECT_TRUE(FileExists(start() / "default.dat"));
  EXPECT_EQ(frame().View().Busy(), 0);
}

TEST_F(RenameTest, CancelChangesNothingAndTheNextRenameAsksAgain) {
  Answer("", 2);
  desktop().Command(ID_RENAME);
  Tick();
  // Cancel is handed over as a caret and a NUL. The length is given because a plain C string would
  // end before the NUL.
  EXPECT_EQ(ReadFile(start() / "named").substr(0, 2), std::string("^\0", 2));
  Tick();
  EXPECT_EQ(frame().View().State(), STATE_READY);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(FileExists(start() / "named"));
  EXPECT_TRUE(desktop().messages.empty());

  Answer("again");
  desktop().Command(ID_RENAME);
  Tick();
  Tick();
  EXPECT_EQ(desktop().dialogs_shown, (std::vector<std::string>{"RENAME", "RENAME"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"again", "second"}));
}

TEST_F(RenameTest, AFileThatCannotBeMovedKeepsTheOldName) {
  // The file goes but the row and its selection stay, so the dialog is answered as usual and the
  // move itself fails.
  RemoveTree(OutFile("first"));
  Answer("renamed");
  desktop().Command(ID_RENAME);
  Tick();
  Tick();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to rename " + OutFile("first")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "second"}));
  ExpectBoxesAgree();
  EXPECT_EQ(frame().View().State(), STATE_READY);
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_FALSE(FileExists(OutFile("renamed")));
}

TEST_F(RenameTest, AMoveNeverReplacesAListThatAppearedMeanwhile) {
  desktop().dialog_scripts.push_back([this](HeadlessDialog& d) {
    d.Type(1023, "second2");
    d.Press(1);
    // Written after the dialog was accepted and before the tick that moves the file, so the name
    // was still free when it was typed.
    WriteFile(OutFile("second2"), "keep");
  });
  desktop().Command(ID_RENAME);
  Tick();
  Tick();
  EXPECT_EQ(ReadFile(OutFile("second2")), "keep");
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to rename " + OutFile("first")});
}

TEST_F(RenameTest, OldNamesOfAnyLengthAreRenamed) {
  const std::string long_name(240, 'n');
  AddList(long_name, "x");
  // SetUp selected row 0; the long name is in row 2, behind first and second.
  desktop().Select(ID_LISTS_BOX, 0, false);
  desktop().Select(ID_LISTS_BOX, 2);
  Answer("short");
  desktop().Command(ID_RENAME);
  Tick();
  Tick();
  EXPECT_EQ(proposal_, long_name);  // the dialog is given the whole name
  EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "second", "short"}));
  EXPECT_TRUE(FileExists(OutFile("short")));
}

TEST_F(RenameTest, NoSelectionByThenRenamesNothing) {
  desktop().Select(ID_LISTS_BOX, 0, false);
  // Requests the state directly, so the step itself has to cope with an empty selection.
  RunState(STATE_RENAME);
  EXPECT_EQ(frame().View().State(), STATE_READY);
  EXPECT_TRUE(desktop().dialogs_shown.empty());
}

}  // namespace
}  // namespace velnor
