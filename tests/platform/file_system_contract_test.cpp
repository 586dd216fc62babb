// SPDX-License-Identifier: MIT
// One set of expectations over both file systems: the real one in a fresh
// folder, and the one in memory that most tests use in its place.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

// Holds the real file system and the one in memory to the same behaviour, so that tests run on the
// second can stand for the first. The bool parameter chooses one, MakePlace prepares a folder in
// it, and the tests then work only through the IFileSystem interface and paths below that folder.
// Place owns what the plain pointer and the folder depend on, so each test declares it first and
// it outlives the files opened after it. The last test stands apart and checks the faults that can
// be set in the memory version.
struct Place {
  std::unique_ptr<test::TempFolder> temp;
  std::unique_ptr<test::MemoryFileSystem> memory;
  IFileSystem* fs = nullptr;
  std::string folder;
};

// Returning Place by value keeps `fs` valid: moving a unique_ptr does not move the object it owns.
// The real file system is shared and not owned here, so in that case only the folder belongs to
// the Place.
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
  // Text mode writes each line feed as two bytes, so the six characters become seven bytes;
  // reading in text mode below turns them back.
  EXPECT_EQ(ReadAll(fs, file), "x\r\nlast");
  auto in = fs.Open(file, OpenMode::kReadText);
  char line[80];
  // The limit of 79 leaves room in the 80 bytes for the closing zero.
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
  // FindFirst has already filled `entry`, so it is counted before Next is asked; a plain while
  // loop would lose the first one.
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
  // The last argument selects text mode, which is why "a\n" is read back with a carriage return.
  EXPECT_EQ(WriteNewFileAtomically(fs, target, "a\n", true), NewFileResult::kWritten);
  EXPECT_EQ(ReadAll(fs, target), "a\r\n");
  EXPECT_EQ(WriteNewFileAtomically(fs, target, "b", true), NewFileResult::kExists);

  // Taken between the check and the commit.
  const std::string late = JoinPath(p.folder, "Late");
  // The name is free at this point and is only claimed on Close. The second file takes it in
  // between, so Close must fail with EEXIST and leave "old" alone.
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
  // The same source moves once the new name is free, so the refusal above was due to the target
  // and had not harmed the source.
  EXPECT_TRUE(fs.RenameFile(late, JoinPath(p.folder, "Moved")));
  EXPECT_FALSE(fs.Exists(late));
}

TEST_P(FileSystemContract, AWriteOverAFileReplacesARegularFileAndNothingElse) {
  Place p = MakePlace(GetParam());
  IFileSystem& fs = *p.fs;
  const std::string path = JoinPath(p.folder, "report.csv");
  // Runs `meanwhile` after the data is written but before Close commits it, the moment at which
  // another program could take the name. Returns whether the commit succeeded. It uses EXPECT and
  // an explicit return because ASSERT only works in functions returning void.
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
  // The file was deleted first so that a folder can be made under its name. The replacement is
  // allowed for a regular file only, so this commit must fail.
  EXPECT_FALSE(write("third", [&] { ASSERT_TRUE(fs.CreateFolder(path)); }));
  EXPECT_TRUE(fs.IsFolder(path));
  FindEntry entry;
  auto search = fs.FindFirst(p.folder, entry);
  int names = 0;
  do ++names;
  while (search->Next(entry));
  EXPECT_EQ(names, 3);  // ".", ".." and the folder: no temporary file left
}

