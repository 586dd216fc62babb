// SPDX-License-Identifier: MIT
// A scan in a hostile folder: report files that cannot be written, the
// output folder scanned as the folder to scan, the folder vanishing in the
// middle of the scan.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine_fixture.h"

namespace velnor {
namespace {

using test::MakeFolder;
using test::ReadFile;
using test::WriteFile;

class HostileScanTest : public test::EngineTest {
 protected:
  int MessagesWith(const std::string& text) {
    int n = 0;
    for (const MessageRecord& m : desktop().messages) n += m.text == text ? 1 : 0;
    return n;
  }
  // Presses Create New List and ticks until the save step asks for a name.
  void ScanToSave() {
    ASSERT_TRUE(TickUntilState(STATE_READY));
    desktop().Command(ID_CREATE_LIST);
    ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  }
};

TEST_F(HostileScanTest, AReportFileThatCannotBeWrittenIsToldOfOnceAScan) {
  MakeFolder(scan_folder());
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    WriteFile(scan_folder() + "/" + name, "bad@" + std::string(40, 'x') + ".com ok@example.com");
  MakeFolder(output_folder());
  MakeFolder(output_folder() + "/too_long.txt");  // no file can be opened there
  StartWith(30);
  ScanToSave();
  EXPECT_EQ(MessagesWith("Unable to write " + JoinPath(output_folder(), "too_long.txt")), 1);
  EXPECT_EQ(Stored(), std::vector<std::string>{"OK@EXAMPLE.COM"});
}

TEST_F(HostileScanTest, TheProgramsOwnReportsAreNotScannedInTheOutputFolder) {
  MakeFolder(output_folder());
  WriteFile(output_folder() + "/mail.txt", "bad@" + std::string(40, 'x') + ".com ok@example.com");
  WriteFile(output_folder() + "/caught.txt", "caught@example.com,");
  StartWith(30, output_folder());
  ScanToSave();
  const std::string after_first = Reject("too_long.txt");
  EXPECT_EQ(frame().View().FilesFound(), 1);
  EXPECT_EQ(Stored(), std::vector<std::string>{"OK@EXAMPLE.COM"});
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(1023, "first");
    d.Press(1);
  });
  ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));

  // The second scan reads mail.txt and the list just saved, never the reports.
  desktop().Command(ID_CREATE_LIST);
  ScanToSave();
  EXPECT_EQ(frame().View().FilesFound(), 2);
  EXPECT_EQ(Reject("too_long.txt"), after_first + after_first);  // one more line, not doubled
}

TEST_F(HostileScanTest, AFolderGoneMidScanIsSaidOnceAndWhatWasScannedIsSaved) {
  MakeFolder(scan_folder());
  for (int i = 0; i < 30; ++i)
    WriteFile(scan_folder() + "/f" + std::to_string(i) + ".txt", "user" + std::to_string(i) + "@example.com");
  StartWith(30);
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(desktop().RunUntil([&] { return frame().View().FilesProcessed() == 3; }, 1000));
  RemoveTree(scan_folder());
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST, 1000));
  EXPECT_EQ(MessagesWith("Could not open folder to scan " + scan_folder()), 1);
  EXPECT_EQ(desktop().messages.size(), 1u);
  EXPECT_GE(frame().View().Unique(), 2);
}

}  // namespace
}  // namespace velnor
