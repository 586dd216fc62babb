// SPDX-License-Identifier: MIT
// Archives and compressed files through libarchive, read as a stream: the
// zip family by its local headers (ZIP64 included), tar plain or compressed,
// and gzip, bzip2 and xz files holding a single file. Each member's data is
// pulled in pieces and decoded again, so a member can itself be any kind.

#include <archive.h>
#include <archive_entry.h>
#include <lzma.h>
#include <bzlib.h>
#include <zstd.h>
#include <zstd_errors.h>
#include <locale.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "decode/decoder.h"
#include "decode/sevenzip_header.h"
#include "decode/joined_stream.h"
#include "decode/xml_text_reader.h"

namespace velnor::decode {
namespace {

// The next member's header. The library converts a name it knows to be
// UTF-8 (a zip's UTF-8 flag, a pax header) into the locale's character
// set; in the C locale of a program that never sets one, that fails for
// every letter past ASCII and the member has no name at all. Read in a
// UTF-8 locale, such a name comes through as it is, and a name of raw
// bytes (a tar's) is kept as its bytes either way.
int NextHeader(struct archive* a, struct archive_entry** entry) {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) return archive_read_next_header(a, entry);
  const locale_t was = ::uselocale(utf8);
  const int r = archive_read_next_header(a, entry);
  ::uselocale(was);
  return r;
}

struct CArchiveInput {
  IByteSource* source;
  unsigned char buffer[kReadBytes];
};

la_ssize_t ReadInput(struct archive*, void* data, const void** out) {
  auto* input = static_cast<CArchiveInput*>(data);
  *out = input->buffer;
  return static_cast<la_ssize_t>(input->source->Read(input->buffer, sizeof(input->buffer)));
}

// The library stacks a filter for each compression it finds inside the
// last, up to a count of its own: a nesting limit like ours, said alike.
bool TooManyFilters(struct archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr && std::strstr(text, "too many filters") != nullptr;
}

// A variant the library does not read (a zip member's compression method
// it lacks) is said as such rather than taken for damage.
std::string ErrorText(struct archive* a) {
  const char* text = archive_error_string(a);
  if (text == nullptr) return "damaged";
  if (std::strncmp(text, "Unsupported ", 12) == 0) return std::string("not read (") + text + ")";
  return std::string("damaged (") + text + ")";
}

// How the zip member just read is compressed, as the library names it in
// the format's name ("ZIP 6.3 (lzma)"); empty when it does not say.
std::string ZipMethod(struct archive* a) {
  const char* format = archive_format_name(a);
  if (format == nullptr) return {};
  const std::string text = format;
  const std::size_t open = text.rfind('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return text.substr(open + 1, close - open - 1);
}

// The containers of an lzma stream that are decoded here rather than by
// the archive library, so that the memory their dictionary takes is bounded:
// a stream that asks for more is reported and not read.
enum class LzmaContainer { kXz, kLzma, kLzip };

// The largest dictionary the standard presets ask for (xz -9 and -9e; lzip
// -9 asks for half of it).
constexpr std::uint64_t kLzmaDictionary = 64u << 20;

// The most memory an lzma stream may take: what liblzma reckons its decoder
// of the largest dictionary takes, and a mebibyte for the container's own
// state (headers, index, checks) beside it.
std::uint64_t LzmaMemoryLimit() {
  static const std::uint64_t limit = [] {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 9);
    options.dict_size = static_cast<std::uint32_t>(kLzmaDictionary);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::uint64_t coder = lzma_raw_decoder_memusage(filters);
    if (coder == UINT64_MAX) coder = kLzmaDictionary + (1u << 20);
    return coder + (1u << 20);
  }();
  return limit;
}

// The most memory a 7z folder's decoder may take: the largest lzma stream's,
// and beside it the small streams 7-Zip packs next to a branch converter's
// main stream (BCJ2: two of a mebibyte's dictionary) and its buffers.
std::uint64_t SevenZipMemoryLimit() { return LzmaMemoryLimit() + (4u << 20); }

const char* LzmaName(LzmaContainer container) {
  switch (container) {
    case LzmaContainer::kXz: return "xz";
    case LzmaContainer::kLzma: return "lzma";
    case LzmaContainer::kLzip: return "lzip";
  }
  return "xz";
}

class CXzSource : public IByteSource {
 public:
  CXzSource(IByteSource& inner, CDecoder& decoder, const std::string& route, LzmaContainer container)
      : inner_(inner), decoder_(decoder), route_(route), container_(container), memory_(decoder.options().memory) {
    const std::uint64_t limit = LzmaMemoryLimit();
    switch (container) {
      case LzmaContainer::kXz: ok_ = lzma_stream_decoder(&z_, limit, LZMA_CONCATENATED) == LZMA_OK; break;
      case LzmaContainer::kLzma: ok_ = lzma_alone_decoder(&z_, limit) == LZMA_OK; break;
      case LzmaContainer::kLzip: ok_ = lzma_lzip_decoder(&z_, limit, LZMA_CONCATENATED) == LZMA_OK; break;
    }
  }
  ~CXzSource() override { lzma_end(&z_); }
  CXzSource(const CXzSource&) = delete;
  CXzSource& operator=(const CXzSource&) = delete;

