// SPDX-License-Identifier: MIT
#pragma once
// What a file of the real file system does the same on every system: the
// buffers of its reads and writes and the CR LF rules of text mode, so that
// the files on disk are byte for byte the same wherever they were written.
// Each system brings only the reads and writes of its own calls.

#include <cstddef>
#include <vector>

#include "platform/file_system.h"

namespace velnor {

class CBufferedFile : public IFile {
 public:
  std::size_t Read(void* buffer, std::size_t n) override;
  bool Write(const void* data, std::size_t n) override;
  bool ReadLine(char* buffer, int max_chars) override;
  int Error() const override { return error_; }

 protected:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit CBufferedFile(bool text) : text_(text) {}

  // Reads at most n bytes from the file itself: the count, 0 at its end, -1
  // on a failure (recorded through Fail).
  virtual std::ptrdiff_t ReadRaw(char* buffer, std::size_t n) = 0;
  // Whether every byte of the file has been read, as far as the system said
  // beforehand: a binary read then ends without one more read to be told so.
  virtual bool ReachedKnownEnd() const { return false; }
  // Writes out the buffered output (out()); a writer of whole lines may keep
  // an unfinished last line back unless all is set.
  virtual void Flush(bool all) = 0;

  std::vector<char>& out() { return out_; }
  bool failed() const { return failed_; }
  // Records the first failure's errno; always false.
  bool Fail(int error);

 private:
  bool Fill();
  int Get();
  void PutRun(const char* p, std::size_t n);

  bool text_;
  bool failed_ = false;
  int error_ = 0;
  std::vector<char> in_;
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  std::vector<char> out_;
};

}  // namespace velnor
