// SPDX-License-Identifier: MIT
// PDF documents through poppler: one stream per page, its text followed by
// the addresses of its mailto: links, one per line. A document on disk is
// read from there at random; one inside a container is held in memory, up
// to a bound. Before poppler sees a document, its streams are weighed
// against the bounds of a file: poppler decodes whatever a page asks for,
// however large, and cannot be stopped while it reads a page. A worker
// process with limits could only kill it; weighing first gives the bound's
// own warning, costs a fraction of poppler's own reading, and leaves the
// document's bytes for the plain reading that a document over its bounds
// gets instead.
//
// Poppler keeps what it learnt of each page it was asked for until the
// document is closed: some 3 KB a page of text alone, and 10 to 50 KB a
// page whose links were asked for too, so that a manual of thousands of
// pages read through one opening ends at tens of megabytes. The links are
// asked for only when the weighing found that the document may hold a
// mailto: link (most manuals hold thousands of links, and none of them
// mailto:). The pages are read in runs, each through an opening of its
// own, and the runs after the one being sent may be read by other threads of
// the scan meanwhile; the pages still go to the sink one after the other, as
// one thread sends them. What the openings of all threads hold together is
// bounded by their weight, an estimate from the document's size and pages.

#include <poppler.h>

#include <poppler-global.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>
#include <malloc.h>
#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "decode/decoder.h"
#include "decode/pdf_streams.h"

