// SPDX-License-Identifier: MIT
// A whole scan through the headless desktop: the walk of the scan folder,
// its counters, the stored addresses, the reject files, and the failures
// that are reported while the scan goes on.

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "support/faulty_file_system.h"

namespace velnor {
namespace {

using test::FileExists;
using test::MakeFolder;
using test::WriteFile;

class ScanWalkTest : public test::EngineTest {
 protected:
  // Two eligible files among entries the walk passes by.
  void MakeScanFolder() {
    MakeFolder(scan_folder());
    WriteFile(scan_folder() + "/a.txt",
              "From: John Smith <john.smith@example.com>\r\n"
              "Reply to JOHN.SMITH@EXAMPLE.COM or list-subscribe@lists.example.org; ab@xyz.de\r\n"
              "averyveryverylongname_x@example.de abuse@example.org\r\n");
    WriteFile(scan_folder() + "/b.htm", "<a href=\"mailto:mary@example.de\">mary@example.de</a> joe@example.org.");
    WriteFile(scan_folder() + "/SETUP.EXE", "hidden@example.org");
    WriteFile(scan_folder() + "/R&D.txt", "hidden@example.org");
    MakeFolder(scan_folder() + "/sub.txt");
    WriteFile(scan_folder() + "/sub.txt/c.txt", "hidden@example.org");
  }

  // Ticks through the walk; the busy flag of every message box is kept.
  void RecordBusyFlags() {
    desktop().on_message = [this](const MessageRecord&, Answer&) {
      busy_.push_back(frame().View().Busy());
      return false;
    };
  }

  std::vector<std::int32_t> busy_;
};

TEST_F(ScanWalkTest, AScanFindsStoresAndRejectsThenEndsInTheSaveStep) {
  MakeScanFolder();
  CMainFrame& f = StartWith(30);
  ASSERT_TRUE(desktop().Tick());
  EXPECT_EQ(f.View().State(), STATE_READY);
  EXPECT_EQ(f.View().Counters().m_nFilesFound, 2);
  EXPECT_EQ(f.View().Counters().m_nFilesProcessed, 0);

  desktop().Command(ID_CREATE_LIST);
  EXPECT_EQ(f.View().State(), STATE_NEXT_FILE);
  int ticks = 0;
  ASSERT_TRUE(desktop().RunUntil([&] {
    ++ticks;
    return f.View().State() == STATE_SAVE_LIST;
  }));
  EXPECT_EQ(f.View().Counters().m_nFilesFound, 2);
  EXPECT_EQ(f.View().Counters().m_nFilesProcessed, 2);
  EXPECT_EQ(f.View().Counters().m_nUnique, 3);
  auto stored = Stored();
  std::sort(stored.begin(), stored.end());  // the entries come in the system's order
  EXPECT_EQ(stored, (std::vector<std::string>{"JOE@EXAMPLE.ORG", "JOHN.SMITH@EXAMPLE.COM", "MARY@EXAMPLE.DE"}));
  EXPECT_EQ(Reject("rejected.txt"), "LIST-SUBSCRIBE@LISTS.EXAMPLE.ORG,\r\n");
  EXPECT_EQ(Reject("too_shrt.txt"), "AB@XYZ.DE,\r\n");
  EXPECT_EQ(Reject("too_long.txt"), "AVERYVERYVERYLONGNAME_X@EXAMPLE.DE,\r\n");
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(f.View().Counters().m_nBytesRead, static_cast<std::int64_t>(ReadFile(scan_folder() + "/a.txt").size() +
                                                       ReadFile(scan_folder() + "/b.htm").size()));
  // One tick per entry (".", "..", five names), one to open and one to read
  // each file, and the tick that finds the walk done.
  EXPECT_EQ(ticks - 1, 7 + 2 * 2 + 1);

  // A second scan adds its rejects to the same files.
  f.OnCreateNewList();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_EQ(f.View().Counters().m_nUnique, 0);
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  EXPECT_EQ(f.View().Counters().m_nUnique, 3);
  EXPECT_EQ(Reject("too_shrt.txt"), "AB@XYZ.DE,\r\nAB@XYZ.DE,\r\n");
}

TEST_F(ScanWalkTest, CancelInTheMiddleDiscardsTheAddresses) {
  MakeScanFolder();
  CMainFrame& f = StartWith();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().Command(ID_CREATE_LIST);
  // Until the first file has been read.
  ASSERT_TRUE(desktop().RunUntil([&] { return f.View().Counters().m_nUnique > 0 && f.View().State() == STATE_NEXT_FILE; }));
  desktop().Command(ID_CANCEL);
  EXPECT_EQ(f.View().State(), STATE_PREPARE);
  EXPECT_EQ(f.View().Counters().m_nUnique, 0);
  ASSERT_TRUE(desktop().Tick());
  EXPECT_EQ(f.View().State(), STATE_READY);
  EXPECT_EQ(f.View().Counters().m_nUnique, 0);
  EXPECT_EQ(f.View().Counters().m_nFilesFound, 2);
  EXPECT_EQ(f.View().Counters().m_nFilesProcessed, 0);
  // The walk starts over from the first entry, and what it stores is this
  // scan's alone.
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  EXPECT_EQ(f.View().Counters().m_nFilesProcessed, 2);
  EXPECT_EQ(f.View().Counters().m_nUnique, 3);
  auto stored = Stored();
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"JOE@EXAMPLE.ORG", "JOHN.SMITH@EXAMPLE.COM", "MARY@EXAMPLE.DE"}));
}

