// SPDX-License-Identifier: MIT
// The decoder of one file: sniffing, the raw and UTF-16 streams, and the
// bounds of the whole file.

#include "decode/decoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decode/raw_stream.h"

namespace velnor::decode {

std::string JoinRoute(const std::string& route, const std::string& member) {
  return route.empty() ? member : route + "!" + member;
}

std::string SizeLimitText(std::uint64_t limit) {
  return "stopped: decodes to more than " + std::to_string(limit) + " bytes";
}

std::string RatioLimitText(std::uint64_t ratio) {
  return "stopped: decodes to more than " + std::to_string(ratio) + " times its size";
}

bool CDecoder::Eligible(const std::string& member_path) const {
  return !options_.eligible || options_.eligible(BaseName(member_path));
}

namespace {

// The text of the whole file's bound that decoded, cut and raw bytes pass,
// or empty.
std::string FileBoundText(const CDecodeOptions& o, std::uint64_t decoded, std::uint64_t cut, std::uint64_t raw) {
  if (decoded > o.max_decoded_bytes) return SizeLimitText(o.max_decoded_bytes);
  if (decoded - cut > o.ratio_floor && (decoded - cut) / o.max_ratio > raw) return RatioLimitText(o.max_ratio);
  return {};
}

}  // namespace

bool CDecoder::CountDecoded(std::size_t n, const std::string& route) {
  if (Cancelled()) return false;
  decoded_bytes += n;
  std::string text = FileBoundText(options_, decoded_bytes, cut_bytes, raw_bytes);
  if (text.empty() && shared_) {
    // The raw bytes are the whole file's reader's, told at each of its
    // counts; a part's decoder reads them and keeps its own as they were.
    std::uint64_t raw = shared_->raw.load();
    while (raw < raw_bytes && !shared_->raw.compare_exchange_weak(raw, raw_bytes)) {
    }
    const std::uint64_t decoded = shared_->decoded.fetch_add(n) + n;
    text = FileBoundText(options_, decoded, shared_->cut.load(), std::max(raw, raw_bytes));
  }
  if (text.empty()) return true;
  file_stopped = true;
  // Reported once, by whichever thread passed the bound first.
  if (shared_ && shared_->stopped.exchange(true)) return false;
  // The whole file's bound: reported against the file, where it stopped.
  Problem("", text + " (at " + (route.empty() ? std::string("the file") : route) + ")");
  return false;
}

void CDecoder::CountCut(std::uint64_t n) {
  cut_bytes += n;
  if (shared_) shared_->cut.fetch_add(n);
}

std::shared_ptr<CSharedBounds> CDecoder::SharedBounds() {
  if (!shared_) {
    shared_ = std::make_shared<CSharedBounds>();
    shared_->raw = raw_bytes;
    shared_->decoded = decoded_bytes;
    shared_->cut = cut_bytes;
    shared_->stopped = file_stopped;
  }
  return shared_;
}

bool CDecoder::HandOver(const std::string& route, const std::string& name, CPrefixSource& source,
                        std::uint64_t size, int depth) {
  IPartHandover* handover = options_.handover;
  if (handover == nullptr || file_stopped || size > options_.max_buffered_bytes || depth >= options_.max_depth)
    return false;
  // The documents whose readers hold them whole in any case, read here
  // first at no further cost, and what takes long to decode for its size:
  // a compressed file (a PDF in a .gz) and a zip (an office document).
  const Kind kind = SniffKind(name, source.prefix(), source.prefix_size());
  if ((kind != Kind::kPdf && kind != Kind::kCompound && kind != Kind::kTnef && kind != Kind::k7z &&
       kind != Kind::kCompressed && kind != Kind::kZip) ||
      !Decodes(kind, options_))
    return false;
  const std::uint64_t held = (size + CMemoryHold::kGrain - 1) / CMemoryHold::kGrain * CMemoryHold::kGrain;
  if (!handover->Reserve(held)) return false;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  unsigned char piece[kReadBytes];
  while (bytes.size() < size) {
    const std::size_t n = source.Read(piece, std::min<std::uint64_t>(sizeof(piece), size - bytes.size()));
    if (n == 0) break;
    bytes.append(reinterpret_cast<const char*>(piece), n);
  }
  // A member that goes on past the size its header gave is decoded here,
  // as it would have been, from what was read and what follows.
  const std::size_t more = bytes.size() == size ? source.Read(piece, 1) : 0;
  if (more > 0) {
    handover->Hand({});
    bytes.push_back(static_cast<char>(piece[0]));
    CSpanSource read(bytes);
    CJoinedSource joined(read, source);
    DecodeStream(route, name, joined, depth);
    return true;
  }
  struct CPart {
    std::string route;
    std::string name;
    std::string bytes;
    int depth;
    CDecodeOptions options;
    // The file's counts where the part was handed: its own go on from there.
    std::uint64_t raw, decoded, cut;
    bool stopped;
    std::shared_ptr<CSharedBounds> shared;
  };
  auto part = std::make_shared<CPart>();
  part->route = route;
  part->name = name;
  part->bytes = std::move(bytes);
  part->depth = depth;
  part->options = options_;
  part->shared = SharedBounds();
  part->raw = raw_bytes;
  part->decoded = decoded_bytes;
  part->cut = cut_bytes;
  part->stopped = file_stopped;
  handover->Hand([part](IStreamSink& sink, IPartHandover* inner, IMemoryBudget* memory) {
    CDecodeOptions options = part->options;
    options.memory = memory;
    options.handover = inner;
    CDecoder decoder(sink, options);
    decoder.raw_bytes = part->raw;
    decoder.decoded_bytes = part->decoded;
    decoder.cut_bytes = part->cut;
    decoder.file_stopped = part->stopped;
    decoder.shared_ = part->shared;
    CHeldSource held_bytes(std::move(part->bytes));
    decoder.DecodeStream(part->route, part->name, held_bytes, part->depth);
  });
  return true;
}

bool CDecoder::Buffer(IByteSource& source, std::string& out, CMemoryHold& memory) {
  out.clear();
  // Bytes held whole already are taken over, within the same bounds.
  if (source.TakeWhole(out)) {
    if (out.size() <= options_.max_buffered_bytes && memory.GrowTo(out.capacity())) return true;
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  unsigned char piece[kReadBytes];
  for (;;) {
    const std::size_t n = source.Read(piece, sizeof(piece));
    if (n == 0) return true;
    // The string's capacity, which grows by doubling, is what it takes.
    const std::size_t need = out.size() + n > out.capacity() ? std::max(out.size() + n, 2 * out.capacity()) : 0;
    if (out.size() + n > options_.max_buffered_bytes || !memory.GrowTo(need)) {
      out.clear();
      out.shrink_to_fit();
      return false;
    }
    out.append(reinterpret_cast<const char*>(piece), n);
  }
}

void CDecoder::EmitRaw(const std::string& route, IByteSource& source) {
  // Raw streams never nest, so one buffer per thread serves every file it
  // decodes: a fresh one per file would cost its page faults and, when
  // freed, a round of every processor. Where the toolchain frees a thread's
  // own storage before it destroys the objects kept there (mingw's), the
  // buffer is the stream's.
#ifdef VELNOR_NO_THREAD_LOCAL_DESTRUCTORS
  CPieceBuffer piece;
#else
  // A thread that helps with another file's part while its own stream
  // waits (see IPartHandover) takes a buffer of its own for the part.
  thread_local CPieceBuffer piece;
  thread_local bool in_use = false;
  if (in_use) {
    CPieceBuffer own;
    SendRawStream(route, source, sink_, own.get(), own.size(), [this] { return Cancelled(); });
    return;
  }
  struct CInUse {
    CInUse() { in_use = true; }
    ~CInUse() { in_use = false; }
  } held;
#endif
  SendRawStream(route, source, sink_, piece.get(), piece.size(), [this] { return Cancelled(); });
}

namespace {

bool HasByteOrderMark(const unsigned char* p, std::size_t n, bool big_endian) {
  return n >= 2 && p[0] == (big_endian ? 0xfe : 0xff) && p[1] == (big_endian ? 0xff : 0xfe);
}

}  // namespace

void CDecoder::ReadUtf16(const std::string& route, IByteSource& source, bool big_endian) {
  iconv_t cd = iconv_open("UTF-8", big_endian ? "UTF-16BE" : "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: the bytes as they are lose nothing.
    EmitRaw(route, source);
    return;
  }
  sink_.BeginStream(route);
  // A code unit cut by a piece's end waits for the next piece. The output
  // holds at most three bytes per two bytes in, so one pass always fits.
  unsigned char in[kReadBytes / 2 + 4];
  unsigned char out[kReadBytes];
  std::size_t carried = 0;
  bool first = true;
  for (;;) {
    const std::size_t n = Cancelled() ? 0 : source.Read(in + carried, kReadBytes / 2);
    if (n == 0) break;
    std::size_t left = carried + n;
    char* src = reinterpret_cast<char*>(in);
    if (first && left >= 2) {
      // The byte-order mark is no text.
      if (HasByteOrderMark(in, left, big_endian)) {
        src += 2;
        left -= 2;
      }
      first = false;
    }
    char* dst = reinterpret_cast<char*>(out);
    std::size_t room = sizeof(out);
    while (left > 0) {
      if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1)) break;
      if (errno == EILSEQ) {
        // A lone surrogate: it stands as a byte no address holds.
        src += 2;
        left = left >= 2 ? left - 2 : 0;
        if (room > 0) {
          *dst++ = '?';
          --room;
        }
        continue;
      }
      break;  // EINVAL: an incomplete unit at the end, carried
    }
    sink_.Write(out, sizeof(out) - room);
    std::memmove(in, src, left);
    carried = left;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  sink_.EndStream();
}

void CDecoder::ReadWideText(const std::string& route, CPrefixSource& source, int depth, bool big_endian) {
  if (HasByteOrderMark(source.prefix(), source.prefix_size(), big_endian) || depth > 0 || reopen == nullptr) {
    ReadUtf16(route, source, big_endian);
    return;
  }
  // Taken for UTF-16 by the zero bytes of its start alone, a file may hold
  // 8-bit text too, which a UTF-16 reading turns into other characters. So
  // it is read first as a plain scan reads it, under its own name: nothing
  // that finds is lost, and where both readings meet an address, the raw
  // one is first. Then its UTF-16 text, named apart, so that an offset
  // says which reading it lies in. No byte yields an address in both (a
  // character of the UTF-16 text stands beside a zero byte in the raw
  // bytes, which no address holds), so their meetings are the file's.
  EmitRaw(route, source);
  const std::unique_ptr<IByteSource> again = Cancelled() ? nullptr : (*reopen)();
  if (!again) {
    if (!file_stopped) Problem(route, "could not be opened again to read it as UTF-16 text");
    return;
  }
  ReadUtf16(JoinRoute(route, big_endian ? "utf-16be" : "utf-16le"), *again, big_endian);
}

bool CDecoder::DecodeStream(const std::string& route, const std::string& name, IByteSource& source, int depth) {
  CPrefixSource prefixed(source);
  prefixed.Fill(kSniffBytes);
  Kind kind = SniffKind(name, prefixed.prefix(), prefixed.prefix_size());

  const bool container = kind == Kind::kZip || kind == Kind::k7z || kind == Kind::kCompressed || kind == Kind::kTar ||
                         kind == Kind::kPdf || kind == Kind::kMail || kind == Kind::kMbox || kind == Kind::kCompound ||
                         kind == Kind::kTnef;
  if (!Decodes(kind, options_)) kind = Kind::kRaw;
  if (kind != Kind::kRaw && container && depth >= options_.max_depth) {
    Problem(route, "nested too deep, read as it is");
    kind = Kind::kRaw;
  }

  switch (kind) {
    case Kind::kRaw:
      EmitRaw(route, prefixed);
      return true;
    case Kind::kUtf16LE:
    case Kind::kUtf16BE:
      ReadWideText(route, prefixed, depth, kind == Kind::kUtf16BE);
      return true;
    case Kind::kZip:
    case Kind::k7z:
    case Kind::kCompressed:
    case Kind::kTar:
      return ReadArchive(route, name, prefixed, depth + 1, kind);
    case Kind::kPdf:
      return ReadPdf(route, prefixed, depth > 0);
    case Kind::kMail:
    case Kind::kMbox:
      return ReadMail(route, prefixed, depth + 1, kind == Kind::kMbox);
    case Kind::kCompound:
      return ReadCompound(route, prefixed, depth + 1, depth > 0);
    case Kind::kTnef:
      return ReadTnef(route, prefixed, depth + 1, depth > 0);
  }
  return true;
}

namespace {

// The top-level file's bytes, counted for the bounds of the whole file.
class CCountingSource : public IByteSource {
 public:
  CCountingSource(IByteSource& inner, std::uint64_t& count) : inner_(inner), count_(count) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t r = inner_.Read(buffer, n);
    count_ += r;
    return r;
  }
  std::unique_ptr<IOpenedFile> OpenOnDisk() override { return inner_.OpenOnDisk(); }

 private:
  IByteSource& inner_;
  std::uint64_t& count_;
};

}  // namespace

bool DecodeFile(const std::string& name, const SourceOpener& open, IStreamSink& sink, const CDecodeOptions& options) {
  std::unique_ptr<IByteSource> source = open();
  if (!source) return false;
  CDecoder decoder(sink, options);
  decoder.reopen = &open;
  CCountingSource counted(*source, decoder.raw_bytes);
  // A file given up or stopped by its bounds is not read again raw.
  if (decoder.DecodeStream("", BaseName(name), counted, 0) || decoder.file_stopped) return true;
  // It only looked like a container: read as it is, as without decoding.
  source.reset();
  source = open();
  if (!source) return true;
  decoder.EmitRaw("", *source);
  return true;
}

}  // namespace velnor::decode
