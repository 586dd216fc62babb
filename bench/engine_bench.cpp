// SPDX-License-Identifier: MIT
// The extraction engine's speed: the scanner component on data already in
// memory, a whole scan of a folder from the page cache (the frame's steps,
// and the parallel scan component on 1 to 8 workers) against the floor of
// reading the same files and counting at signs, and filling and sorting the
// table.
//
// Corpus: the copyright files of /usr/share/doc (real text with its own
// addresses) with more addresses mixed in, and 20% random binary.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "engine/folder_walk.h"
#include "engine/parallel_scan.h"
#include "engine/scanner.h"
#include "platform/headless/headless_desktop.h"
#include "support/frame_access.h"

namespace {

using velnor::CMainFrame;
using velnor::kChunkSize;
namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// About `bytes` of corpus: 80% text with addresses, 20% random bytes, in
// blocks of 64 KB.
const std::string& Corpus() {
  static const std::string corpus = [] {
    constexpr std::size_t kBytes = 32u << 20;
    constexpr std::size_t kBlock = 64u << 10;
    std::string text;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/share/doc", ec)) {
      const fs::path copyright = entry.path() / "copyright";
      if (fs::is_regular_file(copyright, ec)) text += ReadWhole(copyright);
      if (text.size() > kBytes) break;
    }
    for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses", ec))
      if (fs::is_regular_file(entry.path(), ec)) text += ReadWhole(entry.path());
    std::mt19937 rng(1);
    // One more address about every 4 KB, from a pool of 5,000.
    std::string mixed;
    for (std::size_t at = 0; at < text.size(); at += 4096) {
      mixed.append(text, at, 4096);
      mixed += " user" + std::to_string(rng() % 5000) + "@mail" + std::to_string(rng() % 50) + ".example.org ";
    }
    std::string out;
    std::size_t from = 0;
    while (out.size() < kBytes) {
      for (int i = 0; i < 4; ++i) {
        if (from + kBlock > mixed.size()) from = 0;
        out.append(mixed, from, kBlock);
        from += kBlock;
      }
      for (std::size_t i = 0; i < kBlock; ++i) out += static_cast<char>(rng());
    }
    return out;
  }();
  return corpus;
}

// A started frame on the headless desktop, in a temporary folder of its own.
struct BenchFrame {
  BenchFrame() {
    char name[] = "/tmp/velnor-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    folder = name;
    if (chdir(name) != 0) std::abort();
    setenv("HOME", name, 1);
    frame = std::make_unique<CMainFrame>(desktop, velnor::RealFileSystem(), velnor::kTitleString);
    desktop.Tick();  // the first scan preparation
  }
  ~BenchFrame() {
    frame.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void SetFolders(const std::string& scan) {
    velnor::COptionsRecord o = frame->View().Settings();
    std::snprintf(o.szScanFolder, sizeof(o.szScanFolder), "%s", scan.c_str());
    if (!frame->ApplyOptions(o)) std::abort();
  }
  velnor::HeadlessDesktop desktop;
  std::unique_ptr<CMainFrame> frame;
  std::string folder;
};

// The scanner component alone, on the corpus in memory: each 1 MB is one
// input, scanned where it lies; the sink counts the routes.
void BM_EngineInMemory(benchmark::State& state) {
  const std::string& corpus = Corpus();
  struct Counter final : velnor::ICandidateSink {
    void Take(const velnor::CCandidate& c) override { ++routes[static_cast<int>(c.route)]; }
    std::int64_t routes[5]{};
  } sink;
  velnor::CScanner scanner(30);
  const auto* bytes = reinterpret_cast<const unsigned char*>(corpus.data());
  for (auto _ : state) {
    for (std::size_t at = 0; at + kChunkSize <= corpus.size(); at += kChunkSize) {
      scanner.Feed(bytes + at, kChunkSize, sink);
      scanner.Finish(sink);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(corpus.size() / kChunkSize * kChunkSize));
  state.counters["stored"] = static_cast<double>(sink.routes[static_cast<int>(velnor::CleanRoute::kStore)]) /
                             static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineInMemory)->Unit(benchmark::kMillisecond);

// A folder of files cut from the corpus: `small` files of 1 to 16 KB and
// `large` files of 2.5 MB.
struct ScanFolder {
  ScanFolder(int small, int large) {
    char name[] = "/tmp/velnor-scan-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    path = name;
    const std::string& corpus = Corpus();
    std::mt19937 rng(2);
    std::size_t at = 0;
    const auto write = [&](const std::string& file, std::size_t size) {
      if (at + size > corpus.size()) at = 0;
      std::ofstream(path + "/" + file, std::ios::binary).write(corpus.data() + at, static_cast<std::streamsize>(size));
      at += size;
      bytes += size;
    };
    for (int i = 0; i < small; ++i) write("msg" + std::to_string(i) + ".txt", 1024 + rng() % (15 * 1024));
    for (int i = 0; i < large; ++i) write("archive" + std::to_string(i) + ".mbx", 5 * kChunkSize / 2);
  }
  ~ScanFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
  std::size_t bytes = 0;
};

// The scan's own steps back to back, as the work cycle runs them, without
// the window's repaint and button refresh of every tick.
void RunScanSteps(CMainFrame& f) {
  velnor::test::CFrameAccess::RequestState(f, velnor::STATE_PREPARE);
  f.PrepareScan();
  f.OnCreateNewList();
  while (f.View().State() != velnor::STATE_SAVE_LIST) {
    switch (f.View().State()) {
      case velnor::STATE_NEXT_FILE: f.NextFile(); break;
      case velnor::STATE_OPEN_FILE: f.OpenInputFile(); break;
      case velnor::STATE_READ_CHUNK: f.ReadChunk(); break;
      default: std::abort();
    }
  }
}

void WholeScan(benchmark::State& state, int small, int large, bool ticks) {
  ScanFolder folder(small, large);
  BenchFrame bench;
  bench.SetFolders(folder.path);
  CMainFrame& f = *bench.frame;
  const std::string lists = bench.folder + "/Lists";
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* name : {"rejected.txt", "too_shrt.txt", "too_long.txt"}) std::remove((lists + "/" + name).c_str());
    state.ResumeTiming();
    if (ticks) {
      velnor::test::CFrameAccess::RequestState(f, velnor::STATE_PREPARE);  // a new scan: prepare, then walk
      bench.desktop.RunUntil([&] { return f.View().State() == velnor::STATE_READY; });
      f.OnCreateNewList();
      bench.desktop.RunUntil([&] { return f.View().State() == velnor::STATE_SAVE_LIST; });
    } else {
      RunScanSteps(f);
    }
  }
  if (f.View().Counters().m_nFilesProcessed != small + large) state.SkipWithError("the walk missed files");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
  state.counters["files"] = f.View().Counters().m_nFilesProcessed;
  state.counters["unique"] = f.View().Counters().m_nUnique;
}

