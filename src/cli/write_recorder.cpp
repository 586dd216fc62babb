// SPDX-License-Identifier: MIT
#include "cli/write_recorder.h"

namespace velnor::cli {
namespace {

// Passes everything to the file it wraps and tells the recorder once the
// file holds what was written: at a successful close, or for a file written
// in place, at the first successful write (the bytes are there even if the
// file is never closed).
class CRecordedFile final : public IFile {
 public:
  CRecordedFile(std::unique_ptr<IFile> inner, CWriteRecorder& recorder, std::string path, bool in_place,
                bool truncates)
      : inner_(std::move(inner)), recorder_(recorder), path_(std::move(path)), in_place_(in_place) {
    // Opening for writing empties the file already.
    if (truncates) recorder_.Note(path_);
  }
  std::size_t Read(void* buffer, std::size_t n) override { return inner_->Read(buffer, n); }
  bool Write(const void* data, std::size_t n) override {
    const bool ok = inner_->Write(data, n);
    if (ok && in_place_ && n > 0) recorder_.Note(path_);
    return ok;
  }
  bool ReadLine(char* buffer, int max_chars) override { return inner_->ReadLine(buffer, max_chars); }
  bool Close() override {
    const bool ok = inner_->Close();
    if (ok && !in_place_) recorder_.Note(path_);
    return ok;
  }
  int Error() const override { return inner_->Error(); }

 private:
  std::unique_ptr<IFile> inner_;
  CWriteRecorder& recorder_;
  std::string path_;
  bool in_place_;
};

std::unique_ptr<IFile> Recorded(std::unique_ptr<IFile> file, CWriteRecorder& recorder, const std::string& path,
                                bool in_place, bool truncates) {
  if (!file) return file;
  return std::make_unique<CRecordedFile>(std::move(file), recorder, path, in_place, truncates);
}

}  // namespace

FsResult CWriteRecorder::DeleteFile(const std::string& path) {
  const FsResult ok = inner_.DeleteFile(path);
  // What was written and is gone again was not left behind.
  if (ok) written_.erase(path);
  return ok;
}

FsResult CWriteRecorder::RenameFile(const std::string& from, const std::string& to) {
  const FsResult ok = inner_.RenameFile(from, to);
  if (ok) {
    written_.erase(from);
    written_.insert(to);
  }
  return ok;
}

std::unique_ptr<IFile> CWriteRecorder::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::kReadBinary || mode == OpenMode::kReadText) return inner_.Open(path, mode);
  const bool truncates = mode == OpenMode::kWriteBinary || mode == OpenMode::kWriteText;
  return Recorded(inner_.Open(path, mode), *this, path, /*in_place=*/true, truncates);
}

std::unique_ptr<IFile> CWriteRecorder::OpenAtomic(const std::string& path, bool text) {
  return Recorded(inner_.OpenAtomic(path, text), *this, path, /*in_place=*/false, /*truncates=*/false);
}

std::unique_ptr<IFile> CWriteRecorder::OpenAtomicNew(const std::string& path, bool text) {
  return Recorded(inner_.OpenAtomicNew(path, text), *this, path, /*in_place=*/false, /*truncates=*/false);
}

std::unique_ptr<IFile> CWriteRecorder::OpenAtomicOverFile(const std::string& path, bool text) {
  return Recorded(inner_.OpenAtomicOverFile(path, text), *this, path, /*in_place=*/false, /*truncates=*/false);
}

}  // namespace velnor::cli
