// SPDX-License-Identifier: MIT
#include "cli/terminal.h"

#include <iostream>

#include "common/text.h"
#include "platform/terminal.h"

namespace velnor::cli {

// Takes the state of the three standard streams once and asks Yes/No questions through stdin and
// stderr, which leaves stdout to the data.
CTerminal CTerminal::FromProcess() {
  const bool err_tty = IsTerminal(StandardStream::kError);
  return CTerminal(std::cin, std::cerr, err_tty && IsTerminal(StandardStream::kInput), err_tty,
                   ProcessTerminalTakesEscapes(), IsTerminal(StandardStream::kOutput));
}

bool CTerminal::AskYesNo(const std::string& prompt) {
  err_ << EscapeControls(prompt) << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(in_, answer)) {
    // Enter was not pressed at the end of input, so the line is ended here.
    err_ << '\n';
    return false;
  }
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace velnor::cli
