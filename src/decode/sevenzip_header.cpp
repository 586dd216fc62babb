// SPDX-License-Identifier: MIT
// The header of a 7z archive as far as its folders' coders: the signature
// header (checked), the next header (checked, and decoded first when it is
// packed), and in it the main streams' folders. What follows them (the
// members' sizes and names) is the library's to read.

#include "decode/sevenzip_header.h"
#include "decode/little_endian.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velnor::decode {
namespace {

enum Property : std::uint8_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kArchiveProperties = 0x02,
  kAdditionalStreamsInfo = 0x03,
  kMainStreamsInfo = 0x04,
  kPackInfo = 0x06,
  kUnpackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kCrc = 0x0a,
  kFolder = 0x0b,
  kCodersUnpackSize = 0x0c,
  kNumUnpackStream = 0x0d,
  kEncodedHeader = 0x17,
};

constexpr std::uint64_t kLzma = 0x030101;
constexpr std::uint64_t kLzma2 = 0x21;
constexpr std::uint64_t kPpmd = 0x030401;
constexpr std::uint64_t kBcj2 = 0x0303011b;
constexpr std::uint64_t kBzip2 = 0x040202;

// What the library keeps beside a folder's coders: its buffers of packed
// and decoded bytes.
constexpr std::uint64_t kFolderBuffers = 1u << 20;
constexpr std::size_t kChunk = 64u << 10;

// The header's bytes in order, pulled in as they are needed. One that runs
// out, or finds what 7-Zip never writes, goes bad and stays bad, giving
// zeros, so that a caller checks once after a run of reads.
class CHeaderReader {
 public:
  // more appends the header's next bytes to what it is given; false when
  // there are none.
  explicit CHeaderReader(std::function<bool(std::string&)> more) : more_(std::move(more)) {}

  std::uint8_t Byte() { return Have(1) ? static_cast<std::uint8_t>(bytes_[at_++]) : 0; }
  // The format's numbers: the first byte's leading ones count the bytes
  // that follow, its rest are the highest bits.
  std::uint64_t Number() {
    const std::uint8_t first = Byte();
    std::uint64_t value = 0;
    std::uint8_t mask = 0x80;
    for (int i = 0; i < 8; ++i) {
      if ((first & mask) == 0) return value | static_cast<std::uint64_t>(first & (mask - 1)) << (8 * i);
      value |= static_cast<std::uint64_t>(Byte()) << (8 * i);
      mask = static_cast<std::uint8_t>(mask >> 1);
    }
    return value;
  }
  // A count of at most most things.
  std::uint64_t Count(std::uint64_t most) {
    const std::uint64_t n = Number();
    if (n > most) Fail();
    return ok_ ? n : 0;
  }
  std::string Take(std::size_t n) {
    if (!Have(n)) return {};
    std::string out = bytes_.substr(at_, n);
    at_ += n;
    return out;
  }
  void Skip(std::uint64_t n) {
    while (ok_ && n > 0) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, kChunk));
      if (Have(step)) at_ += step;
      n -= step;
    }
  }
  void Expect(std::uint8_t id) {
    if (Byte() != id) Fail();
  }
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }
  // A header that asks for more than any decoder is given: not read here,
  // and not to be handed to the library either.
  void Refuse() {
    refused_ = true;
    ok_ = false;
  }
  bool refused() const { return refused_; }

 private:
  bool Have(std::size_t n) {
    if (at_ >= kChunk) {
      bytes_.erase(0, at_);
      at_ = 0;
    }
    while (ok_ && bytes_.size() - at_ < n)
      if (!more_(bytes_)) ok_ = false;
    return ok_;
  }

  std::function<bool(std::string&)> more_;
  std::string bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
  bool refused_ = false;
};

struct CCoder {
  std::uint64_t id = 0;
  std::string properties;
};

