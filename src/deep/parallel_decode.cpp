// SPDX-License-Identifier: MIT
#include "deep/parallel_decode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "decode/raw_stream.h"
#include "deep/file_source.h"
#include "engine/scanner.h"

namespace velnor {
namespace {

// Files worked on ahead of the one being taken, per worker, and batches one
// file may hold before its worker waits.
constexpr std::size_t kAheadPerWorker = 2;
constexpr std::size_t kBatchesPerFile = 4;
// Files a worker may be ahead by while what the files not taken yet hold
// in batches stays within what the workers' reserves count for them: in a
// tree of many small files, a large one being taken then holds up none.
constexpr std::size_t kFarAheadPerWorker = 512;
// A candidate in a batch: a text as long as most addresses, its zero byte,
// route, stream and offset.
constexpr std::size_t kBatchBytesPerCandidate = 32 + 1 + 1 + 4 + 8;

// What a batch holds, near enough.
std::size_t BatchBytes(const CDeepBatch& batch) {
  std::size_t bytes = sizeof(CDeepBatch) + batch.texts.capacity() + batch.routes.capacity() * sizeof(CleanRoute) +
                      batch.stream_of.capacity() * sizeof(std::uint32_t) +
                      batch.offsets.capacity() * sizeof(std::uint64_t);
  for (const std::string& s : batch.streams) bytes += sizeof(std::string) + s.capacity();
  for (const std::string& s : batch.problems) bytes += sizeof(std::string) + s.capacity();
  return bytes;
}
// A worker's memo, a quarter of the one-thread scanner's; a part's (a
// document of an archive, decoded by a thread apart), a sixteenth.
constexpr std::size_t kWorkerMemoEntries = CCleanMemo::kEntries / 4;
constexpr std::size_t kPartMemoEntries = CCleanMemo::kEntries / 16;

// A file's batches come in segments: the file's own, and one for each part
// handed to another thread, placed where it was handed. A segment's key
// orders it within the file: a writer whose first segment has key K puts
// its n-th part (from 0) at K+{2n+1} and goes on at K+{2n+2}, so that,
// compared as sequences, the keys of a part's own parts fall between it and
// what its writer wrote after it.
using CSegmentKey = std::vector<std::uint32_t>;
struct CSegment {
  CSegmentKey key;
  std::deque<CDeepBatch> batches;
  bool closed = false;  // its writer hands over no more
};
using CSegments = std::list<CSegment>;

// Where a writer stands: its file, and its segment's key.
struct CPlace {
  std::size_t file = 0;
  CSegmentKey key;
  bool operator<(const CPlace& other) const {
    return file != other.file ? file < other.file : key < other.key;
  }
};

// Work any thread may take: the pages of a document begun, which never
// waits for another, or a part handed over (`ordered`), which may wait for
// the batches before its place to be taken.
struct CHelp {
  std::function<void()> work;
  bool ordered = false;
  CPlace place;
};

class CDeepParallel;

// One worker's scan of one file, or of a part of one, into batches.
class CFileScan final : public decode::IStreamSink, public ICandidateSink, public decode::IPartHandover {
 public:
  CFileScan(CDeepParallel& owner, CScanner& scanner, std::size_t file, std::string name, CSegments::iterator segment,
            CSegmentKey key)
      : owner_(owner), scanner_(scanner), name_(std::move(name)), segment_(segment), base_(std::move(key)) {
    batch_.file = file;
  }
  // A stream is named in a batch only once a candidate of it is taken
  // there: an mbox of millions of messages, most of which hold nothing new,
  // then costs no more than one of a few.
  void BeginStream(const std::string& route) override {
    route_ = route;
    named_ = false;
    scanner_.Reset();
  }
  void Write(const unsigned char* bytes, std::size_t n) override {
    batch_.bytes += n;
    scanner_.Feed(bytes, n, *this);
  }
  void EndStream() override { scanner_.Finish(*this); }
  void Problem(const std::string& route, const std::string& text) override {
    batch_.problems.push_back((route.empty() ? name_ : name_ + "!" + route) + ": " + text);
  }
  void Take(const CCandidate& c) override;
  bool Reserve(std::uint64_t bytes) override;
  void Hand(Work work) override;
  // Hands the batch over; the last one ends the file.
  void Send(bool last, bool opened = true, int read_error = 0);
  // A part's end: what it holds is handed over, and its segment closed.
  void Close();
  CPlace place() const { return {batch_.file, segment_->key}; }

