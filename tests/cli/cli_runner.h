#pragma once
// Runs the real velnor-cli in the current folder (the test's start folder)
// with no terminal: stdin from /dev/null, stdout and stderr captured.

#include <map>
#include <string>
#include <vector>

namespace velnor::test {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

CliResult RunVelnorCli(const std::vector<std::string>& args);

// Every file below folder with its bytes, by path relative to folder; folders
// appear with the text "<folder>". Two snapshots compare equal when nothing
// was written, created or removed.
std::map<std::string, std::string> Snapshot(const std::string& folder);

}  // namespace velnor::test
