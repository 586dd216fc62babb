// SPDX-License-Identifier: MIT
#include "lists/list_stats.h"

#include <algorithm>
#include <vector>

namespace velnor {

// Counts a list's addresses by domain and ranks the domains. ReadListDetails passes each line to
// Take, which raises the total and one domain's count together. Details then sorts a copy, so the
// tally itself stays unchanged, and whatever the top domains leave of the total becomes the
// remainder.
void CDomainTally::Take(std::string_view entry) {
  if (!entry.empty() && entry.back() == '\n') entry.remove_suffix(1);
  const std::size_t at = entry.rfind('@');
  if (at == std::string_view::npos) return;
  std::string domain(entry.substr(at + 1));
  for (char& c : domain)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  ++addresses_;
  ++domains_[domain];
}

int ShareTenths(std::int64_t count, std::int64_t total) {
  if (total <= 0) return 0;
  // Adding half the divisor rounds half up: 2 of 3 gives (4000 + 3) / 6 = 667, or 66.7 percent.
  return static_cast<int>((count * 2000 + total) / (2 * total));
}

CListDetails CDomainTally::Details(const std::string& name, int top) const {
  CListDetails details;
  details.name = name;
  details.addresses = addresses_;
  details.domains = static_cast<std::int64_t>(domains_.size());
  std::vector<std::pair<std::string, std::int64_t>> ranked(domains_.begin(), domains_.end());
  // The map has no fixed order, so the tie on the name makes the ranking repeatable.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  const std::size_t shown = std::min(ranked.size(), static_cast<std::size_t>(std::max(top, 1)));
  std::int64_t rest = addresses_;
  for (std::size_t i = 0; i < shown; ++i) {
    details.top.push_back({ranked[i].first, ranked[i].second, ShareTenths(ranked[i].second, addresses_)});
    rest -= ranked[i].second;
  }
  details.other_domains = static_cast<std::int64_t>(ranked.size() - shown);
  // Each share is rounded by itself, so they need not sum to 1000: three equal domains show 333
  // each.
  details.other = {std::string(), rest, ShareTenths(rest, addresses_)};
  return details;
}

ListRead ReadListDetails(IFileSystem& fs, const std::string& path, const std::string& name, int top,
                         CListDetails& details) {
  CDomainTally tally;
  const ListRead how = ReadListFile(fs, path, [&tally](const char* line) { tally.Take(line); });
  if (how == ListRead::kWhole) {
    details = tally.Details(name, top);
  } else {
    details = CListDetails{};
    details.name = name;
  }
  return how;
}

}  // namespace velnor
