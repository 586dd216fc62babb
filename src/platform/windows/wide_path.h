// SPDX-License-Identifier: MIT
#pragma once
// Paths at the boundary of the Windows calls: the program speaks UTF-8 with
// either separator, the system UTF-16 with backslashes, and a path longer
// than the old limit of 260 characters only behind the "\\?\" prefix.

#include <string>

namespace velnor::windows {

// The UTF-16 form of a UTF-8 path for the wide calls; forward slashes become
// backslashes, and a long full path gets the "\\?\" (or "\\?\UNC\") prefix,
// normalised first since the system then takes every character literally.
// False for a path that is not UTF-8 (errno EILSEQ) or is empty (ENOENT).
bool WidePath(const std::string& path, std::wstring& wide);

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Narrow(const wchar_t* text, int length = -1);
// UTF-16 of UTF-8 text; false when text is not UTF-8.
bool Widen(const std::string& text, std::wstring& wide);

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The errno that a Windows error code means, for messages and callers that
// tell the reasons apart.
int ErrnoOf(unsigned long windows_error);

}  // namespace velnor::windows
