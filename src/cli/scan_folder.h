// SPDX-License-Identifier: MIT
#pragma once
// Making a folder the folder to scan, as "Set Folder to Scan" does with the
// folder the picker gives.

#include <string>

namespace velnor::cli {

class CCliSession;

// The full path of folder as the picker would give it: absolute, normalised,
// without a trailing separator. Empty when it does not fit the settings
// record or cannot be entered (both reported, nothing stored).
std::string CheckScanFolder(CCliSession& session, const std::string& folder);

// Runs Set Folder to Scan with full_path as the picker's choice: it is
// stored in options.dat and preparation starts anew. False when that failed
// (its message is shown).
bool ChooseScanFolder(CCliSession& session, const std::string& full_path);

}  // namespace velnor::cli
