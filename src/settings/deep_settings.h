// SPDX-License-Identifier: MIT
#pragma once
// The settings of the deep scan, kept in their own small file, deep.ini,
// beside options.dat (whose record stays as it is):
//
//   [deep]
//   subfolders = 0
//   documents = 0
//   mail = 0
//   report =
//
// A missing or unreadable file, or a value other than 1, leaves a switch off.

#include <string>

#include "platform/file_system.h"

namespace velnor {

inline constexpr const char* kDeepSettingsName = "deep.ini";

struct CDeepSettings {
  bool subfolders = false;  // walk the sub-folders of the scan folder
  bool documents = false;   // look inside archives, compressed files and PDF documents
  bool mail = false;        // read mail as MIME, and UTF-16 text
  std::string report;       // where the report of a scan is written; empty: none

  bool any_decoding() const { return documents || mail; }
  bool operator==(const CDeepSettings&) const = default;
};

// Parses the text of a settings file.
CDeepSettings ParseDeepSettings(const std::string& text);
// The text of a settings file.
std::string FormatDeepSettings(const CDeepSettings& settings);

// Reads path; the defaults when it is missing or unreadable.
CDeepSettings LoadDeepSettings(IFileSystem& fs, const std::string& path);
// Writes the whole file at once; false when that failed (the old file stays)
// or when the file could not hold the settings as they are.
bool SaveDeepSettings(IFileSystem& fs, const std::string& path, const CDeepSettings& settings);

}  // namespace velnor
