// SPDX-License-Identifier: MIT
#pragma once
// The summaries `scan --json` and `mailing --json` print on stdout in place
// of the status lines: one JSON object, with the counts, the files the
// command wrote in the output folder and the messages shown on the way.

#include <cstddef>
#include <optional>

namespace velnor::cli {

class CCliSession;

// warnings: how many warnings a scan that decoded gave (what it found but
// could not read wholly); a scan that did not decode has no such count.
void PrintScanSummary(CCliSession& session, std::optional<std::size_t> warnings = std::nullopt);
void PrintMailingSummary(CCliSession& session);

}  // namespace velnor::cli
