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
    if (!skip) entries_.push_back(entry);
  } while (search->Next(entry));
  return true;
}

void CFolderWalk::Close() {
  entries_.clear();
  entries_.shrink_to_fit();
  at_ = 0;
}

bool CFolderWalk::Advance() {
  if (done()) return false;
  ++at_;
  return !done();
}

bool CFolderWalk::IsScanned(const FindEntry& entry) {
  return !entry.is_directory && IsEligibleFile(entry.name.c_str()) == 1;
}

int CFolderWalk::CountScanned() const {
  int count = 0;
  for (const FindEntry& entry : entries_)
    if (IsScanned(entry)) ++count;
  return count;
}

std::vector<std::string> CFolderWalk::RemainingScanned() const {
  std::vector<std::string> names;
  for (std::size_t i = at_; i < entries_.size(); ++i)
    if (IsScanned(entries_[i])) names.push_back(entries_[i].name);
  return names;
}

}  // namespace velnor
