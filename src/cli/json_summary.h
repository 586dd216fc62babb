#pragma once
// The summaries `scan --json` and `mailing --json` print on stdout in place
// of the status lines: one JSON object, with the counts, the files the
// command wrote in the output folder and the messages shown on the way.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velnor::cli {

class CCliSession;

// What the output folder holds, name by name, so that the files a command
// created or changed can be told afterwards.
class COutputFolderWatch {
 public:
  explicit COutputFolderWatch(std::string folder);
  // Names created or changed since construction, sorted.
  std::vector<std::string> Written() const;

 private:
  using Stamp = std::pair<std::uintmax_t, long long>;  // size, modification time in ns
  static std::map<std::string, Stamp> Read(const std::string& folder);
  std::string folder_;
  std::map<std::string, Stamp> before_;
};

void PrintScanSummary(CCliSession& session, const COutputFolderWatch& watch);
void PrintMailingSummary(CCliSession& session, const COutputFolderWatch& watch);

}  // namespace velnor::cli
