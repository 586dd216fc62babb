// SPDX-License-Identifier: MIT
#pragma once
// A file system for tests: another one (the real one unless told), except for
// the operations a test tells it to fail. MemoryFileSystem has finer faults
// (by byte count) and needs no disk.

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace velnor::test {

// Forwards to the real file system unless `fail` says an operation on a path
// fails. Operations: "OpenAtomic", "AtomicWrite", "Open", "Read" (the file
// opens, and its reads fail after the first line), "Delete", "Rename"
// (EIO), "CreateFolder" (EACCES), "List" (OpenFolder: the folder of a walk).
class FaultyFileSystem final : public IFileSystem {
 public:
  FaultyFileSystem() = default;
  explicit FaultyFileSystem(IFileSystem& inner) : real_(inner) {}

  std::function<bool(const std::string& op, const std::string& path)> fail;

  bool IsFolder(const std::string& path) override { return real_.IsFolder(path); }
  FsResult CreateFolder(const std::string& folder) override {
    return Fails("CreateFolder", folder) ? FsResult::Failure(EACCES) : real_.CreateFolder(folder);
  }
  FsResult DeleteFile(const std::string& path) override {
    return Fails("Delete", path) ? FsResult::Failure(EIO) : real_.DeleteFile(path);
  }
  FsResult RenameFile(const std::string& from, const std::string& to) override {
    return Fails("Rename", from) ? FsResult::Failure(EIO) : real_.RenameFile(from, to);
  }
  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& path) override {
    return Fails("List", path) ? nullptr : real_.OpenFolder(path);
  }
  bool IdentifyFolder(const std::string& path, FolderIdentity& id) override { return real_.IdentifyFolder(path, id); }
  bool IsSameFile(const std::string& a, const std::string& b) override { return real_.IsSameFile(a, b); }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool IsNameTaken(const std::string& path) override { return real_.IsNameTaken(path); }
  bool IsRegularFile(const std::string& path) override { return real_.IsRegularFile(path); }
  std::string WriteTarget(const std::string& path) override { return real_.WriteTarget(path); }
  void RemoveStaleTemporaryFiles(const std::string& folder) override { real_.RemoveStaleTemporaryFiles(folder); }
  std::unique_ptr<IDirSearch> FindFirst(const std::string& folder, FindEntry& first) override {
    return real_.FindFirst(folder, first);
  }
  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override {
    if (Fails("Open", path)) {
      errno = EIO;
      return nullptr;
    }
    auto file = real_.Open(path, mode);
    if (file && Fails("Read", path)) return std::make_unique<FailingReads>(std::move(file));
    return file;
  }
  std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) override {
    if (Fails("OpenAtomic", path)) return nullptr;
    auto file = real_.OpenAtomic(path, text);
    if (file && Fails("AtomicWrite", path)) return std::make_unique<FailingWrites>(std::move(file));
    return file;
  }
  std::unique_ptr<IFile> OpenAtomicNew(const std::string& path, bool text) override {
    if (Fails("OpenAtomic", path)) return nullptr;
    auto file = real_.OpenAtomicNew(path, text);
    if (file && Fails("AtomicWrite", path)) return std::make_unique<FailingWrites>(std::move(file));
    return file;
  }
  std::unique_ptr<IFile> OpenAtomicOverFile(const std::string& path, bool text) override {
    if (Fails("OpenAtomic", path)) return nullptr;
    auto file = real_.OpenAtomicOverFile(path, text);
    if (file && Fails("AtomicWrite", path)) return std::make_unique<FailingWrites>(std::move(file));
    return file;
  }

 private:
  // Half of every write reaches the file, then the disk is full.
  class FailingWrites final : public IFile {
   public:
    explicit FailingWrites(std::unique_ptr<IFile> inner) : inner_(std::move(inner)) {}
    std::size_t Read(void* buffer, std::size_t n) override { return inner_->Read(buffer, n); }
    bool Write(const void* data, std::size_t n) override {
      inner_->Write(data, n / 2);
      failed_ = true;
      return false;
    }
    bool ReadLine(char* buffer, int max_chars) override { return inner_->ReadLine(buffer, max_chars); }
    // A failed file is dropped, never committed: the target stays as it was.
    bool Close() override {
      if (failed_) {
        inner_.reset();
        return false;
      }
      return inner_->Close();
    }

   private:
    std::unique_ptr<IFile> inner_;
    bool failed_ = false;
  };

  // The first line comes through, then the disk fails.
  class FailingReads final : public IFile {
   public:
    explicit FailingReads(std::unique_ptr<IFile> inner) : inner_(std::move(inner)) {}
    std::size_t Read(void*, std::size_t) override { return Failed(); }
    bool Write(const void* data, std::size_t n) override { return inner_->Write(data, n); }
    bool ReadLine(char* buffer, int max_chars) override {
      if (lines_++ == 0) return inner_->ReadLine(buffer, max_chars);
      buffer[0] = 0;
      return Failed();
    }
    bool Close() override { return inner_->Close(); }
    int Error() const override { return error_ != 0 ? error_ : inner_->Error(); }

   private:
    int Failed() {
      error_ = EIO;
      return 0;
    }
    std::unique_ptr<IFile> inner_;
    int lines_ = 0;
    int error_ = 0;
  };

  bool Fails(const char* op, const std::string& path) { return fail && fail(op, path); }
  IFileSystem& real_ = RealFileSystem();  // the file system it forwards to
};

}  // namespace velnor::test