namespace velnor::decode {
namespace {

void QuietPoppler() {
  static std::once_flag once;
  // A damaged document is reported once by us; the library's own running
  // commentary on stderr would only repeat it, line by line.
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// Poppler's pages free large blocks as often as small ones. The allocator
// answers each large block freed by raising the size from which it maps
// blocks apart, and with it what every thread's arena may keep unused at its
// top, up to tens of megabytes; a dozen threads reading pages kept some 10 MB
// more between them so. Fixed, the two keep their defaults' size, and a large
// block goes back to the system when it is freed.
void SpareAllocator() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The address part of a mailto: link, its %-escapes undone.
std::string MailtoText(const char* uri) {
  std::string out;
  for (const char* p = uri + 7; *p != 0; ++p) {
    if (*p == '%' && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0) {
      out += static_cast<char>(HexValue(p[1]) * 16 + HexValue(p[2]));
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

// A document on disk, mapped to be weighed; its pages are let go as the
// weighing passes them, so that a large document does not stay resident.
class CMappedFile {
 public:
  explicit CMappedFile(IOpenedFile& file)
      : file_(file), data_(file.Map()), size_(static_cast<std::size_t>(file.Size())) {}
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  bool ok() const { return data_ != nullptr; }
  std::string_view bytes() const { return {data_, size_}; }
  // What lies before offset is not read again soon: once that is 1 MiB
  // more than was let go, it is let go too (read again, it comes back from
  // the page cache). Every thread weighs a document of its own: 8 MiB each
  // came to some 8 MB of the scan's peak. An offset before the last one
  // starts again from there.
  void Passed(std::size_t offset) {
    const std::size_t until = std::min(offset, size_);
    if (until < released_) {
      released_ = until;
    } else if (until >= released_ + (1u << 20)) {
      file_.LetGo(released_, until);
      released_ = until;
    }
  }

 private:
  IOpenedFile& file_;
  const char* data_;
  std::size_t size_;
  std::size_t released_ = 0;
};

// Pages the first runs take, and how much longer a later run is than the
// pages before it: an opening walks the document's page tree up to the first
// page it is asked for, at a fortieth of the cost of reading a page's text,
// so a run as long as half the pages before it pays some 5% for its opening;
// the most helpers one document offers for its runs; what helpers may hold
// of texts read and not yet sent, and what one helper reads of a run before
// it leaves the rest to the sending thread.
constexpr int kRunPages = 32;
constexpr int kRunGrowth = 2;
// A run takes at most this share of the pages left: the last runs are the
// shorter, so that the thread sending the pages does not wait long at the
// end for a helper still reading a long run. But never less than this
// share of the pages before it: each run's opening walks the page tree up
// to it, and the many short runs at the end of a long document walked it,
// together, some nine times over (R's reference manual, 2415 pages: 22,365
// pages walked by 19 runs; 10,910 by 14 so).
constexpr int kTailShare = 3;
constexpr int kWalkShare = 8;
constexpr int kMaxHelpers = 16;
constexpr std::size_t kAheadTextBytes = 8u << 20;
constexpr std::size_t kRunTextBytes = 1u << 20;

// What an opening of a document holds, near enough, as measured on the manuals
// of a Debian system: half a megabyte of its own and one or two while a page is
// read (its words laid out, its fonts: up to 4 MB on a dense page, but the
// threads' pages are not all dense at once); its table of the document's
// objects, 40 bytes each in a table that doubles from 1024 (a reference manual
// of 60,000 objects takes 2.6 MB in each of its openings); some 3 KB for each
// page its walk of the page tree passes; and, when the links are read, some
// 8 KB for each page read and 2 KB for each of its links (the index of a
// reference manual holds hundreds a page, and an opening of its 500 last pages
// takes 38 MB). A page whose links are not read keeps only what its walk kept:
// its text is freed with it. Before a document's links are known, a page is
// taken to hold kPriorLinks; what its last opening measured counts for the
// next, and an opening that outgrows its weight takes more, or ends after its
// page when there is no room. What the openings of all threads may weigh
// together: with the program's code and what each thread of the scan holds of
// its own (its buffers, its memo, what its arena keeps), a peak near 100 MB;
// each thread leaves the openings kThreadBytes less, so that 6 threads may open
// 63.5 MB and 12 threads 47 MB. (Asking the allocator what it holds instead
// locks its arenas, and stalls every thread.) A run whose links are read is at
// most kMaxRunPages long, so that no one opening takes much of the bound; one
// of text alone holds little more for being longer.
constexpr std::uint64_t kOpeningBytes = 2u << 20;
constexpr std::uint64_t kObjectBytes = 40;
constexpr std::uint64_t kFirstObjects = 1024;
constexpr std::uint64_t kWalkedPageBytes = 3072;
constexpr std::uint64_t kPageBytes = 8192;
constexpr std::uint64_t kLinkBytes = 2048;
constexpr std::uint64_t kPriorLinks = 4;
constexpr std::uint64_t kOpeningsBytes = 80u << 20;
constexpr std::uint64_t kThreadBytes = 2816u << 10;
constexpr std::uint64_t kLeastOpeningsBytes = 16u << 20;

// What the openings may weigh together in a scan of `threads` threads.
std::uint64_t OpeningsBound(int threads) {
  const std::uint64_t held = static_cast<std::uint64_t>(std::max(threads, 1)) * kThreadBytes;
  return held + kLeastOpeningsBytes > kOpeningsBytes ? kLeastOpeningsBytes : kOpeningsBytes - held;
}
constexpr int kMaxRunPages = 256;

// What an opening's table of a document's objects takes. A number past any
// a reader accepts (a damaged or hostile document) counts as the most
// this reading weighs.
std::uint64_t TableBytes(std::uint64_t objects) {
  std::uint64_t entries = kFirstObjects;
  while (entries < std::min<std::uint64_t>(objects, kMaxPdfObjects)) entries *= 2;
  return entries * kObjectBytes;
}

// The openings of PDF documents by every thread of the process, by their
// weight. An opening never waits for anything while it is open, so room
// always comes: a thread that reads pages for itself waits for it, and is
// let in at once when nothing is open; a helper is never kept waiting, and
// begins none while one waits.
class COpenings {
 public:
  static COpenings& Shared() {
    static COpenings openings;
    return openings;
  }
  // false: no room for a helper, or the scan was given up while waiting.
  bool Enter(std::uint64_t weight, std::uint64_t bound, bool wait, const std::function<bool()>& cancelled) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wait) {
      if (waiting_ > 0 || !Fits(weight, bound)) return false;
    } else {
      ++waiting_;
      while (!Fits(weight, bound)) {
        // Asked now and then whether the scan was given up.
        left_.wait_for(lock, std::chrono::milliseconds(50));
        if (cancelled && cancelled()) {
          --waiting_;
          return false;
        }
      }
      --waiting_;
    }
    open_ += weight;
    return true;
  }
  // One more opening's worth for an opening that holds `admitted` now:
  // false when there is no room (it is not the only one open).
  bool Grow(std::uint64_t admitted, std::uint64_t more, std::uint64_t bound) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ != admitted && open_ + more > bound) return false;
    open_ += more;
    return true;
  }
  void Leave(std::uint64_t weight) {
    bool trim = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ -= weight;
      left_since_trim_ += weight;
      if (left_since_trim_ >= kTrimBytes) {
        left_since_trim_ = 0;
        trim = true;
      }
    }
    left_.notify_all();
    // What poppler took is free now, but the allocator keeps it for the
    // thread that freed it; given back now and then, the threads' peaks do
    // not add up. Not after every opening: each page given back is a call
    // that stops every other thread of the process (their address
    // translations are flushed), and after each document that came to
    // a hundred thousand calls on a hundred manuals.
    if (trim) ::malloc_trim(0);
  }