// A folder as far as its memory goes, its coders weighed as they are read,
// so that a header naming many folders holds a few words for each.
struct CFolder {
  // The coders' parts taken from the start, and their dictionaries: the
  // largest, the sum of the others and how many have one.
  std::uint64_t fixed = 0;
  std::uint64_t largest_dictionary = 0;
  std::uint64_t other_dictionaries = 0;
  std::uint64_t dictionaries = 0;
  bool valid = true;  // every coder's properties are ones a decoder takes
  std::uint64_t out_streams = 0;
  std::uint64_t unpack_size = 0;  // of its last out stream: what a one-coder folder gives
  std::uint64_t largest_unpack_size = 0;  // of any of its coders' output
};

bool CoderMemory(const CCoder& coder, std::uint64_t& fixed, std::uint64_t& dictionary);

// A folder; its coders are also given to coders when asked for.
void ReadFolder(CHeaderReader& r, CFolder& folder, std::vector<CCoder>* coders_kept = nullptr) {
  // 7-Zip writes at most 64 coders and streams to a folder.
  const std::uint64_t coders = r.Count(64);
  if (coders == 0) r.Fail();
  std::uint64_t in_streams = 0;
  for (std::uint64_t i = 0; i < coders && r.ok(); ++i) {
    const std::uint8_t flags = r.Byte();
    // Alternative methods were planned and never written.
    if ((flags & 0x80) != 0 || (flags & 0x0f) > 8) r.Fail();
    CCoder coder;
    for (const char c : r.Take(flags & 0x0f)) coder.id = coder.id << 8 | static_cast<unsigned char>(c);
    std::uint64_t in = 1;
    std::uint64_t out = 1;
    if ((flags & 0x10) != 0) {
      in = r.Count(64);
      out = r.Count(64);
    }
    if ((flags & 0x20) != 0) coder.properties = r.Take(static_cast<std::size_t>(r.Count(1u << 16)));
    in_streams += in;
    folder.out_streams += out;
    std::uint64_t fixed = 0;
    std::uint64_t dictionary = 0;
    if (!r.ok()) break;
    if (!CoderMemory(coder, fixed, dictionary)) folder.valid = false;
    folder.fixed += fixed;
    if (dictionary != 0) {
      ++folder.dictionaries;
      folder.other_dictionaries += std::min(dictionary, folder.largest_dictionary);
      folder.largest_dictionary = std::max(dictionary, folder.largest_dictionary);
    }
    if (coders_kept != nullptr) coders_kept->push_back(std::move(coder));
  }
  if (folder.out_streams == 0 || folder.out_streams > 64 || in_streams > 64) r.Fail();
  if (!r.ok()) return;
  const std::uint64_t bind_pairs = folder.out_streams - 1;
  for (std::uint64_t i = 0; i < bind_pairs * 2 && r.ok(); ++i) r.Number();
  if (in_streams < bind_pairs) r.Fail();
  const std::uint64_t packed = in_streams - bind_pairs;
  if (packed > 1)
    for (std::uint64_t i = 0; i < packed && r.ok(); ++i) r.Number();
}

void SkipDigests(CHeaderReader& r, std::uint64_t n) {
  std::uint64_t defined = n;
  if (r.Byte() == 0) {
    defined = 0;
    for (std::uint64_t i = 0; i < (n + 7) / 8 && r.ok(); ++i) {
      const unsigned bits = r.Byte();
      for (int b = 7; b >= 0; --b)
        if (i * 8 + static_cast<std::uint64_t>(7 - b) < n && ((bits >> b) & 1) != 0) ++defined;
    }
  }
  r.Skip(defined * 4);
}

// The pack streams' position and sizes; at kEnd.
void ReadPackInfo(CHeaderReader& r, std::uint64_t& position, std::vector<std::uint64_t>& sizes) {
  position = r.Number();
  const std::uint64_t n = r.Count(std::uint64_t{1} << 32);
  for (;;) {
    const std::uint8_t id = r.Byte();
    if (!r.ok() || id == kEnd) break;
    if (id == kSize) {
      for (std::uint64_t i = 0; i < n && r.ok(); ++i) sizes.push_back(r.Number());
    } else if (id == kCrc) {
      SkipDigests(r, n);
    } else {
      r.Fail();
    }
  }
}

// The most folders an archive may have (one solid block, or one file, each):
// the library keeps a record of every one, so a header that names billions
// in a few bytes of packed data is refused rather than handed to it.
constexpr std::uint64_t kMostFolders = std::uint64_t{1} << 20;

