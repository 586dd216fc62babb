#include "engine/parallel_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "common/zero_pages.h"
#include "engine/engine.h"
#include "engine/scanner.h"

namespace velnor {
namespace {

// A worker's memo: a quarter of the one-thread scanner's, since there are
// many of them and each sees only part of the folder.
constexpr std::size_t kWorkerMemoEntries = CCleanMemo::kEntries / 4;

// Collects a chunk's candidates into its result.
class CResultSink final : public ICandidateSink {
 public:
  CChunkResult* result = nullptr;
  void Take(const CCandidate& c) override {
    if (c.route == CleanRoute::kDrop) return;
    if (c.route == CleanRoute::kStore && c.repeated) return;
    result->texts.append(c.text, c.length);
    result->texts.push_back('\0');
    result->routes.push_back(c.route);
  }
};

class CParallelScan {
 public:
  CParallelScan(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& names,
                const CParallelScanSettings& settings)
      : fs_(fs),
        folder_(folder),
        names_(names),
        settings_(settings),
        owner_(names.size(), -1),
        workers_(static_cast<std::size_t>(std::max(1, settings.jobs))) {}

  ~CParallelScan() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    for (auto& w : workers_) w.space.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Run(const std::function<void(CChunkResult&)>& take) {
    const int jobs = static_cast<int>(std::min(workers_.size(), std::max<std::size_t>(names_.size(), 1)));
    for (int w = 0; w < jobs; ++w) threads_.emplace_back([this, w] { Work(w); });
    for (std::size_t head = 0; head < names_.size(); ++head) {
      for (;;) {
        CChunkResult result;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          ready_.wait(lock, [&] { return owner_[head] >= 0 && !workers_[Owner(head)].queue.empty(); });
          Worker& w = workers_[Owner(head)];
          result = std::move(w.queue.front());
          w.queue.pop_front();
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
    std::condition_variable space;
  };

  std::size_t Owner(std::size_t file) const { return static_cast<std::size_t>(owner_[file]); }

  // Hands a finished chunk over; waits while the worker holds its share.
  // False when the scan is being stopped.
  bool Push(int w, CChunkResult&& result) {
    std::unique_lock<std::mutex> lock(mutex_);
    Worker& worker = workers_[static_cast<std::size_t>(w)];
    // Files are taken in walk order, and so are the chunks a worker holds:
    // the worker of the file being taken holds chunks of that file only,
    // which are taken as they come, so this wait always ends.
    worker.space.wait(lock, [&] { return stop_ || worker.queue.size() < std::max<std::size_t>(settings_.chunks_per_worker, 1); });
    if (stop_) return false;
    owner_[result.file] = w;
    worker.queue.push_back(std::move(result));
    ready_.notify_one();
    return true;
  }

  void Work(int w) {
    CZeroBlock<unsigned char> buffer(kChunkSize);
    CScanner scanner(settings_.max_length, kWorkerMemoEntries);
    CResultSink sink;
    for (;;) {
      const std::size_t i = next_.fetch_add(1);
      if (i >= names_.size()) return;
      auto file = buffer ? fs_.Open(JoinPath(folder_, names_[i]), OpenMode::kReadBinary) : nullptr;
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
        CChunkResult result;
        result.file = i;
        sink.result = &result;
        const std::size_t n = file->Read(buffer.get(), kChunkSize);
        // A short read ends the file, whether at its end or on an error.
        const bool finished = n != static_cast<std::size_t>(kChunkSize);
        if (n > 0) scanner.Feed(buffer.get(), n, sink);
        if (finished) scanner.Finish(sink);
        result.bytes = n;
        result.last = finished;
        if (finished) file->Close();
        if (!Push(w, std::move(result))) return;
        if (finished) break;
      }
    }
  }

  IFileSystem& fs_;
  const std::string& folder_;
  const std::vector<std::string>& names_;
  const CParallelScanSettings settings_;

  std::atomic<std::size_t> next_{0};  // the next file a worker takes
  std::mutex mutex_;
  std::condition_variable ready_;  // a chunk was handed over
  std::vector<int> owner_;         // the worker of each file, -1 until its first chunk
  std::vector<Worker> workers_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

void ScanFilesInParallel(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& names,
                         const CParallelScanSettings& settings, const std::function<void(CChunkResult&)>& take) {
  CParallelScan scan(fs, folder, names, settings);
  scan.Run(take);
}

}  // namespace velnor