 private:
  // What openings weigh together, left, between two givings back.
  static constexpr std::uint64_t kTrimBytes = 32u << 20;
  bool Fits(std::uint64_t weight, std::uint64_t bound) const { return open_ == 0 || open_ + weight <= bound; }

  std::mutex mutex_;
  std::condition_variable left_;
  std::uint64_t open_ = 0;
  std::uint64_t left_since_trim_ = 0;
  int waiting_ = 0;
};

// The document, opened anew for each run: from its file (each opening with
// a descriptor of its own, which poppler reads at offsets) or its bytes.
struct CPdfOrigin {
  IByteSource* disk = nullptr;  // gives the descriptors of a document on disk
  std::string_view bytes;       // else the document in memory
  int pages = 0;
  // What an opening's table of the document's objects takes.
  std::uint64_t table_bytes = 0;
  // What the openings of all threads may weigh together (OpeningsBound).
  std::uint64_t openings_bound = kOpeningsBytes;
  // Whether its pages' links are read: only a document that may hold a
  // mailto: link has them read, since poppler keeps every link it was
  // asked for until the document is closed.
  bool links = true;
  // What a page of it weighs as its last opening measured it; 0 before.
  std::shared_ptr<std::atomic<std::uint64_t>> page_weight = std::make_shared<std::atomic<std::uint64_t>>(0);

