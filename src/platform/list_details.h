// SPDX-License-Identifier: MIT
#pragma once
// What a desktop is shown of one list: how many addresses it holds and how
// they fall to their domains, the most common first and the rest as one
// share. lists/list_stats.h works it out; the desktop only draws it, and the
// command line prints the same numbers.

#include <cstdint>
#include <string>
#include <vector>

namespace velnor {

// One bar of the chart: a domain (in lower case) or the rest, its addresses,
// and its share of all of them in tenths of a percent.
struct CDomainShare {
  std::string domain;
  std::int64_t count = 0;
  int tenths = 0;
  bool operator==(const CDomainShare&) const = default;
};

struct CListDetails {
  std::string name;            // the list as the list boxes name it
  std::int64_t addresses = 0;  // entries that hold an "@"
  std::int64_t domains = 0;    // distinct domains among them
  std::vector<CDomainShare> top;  // the most common, ties by the domain's bytes
  // The domains beyond the top ones, taken together; other.domain is empty.
  std::int64_t other_domains = 0;
  CDomainShare other;
  bool operator==(const CListDetails&) const = default;
};

// The default number of domains shown by name.
constexpr int kTopDomains = 15;

// A share as it is shown: "12.5%".
inline std::string PercentText(int tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// The caption of the bar of the rest.
inline std::string OtherDomainsLabel(std::int64_t domains) {
  return "Other (" + std::to_string(domains) + " domains)";
}

}  // namespace velnor
