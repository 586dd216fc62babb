// SPDX-License-Identifier: MIT
// Start-up takes the two tables and the chunk buffer without touching them:
// their pages stay the system's zero pages until something is written, and
// a scan backs only as many slots as it fills.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/frame_fixture.h"

namespace velnor {
namespace {

// Pages of [block, block + bytes) that are backed by memory.
std::size_t ResidentPages(const void* block, std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t pages = (bytes + page - 1) / page;
  std::vector<unsigned char> resident(pages);
  EXPECT_EQ(::mincore(const_cast<void*>(block), bytes, resident.data()), 0);
  std::size_t n = 0;
  for (unsigned char r : resident) n += r & 1;
  return n;
}

using StartUpMemoryTest = test::FrameTest;

TEST_F(StartUpMemoryTest, TablesAndChunkAreUntouchedUntilAScanWritesThem) {
  MakeFolder(start() / "scan");
  WriteFile(start() / "scan/a.txt", "ann@example.de bob@example.org");
  CMainFrame& f = Start();
  ASSERT_TRUE(f.View().StartedUp());
  COptionsRecord changed = f.View().Settings();
  std::snprintf(changed.szScanFolder, sizeof(changed.szScanFolder), "%s", (start() / "scan").c_str());
  ASSERT_TRUE(f.ApplyOptions(changed));
  ASSERT_TRUE(TickUntilState(STATE_READY));  // the preparation clears both tables
  EXPECT_EQ(ResidentPages(test::CFrameAccess::Addresses(f).get(), sizeof(CAddressTable)), 0u);
  EXPECT_EQ(ResidentPages(test::CFrameAccess::Excludes(f).get(), sizeof(CAddressTable)), 0u);
  EXPECT_EQ(ResidentPages(test::CFrameAccess::Chunk(f), kChunkSize), 0u);

  f.OnCreateNewList();
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  EXPECT_EQ(f.View().Counters().m_nUnique, 2);
  // Two slots live in the table's first page; the exclude table is untouched.
  EXPECT_EQ(ResidentPages(test::CFrameAccess::Addresses(f).get(), sizeof(CAddressTable)), 1u);
  EXPECT_EQ(ResidentPages(test::CFrameAccess::Excludes(f).get(), sizeof(CAddressTable)), 0u);
}

}  // namespace
}  // namespace velnor
