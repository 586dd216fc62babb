// SPDX-License-Identifier: MIT
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdlib>

namespace velnor {

// isatty gives 0 on failure too, so a closed stream counts as no terminal.
bool IsTerminal(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput: return ::isatty(STDIN_FILENO) == 1;
    case StandardStream::kOutput: return ::isatty(STDOUT_FILENO) == 1;
    case StandardStream::kError: return ::isatty(STDERR_FILENO) == 1;
  }
  // Reached only with a value outside the three enumerators.
  return false;
}

bool ProcessTerminalTakesEscapes() { return TerminalTakesEscapes(std::getenv("TERM")); }

}  // namespace velnor
