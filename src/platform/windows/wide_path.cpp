// SPDX-License-Identifier: MIT
#include "platform/windows/wide_path.h"

#include "platform/file_system.h"

#include <windows.h>

#include <cctype>
#include <cerrno>

namespace velnor::windows {
namespace {

// The longest path the calls take without the prefix, less the room that
// CreateDirectoryW keeps for a file name of 8.3 form.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool Widen(const std::string& text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n) == n;
}

std::string Narrow(const wchar_t* text, int length) {
  if (length < 0) length = static_cast<int>(::wcslen(text));
  if (length == 0) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

bool WidePath(const std::string& path, std::wstring& wide) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!Widen(path, wide)) {
    errno = EILSEQ;
    return false;
  }
  if (StartsWith(wide, L"\\\\?\\")) return true;  // taken as it stands
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.size() < kPlainPathLimit) return true;
  // The prefix turns off the system's own normalisation: "." and ".." and
  // doubled separators must be gone before it is put on.
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return true;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return true;
  full.resize(got);
  if (StartsWith(full, L"\\\\.\\")) {
    wide = full;  // a device path, already past the old limit's rules
  } else if (StartsWith(full, L"\\\\")) {
    wide = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    wide = L"\\\\?\\" + full;
  }
  return true;
}

}  // namespace velnor::windows

namespace velnor {

// "C:/" (3), "//server/share/" (up to the separator after the share),
// "//?/C:/", "/" (the current drive's root); 0 for a path that depends on a
// current folder ("name", "C:name").
std::size_t PathRootLength(const std::string& path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && windows::IsSeparator(path[2]))
    return 3;
  if (path.empty() || !windows::IsSeparator(path[0])) return 0;
  if (path.size() < 2 || !windows::IsSeparator(path[1])) return 1;
  std::size_t at = 2;
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && windows::IsSeparator(path[3])) {
    const std::size_t inner = PathRootLength(path.substr(4));
    if (inner > 1) return 4 + inner;
    at = 4;
  }
  // //server/share/: two names after the leading pair.
  while (at < path.size() && !windows::IsSeparator(path[at])) ++at;
  if (at >= path.size()) return at;
  ++at;
  while (at < path.size() && !windows::IsSeparator(path[at])) ++at;
  return at < path.size() ? at + 1 : at;
}

}  // namespace velnor

namespace velnor::windows {

int ErrnoOf(unsigned long windows_error) {
  switch (windows_error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_OPERATION_ABORTED: return EINTR;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED: return ENOSYS;
    default: return EIO;
  }
}

}  // namespace velnor::windows
