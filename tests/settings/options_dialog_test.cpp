// SPDX-License-Identifier: MIT
// The Options dialog through the headless desktop: what it shows, what it
// refuses, and what a save writes.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "settings/options_dialog.h"
#include "settings/options_io.h"
#include "support/frame_fixture.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::ReadFile;

using test::RecordBytes;

// Starts from a zeroed record and copies at most its own size, so short input leaves the remaining
// fields zero and surplus bytes are dropped.
COptionsRecord Parse(const std::string& bytes) {
  COptionsRecord rec{};
  std::memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof(rec)));
  return rec;
}

// Each test starts a program whose options.dat was laid down beforehand. A test queues a script,
// sends the options command, and the script works the boxes and buttons while the dialog is open.
// Results are then read back from disk, from the recorded messages and from the view, with before_
// as the baseline for "nothing was written".
class OptionsDialogTest : public test::FrameTest {
 protected:
  void SetUp() override {
    COptionsRecord rec{};
    SetField(rec.szScanFolder, (start() / "in").c_str());
    SetField(rec.szOutputFolder, (start() / "Out").c_str());
    // The reserved fields have no box in the dialog. Distinct texts here make a save that loses or
    // swaps them show up when whole records are compared.
    SetField(rec.szReserved1, "keep one");
    SetField(rec.szReserved2, "keep two");
    SetField(rec.szReserved3, "keep three");
    SetField(rec.szMailingListName, "Club");
    rec.chSeparator = ';';
    rec.nMaxPerList = 50;
    rec.nMaxLength = 40;
    // Neither 0 nor 1, so a test can tell whether the box is ticked for any nonzero value or only
    // for 1.
    rec.bCapitals = 2;
    // The output folder has to exist, or pressing OK would first ask whether to create it and
    // tests that expect no messages would fail. The scan folder is not created here; a test that
    // scans makes it itself.
    MakeFolder(start() / "Out");
    WriteFile(start() / "options.dat", RecordBytes(rec));
    Start();
    // Read back after the start instead of being taken from rec, so the baseline includes whatever
    // starting up may have done to the file.
    before_ = ReadFile(start() / "options.dat");
  }

  // Opens the dialog by F5 and lets script act on it.
  void RunOptions(const HeadlessDesktop::DialogScript& script) {
    // The script must be queued before the command is sent, because the dialog opens and runs to
    // its end inside that command. This is also why scripts may capture a test's locals by
    // reference.
    desktop().dialog_scripts.push_back(script);
    desktop().Command(ID_SET_OPTIONS);
  }

  std::string OnDisk() { return ReadFile(start() / "options.dat"); }

  std::string before_;
};

TEST_F(OptionsDialogTest, OpensWithTheFileShownAndTheFocusOnTheName) {
  RunOptions([this](HeadlessDialog& d) {
    EXPECT_STREQ(d.name(), "OPTIONS_DIALOG");
    EXPECT_EQ(d.GetText(IDC_OPTIONS_FOLDER), start() / "Out");
    EXPECT_EQ(d.GetText(IDC_OPTIONS_LIST_NAME), "Club");
    EXPECT_EQ(d.GetText(IDC_OPTIONS_MAX_PER_LIST), "50");
    EXPECT_EQ(d.GetText(IDC_OPTIONS_SEPARATOR), ";");
    EXPECT_EQ(d.GetText(IDC_OPTIONS_MAX_LENGTH), "40");
    EXPECT_FALSE(d.IsChecked(IDC_OPTIONS_CAPITALS));  // 2 is not 1
    EXPECT_EQ(d.focus(), IDC_OPTIONS_LIST_NAME);
    d.Press(2);
  });
  EXPECT_TRUE(desktop().abandoned_dialogs.empty());
}

