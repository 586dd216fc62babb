// SPDX-License-Identifier: MIT
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velnor::test {

// Keeps a whole file system in memory: a set of folder paths and a map from file path to bytes,
// both keyed by the single spelling that Normal gives. An operation the program performs
// normalises its path and passes through Enter, which logs it, may run a hook and may hand back a
// fault that the operation turns into its own kind of failure. The set-up and inspection helpers,
// such as AddFile and Names, skip Enter, so they neither show in the log nor use up a fault. Open
// files refer back to the file system, and atomic ones publish their bytes only in Close.
const char* FsOpName(FsOp op) {
  switch (op) {
    case FsOp::kOpen: return "open";
    case FsOp::kRead: return "read";
    case FsOp::kReadLine: return "readline";
    case FsOp::kAppend: return "append";
    case FsOp::kWrite: return "write";
    case FsOp::kClose: return "close";
    case FsOp::kExists: return "exists";
    case FsOp::kList: return "list";
    case FsOp::kCreateFolder: return "mkdir";
    case FsOp::kRename: return "rename";
    case FsOp::kDelete: return "delete";
  }
  return "?";
}

// One open file. Reads work on a copy taken when it was opened; writes go to
// a buffer that reaches the file system on every write (plain files) or at
// Close (atomic ones), as with the real one.
class MemoryFile final : public IFile {
 public:
  MemoryFile(MemoryFileSystem& fs, std::string path, OpenMode mode, std::string content, bool atomic,
             bool no_replace)
      : fs_(fs),
        path_(std::move(path)),
        text_(mode == OpenMode::kReadText || mode == OpenMode::kWriteText || mode == OpenMode::kAppendText),
        append_(mode == OpenMode::kAppendText),
        atomic_(atomic),
        no_replace_(no_replace),
        in_(std::move(content)) {}

  // A fault lets its first after_bytes bytes through, counted over the reads of this handle. With
  // after_bytes 10, a lasting fault and reads of 8 from a longer file, the calls return 8, then 2
  // with the error set, then 0.
  std::size_t Read(void* buffer, std::size_t n) override {
    std::lock_guard<std::recursive_mutex> lock(fs_.mutex_);
    std::size_t allowed = n;
    if (auto fault = fs_.Enter(FsOp::kRead, path_)) {
      if (read_ >= fault->after_bytes) {
        error_ = fault->error;
        return 0;
      }
      allowed = std::min(n, fault->after_bytes - read_);
      // Cut short with bytes still left: the failure, not the end.
      if (allowed < n && in_.size() - pos_ > allowed) error_ = fault->error;
    }
    const std::size_t take = std::min(allowed, in_.size() - pos_);
    std::memcpy(buffer, in_.data() + pos_, take);
    pos_ += take;
    read_ += take;
    return take;
  }

  // The buffer needs max_chars + 1 bytes, because the terminator comes after up to max_chars
  // characters. The newline is kept, and false with an empty buffer means the end. An error from
  // an earlier call ends reading for good and leaves the buffer untouched.
  bool ReadLine(char* buffer, int max_chars) override {
    std::lock_guard<std::recursive_mutex> lock(fs_.mutex_);
    if (error_ != 0) return false;
    std::size_t limit = in_.size();
    if (auto fault = fs_.Enter(FsOp::kReadLine, path_)) {
      limit = std::min(limit, fault->after_bytes);
      // The failure, not the end, once the bytes that get through are read.
      if (pos_ >= limit && pos_ < in_.size()) {
        error_ = fault->error;
        return false;
      }
    }
    int k = 0;
    while (k < max_chars && pos_ < limit) {
      char c = in_[pos_++];
      // A "\r\n" pair becomes one "\n" and counts as one character. The pair must lie wholly
      // inside the limit: with "ab\r\ncd" cut after 3 bytes the caller gets "ab\r", and the next
      // call reports the failure if the fault still holds.
      if (text_ && c == '\r' && pos_ < limit && in_[pos_] == '\n') c = in_[pos_++];
      buffer[k++] = c;
      if (c == '\n') break;
    }
    buffer[k] = 0;
    return k > 0;
  }

  // A fault fails the call that meets it even if all its bytes fit. Once one write has failed,
  // later ones are refused before they reach Enter, so they are not logged.
  bool Write(const void* data, std::size_t n) override {
    std::lock_guard<std::recursive_mutex> lock(fs_.mutex_);
    if (failed_) return false;
    std::string bytes;
    const char* p = static_cast<const char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      if (text_ && p[i] == '\n') bytes += '\r';
      bytes += p[i];
    }
    if (auto fault = fs_.Enter(append_ ? FsOp::kAppend : FsOp::kWrite, path_)) {
      // Room is counted in bytes as stored, after "\n" has grown to "\r\n": with after_bytes 5,
      // "ab\ncd" leaves "ab\r\nc". The comparison keeps the unsigned subtraction from wrapping
      // when more than after_bytes was already written.
      const std::size_t room = fault->after_bytes > written_ ? fault->after_bytes - written_ : 0;
      Put(bytes.substr(0, room));
      error_ = fault->error;
      failed_ = true;
      return false;
    }
    Put(bytes);
    return true;
  }

  // Only the first call does anything; a second returns false, even after a success. Enter comes
  // before the checks, so a failed file's close is still logged, and a hook on it can change the
  // folders or files that the checks then see.
  bool Close() override {
    std::lock_guard<std::recursive_mutex> lock(fs_.mutex_);
    if (closed_) return false;
    closed_ = true;
    if (fs_.Enter(FsOp::kClose, path_)) {
      // The first error is the one kept: a write that already failed with its own code is not
      // hidden by the failure to close.
      if (error_ == 0) error_ = EIO;
      return false;
    }
    if (failed_) return false;
    if (!atomic_) return true;
    // OpenBeside checked the parent too, but the folder may have gone since then. On any of these
    // failures the target keeps its old content.
    if (!fs_.folders_.count(fs_.Parent(path_))) return Failed(ENOENT);
    // Both cases refuse to replace a folder; regular_only_ changes just the error that is
    // reported.
    if (fs_.folders_.count(path_)) return Failed(regular_only_ ? EEXIST : EISDIR);
    if (no_replace_ && fs_.files_.count(path_)) return Failed(EEXIST);
    fs_.files_[path_] = out_;
    return true;
  }

  int Error() const override { return error_; }
  // At Close the file replaces a regular file only (here: never a folder).
  void SetRegularOnly() { regular_only_ = true; }

 private:
  bool Failed(int error) {
    error_ = error;
    return false;
  }
  // Plain files look their path up again on every write, so one deleted or renamed while open
  // comes back under the old path with the bytes written from then on.
  void Put(const std::string& bytes) {
    written_ += bytes.size();
    if (atomic_) out_ += bytes;
    else fs_.files_[path_] += bytes;
  }

  MemoryFileSystem& fs_;
  std::string path_;
  bool text_;
  bool append_;
  bool atomic_;
  bool no_replace_;
  bool regular_only_ = false;
  std::string in_;
  // Moved by both Read and ReadLine. A fault on ReadLine is measured against this position, one on
  // Read against read_.
  std::size_t pos_ = 0;
  std::size_t read_ = 0;
  std::string out_;
  // Starts at 0 for appended files too, so a fault counts what this handle wrote, not the size of
  // the file.
  std::size_t written_ = 0;
  // Set by a failed Write only; failures found in Close are told by error_ and the return value.
  bool failed_ = false;
  bool closed_ = false;
  int error_ = 0;
};

