// SPDX-License-Identifier: MIT
#pragma once
// options.dat as tests write and compare it: the record's bytes, as stored.

#include <string>

#include "settings/options_record.h"

namespace velnor::test {

inline std::string RecordBytes(const COptionsRecord& rec) {
  return std::string(reinterpret_cast<const char*>(&rec), sizeof(rec));
}

// A fixed-size text field as a hand-off record holds it: text, then zeros.
inline std::string TextField(const std::string& text, std::size_t size) {
  std::string field(size, '\0');
  field.replace(0, text.size(), text);
  return field;
}

}  // namespace velnor::test
