// SPDX-License-Identifier: MIT
// The parallel scan component: whatever the number of workers and however
// few chunks each may hold, the chunks arrive in walk order, and applying
// them gives what one scanner over the files in turn gives.

#include "engine/parallel_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/scanner.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace velnor {
namespace {

// A table in miniature: stored texts once each, in the order offered, and
// the reject lines of each route.
struct Applied {
  std::vector<std::string> stored;
  std::set<std::string> seen;
  std::string rejects[3];
  std::vector<std::string> unopened;
  std::size_t bytes = 0;

  void Offer(CleanRoute route, const std::string& text) {
    switch (route) {
      case CleanRoute::kDrop: break;
      case CleanRoute::kRejected: rejects[0] += text + ",\n"; break;
      case CleanRoute::kTooShort: rejects[1] += text + ",\n"; break;
      case CleanRoute::kTooLong: rejects[2] += text + ",\n"; break;
      case CleanRoute::kStore:
        if (seen.insert(text).second) stored.push_back(text);
        break;
    }
  }
  bool operator==(const Applied& o) const {
    return stored == o.stored && rejects[0] == o.rejects[0] && rejects[1] == o.rejects[1] &&
           rejects[2] == o.rejects[2] && unopened == o.unopened && bytes == o.bytes;
  }
};

class ParallelScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(11);
    const auto text = [&](std::size_t size) {
      std::string s;
      while (s.size() < size) {
        const unsigned kind = rng() % 16;
        // Appended piece by piece: GCC 12's -Wrestrict misreads "text" + string.
        if (kind == 0) s.append(" user").append(std::to_string(rng() % 300)).append("@host").append(std::to_string(rng() % 7)).append(".example.org ");
        else if (kind == 1) s.append(" x").append(std::to_string(rng() % 50)).append("@ab.de ");
        else if (kind == 2) s.append(" list-subscribe").append(std::to_string(rng() % 40)).append("@lists.example.org ");
        else if (kind < 8) s += static_cast<char>(rng() % 256);
        else s += static_cast<char>('a' + rng() % 26);
      }
      s.resize(size);
      return s;
    };
    // Small files, an empty one, one that cannot be opened, and files of
    // one and two whole chunks and a little more, with addresses across
    // the chunk borders.
    for (int i = 0; i < 30; ++i) Add(std::string("f").append(std::to_string(i)).append(".txt"), text(100 + rng() % 5000));
    Add("empty.txt", "");
    names_.push_back("gone.txt");  // listed, and gone by the time it is opened
    for (std::size_t size : {1'000'000u, 2'000'000u, 2'000'100u}) {
      std::string big = text(size);
      big.replace(999'990, 20, " maryjane@example.de");
      if (size > 2'000'000) big.replace(1'999'995, 18, " anne@example.org ");
      Add(std::string("big").append(std::to_string(size)).append(".txt"), big);
    }
    for (int i = 30; i < 40; ++i) Add(std::string("f").append(std::to_string(i)).append(".txt"), text(rng() % 3000));
    // So dense with candidates that a chunk is handed over in parts.
    std::string dense;
    while (dense.size() < 1'500'000) {
      dense += ' ';
      for (int k = 0; k < 2; ++k) dense += static_cast<char>('a' + rng() % 26);
      dense += "@";
      for (int k = 0; k < 2; ++k) dense += static_cast<char>('a' + rng() % 26);
      dense += (rng() % 2 == 0) ? ".de" : ".example.org";
    }
    Add("dense.txt", dense);
  }

  void Add(const std::string& name, const std::string& bytes) {
    fs_.AddFile(JoinPath(kFolder, name), bytes);
    names_.push_back(name);
  }

  // One scanner over the files in turn.
  Applied OneScanner() {
    Applied out;
    struct Sink final : ICandidateSink {
      Applied* out;
      void Take(const CCandidate& c) override { out->Offer(c.route, c.text); }
    } sink;
    sink.out = &out;
    CScanner scanner;
    std::vector<unsigned char> buffer(kChunkSize);
    for (const std::string& name : names_) {
      auto file = fs_.Open(JoinPath(kFolder, name), OpenMode::kReadBinary);
      if (!file) {
        out.unopened.push_back(name);
        continue;
      }
      std::size_t n;
      do {
        n = file->Read(buffer.data(), kChunkSize);
        out.bytes += n;
        scanner.Feed(buffer.data(), n, sink);
      } while (n == static_cast<std::size_t>(kChunkSize));
      scanner.Finish(sink);
    }
    return out;
  }