namespace {

class MemoryDirSearch final : public IDirSearch {
 public:
  explicit MemoryDirSearch(std::vector<FindEntry> entries) : entries_(std::move(entries)) {}
  bool Next(FindEntry& entry) override {
    if (next_ == entries_.size()) return false;
    entry = entries_[next_++];
    return true;
  }

 private:
  std::vector<FindEntry> entries_;
  std::size_t next_ = 0;
};

}  // namespace

// The root has to exist from the start, or CreateFolder("/a") would find no parent and fail with
// ENOENT.
MemoryFileSystem::MemoryFileSystem() { folders_.insert("/"); }

// Both mutexes are taken together, which avoids a deadlock, and neither is moved. Files already
// open keep referring to the object they were opened on; they do not follow the contents.
MemoryFileSystem& MemoryFileSystem::operator=(MemoryFileSystem&& other) noexcept {
  std::scoped_lock lock(mutex_, other.mutex_);
  folders_ = std::move(other.folders_);
  files_ = std::move(other.files_);
  faults_ = std::move(other.faults_);
  hooks_ = std::move(other.hooks_);
  log_ = std::move(other.log_);
  return *this;
}

// An empty path stays empty instead of turning into the root, so that callers can refuse it.
std::string MemoryFileSystem::Normal(const std::string& path) {
  if (path.empty()) return {};
  // Its own paths are written with "/" on every system; on Windows a path
  // may come with either separator, as the real one takes them.
  std::string normal = AbsolutePath("/", path);
  std::replace(normal.begin(), normal.end(), kPathSeparator, '/');
  return normal;
}