 private:
  bool Empty() const { return batch_.routes.empty() && batch_.problems.empty() && batch_.bytes == 0; }

  CDeepParallel& owner_;
  CScanner& scanner_;
  const std::string name_;
  CDeepBatch batch_;
  std::string route_;  // of the stream being scanned
  bool named_ = false;  // whether batch_ names it yet
  CSegments::iterator segment_;
  const CSegmentKey base_;  // the key of this writer's first segment
  std::uint32_t parts_ = 0;  // handed over so far
  std::uint64_t reserved_ = 0;  // for the part about to be handed
};

class CDeepParallel {
 public:
  CDeepParallel(IFileSystem& fs, const std::string& folder, const CNameList& names,
                const CDeepScanSettings& settings)
      : fs_(fs), folder_(folder), names_(names), settings_(settings) {}

  ~CDeepParallel() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    space_.notify_all();
    window_open_.notify_all();
    memory_freed_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Start() {
    const auto jobs = static_cast<std::size_t>(DeepScanWorkers(settings_, names_.size()));
    jobs_ = jobs;
    window_ = jobs * kAheadPerWorker;
    far_window_ = jobs * kFarAheadPerWorker;
    queued_limit_ = jobs * kAheadPerWorker * kBatchesPerFile * settings_.batch_candidates * kBatchBytesPerCandidate;
    for (std::size_t w = 0; w < jobs; ++w) threads_.emplace_back([this] { Work(); });
  }

  bool done() const { return head_ >= names_.size(); }

  // The next batch in walk order, waiting for it at most until deadline.
  bool Next(CDeepBatch& batch, const std::chrono::steady_clock::time_point* deadline) {
    if (done()) return false;
    bool was_full;
    bool room;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The file's first segment that is not used up: the batches of a
      // closed one that holds none more come no more.
      const auto ready = [&] {
        CSegments& segments = ready_[head_];
        while (!segments.empty() && segments.front().batches.empty() && segments.front().closed) segments.pop_front();
        return !segments.empty() && !segments.front().batches.empty();
      };
      if (deadline == nullptr) ready_changed_.wait(lock, ready);
      else if (!ready_changed_.wait_until(lock, *deadline, ready)) return false;
      auto& queue = ready_[head_].front().batches;
      was_full = queue.size() >= kBatchesPerFile;
      batch = std::move(queue.front());
      queue.pop_front();
      queued_bytes_ -= BatchBytes(batch);
      room = queued_bytes_ < queued_limit_;
      if (batch.last) {
        ready_.erase(head_);
        taken_ = ++head_;
      }
    }
    // Only a worker waiting for room in this file's queue can go on, and
    // after a file's last batch, or once the batches held are few again, one
    // more file may be begun.
    if (was_full) space_.notify_all();
    if (room && !batch.last) window_open_.notify_one();
    if (batch.last) {
      window_open_.notify_one();
      // The next file's worker may now hold what memory it needs.
      memory_freed_.notify_all();
      space_.notify_all();
    }
    return true;
  }

  // One worker's budget: what it holds of the scan's memory for decoding,
  // asked for the file it works on. Only its own thread touches it.
  class CWorkerMemory final : public decode::IMemoryBudget {
   public:
    explicit CWorkerMemory(CDeepParallel& owner) : owner_(owner) {}
    bool Reserve(std::uint64_t bytes) override { return owner_.Reserve(*this, bytes); }
    void Release(std::uint64_t bytes) override { owner_.Release(*this, bytes); }
    CPlace place;
    std::uint64_t held = 0;

   private:
    CDeepParallel& owner_;
  };

