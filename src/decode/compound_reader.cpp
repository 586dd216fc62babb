// SPDX-License-Identifier: MIT
// Compound files through libgsf: the file is opened from disk when it lies
// there (it is read at random) and held in memory, up to a bound, inside a
// container. Each storage is read for the formats it holds, each other
// stream as it is and for its UTF-16 runs, the property sets (author,
// company, and the like) for their strings.

#include <cstdio>
#include <cstring>
#include <mutex>

#include "decode/compound.h"
#include "decode/little_endian.h"
#include "decode/raw_stream.h"

namespace velnor::decode {
namespace {

void DropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // A damaged file is reported once by us; the library's warnings on
    // stderr would only repeat it, sector by sector. Some of them come
    // without a domain of their own, so messages without one are dropped
    // too: the other libraries of this module name theirs.
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"})
      g_log_set_handler(domain, levels, DropMessage, nullptr);
    g_log_set_handler(nullptr, levels, DropMessage, nullptr);
  });
}

bool HasChild(GsfInfile* storage, const char* name) {
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n; ++i) {
    const char* child = gsf_infile_name_by_index(storage, i);
    if (child != nullptr && std::strcmp(child, name) == 0) return true;
  }
  return false;
}

// An Outlook message: its properties and the names of its named ones.
bool IsMessage(GsfInfile* root) {
  return HasChild(root, "__properties_version1.0") && HasChild(root, "__nameid_version1.0");
}

// Storages inside storages: a damaged directory may chain them without end.
constexpr int kMaxStorageLevels = 32;

// The string values of one property set: 8-bit strings in the set's code
// page (UTF-16 when it says 1200), UTF-16 strings, vectors of either and
// variants holding them, and the names of user-defined properties.
class CPropertySet {
 public:
  CPropertySet(const std::string& data, CTextOut& out) : data_(data), out_(out) {}

  bool Read() {
    if (data_.size() < 28 || static_cast<unsigned char>(data_[0]) != 0xFE ||
        static_cast<unsigned char>(data_[1]) != 0xFF)
      return false;
    const std::uint32_t sets = Get32(24);
    if (sets > 16 || 28 + 20u * sets > data_.size()) return false;
    for (std::uint32_t s = 0; s < sets; ++s)
      if (!Set(Get32(28 + 20 * s + 16))) return false;
    return true;
  }

 private:
  std::uint32_t Get32(std::size_t at) const {
    return at + 4 <= data_.size() ? U32(reinterpret_cast<const unsigned char*>(data_.data()) + at) : 0;
  }
  bool Fits(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }

  bool Set(std::size_t start) {
    if (!Fits(start, 8)) return false;
    const std::uint32_t count = Get32(start + 4);
    if (count > (data_.size() - start) / 8) return false;
    // The code page first: it says how the 8-bit strings are kept.
    code_page_ = 1252;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = start + Get32(start + 8 + 8 * i + 4);
      if (Get32(start + 8 + 8 * i) == 1 && Fits(at, 6) && (Get32(at) & 0xFFFF) == 2)
        code_page_ = Get32(at + 4) & 0xFFFF;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t id = Get32(start + 8 + 8 * i);
      const std::size_t at = start + Get32(start + 8 + 8 * i + 4);
      if (!Fits(at, 4)) return false;
      if (id == 0) {
        Dictionary(at);
      } else {
        std::size_t end = at;
        Value(at, Get32(at) & 0xFFFF, &end);
      }
      if (out_.stopped()) return false;
    }
    return true;
  }

  // The names of user-defined properties: entries of id, length and name.
  void Dictionary(std::size_t at) {
    const std::uint32_t entries = Get32(at);
    at += 4;
    for (std::uint32_t i = 0; i < entries && Fits(at, 8); ++i) {
      const std::uint32_t length = Get32(at + 4);
      at += 8;
      const std::size_t bytes = code_page_ == 1200 ? 2 * std::size_t{length} : length;
      if (!Fits(at, bytes)) return;
      String(at, bytes, code_page_ == 1200);
      at += bytes;
      if (code_page_ == 1200) at = (at + 3) & ~std::size_t{3};
    }
  }

  // A value of type at `at` (its type already read there); *end is set past it.
  void Value(std::size_t at, std::uint32_t type, std::size_t* end) {
    constexpr std::uint32_t kVector = 0x1000;
    *end = data_.size();
    if (type & kVector) {
      const std::uint32_t n = Get32(at + 4);
      std::size_t item = at + 8;
      for (std::uint32_t i = 0; i < n && item < data_.size() && !out_.stopped(); ++i) {
        std::size_t next = item;
        if ((type & 0xFFF) == 0x0C) {  // a variant: its own type first, never a vector
          const std::uint32_t inner = Get32(item) & 0xFFFF;
          if (inner & kVector) return;
          Scalar(item, inner, &next);
        } else {
          Scalar(item - 4, type & 0xFFF, &next);
        }
        if (next <= item) return;
        item = next;
      }
      *end = item;
      return;
    }
    Scalar(at, type, end);
  }

  // A single value whose type word lies at `at`: strings are text.
  void Scalar(std::size_t at, std::uint32_t type, std::size_t* end) {
    *end = data_.size();
    const std::size_t body = at + 4;
    if (type == 0x1E || type == 0x1F) {
      const std::uint32_t n = Get32(body);
      const bool wide = type == 0x1F || code_page_ == 1200;
      const std::size_t bytes = wide ? 2 * std::size_t{n} : n;
      if (!Fits(body + 4, bytes)) return;
      String(body + 4, bytes, wide);
      *end = (body + 4 + bytes + 3) & ~std::size_t{3};
    } else if (type == 2 || type == 0x0B || type == 0x12) {
      *end = body + 4;
    } else if (type == 3 || type == 0x13 || type == 4 || type == 0x0A || type == 0x16 || type == 0x17) {
      *end = body + 4;
    } else if (type == 5 || type == 6 || type == 7 || type == 0x14 || type == 0x15 || type == 0x40) {
      *end = body + 8;
    }
    // Anything else (a clipboard picture, a blob) is no text, and ends the
    // vector it stands in.
  }

  void String(std::size_t at, std::size_t bytes, bool wide) {
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + at;
    // Up to its terminating zero.
    std::size_t n = 0;
    if (wide) {
      while (n + 1 < bytes && (p[n] | p[n + 1]) != 0) n += 2;
      out_.AppendUtf16(p, n);
      out_.EndText();
    } else {
      while (n < bytes && p[n] != 0) ++n;
      out_.AppendCodePage(code_page_, p, n);
    }
    out_.Append('\n');
  }

  const std::string& data_;
  CTextOut& out_;
  std::uint32_t code_page_ = 1252;
};