// Its own keys use "/" on every system; a root ("/", "c:/") ends in one.
std::string MemoryFileSystem::Child(const std::string& folder, const std::string& name) {
  // Keys are compared as plain strings, so "//a" made from the root and "a" would miss the entry
  // "/a".
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string MemoryFileSystem::Parent(const std::string& path) const {
  // A root ("/", on Windows also "c:/" and "//server/share") is its own.
  const std::size_t root = PathRootLength(path);
  const auto slash = path.rfind('/');
  // Cutting inside the root would damage it: for "c:/x" the last slash is at 2, within a root of
  // length 3, so the answer is "c:/" and not "c:". In the same way "/a" gives "/".
  if (slash == std::string::npos || slash < root) return root != 0 ? path.substr(0, root) : std::string("/");
  return path.substr(0, slash);
}

void MemoryFileSystem::AddFolder(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  if (path.empty() || folders_.count(path)) return;
  // Missing parents are made first. The recursion ends at a folder that exists or at a root, which
  // is its own parent.
  if (const std::string parent = Parent(path); parent != path) AddFolder(parent);
  folders_.insert(path);
}

void MemoryFileSystem::AddFile(const std::string& raw, const std::string& bytes) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  AddFolder(Parent(path));
  files_[path] = bytes;
}

void MemoryFileSystem::RemoveTree(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  const auto below = [&path](const std::string& p) {
    // The "/" after the prefix matters: removing "/a" takes "/a/b" but leaves "/ab".
    return p == path || (p.size() > path.size() && p.compare(0, path.size(), path) == 0 && p[path.size()] == '/');
  };
  std::erase_if(files_, [&](const auto& entry) { return below(entry.first); });
  std::erase_if(folders_, [&](const std::string& folder) { return folder != "/" && below(folder); });
}

// A missing file and an empty one both give an empty string, so a test that must tell them apart
// has to ask for existence as well.
std::string MemoryFileSystem::FileBytes(const std::string& path) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto it = files_.find(Normal(path));
  return it == files_.end() ? std::string() : it->second;
}

std::vector<std::string> MemoryFileSystem::Names(const std::string& raw) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string folder = Normal(raw);
  std::vector<std::string> names;
  const auto direct = [&](const std::string& path) {
    // A root is its own parent, so without the first test it would list itself under an empty
    // name.
    if (path != folder && Parent(path) == folder) names.push_back(path.substr(path.rfind('/') + 1));
  };
  for (const auto& f : folders_) direct(f);
  for (const auto& [path, bytes] : files_) direct(path);
  // Folders were collected before files, so the joined list needs sorting whatever order each
  // container has.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> MemoryFileSystem::Files() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

std::vector<std::string> MemoryFileSystem::PathsOf(FsOp op) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The space ends the operation's name; without it "read" would also match the "readline"
  // entries.
  const std::string prefix = std::string(FsOpName(op)) + " ";
  std::vector<std::string> paths;
  for (const std::string& line : log_)
    if (line.rfind(prefix, 0) == 0) paths.push_back(line.substr(prefix.size()));
  return paths;
}

// The path must already be normalised, as it is compared exactly with those of the hooks and
// faults. The mutex is recursive because callers already hold it here, and a hook may call back
// into the file system on the same thread.
std::optional<FsFault> MemoryFileSystem::Enter(FsOp op, const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Logged before anything can fail, so PathsOf also returns attempts that a fault then stopped.
  log_.push_back(std::string(FsOpName(op)) + " " + path);
  for (std::size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].op != op || hooks_[i].path != path) continue;
    // The hook is taken out of the list before it runs: it fires once, does not set itself off by
    // repeating the operation, and may add hooks without disturbing the one running. The break is
    // needed because the list may have changed by then.
    auto action = std::move(hooks_[i].action);
    hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(i));
    action();
    break;
  }
  // Faults are looked up after the hook, so one the hook adds can strike this very operation. An
  // empty fault path matches every path, and the first match with uses left wins.
  for (FsFault& fault : faults_) {
    if (fault.op != op || (!fault.path.empty() && fault.path != path) || fault.times == 0) continue;
    // A positive count is used up, 0 is spent and a negative one lasts. With times 2, two matching
    // calls fail and the third gets past this fault.
    if (fault.times > 0) --fault.times;
    return fault;
  }
  return std::nullopt;
}