// The parallel scan component over the folder's files, on `jobs` workers,
// the chunks taken in walk order by this thread.
void ParallelScan(benchmark::State& state, int small, int large) {
  ScanFolder folder(small, large);
  const int jobs = static_cast<int>(state.range(0));
  velnor::CFolderWalk walk;
  if (!walk.Open(velnor::RealFileSystem(), folder.path)) std::abort();
  const velnor::CNameList names = walk.RemainingScanned();
  std::size_t candidates = 0;
  velnor::CParallelScanSettings settings;
  settings.jobs = jobs;
  for (auto _ : state) {
    velnor::ScanFilesInParallel(velnor::RealFileSystem(), folder.path, names, settings,
                                [&](velnor::CChunkResult& chunk) { candidates += chunk.routes.size(); });
  }
  benchmark::DoNotOptimize(candidates);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
void BM_ParallelScan_Mixed(benchmark::State& state) { ParallelScan(state, 2000, 8); }
void BM_ParallelScan_SmallFiles(benchmark::State& state) { ParallelScan(state, 20000, 0); }
BENCHMARK(BM_ParallelScan_Mixed)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelScan_SmallFiles)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: list the folder, read every file in 1 MB chunks into a
// page-aligned buffer and count its at signs.
void ReadFloor(benchmark::State& state, int small, int large) {
  ScanFolder folder(small, large);
  void* buffer = std::aligned_alloc(4096, kChunkSize);
  std::size_t at_signs = 0;
  for (auto _ : state) {
    DIR* dir = opendir(folder.path.c_str());
    while (const dirent* d = readdir(dir)) {
      if (d->d_type != DT_REG) continue;
      const int fd = openat(dirfd(dir), d->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ssize_t got;
      while ((got = read(fd, buffer, kChunkSize)) > 0) {
        const char* p = static_cast<const char*>(buffer);
        const char* end = p + got;
        while ((p = static_cast<const char*>(std::memchr(p, '@', static_cast<std::size_t>(end - p)))) != nullptr) {
          ++at_signs;
          ++p;
        }
      }
      close(fd);
    }
    closedir(dir);
  }
  benchmark::DoNotOptimize(at_signs);
  std::free(buffer);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}

// Mixed: 2,000 files of 1 to 16 KB and 8 of 2.5 MB. Small: 20,000 files of
// 1 to 16 KB. Steps: the scan's steps alone; Ticks: through the headless
// desktop's timer, with a repaint of the status area on every tick.
void BM_ScanSteps_Mixed(benchmark::State& state) { WholeScan(state, 2000, 8, false); }
void BM_ScanTicks_Mixed(benchmark::State& state) { WholeScan(state, 2000, 8, true); }
void BM_ReadFloor_Mixed(benchmark::State& state) { ReadFloor(state, 2000, 8); }
void BM_ScanSteps_SmallFiles(benchmark::State& state) { WholeScan(state, 20000, 0, false); }
void BM_ScanTicks_SmallFiles(benchmark::State& state) { WholeScan(state, 20000, 0, true); }
void BM_ReadFloor_SmallFiles(benchmark::State& state) { ReadFloor(state, 20000, 0); }
BENCHMARK(BM_ScanSteps_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanTicks_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSteps_SmallFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanTicks_SmallFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor_SmallFiles)->Unit(benchmark::kMillisecond);

void BM_AddUniqueAndSort100k(benchmark::State& state) {
  BenchFrame bench;
  CMainFrame& f = *bench.frame;
  std::vector<std::string> addresses;
  std::mt19937 rng(3);
  for (int i = 0; i < velnor::kTableSlots; ++i)
    addresses.push_back("USER" + std::to_string(rng()) + "X" + std::to_string(i) + "@HOST" +
                        std::to_string(rng() % 1000) + ".EXAMPLE.ORG");
  for (auto _ : state) {
    state.PauseTiming();
    velnor::test::CFrameAccess::ClearAddressTable(f);
    velnor::test::CFrameAccess::Counts(f).m_nUnique = 0;
    state.ResumeTiming();
    for (const auto& a : addresses) velnor::test::CFrameAccess::AddUnique(f, a);
    velnor::test::CFrameAccess::Addresses(f).Sort(f.View().Counters().m_nUnique, true);
  }
  if (f.View().Counters().m_nUnique != velnor::kTableSlots) state.SkipWithError("not all stored");
}
BENCHMARK(BM_AddUniqueAndSort100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
