// SPDX-License-Identifier: MIT
#pragma once
// The file-system layer. Every path handed to it is a full path: it has no
// current folder of its own, and the work context resolves each name against
// the folder it has chosen (CMainFrame::Resolve). The work logic reaches files
// only through IFileSystem, so tests can hold the files in memory and make any
// operation fail.

#include <cerrno>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velnor {

enum class OpenMode {
  kReadBinary,      // existing file, bytes as they are
  kWriteBinary,     // create or truncate, bytes as they are
  kReadText,        // existing file, for reading only; CR LF -> LF
  kWriteText,       // create or truncate; LF -> CR LF
  kAppendText,      // create when missing, append; LF -> CR LF
};

class IFile {
 public:
  virtual ~IFile() = default;
  // Binary read of n bytes, as many calls of the system as that takes;
  // returns the count, which is less than n only at the end of the file or
  // on an error (Error() then tells which).
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // Writes all n bytes (text mode turns each LF into CR LF); false on failure.
  virtual bool Write(const void* data, std::size_t n) = 0;
  bool WriteText(const std::string& text) { return Write(text.data(), text.size()); }
  // Text-mode line read: at most max_chars characters, up to and including a
  // LF (a CR LF pair counts as one LF). buffer gets max_chars + 1 bytes at most
  // and is zero-terminated. Returns false when nothing was left to read, or
  // when the read failed (Error() then tells which).
  virtual bool ReadLine(char* buffer, int max_chars) = 0;
  // Flushes and closes; false when any earlier write or the close failed.
  // An atomic file is moved over its target only here, and only on success.
  virtual bool Close() = 0;
  // The errno of the first failure (0 when nothing failed). After a Close of
  // a file from OpenAtomicNew, EEXIST says the name was taken meanwhile.
  virtual int Error() const { return 0; }
  // For a reader that takes the file's bytes at random rather than in order
  // (a PDF document, a compound file): a new descriptor of this open file,
  // which the caller owns, and the file's size in *size; its offset is its
  // own, at the start, except where the system cannot open the file again
  // (then it is this file's). -1 when the file lies nowhere on disk (one
  // held in memory) or no descriptor can be had.
  virtual int NewDescriptor(std::uint64_t* size) {
    static_cast<void>(size);
    return -1;
  }
};

struct FindEntry {
  std::string name;
  bool is_directory = false;
};

// A directory search of one folder: every entry, "." and ".." included, in
// the order the system lists them.
class IDirSearch {
 public:
  virtual ~IDirSearch() = default;
  // The next entry; false when none is left.
  virtual bool Next(FindEntry& entry) = 0;
};

// What an entry of a folder is, as the walk of a folder tree tells them
// apart: a symbolic link to a folder is neither a folder nor a file, a link
// to anything else (or to nothing) is a file, and so is everything else
// that is not a folder.
enum class EntryKind { kFile, kFolder, kLinkToFolder };

// Which folder a path leads to: a folder reached by two paths (a bind mount)
// has one identity.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  friend auto operator<=>(const FolderIdentity&, const FolderIdentity&) = default;
};

// A folder held open for a walk: its entries are listed and its sub-folders
// opened relative to it, so that a sub-folder replaced by a symbolic link
// meanwhile is never followed.
class IOpenFolder {
 public:
  virtual ~IOpenFolder() = default;
  virtual FolderIdentity Identity() const = 0;
  // The next entry, "." and ".." left out, in the order the system lists
  // them; an entry gone since it was listed is passed by. False when none is
  // left (or the folder cannot be listed).
  virtual bool Next(std::string& name, EntryKind& kind) = 0;
  // The sub-folder name of this folder, never through a symbolic link;
  // nullptr when it cannot be opened.
  virtual std::unique_ptr<IOpenFolder> OpenFolder(const std::string& name) = 0;
};