  Applied Parallel(int jobs, std::size_t chunks_per_worker, std::size_t bytes_per_worker) {
    Applied out;
    std::size_t expected_file = 0;
    std::size_t chunks = 0;
    bool file_open = false;
    CParallelScanSettings settings;
    settings.jobs = jobs;
    settings.chunks_per_worker = chunks_per_worker;
    settings.bytes_per_worker = bytes_per_worker;
    ScanFilesInParallel(fs_, kFolder, names_, settings, [&](CChunkResult& chunk) {
      // Walk order: file by file, each one's chunks until its last.
      EXPECT_EQ(chunk.file, expected_file);
      ++chunks;
      if (!chunk.opened) out.unopened.push_back(names_[chunk.file]);
      file_open = !chunk.last;
      if (chunk.last) ++expected_file;
      const char* text = chunk.texts.data();
      for (CleanRoute route : chunk.routes) {
        out.Offer(route, text);
        text += std::strlen(text) + 1;
      }
      EXPECT_EQ(text, chunk.texts.data() + chunk.texts.size());
      out.bytes += chunk.bytes;
    });
    EXPECT_EQ(expected_file, names_.size());
    EXPECT_FALSE(file_open);
    // Files, their whole chunks, and the parts of the dense file's chunks.
    EXPECT_GT(chunks, names_.size() + 3 + 2 * 4);
    return out;
  }

  static constexpr const char* kFolder = "/scan";
  test::MemoryFileSystem fs_;
  std::vector<std::string> names_;
};

TEST_F(ParallelScanTest, AnyNumberOfWorkersGivesWhatOneScannerGives) {
  const Applied expected = OneScanner();
  ASSERT_EQ(expected.unopened, std::vector<std::string>{"gone.txt"});
  ASSERT_GT(expected.stored.size(), 100u);
  EXPECT_NE(std::find(expected.stored.begin(), expected.stored.end(), "MARYJANE@EXAMPLE.DE"), expected.stored.end());
  EXPECT_NE(std::find(expected.stored.begin(), expected.stored.end(), "ANNE@EXAMPLE.ORG"), expected.stored.end());
  for (int jobs : {1, 3, 8}) {
    // Workers that may hold one chunk, two, or as much as the defaults let
    // them; and a byte limit that every chunk exceeds.
    const CParallelScanSettings defaults;
    for (auto [chunks, bytes] : {std::pair<std::size_t, std::size_t>{1, defaults.bytes_per_worker},
                                 {2, defaults.bytes_per_worker},
                                 {defaults.chunks_per_worker, defaults.bytes_per_worker},
                                 {defaults.chunks_per_worker, 1}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", chunks " + std::to_string(chunks) + ", bytes " +
                   std::to_string(bytes));
      EXPECT_TRUE(Parallel(jobs, chunks, bytes) == expected);
    }
  }
}

TEST_F(ParallelScanTest, AFailureWhileTakingStopsTheWorkers) {
  int taken = 0;
  EXPECT_THROW(ScanFilesInParallel(fs_, kFolder, names_, CParallelScanSettings{4, 30, 1, 1},
                                   [&](CChunkResult&) {
                                     if (++taken == 3) throw std::runtime_error("disk full");
                                   }),
               std::runtime_error);
  EXPECT_EQ(taken, 3);
}

TEST_F(ParallelScanTest, AWorkerThatFailsEndsTheScanWithItsFailure) {
  test::FaultyFileSystem fs(fs_);
  fs.fail = [](const std::string& op, const std::string& path) {
    if (op == "Open" && path.ends_with(JoinPath("", "f33.txt"))) throw std::bad_alloc();
    return false;
  };
  std::size_t taken = 0;
  EXPECT_THROW(ScanFilesInParallel(fs, kFolder, names_, CParallelScanSettings{4, 30, 2, 1},
                                   [&](CChunkResult& chunk) { taken = chunk.file; }),
               std::bad_alloc);
  EXPECT_LT(taken, names_.size() - 1);
}

TEST_F(ParallelScanTest, NoFilesNoChunks) {
  int taken = 0;
  ScanFilesInParallel(fs_, kFolder, {}, CParallelScanSettings{4, 30, 2, 1},
                      [&](CChunkResult&) { ++taken; });
  EXPECT_EQ(taken, 0);
}

// The workers started: the jobs asked for, bounded by the processors, the
// memory budget at a worker's reserve and the files, never none.
TEST(WorkerCount, TheLowestBoundWins) {
  constexpr std::uint64_t kMb = std::uint64_t{1} << 20;
  const struct {
    const char* name;
    int jobs, processors;
    std::uint64_t budget, reserve;
    std::size_t files;
    int workers;
  } cases[] = {
      {"as asked", 4, 0, 64 * kMb, 2 * kMb, 100, 4},
      {"processors", 1024, 2, 64 * kMb, 2 * kMb, 3000, 2},
      {"memory", 1024, 0, 64 * kMb, 5 * kMb, 3000, 12},
      {"memory before processors", 1024, 64, 64 * kMb, 2 * kMb, 3000, 32},
      {"files", 16, 16, 64 * kMb, 2 * kMb, 3, 3},
      {"a reserve beyond the budget", 8, 8, 1 * kMb, 2 * kMb, 10, 1},
      {"no files", 8, 8, 64 * kMb, 2 * kMb, 0, 1},
      {"no jobs", 0, 8, 64 * kMb, 2 * kMb, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkerCount(c.jobs, c.processors, c.budget, c.reserve, c.files), c.workers);
  }
  CParallelScanSettings settings;
  settings.jobs = 1024;
  EXPECT_EQ(ParallelScanWorkers(settings, 3000),
            static_cast<int>(kWorkerMemoryBudget / ParallelScanWorkerReserve()));
}

}  // namespace
}  // namespace velnor
