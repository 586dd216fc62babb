// SPDX-License-Identifier: MIT
#pragma once
// options.dat as tests write and compare it: the record's bytes, as stored.

#include <string>

#include "settings/options_record.h"

namespace velnor::test {

inline std::string RecordBytes(const COptionsRecord& rec) {
  return std::string(reinterpret_cast<const char*>(&rec), sizeof(rec));
}

}  // namespace velnor::test
