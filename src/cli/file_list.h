// SPDX-License-Identifier: MIT
#pragma once
// The list of files a scan reads instead of a folder, as other tools write
// it: one name a line, or each name ended by a zero byte.

#include <string>
#include <string_view>
#include <vector>

namespace velnor::cli {

class CCliSession;

// The names in bytes, in their order, empty names left out. With
// null_separated, each name ends at a zero byte; otherwise at a line feed,
// and a zero byte is an error (a list from `find -print0` read without
// --null). An error's text, or "" with names filled.
std::string SplitFileList(std::string_view bytes, bool null_separated, std::vector<std::string>& names);

// Reads the file list typed ("-": standard input; a path relative to the
// folder the command was typed in) into names. False after telling why.
bool ReadFileList(CCliSession& session, const std::string& typed, bool null_separated,
                  std::vector<std::string>& names);

// How the status lines and the summary name the list typed.
std::string FileListSource(const std::string& typed);

}  // namespace velnor::cli