// The folders of an UnpackInfo, to its end; the first one's coders are
// also given to coders when asked for.
void ReadFolders(CHeaderReader& r, std::vector<CFolder>& folders, std::vector<CCoder>* coders = nullptr) {
  r.Expect(kFolder);
  const std::uint64_t n = r.Number();
  if (n > kMostFolders) r.Refuse();
  // Folders kept in another stream: 7-Zip never writes them.
  if (r.Byte() != 0) r.Fail();
  if (r.ok()) folders.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
    folders.emplace_back();
    ReadFolder(r, folders.back(), i == 0 ? coders : nullptr);
  }
  r.Expect(kCodersUnpackSize);
  for (CFolder& folder : folders)
    for (std::uint64_t i = 0; i < folder.out_streams && r.ok(); ++i) {
      folder.unpack_size = r.Number();
      folder.largest_unpack_size = std::max(folder.largest_unpack_size, folder.unpack_size);
    }
  std::uint8_t id = r.Byte();
  if (id == kCrc) {
    SkipDigests(r, folders.size());
    id = r.Byte();
  }
  if (id != kEnd) r.Fail();
}

// A streams info's pack info and folders, and how many members' data the
// folders hold (each one unless it says); nothing when it has no folders.
void ReadStreams(CHeaderReader& r, std::uint64_t& position, std::vector<std::uint64_t>& sizes,
                 std::vector<CFolder>& folders, std::uint64_t* streams = nullptr,
                 std::vector<CCoder>* coders = nullptr) {
  std::uint8_t id = r.Byte();
  if (id == kPackInfo) {
    ReadPackInfo(r, position, sizes);
    id = r.Byte();
  }
  if (id != kUnpackInfo) return;
  ReadFolders(r, folders, coders);
  if (streams == nullptr) return;
  *streams = folders.size();
  if (r.Byte() == kSubStreamsInfo && r.Byte() == kNumUnpackStream) {
    *streams = 0;
    for (std::size_t i = 0; i < folders.size() && r.ok(); ++i) *streams += r.Number();
  }
}

// An LZMA or LZMA2 coder's filter, its options decoded by liblzma; false
// when the properties are not valid ones.
struct CLzmaFilter {
  lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::unique_ptr<lzma_options_lzma, void (*)(lzma_options_lzma*)> options{nullptr,
                                                                          [](lzma_options_lzma* o) { free(o); }};
  bool Decode(const CCoder& coder) {
    lzma_filter f{coder.id == kLzma ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2, nullptr};
    if (lzma_properties_decode(&f, nullptr, reinterpret_cast<const std::uint8_t*>(coder.properties.data()),
                               coder.properties.size()) != LZMA_OK)
      return false;
    options.reset(static_cast<lzma_options_lzma*>(f.options));
    filters[0] = f;
    return true;
  }
  std::uint64_t dictionary() const { return options->dict_size; }
};

// One coder's memory: taken from the start, and its dictionary (0 for a
// coder without one); false for properties no decoder takes.
bool CoderMemory(const CCoder& coder, std::uint64_t& fixed, std::uint64_t& dictionary) {
  dictionary = 0;
  switch (coder.id) {
    case kLzma:
    case kLzma2: {
      CLzmaFilter filter;
      if (!filter.Decode(coder)) return false;
      const std::uint64_t memory = lzma_raw_decoder_memusage(filter.filters);
      if (memory == UINT64_MAX) return false;
      dictionary = filter.dictionary();
      fixed = memory > dictionary ? memory - dictionary : 0;
      return true;
    }
    case kPpmd:
      // The model is allocated whole and may fill faster than its output.
      if (coder.properties.size() < 5) return false;
      fixed = U32(reinterpret_cast<const unsigned char*>(coder.properties.data()) + 1) + (1u << 16);
      return true;
    case kBcj2:
      fixed = 4 * kChunk;
      return true;
    case kBzip2:
      // Its tables for blocks of 900 kB.
      fixed = 4u << 20;
      return true;
    default:
      // Deflate's window, the branch converters' and the delta filter's
      // small state; a coder the library lacks is refused by it.
      fixed = 256u << 10;
      return true;
  }
}