  // A part's budget: no free share, the bytes of the part held already
  // from the start, all of it in the pool, given back at its end.
  class CPartMemory final : public decode::IMemoryBudget {
   public:
    CPartMemory(CDeepParallel& owner, CPlace place, std::uint64_t held)
        : owner_(owner), place_(std::move(place)), credit_(held) {}
    ~CPartMemory() { owner_.GiveBack(held_ + credit_); }
    CPartMemory(const CPartMemory&) = delete;
    CPartMemory& operator=(const CPartMemory&) = delete;
    bool Reserve(std::uint64_t bytes) override {
      const std::uint64_t from_credit = std::min(bytes, credit_);
      credit_ -= from_credit;
      if (bytes > from_credit && !owner_.TakePooled(place_, bytes - from_credit)) {
        credit_ += from_credit;
        return false;
      }
      held_ += bytes;
      return true;
    }
    void Release(std::uint64_t bytes) override {
      held_ -= bytes;
      owner_.GiveBack(bytes);
    }

   private:
    CDeepParallel& owner_;
    const CPlace place_;
    std::uint64_t credit_;  // of the pool, taken before the part began
    std::uint64_t held_ = 0;
  };

  // A worker within its free share never waits. Beyond it, the workers of
  // the next few files after the one being taken share the pool, and one
  // further ahead waits until its file is among them: were the pool spread
  // over every worker, each would wait for more, and none but the file
  // being taken would move. That file's worker never waits, since every
  // other waits, at the end, for it.
  bool Reserve(CWorkerMemory& worker, std::uint64_t bytes) {
    const std::uint64_t free = settings_.memory_free;
    const std::uint64_t after = worker.held + bytes;
    if (after <= free) {
      worker.held = after;
      return true;
    }
    if (!TakePooled(worker.place, after - std::max(worker.held, free))) return false;
    worker.held = after;
    return true;
  }
  void Release(CWorkerMemory& worker, std::uint64_t bytes) {
    const std::uint64_t free = settings_.memory_free;
    const std::uint64_t before = worker.held;
    worker.held -= bytes;
    if (before <= free) return;
    GiveBack(before - std::max(worker.held, free));
  }
  // Takes more of the pool for a writer at place, waiting for its turn.
  bool TakePooled(const CPlace& place, std::uint64_t more) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stop_) return false;
      if (place.file == head_ ||
          (place.file <= head_ + CDeepScanSettings::kPoolFiles && pooled_ + more <= settings_.memory_pool))
        break;
      // Meanwhile the worker helps with the parts of files begun (the pages
      // of the documents that do have the memory, and documents handed
      // over by the files before its own), so that documents held whole (a
      // PDF inside a .gz or a tar) keep the cores busy, not one after
      // another. Help takes none of this memory.
      if (RunHelp(lock, place)) continue;
      memory_freed_.wait(lock);
    }
    pooled_ += more;
    return true;
  }
  void GiveBack(std::uint64_t bytes) {
    if (bytes == 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pooled_ -= bytes;
    }
    memory_freed_.notify_all();
  }
  // The pool for a part to be handed over, if it has room now.
  bool TakePoolNow(std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_ || pooled_ + bytes > settings_.memory_pool) return false;
    pooled_ += bytes;
    return true;
  }

  // Hands a worker's batch over, waiting while its segment holds enough.
  bool Hand(CDeepBatch&& batch, CSegments::iterator segment, const CPlace& place) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        if (stop_) return false;
        if (segment->batches.size() < kBatchesPerFile) break;
        // The batches before this one may wait for a part not begun.
        if (RunHelp(lock, place)) continue;
        space_.wait(lock);
      }
      queued_bytes_ += BatchBytes(batch);
      segment->batches.push_back(std::move(batch));
    }
    // Only the taking thread waits for batches.
    ready_changed_.notify_one();
    return true;
  }

  // Ends the writer's segment and places a part's and then the writer's
  // next after it; the part goes to the first thread free for it.
  CSegments::iterator Split(std::size_t file, CSegments::iterator segment, CSegmentKey part_key,
                            CSegmentKey next_key, std::string name, std::uint64_t held, decode::IPartHandover::Work work) {
    CSegments::iterator next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      CSegments& segments = ready_[file];
      const auto part = segments.insert(std::next(segment), CSegment{part_key, {}, false});
      next = segments.insert(std::next(part), CSegment{std::move(next_key), {}, false});
      segment->closed = true;
      CHelp help;
      help.ordered = true;
      help.place = {file, part_key};
      help.work = [this, file, part, key = std::move(part_key), name = std::move(name), held,
                   work = std::move(work)] { RunPart(file, part, key, name, held, work); };
      help_.push_back(std::move(help));
    }
    ready_changed_.notify_one();
    window_open_.notify_one();
    memory_freed_.notify_all();
    space_.notify_all();
    return next;
  }
  void CloseSegment(CSegments::iterator segment) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      segment->closed = true;
    }
    ready_changed_.notify_one();
  }

  bool stopped() const { return stop_.load(std::memory_order_relaxed); }
  std::size_t batch_candidates() const { return settings_.batch_candidates; }
  bool every_meeting() const { return settings_.every_meeting; }

 private:
  // Whether the next file may be begun: a few ahead of the one being taken
  // always, and more while what the files not taken hold is small.
  bool WithinWindow() const {
    return next_ < taken_ + window_ || (next_ < taken_ + far_window_ && queued_bytes_ < queued_limit_);
  }

  // Runs one piece of help a writer at place may take while it waits: any
  // document's pages, and a part placed before it (one placed after could
  // wait for this writer's own batches). False when there is none.
  bool RunHelp(std::unique_lock<std::mutex>& lock, const CPlace& place) {
    for (auto it = help_.begin(); it != help_.end(); ++it) {
      if (it->ordered && !(it->place < place)) continue;
      const std::function<void()> work = std::move(it->work);
      help_.erase(it);
      lock.unlock();
      work();
      lock.lock();
      return true;
    }
    return false;
  }

  // A part handed over, decoded and scanned into its segment by this
  // thread, whatever else it was doing.
  void RunPart(std::size_t file, CSegments::iterator segment, const CSegmentKey& key, const std::string& name,
               std::uint64_t held, const decode::IPartHandover::Work& work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++decoding_;
    }
    {
      CScanner scanner(settings_.max_length, kPartMemoEntries);
      CFileScan scan(*this, scanner, file, name, segment, key);
      CPartMemory memory(*this, {file, key}, held);
      work(scan, &scan, &memory);
      scanner.Reset();
      scan.Close();
    }
    bool all_done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      all_done = --decoding_ == 0 && next_ >= names_.size();
    }
    if (all_done) window_open_.notify_all();
  }

  // A file as the decoders pass on one they do not understand.
  bool ReadAsItIs(const decode::SourceOpener& open, decode::IStreamSink& sink, decode::CPieceBuffer& piece) {
    const std::unique_ptr<decode::IByteSource> source = open();
    if (!source) return false;
    decode::SendRawStream("", *source, sink, piece.get(), piece.size(), [this] { return stopped(); });
    return true;
  }

  // The file at path, decoded when its first bytes say the decoders would
  // take it, else read as they would pass it on: a folder of plain files
  // never loads them. Decoders that cannot be loaded are told of for each
  // file that needed them, and the file is read as it is.
  bool Decode(const std::string& path, const decode::SourceOpener& open, CFileScan& scan,
              const decode::CDecodeOptions& options, decode::CPieceBuffer& piece) {
    {
      const std::unique_ptr<decode::IByteSource> source = open();
      if (!source) return false;
      decode::CPrefixSource prefixed(*source);
      prefixed.Fill(decode::kSniffBytes);
      const decode::Kind kind = decode::SniffKind(SplitPath(path).name, prefixed.prefix(), prefixed.prefix_size());
      if (!decode::Decodes(kind, options)) {
        decode::SendRawStream("", prefixed, scan, piece.get(), piece.size(), [this] { return stopped(); });
        return true;
      }
    }
    if (const decode::DecodeFileFunction decode_file = settings_.decoders->Get())
      return decode_file(path, open, scan, options);
    scan.Problem("", "not decoded: " + settings_.decoders->error());
    return ReadAsItIs(open, scan, piece);
  }

  void Work() {
    CScanner scanner(settings_.max_length, kWorkerMemoEntries);
    // Written whole now: a memo page first read and later written costs a
    // round of every processor the workers run on.
    scanner.memo().TakeAllPages();
    // A run given up ends the file being decoded too, not only the next.
    decode::CDecodeOptions options = settings_.decode;
    options.cancelled = [this] { return stopped(); };
    CWorkerMemory memory(*this);
    options.memory = &memory;
    const bool decoding = settings_.decoders != nullptr && (options.documents || options.mail_and_utf16);
    decode::CPieceBuffer raw_piece;
    options.offer_help = [this](std::function<void()> work) { OfferHelp(std::move(work)); };
    options.threads = static_cast<int>(jobs_);
    for (;;) {
      std::size_t file = 0;
      std::function<void()> help;
      CSegments::iterator segment;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Help offered comes first: it is a part of a file begun, and the
        // sooner that ends, the sooner the window moves on. A worker with no
        // file left stays while another may still offer some.
        window_open_.wait(lock, [&] {
          return stop_ || !help_.empty() || (next_ < names_.size() && WithinWindow()) ||
                 (next_ >= names_.size() && decoding_ == 0);
        });
        if (stop_) return;
        if (!help_.empty()) {
          help = std::move(help_.front().work);
          help_.pop_front();
        } else if (next_ >= names_.size()) {
          return;
        } else {
          file = next_++;
          ++decoding_;
          CSegments& segments = ready_[file];
          segments.push_back(CSegment{});
          segment = std::prev(segments.end());
        }
      }
      if (help) {
        help();
        continue;
      }
      memory.place = {file, {}};
      const std::string name(names_[file]);
      // A name from a file list may be a full path.
      const std::string path = IsAbsolutePath(name) ? name : JoinPath(folder_, name);
      CFileScan scan(*this, scanner, file, name, segment, {});
      // The documents of an archive among several workers go to the others.
      options.handover = window_ > kAheadPerWorker ? &scan : nullptr;
      int read_error = 0;
      const decode::SourceOpener open = OpenerOf(fs_, path, &read_error);
      const bool opened = decoding ? Decode(path, open, scan, options, raw_piece) : ReadAsItIs(open, scan, raw_piece);
      options.handover = nullptr;
      scanner.Reset();
      scan.Send(/*last=*/true, opened, read_error);
      bool all_done;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        all_done = --decoding_ == 0 && next_ >= names_.size();
      }
      if (all_done) window_open_.notify_all();
    }
  }

  void OfferHelp(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      CHelp help;
      help.work = std::move(work);
      help_.push_back(std::move(help));
    }
    window_open_.notify_one();
    // A worker waiting for memory or room may take it too.
    memory_freed_.notify_all();
    space_.notify_all();
  }

  IFileSystem& fs_;
  const std::string& folder_;
  const CNameList& names_;
  const CDeepScanSettings& settings_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  // Four waits, each woken only by what can end it: the taking thread for a
  // batch, a worker for room in its segment (or help it may give
  // meanwhile), a worker for a file to begin or help to give, a worker for
  // memory (a release, its file's turn, or help to give meanwhile).
  std::condition_variable ready_changed_;
  std::condition_variable space_;
  std::condition_variable window_open_;
  std::condition_variable memory_freed_;
  std::map<std::size_t, CSegments> ready_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  std::size_t head_ = 0;  // the file being taken; the taking thread's own
  std::size_t jobs_ = 1;  // the workers started
  std::size_t window_ = 1;
  std::size_t far_window_ = 1;
  std::size_t queued_bytes_ = 0;  // of the batches handed and not taken
  std::size_t queued_limit_ = 0;
  std::deque<CHelp> help_;  // offered by the decoding of a file, for any worker
  std::size_t decoding_ = 0;  // workers decoding a file or a part, who may offer help
  std::uint64_t pooled_ = 0;  // of the memory pool, by all workers and parts
  // Set under the mutex, so that no wait misses it; read without it by the
  // decoding, between pieces.
  std::atomic<bool> stop_{false};
};

