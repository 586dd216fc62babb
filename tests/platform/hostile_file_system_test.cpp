// SPDX-License-Identifier: MIT
// The real file system against what another process or a crash may put in
// its way: appenders at the same time, temporary files left behind, special
// files where a file is opened.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cerrno>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/named_temporaries.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Two appenders, each with its own open: every line arrives whole, however
// the lines of both interleave.
TEST(HostileFileSystem, AppendsOfTwoWritersNeverTearALine) {
  TempFolder dir;
  const std::string path = dir / "rejected.txt";
  const auto writer = [&path](char letter) {
    // More than one buffer's worth a write: the pieces must end at line ends.
    for (int round = 0; round < 5; ++round) {
      std::string lines;
      for (int i = 0; i < 2000; ++i) lines += std::string(20 + (i * 7) % 70, letter) + ",\n";
      auto file = RealFileSystem().Open(path, OpenMode::kAppendText);
      ASSERT_TRUE(file);
      ASSERT_TRUE(file->WriteText(lines));
      ASSERT_TRUE(file->Close());
    }
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  std::istringstream in(ReadFile(path));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    ASSERT_GE(line.size(), 3u);
    ASSERT_EQ(line.substr(line.size() - 2), ",\r") << count;
    ASSERT_EQ(line.find_first_not_of(line[0]), line.size() - 2) << "torn line " << count << ": " << line;
  }
  EXPECT_EQ(count, 2 * 5 * 2000);
}

TEST(HostileFileSystem, AnAppendFollowsNoLinkAndOnlyRegularFilesOpen) {
  TempFolder dir;
  WriteFile(dir / "target", "keep");
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(RealFileSystem().Open(dir / "link", OpenMode::kAppendText));
  EXPECT_EQ(ReadFile(dir / "target"), "keep");
  EXPECT_TRUE(RealFileSystem().Open(dir / "link", OpenMode::kReadBinary));  // input follows links

  // A FIFO with no writer would block a plain open for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  for (const OpenMode mode : {OpenMode::kReadBinary, OpenMode::kReadText, OpenMode::kAppendText,
                              OpenMode::kWriteText})
    EXPECT_FALSE(RealFileSystem().Open(dir / "fifo", mode));
  EXPECT_FALSE(RealFileSystem().Open("/dev/zero", OpenMode::kReadBinary));
  EXPECT_FALSE(RealFileSystem().Open(dir.path(), OpenMode::kReadBinary));
}

// While an atomic write is under way nothing new is to be seen in the
// folder, so a run killed then leaves nothing behind.
TEST(HostileFileSystem, AnAtomicWriteShowsNoNameUntilItIsComplete) {
  TempFolder dir;
  WriteFile(dir / "old", "old bytes");
  for (const bool replace : {true, false}) {
    auto file = replace ? RealFileSystem().OpenAtomic(dir / "old", false)
                        : RealFileSystem().OpenAtomicNew(dir / "new", false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->WriteText("new bytes"));
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"old"});
    ASSERT_TRUE(file->Close());
  }
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(ReadFile(dir / "old"), "new bytes");
  EXPECT_EQ(ReadFile(dir / "new"), "new bytes");
}

// Between the check of a report's path and its commit, anything may take
// the name. Only a regular file is replaced (a link to one is a link, and
// stays); whatever else came stays as it was, and nothing is left beside it.
TEST(HostileFileSystem, AWriteOverAFileNeverReplacesWhatIsNoRegularFile) {
  TempFolder elsewhere;
  WriteFile(elsewhere / "target", "keep");
  const struct {
    const char* name;
    std::function<int(const std::string&)> make;
    bool replaced;
  } rows[] = {
      {"regular file", [](const std::string& p) { WriteFile(p, "old"); return 0; }, true},
      {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666); }, false},
      {"device node", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, false},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0777); }, false},
      {"folder with a file in it",
       [](const std::string& p) {
         const int made = ::mkdir(p.c_str(), 0777);
         WriteFile(p + "/inside", "x");
         return made;
       },
       false},
      {"link to a file", [&](const std::string& p) { return ::symlink((elsewhere / "target").c_str(), p.c_str()); },
       false},
      {"dangling link", [](const std::string& p) { return ::symlink("nowhere", p.c_str()); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder dir;
    const std::string path = dir / "report.csv";
    auto file = RealFileSystem().OpenAtomicOverFile(path, false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->WriteText("new"));
    if (row.make(path) != 0) {
      std::printf("[ SKIPPED  ] %s: cannot be made here\n", row.name);
      continue;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    EXPECT_EQ(file->Close(), row.replaced);
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"report.csv"});
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    if (row.replaced) {
      EXPECT_EQ(ReadFile(path), "new");
      continue;
    }
    EXPECT_EQ(file->Error(), EEXIST);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  EXPECT_EQ(ReadFile(elsewhere / "target"), "keep");
}

// Where no unnamed file can be had, the temporary carries a name while it is
// written: it goes at the commit, at a drop, and when the new file's name was
// taken meanwhile.
TEST(HostileFileSystem, TheNamedTemporaryGoesWhateverTheSaveEndsIn) {
  test::NamedTemporariesOnly named_only;
  TempFolder dir;
  WriteFile(dir / "old", "old bytes");
  {
    auto dropped = RealFileSystem().OpenAtomic(dir / "old", false);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->WriteText("new bytes"));
    EXPECT_EQ(ListFolder(dir.path()).size(), 2u);  // the fallback's name is there
  }
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"old"});
  EXPECT_EQ(ReadFile(dir / "old"), "old bytes");

  auto replacing = RealFileSystem().OpenAtomic(dir / "old", false);
  ASSERT_TRUE(replacing);
  ASSERT_TRUE(replacing->WriteText("new bytes"));
  ASSERT_TRUE(replacing->Close());
  EXPECT_EQ(ReadFile(dir / "old"), "new bytes");

  auto late = RealFileSystem().OpenAtomicNew(dir / "taken", false);
  ASSERT_TRUE(late);
  ASSERT_TRUE(late->WriteText("late bytes"));
  WriteFile(dir / "taken", "someone else's");
  EXPECT_FALSE(late->Close());
  EXPECT_EQ(late->Error(), EEXIST);
  EXPECT_EQ(ReadFile(dir / "taken"), "someone else's");
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"old", "taken"}));
}

TEST(HostileFileSystem, TemporaryFilesOlderThanADayAreSwept) {
  TempFolder dir;
  WriteFile(dir / ".velnor%AbC123", "left by a killed run");
  WriteFile(dir / ".velnor%young1", "another run's work in progress");
  WriteFile(dir / ".velnor%toolongname", "not ours");
  WriteFile(dir / "list", "a list");
  const timeval old_times[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
  for (const char* name : {".velnor%AbC123", ".velnor%toolongname", "list"})
    ASSERT_EQ(::utimes((dir / name).c_str(), old_times), 0);
  RealFileSystem().RemoveStaleTemporaryFiles(dir.path());
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{".velnor%toolongname", ".velnor%young1", "list"}));
}

}  // namespace
}  // namespace velnor
