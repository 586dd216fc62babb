// SPDX-License-Identifier: MIT
#pragma once
// Whether the process's standard streams lead to a terminal, where a person
// reads and types, rather than to a file or a pipe.

namespace velnor {

enum class StandardStream { kInput, kOutput, kError };

bool IsTerminal(StandardStream stream);

}  // namespace velnor
