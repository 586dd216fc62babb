// SPDX-License-Identifier: MIT
#include "engine/folder_walk.h"

#include "engine/engine.h"

namespace velnor {

bool CFolderWalk::Open(IFileSystem& fs, const std::string& folder, const std::vector<std::string>& skipped) {
  Close();
  folder_ = folder;
  FindEntry entry;
  auto search = fs.FindFirst(folder, entry);
  if (!search) return false;
  do {
    bool skip = false;
    for (const std::string& name : skipped) skip = skip || entry.name == name;
    if (skip) continue;
    names_.Add(entry.name);
    folders_.push_back(entry.is_directory);
  } while (search->Next(entry));
  return true;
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

bool CFolderWalk::IsScanned(std::string_view name, bool is_directory) {
  // Entry names come with their zero byte.
  return !is_directory && IsEligibleFile(name.data()) == 1;
}

int CFolderWalk::CountScanned() const {
  int count = 0;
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
