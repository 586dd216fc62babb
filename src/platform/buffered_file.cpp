// SPDX-License-Identifier: MIT
#include "platform/buffered_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velnor {

bool CBufferedFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  failed_ = true;
  return false;
}

std::size_t CBufferedFile::Read(void* buffer, std::size_t n) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // Bytes already buffered by an earlier ReadLine come first.
  while (done < n && in_pos_ < in_len_) out[done++] = in_[in_pos_++];
  while (done < n) {
    const std::ptrdiff_t got = ReadRaw(out + done, n - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
    // Only a short read can be at the end; one that stops short of the
    // size (a file system that hands out less at a time) goes on.
    if (done < n && ReachedKnownEnd()) break;
  }
  return done;
}

bool CBufferedFile::Write(const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  const char* const end = p + n;
  while (p < end && !failed_) {
    // Copy up to the next LF in one go; text mode puts a CR before it.
    const char* lf = text_ ? static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))) : nullptr;
    const char* run_end = lf != nullptr ? lf : end;
    PutRun(p, static_cast<std::size_t>(run_end - p));
    if (lf != nullptr) {
      PutRun("\r\n", 2);
      run_end = lf + 1;
    }
    p = run_end;
  }
  return !failed_;
}

bool CBufferedFile::ReadLine(char* buffer, int max_chars) {
  int k = 0;
  while (k < max_chars) {
    if (in_pos_ == in_len_ && !Fill()) break;
    // Copy the run up to the next line end (or CR) in one go.
    const std::size_t room = static_cast<std::size_t>(max_chars - k);
    const std::size_t avail = std::min(room, in_len_ - in_pos_);
    const char* start = in_.data() + in_pos_;
    std::size_t run = avail;
    for (std::size_t i = 0; i < avail; ++i) {
      if (start[i] == '\n' || (text_ && start[i] == '\r')) {
        run = i;
        break;
      }
    }
    std::memcpy(buffer + k, start, run);
    k += static_cast<int>(run);
    in_pos_ += run;
    if (run == avail) continue;  // the run filled the room or the buffer
    int c = Get();
    if (text_ && c == '\r') {
      const int next = Get();
      if (next == '\n') c = '\n';
      else if (next >= 0) --in_pos_;  // a lone CR stays a CR
    }
    buffer[k++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[k] = 0;
  return k > 0;
}

bool CBufferedFile::Fill() {
  if (in_.empty()) in_.resize(kBufferSize);
  // A failure is not the end: Error() tells the two apart.
  const std::ptrdiff_t got = ReadRaw(in_.data(), in_.size());
  if (got <= 0) return false;
  in_pos_ = 0;
  in_len_ = static_cast<std::size_t>(got);
  return true;
}

int CBufferedFile::Get() {
  if (in_pos_ == in_len_ && !Fill()) return -1;
  return static_cast<unsigned char>(in_[in_pos_++]);
}

void CBufferedFile::PutRun(const char* p, std::size_t n) {
  while (n > 0 && !failed_) {
    if (out_.size() == kBufferSize) Flush(/*all=*/false);
    const std::size_t take = std::min(n, kBufferSize - out_.size());
    out_.insert(out_.end(), p, p + take);
    p += take;
    n -= take;
  }
}

}  // namespace velnor
