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
// The same on the given file system, started in start_folder;
// environment_start_folder stands for VELNOR_START_FOLDER.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal,
           IFileSystem& fs, const std::string& start_folder, const std::string& environment_start_folder = {});

}  // namespace velnor::cli