  PopplerDocument* Open(GError** error) const {
    if (disk != nullptr) {
      const std::unique_ptr<IOpenedFile> file = disk->OpenOnDisk();
      if (file == nullptr) return nullptr;
      return poppler_document_new_from_fd(file->TakeDescriptor(), nullptr, error);  // takes the descriptor
    }
    GBytes* shared = g_bytes_new_static(bytes.data(), bytes.size());
    PopplerDocument* document = poppler_document_new_from_bytes(shared, nullptr, error);
    g_bytes_unref(shared);
    return document;
  }
  // What reading a page adds to its opening, with the links read on it.
  std::uint64_t PageWeight(std::size_t links_read) const {
    return links ? kPageBytes + links_read * kLinkBytes : kWalkedPageBytes;
  }
  // The weight of an opening that reads the pages [from, to).
  std::uint64_t Weight(int from, int to) const {
    std::uint64_t per_page = page_weight->load(std::memory_order_relaxed);
    if (per_page == 0) per_page = PageWeight(kPriorLinks);
    return kOpeningBytes + table_bytes + static_cast<std::uint64_t>(from) * kWalkedPageBytes +
           static_cast<std::uint64_t>(to - from) * per_page;
  }
};

// A page's text followed by the addresses of its mailto: links, one per
// line; false when the page cannot be had.
bool PageText(PopplerDocument* document, int index, bool links_wanted, std::string& text, std::size_t& links_read) {
  PopplerPage* page = poppler_document_get_page(document, index);
  if (page == nullptr) return false;
  text.clear();
  if (char* page_text = poppler_page_get_text(page)) {
    text = page_text;
    g_free(page_text);
  }
  GList* links = links_wanted ? poppler_page_get_link_mapping(page) : nullptr;
  for (GList* l = links; l != nullptr; l = l->next) {
    ++links_read;
    const auto* mapping = static_cast<const PopplerLinkMapping*>(l->data);
    const PopplerAction* action = mapping->action;
    if (action == nullptr || action->type != POPPLER_ACTION_URI || action->uri.uri == nullptr) continue;
    if (strncasecmp(action->uri.uri, "mailto:", 7) != 0) continue;
    text += '\n';
    text += MailtoText(action->uri.uri);
  }
  poppler_page_free_link_mapping(links);
  g_object_unref(page);
  return true;
}

// What was read of a run: the texts of its first pages, in order (a page
// that could not be had is absent), as far as the reading went.
struct CRunTexts {
  std::vector<std::string> texts;
  std::vector<bool> present;
  std::size_t bytes = 0;
  bool ready = false;
};

// Reads the pages [from, to) through one opening, handing each to `each`
// until it returns false; false when the document did not open. The
// opening was let in (COpenings) by the caller at `admitted`, which grows
// as it measures itself; it ends early when that finds no room.
bool ReadPages(const CPdfOrigin& origin, int from, int to, std::uint64_t& admitted,
               const std::function<bool(bool present, std::string& text)>& each) {
  PopplerDocument* document = origin.Open(nullptr);
  if (document == nullptr) return false;
  std::string text;
  // What the opening holds before its first page is read.
  const std::uint64_t fixed = origin.Weight(from, from);
  std::uint64_t weight = fixed;
  int read = 0;
  for (int i = from; i < to; ++i) {
    std::size_t links = 0;
    const bool present = PageText(document, i, origin.links, text, links);
    ++read;
    weight += origin.PageWeight(links);
    if (!each(present, text)) break;
    if (weight > admitted) {
      if (!COpenings::Shared().Grow(admitted, weight - admitted, origin.openings_bound)) break;
      admitted = weight;
    }
  }
  g_object_unref(document);
  // What a page weighed, for the openings after this one: pages near one
  // another weigh alike (an index, its links, lies at the end).
  origin.page_weight->store((weight - fixed) / static_cast<std::uint64_t>(std::max(read, 1)),
                            std::memory_order_relaxed);
  return true;
}

// Reads pages from `from` on, up to the end of the run, into got, until
// what it holds passes kRunTextBytes; stop() is asked between pages. false
// when the document did not open.
bool ReadInto(const CPdfOrigin& origin, int from, int to, std::uint64_t& admitted, CRunTexts& got,
              const std::function<bool()>& stop) {
  return ReadPages(origin, from, to, admitted, [&](bool present, std::string& text) {
    if (stop()) return false;
    got.bytes += text.size();
    got.present.push_back(present);
    got.texts.push_back(std::move(text));
    return got.bytes < kRunTextBytes;
  });
}

// The runs of one document, shared by the thread that sends its pages and
// the helpers it offered: each run is read once, by whoever claims it first,
// in order. Helpers stop claiming while the texts they hold pass their bound,
// and leave at once when the document is closed; the sending thread waits
// only for a run a helper is reading.
class CPageRuns {
 public:
  CPageRuns(CPdfOrigin origin, int pages, std::function<bool()> cancelled)
      : origin_(origin), starts_(Starts(pages, origin.links ? kMaxRunPages : pages)), runs_(static_cast<int>(starts_.size()) - 1), done_(runs_),
        cancelled_(std::move(cancelled)) {}

  int runs() const { return runs_; }
  int First(int run) const { return starts_[run]; }
  int End(int run) const { return starts_[run + 1]; }

