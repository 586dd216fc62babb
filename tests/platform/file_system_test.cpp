// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

TEST(TextMode, LineReadStopsAtItsLimitAndKeepsLoneCarriageReturns) {
  TempFolder dir;
  WriteFile("t.txt", std::string(79, 'a') + "\r\nb\rc\r\n");
  auto in = RealFileSystem().Open("t.txt", OpenMode::kReadText);
  ASSERT_TRUE(in);
  char line[80];
  ASSERT_TRUE(in->ReadLine(line, 79));
  EXPECT_EQ(std::string(line), std::string(79, 'a'));
  ASSERT_TRUE(in->ReadLine(line, 79));
  EXPECT_STREQ(line, "\n");  // the rest of the long line comes as a piece of its own
  ASSERT_TRUE(in->ReadLine(line, 79));
  EXPECT_STREQ(line, "b\rc\n");
}

// The process's own memory reads as a regular file whose first page is not
// mapped: the read fails there with EIO, which must not pass for the end.
TEST(TextMode, ALineReadThatFailsIsToldApartFromTheEnd) {
  auto in = RealFileSystem().Open("/proc/self/mem", OpenMode::kReadText);
  ASSERT_TRUE(in);
  char line[80];
  EXPECT_FALSE(in->ReadLine(line, 79));
  EXPECT_EQ(in->Error(), EIO);
}

TEST(TextMode, AppendAddsToTheEnd) {
  TempFolder dir;
  auto& fs = RealFileSystem();
  for (const char* text : {"A,\n", "B,\n"}) {
    auto f = fs.Open("r.txt", OpenMode::kAppendText);
    ASSERT_TRUE(f);
    f->WriteText(text);
    ASSERT_TRUE(f->Close());
  }
  EXPECT_EQ(ReadFile("r.txt"), "A,\r\nB,\r\n");
}

TEST(AtomicFile, ReplacesOnlyWhenClosedAndLeavesNoTemporaryBehind) {
  TempFolder dir;
  auto& fs = RealFileSystem();
  WriteFile("list", "old");
  {
    auto f = fs.OpenAtomic(dir / "list", true);
    ASSERT_TRUE(f);
    f->WriteText("new\n");
    EXPECT_EQ(ReadFile("list"), "old");  // not yet
  }  // dropped without Close: the old file stays
  EXPECT_EQ(ReadFile("list"), "old");
  EXPECT_EQ(test::ListFolder(dir.path()), std::vector<std::string>{"list"});

  auto f = fs.OpenAtomic(dir / "list", true);
  ASSERT_TRUE(f);
  f->WriteText("new\n");
  ASSERT_TRUE(f->Close());
  EXPECT_EQ(ReadFile("list"), "new\r\n");
  EXPECT_EQ(test::ListFolder(dir.path()), std::vector<std::string>{"list"});
}

TEST(AtomicFile, FailsWhenTheFolderIsMissing) {
  TempFolder dir;
  EXPECT_FALSE(RealFileSystem().OpenAtomic(dir / "missing/list", true));
}

TEST(DirectorySearch, YieldsEveryEntryWithDotsAndFolderFlags) {
  TempFolder dir;
  WriteFile("a.txt", "");
  test::MakeFolder("sub");
  FindEntry e;
  auto search = RealFileSystem().FindFirst(".", e);
  ASSERT_TRUE(search);
  std::vector<std::pair<std::string, bool>> seen;
  do seen.emplace_back(e.name, e.is_directory);
  while (search->Next(e));
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::string, bool>> expected = {
      {".", true}, {"..", true}, {"a.txt", false}, {"sub", true}};
  EXPECT_EQ(seen, expected);
}

TEST(FileOperations, RenameNeverReplacesAndFoldersAreOneLevel) {
  TempFolder dir;
  auto& fs = RealFileSystem();
  WriteFile("a", "1");
  WriteFile("b", "2");
  EXPECT_FALSE(fs.RenameFile("a", "b"));
  EXPECT_EQ(ReadFile("b"), "2");
  EXPECT_TRUE(fs.RenameFile("a", "c"));
  EXPECT_EQ(ReadFile("c"), "1");
  EXPECT_FALSE(fs.CreateFolder("x/y"));
  EXPECT_TRUE(fs.CreateFolder("x"));
  EXPECT_TRUE(fs.Exists("x"));
  EXPECT_FALSE(fs.DeleteFile("x"));  // folders are not files
  EXPECT_TRUE(fs.DeleteFile("c"));
  EXPECT_FALSE(fs.Exists("c"));
  EXPECT_FALSE(fs.Open("x", OpenMode::kReadBinary));  // a folder is no file
}

// A folder and a name joined with the system's separator and no look at
// the folder's end (a root's own separator doubled, which the system takes;
// a folder typed with "/" on Windows kept as typed), and a path cut at its
// last separator, the root's own kept with it.
TEST(Paths, JoinedWithTheSystemsSeparatorAndCutAtItsLast) {
  const struct {
    std::string folder, name, joined;
  } joins[] = {
#ifdef _WIN32
      {"c:\\", "name", "c:\\\\name"},
      {"C:\\Lists", "Promo", "C:\\Lists\\Promo"},
      {"\\\\server\\share\\Lists", "Promo", "\\\\server\\share\\Lists\\Promo"},
      {"\\\\server\\share", "options.dat", "\\\\server\\share\\options.dat"},
      {"C:/x", "Promo", "C:/x\\Promo"},
      {"Lists", "Promo", "Lists\\Promo"},
#else
      {"/", "x", "//x"},
      {"/home/a", "Lists", "/home/a/Lists"},
      {"/home/a/", "Lists", "/home/a//Lists"},
      {"Lists", "Promo", "Lists/Promo"},
#endif
  };
  for (const auto& c : joins) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder;
    EXPECT_EQ(SplitPath(c.joined).name, c.name) << c.joined;
  }
  const struct {
    std::string path, folder, name;
  } splits[] = {
#ifdef _WIN32
      {"C:\\Lists\\Promo", "C:\\Lists", "Promo"},
      {"C:/x\\Promo", "C:/x", "Promo"},
      {"C:/x/Promo", "C:/x", "Promo"},
      {"c:\\\\name", "c:\\", "name"},
      {"C:\\name", "C:\\", "name"},
      {"\\\\server\\share\\name", "\\\\server\\share\\", "name"},
      {"\\name", "\\", "name"},
#else
      {"/home/a/Promo", "/home/a", "Promo"},
      {"/Promo", "/", "Promo"},
      {"//x", "/", "x"},
      {"/home/a/", "/home/a", ""},
      {"a\\b", "", "a\\b"},  // a backslash is a character of a name here
#endif
      {"Lists/Promo", "Lists", "Promo"},
      {"Promo", "", "Promo"},
  };
  for (const auto& c : splits) {
    SCOPED_TRACE(c.path);
    const SplitPathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(parts.name, c.name);
  }
}

}  // namespace
}  // namespace velnor
