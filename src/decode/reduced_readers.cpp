// SPDX-License-Identifier: MIT
// The readers of a build that has zlib and none of the other decoding
// libraries (archives, PDF, mail, compound files), as the Windows build is:
// gzip files are decoded with the bounds, charges and routes of the full
// build; every other container is named as one this build has no decoder
// of, once, and read as it is, so that a decoding scan never finds less in
// it than the plain scan does.

#include <cstring>
#include <string>

#include "decode/decoder.h"
#include "decode/joined_stream.h"
#include "decode/raw_stream.h"

namespace velnor::decode {
namespace {

// The data a compressed stream decodes to, as the one member of its file.
class CStreamMember final : public CBoundedMember {
 public:
  CStreamMember(CJoinedStreamSource& stream, CDecoder& decoder, const std::string& route)
      : CBoundedMember(decoder, route, stream.state().consumed, decoder.options().max_decoded_bytes,
                       SizeLimitText(decoder.options().max_decoded_bytes)),
        stream_(stream) {}

 private:
  std::ptrdiff_t Pull(void* buffer, std::size_t n) override {
    return static_cast<std::ptrdiff_t>(stream_.Read(buffer, n));
  }
  std::uint64_t Compressed() const override { return stream_.state().consumed; }

  CJoinedStreamSource& stream_;
};

bool Begins(const unsigned char* head, std::size_t n, const char* magic, std::size_t m) {
  return head != nullptr && n >= m && std::memcmp(head, magic, m) == 0;
}

// What a compressed stream other than gzip is, by its first bytes.
const char* CompressedKind(const unsigned char* head, std::size_t n) {
  if (Begins(head, n, "\xfd" "7zXZ\x00", 6)) return "xz files";
  if (Begins(head, n, "BZh", 3)) return "bzip2 files";
  if (Begins(head, n, "\x28\xb5\x2f\xfd", 4)) return "zstd files";
  if (Begins(head, n, "\x04\x22\x4d\x18", 4) || Begins(head, n, "\x02\x21\x4c\x18", 4)) return "lz4 files";
  if (Begins(head, n, "LZIP\x01", 5)) return "lzip files";
  if (Begins(head, n, "\x1f\x9d", 2)) return "compress (.Z) files";
  if (Begins(head, n, "\x89LZO\x00", 5)) return "lzop files";
  if (Begins(head, n, "LRZI\x00", 5)) return "lrzip files";
  if (Begins(head, n, "GRZipII", 7)) return "grzip files";
  return "lzma files";
}

// One warning for the stream, then its bytes as they are.
bool NoDecoder(CDecoder& decoder, const std::string& route, IByteSource& source, const std::string& kind) {
  decoder.Problem(route, "this Windows build has no decoder of " + kind + ", read as it is");
  decoder.EmitRaw(route, source);
  return true;
}

}  // namespace

bool CDecoder::ReadArchive(const std::string& route, const std::string& name, IByteSource& source, int depth,
                           Kind kind, const CInnerStream*) {
  auto* prefixed = dynamic_cast<CPrefixSource*>(&source);
  const unsigned char* head = prefixed != nullptr ? prefixed->prefix() : nullptr;
  const std::size_t n = prefixed != nullptr ? prefixed->prefix_size() : 0;
  switch (kind) {
    case Kind::kZip: return NoDecoder(*this, route, source, "zip archives (office documents among them)");
    case Kind::k7z: return NoDecoder(*this, route, source, "7z archives");
    case Kind::kTar: return NoDecoder(*this, route, source, "tar archives");
    default: break;
  }
  if (!Begins(head, n, "\x1f\x8b", 2)) return NoDecoder(*this, route, source, CompressedKind(head, n));

  CGzipSource gz(source, *this, route);
  const std::string member = InnerName(name);
  if (!Eligible(member)) return true;
  const std::string member_route = JoinRoute(route, member);
  CStreamMember data(gz, *this, member_route);
  DecodeStream(member_route, BaseName(member), data, depth);
  // What the member's reader left is read out within the bounds, so that a
  // damaged end is reported as in the full build.
  unsigned char rest[kReadBytes];
  while (data.Read(rest, sizeof(rest)) > 0) {
  }
  return true;
}

bool CDecoder::ReadMail(const std::string& route, IByteSource& source, int, bool mbox) {
  return NoDecoder(*this, route, source, mbox ? "mailboxes" : "mail");
}

bool CDecoder::ReadPdf(const std::string& route, IByteSource& source, bool) {
  return NoDecoder(*this, route, source, "PDF documents");
}

bool CDecoder::ReadCompound(const std::string& route, IByteSource& source, int, bool) {
  return NoDecoder(*this, route, source, "compound files (Office 97-2003 documents, Outlook messages)");
}

bool CDecoder::ReadTnef(const std::string& route, IByteSource& source, int, bool) {
  return NoDecoder(*this, route, source, "TNEF files (winmail.dat)");
}

}  // namespace velnor::decode
