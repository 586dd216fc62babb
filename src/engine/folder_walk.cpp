// SPDX-License-Identifier: MIT
#include "engine/folder_walk.h"

#include <unordered_set>

#include "engine/engine.h"

namespace velnor {

// Builds the walk's listing, either from a folder search or from given names, and steps through
// it. The names and the folder flags are parallel lists, so every entry adds to both, and one
// position indexes them. Both ways of opening clear the old listing first.
bool CFolderWalk::Open(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& skipped) {
  Close();
  folder_ = folder;
  FindEntry entry;
  auto search = fs.FindFirst(folder, entry);
  if (!search) return false;
  do {
    bool skip = false;
    for (const std::string& name : skipped) skip = skip || entry.name == name;
    // In a do-while, continue still evaluates the condition, so the search moves on.
    if (skip) continue;
    names_.Add(entry.name);
    folders_.push_back(entry.is_directory);
  } while (search->Next(entry));
  // True even if every entry was skipped; the walk is then already done.
  return true;
}

void CFolderWalk::OpenNamed(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& names,
                            const std::function<bool(const std::string&)>& skip) {
  Close();
  folder_ = folder;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names) {
    // "a", "./a" and "/here/a" are one file; the first spelling is kept.
    const std::string full = AbsolutePath(folder, name);
    if (full.empty() || !seen.insert(full).second) continue;
    if (skip && skip(full)) continue;
    names_.Add(name);
    folders_.push_back(fs.IsFolder(full));
  }
}

void CFolderWalk::Close() {
  names_.Clear();
  folders_.clear();
  folders_.shrink_to_fit();
  at_ = 0;
}

bool CFolderWalk::Advance() {
  if (done()) return false;
  ++at_;
  return !done();
}

// Only the front is cut off, so the zero byte still ends the name. Without the cut, "a.com/x.txt"
// would be judged by the folder's dot and excluded as COM.
bool CFolderWalk::IsScanned(std::string_view name, bool is_directory) {
  // Entry names come with their zero byte, and so does their last part.
  const std::size_t slash = LastSeparator(name);
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return !is_directory && IsEligibleFile(name.data()) == 1;
}

int CFolderWalk::CountScanned() const {
  int count = 0;
  // Counts from the start, wherever the walk stands.
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (IsScanned(names_[i], folders_[i])) ++count;
  return count;
}

CNameList CFolderWalk::RemainingScanned() const {
  CNameList names;
  for (std::size_t i = at_; i < names_.size(); ++i)
    if (IsScanned(names_[i], folders_[i])) names.Add(names_[i]);
  return names;
}

}  // namespace velnor
