// SPDX-License-Identifier: MIT
#pragma once
// A file opened for reading as the readers of documents and archives take
// it: a descriptor for a library that reads through one (or a stdio stream
// of it), reads at any offset, and its bytes mapped into memory. The
// descriptor comes from IFile::NewDescriptor; nothing here opens a file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace velnor {

// An open descriptor, closed when this is destroyed unless it was handed on.
class CReadDescriptor {
 public:
  explicit CReadDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~CReadDescriptor();
  CReadDescriptor(const CReadDescriptor&) = delete;
  CReadDescriptor& operator=(const CReadDescriptor&) = delete;

  // -1 once handed on.
  int number() const { return descriptor_; }
  // Moves its offset to the start; false when it cannot be moved.
  bool Rewind();
  // All n bytes at offset, leaving the offset where it is; false when fewer
  // could be read.
  bool ReadAt(void* buffer, std::size_t n, std::uint64_t offset) const;
  // Hands the descriptor on to whoever closes it from now on.
  int Release();
  // A stdio stream of the descriptor from its start, which takes the
  // descriptor over (closing the stream closes it). nullptr when none can
  // be had; the descriptor may be closed then.
  std::FILE* ReleaseAsStream();

 private:
  int descriptor_;
};

// The first bytes of a file mapped read-only, unmapped when destroyed.
class CFileMapping {
 public:
  // size bytes of the file open as descriptor, from its start; nullptr, and
  // errno telling why, when they cannot be mapped (an empty file cannot).
  static std::unique_ptr<CFileMapping> Map(int descriptor, std::uint64_t size);
  ~CFileMapping();
  CFileMapping(const CFileMapping&) = delete;
  CFileMapping& operator=(const CFileMapping&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The bytes in [from, until) are not read again soon: the memory of the
  // whole pages they lie on, up to the page until falls in, is given back
  // (read again, they come back from the file).
  void LetGo(std::size_t from, std::size_t until);

 private:
  CFileMapping(const char* data, std::size_t size) : data_(data), size_(size) {}
  const char* data_;
  std::size_t size_;
};

}  // namespace velnor
