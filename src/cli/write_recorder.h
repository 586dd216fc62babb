// SPDX-License-Identifier: MIT
#pragma once
// A file system that passes every operation to another and keeps the paths
// of the files the run wrote: created, replaced or appended to (an atomic
// file once it is in place), or renamed into place.

#include <set>
#include <string>

#include "platform/file_system.h"

namespace velnor::cli {

class CWriteRecorder final : public IFileSystem {
 public:
  explicit CWriteRecorder(IFileSystem& inner) : inner_(inner) {}

  // The full paths written so far, sorted.
  const std::set<std::string>& written() const { return written_; }
  void Note(const std::string& path) { written_.insert(path); }

  bool IsFolder(const std::string& path) override { return inner_.IsFolder(path); }
  FsResult CreateFolder(const std::string& folder) override { return inner_.CreateFolder(folder); }
  FsResult DeleteFile(const std::string& path) override;
  FsResult RenameFile(const std::string& from, const std::string& to) override;
  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& path) override { return inner_.OpenFolder(path); }
  bool IdentifyFolder(const std::string& path, FolderIdentity& id) override { return inner_.IdentifyFolder(path, id); }
  bool IsSameFile(const std::string& a, const std::string& b) override { return inner_.IsSameFile(a, b); }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  bool IsNameTaken(const std::string& path) override { return inner_.IsNameTaken(path); }
  bool IsRegularFile(const std::string& path) override { return inner_.IsRegularFile(path); }
  std::string WriteTarget(const std::string& path) override { return inner_.WriteTarget(path); }
  void RemoveStaleTemporaryFiles(const std::string& folder) override { inner_.RemoveStaleTemporaryFiles(folder); }
  std::unique_ptr<IDirSearch> FindFirst(const std::string& folder, FindEntry& first) override {
    return inner_.FindFirst(folder, first);
  }
  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) override;
  std::unique_ptr<IFile> OpenAtomicNew(const std::string& path, bool text) override;
  std::unique_ptr<IFile> OpenAtomicOverFile(const std::string& path, bool text) override;

 private:
  IFileSystem& inner_;
  std::set<std::string> written_;
};

}  // namespace velnor::cli
