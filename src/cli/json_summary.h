// SPDX-License-Identifier: MIT
#pragma once
// The summaries `scan --json` and `mailing --json` print on stdout in place
// of the status lines: one JSON object, with the counts, the files the
// command wrote in the output folder and the messages shown on the way.

namespace velnor::cli {

class CCliSession;

void PrintScanSummary(CCliSession& session);
void PrintMailingSummary(CCliSession& session);

}  // namespace velnor::cli
