// SPDX-License-Identifier: MIT
#pragma once
// The make-up of a list by domain: its entries read by the list-reading rule,
// those that hold an "@" counted, each under the text after its last "@",
// compared without regard to case. Both front ends show these numbers.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lists/list_file.h"
#include "platform/file_system.h"
#include "platform/list_details.h"

namespace velnor {

// Counts entries one at a time, so a list of any length is read once.
class CDomainTally {
 public:
  // An entry as CListReader gives it (its line end, if any, is no part of it).
  void Take(std::string_view entry);
  // The details of what was taken: the `top` (>= 1) most common domains,
  // most first, ties by the domain's bytes, and the rest as one share.
  CListDetails Details(const std::string& name, int top = kTopDomains) const;

 private:
  std::int64_t addresses_ = 0;
  std::unordered_map<std::string, std::int64_t> domains_;
};

// A share of total in tenths of a percent, rounded half up; 0 when total is 0.
int ShareTenths(std::int64_t count, std::int64_t total);

// Reads the list at path and works out its details into `details`; anything
// but kWhole leaves them empty, the reason noted for the message.
ListRead ReadListDetails(IFileSystem& fs, const std::string& path, const std::string& name, int top,
                         CListDetails& details);

}  // namespace velnor
