// SPDX-License-Identifier: MIT
#pragma once
// The decoder of one file, shared by the readers of each kind: it sniffs
// every stream, hands containers to their reader and everything else to the
// sink, and keeps the file's bounds.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode.h"
#include "decode/raw_stream.h"

namespace velnor::decode {

// What the readers take from a source at a time, on their stacks.
inline constexpr std::size_t kReadBytes = 64 * 1024;

// Joins a container's route and a member's name.
std::string JoinRoute(const std::string& route, const std::string& member);

// The bounds of a whole file whose parts are decoded on several threads:
// every part adds what it decodes here as well as to its own count, so that
// together they stop where the file's bounds are passed. A file within its
// bounds decodes as on one thread: each thread's count is at most what one
// thread would have counted at the same point, and so is the sum here, so
// neither stops a part that one thread would not have stopped.
struct CSharedBounds {
  std::atomic<std::uint64_t> raw{0};
  std::atomic<std::uint64_t> decoded{0};
  std::atomic<std::uint64_t> cut{0};
  std::atomic<bool> stopped{false};
};

class CDecoder {
 public:
  CDecoder(IStreamSink& sink, const CDecodeOptions& options) : sink_(sink), options_(options) {}

  // Decodes the stream called name (its last path part) at route. depth is
  // the number of containers it lies in. Returns false when it looked like
  // a container that could not be read at all (after reporting it).
  bool DecodeStream(const std::string& route, const std::string& name, IByteSource& source, int depth);
  // Sends the source to the sink as it is.
  void EmitRaw(const std::string& route, IByteSource& source);

  // The readers of each kind; each returns false when nothing of the stream
  // could be read as that kind.
  // inner, when given, tells of a stream decompressed before the archive
  // library sees it: the compressed bytes it read, and whether it failed
  // (reported already).
  struct CInnerStream {
    std::uint64_t consumed = 0;
    bool failed = false;
  };
  bool ReadArchive(const std::string& route, const std::string& name, IByteSource& source, int depth, Kind kind,
                   const CInnerStream* inner = nullptr);
  bool ReadMail(const std::string& route, IByteSource& source, int depth, bool mbox);
  bool ReadPdf(const std::string& route, IByteSource& source, bool nested);
  // Weighs a PDF document's streams against the file's bounds; false when
  // they pass them (the document was reported, and read as it is instead)
  // or the scan was given up. may_link: whether the document may hold a
  // mailto: link; objects: how many objects it numbers.
  bool WithinPdfBounds(const std::string& route, std::string_view document,
                       const std::function<void(std::size_t)>& passed, bool& may_link, std::uint64_t& objects);
  // Compound files (Office 97-2003 documents, Outlook messages) and TNEF.
  bool ReadCompound(const std::string& route, IByteSource& source, int depth, bool nested);
  bool ReadTnef(const std::string& route, IByteSource& source, int depth, bool nested);
  void ReadUtf16(const std::string& route, IByteSource& source, bool big_endian);
  // UTF-16 text as its first bytes show it: a top-level file without a
  // byte-order mark is read raw too (see decoder.cpp).
  void ReadWideText(const std::string& route, CPrefixSource& source, int depth, bool big_endian);

  // Reads the whole source into memory, up to the bound for a nested
  // document, holding what it takes in memory; false (nothing kept) when it
  // is larger, or the scan was given up.
  bool Buffer(IByteSource& source, std::string& out, CMemoryHold& memory);

  bool Eligible(const std::string& member_path) const;
  void Problem(const std::string& route, const std::string& text) { sink_.Problem(route, text); }
  IStreamSink& sink() { return sink_; }
  const CDecodeOptions& options() const { return options_; }

  // ---- bounds of the whole file ----
  // Raw bytes of the file read so far; decoded bytes of all members.
  std::uint64_t raw_bytes = 0;
  std::uint64_t decoded_bytes = 0;
  // Decoded bytes of members cut by a bound of their own: they count
  // towards the file's size bound, not its ratio, so that one bomb among the
  // members does not take the members after it with it.
  std::uint64_t cut_bytes = 0;
  // Set once a bound of the whole file was reached: every reader stops.
  bool file_stopped = false;
  // Counts n more decoded bytes; false (reported once) when the file's
  // bounds are passed.
  bool CountDecoded(std::size_t n, const std::string& route);
  // Counts n decoded bytes of a member cut by a bound of its own.
  void CountCut(std::uint64_t n);
  // This decoder's bounds shared with the decoders of the file's parts
  // handed to other threads (made at the first handover).
  std::shared_ptr<CSharedBounds> SharedBounds();

  // The scan was given up: every reader stops, nothing is reported.
  bool Cancelled() {
    if (!file_stopped && ((shared_ && shared_->stopped.load(std::memory_order_relaxed)) ||
                          (options_.cancelled && options_.cancelled())))
      file_stopped = true;
    return file_stopped;
  }
  // Decodes the member at route, of `size` bytes, on another thread of the
  // scan, after reading it whole from source here, when it is a document
  // that its reader would hold whole anyway and the handover has room for
  // it; false (nothing read past the sniffed prefix) when it is not.
  bool HandOver(const std::string& route, const std::string& name, CPrefixSource& source, std::uint64_t size,
                int depth);
  // Opens the top-level file again from its start; null when it cannot.
  const SourceOpener* reopen = nullptr;

 private:
  IStreamSink& sink_;
  const CDecodeOptions& options_;
  std::shared_ptr<CSharedBounds> shared_;
};

// The text of a bound that stopped a stream.
std::string SizeLimitText(std::uint64_t limit);
std::string RatioLimitText(std::uint64_t ratio);

}  // namespace velnor::decode