void CFileScan::Take(const CCandidate& c) {
  if (c.route == CleanRoute::kDrop) return;
  if (c.route == CleanRoute::kStore && c.repeated && !owner_.every_meeting()) return;
  batch_.texts.append(c.text, c.length);
  batch_.texts.push_back('\0');
  if (!named_) {
    batch_.streams.push_back(route_.empty() ? name_ : name_ + "!" + route_);
    named_ = true;
  }
  batch_.routes.push_back(c.route);
  batch_.stream_of.push_back(static_cast<std::uint32_t>(batch_.streams.size() - 1));
  batch_.offsets.push_back(c.offset);
  if (batch_.routes.size() >= owner_.batch_candidates()) Send(false);
}

void CFileScan::Send(bool last, bool opened, int read_error) {
  CDeepBatch next;
  next.file = batch_.file;
  batch_.last = last;
  batch_.opened = opened;
  batch_.read_error = read_error;
  // A stopped scan hands nothing more over; the decoding runs out quietly.
  owner_.Hand(std::move(batch_), segment_, place());
  batch_ = std::move(next);
  named_ = false;
}

bool CFileScan::Reserve(std::uint64_t bytes) {
  if (!owner_.TakePoolNow(bytes)) return false;
  reserved_ = bytes;
  return true;
}