TEST_F(OptionsDialogTest, CancelWritesNothingYetPreparesAfresh) {
  // A scan saved as a list leaves its figures on show.
  MakeFolder(start() / "in");
  // One file with two different addresses gives the figures asserted below: 1 file found, 1
  // processed, 2 unique.
  WriteFile(start() / "in/a.txt", "ann@example.de bob@example.org");
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(1023, "Mine");
    d.Press(1);
  });
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));
  // The figures are checked to be nonzero first; otherwise the zeros expected after the cancel
  // would prove nothing.
  ASSERT_EQ(frame().View().FilesFound(), 1);
  ASSERT_EQ(frame().View().FilesProcessed(), 1);
  ASSERT_EQ(frame().View().Unique(), 2);
  // Taken again after the scan and the saved list, so the comparison below covers the cancelled
  // dialog alone.
  before_ = OnDisk();
  RunOptions([](HeadlessDialog& d) {
    d.Type(IDC_OPTIONS_LIST_NAME, "Other");
    d.Press(2);
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(OnDisk(), before_);
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
  EXPECT_EQ(frame().View().FilesFound(), 0);
  EXPECT_EQ(frame().View().Unique(), 0);
  EXPECT_EQ(frame().View().FilesProcessed(), 0);
}

TEST_F(OptionsDialogTest, ASaveWritesTheSixFieldsAndKeepsTheRest) {
  const std::string folder = start() / "MixedCase";
  MakeFolder(folder);
  RunOptions([&](HeadlessDialog& d) {
    d.Type(IDC_OPTIONS_FOLDER, folder);
    d.Type(IDC_OPTIONS_LIST_NAME, "Friends");
    // Leading blanks and a plus sign are accepted and reading stops at the first character after
    // the digits, so this is stored as 120.
    d.Type(IDC_OPTIONS_MAX_PER_LIST, "  +120 per file");
    // Only the first character is kept; the trailing blank does not reach the record.
    d.Type(IDC_OPTIONS_SEPARATOR, "; ");
    d.Type(IDC_OPTIONS_MAX_LENGTH, "80");
    d.SetChecked(IDC_OPTIONS_CAPITALS, true);
    d.Press(1);
    EXPECT_TRUE(d.ended());
  });
  const std::string disk = OnDisk();
  ASSERT_EQ(disk.size(), 1216u);
  // The expected record is the old one with just the six edited fields replaced. Comparing all its
  // bytes therefore also proves that the scan folder and the three reserved texts came through the
  // save.
  COptionsRecord expected = Parse(before_);
  SetField(expected.szOutputFolder, folder.c_str());  // letters as typed
  SetField(expected.szMailingListName, "Friends");
  expected.nMaxPerList = 120;
  expected.chSeparator = ';';
  expected.nMaxLength = 80;
  expected.bCapitals = 1;
  EXPECT_EQ(disk, RecordBytes(expected));
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
}

TEST_F(OptionsDialogTest, AnEmptySeparatorIsTheNulByteAndNumbersAreClamped) {
  RunOptions([](HeadlessDialog& d) {
    d.Type(IDC_OPTIONS_SEPARATOR, "");
    // Above the 32-bit maximum, so it is stored as 2147483647, which also meets the rule of at
    // least 1. The negative length below is clamped to the minimum in the same way.
    d.Type(IDC_OPTIONS_MAX_PER_LIST, "99999999999");
    d.Type(IDC_OPTIONS_MAX_LENGTH, "-99999999999");
    d.Press(1);
  });
  const COptionsRecord rec = Parse(OnDisk());
  EXPECT_EQ(rec.chSeparator, 0);
  EXPECT_EQ(rec.nMaxPerList, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(rec.nMaxLength, std::numeric_limits<std::int32_t>::min());  // passes the length rule
}

// A sign counts only when a digit follows directly, so "- 5" gives 0, as do empty text and text
// without digits. Values outside 32 bits stop at the nearer limit. The minimum is written as
// -2147483647 - 1 because 2147483648 does not fit a 32-bit int literal.
TEST(ParseDialogNumber, ReadsAsTheDialogDoes) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"300", 300},         {"  42abc", 42},          {"-7", -7},
      {"+8", 8},            {"abc", 0},               {"", 0},
      {"- 5", 0},           {"2147483647", 2147483647}, {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1}, {"-2147483649", -2147483647 - 1},
      {"000000000000000000000000000000000000000000000001", 1},   // 48 characters
      {"0000000000000000000000000000000000000000000000001", 0},  // the 49th is not read
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDialogNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(OptionsDialogTest, RefusalsKeepTheDialogOpenAndTheFileAsItWas) {
  // The row with 81 and 0 breaks both rules and so fixes their order. "none" reads as 0 and is
  // refused like a typed 0.
  const struct {
    const char* max_length;
    const char* max_per_list;
    const char* message;  // nullptr: none
  } cases[] = {
      {"81", "50", "E-Mail addresses are RARELY 81 characters long!"},
      {"090", "50", "E-Mail addresses are RARELY 090 characters long!"},  // quoted as typed
      {"81", "0", "E-Mail addresses are RARELY 81 characters long!"},      // length rule first
      {"30", "0", "Max E-mail addresses in each Mailing List must be at least 1!"},
      {"30", "-3", "Max E-mail addresses in each Mailing List must be at least 1!"},
      {"30", "none", "Max E-mail addresses in each Mailing List must be at least 1!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.max_length) + " / " + c.max_per_list);
    // Messages pile up over the whole test, so without this the count of one would fail from the
    // second row on.
    desktop().messages.clear();
    RunOptions([&](HeadlessDialog& d) {
      d.Type(IDC_OPTIONS_MAX_LENGTH, c.max_length);
      d.Type(IDC_OPTIONS_MAX_PER_LIST, c.max_per_list);
      d.Press(1);
      EXPECT_FALSE(d.ended());
      // The refused dialog is still open; cancelling ends it so that the next row can open its
      // own.
      d.Press(2);
    });
    ASSERT_EQ(desktop().messages.size(), 1u);
    EXPECT_EQ(desktop().messages[0].text, c.message);
    EXPECT_EQ(desktop().messages[0].caption, "Error");
    EXPECT_EQ(desktop().messages[0].icon, Icon::kWarning);
    EXPECT_EQ(desktop().messages[0].owner, "OPTIONS_DIALOG");
    EXPECT_EQ(OnDisk(), before_);
  }
}

TEST_F(OptionsDialogTest, AMissingFolderIsAskedForAndNoLeavesTheDialogOpen) {
  const std::string missing = start() / "New";
  RunOptions([&](HeadlessDialog& d) {
    d.Type(IDC_OPTIONS_FOLDER, missing);
    // One answer for each of the two presses below. A refusal is not remembered, so the second
    // press asks again.
    desktop().answers = {Answer::kNo, Answer::kNo};
    d.Press(1);
    EXPECT_FALSE(d.ended());
    d.Press(1);  // the same question again
    EXPECT_FALSE(d.ended());
    d.Press(2);
  });
  ASSERT_EQ(desktop().messages.size(), 2u);
  for (const auto& m : desktop().messages) {
    EXPECT_EQ(m.caption, "Folder '" + missing + "' doesn't exist!");
    EXPECT_EQ(m.text, "Create new folder?");
    EXPECT_EQ(m.buttons, Buttons::kYesNo);
    EXPECT_EQ(m.icon, Icon::kWarning);
  }
  EXPECT_FALSE(FileExists(missing));
  EXPECT_EQ(OnDisk(), before_);
}

// The folder question comes before the length rule, and a folder created on Yes stays even though
// the save is then refused. Message 0 is the question, message 1 the refusal.
TEST_F(OptionsDialogTest, YesCreatesTheFolderEvenWhenTheLengthRuleThenRefuses) {
  const std::string missing = start() / "New";
  RunOptions([&](HeadlessDialog& d) {
    d.Type(IDC_OPTIONS_FOLDER, missing);
    d.Type(IDC_OPTIONS_MAX_LENGTH, "100");
    desktop().answers = {Answer::kYes};
    d.Press(1);
    EXPECT_FALSE(d.ended());
    d.Press(2);
  });
  EXPECT_TRUE(FileExists(missing));
  ASSERT_EQ(desktop().messages.size(), 2u);
  EXPECT_EQ(desktop().messages[1].text, "E-Mail addresses are RARELY 100 characters long!");
  EXPECT_EQ(OnDisk(), before_);
}

TEST_F(OptionsDialogTest, AFileDeletedWhileOpenIsWrittenFromTheRecordInMemory) {
  // A copy made before the dialog runs, since the save also updates the record in memory.
  const COptionsRecord before = frame().View().Settings();
  RunOptions([&](HeadlessDialog& d) {
    RemoveTree(start() / "options.dat");
    d.Press(1);
  });
  const COptionsRecord rec = Parse(OnDisk());
  // The scan folder and the reserved text have no box and their file is gone, so these values can
  // only have come from memory.
  EXPECT_STREQ(rec.szScanFolder, before.szScanFolder);
  EXPECT_STREQ(rec.szReserved3, before.szReserved3);
  EXPECT_STREQ(rec.szMailingListName, "Club");  // from the box
  EXPECT_EQ(OnDisk(), test::RecordBytes(frame().View().Settings()));  // memory and file together
}

TEST_F(OptionsDialogTest, AFileThatCannotBeWrittenIsReportedAndTheDialogCloses) {
  RunOptions([&](HeadlessDialog& d) {
    // A folder in the file's place: the new record cannot be moved there.
    RemoveTree(start() / "options.dat");
    MakeFolder(start() / "options.dat");
    // Something inside keeps the folder from being an empty one that could simply be removed or
    // replaced.
    WriteFile(start() / "options.dat/x", "x");
    d.Press(1);
    // Unlike a refused entry, a failed write does not hold the dialog open.
    EXPECT_TRUE(d.ended());
  });
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Could not write file!");
  EXPECT_EQ(desktop().messages[0].caption, "Error");
}

TEST_F(OptionsDialogTest, RefusedDuringAScanAndWhileBusy) {
  for (int state : {STATE_OPEN_FILE, STATE_READ_CHUNK, STATE_NEXT_FILE}) {
    test::CFrameAccess::RequestState(frame(), state);
    desktop().Command(ID_SET_OPTIONS);
    // Even a cancelled dialog moves the program to STATE_PREPARE, so an unchanged state shows that
    // the command was turned away.
    EXPECT_EQ(frame().View().State(), state);
  }
  test::CFrameAccess::RequestState(frame(), STATE_READY);
  WhileBusy([&] { desktop().Command(ID_SET_OPTIONS); });
  EXPECT_EQ(frame().View().State(), STATE_READY);
  // No OPTIONS_DIALOG entry after four attempts: three during the scan states and one while busy.
  EXPECT_EQ(desktop().dialogs_shown, std::vector<std::string>{"ABOUT"});
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Adds nothing to the fixture; the separate type gives these tests their own suite name while
// sharing the same setup.
class DeepScanGroupTest : public OptionsDialogTest {};

TEST_F(DeepScanGroupTest, TheGroupIsKeptInItsOwnFileBesideTheRecord) {
  const std::string ini = start() / "deep.ini";
  // Saved unchanged: no file appears, the record is written as before.
  RunOptions([](HeadlessDialog& d) {
    EXPECT_FALSE(d.IsChecked(IDC_DEEP_SUBFOLDERS));
    EXPECT_EQ(d.GetText(IDC_DEEP_REPORT), "");
    d.Press(1);
  });
  EXPECT_FALSE(FileExists(ini));
  // The baseline is taken after a first save, because that save rewrites the record from the boxes
  // and may already change it, for example the capitals value of 2 that shows as unticked.
  const std::string record = OnDisk();

  RunOptions([](HeadlessDialog& d) {
    d.SetChecked(IDC_DEEP_SUBFOLDERS, true);
    d.SetChecked(IDC_DEEP_MAIL, true);
    d.Type(IDC_DEEP_REPORT, "where.csv");
    d.Press(1);
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(ReadFile(ini), "[deep]\nsubfolders = 1\ndocuments = 0\nmail = 1\nreport = where.csv\n");
  EXPECT_TRUE(OnDisk() == record);  // its 1216 bytes as they were
  RunOptions([](HeadlessDialog& d) {
    EXPECT_TRUE(d.IsChecked(IDC_DEEP_SUBFOLDERS));
    EXPECT_FALSE(d.IsChecked(IDC_DEEP_DOCUMENTS));
    EXPECT_TRUE(d.IsChecked(IDC_DEEP_MAIL));
    EXPECT_EQ(d.GetText(IDC_DEEP_REPORT), "where.csv");
    d.Press(2);
  });

  // A name the file could not give back is refused; nothing is written.
  RunOptions([](HeadlessDialog& d) {
    // Changed together with the bad report name, so that a record written before the refusal would
    // be noticed.
    d.Type(IDC_OPTIONS_LIST_NAME, "Changed");
    // The file puts a blank after the equals sign, so a name that itself begins with a blank could
    // not be told apart when read back.
    d.Type(IDC_DEEP_REPORT, " padded.csv");
    d.Press(1);
    EXPECT_FALSE(d.ended());
    d.Press(2);
  });
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "The report file name cannot be stored:  padded.csv");
  EXPECT_TRUE(OnDisk() == record);
  EXPECT_EQ(ReadFile(ini), "[deep]\nsubfolders = 1\ndocuments = 0\nmail = 1\nreport = where.csv\n");
}

// A folder or name that does not fit its field, or a name that leads out of
// the output folder, is refused before anything is created or written.
TEST_F(OptionsDialogTest, PathsAndNamesThatDoNotFitOrLeadOutAreRefused) {
  // Makes the whole path exactly 216 characters. With a start path of 20, that is 20 + 1 separator
  // + 195 letters. The subtraction is unsigned, so the start path must be shorter than 216.
  const std::string long_folder = start() / std::string(216 - start().path().size() - 1, 'f');
  const struct {
    std::string folder;
    std::string name;
    const char* message;
  } cases[] = {
      {long_folder, "Club", kFolderPathTooLong},
      {start() / "Out", std::string(199, 'n'), kMailingListNameTooLong},
      {start() / "Out", "../escaped", kMailingListNameNotPlain},
      {start() / "Out", "sub/inner", kMailingListNameNotPlain},
      {start() / "Out", "..", kMailingListNameNotPlain},
      {start() / "Out", "esc\x1b[2J", kMailingListNameNotPlain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop().messages.clear();
    RunOptions([&](HeadlessDialog& d) {
      d.Type(IDC_OPTIONS_FOLDER, c.folder);
      d.Type(IDC_OPTIONS_LIST_NAME, c.name);
      d.Press(1);
      EXPECT_FALSE(d.ended());
      d.Press(2);
    });
    ASSERT_EQ(desktop().messages.size(), 1u);  // no question about creating the folder
    EXPECT_EQ(desktop().messages[0].text, c.message);
    EXPECT_EQ(OnDisk(), before_);
    EXPECT_FALSE(FileExists(long_folder));
  }
  // What fits is taken: 198 characters, and an empty name.
  for (const std::string& name : {std::string(198, 'n'), std::string()}) {
    RunOptions([&](HeadlessDialog& d) {
      d.Type(IDC_OPTIONS_LIST_NAME, name);
      d.Press(1);
      EXPECT_TRUE(d.ended());
    });
    EXPECT_STREQ(Parse(OnDisk()).szMailingListName, name.c_str());
  }
}

}  // namespace
}  // namespace velnor
