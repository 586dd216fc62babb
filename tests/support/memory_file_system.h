// SPDX-License-Identifier: MIT
#pragma once
// A file system held in memory, for tests: folders and files by full path,
// the text-mode rules of the real one (LF written as CR LF, CR LF read as
// LF), a log of every operation, and faults injected by operation, path and
// byte count, so that failures root cannot provoke on a real disk (a read
// that fails after N bytes, a reject file that cannot be opened) are tested.
//
// It may be used from several threads at once (a scan with --jobs), each
// operation under one lock. Paths are full paths; they are normalised lexically ("//", "." and ".."),
// so "/s/Lists/" and "/s/./Lists" name the same folder, and on Windows "\s\Lists" too. There are
// no links and no access rights: a fault stands in for them.

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/system_path.h"

namespace velnor::test {

// The operations a fault or a log line names.
enum class FsOp {
  kOpen,          // Open in any mode, OpenAtomic, OpenAtomicNew, OpenAtomicOverFile
  kRead,          // IFile::Read
  kReadLine,      // IFile::ReadLine
  kAppend,        // IFile::Write on a file opened for appending
  kWrite,         // IFile::Write on any other file
  kClose,         // IFile::Close (for an atomic file: putting it in place)
  kExists,        // Exists, IsFolder, IdentifyFolder, IsSameFile
  kList,          // FindFirst, OpenFolder
  kCreateFolder,  // CreateFolder
  kRename,        // RenameFile (the path is the old name)
  kDelete,        // DeleteFile
};

const char* FsOpName(FsOp op);

// The identity a MemoryFileSystem gives the folder at path.
FolderIdentity MemoryFolderIdentity(const std::string& path);

struct FsFault {
  FsOp op = FsOp::kOpen;
  std::string path;  // the full path it applies to; empty: every path
  // For reads and writes: the bytes that still get through before the
  // failure (a read returns them, then nothing; a write stores them, then
  // fails). For other operations ignored.
  std::size_t after_bytes = 0;
  int error = 5;  // EIO; what IFile::Error reports after the failure
  // How many times it strikes before it is used up; -1: every time.
  int times = -1;
};

class MemoryFileSystem final : public IFileSystem {
 public:
  // The root folder "/" exists from the start.
  MemoryFileSystem();
  // A fresh machine for the next case of a table: its files, faults, hooks
  // and log, the lock stays.
  MemoryFileSystem& operator=(MemoryFileSystem&& other) noexcept;

  // ---- arranging ----
  // Makes the folder and every missing parent.
  void AddFolder(const std::string& path);
  // Puts bytes at path exactly as given (no text-mode change), making the
  // parent folders.
  void AddFile(const std::string& path, const std::string& bytes);
  // Takes away the file or folder at path and everything below it.
  void RemoveTree(const std::string& path);
  void Fail(FsFault fault) {
    if (!fault.path.empty()) fault.path = Normal(fault.path);
    faults_.push_back(std::move(fault));
  }
  void Fail(FsOp op, const std::string& path, std::size_t after_bytes = 0) {
    faults_.push_back(FsFault{op, Normal(path), after_bytes});
  }
  // Runs once, just before the next operation op on path is done (the test's
  // way to act in the middle of a step, e.g. take a name meanwhile).
  void Before(FsOp op, const std::string& path, std::function<void()> action) {
    hooks_.push_back(Hook{op, Normal(path), std::move(action)});
  }

  // ---- looking ----
  bool HasFile(const std::string& path) const { return files_.count(Normal(path)) != 0; }
  bool HasFolder(const std::string& path) const { return folders_.count(Normal(path)) != 0; }
  // The bytes of a file; empty when there is none.
  std::string FileBytes(const std::string& path) const;
  // Every file, by full path, sorted.
  std::vector<std::string> Files() const;
  // The names directly in a folder, sorted.
  std::vector<std::string> Names(const std::string& folder) const;
  // Every operation done, as "op path" lines, in order.
  const std::vector<std::string>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // The paths of operations op that changed something or were tried.
  std::vector<std::string> PathsOf(FsOp op) const;

  // A path in the form the files are kept by: full, normalised, with "/"
  // (on Windows, where either separator is taken, too).
  static std::string Normal(const std::string& path);
  // name in the folder of normal path folder, in that form.
  static std::string Child(const std::string& folder, const std::string& name);

  // ---- IFileSystem ----
  bool IsFolder(const std::string& path) override;
  FsResult CreateFolder(const std::string& folder) override;
  FsResult DeleteFile(const std::string& path) override;
  FsResult RenameFile(const std::string& from, const std::string& to) override;
  bool Exists(const std::string& path) override;
  // A folder opened for a walk is listed (FsOp::kList) when it is opened.
  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& path) override;
  bool IdentifyFolder(const std::string& path, FolderIdentity& id) override;
  bool IsSameFile(const std::string& a, const std::string& b) override;
  std::unique_ptr<IDirSearch> FindFirst(const std::string& folder, FindEntry& first) override;
  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) override;
  std::unique_ptr<IFile> OpenAtomicNew(const std::string& path, bool text) override;
  std::unique_ptr<IFile> OpenAtomicOverFile(const std::string& path, bool text) override;

 private:
  friend class MemoryFile;
  struct Hook {
    FsOp op;
    std::string path;
    std::function<void()> action;
  };

  // Logs the operation, runs its hooks and tells whether a fault strikes it;
  // the fault (for its byte count) is given back.
  std::optional<FsFault> Enter(FsOp op, const std::string& path);
  std::string Parent(const std::string& path) const;
  std::unique_ptr<IFile> OpenBeside(const std::string& path, bool text, bool no_replace, bool regular_only = false);

  mutable std::recursive_mutex mutex_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> files_;
  std::vector<FsFault> faults_;
  std::vector<Hook> hooks_;
  std::vector<std::string> log_;
};

}  // namespace velnor::test
