// SPDX-License-Identifier: MIT
#include "deep/address_report.h"

#include <string_view>

#include "common/text.h"
#include "lists/list_file.h"

namespace velnor {

void CAddressReport::Meet(const std::string& address, const std::string& file, std::uint64_t offset) {
  // The first meeting of an address creates its entry here with a count of zero, which the next
  // line relies on.
  CEntry& entry = entries_[address];
  // The test sees the count before it is raised, so later meetings add to it but leave the first
  // file and offset alone.
  if (entry.count++ == 0) {
    entry.first_file = file;
    entry.first_offset = offset;
  }
}

std::vector<std::string> SavedAddresses(const CAddressTable& table, int n, bool capitals) {
  // As the list writer does: only entries longer than 7 characters.
  const CListFormat format;
  std::vector<std::string> out;
  // An n above kTableSlots stops at the table's end; zero or less gives an empty list.
  for (int i = 0; i < n && i < kTableSlots; ++i) {
    const char* text = table.slots[i];
    if (BoundedLength(text) <= format.longer_than) continue;
    std::string address = text;
    if (!capitals) ToLowerInPlace(address.data());
    out.push_back(std::move(address));
  }
  return out;
}

std::string CsvField(const std::string& text) {
  // The characters a spreadsheet takes as the start of a formula.
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  // The apostrophe goes in before quoting, so that it lands inside the quotes: =a,b becomes
  // "'=a,b".
  const std::string cell = formula ? "'" + text : text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CAddressReport::Csv(const std::vector<std::string>& saved_addresses) const {
  std::string out = std::string(kReportHeader) + "\r\n";
  std::string key;
  for (const std::string& address : saved_addresses) {
    // Entries are keyed in upper case, so a copy is raised for the lookup while the row keeps the
    // spelling of the saved line.
    key = address;
    ToUpperInPlace(key.data());
    const auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    out += CsvField(address);
    out += ',';
    out += std::to_string(it->second.count);
    out += ',';
    out += CsvField(it->second.first_file);
    out += ',';
    out += std::to_string(it->second.first_offset);
    out += "\r\n";
  }
  return out;
}

}  // namespace velnor
