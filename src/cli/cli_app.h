// SPDX-License-Identifier: MIT
#pragma once
// The whole command line: parses argv, runs one subcommand, returns the exit
// status. Output goes to the streams given, so tests can capture it.

#include <iosfwd>
#include <string>

#include "platform/file_system.h"

namespace velnor::cli {

class CTerminal;

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal);
// The same on the given file system, working in start_folder.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal,
           IFileSystem& fs, const std::string& start_folder);

}  // namespace velnor::cli
