// SPDX-License-Identifier: MIT
// The real file system: POSIX calls, with the CR LF rules of text mode done
// here so that the files on disk are byte for byte the ones a text-mode
// program of the original platform writes.

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "platform/temporary_cleanup.h"

namespace velnor {
namespace {

// Appends go out in whole lines of at most this many bytes a write, so that
// another process appending to the same file can never tear one.
constexpr std::size_t kWholeLinePiece = 4096;
constexpr const char* kTemporaryPattern = ".velnor%XXXXXX";
constexpr const char* kTemporaryPrefix = ".velnor%";

std::atomic<bool> g_unnamed_temporaries{true};

class PosixFile final : public CBufferedFile {
 public:
  // A file with a temp_path is atomic: Close moves it to target, over an
  // existing file unless no_replace is set.
  PosixFile(int fd, bool text, std::string temp_path = {}, std::string target = {}, bool replaces = false,
            bool no_replace = false)
      : CBufferedFile(text),
        fd_(fd),
        replaces_(replaces),
        no_replace_(no_replace),
        temp_path_(std::move(temp_path)),
        target_(std::move(target)) {}

  // A regular file of this size when it was opened: a read that reaches it
  // ends the file without one more read to be told so.
  void SetRegularSize(off_t size) { regular_size_ = size; }
  // Appends: every write ends at a line end, and the space of each piece is
  // reserved before it is written, so a full disk leaves no half line.
  void SetWholeLines() { whole_lines_ = true; }
  // An O_TMPFILE file: it gets a name only at a successful Close, through a
  // temporary name from pattern when it has to replace the target.
  void SetUnnamed(std::string pattern) {
    unnamed_ = true;
    unnamed_pattern_ = std::move(pattern);
  }
  // The finished file replaces only a regular file (or takes a free name).
  void SetRegularOnly() { regular_only_ = true; }
  // The record of temp_path, through which a run ended by a signal removes it.
  void SetTemporaryName(CTemporaryName name) { temp_name_ = std::move(name); }

  ~PosixFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
      if (!temp_path_.empty() && temp_name_.BeginStep()) {
        ::unlink(temp_path_.c_str());
        temp_name_.EndStep(nullptr);
      }
    }
  }