// A folder's memory: its largest dictionary grows, every other part is
// fixed; false when a coder's properties are not valid. A dictionary is
// touched no further than its coder's output, so one larger than what the
// folder decodes to takes no more than that (7-Zip asks for a dictionary
// of its level's size for data far smaller).
bool FolderMemory(const CFolder& folder, C7zDecoderMemory& memory) {
  if (!folder.valid) return false;
  const std::uint64_t most = folder.largest_unpack_size;
  memory = C7zDecoderMemory{kFolderBuffers + folder.fixed, std::min(folder.largest_dictionary, most)};
  // The other dictionaries each touched no further than the output: at most
  // their sum, and at most that many outputs.
  if (folder.dictionaries > 1)
    memory.fixed += std::min(folder.other_dictionaries,
                             most > UINT64_MAX / (folder.dictionaries - 1) ? UINT64_MAX : (folder.dictionaries - 1) * most);
  return true;
}

void Widen(C7zDecoderMemory& all, const C7zDecoderMemory& one) {
  all.fixed = std::max(all.fixed, one.fixed);
  all.dictionary = std::max(all.dictionary, one.dictionary);
}

// The next header's bytes, read in chunks from the file.
std::function<bool(std::string&)> FileBytes(const ReadAt& read_at, std::uint64_t offset, std::uint64_t size) {
  return [&read_at, offset, size, done = std::uint64_t{0}](std::string& bytes) mutable {
    if (done == size) return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kChunk));
    const std::size_t was = bytes.size();
    bytes.resize(was + n);
    if (!read_at(bytes.data() + was, n, offset + done)) return false;
    done += n;
    return true;
  };
}

bool Crc(const ReadAt& read_at, std::uint64_t offset, std::uint64_t size, std::uint32_t expected) {
  uLong crc = crc32(0, nullptr, 0);
  std::vector<unsigned char> chunk(kChunk);
  for (std::uint64_t done = 0; done < size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kChunk));
    if (!read_at(chunk.data(), n, offset + done)) return false;
    crc = crc32(crc, chunk.data(), static_cast<uInt>(n));
    done += n;
  }
  return crc == expected;
}

// A packed header decoded as it is read, within the unpack size its folder
// gives; the coder's memory was weighed before.
class CPackedHeader {
 public:
  CPackedHeader(const ReadAt& read_at, std::uint64_t offset, std::uint64_t packed, std::uint64_t unpacked)
      : read_at_(read_at), offset_(offset), packed_(packed), unpacked_(unpacked) {}
  ~CPackedHeader() { lzma_end(&z_); }
  CPackedHeader(const CPackedHeader&) = delete;
  CPackedHeader& operator=(const CPackedHeader&) = delete;

  bool Begin(const CLzmaFilter& filter) { return lzma_raw_decoder(&z_, filter.filters) == LZMA_OK; }

  bool More(std::string& bytes) {
    if (z_.total_out >= unpacked_) return false;
    const std::size_t was = bytes.size();
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(unpacked_ - z_.total_out, kChunk));
    bytes.resize(was + room);
    z_.next_out = reinterpret_cast<std::uint8_t*>(bytes.data() + was);
    z_.avail_out = room;
    while (z_.avail_out == room) {
      if (z_.avail_in == 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(packed_ - read_, sizeof(in_)));
        if (n == 0 || !read_at_(in_, n, offset_ + read_)) break;
        read_ += n;
        z_.next_in = in_;
        z_.avail_in = n;
      }
      const lzma_ret r = lzma_code(&z_, LZMA_RUN);
      if (r != LZMA_OK && r != LZMA_STREAM_END) break;
      if (r == LZMA_STREAM_END) break;
    }
    bytes.resize(was + (room - z_.avail_out));
    return z_.avail_out < room;
  }

 private:
  const ReadAt& read_at_;
  std::uint64_t offset_;
  std::uint64_t packed_;
  std::uint64_t unpacked_;
  std::uint64_t read_ = 0;
  lzma_stream z_ = LZMA_STREAM_INIT;
  std::uint8_t in_[kChunk];
};

