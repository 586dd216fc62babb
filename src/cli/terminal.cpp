// SPDX-License-Identifier: MIT
#include "cli/terminal.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "common/text.h"

namespace velnor::cli {

CTerminal CTerminal::FromProcess() {
  const bool err_tty = ::isatty(STDERR_FILENO) == 1;
  return CTerminal(std::cin, std::cerr, err_tty && ::isatty(STDIN_FILENO) == 1, err_tty,
                   TerminalTakesEscapes(std::getenv("TERM")), ::isatty(STDOUT_FILENO) == 1);
}

bool TerminalTakesEscapes(const char* term) {
  return term != nullptr && term[0] != 0 && std::string_view(term) != "dumb";
}

bool CTerminal::AskYesNo(const std::string& prompt) {
  err_ << EscapeControls(prompt) << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(in_, answer)) {
    err_ << '\n';
    return false;
  }
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace velnor::cli
