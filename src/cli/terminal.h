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
  // escapes says whether the terminal understands escape sequences.
  CTerminal(std::istream& in, std::ostream& err, bool interactive, bool progress, bool escapes = true)
      : in_(in), err_(err), interactive_(interactive), progress_(progress), escapes_(escapes) {}

  // The terminal of this process: stdin and stderr as they are.
  static CTerminal FromProcess();

  bool interactive() const { return interactive_; }
  // Progress is drawn in place on stderr only when it is a terminal.
  bool progress() const { return progress_; }
  bool escapes() const { return escapes_; }

  // Shows prompt followed by " [y/n] " and reads one line; true for an answer
  // beginning with y or Y. End of input counts as No.
  bool AskYesNo(const std::string& prompt);

 private:
  std::istream& in_;
  std::ostream& err_;
  bool interactive_;
  bool progress_;
  bool escapes_;
};

// Whether a terminal of type term (the TERM variable; nullptr when unset)
// takes escape sequences: not when unset, empty or "dumb".
bool TerminalTakesEscapes(const char* term);

}  // namespace velnor::cli
