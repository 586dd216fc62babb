// SPDX-License-Identifier: MIT
#pragma once
// The folder walk: the entries lying directly in one named folder, listed
// once, in the order the system yields them ("." and ".." included), with
// the files among them that a scan reads. The walk stands on one entry at a
// time; the count and the walk come from the same listing, held as one
// block of names however many there are.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/name_list.h"
#include "platform/file_system.h"

namespace velnor {

class CFolderWalk {
 public:
  // Lists folder (a full path) and stands on its first entry; false, and an
  // empty walk that is done, when the folder yields no entry at all. Entries
  // named in skipped are left out of the listing.
  bool Open(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& skipped = {});
  // Stands on the first of the files named in names instead, in their
  // order, each spelt as given (relative to folder, or absolute). A name
  // that leads to the same path as one before it, or that skip (given its
  // full path) says to leave out, is not listed; one that is a folder is
  // listed as a folder, so it is not scanned. Never fails: no name is no
  // entry.
  void OpenNamed(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& names,
                 const std::function<bool(const std::string&)>& skip = {});
  // Forgets the listing; the walk is done.
  void Close();

  const std::string& folder() const { return folder_; }
  bool done() const { return at_ >= names_.size(); }
  // The entry the walk stands on; only while not done.
  FindEntry entry() const { return FindEntry{std::string(names_[at_]), folders_[at_]}; }
  // To the next entry; false, and done, when there is none.
  bool Advance();

  // Whether an entry is a file the scan reads: no folder, and an eligible
  // name (of a path, its last part: the folders above it do not count).
  static bool IsScanned(const FindEntry& entry) { return IsScanned(entry.name, entry.is_directory); }
  // How many of the listed entries are scanned.
  int CountScanned() const;
  // The names of the scanned files from the entry the walk stands on to
  // the end, in walk order.
  CNameList RemainingScanned() const;

 private:
  static bool IsScanned(std::string_view name, bool is_directory);

  std::string folder_;
  CNameList names_;
  std::vector<bool> folders_;  // whether each entry is a folder
  std::size_t at_ = 0;
};

}  // namespace velnor
