// SPDX-License-Identifier: MIT
#include "engine/parallel_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "engine/engine.h"
#include "engine/scanner.h"
#include "platform/zero_pages.h"

namespace velnor {
namespace {

// A worker's memo: a quarter of the one-thread scanner's, since there are
// many of them and each sees only part of the folder.
constexpr std::size_t kWorkerMemoEntries = CCleanMemo::kEntries / 4;

// A chunk dense with candidates is handed over in parts of about this many
// bytes of text, so that what a worker builds stays small too.
constexpr std::size_t kPartBytes = std::size_t{64} << 10;

// Collects a chunk's candidates into its result, handing over a part of it
// whenever it has grown large.
class CResultSink final : public ICandidateSink {
 public:
  explicit CResultSink(std::function<bool(CChunkResult&&)> hand_over) : hand_over_(std::move(hand_over)) {}

  // A new chunk of file i.
  void Begin(std::size_t file) {
    result_ = CChunkResult{};
    result_.file = file;
  }
  CChunkResult& result() { return result_; }
  // The scan is being stopped: a part could not be handed over.
  bool stopped() const { return stopped_; }

  void Take(const CCandidate& c) override {
    if (c.route == CleanRoute::kDrop || stopped_) return;
    if (c.route == CleanRoute::kStore && c.repeated) return;
    result_.texts.append(c.text, c.length);
    result_.texts.push_back('\0');
    result_.routes.push_back(c.route);
    if (result_.texts.size() >= kPartBytes) {
      const std::size_t file = result_.file;
      stopped_ = !hand_over_(std::move(result_));
      Begin(file);
    }
  }

 private:
  std::function<bool(CChunkResult&&)> hand_over_;
  CChunkResult result_;
  bool stopped_ = false;
};

class CParallelScan {
 public:
  CParallelScan(IFileSystem& fs, const std::string& folder, const CNameList& names,
                const CParallelScanSettings& settings)
      : fs_(fs),
        folder_(folder),
        names_(names),
        settings_(settings),
        owner_(names.size(), -1),
        workers_(static_cast<std::size_t>(ParallelScanWorkers(settings, names.size()))) {}

  ~CParallelScan() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    for (auto& w : workers_) w.space.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Run(const std::function<void(CChunkResult&)>& take) {
    // Nothing to scan starts no thread at all.
    const int jobs = static_cast<int>(std::min(workers_.size(), names_.size()));
    for (int w = 0; w < jobs; ++w) threads_.emplace_back([this, w] { WorkOrFail(w); });
    for (std::size_t head = 0; head < names_.size(); ++head) {
      for (;;) {
        CChunkResult result;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          // Only a chunk of this file wakes this thread.
          waiting_for_ = head;
          ready_.wait(lock, [&] { return failure_ || (owner_[head] >= 0 && !workers_[Owner(head)].queue.empty()); });
          if (failure_) std::rethrow_exception(failure_);
          Worker& w = workers_[Owner(head)];
          result = std::move(w.queue.front());
          w.queue.pop_front();
          w.held -= Weight(result);
          w.space.notify_one();
        }
        take(result);
        if (result.last) break;
      }
    }
  }

 private:
  struct Worker {
    std::deque<CChunkResult> queue;  // finished chunks, of files in walk order
    std::size_t held = 0;            // their Weight
    std::condition_variable space;
  };

  // The memory a finished chunk holds, near enough.
  static std::size_t Weight(const CChunkResult& r) {
    return sizeof(CChunkResult) + r.texts.capacity() + r.routes.capacity() * sizeof(CleanRoute);
  }

  std::size_t Owner(std::size_t file) const { return static_cast<std::size_t>(owner_[file]); }

  // Hands a finished chunk over; waits while the worker holds its share.
  // False when the scan is being stopped.
  bool Push(int w, CChunkResult&& result) {
    std::unique_lock<std::mutex> lock(mutex_);
    Worker& worker = workers_[static_cast<std::size_t>(w)];
    // Files are taken in walk order, and so are the chunks a worker holds:
    // the worker of the file being taken holds chunks of that file only,
    // which are taken as they come, so this wait always ends. One chunk is
    // always allowed, so any limit lets the scan go on.
    worker.space.wait(lock, [&] {
      return stop_ || worker.queue.empty() ||
             (worker.queue.size() < settings_.chunks_per_worker && worker.held < settings_.bytes_per_worker);
    });
    if (stop_) return false;
    owner_[result.file] = w;
    worker.held += Weight(result);
    const bool awaited = result.file == waiting_for_;
    worker.queue.push_back(std::move(result));
    if (awaited) ready_.notify_one();
    return true;
  }

