// SPDX-License-Identifier: MIT
#include "platform/run_lock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/windows/wide_path.h"

namespace velnor {
namespace {

// The name of the folder's mutex: a hash of its full path in upper case,
// since two spellings that differ in case name one folder. Local\ keeps it
// to the user's session, as the folder's options.dat is the user's.
bool MutexName(const std::string& folder, std::wstring& name) {
  std::wstring wide;
  if (!windows::WidePath(folder, wide)) return false;
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return false;
  full.resize(got);
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const wchar_t c : full) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t text[64];
  std::swprintf(text, 64, L"Local\\velnor-extractor-%016llx", static_cast<unsigned long long>(hash));
  name = text;
  return true;
}

// The folders this process holds. A mutex's owner may take it again, so two
// locks of one process on one folder are told apart here: the second is
// refused as a second run would be, as the lock of the folder itself is on
// Linux.
std::mutex g_held_lock;
std::set<std::wstring> g_held;

}  // namespace

CRunLock::~CRunLock() { Release(); }

void CRunLock::Release() {
  if (mutex_ == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(g_held_lock);
    g_held.erase(name_);
  }
  ::ReleaseMutex(static_cast<HANDLE>(mutex_));
  ::CloseHandle(static_cast<HANDLE>(mutex_));
  mutex_ = nullptr;
}

CRunLock::Outcome CRunLock::Acquire(const std::string& folder, bool wait) {
  Release();
  // A kernel object rather than a lock file: it needs no file in the folder
  // and goes with the process, however it ends (a run killed outright
  // leaves the mutex abandoned, which the next run simply takes).
  const DWORD attributes = [&] {
    std::wstring wide;
    return windows::WidePath(folder, wide) ? ::GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
  }();
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Outcome::kUnlockable;
  std::wstring name;
  if (!MutexName(folder, name)) return Outcome::kUnlockable;
  {
    std::lock_guard<std::mutex> hold(g_held_lock);
    if (!g_held.insert(name).second) return Outcome::kBusy;
  }
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD result = mutex == nullptr ? WAIT_FAILED : ::WaitForSingleObject(mutex, wait ? INFINITE : 0);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
    mutex_ = mutex;
    name_ = name;
    return Outcome::kHeld;
  }
  if (mutex != nullptr) ::CloseHandle(mutex);
  std::lock_guard<std::mutex> hold(g_held_lock);
  g_held.erase(name);
  return result == WAIT_TIMEOUT ? Outcome::kBusy : Outcome::kUnlockable;
}

}  // namespace velnor
