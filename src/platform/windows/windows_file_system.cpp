// SPDX-License-Identifier: MIT
// The real file system on Windows: the wide-character calls, with UTF-8
// paths at the boundary and the CR LF rules of text mode done here, as the
// POSIX layer does them, so the files are byte for byte the same on both.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "platform/temporary_cleanup.h"
#include "platform/windows/wide_path.h"

namespace velnor {
namespace {

using windows::ErrnoOf;
using windows::IsSeparator;
using windows::WidePath;

constexpr const char* kTemporaryPrefix = ".velnor%";
constexpr std::size_t kTemporaryLetters = 6;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::atomic<bool> g_unnamed_temporaries{true};

DWORD Attributes(const std::string& path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(wide.c_str());
}

bool IsFolderAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where the temporary file of an atomic write of path goes: its folder,
// with the separator.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

class WindowsFile final : public CBufferedFile {
 public:
  // A file with a temp_path is atomic: Close moves it to target, over an
  // existing file unless no_replace is set.
  WindowsFile(HANDLE handle, bool text, std::string temp_path = {}, std::string target = {}, bool no_replace = false,
              bool regular_only = false)
      : CBufferedFile(text),
        handle_(handle),
        no_replace_(no_replace),
        regular_only_(regular_only),
        temp_path_(std::move(temp_path)),
        target_(std::move(target)) {}

  void SetTemporaryName(CTemporaryName name) { temp_name_ = std::move(name); }

  ~WindowsFile() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    ::CloseHandle(handle_);
    if (!temp_path_.empty() && temp_name_.BeginStep()) {
      RemoveTemporary();
      temp_name_.EndStep(nullptr);
    }
  }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    Flush(/*all=*/true);
    bool ok = !failed();
    // The new bytes reach the disk before the name moves to them: a crash
    // leaves the old file or the new one, never an empty one.
    if (!temp_path_.empty() && ok && !::FlushFileBuffers(handle_)) ok = Fail(ErrnoOf(::GetLastError()));
    if (!::CloseHandle(handle_) && ok) ok = Fail(ErrnoOf(::GetLastError()));
    handle_ = INVALID_HANDLE_VALUE;
    if (temp_path_.empty()) return ok;
    if (!temp_name_.BeginStep()) return Fail(EINTR);
    if (ok) ok = PutInPlace();
    if (!ok) RemoveTemporary();
    temp_name_.EndStep(nullptr);
    return ok;
  }