// The outcome of an operation that changes the names in a folder: success,
// or the errno of its failure, for a message that names the reason.
class FsResult {
 public:
  FsResult() = default;  // success
  static FsResult Failure(int error) {
    FsResult result;
    result.error_ = error != 0 ? error : EIO;
    return result;
  }
  explicit operator bool() const { return error_ == 0; }
  // 0 on success.
  int error() const { return error_; }

 private:
  int error_ = 0;
};

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  // A folder that can be used as the current folder: it exists, is a folder
  // (or a link to one) and can be entered.
  virtual bool IsFolder(const std::string& path) = 0;
  // One level only: fails when the parent is missing.
  virtual FsResult CreateFolder(const std::string& folder) = 0;
  // A file (never a folder); a failure when nothing was deleted.
  virtual FsResult DeleteFile(const std::string& path) = 0;
  // Never replaces anything at `to` (a failure with EEXIST then).
  virtual FsResult RenameFile(const std::string& from, const std::string& to) = 0;
  // Anything at the path: file, folder, any access rights.
  virtual bool Exists(const std::string& path) = 0;
  // Anything at the path itself, a dangling symbolic link included.
  virtual bool IsNameTaken(const std::string& path) { return Exists(path); }
  // A regular file (or a link to one): the only kind of file Open takes.
  virtual bool IsRegularFile(const std::string& path) { return Exists(path) && !IsFolder(path); }
  // Where a replacing write of path should go so that a symbolic link there
  // stays a link: the link's target when path is a link to a regular file,
  // else path itself.
  virtual std::string WriteTarget(const std::string& path) { return path; }
  // Opens a search of folder and reads its first entry into first; nullptr
  // when the folder cannot be listed or yields no entry at all.
  virtual std::unique_ptr<IDirSearch> FindFirst(const std::string& folder, FindEntry& first) = 0;
  // The folder at path held open for a walk (a link to a folder is
  // followed); nullptr when it cannot be opened.
  virtual std::unique_ptr<IOpenFolder> OpenFolder(const std::string& path) = 0;
  // The identity of the folder at path (a link to one followed); false when
  // no folder is there.
  virtual bool IdentifyFolder(const std::string& path, FolderIdentity& id) = 0;
  // Whether a and b lead to one and the same regular file or folder (links
  // followed); false when either is missing or anything else.
  virtual bool IsSameFile(const std::string& a, const std::string& b) = 0;
  // nullptr, with errno saying why, when the file cannot be opened in that
  // mode. Only a regular file (or a link to one) is ever opened, and never
  // blocks the open: a FIFO, a device, a socket or a folder is a file that
  // cannot be opened. An append does not follow a symbolic link at path, and
  // writes whole lines.
  virtual std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) = 0;
  // A new file written beside path (binary or text mode) that replaces path
  // only when Close() succeeds; dropped without Close() or on failure, path is
  // untouched. nullptr when the temporary file cannot be created.
  virtual std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) = 0;
  // As OpenAtomic, but the finished file is put in place only when nothing
  // exists at path by then: it never replaces anything. Close() fails with
  // Error() EEXIST when the name was taken meanwhile.
  virtual std::unique_ptr<IFile> OpenAtomicNew(const std::string& path, bool text) = 0;
  // As OpenAtomic, but the finished file takes the place of a regular file
  // or of nothing, never of anything else: whatever else stands at path by
  // the time it is complete (a folder, a device, a FIFO, a socket, a symbolic
  // link) stays as it was, and Close() fails with Error() EEXIST.
  virtual std::unique_ptr<IFile> OpenAtomicOverFile(const std::string& path, bool text) = 0;
  // Removes the temporary files of atomic writes that a killed run left in
  // folder when they are older than a day (younger ones may be another run's
  // work in progress). Only the named fallback of a file system on disk
  // leaves any, and only when the run could not remove them on its way out
  // (SIGKILL, a crash).
  virtual void RemoveStaleTemporaryFiles(const std::string& folder) { static_cast<void>(folder); }
};

