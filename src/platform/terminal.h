// SPDX-License-Identifier: MIT
#pragma once
// Whether the process's standard streams lead to a terminal, where a person
// reads and types, rather than to a file or a pipe, and what it understands.

#include <string_view>

namespace velnor {

enum class StandardStream { kInput, kOutput, kError };

bool IsTerminal(StandardStream stream);

// Whether a terminal of type term (the TERM variable; nullptr when unset)
// takes escape sequences: not when unset, empty or "dumb".
inline bool TerminalTakesEscapes(const char* term) {
  return term != nullptr && term[0] != 0 && std::string_view(term) != "dumb";
}
// Whether the terminal of this process takes escape sequences, as its
// environment says.
bool ProcessTerminalTakesEscapes();

}  // namespace velnor
