#pragma once
// The whole command line: parses argv, runs one subcommand, returns the exit
// status. Output goes to the streams given, so tests can capture it.

#include <iosfwd>

namespace velnor::cli {

class CTerminal;

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal);

}  // namespace velnor::cli
