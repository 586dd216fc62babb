// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/frame_fixture.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FirstStartBytes;
using test::ReadFile;
using test::RecordBytes;
using test::WriteFile;

std::string Field(const std::string& file, std::size_t offset) {
  return std::string(file.c_str() + offset);  // up to the terminator
}

std::int32_t IntAt(const std::string& file, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, file.data() + offset, 4);
  return v;
}

COptionsRecord HandMadeRecord(const std::string& scan, const std::string& output) {
  COptionsRecord rec{};
  SetField(rec.szScanFolder, scan.c_str());
  SetField(rec.szOutputFolder, output.c_str());
  SetField(rec.szReserved1, "r1");
  SetField(rec.szReserved2, "r2");
  SetField(rec.szReserved3, "r3");
  SetField(rec.szMailingListName, "Club");
  rec.chSeparator = ';';
  rec.nMaxPerList = 50;
  rec.nMaxLength = 40;
  rec.bCapitals = 2;
  return rec;
}

using OptionsTest = test::FrameTest;

// The two folders a first start stores, and the output folder's path among
// the test's files. On Windows the drive root's, whoever runs the program
// (the test keeps that drive in memory); elsewhere the home folder's, which
// the fixture makes the start folder.
struct DefaultFolders {
  std::string scan;
  std::string output;
  std::string output_path;
};

DefaultFolders FirstStartFolders(const test::TestFolder& start) {
#ifdef _WIN32
  (void)start;
  return {"c:\\", "c:\\Lists", "c:/Lists"};
#else
  return {start.path(), start / "Lists", start / "Lists"};
#endif
}

TEST_F(OptionsTest, FirstStartCreatesTheRecordWithTheDefaultsAtTheirOffsets) {
  const DefaultFolders folders = FirstStartFolders(start());
#ifdef _WIN32
  memory().AddFolder("c:/");
#endif
  KeepFirstStart();
  Start();
  const std::string file = ReadFile(start() / "options.dat");
  ASSERT_EQ(file.size(), 1216u);
  EXPECT_EQ(Field(file, 0), folders.scan);
  EXPECT_EQ(Field(file, 200), folders.output);
  EXPECT_EQ(Field(file, 400), "--none--");
  EXPECT_EQ(Field(file, 600), "--none--");
  EXPECT_EQ(Field(file, 800), "C:\\");
  EXPECT_EQ(Field(file, 1000), "Email-Me");
  EXPECT_EQ(file[1200], ',');
  EXPECT_EQ(IntAt(file, 1204), 300);
  EXPECT_EQ(IntAt(file, 1208), 30);
  EXPECT_EQ(IntAt(file, 1212), 0);
  // Byte for byte, nothing but zeros after each text and in bytes 1201 to 1203.
  EXPECT_EQ(file, FirstStartBytes(folders.scan, folders.output));
  EXPECT_EQ(std::memcmp(&frame().View().Settings(), file.data(), file.size()), 0);
  EXPECT_TRUE(FileExists(folders.output_path));  // its parent is there, so the output folder was made
  EXPECT_TRUE(desktop().messages.empty());
}

// A drive root or a home folder where the user may make no folder: the
// default output folder is not made, and the start goes on as with any
// output folder that cannot be made, saying nothing; the first save says
// that it cannot write the list.
TEST_F(OptionsTest, ADefaultOutputFolderThatCannotBeMadeLeavesTheStartAsItIs) {
  const DefaultFolders folders = FirstStartFolders(start());
#ifdef _WIN32
  memory().AddFolder("c:/");
#endif
  memory().Fail(test::FsOp::kCreateFolder, folders.output_path);
  KeepFirstStart();
  Start();
  EXPECT_EQ(ReadFile(start() / "options.dat"), FirstStartBytes(folders.scan, folders.output));
  EXPECT_FALSE(memory().HasFolder(folders.output_path));
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);

  // The scan of the default folder finds its one address; its list cannot be saved.
  WriteFile(AbsolutePath(start().path(), folders.scan) + "/mail.txt", "write to ab@example.org\n");
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(1023, "Mine");
    d.Press(1);
  });
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_LIST_SAVED));
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Unable to create sorted file!");
  EXPECT_FALSE(memory().HasFolder(folders.output_path));
}

TEST_F(OptionsTest, AnExistingRecordIsUsedAsItIsAndNotRewritten) {
  const COptionsRecord rec = HandMadeRecord(start() / "in", start() / "out");
  WriteFile(start() / "options.dat", RecordBytes(rec));
  Start();
  EXPECT_EQ(ReadFile(start() / "options.dat"), RecordBytes(rec));
  EXPECT_EQ(std::memcmp(&frame().View().Settings(), &rec, sizeof(rec)), 0);
  EXPECT_TRUE(FileExists(start() / "out"));
}

TEST_F(OptionsTest, AShortFileFillsWhatItHasAndFieldsAlwaysEndInside) {
  // 300 bytes: a scan folder with no terminator in its 200 bytes and the
  // start of the output folder.
  std::string bytes(300, 'x');
  bytes.replace(200, 5, "/tmp");
  bytes[204] = 0;
  WriteFile(start() / "options.dat", bytes);
  Start();
  EXPECT_EQ(std::strlen(frame().View().Settings().szScanFolder), 199u);
  EXPECT_STREQ(frame().View().Settings().szOutputFolder, "/tmp");
  EXPECT_STREQ(frame().View().Settings().szMailingListName, "");
  // The numbers it does not reach are the defaults, never a silent 0.
  EXPECT_EQ(frame().View().Settings().chSeparator, ',');
  EXPECT_EQ(frame().View().Settings().nMaxPerList, 300);
  EXPECT_EQ(frame().View().Settings().nMaxLength, 30);
  EXPECT_EQ(frame().View().Settings().bCapitals, 0);
  EXPECT_EQ(ReadFile(start() / "options.dat"), bytes);  // never rewritten by loading
}

TEST_F(OptionsTest, RewritesKeepTheReservedFields) {
  COptionsRecord rec = HandMadeRecord(start() / "in", start() / "out");
  WriteFile(start() / "options.dat", RecordBytes(rec));
  Start();
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szScanFolder, "/elsewhere");
  ASSERT_TRUE(frame().ApplyOptions(changed));
  SetField(rec.szScanFolder, "/elsewhere");
  EXPECT_EQ(ReadFile(start() / "options.dat"), RecordBytes(rec));
  // Written through a temporary file: nothing else is left beside it.
  EXPECT_EQ(ListFolder(start().path()), (std::vector<std::string>{"options.dat", "out"}));
}

TEST_F(OptionsTest, ADeletedFileComesBackWithTheDefaultsAtTheNextLoad) {
  KeepFirstStart();
  Start();
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szMailingListName, "Changed");
  ASSERT_TRUE(frame().ApplyOptions(changed));
  RemoveTree(start() / "options.dat");
  test::CFrameAccess::LoadOptions(frame());
  EXPECT_STREQ(frame().View().Settings().szMailingListName, "Email-Me");
  EXPECT_EQ(ReadFile(start() / "options.dat").size(), 1216u);
}

}  // namespace
}  // namespace velnor