  std::size_t Read(void* buffer, std::size_t n) override {
    if (!ok_ || ended_) return 0;
    // The dictionary's pages are touched as output fills them, up to its
    // size: what this read may add is held before it is decoded. Until the
    // first output the dictionary's size is not known yet.
    const std::uint64_t dictionary = z_.total_out == 0 ? LzmaMemoryLimit() : lzma_memusage(&z_);
    if (!memory_.GrowTo(std::min<std::uint64_t>(z_.total_out + n, dictionary))) {
      // The scan was given up: the file ends here, quietly.
      decoder_.file_stopped = true;
      End();
      return 0;
    }
    z_.next_out = static_cast<std::uint8_t*>(buffer);
    z_.avail_out = n;
    while (z_.avail_out == n) {
      lzma_action action = LZMA_RUN;
      if (z_.avail_in == 0 && !input_ended_) {
        const std::size_t got = inner_.Read(in_, sizeof(in_));
        state_.consumed += got;
        z_.next_in = in_;
        z_.avail_in = got;
        if (got == 0) input_ended_ = true;
      }
      if (input_ended_) action = LZMA_FINISH;
      const lzma_ret r = lzma_code(&z_, action);
      if (r == LZMA_STREAM_END) {
        End();
        break;
      }
      if (r != LZMA_OK) {
        state_.failed = true;
        decoder_.Problem(route_, r == LZMA_MEMLIMIT_ERROR
                                     ? "needs more than " + std::to_string(LzmaMemoryLimit()) +
                                           " bytes of memory to decode, not read"
                                     : std::string("damaged (") + LzmaName(container_) + " data)");
        End();
        break;
      }
    }
    return n - z_.avail_out;
  }
  const CDecoder::CInnerStream& state() const { return state_; }

 private:
  // The dictionary is given back as soon as the stream ends, not when the
  // members read from it are done with.
  void End() {
    ended_ = true;
    lzma_end(&z_);
    memory_.Clear();
  }

  IByteSource& inner_;
  CDecoder& decoder_;
  const std::string& route_;
  LzmaContainer container_;
  // Declared before the stream, so that it is given back after lzma_end.
  CMemoryHold memory_;
  lzma_stream z_ = LZMA_STREAM_INIT;
  std::uint8_t in_[kReadBytes];
  CDecoder::CInnerStream state_;
  bool ok_ = false;
  bool ended_ = false;
  bool input_ended_ = false;
};

// A bzip2 stream, its members joined as a gzip stream's (joined_stream.h).
class CBzip2Source final : public CJoinedStreamSource {
 public:
  CBzip2Source(IByteSource& inner, CDecoder& decoder, const std::string& route)
      : CJoinedStreamSource(inner, decoder, route, "bzip2") {
    ok_ = BZ2_bzDecompressInit(&z_, 0, 0) == BZ_OK;
  }
  ~CBzip2Source() override {
    if (ok_) BZ2_bzDecompressEnd(&z_);
  }