  // A worker that fails (out of memory) ends the scan: its files would
  // never come, and the taking thread would wait for them for ever.
  void WorkOrFail(int w) {
    try {
      Work(w);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stop_ = true;
      ready_.notify_all();
      for (auto& worker : workers_) worker.space.notify_all();
    }
  }

  void Work(int w) {
    CZeroBlock<unsigned char> buffer(kChunkSize);
    if (!buffer) throw std::bad_alloc();
    CScanner scanner(settings_.max_length, kWorkerMemoEntries);
    scanner.memo().TakeAllPages();
    CResultSink sink([this, w](CChunkResult&& part) { return Push(w, std::move(part)); });
    for (;;) {
      const std::size_t i = next_.fetch_add(1);
      if (i >= names_.size()) return;
      // A name from a file list may be a full path.
      const std::string name(names_[i]);
      auto file = fs_.Open(IsAbsolutePath(name) ? name : JoinPath(folder_, name), OpenMode::kReadBinary);
      if (!file) {
        CChunkResult result;
        result.file = i;
        result.opened = false;
        result.last = true;
        if (!Push(w, std::move(result))) return;
        continue;
      }
      scanner.Reset();
      for (;;) {
        sink.Begin(i);
        const std::size_t n = file->Read(buffer.get(), kChunkSize);
        // A short read ends the file, whether at its end or on an error;
        // an error is handed over with the file's last chunk, to be told
        // where the walk takes it.
        const bool finished = n != static_cast<std::size_t>(kChunkSize);
        if (n > 0) scanner.Feed(buffer.get(), n, sink);
        if (finished) scanner.Finish(sink);
        if (sink.stopped()) return;
        // The chunk's last part carries its bytes.
        sink.result().bytes = n;
        sink.result().last = finished;
        if (finished) sink.result().error = file->Error();
        if (finished) file->Close();
        if (!Push(w, std::move(sink.result()))) return;
        if (finished) break;
      }
    }
  }

  IFileSystem& fs_;
  const std::string& folder_;
  const CNameList& names_;
  const CParallelScanSettings settings_;

  std::atomic<std::size_t> next_{0};  // the next file a worker takes
  std::mutex mutex_;
  std::condition_variable ready_;  // a chunk was handed over
  std::vector<int> owner_;         // the worker of each file, -1 until its first chunk
  std::size_t waiting_for_ = 0;    // the file whose chunks the taking thread waits for
  std::vector<Worker> workers_;
  bool stop_ = false;
  std::exception_ptr failure_;  // what ended a worker
  std::vector<std::thread> threads_;
};

}  // namespace

int WorkerCount(int jobs, int processors, std::uint64_t budget, std::uint64_t reserve, std::size_t files) {
  std::uint64_t count = static_cast<std::uint64_t>(std::max(jobs, 1));
  if (processors > 0) count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(processors));
  if (reserve > 0) count = std::min(count, budget / reserve);
  count = std::min<std::uint64_t>(count, files);
  return static_cast<int>(std::max<std::uint64_t>(count, 1));
}

std::uint64_t ParallelScanWorkerReserve() {
  return static_cast<std::uint64_t>(kChunkSize) + kWorkerMemoEntries * sizeof(CCleanMemo::Entry);
}

int ParallelScanWorkers(const CParallelScanSettings& settings, std::size_t files) {
  return WorkerCount(settings.jobs, settings.processors, settings.memory_budget, ParallelScanWorkerReserve(), files);
}

void ScanFilesInParallel(IFileSystem& fs, const std::string& folder, const CNameList& names,
                         const CParallelScanSettings& settings, const std::function<void(CChunkResult&)>& take) {
  CParallelScan scan(fs, folder, names, settings);
  scan.Run(take);
}

}  // namespace velnor
