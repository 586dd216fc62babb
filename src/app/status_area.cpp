// SPDX-License-Identifier: MIT
#include "app/status_area.h"

#include <cstring>

namespace velnor {

// Turns the facts held in a status area into the text of its lines. Lines() asks Line() for each
// index in turn, and Line() picks the wording by the kind stored in that slot, then fills in the
// counts and names. Neither changes the area, so a text reflects the fields as they are at the
// call.
std::string CStatusArea::Line(int i) const {
  const auto n = [](std::int64_t value) { return std::to_string(value); };
  std::string line;
  // There is no default: a kind without a case here comes out as an empty line.
  switch (At(i)) {
    case StatusLine::kEmpty: break;
    case StatusLine::kFolder: line = "Folder to Scan:  " + folder; break;
    case StatusLine::kFilesFrom: line = "Files to Scan:  " + files_from; break;
    case StatusLine::kFiles:
      line = "Files Found: " + n(files_found) + "         Processed: " + n(files_processed);
      break;
    case StatusLine::kProcessing: line = "Processing: " + current_file; break;
    case StatusLine::kUnique: line = "Unique Addresses: " + n(unique); break;
    case StatusLine::kNewListName: line = "New list name: " + list_name; break;
    case StatusLine::kBeginHint: line = "To begin creating list,"; break;
    case StatusLine::kClickHint: line = "Click <Create New List> button"; break;
    case StatusLine::kListsCreated:
      // File numbers start at 0, so the last is one below the count: 3 lists with base name "news"
      // give "3 lists created: (news0.txt - news2.txt)".
      if (lists_created == 1)
        line = "1 list created: (" + mailing_list_name + "0.txt)";
      else
        line = n(lists_created) + " lists created: (" + mailing_list_name + "0.txt - " + mailing_list_name +
               n(lists_created - 1) + ".txt)";
      break;
    case StatusLine::kAddresses: line = "E-mail Addresses: " + n(addresses); break;
    case StatusLine::kExcluded: line = "Addresses excluded: " + n(excluded); break;
    case StatusLine::kMergeTotal: line = "Total E-mail addresses: " + n(merge_total); break;
    case StatusLine::kMergedTo: line = "Merged to new list: " + list_name; break;
    case StatusLine::kRenamed: line = "List \"" + renamed_from + "\" renamed to \"" + renamed_to + "\"."; break;
  }
  // A line ends at its 300 bytes (the window's edge cuts it sooner), and a
  // name ends at its first zero byte, as a composed text does.
  line.resize(std::min(std::strlen(line.c_str()), static_cast<std::size_t>(kStatusLineSize - 1)));
  return line;
}

CStatusLines CStatusArea::Lines() const {
  CStatusLines lines;
  // Line() has already cut the text to 299 bytes, so Set() copies it whole and a closing zero byte
  // remains.
  for (int i = 0; i < kStatusLines; ++i) lines.Set(i, Line(i));
  return lines;
}

}  // namespace velnor
