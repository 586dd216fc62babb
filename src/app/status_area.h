// SPDX-License-Identifier: MIT
#pragma once
// What the status area shows, as facts: which of its six lines shows what,
// and the counts and names in them. Painting renders it; the command line
// prints it; neither learns a fact from a text.

#include <array>
#include <cstdint>
#include <string>

#include "app/status_lines.h"

namespace velnor {

// What one status line shows.
enum class StatusLine : std::uint8_t {
  kEmpty,
  kFolder,        // "Folder to Scan:  FOLDER"
  kFilesFrom,     // "Files to Scan:  LIST", where the scan reads named files
  kFiles,         // "Files Found: n         Processed: n"
  kProcessing,    // "Processing: file"
  kUnique,        // "Unique Addresses: n"
  kNewListName,   // "New list name: name"
  kBeginHint,     // "To begin creating list,"
  kClickHint,     // "Click <Create New List> button"
  kListsCreated,  // "n lists created: (name0.txt - name(n-1).txt)"
  kAddresses,     // "E-mail Addresses: n"
  kExcluded,      // "Addresses excluded: n"
  kMergeTotal,    // "Total E-mail addresses: n"
  kMergedTo,      // "Merged to new list: name"
  kRenamed,       // "List \"old\" renamed to \"new\"."
};

struct CStatusArea {
  std::array<StatusLine, kStatusLines> shown{};
  std::string folder;  // the folder to scan, in capitals
  std::string files_from;  // what names the files scanned instead of a folder's
  std::int64_t files_found = 0;
  std::int64_t files_processed = 0;
  std::string current_file;
  std::int64_t unique = 0;
  std::string list_name;  // the list saved or merged to
  std::int64_t lists_created = 0;
  std::string mailing_list_name;  // the mailing lists' base name
  std::int64_t addresses = 0;
  std::int64_t excluded = 0;
  std::int64_t merge_total = 0;
  std::string renamed_from;
  std::string renamed_to;

  // Line i as it is drawn (cut to its 300 bytes); "" when it shows nothing.
  std::string Line(int i) const;
  // All six, as fixed lines.
  CStatusLines Lines() const;
  // Lines from..5 show nothing.
  void Clear(int from = 0) {
    for (int i = from; i < kStatusLines; ++i) shown[static_cast<std::size_t>(i)] = StatusLine::kEmpty;
  }
  void Show(int i, StatusLine what) { shown[static_cast<std::size_t>(i)] = what; }
  StatusLine At(int i) const { return shown[static_cast<std::size_t>(i)]; }
};

}  // namespace velnor