TEST_F(ScanWalkTest, AnInputFileThatCannotBeOpenedIsReportedAndTheWalkGoesOn) {
  MakeScanFolder();
  WriteFile(scan_folder() + "/c.txt", "ann@example.de");
  test::FaultyFileSystem fs(files());  // b.htm cannot be opened
  fs.fail = [](const std::string& op, const std::string& path) {
    return op == "Open" && SplitPath(path).name == "b.htm";
  };
  WriteSettings();
  StartOn(fs);
  CMainFrame& f = frame();
  RecordBusyFlags();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_EQ(f.View().Counters().m_nFilesFound, 3);
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Could not open input file b.htm");
  EXPECT_EQ(desktop().messages[0].caption, "Error");
  EXPECT_EQ(desktop().messages[0].icon, Icon::kWarning);
  EXPECT_EQ(desktop().messages[0].buttons, Buttons::kOk);
  EXPECT_EQ(busy_, std::vector<std::int32_t>{1});
  EXPECT_EQ(f.View().Busy(), 0);
  EXPECT_FALSE(desktop().quit_posted);
  EXPECT_EQ(f.View().Counters().m_nFilesProcessed, 3);
  auto stored = Stored();
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"ANN@EXAMPLE.DE", "JOHN.SMITH@EXAMPLE.COM"}));
}

TEST_F(ScanWalkTest, AMissingScanFolderIsReportedAndYieldsAnEmptyWalk) {
  // The start folder holds a file that a fallback to it would find.
  WriteFile(start() / "mail.txt", "ann@example.de");
  CMainFrame& f = StartWith(30, start() / "missing");
  RecordBusyFlags();
  ASSERT_TRUE(desktop().Tick());
  EXPECT_EQ(f.View().State(), STATE_READY);
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Could not open folder to scan " + start() / "missing");
  EXPECT_EQ(desktop().messages[0].caption, "Error");
  EXPECT_EQ(desktop().messages[0].icon, Icon::kWarning);
  EXPECT_EQ(busy_, std::vector<std::int32_t>{1});
  EXPECT_EQ(f.View().Busy(), 0);
  EXPECT_EQ(f.View().Counters().m_nFilesFound, 0);

  // A scan started on it finds nothing, says so again, and asks for no name:
  // there is nothing to save from a folder that is not there.
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(desktop().Tick());
  EXPECT_EQ(f.View().State(), STATE_ERROR);
  EXPECT_EQ(f.View().Counters().m_nFilesProcessed, 0);
  EXPECT_EQ(f.View().Counters().m_nUnique, 0);
  ASSERT_EQ(desktop().messages.size(), 2u);
  EXPECT_EQ(desktop().messages[1].text, desktop().messages[0].text);
  EXPECT_TRUE(desktop().dialogs_shown.empty());
}

TEST_F(ScanWalkTest, AFolderOfSubFoldersOnlyTakesOneTickPerEntryPlusOne) {
  MakeFolder(scan_folder());
  MakeFolder(scan_folder() + "/one");
  MakeFolder(scan_folder() + "/two.txt");
  CMainFrame& f = StartWith();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_EQ(f.View().Counters().m_nFilesFound, 0);
  desktop().Command(ID_CREATE_LIST);
  for (int entry = 0; entry < 4; ++entry) {
    ASSERT_TRUE(desktop().Tick());
    EXPECT_EQ(f.View().State(), STATE_NEXT_FILE);
  }
  ASSERT_TRUE(desktop().Tick());
  EXPECT_EQ(f.View().State(), STATE_SAVE_LIST);
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(ScanWalkTest, AFullTableCountsWhatItRefusesAndSaysSoOnceWhenTheWalkEnds) {
  MakeScanFolder();
  CMainFrame& f = StartWith();
  RecordBusyFlags();
  ASSERT_TRUE(TickUntilState(STATE_READY));
  // Fill the table; its slots stay empty texts, which no address equals.
  test::CFrameAccess::Counts(f).m_nUnique = kTableSlots;
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  EXPECT_EQ(f.View().Counters().m_nUnique, kTableSlots);
  ASSERT_EQ(desktop().messages.size(), 1u);
  // Each refused address counts once, however often the files repeat it.
  EXPECT_EQ(desktop().messages[0].text, "The address table is full; 3 addresses were not stored.");
  EXPECT_EQ(desktop().messages[0].caption, "Error");
  EXPECT_EQ(busy_, std::vector<std::int32_t>{1});
  EXPECT_EQ(f.View().Counters().m_nNotStored, 0);
  // The rejects do not depend on the table.
  EXPECT_EQ(Reject("too_shrt.txt"), "AB@XYZ.DE,\r\n");
}

}  // namespace
}  // namespace velnor
