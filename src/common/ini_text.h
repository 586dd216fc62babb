// SPDX-License-Identifier: MIT
#pragma once
// A reader of small INI files (deep.ini): "[section]" lines, "name = value"
// or "name: value" lines, ";" and "#" comments at a line's start, ";" after a
// blank as a comment to the line's end (not in a continuation), and indented
// lines that continue the value of the name before them. It reads as the common C reader of such
// files does with its usual settings, line length included: a line longer
// than 199 bytes is read as several, so a value that long cannot be stored
// and read back whole. A NUL ends the text.

#include <functional>
#include <string_view>

namespace velnor {

// Calls take with each value in the order of the text; a line it cannot
// read is passed by. Section and name are cut to 49 bytes.
void ReadIniText(std::string_view text,
                 const std::function<void(std::string_view section, std::string_view name, std::string_view value)>&
                     take);

}  // namespace velnor