void CFileScan::Hand(Work work) {
  const std::uint64_t held = reserved_;
  reserved_ = 0;
  if (!work) {
    owner_.GiveBack(held);
    return;
  }
  // What came before the part is its writer's to hand over first.
  if (!Empty()) Send(false);
  CSegmentKey part = base_;
  part.push_back(2 * parts_ + 1);
  CSegmentKey next = base_;
  next.push_back(2 * parts_ + 2);
  ++parts_;
  segment_ = owner_.Split(batch_.file, segment_, std::move(part), std::move(next), name_, held, std::move(work));
}

void CFileScan::Close() {
  if (!Empty()) Send(false);
  owner_.CloseSegment(segment_);
}

}  // namespace

std::uint64_t DeepScanWorkerReserve(const CDeepScanSettings& settings) {
  return kWorkerMemoEntries * sizeof(CCleanMemo::Entry) + 2 * decode::CPieceBuffer::size() + settings.memory_free +
         kAheadPerWorker * kBatchesPerFile * settings.batch_candidates * kBatchBytesPerCandidate;
}

int DeepScanWorkers(const CDeepScanSettings& settings, std::size_t files) {
  // Decoding documents, a worker beyond the files still helps with the
  // parts of one: a large PDF document's pages.
  const bool parts = settings.decoders != nullptr && settings.decode.documents && files > 0;
  return WorkerCount(settings.jobs, settings.processors, settings.memory_budget, DeepScanWorkerReserve(settings),
                     parts ? SIZE_MAX : files);
}

