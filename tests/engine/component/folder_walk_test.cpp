// SPDX-License-Identifier: MIT
// The folder walk holds its listing compactly, and still yields every entry
// as the system lists it, in that order: long names, names of any bytes,
// folders among files, and the files left from any point of the walk.

#include "engine/folder_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

TEST(FolderWalk, YieldsTheSystemsListingInItsOrder) {
  test::TempFolder folder;
  for (int i = 0; i < 400; ++i) {
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies
    // when a literal is put before a temporary string.
    std::string name = std::string("f").append(std::to_string(i));
    if (i % 7 == 0) name += std::string(200, 'x');  // beyond 127 bytes
    if (i % 11 == 0) name += "\xC3\xA9\xFF";
    name += i % 5 == 0 ? ".exe" : ".txt";
    test::WriteFile(folder / name, "");
    if (i % 13 == 0) test::MakeFolder(folder / std::string("d").append(std::to_string(i)).append(".txt"));
  }
  // The order to keep: the file system's own.
  std::vector<FindEntry> listed;
  FindEntry entry;
  auto search = RealFileSystem().FindFirst(folder.path(), entry);
  ASSERT_TRUE(search);
  do {
    if (entry.name != "f3.txt") listed.push_back(entry);
  } while (search->Next(entry));

  CFolderWalk walk;
  ASSERT_TRUE(walk.Open(RealFileSystem(), folder.path(), {"f3.txt"}));
  int scanned = 0;
  for (const FindEntry& e : listed) scanned += CFolderWalk::IsScanned(e) ? 1 : 0;
  EXPECT_EQ(walk.CountScanned(), scanned);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(walk.done());
    EXPECT_EQ(walk.entry().name, listed[i].name);
    EXPECT_EQ(walk.entry().is_directory, listed[i].is_directory);
    if (i % 100 == 0) {
      std::vector<std::string> rest;
      for (std::size_t k = i; k < listed.size(); ++k)
        if (CFolderWalk::IsScanned(listed[k])) rest.push_back(listed[k].name);
      EXPECT_EQ(walk.RemainingScanned().Strings(), rest);
    }
    EXPECT_EQ(walk.Advance(), i + 1 < listed.size());
  }
  EXPECT_TRUE(walk.done());
}

// Named files keep the order and the spelling given; a file named again
// under another spelling, and one the caller leaves out, are not listed;
// the file-name rule looks at a path's last part only.
TEST(FolderWalk, NamedFilesAreListedOnceAsGiven) {
  test::TempFolder folder;
  test::MakeFolder(folder / "sub.exe");
  test::MakeFolder(folder / "d=1");
  for (const char* name : {"a.txt", "sub.exe/b.txt", "d=1/c.txt", "x.exe", "left-out.txt"})
    test::WriteFile(folder / name, "");
  const std::vector<std::string> names = {
      "a.txt", "./a.txt", folder / "a.txt", "sub.exe/b.txt", "sub.exe", "d=1/c.txt", "x.exe",
      std::string("../").append(SplitPath(folder.path()).name).append("/d=1/c.txt"),
      "left-out.txt", "missing.txt"};
  CFolderWalk walk;
  walk.OpenNamed(RealFileSystem(), folder.path(), names,
                 [&](const std::string& path) { return path == folder / "left-out.txt"; });
  std::vector<std::string> listed;
  std::vector<std::string> scanned;
  for (; !walk.done(); walk.Advance()) {
    listed.push_back(walk.entry().name);
    if (CFolderWalk::IsScanned(walk.entry())) scanned.push_back(walk.entry().name);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "sub.exe/b.txt", "sub.exe", "d=1/c.txt", "x.exe", "missing.txt"}));
  EXPECT_EQ(scanned, (std::vector<std::string>{"a.txt", "sub.exe/b.txt", "d=1/c.txt", "missing.txt"}));
  EXPECT_EQ(walk.folder(), folder.path());
}

}  // namespace
}  // namespace velnor