 private:
  Step Decode(const unsigned char*& in, std::size_t& in_left, unsigned char*& out, std::size_t& out_left) override {
    z_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
    z_.avail_in = static_cast<unsigned int>(in_left);
    z_.next_out = reinterpret_cast<char*>(out);
    z_.avail_out = static_cast<unsigned int>(out_left);
    const int r = BZ2_bzDecompress(&z_);
    in = reinterpret_cast<const unsigned char*>(z_.next_in);
    in_left = z_.avail_in;
    out = reinterpret_cast<unsigned char*>(z_.next_out);
    out_left = z_.avail_out;
    if (r == BZ_STREAM_END) return Step::kMemberEnd;
    return r == BZ_OK ? Step::kGoOn : Step::kDamaged;
  }
  bool Restart() override {
    BZ2_bzDecompressEnd(&z_);
    z_ = bz_stream{};
    ok_ = BZ2_bzDecompressInit(&z_, 0, 0) == BZ_OK;
    return ok_;
  }

  bz_stream z_{};
};

// The lzma container a compressed stream begins with, if any.
std::optional<LzmaContainer> LzmaContainerOf(const unsigned char* head, std::size_t n) {
  if (n >= 6 && std::memcmp(head, "\xfd" "7zXZ\x00", 6) == 0) return LzmaContainer::kXz;
  if (n >= 5 && std::memcmp(head, "LZIP\x01", 5) == 0) return LzmaContainer::kLzip;
  // Any other compressed stream that begins like this was taken for lzma.
  if (n >= 14 && head[0] == 0x5d && head[13] == 0) return LzmaContainer::kLzma;
  return std::nullopt;
}

constexpr const char* kExternalProgramText = "needs an external program, not read";

// lzop, lrzip and grzip: the library reads them only by running their
// programs, which a scan does not start.
bool NeedsExternalProgram(const unsigned char* head, std::size_t n) {
  return (n >= 9 && std::memcmp(head, "\x89LZO\x00\r\n\x1a\n", 9) == 0) ||
         (n >= 5 && std::memcmp(head, "LRZI\x00", 5) == 0) ||
         (n >= 12 && std::memcmp(head, "GRZipII\x00\x02\x04:)", 12) == 0);
}

// Has the library decode lz4 and compress (.Z) streams; false when
// the stream at head is one of those and the library could read it only by
// running a program (it was built without the format's own library).
bool SupportBuiltIn(struct archive* a, const unsigned char* head) {
  const auto is = [head](const char* magic, std::size_t size) {
    return head != nullptr && std::memcmp(head, magic, size) == 0;
  };
  const struct {
    int (*support)(struct archive*);
    bool meant;  // the stream is of this kind
  } filters[] = {
      {archive_read_support_filter_lz4, is("\x04\x22\x4d\x18", 4) || is("\x02\x21\x4c\x18", 4)},
      {archive_read_support_filter_compress, is("\x1f\x9d", 2)},
  };
  bool built_in = true;
  // ARCHIVE_WARN: only through the external program.
  for (const auto& f : filters)
    if (f.support(a) != ARCHIVE_OK && f.meant) built_in = false;
  return built_in;
}

// A zstd stream (its frames one after the other), decoded here rather than
// by the archive library, so that the memory its window takes is bounded
// like an lzma dictionary: up to the 64 MiB of the largest level without
// --long, a stream that asks for more is reported and not read; and held of
// the budget as the window fills.
class CZstdSource final : public CJoinedStreamSource {
 public:
  static constexpr int kWindowLog = 26;

  CZstdSource(IByteSource& inner, CDecoder& decoder, const std::string& route)
      : CJoinedStreamSource(inner, decoder, route, "zstd"), memory_(decoder.options().memory) {
    z_ = ZSTD_createDStream();
    ok_ = z_ != nullptr && !ZSTD_isError(ZSTD_DCtx_setParameter(z_, ZSTD_d_windowLogMax, kWindowLog));
  }
  ~CZstdSource() override {
    ZSTD_freeDStream(z_);
    memory_.Clear();
  }