  void Offered() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++offered_;
  }
  // Whether one more helper would find work.
  bool WantsHelper() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !closed_ && next_ < runs_ && offered_ + active_ < std::min(runs_ - 1, kMaxHelpers) &&
           held_ < kAheadTextBytes;
  }

  void Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    --offered_;
    while (ReadAhead(lock)) {
    }
  }
  // One run read for the sending thread of another document, which has
  // nothing of its own to do meanwhile; false when there was none.
  bool HelpOnce() {
    std::unique_lock<std::mutex> lock(mutex_);
    return ReadAhead(lock);
  }

  // The sending thread's turn for run: false when no one claimed it (it is
  // now the caller's to read); else true once `got` holds what was read of
  // it. While a helper reads it, the caller reads the runs after it.
  bool Take(int run, CRunTexts& got) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_[run].ready) {
      if (next_ == run) {
        ++next_;
        return false;
      }
      if (ReadAhead(lock)) continue;
      // Rather than wait idle for the helper, read a run of another
      // document begun; that never waits, so this run is not kept long.
      lock.unlock();
      const bool helped = HelpAnother();
      lock.lock();
      if (!helped && !done_[run].ready) changed_.wait(lock);
    }
    got = std::move(done_[run]);
    done_[run] = CRunTexts{};
    held_ -= got.bytes;
    return true;
  }

  // Every document being read in runs, for the sending threads of the
  // others to help with.
  static void Begun(const std::shared_ptr<CPageRuns>& runs) {
    std::lock_guard<std::mutex> lock(BegunMutex());
    std::vector<std::weak_ptr<CPageRuns>>& begun = BegunRuns();
    begun.erase(std::remove_if(begun.begin(), begun.end(), [](const auto& w) { return w.expired(); }), begun.end());
    begun.push_back(runs);
  }

  // No run is claimed any more; returns once no helper reads one.
  void Close() {
    std::unique_lock<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.wait(lock, [&] { return active_ == 0; });
  }

 private:
  // Claims the next run and reads it into what is held, if the bound of
  // that allows; false when there was none to claim. Called and left with
  // the lock held.
  bool ReadAhead(std::unique_lock<std::mutex>& lock) {
    if (closed_ || next_ >= runs_ || held_ >= kAheadTextBytes) return false;
    std::uint64_t weight = origin_.Weight(First(next_), End(next_));
    if (!COpenings::Shared().Enter(weight, origin_.openings_bound, /*wait=*/false, nullptr)) return false;
    const int run = next_++;
    ++active_;
    lock.unlock();
    CRunTexts got;
    ReadInto(origin_, First(run), End(run), weight, got, [this] { return Stopped(); });
    COpenings::Shared().Leave(weight);
    lock.lock();
    --active_;
    held_ += got.bytes;
    got.ready = true;
    done_[run] = std::move(got);
    changed_.notify_all();
    return true;
  }

  static std::mutex& BegunMutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::weak_ptr<CPageRuns>>& BegunRuns() {
    static std::vector<std::weak_ptr<CPageRuns>> begun;
    return begun;
  }
  bool HelpAnother() {
    std::vector<std::shared_ptr<CPageRuns>> others;
    {
      std::lock_guard<std::mutex> lock(BegunMutex());
      for (const auto& w : BegunRuns())
        if (auto other = w.lock(); other != nullptr && other.get() != this) others.push_back(std::move(other));
    }
    for (const auto& other : others)
      if (other->HelpOnce()) return true;
    return false;
  }

  bool Stopped() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return true;
    }
    return cancelled_ && cancelled_();
  }

  // Where each run begins, and the page count last.
  static std::vector<int> Starts(int pages, int longest) {
    std::vector<int> starts{0};
    while (starts.back() < pages)
      starts.push_back(starts.back() + std::min({pages - starts.back(), longest,
                                                 std::max(kRunPages, starts.back() / kRunGrowth),
                                                 std::max({kRunPages, (pages - starts.back()) / kTailShare,
                                                           starts.back() / kWalkShare})}));
    return starts;
  }

  const CPdfOrigin origin_;
  const std::vector<int> starts_;
  const int runs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CRunTexts> done_;
  int next_ = 0;  // the first run not claimed
  int active_ = 0;  // helpers reading a run
  int offered_ = 0;  // helpers offered and not begun
  std::size_t held_ = 0;  // bytes of texts read by helpers and not taken
  bool closed_ = false;
  const std::function<bool()> cancelled_;
};

}  // namespace

bool CDecoder::WithinPdfBounds(const std::string& route, std::string_view document,
                               const std::function<void(std::size_t)>& passed, bool& may_link,
                               std::uint64_t& objects) {
  std::uint64_t weight = 0;
  std::string bound;
  CPdfWeighing weighing;
  weighing.memory = options_.memory;
  weighing.passed = passed;
  may_link = false;
  weighing.mailto = [&may_link] { may_link = true; };
  objects = 0;
  weighing.numbered = [&objects](std::uint64_t count) { objects = count; };
  weighing.more = [&](std::uint64_t bytes) {
    weight = bytes > UINT64_MAX - weight ? UINT64_MAX : weight + bytes;
    if (weight > options_.max_decoded_bytes) {
      bound = SizeLimitText(options_.max_decoded_bytes);
    } else if (weight > options_.ratio_floor && weight / options_.max_ratio > document.size()) {
      bound = RatioLimitText(options_.max_ratio);
    }
    return bound.empty() && !Cancelled();
  };
  const PdfWeight result = WeighPdfStreams(document, weighing);
  if (result == PdfWeight::kTooLarge)
    bound = "stopped: holds more than " + std::to_string(kMaxPdfObjects) + " objects";
  if (bound.empty()) return !Cancelled();
  Problem(route, bound + ", read as it is");
  CSpanSource raw(document);
  EmitRaw(route, raw);
  return false;
}