// A decoded header's main folders (after its archive properties).
bool ReadHeader(CHeaderReader& r, std::vector<CFolder>& folders, std::uint64_t& streams) {
  std::uint8_t id = r.Byte();
  if (id == kArchiveProperties) {
    for (std::uint8_t type = r.Byte(); r.ok() && type != 0; type = r.Byte()) r.Skip(r.Number());
    id = r.Byte();
  }
  // Streams for the header's own use: 7-Zip never writes them.
  if (id == kAdditionalStreamsInfo) return false;
  if (id == kMainStreamsInfo) {
    std::uint64_t position = 0;
    std::vector<std::uint64_t> sizes;
    ReadStreams(r, position, sizes, folders, &streams);
  }
  return r.ok();
}

// What an archive is given that no decoder is ever given.
std::optional<C7zDecoderMemory> Refused() { return C7zDecoderMemory{UINT64_MAX / 2, 0}; }

}  // namespace

std::optional<C7zDecoderMemory> SevenZipDecoderMemory(const ReadAt& read_at, std::uint64_t size,
                                                      std::uint64_t max_memory) {
  unsigned char start[32];
  if (size < sizeof(start) || !read_at(start, sizeof(start), 0)) return std::nullopt;
  if (std::memcmp(start, "7z\xbc\xaf\x27\x1c", 6) != 0 ||
      crc32(crc32(0, nullptr, 0), start + 12, 20) != U32(start + 8))
    return std::nullopt;
  const std::uint64_t next_offset = U64(start + 12);
  const std::uint64_t next_size = U64(start + 20);
  if (next_offset > size - 32 || next_size > size - 32 - next_offset) return std::nullopt;
  // An archive of nothing.
  if (next_size == 0) return C7zDecoderMemory{};
  if (!Crc(read_at, 32 + next_offset, next_size, U32(start + 28))) return std::nullopt;

  CHeaderReader next(FileBytes(read_at, 32 + next_offset, next_size));
  const std::uint8_t id = next.Byte();
  std::vector<CFolder> folders;
  C7zDecoderMemory memory;
  std::uint64_t header_bytes = 0;
  if (id == kHeader) {
    if (!ReadHeader(next, folders, memory.streams)) return next.refused() ? Refused() : std::nullopt;
    // The library holds the header it read.
    header_bytes = next_size;
  } else if (id == kEncodedHeader) {
    std::uint64_t position = 0;
    std::vector<std::uint64_t> sizes;
    std::vector<CFolder> packed;
    std::vector<CCoder> coders;
    ReadStreams(next, position, sizes, packed, nullptr, &coders);
    // One LZMA or LZMA2 coder, as 7-Zip packs a header (an encrypted one is
    // the library's to refuse).
    if (!next.ok() || packed.size() != 1 || sizes.empty() || coders.size() != 1) return std::nullopt;
    const CCoder& coder = coders[0];
    if (coder.id != kLzma && coder.id != kLzma2) return std::nullopt;
    if (!FolderMemory(packed[0], memory)) return std::nullopt;
    if (memory.fixed + memory.dictionary > max_memory) return memory;
    // The library holds the whole header it unpacks.
    if (packed[0].unpack_size > max_memory) return Refused();
    if (position > size - 32 || sizes[0] > size - 32 - position) return std::nullopt;
    CLzmaFilter filter;
    if (!filter.Decode(coder)) return std::nullopt;
    CPackedHeader header(read_at, 32 + position, sizes[0], packed[0].unpack_size);
    if (!header.Begin(filter)) return std::nullopt;
    CHeaderReader r([&header](std::string& bytes) { return header.More(bytes); });
    if (r.Byte() != kHeader || !ReadHeader(r, folders, memory.streams)) return r.refused() ? Refused() : std::nullopt;
    header_bytes = packed[0].unpack_size;
  } else {
    return std::nullopt;
  }
  for (const CFolder& folder : folders) {
    C7zDecoderMemory one;
    if (!FolderMemory(folder, one)) return std::nullopt;
    Widen(memory, one);
  }
  memory.fixed = header_bytes > UINT64_MAX / 2 ? UINT64_MAX / 2 : memory.fixed + header_bytes;
  return memory;
}

}  // namespace velnor::decode
