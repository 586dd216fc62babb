// SPDX-License-Identifier: MIT
#pragma once
// The places a report may be asked to go, shared by the tests of both front
// ends: what stands at the path before the scan, and whether the report is
// written there or refused with which reason.

#include <functional>
#include <string>
#include <vector>

namespace velnor::test {

// The folders of one run, each made before the case is arranged.
struct ReportPlaces {
  std::string start;      // options.dat, deep.ini, the hand-off files
  std::string output;     // the lists; it holds the list "old"
  std::string elsewhere;  // neither
};

struct ReportPathCase {
  std::string name;
  // The report as the user names it: relative to the start folder, or a
  // full path.
  std::string report;
  // Puts what stands at the path there; false when this machine cannot
  // make it (a device node without the right to make one).
  std::function<bool()> arrange;
  // Empty: the report is written. Otherwise the reason of the refusal.
  std::string reason;
};

std::vector<ReportPathCase> ReportPathCases(const ReportPlaces& places);

// What stands at path without following a link there: "nothing", "file:"
// and its bytes, "link:" and its target, "fifo", "char device", "folder".
std::string WhatIsAt(const std::string& path);

}  // namespace velnor::test