// Property sets are small; one larger than this (a thumbnail) is read as any stream.
constexpr std::uint64_t kMaxPropertySetBytes = 4u << 20;

// Whether a sector in use lies past the file's end: the library leaves out,
// without a word, what lies in the sectors a file cut short has lost. The
// sectors in use are those the sector table does not call free; the first
// 109 sectors of that table are named in the header.
bool CutShort(GsfInput* input) {
  unsigned char header[512];
  if (!ReadAt(input, 0, sizeof(header), header)) return true;
  const unsigned shift = header[30] | (header[31] << 8);
  if (shift < 9 || shift > 12) return false;  // the library judges that
  const std::uint64_t sector = std::uint64_t{1} << shift;
  const std::uint64_t size = static_cast<std::uint64_t>(gsf_input_size(input));
  if (size % sector != 0) return true;
  // Sector n lies n + 1 sectors from the start: the header fills the first.
  const auto missing = [&](std::uint64_t n) { return (n + 2) * sector > size; };
  constexpr std::uint32_t kFree = 0xFFFFFFFFu;
  std::vector<unsigned char> table(sector);
  const std::uint32_t tables = std::min<std::uint32_t>(U32(header + 0x2C), 109);
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::uint32_t n = U32(header + 0x4C + 4 * i);
    if (n >= 0xFFFFFFFAu) continue;
    if (missing(n)) return true;
    if (!ReadAt(input, (std::uint64_t{n} + 1) * sector, table.size(), table.data())) return true;
    for (std::uint64_t j = 0; j < sector / 4; ++j)
      if (U32(&table[4 * j]) != kFree && missing(i * (sector / 4) + j)) return true;
  }
  return false;
}

// The root of a compound file's directory has no siblings. The library
// reads those a damaged file gives it and then loses them, a few bytes each
// time: they are taken out before it reads the directory.
constexpr std::size_t kEntryBytes = 128;
constexpr std::size_t kLeftSibling = 0x44;
constexpr std::size_t kRightSibling = 0x48;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

// Where the root's entry lies, by the header; 0 when the header says nothing sound.
std::uint64_t RootEntryAt(const unsigned char* header) {
  const unsigned shift = header[30] | (header[31] << 8);
  if (shift < 7 || shift > 16) return 0;
  return (std::uint64_t{U32(header + 0x30)} + 1) << shift;
}

bool HasSiblings(const unsigned char* entry) {
  return U32(entry + kLeftSibling) != kNoEntry || U32(entry + kRightSibling) != kNoEntry;
}

