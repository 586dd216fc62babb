// SPDX-License-Identifier: MIT
#pragma once
// The decoding layer: given a file's name and its bytes, it yields the
// streams a reader would see in it (the members of an archive, the text and
// mail links of each PDF page, the decoded headers and parts of a mail, UTF-16
// text as UTF-8), each in bounded pieces, to a sink. A file it does not
// understand comes out as one stream of its raw bytes. Nothing is written to
// disk; decoded data never lies in memory whole, except a nested document or
// mail that must be read at random, and that only up to a bound.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace velnor::decode {

// A file on disk opened for a reader that takes its bytes at random rather
// than in order (a PDF document, a compound file, a 7z archive), by
// whoever gave the source: the decoders never open a file themselves. Its
// descriptor is closed when this is destroyed, unless it was handed on.
class IOpenedFile {
 public:
  virtual ~IOpenedFile() = default;
  // The file's size when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Moves the descriptor's offset to the file's start (it may share its
  // offset with the source it came from); false when it cannot be moved.
  virtual bool Rewind() = 0;
  // The descriptor, for a library that reads through one and leaves it
  // open; -1 once handed on.
  virtual int Descriptor() const = 0;
  // Hands the descriptor on to a library that closes it itself.
  virtual int TakeDescriptor() = 0;
  // All n bytes at offset, the descriptor's offset left as it is; false
  // when fewer could be read.
  virtual bool ReadAt(void* buffer, std::size_t n, std::uint64_t offset) = 0;
  // A stdio stream of the descriptor from the file's start, which takes the
  // descriptor over; nullptr when none can be had.
  virtual std::FILE* TakeStream() = 0;
  // The file's Size() bytes mapped read-only for as long as this lives
  // (mapped at the first call); nullptr, errno telling why, when they
  // cannot be.
  virtual const char* Map() = 0;
  // The mapped bytes in [from, until) are not read again soon: the memory
  // they take may be given back (read again, they come back from the file).
  virtual void LetGo(std::size_t from, std::size_t until) = 0;
};

// Where a stream's bytes come from. Read gives up to n bytes, 0 at the end
// (or on a read error, which ends the stream like its end).
class IByteSource {
 public:
  virtual ~IByteSource() = default;
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // For a reader that takes the bytes at random: a new opening of the file
  // on disk that this source reads from its start (it may share this
  // source's offset: a reader in order rewinds it first, and the source is
  // read no more); nullptr when the bytes lie nowhere on disk as a file of
  // their own (a member, a file held in memory) or no opening can be had.
  virtual std::unique_ptr<IOpenedFile> OpenOnDisk() { return nullptr; }
  // For a reader that holds a stream whole: the bytes of a source that
  // holds them whole in memory, moved into out rather than copied, when it
  // was read no further than `ahead` bytes (read ahead by a wrapper that
  // has not passed them on yet); false when it holds no such bytes.
  virtual bool TakeWhole(std::string& out, std::size_t ahead = 0) {
    (void)out;
    (void)ahead;
    return false;
  }
};

// Receives the streams of one file, one after the other.
class IStreamSink {
 public:
  virtual ~IStreamSink() = default;
  // A new stream. route is empty for the file's own bytes (raw, or its
  // UTF-16 text transcoded when a byte-order mark says it is that);
  // otherwise it names a member inside the file, "inner/path.txt", nested
  // members joined by "!": "inner.zip!a/b.txt". A file taken for UTF-16
  // without a mark comes raw, then as "utf-16le" (or "utf-16be").
  virtual void BeginStream(const std::string& route) = 0;
  // The next piece of the stream: at most kPieceBytes bytes.
  virtual void Write(const unsigned char* bytes, std::size_t n) = 0;
  virtual void EndStream() = 0;
  // Something in the file could not be read (route as above, the file
  // itself when empty): each problem is reported once, and decoding goes on
  // where it can.
  virtual void Problem(const std::string& route, const std::string& text) = 0;
};

inline constexpr std::size_t kPieceBytes = 1 << 20;

// Memory that decoding takes in proportion to what it decodes (a
// dictionary that grows with its output, a message or document held
// whole), shared by the threads that decode at once, so that many workers
// meeting such files together cannot add up their bounds. Reserve may wait
// for another's release; false: the scan was given up meanwhile.
class IMemoryBudget {
 public:
  virtual bool Reserve(std::uint64_t bytes) = 0;
  virtual void Release(std::uint64_t bytes) = 0;

 protected:
  ~IMemoryBudget() = default;
};

// What one reader holds of a budget: taken in grains of 64 KiB as its
// memory grows, given back all at once when it is cleared or ends. A grain
// well below a worker's free share: the few small holds one file takes at
// once (a gzip window, a small document held whole, its object streams)
// would otherwise pass that share, and the file wait for its turn.
class CMemoryHold {
 public:
  static constexpr std::uint64_t kGrain = std::uint64_t{64} << 10;

  explicit CMemoryHold(IMemoryBudget* budget) : budget_(budget) {}
  ~CMemoryHold() { Clear(); }
  CMemoryHold(const CMemoryHold&) = delete;
  CMemoryHold& operator=(const CMemoryHold&) = delete;

