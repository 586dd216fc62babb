// SPDX-License-Identifier: MIT
#include "platform/terminal.h"

#include <windows.h>

namespace velnor {
namespace {

HANDLE HandleOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput: return ::GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::kOutput: return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::kError: return ::GetStdHandle(STD_ERROR_HANDLE);
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// A console, not a file, a pipe or the NUL device (which is a character
// device too, but has no console mode).
bool IsTerminal(StandardStream stream) {
  const HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// A console takes escape sequences once it is asked to (Windows 10 and
// later); an older one, or one that refuses, gets plain text. TERM means
// nothing there.
bool ProcessTerminalTakesEscapes() {
  const HANDLE handle = HandleOf(StandardStream::kError);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace velnor