bool RootHasSiblings(IOpenedFile& file) {
  unsigned char header[512];
  unsigned char entry[kEntryBytes];
  if (!file.ReadAt(header, sizeof(header), 0)) return false;
  const std::uint64_t at = RootEntryAt(header);
  return at != 0 && file.ReadAt(entry, sizeof(entry), at) && HasSiblings(entry);
}

void CutRootSiblings(std::string& data) {
  if (data.size() < 512) return;
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  const std::uint64_t at = RootEntryAt(bytes);
  if (at == 0 || at + kEntryBytes > data.size()) return;
  std::memset(bytes + at + kLeftSibling, 0xFF, 8);
}

}  // namespace

std::string StreamName(const char* name) {
  std::string out;
  for (const char* p = name; p != nullptr && *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x20) out += *p;
  return out.empty() ? std::string("stream") : out;
}

std::size_t CGsfSource::Read(void* buffer, std::size_t n) {
  if (failed_ || decoder_.file_stopped) return 0;
  const gsf_off_t left = gsf_input_remaining(input_);
  if (left <= 0) return 0;
  const std::size_t k = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(left));
  if (gsf_input_read(input_, k, static_cast<guint8*>(buffer)) == nullptr) {
    failed_ = true;
    return 0;
  }
  if (counted_ && !decoder_.CountDecoded(k, route_)) return 0;
  return k;
}

bool ReadAt(GsfInput* input, std::uint64_t offset, std::size_t n, unsigned char* out) {
  const gsf_off_t size = gsf_input_size(input);
  if (size < 0 || offset > static_cast<std::uint64_t>(size) || n > static_cast<std::uint64_t>(size) - offset)
    return false;
  if (n == 0) return true;
  // gsf_input_seek is true when it fails.
  if (gsf_input_seek(input, static_cast<gsf_off_t>(offset), G_SEEK_SET)) return false;
  return gsf_input_read(input, n, out) != nullptr;
}

void CCompoundFile::Damaged(const std::string& route, const std::string& why) {
  if (reported_ || decoder_.file_stopped) return;
  reported_ = true;
  decoder_.Problem(route, why);
}

void CCompoundFile::OtherStream(GsfInput* stream, const std::string& route, const std::string& name) {
  CGsfSource source(stream, decoder_, route);
  CPrefixSource prefixed(source);
  prefixed.Fill(kSniffBytes);
  const Kind kind = SniffKind(name, prefixed.prefix(), prefixed.prefix_size());
  if (kind != Kind::kRaw && kind != Kind::kUtf16LE && kind != Kind::kUtf16BE && Decodes(kind, decoder_.options())) {
    // A file kept whole in a stream (an embedded package, a PDF).
    decoder_.DecodeStream(route, name, prefixed, depth_);
  } else {
    decoder_.EmitRaw(route, prefixed);
    if (!decoder_.file_stopped && !source.failed() && !gsf_input_seek(stream, 0, G_SEEK_SET)) {
      // Its bytes were counted once; the runs are counted as they are sent.
      CGsfSource again(stream, decoder_, route, false);
      CTextOut out(decoder_, JoinRoute(route, "utf-16le"));
      CWideRuns runs(out);
      unsigned char piece[kReadBytes];
      for (;;) {
        const std::size_t n = again.Read(piece, sizeof(piece));
        if (n == 0 || !runs.Feed(piece, n)) break;
      }
      runs.End();
    }
  }
  if (source.failed()) Damaged(route, "damaged (a stream is cut short)");
}

void CCompoundFile::PropertySetStream(GsfInput* stream, const std::string& route, const std::string& name) {
  const gsf_off_t size = gsf_input_size(stream);
  std::string data;
  CMemoryHold memory(decoder_.options().memory);
  bool read = false;
  if (size > 0 && static_cast<std::uint64_t>(size) <= kMaxPropertySetBytes && memory.GrowTo(size)) {
    data.resize(static_cast<std::size_t>(size));
    if (ReadAt(stream, 0, data.size(), reinterpret_cast<unsigned char*>(data.data())) &&
        decoder_.CountDecoded(data.size(), route)) {
      CTextOut out(decoder_, route);
      read = CPropertySet(data, out).Read();
    }
  }
  if (!read && !decoder_.file_stopped && !gsf_input_seek(stream, 0, G_SEEK_SET)) OtherStream(stream, route, name);
}

