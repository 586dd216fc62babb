// SPDX-License-Identifier: MIT
#pragma once
// Usage errors found before any command runs: a command or option that does
// not exist names itself, with the closest known name when one is near.

#include <string>
#include <vector>

namespace velnor::cli {

// The known name closest to word by edit distance (a swap of two neighbours
// counts as one edit), when it is near enough to be a typing slip; else empty.
std::string ClosestName(const std::string& word, const std::vector<std::string>& names);

// "unknown command 'scna'; did you mean 'scan'?" and the like; where, when
// given, follows the word ("unknown option '--nmae' for 'scan'; ...").
std::string UnknownName(const std::string& kind, const std::string& word, const std::vector<std::string>& names,
                        const std::string& where = {});

}  // namespace velnor::cli
