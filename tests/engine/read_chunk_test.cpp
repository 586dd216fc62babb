// SPDX-License-Identifier: MIT
// The chunk reader's step: a file read chunk by chunk, one per tick, gives
// the addresses on the chunk borders, and the file is closed after the read
// that comes back short.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine_fixture.h"

namespace velnor {
namespace {

// On disk: the descriptors of the input files are what it is about.
class ReadChunkTest : public test::EngineTest {
 protected:
  ReadChunkTest() : EngineTest(test::FrameFiles::kOnDisk) {}
};

// The files this process holds open: a closed input file is no longer among
// them.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(ReadChunkTest, AFileReadInFullChunksFindsTheAddressesOnTheBorders) {
  CMainFrame& f = StartWith();
  // An address straddles the first border with its at sign before it, one
  // has its at sign first in the third chunk, and the file is exactly three
  // chunks long with an address running to its last byte.
  std::string bytes(3 * kChunkSize, ' ');
  const auto put = [&](std::size_t at, const std::string& text) { bytes.replace(at, text.size(), text); };
  put(kChunkSize - 12, "maryjane@example.de");
  put(2 * kChunkSize - 4, "anne@example.de");
  put(3 * kChunkSize - 14, "ann@example.de");
  const std::string path = start() / "big.txt";
  WriteFile(path, bytes);

  const std::size_t open_before = OpenDescriptors();
  std::strcpy(test::CFrameAccess::CurrentFile(f), path.c_str());
  f.OpenInputFile();
  EXPECT_EQ(OpenDescriptors(), open_before + 1);
  ASSERT_EQ(f.View().State(), STATE_READ_CHUNK);
  for (int tick = 1; tick <= 3; ++tick) {
    f.ReadChunk();
    EXPECT_EQ(f.View().State(), STATE_READ_CHUNK) << tick;
  }
  // The last address ran to the last byte: only the read that finds the end
  // of the file finishes it.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"MARYJANE@EXAMPLE.DE", "ANNE@EXAMPLE.DE"}));
  f.ReadChunk();
  EXPECT_EQ(f.View().State(), STATE_NEXT_FILE);
  EXPECT_EQ(f.View().Counters().m_nBytesRead, 3 * kChunkSize);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"MARYJANE@EXAMPLE.DE", "ANNE@EXAMPLE.DE", "ANN@EXAMPLE.DE"}));
  EXPECT_EQ(OpenDescriptors(), open_before);
}

TEST_F(ReadChunkTest, ShortFilesTakeOneTickAndAnEmptyOneIsClosedWithoutAScan) {
  CMainFrame& f = StartWith();
  WriteFile(start() / "empty", "");
  WriteFile(start() / "short", "write to ann@example.de");
  const std::size_t open_before = OpenDescriptors();
  for (const char* name : {"empty", "short"}) {
    std::strcpy(test::CFrameAccess::CurrentFile(f), (start() / name).c_str());
    f.OpenInputFile();
    f.ReadChunk();
    EXPECT_EQ(f.View().State(), STATE_NEXT_FILE) << name;
    EXPECT_EQ(OpenDescriptors(), open_before) << name;
  }
  EXPECT_EQ(Stored(), std::vector<std::string>{"ANN@EXAMPLE.DE"});
}

}  // namespace
}  // namespace velnor