  int NewDescriptor(std::uint64_t* size) override {
    if (fd_ < 0 || (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_WRONLY) return -1;
    // Opened again through the descriptor, not the path: the same file
    // whatever lies at the path now, but with an offset of its own, so that
    // a reader may read it in order without moving this one's. A duplicate
    // (the offset shared) where /proc is missing.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int copy = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (copy < 0) copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    struct stat st {};
    if (copy >= 0 && ::fstat(copy, &st) == 0 && S_ISREG(st.st_mode)) {
      *size = static_cast<std::uint64_t>(st.st_size);
      return copy;
    }
    if (copy >= 0) ::close(copy);
    return -1;
  }

  bool Close() override {
    if (fd_ < 0) return false;
    Flush(/*all=*/true);
    bool ok = !failed();
    // Before a rename replaces a good file, the new bytes must be on disk:
    // a crash may then leave the old file or the new one, never an empty one.
    if (replaces_ && ok && ::fsync(fd_) != 0) ok = Fail(errno);
    if (unnamed_) {
      if (ok) ok = LinkUnnamed();
      if (::close(fd_) != 0 && ok) ok = Fail(errno);
      fd_ = -1;
      return ok;
    }
    if (::close(fd_) != 0 && ok) ok = Fail(errno);
    fd_ = -1;
    if (!temp_path_.empty()) {
      // A run being ended by a signal has removed the temporary file itself.
      if (!temp_name_.BeginStep()) return Fail(EINTR);
      if (ok) ok = no_replace_ ? PutInPlaceWithoutReplacing() : MoveOverTarget(temp_path_);
      if (!ok) ::unlink(temp_path_.c_str());
      temp_name_.EndStep(nullptr);
    }
    return ok;
  }

 private:
  std::ptrdiff_t ReadRaw(char* buffer, std::size_t n) override {
    ssize_t got;
    do {
      got = ::read(fd_, buffer, n);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      Fail(errno);
      return -1;
    }
    read_ += got;
    return got;
  }

  bool ReachedKnownEnd() const override { return regular_size_ >= 0 && read_ >= regular_size_; }

  // A hard link claims the name only when nothing is there, so a file that
  // appeared since the check is never replaced; the temporary name then goes.
  bool PutInPlaceWithoutReplacing() {
    if (::link(temp_path_.c_str(), target_.c_str()) == 0) {
      ::unlink(temp_path_.c_str());
      return true;
    }
    const int error = errno;
    if (error == EEXIST) return Fail(EEXIST);
    // A file system without hard links: the no-replace rename does the same.
    if (::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
    // Neither is offered there: look, then rename. The window between the
    // two is the one such a file system leaves.
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) return Fail(EEXIST);
    if (::rename(temp_path_.c_str(), target_.c_str()) == 0) return true;
    return Fail(errno != 0 ? errno : error);
  }

  // Gives the unnamed file its name: the target itself when nothing may be
  // replaced (the link fails when the name is taken), else a temporary name
  // that is then renamed over the target.
  bool LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (no_replace_) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      return Fail(errno);
    }
    // The temporary name lives from the link to the rename only: one step,
    // which a signal cannot cut in two.
    CTemporaryName name;
    if (!name.BeginStep()) return Fail(EINTR);
    const bool ok = LinkThroughTemporaryName(self);
    name.EndStep(nullptr);
    return ok;
  }

  bool LinkThroughTemporaryName(const std::string& self) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = unnamed_pattern_;
      const std::size_t x = temp.size() - 6;
      static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 6364136223846793005ULL +
                           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)) + attempt * 1442695040888963407ULL +
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      for (std::size_t i = 0; i < 6; ++i) {
        temp[x + i] = kLetters[seed % 62];
        seed /= 62;
      }
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        return Fail(errno);
      }
      if (MoveOverTarget(temp)) return true;
      ::unlink(temp.c_str());
      return false;
    }
    return Fail(EEXIST);
  }

  // Moves the finished file at temp to the target, over whatever is there,
  // or over a regular file only when regular_only_ is set.
  bool MoveOverTarget(const std::string& temp) {
    if (regular_only_) return MoveOverRegularFile(temp);
    return ::rename(temp.c_str(), target_.c_str()) == 0 || Fail(errno);
  }

  // A plain rename would replace a device, a FIFO or a link that took the
  // target's name since it was checked. So the finished file takes a free
  // name without replacing, or swaps names with what is there (one atomic
  // step); what came out of the target is then removed when it is a regular
  // file, and otherwise swapped back, so it was never lost.
  bool MoveOverRegularFile(const std::string& temp) {
    const char* from = temp.c_str();
    const char* to = target_.c_str();
    for (int attempt = 0; attempt < 16; ++attempt) {
      if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
      if (errno == EINVAL || errno == ENOSYS) return LookThenMove(temp);
      if (errno != EEXIST) return Fail(errno);
      if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) continue;  // gone meanwhile: the name is free again
        if (errno == EINVAL || errno == ENOSYS) return LookThenMove(temp);
        return Fail(errno);
      }
      struct stat st {};
      if (::lstat(from, &st) == 0 && S_ISREG(st.st_mode)) {
        ::unlink(from);
        return true;
      }
      if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) ::rename(from, to);
      return Fail(EEXIST);
    }
    return Fail(EEXIST);
  }

  // Where names cannot be swapped: look, then rename. The window between
  // the two is the one such a file system leaves.
  bool LookThenMove(const std::string& temp) {
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Fail(EEXIST);
    return ::rename(temp.c_str(), target_.c_str()) == 0 || Fail(errno);
  }

  // Writes the buffer; for whole-line appends only up to its last line end
  // unless all is set, the rest staying for later.
  void Flush(bool all) override {
    std::vector<char>& pending = out();
    if (whole_lines_) {
      FlushWholeLines(pending, all);
      return;
    }
    WriteAll(pending.data(), pending.size());
    pending.clear();
  }

  void FlushWholeLines(std::vector<char>& pending, bool all) {
    std::size_t done = 0;
    while (done < pending.size() && !failed()) {
      const std::size_t left = pending.size() - done;
      // The longest run of whole lines that fits a piece; a single longer
      // line goes alone.
      std::size_t piece = 0;
      const char* base = pending.data() + done;
      for (std::size_t i = 0; i < left; ++i) {
        if (base[i] != '\n') continue;
        if (i + 1 > kWholeLinePiece && piece > 0) break;
        piece = i + 1;
        if (piece >= kWholeLinePiece) break;
      }
      if (piece == 0) {
        if (!all && left < kBufferSize) break;  // wait for the line's end
        piece = left;
      }
      // Reserve the space first: a disk too full for the piece keeps none of it.
      const off_t end = ::lseek(fd_, 0, SEEK_END);
      if (end >= 0) {
        // Only where the file system does it itself (no emulation that
        // would write zeros); elsewhere the write goes ahead unreserved.
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(piece)) != 0 &&
            (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
          Fail(errno);
          break;
        }
      }
      const ssize_t put = ::write(fd_, base, piece);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        Fail(errno);
        break;
      }
      done += static_cast<std::size_t>(put);
      if (static_cast<std::size_t>(put) < piece) {
        Fail(ENOSPC);
        break;
      }
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(std::min(done, pending.size())));
    if (failed()) pending.clear();
  }

  void WriteAll(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size && !failed()) {
      const ssize_t put = ::write(fd_, data + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) Fail(put < 0 ? errno : ENOSPC);
      else done += static_cast<std::size_t>(put);
    }
  }

  int fd_;
  bool replaces_;
  bool no_replace_;
  std::string temp_path_;
  std::string target_;
  bool whole_lines_ = false;
  bool unnamed_ = false;
  std::string unnamed_pattern_;
  bool regular_only_ = false;
  CTemporaryName temp_name_;
  off_t regular_size_ = -1;  // unknown: only a read of nothing ends the file
  off_t read_ = 0;           // bytes read from the file itself
};

