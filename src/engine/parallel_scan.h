// SPDX-License-Identifier: MIT
#pragma once
// The scan of many files on several threads with the result of one: workers
// read and scan the files, each with its own page-aligned chunk buffer and
// its own scanner (carry and memo), and hand over what they find chunk by
// chunk; the calling thread receives the chunks in walk order, file by file
// and chunk by chunk, so whatever it does with them comes out as a scan on
// one thread would leave it. Each worker holds at most a few finished chunks
// until they are taken, so memory stays flat whatever the file sizes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/name_list.h"
#include "engine/clean_memo.h"
#include "platform/file_system.h"

namespace velnor {

// What one chunk of one file yielded. A chunk dense with candidates comes
// in several parts; all but the last carry no bytes.
struct CChunkResult {
  std::size_t file = 0;  // index into the names scanned
  bool opened = true;    // false: the file could not be opened, and nothing more comes for it
  bool last = false;     // the file's last chunk: the read that came back short
  std::size_t bytes = 0; // bytes read into the chunk
  int error = 0;         // on the last chunk: the errno of the read that failed, 0 at the end of the file
  // The candidates in order: their texts, each followed by a zero byte, and
  // their routes. Dropped candidates are left out, and so are repeats of a
  // stored text the same worker handed over before: offering a text to the
  // table again changes nothing.
  std::string texts;
  std::vector<CleanRoute> routes;
};

// The fixed memory all the workers of one scan may hold together (their
// buffers and memos), whatever the number of jobs asked for.
inline constexpr std::uint64_t kWorkerMemoryBudget = std::uint64_t{64} << 20;

// The workers worth starting: as many as asked, but never more than the
// processors the process may use (0: not bounded), than fit in budget at
// reserve bytes each, or than there are files to share; at least 1.
int WorkerCount(int jobs, int processors, std::uint64_t budget, std::uint64_t reserve, std::size_t files);

struct CParallelScanSettings {
  int jobs = 1;         // worker threads asked for, at least 1
  int max_length = 30;  // the longest address stored (the settings' nMaxLength)
  // What a worker may hold of finished chunks before it waits for them to be
  // taken: at most this many chunks, and at most about this many bytes of
  // candidates (one chunk is always allowed). Real data yields little per
  // chunk, so workers run far ahead; a file dense with candidates makes them
  // wait, and memory stays flat.
  std::size_t chunks_per_worker = 4096;
  std::size_t bytes_per_worker = std::size_t{2} << 20;
  // Bounds of the workers started (see ParallelScanWorkers).
  int processors = 0;  // the processors the process may use; 0: not bounded
  std::uint64_t memory_budget = kWorkerMemoryBudget;
};

// The fixed memory one worker of the plain scan holds: its chunk buffer and
// its memo.
std::uint64_t ParallelScanWorkerReserve();
// How many workers ScanFilesInParallel starts for `files` files.
int ParallelScanWorkers(const CParallelScanSettings& settings, std::size_t files);

// Scans the files `names` of the folder at full path `folder` (opened as
// JoinPath(folder, name), binary, through fs from several threads at once: fs
// must allow that, as the real file system does), and calls `take` on the
// calling thread for
// every chunk in walk order. Returns when every file has been taken; if
// `take` or a worker throws, the workers are stopped and the exception goes
// on.
void ScanFilesInParallel(IFileSystem& fs, const std::string& folder, const CNameList& names,
                         const CParallelScanSettings& settings, const std::function<void(CChunkResult&)>& take);

}  // namespace velnor