  // Holds at least bytes from now on; false when the scan was given up
  // while waiting for them.
  bool GrowTo(std::uint64_t bytes) {
    if (budget_ == nullptr || bytes <= held_) return true;
    const std::uint64_t want = (bytes + kGrain - 1) / kGrain * kGrain;
    if (!budget_->Reserve(want - held_)) return false;
    held_ = want;
    return true;
  }
  void Clear() {
    if (budget_ != nullptr && held_ > 0) budget_->Release(held_);
    held_ = 0;
  }

 private:
  IMemoryBudget* budget_;
  std::uint64_t held_ = 0;
};

// Below this many decoded bytes a stream may decode to any multiple of its
// size: a real file of a few megabytes (HTML, a log) compresses far better
// than the ratio bound allows and is never cut; past it, the ratio bound
// stops a bomb within a fraction of a second. One floor for archive
// members, compressed files, whole files and the streams of a PDF document.
inline constexpr std::uint64_t kRatioFloor = std::uint64_t{64} << 20;

// Hands a part of a file held whole in memory (an archive's document
// member) to another thread of the scan, so that documents inside one
// container are decoded side by side rather than one after another.
class IPartHandover {
 public:
  // Takes bytes of the scan's memory for a part to be held whole, if they
  // are free now; never waits. False: the caller decodes the part itself,
  // as it always can.
  virtual bool Reserve(std::uint64_t bytes) = 0;
  // After a Reserve that succeeded, always: runs work on a thread of the
  // scan, with a budget that counts what Reserve took as held already and
  // gives it back at the end, and a handover of its own for parts within
  // the part. What work sends to its sink reaches the file's sink where
  // this call stands: after what came before it, before what comes after.
  using Work = std::function<void(IStreamSink& sink, IPartHandover* handover, IMemoryBudget* memory)>;
  virtual void Hand(Work work) = 0;

 protected:
  ~IPartHandover() = default;
};

struct CDecodeOptions {
  // Archives, compressed files, PDF documents and compound files (Office
  // 97-2003 documents).
  bool documents = true;
  // Mail (.eml, mbox, Outlook messages and TNEF) and UTF-16 text.
  bool mail_and_utf16 = true;
  // Most bytes one member may decode to, and all members of one file
  // together.
  std::uint64_t max_decoded_bytes = 1000000000;
  // Most decoded bytes per byte read, for one member and for one file;
  // judged once more than ratio_floor bytes came out.
  std::uint64_t max_ratio = 200;
  std::uint64_t ratio_floor = kRatioFloor;
  // Most bytes a zip member compressed with lzma or xz may decode to: the
  // archive library gives those a dictionary of whatever size their header
  // asks for, so their memory grows with what they decode.
  std::uint64_t max_lzma_member_bytes = 64u << 20;
  // Containers inside containers: a file's own container is level 1.
  int max_depth = 3;
  // A nested PDF or mail is read into memory to be parsed; larger ones are
  // reported and left out.
  std::size_t max_buffered_bytes = 32u << 20;
  // Whether a member of this name (its last path part) is read at all, as
  // the folder walk asks of a file's name. Every member when empty.
  std::function<bool(const std::string& name)> eligible;
  // Asked between pieces: true ends the file's decoding at once, quietly
  // (the scan it belongs to was given up). Never when empty.
  std::function<bool()> cancelled;
  // Where the memory that grows with decoding is reserved; none when null.
  IMemoryBudget* memory = nullptr;
  // Hands a piece of work to a thread of the scan that has nothing else to
  // do, run once there, later or never; work that splits into parts (the
  // pages of a large PDF document) offers helpers here and does whatever
  // part no helper took itself. None when empty.
  std::function<void(std::function<void()>)> offer_help;
  // The threads of the scan that may decode at once: each holds memory of
  // its own, and leaves the PDF openings of all of them that much less.
  int threads = 1;
  // Where a container hands its documents to be decoded on another thread;
  // every part is decoded by the caller when null.
  IPartHandover* handover = nullptr;
};

// Opens the file's bytes from their start; called once, or twice when a
// file that looked like a container turned out not to be one and is then
// read raw, or is read both raw and as UTF-16 text. nullptr when the file
// cannot be opened.
using SourceOpener = std::function<std::unique_ptr<IByteSource>()>;

// Decodes the file called name into sink. When the source open gives lies
// on disk (see IByteSource::OpenOnDisk), a PDF document, compound file or 7z
// archive, which is read at random, is read there rather than held in memory.
// Returns false when the file could not be opened at all (nothing was sent
// to the sink).
bool DecodeFile(const std::string& name, const SourceOpener& open, IStreamSink& sink,
                const CDecodeOptions& options);

// What the first bytes of a stream say it is.
enum class Kind { kRaw, kZip, kCompressed, kTar, kPdf, kMail, kMbox, kUtf16LE, kUtf16BE, kCompound, kTnef, k7z };

// Looks at up to the first kSniffBytes bytes of a stream called name.
inline constexpr std::size_t kSniffBytes = 8192;
Kind SniffKind(const std::string& name, const unsigned char* prefix, std::size_t n);
// Whether the switches in options have a stream of this kind decoded; one
// that is not is read as it is.
bool Decodes(Kind kind, const CDecodeOptions& options);
// The last part of a slash-separated path: the name a stream is sniffed by.
std::string BaseName(const std::string& path);

}  // namespace velnor::decode