 private:
  std::ptrdiff_t ReadRaw(char* buffer, std::size_t n) override {
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got, nullptr)) {
      Fail(ErrnoOf(::GetLastError()));
      return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
  }

  void Flush(bool /*all*/) override {
    std::vector<char>& pending = out();
    std::size_t done = 0;
    while (done < pending.size() && !failed()) {
      DWORD put = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(pending.size() - done, 1u << 30));
      if (!::WriteFile(handle_, pending.data() + done, want, &put, nullptr)) Fail(ErrnoOf(::GetLastError()));
      else if (put == 0) Fail(ENOSPC);
      else done += put;
    }
    pending.clear();
  }

  void RemoveTemporary() {
    std::wstring wide;
    if (!WidePath(temp_path_, wide)) return;
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wide.c_str());
  }

  // The finished file loses the marks of a temporary one, then takes the
  // target's name: without replacing (the move fails when the name is
  // taken, in one step), over a regular file only, or over anything that a
  // move may replace.
  bool PutInPlace() {
    std::wstring from;
    std::wstring to;
    if (!WidePath(temp_path_, from) || !WidePath(target_, to)) return Fail(errno);
    ::SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (!no_replace_) {
      if (regular_only_) {
        // Look, then move: the window between the two is the one Windows
        // leaves, as a file system without name swaps does on Linux.
        const DWORD there = ::GetFileAttributesW(to.c_str());
        if (there != INVALID_FILE_ATTRIBUTES &&
            (there & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
          return Fail(EEXIST);
      }
      flags |= MOVEFILE_REPLACE_EXISTING;
    }
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
    const DWORD error = ::GetLastError();
    // A folder in the way refuses the move with "access denied".
    if (!no_replace_ && regular_only_ && IsFolderAttributes(::GetFileAttributesW(to.c_str()))) return Fail(EEXIST);
    return Fail(ErrnoOf(error));
  }

  HANDLE handle_;
  bool no_replace_;
  bool regular_only_;
  std::string temp_path_;
  std::string target_;
  CTemporaryName temp_name_;
};

class WindowsDirSearch final : public IDirSearch {
 public:
  explicit WindowsDirSearch(HANDLE find) : find_(find) {}
  ~WindowsDirSearch() override { ::FindClose(find_); }

  // The entry FindFirstFileExW read already goes first.
  void SetFirst(const WIN32_FIND_DATAW& data) {
    data_ = data;
    pending_ = true;
  }

  bool Next(FindEntry& entry) override {
    if (!pending_ && !::FindNextFileW(find_, &data_)) return false;
    pending_ = false;
    entry.name = windows::Narrow(data_.cFileName);
    entry.is_directory = (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
  }

 private:
  HANDLE find_;
  WIN32_FIND_DATAW data_{};
  bool pending_ = false;
};

// Which file or folder an open handle leads to: the volume's serial number
// and the file's index on it, which two paths to one folder share.
bool IdentityOfHandle(HANDLE handle, FolderIdentity& id, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  id = {info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  attributes = info.dwFileAttributes;
  return true;
}

// A handle to the folder or file at path for looking at it alone (a link
// followed unless flags hold FILE_FLAG_OPEN_REPARSE_POINT); share_delete
// false keeps it from being renamed or removed while the handle is open.
HANDLE OpenForLooking(const std::string& path, DWORD flags, bool share_delete) {
  std::wstring wide;
  if (!WidePath(path, wide)) return INVALID_HANDLE_VALUE;
  const DWORD share = share_delete ? kShareAll : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at all.
  return ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                       flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A symbolic link or a junction in the place of a folder.
bool IsLinkToFolder(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// A folder held open for the walk. Its handle shares no delete, so that
// neither it nor any folder above it can be renamed or replaced while it is
// open: the path it was opened by keeps leading to it, and its entries are
// listed and its sub-folders opened through that path.
class WindowsOpenFolder final : public IOpenFolder {
 public:
  // The folder at path; a link to one is followed only when follow is set.
  static std::unique_ptr<IOpenFolder> Open(const std::string& path, bool follow) {
    const HANDLE handle = OpenForLooking(path, follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, /*share_delete=*/false);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    FolderIdentity id;
    DWORD attributes = 0;
    if (!IdentityOfHandle(handle, id, attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
      ::CloseHandle(handle);
      return nullptr;
    }
    return std::unique_ptr<IOpenFolder>(new WindowsOpenFolder(handle, path, id));
  }

  ~WindowsOpenFolder() override {
    if (find_ != INVALID_HANDLE_VALUE) ::FindClose(find_);
    ::CloseHandle(handle_);
  }

  FolderIdentity Identity() const override { return id_; }

  bool Next(std::string& name, EntryKind& kind) override {
    WIN32_FIND_DATAW data{};
    for (;;) {
      if (!NextEntry(data)) return false;
      if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) continue;
      if (IsLinkToFolder(data)) kind = EntryKind::kLinkToFolder;
      else kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder : EntryKind::kFile;
      name = windows::Narrow(data.cFileName);
      return true;
    }
  }

  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& name) override {
    return Open(JoinPath(path_, name), /*follow=*/false);
  }

 private:
  WindowsOpenFolder(HANDLE handle, std::string path, FolderIdentity id)
      : handle_(handle), path_(std::move(path)), id_(id) {}

  bool NextEntry(WIN32_FIND_DATAW& data) {
    if (done_) return false;
    if (find_ == INVALID_HANDLE_VALUE) {
      std::wstring pattern;
      if (WidePath(JoinPath(path_, "*"), pattern))
        find_ = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
      done_ = find_ == INVALID_HANDLE_VALUE;
      return !done_;
    }
    done_ = !::FindNextFileW(find_, &data);
    return !done_;
  }

  HANDLE handle_;
  std::string path_;
  FolderIdentity id_;
  HANDLE find_ = INVALID_HANDLE_VALUE;
  bool done_ = false;
};

FsResult FailureOfLastError() { return FsResult::Failure(ErrnoOf(::GetLastError())); }

// A handle to a regular file on a disk, or INVALID_HANDLE_VALUE with errno
// set: a device name (CON, NUL, COM1) opens a device, which is refused.
HANDLE OpenRegular(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  std::wstring wide;
  if (!WidePath(path, wide)) return INVALID_HANDLE_VALUE;
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, flags | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A folder refuses to be opened as a file with "access denied".
    const DWORD error = ::GetLastError();
    errno = IsFolderAttributes(::GetFileAttributesW(wide.c_str())) ? EISDIR : ErrnoOf(error);
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    ::CloseHandle(handle);
    errno = EINVAL;
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

class WindowsFileSystem final : public IFileSystem {
 public:
  bool IsFolder(const std::string& path) override { return IsFolderAttributes(Attributes(path)); }

  FsResult CreateFolder(const std::string& folder) override {
    std::wstring wide;
    if (!WidePath(folder, wide)) return FsResult::Failure(errno);
    return ::CreateDirectoryW(wide.c_str(), nullptr) ? FsResult() : FailureOfLastError();
  }

  FsResult DeleteFile(const std::string& path) override {
    std::wstring wide;
    if (!WidePath(path, wide)) return FsResult::Failure(errno);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailureOfLastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FsResult::Failure(EISDIR);
    return ::DeleteFileW(wide.c_str()) ? FsResult() : FailureOfLastError();
  }

  FsResult RenameFile(const std::string& from, const std::string& to) override {
    std::wstring wide_from;
    std::wstring wide_to;
    if (!WidePath(from, wide_from) || !WidePath(to, wide_to)) return FsResult::Failure(errno);
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces anything.
    return ::MoveFileExW(wide_from.c_str(), wide_to.c_str(), 0) ? FsResult() : FailureOfLastError();
  }

  std::unique_ptr<IOpenFolder> OpenFolder(const std::string& path) override {
    return WindowsOpenFolder::Open(path, /*follow=*/true);
  }

  bool IdentifyFolder(const std::string& path, FolderIdentity& id) override {
    DWORD attributes = 0;
    return Identify(path, id, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool IsSameFile(const std::string& a, const std::string& b) override {
    FolderIdentity id_a;
    FolderIdentity id_b;
    DWORD attributes_a = 0;
    DWORD attributes_b = 0;
    if (!Identify(a, id_a, attributes_a) || !Identify(b, id_b, attributes_b)) return false;
    const auto plain = [](DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DEVICE) == 0; };
    return plain(attributes_a) && plain(attributes_b) && id_a == id_b;
  }

  bool Exists(const std::string& path) override { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

  bool IsRegularFile(const std::string& path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  }

  std::unique_ptr<IDirSearch> FindFirst(const std::string& folder, FindEntry& first) override {
    if (folder.empty()) return nullptr;
    std::string pattern = folder;
    if (pattern.back() != '/' && pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    std::wstring wide;
    if (!WidePath(pattern, wide)) return nullptr;
    WIN32_FIND_DATAW data{};
    const HANDLE find =
        ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return nullptr;
    auto search = std::make_unique<WindowsDirSearch>(find);
    search->SetFirst(data);
    if (!search->Next(first)) return nullptr;
    return search;
  }

  std::unique_ptr<IFile> Open(const std::string& path, OpenMode mode) override {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN;
    bool text = false;
    switch (mode) {
      case OpenMode::kReadBinary: break;
      case OpenMode::kWriteBinary: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; flags = 0; break;
      case OpenMode::kReadText: text = true; break;
      case OpenMode::kWriteText: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; flags = 0; text = true; break;
      // Appends only at the end, whoever else writes; a link placed there
      // must not carry the lines elsewhere.
      case OpenMode::kAppendText:
        access = FILE_APPEND_DATA | SYNCHRONIZE;
        disposition = OPEN_ALWAYS;
        flags = FILE_FLAG_OPEN_REPARSE_POINT;
        text = true;
        break;
    }
    const HANDLE handle = OpenRegular(path, access, disposition, flags);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (mode == OpenMode::kAppendText) {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(handle);
        errno = ELOOP;
        return nullptr;
      }
    }
    return std::make_unique<WindowsFile>(handle, text);
  }

  std::unique_ptr<IFile> OpenAtomic(const std::string& path, bool text) override {
    return OpenBeside(path, text, /*no_replace=*/false, /*regular_only=*/false);
  }

  std::unique_ptr<IFile> OpenAtomicNew(const std::string& path, bool text) override {
    return OpenBeside(path, text, /*no_replace=*/true, /*regular_only=*/false);
  }

  std::unique_ptr<IFile> OpenAtomicOverFile(const std::string& path, bool text) override {
    return OpenBeside(path, text, /*no_replace=*/false, /*regular_only=*/true);
  }

  void RemoveStaleTemporaryFiles(const std::string& folder) override {
    FindEntry entry;
    auto search = FindFirst(folder, entry);
    if (!search) return;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::uint64_t day = 24ull * 60 * 60 * 10'000'000;  // in 100 ns
    const std::uint64_t day_ago = ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - day;
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    do {
      // Exactly the names OpenBeside makes: the prefix and six more.
      if (entry.is_directory || entry.name.size() != prefix + kTemporaryLetters ||
          entry.name.compare(0, prefix, kTemporaryPrefix) != 0)
        continue;
      std::wstring wide;
      WIN32_FILE_ATTRIBUTE_DATA data{};
      if (!WidePath(JoinPath(folder, entry.name), wide) ||
          !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
          (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        continue;
      const std::uint64_t written =
          (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
      if (written >= day_ago) continue;
      ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(wide.c_str());
    } while (search->Next(entry));
  }

 private:
  // The identity and attributes of what path leads to (a link followed);
  // false when nothing is there or it is no file or folder on a disk.
  static bool Identify(const std::string& path, FolderIdentity& id, DWORD& attributes) {
    const HANDLE handle = OpenForLooking(path, 0, /*share_delete=*/true);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileType(handle) == FILE_TYPE_DISK && IdentityOfHandle(handle, id, attributes);
    ::CloseHandle(handle);
    return ok;
  }

  // The temporary file that Windows cannot keep unnamed: a name with "%",
  // which no listing of lists takes, hidden and marked temporary (kept in
  // memory where it can be) until it is finished.
  std::unique_ptr<IFile> OpenBeside(const std::string& path, bool text, bool no_replace, bool regular_only) {
    if (path.empty()) {
      errno = ENOENT;
      return nullptr;
    }
    const std::string folder = FolderOf(path);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::uint64_t seed = static_cast<std::uint64_t>(::GetCurrentProcessId()) * 6364136223846793005ULL +
                           static_cast<std::uint64_t>(::GetTickCount64()) * 1442695040888963407ULL +
                           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&attempt)) + attempt;
      LARGE_INTEGER counter{};
      ::QueryPerformanceCounter(&counter);
      seed ^= static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ULL;
      std::string temp = folder + kTemporaryPrefix;
      for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
        temp += kLetters[seed % 62];
        seed /= 62;
      }
      std::wstring wide;
      if (!WidePath(temp, wide)) return nullptr;
      CTemporaryName name;
      if (!name.BeginStep()) {
        errno = EINTR;
        return nullptr;
      }
      const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
      const DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
      name.EndStep(handle != INVALID_HANDLE_VALUE ? temp.c_str() : nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        errno = ErrnoOf(error);
        return nullptr;
      }
      auto file = std::make_unique<WindowsFile>(handle, text, temp, path, no_replace, regular_only);
      file->SetTemporaryName(std::move(name));
      return file;
    }
    errno = EEXIST;
    return nullptr;
  }
};

}  // namespace

IFileSystem& RealFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

// Windows has no unnamed files to begin with: every atomic write takes the
// named temporary, so the switch changes nothing here.
void AllowUnnamedTemporaryFiles(bool allow) { g_unnamed_temporaries.store(allow); }

// The paths the program makes are written with "\", as Windows writes
// them, so that they are shown as the user knows them; the calls take "/"
// too, so a path the user typed with it is good as it stands.
std::string ProcessCurrentFolder() {
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring folder(n, L'\0');
  const DWORD got = ::GetCurrentDirectoryW(n, folder.data());
  if (got == 0 || got >= n) return {};
  folder.resize(got);
  std::string text = windows::Narrow(folder.c_str(), static_cast<int>(folder.size()));
  if (text.rfind("\\\\?\\UNC\\", 0) == 0) text = "\\\\" + text.substr(8);
  else if (text.rfind("\\\\?\\", 0) == 0) text.erase(0, 4);
  return AbsolutePath(text, text);
}

bool IsAbsolutePath(const std::string& path) { return PathRootLength(path) != 0; }

// The root keeps its form with "\" ("C:\", "\\server\share\", "\"); of
// the rest, "." and empty parts go and ".." takes back the part before it,
// or stays at the front of a path without a root.
std::string LexicallyNormalPath(const std::string& path) {
  const std::size_t root_length = PathRootLength(path);
  std::string text = path.substr(0, root_length);
  std::replace(text.begin(), text.end(), '/', kPathSeparator);
  std::vector<std::string> parts;
  for (std::size_t at = root_length; at <= path.size();) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (root_length == 0) parts.push_back(std::move(part));
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    at = end + 1;
  }
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) text += kPathSeparator;
    text += part;
    first = false;
  }
  // "\\server\share" keeps no separator at its end; "C:\" and "\" keep theirs.
  if (parts.empty() && text.size() > 3 && IsSeparator(text.back())) text.pop_back();
  if (text.empty() && !path.empty()) return ".";
  return text;
}

std::string AbsolutePath(const std::string& base, const std::string& path) {
  if (path.empty()) return {};
  return LexicallyNormalPath(IsAbsolutePath(path) ? path : JoinPath(base, path));
}

}  // namespace velnor