  // The most memory the stream may take: its largest window, and a
  // mebibyte for what the library keeps beside it (two blocks of 128 KiB
  // and its tables).
  static constexpr std::uint64_t MemoryLimit() { return (std::uint64_t{1} << kWindowLog) + (1u << 20); }

 private:
  Step Decode(const unsigned char*& in, std::size_t& in_left, unsigned char*& out, std::size_t& out_left) override {
    // The window's pages are touched as output fills them, up to its size,
    // which is known once the first frame's header was read.
    const std::uint64_t window = decoded_ == 0 ? MemoryLimit() : ZSTD_sizeof_DStream(z_);
    if (!memory_.GrowTo(std::min<std::uint64_t>(decoded_ + out_left, window))) return Step::kGivenUp;
    ZSTD_inBuffer input{in, in_left, 0};
    ZSTD_outBuffer output{out, out_left, 0};
    const std::size_t r = ZSTD_decompressStream(z_, &output, &input);
    in += input.pos;
    in_left -= input.pos;
    out += output.pos;
    out_left -= output.pos;
    decoded_ += output.pos;
    if (ZSTD_isError(r)) {
      if (ZSTD_getErrorCode(r) == ZSTD_error_frameParameter_windowTooLarge)
        failure_ = "needs more than " + std::to_string(MemoryLimit()) + " bytes of memory to decode, not read";
      return Step::kDamaged;
    }
    return r == 0 ? Step::kMemberEnd : Step::kGoOn;
  }
  // The next frame needs nothing: the stream goes on into it.
  bool Restart() override { return true; }

  CMemoryHold memory_;
  ZSTD_DStream* z_ = nullptr;
  std::uint64_t decoded_ = 0;
};

// What the decoder of a 7z archive's members takes as they decode: its
// fixed part, and its dictionary as the output of all members so far fills
// it (a solid folder's one decoder goes on from member to member).
struct CArchiveDecoderCharge {
  C7zDecoderMemory memory;
  std::uint64_t decoded = 0;
  // The most the archive's members may decode, all together, before its
  // dictionary would outgrow the memory a decoder may have.
  std::uint64_t most = UINT64_MAX;
  // What the library may decode ahead of what it gave.
  static constexpr std::uint64_t kAhead = 1u << 20;
  std::uint64_t Wanted(std::uint64_t n) const {
    return memory.fixed + std::min<std::uint64_t>(memory.dictionary, decoded + n + kAhead);
  }
};

// One member's data as the library decodes it.
class CMemberSource final : public CBoundedMember {
 public:
  // memory, when given, holds what the library's decoder of this member
  // takes as it decodes: as charge reckons it when given, else as much as
  // the member decoded, up to limit.
  CMemberSource(struct archive* a, CDecoder& decoder, const std::string& route, const CDecoder::CInnerStream* inner,
                std::uint64_t limit, std::string limit_text, CMemoryHold* memory,
                CArchiveDecoderCharge* charge = nullptr)
      : CBoundedMember(decoder, route, CompressedOf(a, inner), limit, std::move(limit_text)), a_(a), inner_(inner),
        memory_(memory), charge_(charge) {}

  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t got = CBoundedMember::Read(buffer, n);
    as_inner_.consumed = Compressed();
    as_inner_.failed = stopped() || (inner_ != nullptr && inner_->failed);
    return got;
  }

  bool fatal() const { return fatal_; }
  // This member as the stream a tar inside it is read from: its compressed
  // bytes so far, and whether it or the stream below it failed or stopped
  // (which has been reported).
  const CDecoder::CInnerStream& as_inner() const { return as_inner_; }

 private:
  std::ptrdiff_t Pull(void* buffer, std::size_t n) override {
    if (memory_ != nullptr &&
        !memory_->GrowTo(charge_ != nullptr ? charge_->Wanted(n) : std::min<std::uint64_t>(decoded() + n, limit())))
      return -1;
    la_ssize_t r;
    do {
      r = archive_read_data(a_, buffer, n);
    } while (r == ARCHIVE_RETRY);
    if (r < 0) {
      fatal_ = r == ARCHIVE_FATAL;
      // A stream decoded before the library that failed was reported: the
      // library only saw it end early.
      if (inner_ == nullptr || !inner_->failed) decoder_.Problem(route_, ErrorText(a_));
      return -1;
    }
    if (charge_ != nullptr) charge_->decoded += static_cast<std::uint64_t>(r);
    return static_cast<std::ptrdiff_t>(r);
  }

