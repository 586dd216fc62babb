// SPDX-License-Identifier: MIT
// What a stream is, from its name and its first bytes. Containers (compound
// files and TNEF among them) are told by their signatures; mail by its name or an mbox separator line; UTF-16 by
// its byte-order mark or, without one, by a long run of text in which every
// other byte is zero. Plain ASCII text holds no zero byte, so it is never
// taken for UTF-16, however short.

#include <cstdint>
#include <cstring>
#include <strings.h>

#include "decode/decode.h"

namespace velnor::decode {
namespace {

bool StartsWith(const unsigned char* p, std::size_t n, const char* magic, std::size_t m) {
  return n >= m && std::memcmp(p, magic, m) == 0;
}

bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const std::size_t m = std::strlen(suffix);
  return name.size() > m && strcasecmp(name.c_str() + name.size() - m, suffix) == 0;
}

bool IsTarHeader(const unsigned char* p, std::size_t n) {
  if (n < 512 || p[0] == 0) return false;
  if (std::memcmp(p + 257, "ustar", 5) == 0) return true;
  // An old-style header has no magic, only its checksum: the sum of its
  // bytes with the checksum field counted as spaces.
  unsigned long sum = 0;
  for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : p[i];
  unsigned long stored = 0;
  int i = 148;
  while (i < 156 && p[i] == ' ') ++i;
  int digits = 0;
  for (; i < 156 && p[i] >= '0' && p[i] <= '7'; ++i, ++digits) stored = stored * 8 + (p[i] - '0');
  return digits > 0 && stored == sum;
}

// An lzma file (the format before xz) has no magic: its header is a byte of
// coder properties (0x5d, those every tool writes unless told otherwise), a
// dictionary size as the tools write it (a power of two, or that and a
// half), the decoded size or all ones for unknown, and then the coded data,
// whose first byte is always zero.
bool IsLzmaAlone(const unsigned char* p, std::size_t n) {
  if (n < 14 || p[0] != 0x5d || p[13] != 0) return false;
  const std::uint32_t dict = p[1] | p[2] << 8 | p[3] << 16 | std::uint32_t{p[4]} << 24;
  if (dict < 4096 || dict > (std::uint32_t{1} << 30)) return false;
  const std::uint32_t top = std::uint32_t{1} << (31 - __builtin_clz(dict));
  if (dict != top && dict != top + top / 2) return false;
  bool unknown = true;
  for (int i = 5; i < 13; ++i) unknown = unknown && p[i] == 0xff;
  // A known size is below 256 TiB.
  return unknown || (p[11] == 0 && p[12] == 0);
}

bool IsMboxStart(const unsigned char* p, std::size_t n) {
  if (!StartsWith(p, n, "From ", 5)) return false;
  // The separator line, then a header line "Name: value".
  const void* eol = std::memchr(p, '\n', n);
  if (eol == nullptr) return false;
  std::size_t i = static_cast<std::size_t>(static_cast<const unsigned char*>(eol) - p) + 1;
  const std::size_t name_start = i;
  while (i < n && p[i] > 32 && p[i] < 127 && p[i] != ':') ++i;
  return i > name_start && i < n && p[i] == ':';
}

bool IsTextUnit(unsigned char c) { return c == 9 || c == 10 || c == 13 || (c >= 32 && c < 127); }

// Byte-pair text without a byte-order mark: at least kMinPairs pairs, and
// nine in ten of them one text byte beside a zero byte.
Kind SniffUtf16(const unsigned char* p, std::size_t n) {
  constexpr std::size_t kMinPairs = 128;
  const std::size_t pairs = n / 2;
  if (pairs < kMinPairs) return Kind::kRaw;
  std::size_t le = 0;
  std::size_t be = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned char a = p[2 * i];
    const unsigned char b = p[2 * i + 1];
    if (b == 0 && IsTextUnit(a)) ++le;
    if (a == 0 && IsTextUnit(b)) ++be;
  }
  if (le * 10 >= pairs * 9) return Kind::kUtf16LE;
  if (be * 10 >= pairs * 9) return Kind::kUtf16BE;
  return Kind::kRaw;
}

}  // namespace

Kind SniffKind(const std::string& name, const unsigned char* p, std::size_t n) {
  if (StartsWith(p, n, "PK\x03\x04", 4) || StartsWith(p, n, "PK\x05\x06", 4) ||
      StartsWith(p, n, "PK\x07\x08PK\x03\x04", 8))
    return Kind::kZip;
  if (StartsWith(p, n, "7z\xbc\xaf\x27\x1c", 6)) return Kind::k7z;
  if (StartsWith(p, n, "\x1f\x8b\x08", 3)) return Kind::kCompressed;
  if (StartsWith(p, n, "\xfd" "7zXZ\x00", 6)) return Kind::kCompressed;
  if (n >= 10 && StartsWith(p, n, "BZh", 3) && p[3] >= '1' && p[3] <= '9' &&
      (std::memcmp(p + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
       std::memcmp(p + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0))
    return Kind::kCompressed;
  if (IsTarHeader(p, n)) return Kind::kTar;
  if (StartsWith(p, n, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)) return Kind::kCompound;
  if (StartsWith(p, n, "\x78\x9f\x3e\x22", 4)) return Kind::kTnef;
  // zstd, lz4 (its frame and its legacy format), lzip, compress (.Z) and
  // lzma; and lzop, lrzip and grzip, which are told apart to be named as
  // not read.
  if (StartsWith(p, n, "\x28\xb5\x2f\xfd", 4) || StartsWith(p, n, "\x04\x22\x4d\x18", 4) ||
      StartsWith(p, n, "\x02\x21\x4c\x18", 4) || StartsWith(p, n, "LZIP\x01", 5) ||
      StartsWith(p, n, "\x1f\x9d", 2) || IsLzmaAlone(p, n) || StartsWith(p, n, "\x89LZO\x00\r\n\x1a\n", 9) ||
      StartsWith(p, n, "LRZI\x00", 5) || StartsWith(p, n, "GRZipII\x00\x02\x04:)", 12))
    return Kind::kCompressed;
  {
    const std::size_t look = n < 1024 ? n : 1024;
    for (std::size_t i = 0; i + 5 <= look; ++i)
      if (p[i] == '%' && std::memcmp(p + i, "%PDF-", 5) == 0) return Kind::kPdf;
  }
  if (EndsWithNoCase(name, ".eml")) return Kind::kMail;
  if (EndsWithNoCase(name, ".mbox") || EndsWithNoCase(name, ".mbx") || IsMboxStart(p, n)) return Kind::kMbox;
  if (StartsWith(p, n, "\xff\xfe", 2) && !StartsWith(p, n, "\xff\xfe\x00\x00", 4)) return Kind::kUtf16LE;
  if (StartsWith(p, n, "\xfe\xff", 2)) return Kind::kUtf16BE;
  return SniffUtf16(p, n);
}

bool Decodes(Kind kind, const CDecodeOptions& options) {
  switch (kind) {
    case Kind::kRaw: return false;
    case Kind::kZip:
    case Kind::k7z:
    case Kind::kCompressed:
    case Kind::kTar:
    case Kind::kPdf: return options.documents;
    // Office documents and Outlook messages share the container.
    case Kind::kCompound: return options.documents || options.mail_and_utf16;
    case Kind::kMail:
    case Kind::kMbox:
    case Kind::kUtf16LE:
    case Kind::kUtf16BE:
    case Kind::kTnef: return options.mail_and_utf16;
  }
  return false;
}

std::string BaseName(const std::string& path) {
  // Windows names its files with either separator; a name on Linux may hold
  // a backslash as any other byte.
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace velnor::decode