struct CDeepScanRun::CState {
  CState(IFileSystem& fs, std::string folder, CNameList names, CDeepScanSettings settings)
      : folder_(std::move(folder)), names_(std::move(names)), settings_(std::move(settings)),
        scan(fs, folder_, names_, settings_) {}
  std::string folder_;
  CNameList names_;
  CDeepScanSettings settings_;
  CDeepParallel scan;
};

CDeepScanRun::CDeepScanRun(IFileSystem& fs, std::string folder, CNameList names,
                           CDeepScanSettings settings)
    : state_(std::make_unique<CState>(fs, std::move(folder), std::move(names), std::move(settings))) {
  state_->scan.Start();
}

CDeepScanRun::~CDeepScanRun() = default;

bool CDeepScanRun::done() const { return state_->scan.done(); }

bool CDeepScanRun::Next(CDeepBatch& batch, std::chrono::steady_clock::time_point deadline) {
  return state_->scan.Next(batch, &deadline);
}

void DecodeFilesInParallel(IFileSystem& fs, const std::string& folder, const CNameList& names,
                           const CDeepScanSettings& settings, const std::function<void(CDeepBatch&)>& take) {
  CDeepParallel scan(fs, folder, names, settings);
  scan.Start();
  CDeepBatch batch;
  while (scan.Next(batch, nullptr)) take(batch);
}

}  // namespace velnor
