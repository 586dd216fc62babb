// SPDX-License-Identifier: MIT
#pragma once
// How Windows compares names: without regard to case, by the file system's
// own upper-case table rather than any language's rules.

#include <string>

namespace velnor::windows {

// Whether two UTF-8 names (or paths) name the same thing as far as case goes.
bool SameName(const std::string& a, const std::string& b);

}  // namespace velnor::windows