bool CDecoder::ReadPdf(const std::string& route, IByteSource& source, bool nested) {
  QuietPoppler();
  SpareAllocator();
  GError* error = nullptr;
  PopplerDocument* document = nullptr;
  // Declared before the bytes it holds, so that it is given back after them.
  CMemoryHold memory(options_.memory);
  std::string data;
  CPdfOrigin origin;
  std::uint64_t objects = 0;
  // A file on disk is read there, through descriptors of the file that
  // whoever gave the source opened (and that was sniffed), not by a path
  // that may by now lead elsewhere.
  std::unique_ptr<IOpenedFile> on_disk = nested ? nullptr : source.OpenOnDisk();
  if (on_disk != nullptr) {
    // Its text is weighed against all of its bytes, not the few sniffed.
    if (on_disk->Size() > raw_bytes) raw_bytes = on_disk->Size();
    bool within = false;
    {
      CMappedFile mapped(*on_disk);
      if (mapped.ok()) {
        within = WithinPdfBounds(
            route, mapped.bytes(), [&mapped](std::size_t at) { mapped.Passed(at); }, origin.links, objects);
      } else {
        Problem(route, std::string("not read (") + std::strerror(errno) + ")");
      }
    }
    on_disk.reset();
    if (!within) return true;
    origin.disk = &source;
  } else {
    if (!Buffer(source, data, memory)) {
      if (!Cancelled()) Problem(route, nested ? "too large to read inside a container" : "too large to read");
      return nested;
    }
    if (!WithinPdfBounds(route, data, nullptr, origin.links, objects)) return true;
    origin.bytes = data;
  }
  origin.table_bytes = TableBytes(objects);
  origin.openings_bound = OpeningsBound(options_.threads);
  const std::uint64_t opening = origin.Weight(0, 0);
  if (!COpenings::Shared().Enter(opening, origin.openings_bound, /*wait=*/true, options_.cancelled)) return true;
  document = origin.Open(&error);
  COpenings::Shared().Leave(opening);
  if (document == nullptr) {
    const bool encrypted = error != nullptr && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
    Problem(route, encrypted ? "encrypted, not read" : "damaged document");
    if (error != nullptr) g_error_free(error);
    // An encrypted document is one: its bytes are no text either.
    return encrypted;
  }
  const int pages = poppler_document_get_n_pages(document);
  g_object_unref(document);
  origin.pages = pages;

  int page = 0;  // the next page to send
  const auto send = [&](bool present, std::string& text) {
    const int number = ++page;
    if (!present) return !file_stopped;
    const std::string page_route = JoinRoute(route, "page-" + std::to_string(number));
    if (!CountDecoded(text.size(), page_route)) return false;
    sink_.BeginStream(page_route);
    for (std::size_t at = 0; at < text.size(); at += kPieceBytes)
      sink_.Write(reinterpret_cast<const unsigned char*>(text.data()) + at, std::min(kPieceBytes, text.size() - at));
    sink_.EndStream();
    return !file_stopped;
  };
  // Shared with the helpers, which may begin after this reading ended (and
  // then find nothing to do).
  const auto runs = std::make_shared<CPageRuns>(origin, pages, options_.cancelled);
  if (runs->runs() > 1) CPageRuns::Begun(runs);
  const auto offer = [&] {
    while (options_.offer_help && runs->WantsHelper()) {
      runs->Offered();
      options_.offer_help([runs] { runs->Help(); });
    }
  };
  offer();
  for (int run = 0; run < runs->runs() && !file_stopped; ++run) {
    CRunTexts got;
    const bool helped = runs->Take(run, got);
    if (helped) offer();
    page = runs->First(run);
    for (;;) {
      for (std::size_t i = 0; i < got.texts.size() && !file_stopped; ++i) {
        if (!send(got.present[i], got.texts[i])) break;
      }
      if (file_stopped || page >= runs->End(run)) break;
      // What no helper read of the run, read here a part at a time, each
      // sent once its opening is closed: the sink may keep this thread
      // waiting, and an opening must never wait while it holds its weight.
      got = CRunTexts{};
      std::uint64_t weight = origin.Weight(page, runs->End(run));
      if (!COpenings::Shared().Enter(weight, origin.openings_bound, /*wait=*/true, options_.cancelled)) {
        Cancelled();
        break;
      }
      const bool opened = ReadInto(origin, page, runs->End(run), weight, got, [this] { return Cancelled(); });
      COpenings::Shared().Leave(weight);
      if (!opened) break;
    }
  }
  runs->Close();
  return true;
}

}  // namespace velnor::decode
