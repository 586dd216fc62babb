// SPDX-License-Identifier: MIT
#pragma once
// Reading and writing options.dat as one 1216-byte block.

#include <string>

#include "platform/file_system.h"
#include "settings/options_record.h"

namespace velnor {

// Reads the record from path; false when the file cannot be opened. Text
// fields always end inside their 200 bytes afterwards.
bool ReadOptionsFile(IFileSystem& fs, const std::string& path, COptionsRecord& rec);

// Writes the whole record to path through a temporary file and a rename;
// false when anything failed (the old file is then untouched).
bool WriteOptionsFile(IFileSystem& fs, const std::string& path, const COptionsRecord& rec);

}  // namespace velnor
