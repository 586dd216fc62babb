// SPDX-License-Identifier: MIT
#pragma once
// A stream sent on as it is: the one road a file takes when nothing decodes
// it, whether the decoders looked at it first or were never loaded, and the
// look at its first bytes that tells which.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode.h"

namespace velnor::decode {

// Reads up to n bytes into buffer, as many as the source gives before its
// end: fewer only at the end.
inline std::size_t ReadFull(IByteSource& source, unsigned char* buffer, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const std::size_t r = source.Read(buffer + got, n - got);
    if (r == 0) break;
    got += r;
  }
  return got;
}

// Bytes in memory as a source.
class CSpanSource final : public IByteSource {
 public:
  CSpanSource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  explicit CSpanSource(std::string_view bytes)
      : CSpanSource(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, size_ - at_);
    if (k > 0) std::memcpy(buffer, data_ + at_, k);
    at_ += k;
    return k;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Bytes held whole in memory as a source, which a reader that holds its
// stream whole takes over instead of copying.
class CHeldSource final : public IByteSource {
 public:
  explicit CHeldSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, bytes_.size() - at_);
    if (k > 0) std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }
  bool TakeWhole(std::string& out, std::size_t ahead = 0) override {
    if (at_ != ahead) return false;
    out = std::move(bytes_);
    bytes_.clear();
    at_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// One source after another.
class CJoinedSource final : public IByteSource {
 public:
  CJoinedSource(IByteSource& first, IByteSource& second) : first_(first), second_(second) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    if (!first_done_) {
      const std::size_t k = first_.Read(buffer, n);
      if (k > 0) return k;
      first_done_ = true;
    }
    return second_.Read(buffer, n);
  }

 private:
  IByteSource& first_;
  IByteSource& second_;
  bool first_done_ = false;
};

// A source whose first bytes were read ahead to sniff it; they come first.
class CPrefixSource : public IByteSource {
 public:
  explicit CPrefixSource(IByteSource& inner) : inner_(inner) {}
  // Reads ahead up to n bytes; fewer only at the stream's end.
  void Fill(std::size_t n) {
    prefix_.resize(n);
    prefix_.resize(ReadFull(inner_, prefix_.data(), n));
  }
  const unsigned char* prefix() const { return prefix_.data(); }
  std::size_t prefix_size() const { return prefix_.size(); }
  std::size_t Read(void* buffer, std::size_t n) override {
    if (taken_ < prefix_.size()) {
      const std::size_t k = std::min(n, prefix_.size() - taken_);
      std::memcpy(buffer, prefix_.data() + taken_, k);
      taken_ += k;
      return k;
    }
    return inner_.Read(buffer, n);
  }
  std::unique_ptr<IOpenedFile> OpenOnDisk() override { return inner_.OpenOnDisk(); }
  bool TakeWhole(std::string& out, std::size_t ahead = 0) override {
    if (taken_ != 0 || !inner_.TakeWhole(out, ahead + prefix_.size())) return false;
    taken_ = prefix_.size();
    return true;
  }

 private:
  IByteSource& inner_;
  std::vector<unsigned char> prefix_;
  std::size_t taken_ = 0;
};

// The buffer a raw stream is read into, aligned like the page cache's pages:
// the kernel copies a file's pages into such a buffer several times as fast
// as into one that is not. Taken at the first use.
class CPieceBuffer {
 public:
  static constexpr std::size_t kAlignment = 4096;
  unsigned char* get() {
    if (!data_) data_.reset(static_cast<unsigned char*>(::operator new(kPieceBytes, std::align_val_t{kAlignment})));
    return data_.get();
  }
  static constexpr std::size_t size() { return kPieceBytes; }

 private:
  struct CFree {
    void operator()(unsigned char* p) const { ::operator delete(p, std::align_val_t{kAlignment}); }
  };
  std::unique_ptr<unsigned char, CFree> data_;
};

// Sends source to sink as the stream route, in pieces filled as far as the
// source gives (so that short reads do not cut it into many small pieces)
// of at most `size` bytes, read into `piece`. stop() is asked after each
// full piece: true ends the stream there.
template <class Stop>
void SendRawStream(const std::string& route, IByteSource& source, IStreamSink& sink, unsigned char* piece,
                   std::size_t size, Stop&& stop) {
  sink.BeginStream(route);
  for (;;) {
    const std::size_t n = ReadFull(source, piece, size);
    if (n == 0) break;
    sink.Write(piece, n);
    if (n < size || stop()) break;
  }
  sink.EndStream();
}

}  // namespace velnor::decode
