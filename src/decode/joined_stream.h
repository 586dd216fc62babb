// SPDX-License-Identifier: MIT
#pragma once
// The parts of reading a compressed file that need no archive library: a
// compressed stream decoded member after member (gzip here, the other
// formats beside the archive reader), the name of the one file it holds, and
// that file's data held to the bounds of a member.

#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

#include "decode/decoder.h"

namespace velnor::decode {

// A compressed single file's member is named after the file, less its
// compression suffix: notes.txt.gz holds notes.txt.
std::string InnerName(const std::string& name);

// A compressed stream (its members one after the other, as when files are
// joined) decoded here rather than by the archive library, which drops what
// it had decoded of the block where a cut-short stream ends: here everything
// before the cut is kept. The formats differ only in their library's calls.
class CJoinedStreamSource : public IByteSource {
 public:
  CJoinedStreamSource(IByteSource& inner, CDecoder& decoder, const std::string& route, const char* format)
      : inner_(inner), decoder_(decoder), route_(route), format_(format) {}
  CJoinedStreamSource(const CJoinedStreamSource&) = delete;
  CJoinedStreamSource& operator=(const CJoinedStreamSource&) = delete;

  std::size_t Read(void* buffer, std::size_t n) override;
  const CDecoder::CInnerStream& state() const { return state_; }

 protected:
  // kGivenUp: the scan was given up while the format waited for memory.
  enum class Step { kGoOn, kMemberEnd, kDamaged, kGivenUp };
  // Decodes from in into out, moving both on.
  virtual Step Decode(const unsigned char*& in, std::size_t& in_left, unsigned char*& out, std::size_t& out_left) = 0;
  // Makes ready for a member that may follow; false when it cannot be.
  virtual bool Restart() = 0;
  bool ok_ = false;      // set by the format once its library is ready
  std::string failure_;  // what kDamaged says, when not that the data is damaged

 private:
  void Fail(const std::string& text);

  IByteSource& inner_;
  CDecoder& decoder_;
  const std::string& route_;
  const char* format_;
  unsigned char in_[kReadBytes];
  const unsigned char* in_next_ = in_;
  std::size_t in_left_ = 0;
  CDecoder::CInnerStream state_;
  bool ended_ = false;
  bool in_member_ = false;
};

class CGzipSource final : public CJoinedStreamSource {
 public:
  CGzipSource(IByteSource& inner, CDecoder& decoder, const std::string& route);
  ~CGzipSource() override;

 private:
  Step Decode(const unsigned char*& in, std::size_t& in_left, unsigned char*& out, std::size_t& out_left) override;
  bool Restart() override;

  z_stream z_{};
};

// One member's data, stopped as soon as a bound is reached: its own size
// bound, the ratio of what it decodes to the compressed bytes it was read
// from (once past the ratio floor), and the bounds of the whole file. How
// the data is pulled is the container's.
class CBoundedMember : public IByteSource {
 public:
  // The member stops, saying limit_text, once it decodes to more than
  // limit; start is the count of compressed bytes before its first.
  CBoundedMember(CDecoder& decoder, const std::string& route, std::uint64_t start, std::uint64_t limit,
                 std::string limit_text)
      : decoder_(decoder), route_(route), start_(start), limit_(limit), limit_text_(std::move(limit_text)) {}

  std::size_t Read(void* buffer, std::size_t n) override;

  // The data ended by a bound or an error, not at its end.
  bool stopped() const { return stopped_; }
  // Ended by one of its own bounds (reported).
  bool limited() const { return limited_; }

 protected:
  // Up to n decoded bytes, 0 at the end; negative when the data cannot be
  // read on (the container said why).
  virtual std::ptrdiff_t Pull(void* buffer, std::size_t n) = 0;
  // Bytes of the compressed input read so far.
  virtual std::uint64_t Compressed() const = 0;
  std::uint64_t decoded() const { return decoded_; }
  std::uint64_t limit() const { return limit_; }
  CDecoder& decoder_;
  const std::string& route_;

 private:
  void Stop(const std::string& text);

  std::uint64_t start_;
  std::uint64_t limit_;
  std::string limit_text_;
  std::uint64_t decoded_ = 0;
  std::uint64_t counted_ = 0;  // of decoded_, what the file's bounds were told of
  bool stopped_ = false;
  bool limited_ = false;
};

}  // namespace velnor::decode
