// SPDX-License-Identifier: MIT
#pragma once
// Whether a person is at the other end, and asking them a Yes/No question.

#include <iosfwd>
#include <string>

namespace velnor::cli {

class CTerminal {
 public:
  // in and err are the streams the questions go through; interactive says
  // whether a person can answer them (stdin and stderr both a terminal).
  // escapes says whether the terminal understands escape sequences;
  // out_is_terminal whether stdout is a terminal too.
  CTerminal(std::istream& in, std::ostream& err, bool interactive, bool progress, bool escapes = true,
            bool out_is_terminal = false)
      : in_(in),
        err_(err),
        interactive_(interactive),
        progress_(progress),
        escapes_(escapes),
        out_is_terminal_(out_is_terminal) {}

  // The terminal of this process: stdin and stderr as they are.
  static CTerminal FromProcess();

  bool interactive() const { return interactive_; }
  // Progress is drawn in place on stderr only when it is a terminal.
  bool progress() const { return progress_; }
  bool escapes() const { return escapes_; }
  // Data written to stdout (an exported list) is shown to a person, not
  // handed to a program or a file.
  bool out_is_terminal() const { return out_is_terminal_; }

  // Shows prompt followed by " [y/N] " and reads one line; true for an answer
  // beginning with y or Y. An empty line and the end of input count as No.
  // The prompt's control characters are shown escaped.
  bool AskYesNo(const std::string& prompt);

 private:
  std::istream& in_;
  std::ostream& err_;
  bool interactive_;
  bool progress_;
  bool escapes_;
  bool out_is_terminal_;
};

}  // namespace velnor::cli
