// SPDX-License-Identifier: MIT
#pragma once
// A file of the file-system layer as the decoding layer's byte source.

#include <memory>
#include <string>

#include "decode/decode.h"
#include "platform/file_system.h"

namespace velnor {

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
  int NewDescriptor(std::uint64_t* size) override { return file_->NewDescriptor(size); }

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
