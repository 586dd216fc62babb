// SPDX-License-Identifier: MIT
#pragma once
// The deep scan of many files on several threads with the result of one:
// workers decode the files and scan every stream, each with its own scanner,
// and hand over what they find in batches; the calling thread receives the
// batches in walk order, file by file, so whatever it does with them comes
// out as the scan on one thread leaves it. Only a few files are worked on
// ahead of the one being taken, and each holds a few batches at most, so
// memory stays flat whatever the files hold.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/name_list.h"
#include "decode/decode.h"
#include "deep/decoder_module.h"
#include "engine/clean_memo.h"
#include "engine/parallel_scan.h"
#include "platform/file_system.h"

namespace velnor {

// What a part of one file yielded.
struct CDeepBatch {
  std::size_t file = 0;  // index into the names scanned
  bool opened = true;    // false: the file could not be opened; nothing more comes for it
  bool last = false;     // the file's last batch
  int read_error = 0;    // on the last batch: the errno of a read of the file that failed, else 0
  // The streams this batch's candidates came from, named as the report
  // names them (the file, "!" and the member's route), each once, in order;
  // stream_of indexes them. A stream that yields nothing is named nowhere.
  std::vector<std::string> streams;
  // Every candidate not dropped, in order: texts each followed by a zero
  // byte, routes, the stream each came from and where in it it began.
  std::string texts;
  std::vector<CleanRoute> routes;
  std::vector<std::uint32_t> stream_of;
  std::vector<std::uint64_t> offsets;
  // What could not be read, one line each ("file!member: text").
  std::vector<std::string> problems;
  std::uint64_t bytes = 0;  // stream bytes scanned for this batch
};

struct CDeepScanSettings {
  int jobs = 1;  // workers asked for
  int max_length = 30;
  decode::CDecodeOptions decode;
  // The decoders' module, loaded by the first file that needs it. Without
  // it, or with both decoding switches off, every file is one stream of its
  // raw bytes.
  const CDecoderModule* decoders = nullptr;
  std::size_t batch_candidates = 4096;
  // Memory that grows with decoding (see decode::IMemoryBudget). Each
  // worker may hold memory_free of it without asking; beyond that, the
  // workers of the kPoolFiles files after the one being taken share
  // memory_pool, and the worker of the file being taken is never kept
  // waiting, so the scan always goes on. Beyond the fixed buffers, decoding
  // then holds at most workers x memory_free + memory_pool + one file's
  // bounds, whatever the files.
  std::uint64_t memory_free = 1u << 20;
  std::uint64_t memory_pool = 16u << 20;
  static constexpr std::size_t kPoolFiles = 2;
  // Bounds of the workers started, whatever the jobs asked for (see
  // DeepScanWorkers): the processors the process may use (0: not bounded),
  // and what the workers' reserves may come to together.
  int processors = 0;
  std::uint64_t memory_budget = kWorkerMemoryBudget;
  // Whether every meeting of a stored address is handed over (a report
  // counts them); otherwise a repeat the worker's memo knows is left out,
  // since offering a text to the table again changes nothing.
  bool every_meeting = true;
};

// What one worker holds whatever it decodes, near enough: its memo, its
// two piece buffers (raw streams and decoded ones), its free share of the
// decoding memory and the batches of the files it may be ahead by.
std::uint64_t DeepScanWorkerReserve(const CDeepScanSettings& settings);
// How many workers a deep scan of `files` files starts: the one place that
// bounds them, by the jobs asked for, the processors, the memory budget at
// a worker's reserve each, and the files (unless documents are decoded:
// then a worker with no file of its own helps with the pages of another's).
int DeepScanWorkers(const CDeepScanSettings& settings, std::size_t files);

// The same, taken a batch at a time: the work context's steps take what is
// ready within a tick, so that one large file never holds up the window.
// Dropping the run stops its workers once their current files end.
class CDeepScanRun {
 public:
  CDeepScanRun(IFileSystem& fs, std::string folder, CNameList names, CDeepScanSettings settings);
  ~CDeepScanRun();
  CDeepScanRun(const CDeepScanRun&) = delete;
  CDeepScanRun& operator=(const CDeepScanRun&) = delete;
  // The next batch in walk order, if one is ready by deadline.
  bool Next(CDeepBatch& batch, std::chrono::steady_clock::time_point deadline);
  // Every file's last batch has been taken.
  bool done() const;

 private:
  struct CState;
  std::unique_ptr<CState> state_;
};

// Decodes and scans the files `names` (paths relative to the folder at full
// path `folder`), calling `take` on the calling thread for every batch in
// walk order. If `take` throws, the workers stop and the exception goes on.
void DecodeFilesInParallel(IFileSystem& fs, const std::string& folder, const CNameList& names,
                           const CDeepScanSettings& settings, const std::function<void(CDeepBatch&)>& take);

}  // namespace velnor
