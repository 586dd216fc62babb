// SPDX-License-Identifier: MIT
#pragma once
// A file of the file-system layer as the decoding layer's byte source.

#include <memory>
#include <string>

#include "decode/decode.h"
#include "platform/file_system.h"

namespace velnor {

class CFileByteSource final : public decode::IByteSource {
 public:
  explicit CFileByteSource(std::unique_ptr<IFile> file) : file_(std::move(file)) {}
  ~CFileByteSource() override { file_->Close(); }
  std::size_t Read(void* buffer, std::size_t n) override { return file_->Read(buffer, n); }

 private:
  std::unique_ptr<IFile> file_;
};

// Opens path for reading in binary mode, each time it is called.
inline decode::SourceOpener OpenerOf(IFileSystem& fs, const std::string& path) {
  return [&fs, path]() -> std::unique_ptr<decode::IByteSource> {
    auto input = fs.Open(path, OpenMode::kReadBinary);
    if (!input) return nullptr;
    return std::make_unique<CFileByteSource>(std::move(input));
  };
}

}  // namespace velnor
