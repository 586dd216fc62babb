// SPDX-License-Identifier: MIT
#include "decode/joined_stream.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace velnor::decode {

// Decodes a compressed stream member after member and holds a member's decoded data to its bounds.
// CJoinedStreamSource::Read refills its input buffer from the inner source and hands it to the
// format's Decode, calling Restart when a member ends. CBoundedMember::Read takes data through
// Pull and checks it against the member's own limit, then the ratio, then the file's bounds. In
// both, a return of 0 ends the data, and state() or stopped() tells how it ended.
std::string InnerName(const std::string& name) {
  for (const char* suffix : {".gz", ".bz2", ".xz", ".gzip", ".bzip2", ".zst", ".lz4", ".lz", ".lzma", ".Z"}) {
    const std::size_t m = std::strlen(suffix);
    if (name.size() > m && strcasecmp(name.c_str() + name.size() - m, suffix) == 0)
      return name.substr(0, name.size() - m);
  }
  return name;
}

std::size_t CJoinedStreamSource::Read(void* buffer, std::size_t n) {
  if (!ok_ || ended_) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  // The libraries count in unsigned int.
  std::size_t room = std::min<std::size_t>(n, 1u << 30);
  const std::size_t asked = room;
  // Goes round until some output appears, since a step may take input, such as a header, and yield
  // nothing; a 0 returned midway would read as the end.
  while (room == asked && !ended_) {
    if (in_left_ == 0) {
      in_left_ = inner_.Read(in_, sizeof(in_));
      in_next_ = in_;
      state_.consumed += in_left_;
      if (in_left_ == 0) {
        // The end of the input: clean only between members.
        if (in_member_) Fail(std::string("damaged (truncated ") + format_ + " input)");
        ended_ = true;
        break;
      }
    }
    // Set by any input left after a member too, so trailing bytes are decoded as a new member.
    in_member_ = true;
    switch (Decode(in_next_, in_left_, out, room)) {
      case Step::kGoOn: break;
      case Step::kMemberEnd:
        in_member_ = false;
        if (!Restart()) ended_ = true;
        break;
      case Step::kDamaged:
        Fail(failure_.empty() ? std::string("damaged (") + format_ + " data)" : failure_);
        break;
      case Step::kGivenUp:
        // The scan was given up: the file ends here, quietly.
        decoder_.file_stopped = true;
        ended_ = true;
        break;
    }
  }
  return asked - room;
}

void CJoinedStreamSource::Fail(const std::string& text) {
  ended_ = true;
  state_.failed = true;
  decoder_.Problem(route_, text);
}

CGzipSource::CGzipSource(IByteSource& inner, CDecoder& decoder, const std::string& route)
    : CJoinedStreamSource(inner, decoder, route, "gzip") {
  // Adding 16 to the window bits (15 + 16 = 31) makes zlib expect a gzip header and trailer.
  ok_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
}

CGzipSource::~CGzipSource() {
  if (ok_) inflateEnd(&z_);
}

CJoinedStreamSource::Step CGzipSource::Decode(const unsigned char*& in, std::size_t& in_left, unsigned char*& out,
                                              std::size_t& out_left) {
  z_.next_in = const_cast<Bytef*>(in);
  z_.avail_in = static_cast<uInt>(in_left);
  z_.next_out = out;
  z_.avail_out = static_cast<uInt>(out_left);
  const int r = inflate(&z_, Z_NO_FLUSH);
  in = z_.next_in;
  in_left = z_.avail_in;
  out = z_.next_out;
  out_left = z_.avail_out;
  if (r == Z_STREAM_END) return Step::kMemberEnd;
  // Z_BUF_ERROR only means no progress was possible with these buffers; the caller refills and
  // goes on.
  return r == Z_OK || r == Z_BUF_ERROR ? Step::kGoOn : Step::kDamaged;
}

bool CGzipSource::Restart() { return inflateReset(&z_) == Z_OK; }

std::size_t CBoundedMember::Read(void* buffer, std::size_t n) {
  if (stopped_ || decoder_.file_stopped) return 0;
  const std::ptrdiff_t r = Pull(buffer, n);
  if (r < 0) {
    stopped_ = true;
    return 0;
  }
  const auto got = static_cast<std::size_t>(r);
  decoded_ += got;
  const CDecodeOptions& o = decoder_.options();
  // A 7z archive's index, at its end, is read before the library goes back
  // to the data: the count of the first member begins there.
  start_ = std::min(start_, Compressed());
  const std::uint64_t read = Compressed() - start_;
  if (decoded_ > limit_) {
    Stop(limit_text_);
    return 0;
  }
  // Dividing avoids an overflow. With a ratio of 100 and 1000 bytes read, 100099 decoded bytes
  // pass and 100100 stop.
  if (decoded_ > o.ratio_floor && decoded_ / o.max_ratio > read) {
    Stop(RatioLimitText(o.max_ratio));
    return 0;
  }
  if (!decoder_.CountDecoded(got, route_)) {
    stopped_ = true;
    return 0;
  }
  counted_ += got;
  return got;
}

void CBoundedMember::Stop(const std::string& text) {
  stopped_ = true;
  limited_ = true;
  // Not decoded_, which includes the piece that broke the bound and was never passed to
  // CountDecoded.
  decoder_.CountCut(counted_);
  decoder_.Problem(route_, text);
}

}  // namespace velnor::decode
