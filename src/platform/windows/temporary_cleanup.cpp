// SPDX-License-Identifier: MIT
// Windows ends a console program through a control handler that runs on a
// thread of its own (Ctrl+C, Ctrl+Break, a closed console, the session
// ending): that thread may wait and lock, so one lock guards the table, and
// a step holds it from its beginning to its end.

#include "platform/temporary_cleanup.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "platform/windows/wide_path.h"

namespace velnor {
namespace {

// More saves than this at once never happen; one beyond it goes unrecorded.
constexpr int kSlots = 64;

std::recursive_mutex& TableLock() {
  static std::recursive_mutex lock;
  return lock;
}
std::string g_paths[kSlots];
bool g_used[kSlots];
bool g_ending = false;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  {
    // Waits for a step under way; no step begins after this.
    std::lock_guard<std::recursive_mutex> hold(TableLock());
    g_ending = true;
    for (int i = 0; i < kSlots; ++i) {
      if (!g_used[i] || g_paths[i].empty()) continue;
      std::wstring wide;
      if (windows::WidePath(g_paths[i], wide)) {
        ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(wide.c_str());
      }
      g_paths[i].clear();
    }
  }
  // The next handler, in the end the system's own, ends the process.
  return FALSE;
}

}  // namespace

void InstallTemporaryCleanupOnSignals() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

void CTemporaryName::Forget() {
  if (slot_ < 0) return;
  std::lock_guard<std::recursive_mutex> hold(TableLock());
  g_used[slot_] = false;
  g_paths[slot_].clear();
  slot_ = -1;
}

bool CTemporaryName::BeginStep() {
  TableLock().lock();
  if (g_ending) {
    // The handler has removed the file of this name already, if there was one.
    if (slot_ >= 0) g_used[slot_] = false;
    slot_ = -1;
    TableLock().unlock();
    return false;
  }
  for (int i = 0; i < kSlots && slot_ < 0; ++i) {
    if (!g_used[i]) {
      g_used[i] = true;
      slot_ = i;
    }
  }
  stepping_ = true;
  return true;
}

void CTemporaryName::EndStep(const char* path) {
  if (!stepping_) return;
  stepping_ = false;
  if (slot_ >= 0) {
    if (path != nullptr) {
      g_paths[slot_] = path;
    } else {
      g_used[slot_] = false;
      g_paths[slot_].clear();
      slot_ = -1;
    }
  }
  TableLock().unlock();
}

}  // namespace velnor
