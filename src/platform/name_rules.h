// SPDX-License-Identifier: MIT
#pragma once
// What the system itself makes of a file's name, beyond the program's own
// rules for list names.

#include <string>

namespace velnor {

#ifdef _WIN32
// A name Windows gives no file in a folder: a device's (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, with or without an extension, in any case), a
// name that ends in "." or " ", and one with any of < > : " | ? * or "\".
bool IsNameTheSystemRefuses(const std::string& name);
// Whether two names name one file: Windows compares them without regard to
// case, by the file system's own table of capitals.
bool IsSameFileName(const std::string& a, const std::string& b);
#else
// Every name the program's own rules take is a name a POSIX system takes.
inline bool IsNameTheSystemRefuses(const std::string&) { return false; }
inline bool IsSameFileName(const std::string& a, const std::string& b) { return a == b; }
#endif

}  // namespace velnor