  // Bytes of the compressed input read so far: the library's count, or the
  // count of an xz stream decoded before it.
  static std::uint64_t CompressedOf(struct archive* a, const CDecoder::CInnerStream* inner) {
    return inner != nullptr ? inner->consumed : static_cast<std::uint64_t>(archive_filter_bytes(a, -1));
  }
  std::uint64_t Compressed() const override { return CompressedOf(a_, inner_); }

  struct archive* a_;
  const CDecoder::CInnerStream* inner_;
  CMemoryHold* memory_;
  CArchiveDecoderCharge* charge_;
  bool fatal_ = false;
  CDecoder::CInnerStream as_inner_;
};

}  // namespace

bool CDecoder::ReadArchive(const std::string& route, const std::string& name, IByteSource& source, int depth,
                           Kind kind, const CInnerStream* inner) {
  const unsigned char* head = nullptr;
  if (kind == Kind::kCompressed && inner == nullptr) {
    // The prefix was read ahead to sniff the stream: an xz stream is decoded
    // before the library sees it.
    auto* prefixed = dynamic_cast<CPrefixSource*>(&source);
    if (prefixed != nullptr && prefixed->prefix_size() >= 6) head = prefixed->prefix();
    const std::optional<LzmaContainer> lzma = head != nullptr ? LzmaContainerOf(head, prefixed->prefix_size())
                                                              : std::nullopt;
    if (lzma) {
      CXzSource xz(source, *this, route, *lzma);
      // A stream that could not be decoded was reported, and is no text.
      return ReadArchive(route, name, xz, depth, kind, &xz.state()) || xz.state().failed;
    }
    if (head != nullptr && NeedsExternalProgram(head, prefixed->prefix_size())) {
      Problem(route, kExternalProgramText);
      return true;
    }
    if (head != nullptr && head[0] == 0x1f && head[1] == 0x8b) {
      CGzipSource gz(source, *this, route);
      return ReadArchive(route, name, gz, depth, kind, &gz.state()) || gz.state().failed;
    }
    if (head != nullptr && std::memcmp(head, "\x28\xb5\x2f\xfd", 4) == 0) {
      CZstdSource zst(source, *this, route);
      return ReadArchive(route, name, zst, depth, kind, &zst.state()) || zst.state().failed;
    }
    if (head != nullptr && head[0] == 'B' && head[1] == 'Z' && head[2] == 'h') {
      CBzip2Source bz(source, *this, route);
      return ReadArchive(route, name, bz, depth, kind, &bz.state()) || bz.state().failed;
    }
  }
  // The library keeps a member's lzma decoder, and its dictionary, until
  // the next such member or the end of the archive: held as long.
  CMemoryHold lzma_memory(options_.memory);
  // A 7z archive keeps its index at its end and is read at random: on disk
  // through a descriptor of its own, else held in memory, within the bound
  // of a nested document. Declared before the bytes it holds.
  CMemoryHold held(options_.memory);
  std::string bytes;
  std::unique_ptr<IOpenedFile> on_disk;
  std::optional<CArchiveDecoderCharge> sevenzip;
  if (kind == Kind::k7z) {
    if (depth <= 1) on_disk = source.OpenOnDisk();
    // The library reads it in order from where it stands.
    if (on_disk != nullptr && !on_disk->Rewind()) on_disk.reset();
    if (on_disk != nullptr) {
      if (on_disk->Size() > raw_bytes) raw_bytes = on_disk->Size();
    } else if (!Buffer(source, bytes, held)) {
      if (!Cancelled()) Problem(route, depth > 1 ? "too large to read inside a container" : "too large to read");
      return depth > 1;
    }
    // What its folders' decoders take, weighed before the library gives
    // them whatever their properties ask for. A header that cannot be read
    // here is the library's to read or report; its members are then bounded
    // as lzma members of a zip.
    const ReadAt read_at = on_disk != nullptr ? ReadAt([&on_disk](void* buffer, std::size_t n, std::uint64_t offset) {
      return on_disk->ReadAt(buffer, n, offset);
    })
                                              : ReadAt([&bytes](void* buffer, std::size_t n, std::uint64_t offset) {
                                                  if (offset > bytes.size() || n > bytes.size() - offset) return false;
                                                  std::memcpy(buffer, bytes.data() + offset, n);
                                                  return true;
                                                });
    const std::optional<C7zDecoderMemory> memory =
        SevenZipDecoderMemory(read_at, on_disk != nullptr ? on_disk->Size() : bytes.size(), SevenZipMemoryLimit());
    if (memory) {
      // What a decoder takes at once must fit; a dictionary larger than
      // what is left fills only as the output grows, so the members are
      // read until it would outgrow the rest.
      const std::uint64_t most_memory = SevenZipMemoryLimit();
      if (memory->fixed + CArchiveDecoderCharge::kAhead >= most_memory) {
        std::string text = "needs more than ";
        Problem(route, text.append(std::to_string(most_memory)).append(" bytes of memory to decode, not read"));
        return true;
      }
      sevenzip.emplace();
      sevenzip->memory = *memory;
      if (memory->fixed + memory->dictionary > most_memory)
        sevenzip->most = most_memory - memory->fixed - CArchiveDecoderCharge::kAhead;
      // The header the library decodes as it opens the archive.
      if (!lzma_memory.GrowTo(sevenzip->Wanted(0))) {
        file_stopped = true;
        return true;
      }
    }
  }
  struct archive* a = archive_read_new();
  if (a == nullptr) return false;
  if (inner == nullptr && kind != Kind::k7z) {
    // A stream decoded before the library is not decoded again by it: a
    // compressed file inside is a member, sniffed and nested like any other,
    // and not a filter stacked on the library's own.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    // Those the library decodes itself; one that would run a program in its
    // place is left off, and its stream named as not read.
    if (!SupportBuiltIn(a, head)) {
      Problem(route, kExternalProgramText);
      archive_read_free(a);
      return true;
    }
  }
  if (kind == Kind::kZip) {
    archive_read_support_format_zip_streamable(a);
  } else if (kind == Kind::k7z) {
    archive_read_support_format_7zip(a);
  } else if (kind == Kind::kCompressed) {
    // The one stream it holds; whether that is a tar is told below from its
    // first bytes, since the library takes a stream that begins with a block
    // of zeros for an empty tar.
    archive_read_support_format_raw(a);
  } else {
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
  }
  auto input = std::make_unique<CArchiveInput>();
  input->source = &source;
  const int opened = on_disk != nullptr  ? archive_read_open_fd(a, on_disk->Descriptor(), kReadBytes)
                     : kind == Kind::k7z ? archive_read_open_memory(a, bytes.data(), bytes.size())
                                         : archive_read_open(a, input.get(), nullptr, ReadInput, nullptr);
  // The library reads the descriptor and leaves it open.
  const auto free_archive = [&] {
    archive_read_free(a);
    on_disk.reset();
  };
  if (opened != ARCHIVE_OK) {
    if (inner == nullptr || !inner->failed) Problem(route, TooManyFilters(a) ? std::string("nested too deep") : ErrorText(a));
    free_archive();
    return false;
  }

  bool any = false;
  int failures = 0;
  std::uint64_t streams_seen = 0;  // members with data so far
  std::vector<unsigned char> rest;
  for (;;) {
    if (file_stopped) break;
    struct archive_entry* entry = nullptr;
    const int r = NextHeader(a, &entry);
    if (r == ARCHIVE_EOF) break;
    if (r == ARCHIVE_RETRY && ++failures < 3) continue;
    if (r < ARCHIVE_WARN) {
      Problem(route, ErrorText(a));
      if (r == ARCHIVE_FATAL || ++failures >= 3) break;
      continue;
    }
    failures = 0;
    any = true;
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) ++streams_seen;

    std::string member;
    if (archive_format(a) == ARCHIVE_FORMAT_RAW) {
      member = InnerName(name);
    } else {
      const char* path = archive_entry_pathname(entry);
      member = path != nullptr ? path : "";
    }
    if (member.empty()) continue;
    if (!Eligible(member)) continue;
    const std::string member_route = JoinRoute(route, member);
    if (archive_entry_is_data_encrypted(entry)) {
      Problem(member_route, "encrypted, not read");
      continue;
    }

    std::uint64_t limit = options_.max_decoded_bytes;
    std::string limit_text = SizeLimitText(limit);
    // The library gives a zip member's lzma decoder, and a 7z archive's
    // whose header could not be weighed, whatever dictionary it asks for:
    // bounded by what it decodes.
    const std::string method = kind == Kind::kZip ? ZipMethod(a) : kind == Kind::k7z ? "7z" : std::string();
    const bool lzma = method == "lzma" || method == "xz" || method == "7z";
    if (lzma && !sevenzip && options_.max_lzma_member_bytes < limit) {
      limit = options_.max_lzma_member_bytes;
      limit_text = "stopped: compressed with " + method + ", decodes to more than " + std::to_string(limit) + " bytes";
    }
    if (sevenzip && sevenzip->most != UINT64_MAX) {
      const std::uint64_t left = sevenzip->most > sevenzip->decoded ? sevenzip->most - sevenzip->decoded : 0;
      if (left < limit) {
        limit = left;
        limit_text = "stopped: needs more than ";
        limit_text.append(std::to_string(SevenZipMemoryLimit())).append(" bytes of memory to decode further");
      }
    }
    CMemberSource data(a, *this, member_route, inner, limit, std::move(limit_text), lzma ? &lzma_memory : nullptr,
                       sevenzip ? &*sevenzip : nullptr);
    if (kind == Kind::kCompressed) {
      // A compressed tar is read as the file's own archive, its members
      // named as in a plain tar; anything else is the one member.
      CPrefixSource peeked(data);
      peeked.Fill(kSniffBytes);
      if (SniffKind(member, peeked.prefix(), peeked.prefix_size()) == Kind::kTar && options_.documents)
        ReadArchive(route, name, peeked, depth, Kind::kTar, &data.as_inner());
      else
        DecodeStream(member_route, BaseName(member), peeked, depth);
    } else if (kind == Kind::kZip && ReadsAsXmlText(name, member)) {
      // An office document's XML: its text, not its markup.
      ReadXmlText(*this, member_route, data, data.as_inner());
    } else if (kind != Kind::k7z && archive_entry_size_is_set(entry) && options_.handover != nullptr) {
      // A document among the members is decoded on another thread while
      // the members after it are read here.
      CPrefixSource peeked(data);
      peeked.Fill(kSniffBytes);
      const auto size = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
      if (!HandOver(member_route, BaseName(member), peeked, size, depth))
        DecodeStream(member_route, BaseName(member), peeked, depth);
    } else {
      DecodeStream(member_route, BaseName(member), data, depth);
    }
    // What the member's reader left is read out here, within the bounds,
    // rather than skipped by the library, which would inflate it unbounded.
    rest.resize(kReadBytes);
    while (data.Read(rest.data(), rest.size()) > 0) {
    }
    if (data.fatal()) break;
    // A member cut by its bound is never read to its end, which would
    // decode all of it: the library skips its compressed bytes when it knows
    // how many they are (a tar's members, and a zip member whose sizes its
    // header gives). A zip member that only ends with a descriptor after its
    // data is found only by decoding it whole: what follows is given up.
    if (data.limited() && kind == Kind::kZip && !archive_entry_size_is_set(entry)) {
      Problem(route, "members after " + member + " not read: its end cannot be found without decoding it whole");
      break;
    }
    // The library skips the rest of a 7z member by decoding it, and the
    // members after it in its folder lie beyond: a member that stopped ends
    // the archive, said when members with data were to follow.
    if (kind == Kind::k7z && data.stopped()) {
      if (data.limited() && (!sevenzip || streams_seen < sevenzip->memory.streams))
        Problem(route, "members after " + member + " not read: its end cannot be found without decoding it whole");
      break;
    }
  }
  free_archive();
  return any;
}

}  // namespace velnor::decode