class PosixDirSearch final : public IDirSearch {
 public:
  explicit PosixDirSearch(DIR* dir) : dir_(dir) {}
  ~PosixDirSearch() override { ::closedir(dir_); }

  bool Next(FindEntry& entry) override {
    errno = 0;
    const dirent* d = ::readdir(dir_);
    if (d == nullptr) return false;
    entry.name = d->d_name;
    if (d->d_type == DT_DIR) {
      entry.is_directory = true;
    } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      struct stat st {};
      entry.is_directory = ::fstatat(::dirfd(dir_), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    } else {
      entry.is_directory = false;
    }
    return true;
  }

 private:
  DIR* dir_;
};

FolderIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

class PosixOpenFolder final : public IOpenFolder {
 public:
  // Takes fd (an open folder, or -1); nullptr when there is none or it
  // cannot be told which folder it is.
  static std::unique_ptr<IOpenFolder> Adopt(int fd) {
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<IOpenFolder>(new PosixOpenFolder(fd, IdentityOf(st)));
  }

  ~PosixOpenFolder() override {
    if (dir_ != nullptr) ::closedir(dir_);  // closes fd_ with it
    else ::close(fd_);
  }

  FolderIdentity Identity() const override { return id_; }

  bool Next(std::string& name, EntryKind& kind) override {
    if (dir_ == nullptr) {
      if (unlistable_) return false;
      dir_ = ::fdopendir(fd_);
      if (dir_ == nullptr) {
        unlistable_ = true;
        return false;
      }
    }
    while (const dirent* d = ::readdir(dir_)) {
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      struct stat st {};
      if (::fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        const bool to_folder = ::fstatat(fd_, d->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        kind = to_folder ? EntryKind::kLinkToFolder : EntryKind::kFile;
      } else {
        kind = S_ISDIR(st.st_mode) ? EntryKind::kFolder : EntryKind::kFile;
      }
      name = d->d_name;
      return true;
    }
    return false;
  }

  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& name) override {
    return Adopt(::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }

 private:
  PosixOpenFolder(int fd, FolderIdentity id) : fd_(fd), id_(id) {}

  int fd_;
  FolderIdentity id_;
  DIR* dir_ = nullptr;
  bool unlistable_ = false;
};

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class PosixFileSystem final : public IFileSystem {
 public:
  bool IsFolder(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  }

  FsResult CreateFolder(const std::string& folder) override {
    if (folder.empty()) return FsResult::Failure(ENOENT);
    return ::mkdir(folder.c_str(), 0777) == 0 ? FsResult() : FsResult::Failure(errno);
  }

  FsResult DeleteFile(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return FsResult::Failure(errno);
    if (S_ISDIR(st.st_mode)) return FsResult::Failure(EISDIR);
    return ::unlink(path.c_str()) == 0 ? FsResult() : FsResult::Failure(errno);
  }

  FsResult RenameFile(const std::string& from, const std::string& to) override {
    // Never replace an existing file: a rename must not lose a list.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return FsResult::Failure(errno);
    if (Exists(to)) return FsResult::Failure(EEXIST);
    return ::rename(from.c_str(), to.c_str()) == 0 ? FsResult() : FsResult::Failure(errno);
  }

  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& path) override {
    return PosixOpenFolder::Adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }

  bool IdentifyFolder(const std::string& path, FolderIdentity& id) override {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id = IdentityOf(st);
    return true;
  }

  bool IsSameFile(const std::string& a, const std::string& b) override {
    struct stat sa {};
    struct stat sb {};
    const auto plain = [](const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); };
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return plain(sa) && plain(sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }

  bool Exists(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
  }