bool MemoryFileSystem::IsFolder(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  // A fault here can only say "not there", as the answer has no room for an error code. It shares
  // kExists with Exists, so a fault on that operation strikes both.
  if (Enter(FsOp::kExists, path)) return false;
  return folders_.count(path) != 0;
}

bool MemoryFileSystem::Exists(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  if (Enter(FsOp::kExists, path)) return false;
  return folders_.count(path) != 0 || files_.count(path) != 0;
}

// Makes one level only, unlike AddFolder: a missing parent gives ENOENT, and a file of that name
// gives EEXIST just as a folder does.
FsResult MemoryFileSystem::CreateFolder(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  if (path.empty()) return FsResult::Failure(ENOENT);
  if (auto fault = Enter(FsOp::kCreateFolder, path)) return FsResult::Failure(fault->error);
  if (folders_.count(path) || files_.count(path)) return FsResult::Failure(EEXIST);
  if (!folders_.count(Parent(path))) return FsResult::Failure(ENOENT);
  folders_.insert(path);
  return {};
}

FsResult MemoryFileSystem::DeleteFile(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  if (path.empty()) return FsResult::Failure(ENOENT);
  if (auto fault = Enter(FsOp::kDelete, path)) return FsResult::Failure(fault->error);
  if (folders_.count(path)) return FsResult::Failure(EISDIR);
  return files_.erase(path) != 0 ? FsResult() : FsResult::Failure(ENOENT);
}

// Moves files only, so a folder as source gives ENOENT. Faults and the log go by the source path.
// An existing target is never replaced, and renaming a file to its own path therefore gives
// EEXIST.
FsResult MemoryFileSystem::RenameFile(const std::string& raw_from, const std::string& raw_to) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string from = Normal(raw_from);
  const std::string to = Normal(raw_to);
  if (from.empty() || to.empty()) return FsResult::Failure(ENOENT);
  if (auto fault = Enter(FsOp::kRename, from)) return FsResult::Failure(fault->error);
  const auto it = files_.find(from);
  if (it == files_.end() || !folders_.count(Parent(to))) return FsResult::Failure(ENOENT);
  if (files_.count(to) || folders_.count(to)) return FsResult::Failure(EEXIST);
  // The bytes are taken out first because erasing the entry destroys them.
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(bytes);
  return {};
}

namespace {

// A folder's entries as they were when it was opened; its sub-folders open
// through the file system, so a fault on one strikes there.
class MemoryOpenFolder final : public IOpenFolder {
 public:
  MemoryOpenFolder(MemoryFileSystem& fs, std::string path, std::vector<std::pair<std::string, bool>> entries)
      : fs_(fs), path_(std::move(path)), entries_(std::move(entries)) {}
  FolderIdentity Identity() const override { return MemoryFolderIdentity(path_); }
  bool Next(std::string& name, EntryKind& kind) override {
    if (next_ == entries_.size()) return false;
    name = entries_[next_].first;
    kind = entries_[next_].second ? EntryKind::kFolder : EntryKind::kFile;
    ++next_;
    return true;
  }
  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& name) override {
    // The name is not checked against the entries listed earlier: a sub-folder removed since then
    // gives null, and one added since then opens.
    return fs_.OpenFolder(MemoryFileSystem::Child(path_, name));
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::vector<std::pair<std::string, bool>> entries_;
  std::size_t next_ = 0;
};

}  // namespace

FolderIdentity MemoryFolderIdentity(const std::string& path) {
  // Without links or mounts a folder has one path: the path tells it.
  return {1, std::hash<std::string>{}(MemoryFileSystem::Normal(path))};
}

