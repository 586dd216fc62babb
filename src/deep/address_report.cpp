#include "deep/address_report.h"

#include "common/text.h"

namespace velnor {

void CAddressReport::Meet(const std::string& address, const std::string& file, std::uint64_t offset) {
  CEntry& entry = entries_[address];
  if (entry.count++ == 0) {
    entry.first_file = file;
    entry.first_offset = offset;
  }
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CAddressReport::Csv(const std::vector<std::string>& saved_addresses) const {
  std::string out = "address,count,first_file,first_offset\r\n";
  std::string key;
  for (const std::string& address : saved_addresses) {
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
