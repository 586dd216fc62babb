// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/frame_fixture.h"
#include "support/options_support.h"

namespace velnor {
namespace {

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

TEST_F(OptionsTest, FirstStartCreatesTheRecordWithTheDefaultsAtTheirOffsets) {
  Start();
  const std::string file = ReadFile(start() / "options.dat");
  ASSERT_EQ(file.size(), 1216u);
  EXPECT_EQ(Field(file, 0), start().path());
  EXPECT_EQ(Field(file, 200), start().path() + "/Lists");
  EXPECT_EQ(Field(file, 400), "--none--");
  EXPECT_EQ(Field(file, 600), "--none--");
  EXPECT_EQ(Field(file, 800), "C:\\");
  EXPECT_EQ(Field(file, 1000), "Email-Me");
  EXPECT_EQ(file[1200], ',');
  EXPECT_EQ(IntAt(file, 1204), 300);
  EXPECT_EQ(IntAt(file, 1208), 30);
  EXPECT_EQ(IntAt(file, 1212), 0);
  EXPECT_TRUE(FileExists(start() / "Lists"));  // the output folder was made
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