std::unique_ptr<IOpenFolder> MemoryFileSystem::OpenFolder(const std::string& raw) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string folder = Normal(raw);
  // Enter stands before the existence test, so trying to list a missing folder is logged too.
  if (folder.empty() || Enter(FsOp::kList, folder) || !folders_.count(folder)) return nullptr;
  std::vector<std::pair<std::string, bool>> entries;
  for (const std::string& name : Names(folder))
    entries.emplace_back(name, folders_.count(Child(folder, name)) != 0);
  return std::make_unique<MemoryOpenFolder>(*this, folder, std::move(entries));
}

bool MemoryFileSystem::IdentifyFolder(const std::string& raw, FolderIdentity& id) {
  if (!IsFolder(raw)) return false;
  id = MemoryFolderIdentity(raw);
  return true;
}

// Both paths must exist, so a path that names nothing is not even the same as itself. It can log
// two "exists" entries, and a fault on either makes the answer false.
bool MemoryFileSystem::IsSameFile(const std::string& a, const std::string& b) {
  return Exists(a) && Exists(b) && Normal(a) == Normal(b);
}

std::unique_ptr<IDirSearch> MemoryFileSystem::FindFirst(const std::string& raw, FindEntry& first) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string folder = Normal(raw);
  if (folder.empty() || Enter(FsOp::kList, folder) || !folders_.count(folder)) return nullptr;
  std::vector<FindEntry> entries{{".", true}, {"..", true}};
  for (const std::string& name : Names(folder)) entries.push_back({name, folders_.count(Child(folder, name)) != 0});
  auto search = std::make_unique<MemoryDirSearch>(std::move(entries));
  // The list always holds "." and "..", so this cannot fail. For a folder with "a" and "b", first
  // receives "." and the search goes on with "..", "a" and "b".
  search->Next(first);
  return search;
}

std::unique_ptr<IFile> MemoryFileSystem::Open(const std::string& raw, OpenMode mode) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  // errno says why, as with the real one.
  const auto refused = [](int error) {
    errno = error;
    return nullptr;
  };
  if (path.empty()) return refused(ENOENT);
  if (auto fault = Enter(FsOp::kOpen, path)) return refused(fault->error);
  if (folders_.count(path)) return refused(EISDIR);
  // Looked up after Enter, so a file that a hook on this open creates or removes is taken into
  // account.
  const bool exists = files_.count(path) != 0;
  switch (mode) {
    case OpenMode::kReadBinary:
    case OpenMode::kReadText:
      if (!exists) return refused(ENOENT);
      break;
    case OpenMode::kWriteBinary:
    case OpenMode::kWriteText:
      if (!folders_.count(Parent(path))) return refused(ENOENT);
      // The old content is gone as soon as the file is opened, even if nothing is written
      // afterwards.
      files_[path].clear();
      break;
    case OpenMode::kAppendText:
      if (!folders_.count(Parent(path))) return refused(ENOENT);
      // The lookup itself creates an empty file when there is none and leaves an existing one as
      // it is.
      files_[path];
      break;
  }
  return std::make_unique<MemoryFile>(*this, path, mode, files_[path], false, false);
}

// Nothing appears under the path until Close, so a file dropped without closing leaves the target
// untouched. A folder or an existing file in the way is likewise reported by Close, not here. A
// missing parent is refused before Enter and so is not logged.
std::unique_ptr<IFile> MemoryFileSystem::OpenBeside(const std::string& raw, bool text, bool no_replace,
                                                    bool regular_only) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string path = Normal(raw);
  if (path.empty() || !folders_.count(Parent(path))) {
    errno = ENOENT;
    return nullptr;
  }
  if (auto fault = Enter(FsOp::kOpen, path)) {
    errno = fault->error;
    return nullptr;
  }
  auto file = std::make_unique<MemoryFile>(*this, path, text ? OpenMode::kWriteText : OpenMode::kWriteBinary,
                                           std::string(), true, no_replace);
  if (regular_only) file->SetRegularOnly();
  return file;
}

std::unique_ptr<IFile> MemoryFileSystem::OpenAtomic(const std::string& path, bool text) {
  return OpenBeside(path, text, false);
}

std::unique_ptr<IFile> MemoryFileSystem::OpenAtomicNew(const std::string& path, bool text) {
  return OpenBeside(path, text, true);
}

std::unique_ptr<IFile> MemoryFileSystem::OpenAtomicOverFile(const std::string& path, bool text) {
  return OpenBeside(path, text, false, true);
}

}  // namespace velnor::test
