// SPDX-License-Identifier: MIT
// The record of the files a command wrote, which the --json summaries name:
// only what was really left written counts.

#include "cli/write_recorder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/memory_file_system.h"

namespace velnor::test {
namespace {

TEST(WriteRecorder, KeepsWhatWasLeftWritten) {
  MemoryFileSystem memory;
  memory.AddFolder("/out");
  memory.AddFile("/out/read", "a@b.example\n");
  memory.AddFile("/out/old", "x");
  memory.AddFile("/out/doomed", "x");
  cli::CWriteRecorder fs(memory);

  // Reading, in text mode too, writes nothing.
  char line[80];
  auto read = fs.Open("/out/read", OpenMode::kReadText);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->ReadLine(line, 79));
  EXPECT_TRUE(read->Close());
  ASSERT_TRUE(fs.Open("/out/read", OpenMode::kReadBinary));

  // An append counts once a write arrived; an atomic file once in place.
  auto append = fs.Open("/out/rejected.txt", OpenMode::kAppendText);
  ASSERT_TRUE(append);
  EXPECT_TRUE(append->WriteText("x,\n"));
  EXPECT_TRUE(append->Close());
  auto list = fs.OpenAtomicNew("/out/List", true);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->WriteText("a@b.example"));
  EXPECT_TRUE(list->Close());
  // Dropped before it was put in place: nothing.
  auto dropped = fs.OpenAtomic("/out/dropped", true);
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(dropped->WriteText("a"));
  dropped.reset();
  // A close that fails leaves the old file: nothing.
  memory.Fail(FsOp::kClose, "/out/old");
  auto failed = fs.OpenAtomic("/out/old", true);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->WriteText("b"));
  EXPECT_FALSE(failed->Close());
  // Renamed into place, and written then deleted.
  EXPECT_TRUE(fs.RenameFile("/out/doomed", "/out/renamed"));
  auto handoff = fs.Open("/named", OpenMode::kWriteBinary);
  ASSERT_TRUE(handoff);
  EXPECT_TRUE(handoff->Close());
  EXPECT_TRUE(fs.DeleteFile("/named"));

  EXPECT_EQ(fs.written(), (std::set<std::string>{"/out/List", "/out/rejected.txt", "/out/renamed"}));
}

}  // namespace
}  // namespace velnor::test