TEST_P(FileSystemContract, AFailedRenameDeleteOrFolderCreationSaysWhy) {
  Place p = MakePlace(GetParam());
  IFileSystem& fs = *p.fs;
  const std::string file = JoinPath(p.folder, "list");
  const std::string other = JoinPath(p.folder, "other");
  const std::string sub = JoinPath(p.folder, "sub");
  for (const std::string& path : {file, other}) {
    auto out = fs.Open(path, OpenMode::kWriteBinary);
    ASSERT_TRUE(out && out->Close());
  }
  ASSERT_TRUE(fs.CreateFolder(sub));
  const std::string gone = JoinPath(p.folder, "gone");
  struct Case {
    const char* what;
    std::function<FsResult()> run;
    int error;
  };
  // The order matters, as all cases work on the same folder. The refused operations must leave
  // "list" and "other" in place for the last two, which succeed; renaming "list" any earlier would
  // free its name and change the result of the cases that need it.
  const Case cases[] = {
      {"folder in a missing folder", [&] { return fs.CreateFolder(JoinPath(gone, "x")); }, ENOENT},
      {"folder over a file", [&] { return fs.CreateFolder(file); }, EEXIST},
      {"folder over a folder", [&] { return fs.CreateFolder(sub); }, EEXIST},
      {"delete of nothing", [&] { return fs.DeleteFile(gone); }, ENOENT},
      {"delete of a folder", [&] { return fs.DeleteFile(sub); }, EISDIR},
      {"rename of nothing", [&] { return fs.RenameFile(gone, JoinPath(p.folder, "new")); }, ENOENT},
      {"rename over a file", [&] { return fs.RenameFile(file, other); }, EEXIST},
      {"rename into a missing folder", [&] { return fs.RenameFile(file, JoinPath(gone, "x")); }, ENOENT},
      {"rename", [&] { return fs.RenameFile(file, JoinPath(p.folder, "renamed")); }, 0},
      {"delete", [&] { return fs.DeleteFile(other); }, 0},
  };
  for (const Case& c : cases) {
    const FsResult result = c.run();
    // A result counts as true exactly when its error is 0, so both forms are checked against the
    // one expected number.
    EXPECT_EQ(static_cast<bool>(result), c.error == 0) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
}

TEST_P(FileSystemContract, AnOpenFolderListsItsEntriesAndOpensItsSubFolders) {
  Place p = MakePlace(GetParam());
  IFileSystem& fs = *p.fs;
  const std::string sub = JoinPath(p.folder, "sub");
  ASSERT_TRUE(fs.CreateFolder(sub));
  for (const std::string& path : {JoinPath(p.folder, "a.txt"), JoinPath(sub, "b.txt")}) {
    auto out = fs.Open(path, OpenMode::kWriteBinary);
    ASSERT_TRUE(out && out->Close());
  }
  auto folder = fs.OpenFolder(p.folder);
  ASSERT_TRUE(folder);
  // A map makes the comparison independent of the order of entries. Unlike FindFirst, this listing
  // has no "." or "..".
  std::map<std::string, EntryKind> entries;
  std::string name;
  EntryKind kind = EntryKind::kFile;
  while (folder->Next(name, kind)) entries[name] = kind;
  EXPECT_EQ(entries, (std::map<std::string, EntryKind>{{"a.txt", EntryKind::kFile}, {"sub", EntryKind::kFolder}}));

  // The subfolder is opened by its bare name from the open folder, and this still works after the
  // listing has run to its end.
  auto inner = folder->OpenFolder("sub");
  ASSERT_TRUE(inner);
  ASSERT_TRUE(inner->Next(name, kind));
  EXPECT_EQ(name, "b.txt");
  EXPECT_FALSE(inner->Next(name, kind));
  EXPECT_FALSE(folder->OpenFolder("a.txt"));
  EXPECT_FALSE(folder->OpenFolder("none"));

  // One folder, one identity, by whichever path it is named.
  FolderIdentity id;
  ASSERT_TRUE(fs.IdentifyFolder(sub + "/../sub", id));
  // The way through ".." must lead to the same identity as the handle opened by name, while the
  // parent has another.
  EXPECT_EQ(id, inner->Identity());
  EXPECT_NE(id, folder->Identity());
  EXPECT_FALSE(fs.IdentifyFolder(JoinPath(p.folder, "a.txt"), id));
  EXPECT_FALSE(fs.OpenFolder(JoinPath(p.folder, "a.txt")));
  EXPECT_TRUE(fs.IsSameFile(p.folder, sub + "/.."));
  EXPECT_FALSE(fs.IsSameFile(p.folder, sub));
  // A missing path is not even the same file as itself, because there is nothing to identify.
  EXPECT_FALSE(fs.IsSameFile(JoinPath(p.folder, "none"), JoinPath(p.folder, "none")));
}

// Bool() runs false and then true; the names make a failure show which file system it came from.
INSTANTIATE_TEST_SUITE_P(RealAndMemory, FileSystemContract, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Memory" : "Real"; });

TEST(MemoryFileSystemTest, FaultsStrikeByOperationPathAndByteCount) {
  test::MemoryFileSystem fs;
  fs.AddFile("/d/in", "0123456789");
  fs.Fail(test::FsOp::kRead, "/d/in", 4);  // the disk fails after 4 bytes
  EXPECT_EQ(ReadAll(fs, "/d/in"), "0123");

  // The fault lets three bytes through: Write reports failure, yet "abc" stays in the file, as on
  // a disk that fills up midway.
  fs.Fail(test::FsOp::kAppend, "/d/log", 3);
  auto log = fs.Open("/d/log", OpenMode::kAppendText);
  ASSERT_TRUE(log);
  EXPECT_FALSE(log->Write("abcdef", 6));
  EXPECT_FALSE(log->Close());
  EXPECT_EQ(fs.FileBytes("/d/log"), "abc");

  // One fault on opening covers both plain and atomic opens, but only for its own path, so /d/y
  // can still be created.
  fs.Fail(test::FsOp::kOpen, "/d/x");
  EXPECT_FALSE(fs.Open("/d/x", OpenMode::kWriteBinary));
  EXPECT_FALSE(fs.OpenAtomic("/d/x", false));
  EXPECT_TRUE(fs.Open("/d/y", OpenMode::kWriteBinary));

  fs.Fail(test::FsOp::kDelete, "/d/in");
  EXPECT_FALSE(fs.DeleteFile("/d/in"));
  // The failure carries the fault's reason.
  fs.Fail(test::FsFault{test::FsOp::kRename, "/d/y", 0, EACCES});
  EXPECT_EQ(fs.RenameFile("/d/y", "/d/z").error(), EACCES);
  // The log records attempts, so the refused delete is listed too.
  EXPECT_EQ(fs.PathsOf(test::FsOp::kDelete), std::vector<std::string>{"/d/in"});
  EXPECT_EQ(fs.log().front(), "open /d/in");
  // The failed rename has left the file under its old name.
  EXPECT_TRUE(fs.HasFile("/d/y"));
}

}  // namespace
}  // namespace velnor
