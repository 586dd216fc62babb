// SPDX-License-Identifier: MIT
#pragma once
// Where each address of a scan was found: how often it was met, and the
// first file (and member, for a container) and byte offset of its first
// meeting. Written beside the saved list as a CSV file.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lists/address_table.h"

namespace velnor {

class CAddressReport {
 public:
  // One meeting of address (upper case, as the table holds it) in file (a
  // path relative to the scan folder, with "!" before each member inside a
  // container), its candidate beginning at offset of that stream.
  void Meet(const std::string& address, const std::string& file, std::uint64_t offset);
  void Clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }

  // The CSV (RFC 4180, CR LF line ends) for the lines of a saved list, in
  // their order and as they were written: one row per line that was met.
  std::string Csv(const std::vector<std::string>& saved_addresses) const;

 private:
  struct CEntry {
    std::int64_t count = 0;
    std::string first_file;
    std::uint64_t first_offset = 0;
  };
  std::unordered_map<std::string, CEntry> entries_;
};

// The addresses of the first n slots of a sorted table as a saved list
// holds them: those the list writes, in lower case unless capitals are on.
std::vector<std::string> SavedAddresses(const CAddressTable& table, int n, bool capitals);

// The header line of a report, without its line end.
inline constexpr const char* kReportHeader = "address,count,first_file,first_offset";

// A CSV field. One that begins with "=", "+", "-", "@", TAB or CR gets a
// leading "'", so that a spreadsheet shows it as text instead of running it
// as a formula; then it is quoted (with doubled quotes) when it holds a
// comma, a quote or a line end.
std::string CsvField(const std::string& text);

}  // namespace velnor
