// SPDX-License-Identifier: MIT
#pragma once
// The summaries `scan --json` and `mailing --json` print on stdout in place
// of the status lines: one JSON object, with the counts, the files the
// command wrote in the output folder and the messages shown on the way.

#include <cstddef>
#include <optional>
#include <string>

namespace velnor::cli {

class CCliSession;

// warnings: how many warnings a scan that decoded gave (what it found but
// could not read wholly); a scan that did not decode has no such count.
// files_from: how a scan of named files names their list; it stands in the
// folder's place, since no folder was scanned.
void PrintScanSummary(CCliSession& session, std::optional<std::size_t> warnings = std::nullopt,
                      const std::optional<std::string>& files_from = std::nullopt);
void PrintMailingSummary(CCliSession& session);

}  // namespace velnor::cli