void CCompoundFile::Storage(GsfInfile* storage, const std::string& base, const std::string& prefix, int level) {
  if (level > kMaxStorageLevels) {
    Damaged(JoinRoute(base, prefix), "damaged (storages nested without end)");
    return;
  }
  // An Outlook message is one whole, read by its properties.
  if (level == 0 && decoder_.options().mail_and_utf16 && IsMessage(storage)) {
    Message(storage, base, depth_);
    return;
  }
  // An encrypted document keeps only its key's description and its
  // scrambled package: nothing of it is text.
  if (HasChild(storage, "EncryptedPackage") || HasChild(storage, "EncryptedSummary")) {
    Damaged(prefix.empty() ? base : JoinRoute(base, prefix.substr(0, prefix.size() - 1)), "encrypted, not read");
    return;
  }
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n && !decoder_.Cancelled(); ++i) {
    const char* raw_name = gsf_infile_name_by_index(storage, i);
    const std::string name = StreamName(raw_name);
    const std::string route = JoinRoute(base, prefix + name);
    GsfInput* child = gsf_infile_child_by_index(storage, i);
    if (child == nullptr) {
      Damaged(route, "damaged (a stream cannot be read)");
      continue;
    }
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
      Storage(GSF_INFILE(child), base, prefix + name + "/", level + 1);
      g_object_unref(child);
      continue;
    }
    const std::string stream = raw_name != nullptr ? raw_name : "";
    CFormatResult result = CFormatResult::kDamaged;
    std::string why;
    if (decoder_.options().documents &&
        (stream == "WordDocument" || stream == "Workbook" || stream == "Book" || stream == "PowerPoint Document")) {
      CMemoryHold memory(decoder_.options().memory);
      CTextOut out(decoder_, route);
      if (stream == "WordDocument")
        result = ReadWordText(storage, child, out, memory, &why);
      else if (stream == "PowerPoint Document")
        result = ReadPowerPointText(child, out, &why);
      else
        result = ReadExcelText(child, out, &why);
      out.Finish();
      if (result == CFormatResult::kEncrypted) Damaged(route, "encrypted, not read");
      if (result == CFormatResult::kDamaged) Damaged(route, "damaged (" + why + "), read as it is");
      if (result == CFormatResult::kPartial) Damaged(route, "damaged (" + why + "), read in part");
    }
    if (result == CFormatResult::kDamaged && !decoder_.file_stopped && !gsf_input_seek(child, 0, G_SEEK_SET)) {
      if (!stream.empty() && stream[0] == '\005')
        PropertySetStream(child, route, name);
      else
        OtherStream(child, route, name);
    }
    g_object_unref(child);
  }
}

bool CDecoder::ReadCompound(const std::string& route, IByteSource& source, int depth, bool nested) {
  InitGsf();
  CMemoryHold memory(options_.memory);
  std::string data;
  GsfInput* input = nullptr;
  // A file on disk is read there, as a PDF document is, through a
  // descriptor of the file that was sniffed.
  std::unique_ptr<IOpenedFile> on_disk = nested ? nullptr : source.OpenOnDisk();
  bool in_memory = on_disk == nullptr;
  if (on_disk != nullptr) {
    // A damaged root is mended in memory.
    FILE* file = RootHasSiblings(*on_disk) ? nullptr : on_disk->TakeStream();
    if (file != nullptr) {
      if (on_disk->Size() > raw_bytes) raw_bytes = on_disk->Size();
      input = gsf_input_stdio_new_FILE(route.empty() ? "file" : route.c_str(), file, FALSE);  // takes the file
      if (input == nullptr) std::fclose(file);
    } else {
      in_memory = true;
    }
    on_disk.reset();
  }
  if (in_memory) {
    if (!Buffer(source, data, memory)) {
      if (!Cancelled()) Problem(route, nested ? "too large to read inside a container" : "too large to read");
      return nested;
    }
    CutRootSiblings(data);
    input =
        gsf_input_memory_new(reinterpret_cast<const guint8*>(data.data()), static_cast<gsf_off_t>(data.size()), FALSE);
  }
  GsfInfile* file = nullptr;
  if (input != nullptr) {
    GError* error = nullptr;
    file = gsf_infile_msole_new(input, &error);
    if (error != nullptr) g_error_free(error);
  }
  if (file == nullptr) {
    if (input != nullptr) g_object_unref(input);
    Problem(route, "damaged (not a readable compound file)");
    if (!nested) return false;
    // Its bytes as they are, as a file not understood is read (less the
    // root's siblings, which were no text).
    CSpanSource raw(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EmitRaw(route, raw);
    return true;
  }
  // Documents, or mail only: a document is then read as it is.
  if (!options_.documents && !(options_.mail_and_utf16 && IsMessage(file))) {
    g_object_unref(file);
    g_object_unref(input);
    if (!nested) return false;
    CSpanSource raw(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EmitRaw(route, raw);
    return true;
  }
  CCompoundFile compound(*this, route, depth);
  if (CutShort(input)) compound.Damaged(route, "damaged (cut short), read in part");
  compound.Storage(file, route, "", 0);
  g_object_unref(file);
  g_object_unref(input);
  return true;
}

}  // namespace velnor::decode
