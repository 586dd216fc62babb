// SPDX-License-Identifier: MIT
// One set of expectations over both file systems: the real one in a fresh
// folder, and the one in memory that most tests use in its place.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

struct Place {
  std::unique_ptr<test::TempFolder> temp;
  std::unique_ptr<test::MemoryFileSystem> memory;
  IFileSystem* fs = nullptr;
  std::string folder;
};

Place MakePlace(bool in_memory) {
  Place p;
  if (in_memory) {
    p.memory = std::make_unique<test::MemoryFileSystem>();
    p.memory->AddFolder("/work/here");
    p.fs = p.memory.get();
    p.folder = "/work/here";
  } else {
    p.temp = std::make_unique<test::TempFolder>();
    p.fs = &RealFileSystem();
    p.folder = p.temp->path();
  }
  return p;
}

std::string ReadAll(IFileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return "<none>";
  std::string bytes;
  char buffer[7];
  while (const std::size_t n = file->Read(buffer, sizeof(buffer))) bytes.append(buffer, n);
  file->Close();
  return bytes;
}

class FileSystemContract : public ::testing::TestWithParam<bool> {};

TEST_P(FileSystemContract, FullPathsTextModeAndFolders) {
  Place p = MakePlace(GetParam());
  IFileSystem& fs = *p.fs;
  const std::string file = JoinPath(p.folder, "t.txt");
  auto out = fs.Open(file, OpenMode::kWriteText);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->WriteText("x\nlast"));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(ReadAll(fs, file), "x\r\nlast");
  auto in = fs.Open(file, OpenMode::kReadText);
  char line[80];
  ASSERT_TRUE(in->ReadLine(line, 79));
  EXPECT_STREQ(line, "x\n");
  ASSERT_TRUE(in->ReadLine(line, 79));
  EXPECT_STREQ(line, "last");
  EXPECT_FALSE(in->ReadLine(line, 79));

  EXPECT_TRUE(fs.IsFolder(p.folder));
  EXPECT_TRUE(fs.IsFolder(p.folder + "/"));
  EXPECT_FALSE(fs.IsFolder(file));
  EXPECT_FALSE(fs.IsFolder(""));
  EXPECT_TRUE(fs.CreateFolder(JoinPath(p.folder, "sub")));
  EXPECT_FALSE(fs.CreateFolder(JoinPath(p.folder, "no/such")));  // one level only

  FindEntry entry;
  auto search = fs.FindFirst(p.folder, entry);
  ASSERT_TRUE(search);
  int files = 0, folders = 0;
  do (entry.is_directory ? folders : files) += 1;
  while (search->Next(entry));
  EXPECT_EQ(files, 1);
  EXPECT_EQ(folders, 3);  // ".", ".." and sub
  EXPECT_FALSE(fs.FindFirst(JoinPath(p.folder, "gone"), entry));
  EXPECT_FALSE(fs.DeleteFile(JoinPath(p.folder, "sub")));  // never a folder
}

TEST_P(FileSystemContract, ANewFileNeverReplacesWhatTookItsNameMeanwhile) {
  Place p = MakePlace(GetParam());
  IFileSystem& fs = *p.fs;
  const std::string target = JoinPath(p.folder, "List");
  EXPECT_EQ(WriteNewFileAtomically(fs, target, "a\n", true), NewFileResult::kWritten);
  EXPECT_EQ(ReadAll(fs, target), "a\r\n");
  EXPECT_EQ(WriteNewFileAtomically(fs, target, "b", true), NewFileResult::kExists);

  // Taken between the check and the commit.
  const std::string late = JoinPath(p.folder, "Late");
  auto file = fs.OpenAtomicNew(late, false);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("new", 3));
  auto other = fs.Open(late, OpenMode::kWriteBinary);
  ASSERT_TRUE(other->Write("old", 3));
  ASSERT_TRUE(other->Close());
  EXPECT_FALSE(file->Close());
  EXPECT_EQ(file->Error(), EEXIST);
  EXPECT_EQ(ReadAll(fs, late), "old");

  // A rename never replaces either.
  EXPECT_FALSE(fs.RenameFile(late, target));
  EXPECT_EQ(ReadAll(fs, target), "a\r\n");
  EXPECT_TRUE(fs.RenameFile(late, JoinPath(p.folder, "Moved")));
  EXPECT_FALSE(fs.Exists(late));
}

TEST_P(FileSystemContract, AWriteOverAFileReplacesARegularFileAndNothingElse) {
  Place p = MakePlace(GetParam());
  IFileSystem& fs = *p.fs;
  const std::string path = JoinPath(p.folder, "report.csv");
  const auto write = [&](const std::string& bytes, const std::function<void()>& meanwhile) {
    auto file = fs.OpenAtomicOverFile(path, false);
    EXPECT_TRUE(file);
    if (!file) return false;
    EXPECT_TRUE(file->Write(bytes.data(), bytes.size()));
    meanwhile();
    const bool closed = file->Close();
    if (!closed) {
      EXPECT_EQ(file->Error(), EEXIST);
    }
    return closed;
  };
  EXPECT_TRUE(write("first", [] {}));  // nothing there: takes the name
  EXPECT_EQ(ReadAll(fs, path), "first");
  EXPECT_TRUE(write("second", [] {}));
  EXPECT_EQ(ReadAll(fs, path), "second");

  // A folder that took the name between the open and the commit stays.
  ASSERT_TRUE(fs.DeleteFile(path));
  EXPECT_FALSE(write("third", [&] { ASSERT_TRUE(fs.CreateFolder(path)); }));
  EXPECT_TRUE(fs.IsFolder(path));
  FindEntry entry;
  auto search = fs.FindFirst(p.folder, entry);
  int names = 0;
  do ++names;
  while (search->Next(entry));
  EXPECT_EQ(names, 3);  // ".", ".." and the folder: no temporary file left
}

INSTANTIATE_TEST_SUITE_P(RealAndMemory, FileSystemContract, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Memory" : "Real"; });

TEST(MemoryFileSystemTest, FaultsStrikeByOperationPathAndByteCount) {
  test::MemoryFileSystem fs;
  fs.AddFile("/d/in", "0123456789");
  fs.Fail(test::FsOp::kRead, "/d/in", 4);  // the disk fails after 4 bytes
  EXPECT_EQ(ReadAll(fs, "/d/in"), "0123");

  fs.Fail(test::FsOp::kAppend, "/d/log", 3);
  auto log = fs.Open("/d/log", OpenMode::kAppendText);
  ASSERT_TRUE(log);
  EXPECT_FALSE(log->Write("abcdef", 6));
  EXPECT_FALSE(log->Close());
  EXPECT_EQ(fs.FileBytes("/d/log"), "abc");

  fs.Fail(test::FsOp::kOpen, "/d/x");
  EXPECT_FALSE(fs.Open("/d/x", OpenMode::kWriteBinary));
  EXPECT_FALSE(fs.OpenAtomic("/d/x", false));
  EXPECT_TRUE(fs.Open("/d/y", OpenMode::kWriteBinary));

  fs.Fail(test::FsOp::kDelete, "/d/in");
  EXPECT_FALSE(fs.DeleteFile("/d/in"));
  EXPECT_EQ(fs.PathsOf(test::FsOp::kDelete), std::vector<std::string>{"/d/in"});
  EXPECT_EQ(fs.log().front(), "open /d/in");
}

}  // namespace
}  // namespace velnor
