// SPDX-License-Identifier: MIT
#pragma once
// A file of the file-system layer as the decoding layer's byte source.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "decode/decode.h"
#include "platform/file_system.h"
#include "platform/opened_file.h"

namespace velnor {

// A descriptor of IFile::NewDescriptor as the decoders' readers at random
// take it.
class COpenedFile final : public decode::IOpenedFile {
 public:
  COpenedFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool Rewind() override { return descriptor_.Rewind(); }
  int Descriptor() const override { return descriptor_.number(); }
  int TakeDescriptor() override { return descriptor_.Release(); }
  bool ReadAt(void* buffer, std::size_t n, std::uint64_t offset) override {
    return descriptor_.ReadAt(buffer, n, offset);
  }
  std::FILE* TakeStream() override { return descriptor_.ReleaseAsStream(); }
  const char* Map() override {
    if (mapping_ == nullptr && descriptor_.number() >= 0) mapping_ = CFileMapping::Map(descriptor_.number(), size_);
    return mapping_ != nullptr ? mapping_->data() : nullptr;
  }
  void LetGo(std::size_t from, std::size_t until) override {
    if (mapping_ != nullptr) mapping_->LetGo(from, until);
  }

 private:
  CReadDescriptor descriptor_;
  std::uint64_t size_;
  std::unique_ptr<CFileMapping> mapping_;
};

// The decoding takes a failed read for the end of the stream; the failure's
// errno is kept in *read_error (when given and still 0) so that the scan can
// tell the user.
class CFileByteSource final : public decode::IByteSource {
 public:
  explicit CFileByteSource(std::unique_ptr<IFile> file, int* read_error = nullptr)
      : file_(std::move(file)), read_error_(read_error) {}
  ~CFileByteSource() override { file_->Close(); }
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t got = file_->Read(buffer, n);
    if (got < n && read_error_ != nullptr && *read_error_ == 0) *read_error_ = file_->Error();
    return got;
  }
  std::unique_ptr<decode::IOpenedFile> OpenOnDisk() override {
    std::uint64_t size = 0;
    const int descriptor = file_->NewDescriptor(&size);
    if (descriptor < 0) return nullptr;
    return std::make_unique<COpenedFile>(descriptor, size);
  }

 private:
  std::unique_ptr<IFile> file_;
  int* read_error_;
};

// Opens path for reading in binary mode, each time it is called; a read
// that fails notes its errno in *read_error as above.
inline decode::SourceOpener OpenerOf(IFileSystem& fs, const std::string& path, int* read_error = nullptr) {
  return [&fs, path, read_error]() -> std::unique_ptr<decode::IByteSource> {
    auto input = fs.Open(path, OpenMode::kReadBinary);
    if (!input) return nullptr;
    return std::make_unique<CFileByteSource>(std::move(input), read_error);
  };
}

}  // namespace velnor