// The real file system of this machine (POSIX, or Windows).
IFileSystem& RealFileSystem();
// Whether its atomic writes begin as unnamed files where the folder's file
// system offers them (the default), or always take the named temporary that
// other file systems get: tests reach that path on any disk.
void AllowUnnamedTemporaryFiles(bool allow);

// The process's current folder, asked once by the programs at start-up: it is
// the start folder. Empty when it cannot be told.
std::string ProcessCurrentFolder();

// Writes the whole of data to path through OpenAtomic (text mode turns each
// LF into CR LF): path holds either its old bytes or all the new ones. False
// when anything failed.
bool WriteFileAtomically(IFileSystem& fs, const std::string& path, const void* data, std::size_t size, bool text);
inline bool WriteFileAtomically(IFileSystem& fs, const std::string& path, const std::string& content, bool text) {
  return WriteFileAtomically(fs, path, content.data(), content.size(), text);
}

// The outcome of writing a file that must not replace another.
enum class NewFileResult { kWritten, kExists, kFailed };

// Writes the whole of content to path through OpenAtomicNew: path then holds
// all of it, or, when anything existed at path (before or by the time the
// file was complete), the existing thing is untouched and the result is
// kExists.
NewFileResult WriteNewFileAtomically(IFileSystem& fs, const std::string& path, const std::string& content,
                                     bool text);

// The last write that failed in this thread: the file and the reason, for a
// message that can name both. Writers note it where they fail.
struct FileFailure {
  std::string path;
  int error = 0;
  std::string reason;  // said instead of the error's own text when not empty
  // The reason, else the error's own text; "" when there is neither.
  std::string Reason() const;
  // "path: reason", or "" when nothing was noted.
  std::string Describe() const;
};
const FileFailure& LastFileFailure();
void NoteFileFailure(const std::string& path, int error, const std::string& reason = {});
void ClearFileFailure();

// The separator the system's own paths are written with: "\" on Windows,
// "/" elsewhere. Paths the program makes (joins, normal forms, the start
// folder) use it; paths it is given may use any of kPathSeparators.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Joins folder and name with kPathSeparator, without looking at a separator
// already at the end of folder ("c:\" and "x" give "c:\\x", which the
// system takes).
std::string JoinPath(const std::string& folder, const std::string& name);

// path with "." and empty parts dropped and ".." taken back where a part
// precedes it, by the text alone; no trailing separator but that of the root.
std::string LexicallyNormalPath(const std::string& path);

// A path that names its place from the root of the file system (on Windows
// from a drive's root, C:\, a share's, \\server\share\, or the current
// drive's, \; either separator).
#ifdef _WIN32
bool IsAbsolutePath(const std::string& path);
// How long path's root is: where its first name begins, 0 when it has none.
std::size_t PathRootLength(const std::string& path);
constexpr const char* kPathSeparators = "/\\";
inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }
#else
inline bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
inline std::size_t PathRootLength(const std::string& path) { return IsAbsolutePath(path) ? 1 : 0; }
constexpr const char* kPathSeparators = "/";
inline bool IsPathSeparator(char c) { return c == '/'; }
#endif

// Where the last separator of path stands (any of kPathSeparators), npos
// when it has none: what follows it is the name, what precedes it the folder.
inline std::size_t LastSeparator(std::string_view path) { return path.find_last_of(kPathSeparators); }

// The folder and the name of a path cut at its last separator: "/a/b" gives
// "/a" and "b", "/b" the root "/" and "b" (on Windows "c:\b" gives "c:\"),
// a path without a separator "" and itself.
struct SplitPathParts {
  std::string folder;
  std::string name;
};
SplitPathParts SplitPath(const std::string& path);

// path as a full path: itself when absolute, else joined to base; then
// lexically normalised ("." and empty parts dropped, ".." taken back, no
// trailing separator). Empty when path is empty.
std::string AbsolutePath(const std::string& base, const std::string& path);

}  // namespace velnor