  std::unique_ptr<IDirSearch> FindFirst(const std::string& folder, FindEntry& first) override {
    if (folder.empty()) return nullptr;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return nullptr;
    auto search = std::make_unique<PosixDirSearch>(dir);
    if (!search->Next(first)) return nullptr;
    return search;
  }

  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override {
    // Non-blocking, so that a FIFO or a device cannot hold the open for ever;
    // only a regular file is then taken (a link to one is followed), which a
    // read reaches the end of.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    bool text = false;
    switch (mode) {
      case OpenMode::kReadBinary: flags |= O_RDONLY; break;
      case OpenMode::kWriteBinary: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case OpenMode::kReadText: flags |= O_RDONLY; text = true; break;
      case OpenMode::kWriteText: flags |= O_WRONLY | O_CREAT | O_TRUNC; text = true; break;
      // The program's own report files: a link placed there must not carry
      // the lines to a file elsewhere.
      case OpenMode::kAppendText: flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW; text = true; break;
    }
    if (path.empty()) return nullptr;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      errno = EINVAL;
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<PosixFile>(fd, text);
    if (mode == OpenMode::kReadBinary) file->SetRegularSize(st.st_size);
    if (mode == OpenMode::kAppendText) file->SetWholeLines();
    return file;
  }

  std::string WriteTarget(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* target = ::realpath(path.c_str(), nullptr);
    if (target == nullptr) return path;
    std::string resolved = target;
    std::free(target);
    return ::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? resolved : path;
  }

  bool IsNameTaken(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
  }

  bool IsRegularFile(const std::string& path) override {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) override {
    return OpenBeside(path, text, /*no_replace=*/false);
  }

  std::unique_ptr<IFile> OpenAtomicNew(const std::string& path, bool text) override {
    return OpenBeside(path, text, /*no_replace=*/true);
  }

  std::unique_ptr<IFile> OpenAtomicOverFile(const std::string& path, bool text) override {
    return OpenBeside(path, text, /*no_replace=*/false, /*regular_only=*/true);
  }

  void RemoveStaleTemporaryFiles(const std::string& folder) override {
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    const time_t day_ago = ::time(nullptr) - 24 * 60 * 60;
    while (const dirent* d = ::readdir(dir)) {
      // Exactly the names the fallback makes: the prefix and six more.
      if (std::strncmp(d->d_name, kTemporaryPrefix, prefix) != 0 || std::strlen(d->d_name) != prefix + 6) continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
      if (st.st_mtime < day_ago) ::unlinkat(::dirfd(dir), d->d_name, 0);
    }
    ::closedir(dir);
  }

 private:
  std::unique_ptr<IFile> OpenBeside(const std::string& path, bool text, bool no_replace, bool regular_only = false) {
    if (path.empty()) return nullptr;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    struct stat st {};
    const bool replaces = ::stat(path.c_str(), &st) == 0;
    const mode_t mode = replaces ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    // An unnamed file first: a run killed before the commit leaves nothing.
    // It is named at the commit through /proc, so only where /proc is there.
    static const bool can_name_unnamed = ::access("/proc/self/fd", X_OK) == 0;
    const bool try_unnamed = can_name_unnamed && g_unnamed_temporaries.load();
    const int unnamed =
        try_unnamed ? ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (unnamed >= 0) {
      ::fchmod(unnamed, mode);
      auto file = std::make_unique<PosixFile>(unnamed, text, std::string(), path, replaces && !no_replace, no_replace);
      file->SetUnnamed(folder + kTemporaryPattern);
      if (regular_only) file->SetRegularOnly();
      return file;
    }
    // The '%' keeps a temporary file that a crash left behind out of every
    // listing of lists; such leftovers are swept at start-up. A run ended by
    // a signal removes its own on the way out, through the name's record.
    std::string temp = folder + kTemporaryPattern;
    CTemporaryName name;
    if (!name.BeginStep()) {
      errno = EINTR;
      return nullptr;
    }
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    name.EndStep(fd >= 0 ? temp.c_str() : nullptr);
    if (fd < 0) return nullptr;
    ::fchmod(fd, mode);
    auto file = std::make_unique<PosixFile>(fd, text, temp, path, replaces && !no_replace, no_replace);
    if (regular_only) file->SetRegularOnly();
    file->SetTemporaryName(std::move(name));
    return file;
  }
};

}  // namespace

IFileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

void AllowUnnamedTemporaryFiles(bool allow) { g_unnamed_temporaries.store(allow); }

std::string ProcessCurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string LexicallyNormalPath(const std::string& path) {
  std::string text = std::filesystem::path(path).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string AbsolutePath(const std::string& base, const std::string& path) {
  if (path.empty()) return {};
  return LexicallyNormalPath(IsAbsolutePath(path) ? path : (std::filesystem::path(base) / path).string());
}

}  // namespace velnor
