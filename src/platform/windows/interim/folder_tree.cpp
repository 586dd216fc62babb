// SPDX-License-Identifier: MIT
// Windows stand-in of deep/folder_tree.cpp until the deep walk goes
// through the file system interface: the same walk over FindFirstFileExW.
// Folders are told apart by their full path, compared without regard to
// case as the file system compares names.
#include "deep/folder_tree.h"

#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/windows/path_rules.h"

namespace velnor {
namespace {

struct CTreeWalk {
  IFileSystem& fs;
  const CTreeWalkOptions& options;
  const std::function<bool(const std::string&)>& eligible;
  CNameList& files;
  std::string skip;

  void Walk(const std::string& folder, const std::string& prefix, int depth) {
    FindEntry entry;
    auto search = fs.FindFirst(folder, entry);
    if (!search) return;
    CNameList folders;
    do {
      if (entry.name == "." || entry.name == "..") continue;
      if (entry.is_directory) folders.Add(entry.name);
      else if (eligible(entry.name)) files.Add(prefix, entry.name);
    } while (search->Next(entry));
    if (depth >= options.max_depth) return;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::string inner = JoinPath(folder, std::string(folders[i]));
      if (!skip.empty() && windows::SameName(AbsolutePath(folder, inner), skip)) continue;
      std::string inner_prefix = prefix;
      inner_prefix.append(folders[i]).push_back('/');
      Walk(inner, inner_prefix, depth + 1);
    }
  }
};

}  // namespace

bool ListFolderTree(const std::string& root, const CTreeWalkOptions& options,
                    const std::function<bool(const std::string& name)>& eligible,
                    CNameList& files) {
  files.Clear();
  IFileSystem& fs = RealFileSystem();
  if (!fs.IsFolder(root)) return false;
  FindEntry first;
  if (!fs.FindFirst(root, first)) return false;
  CTreeWalk walk{fs, options, eligible, files, {}};
  if (!options.skip_folder.empty() && fs.IsFolder(options.skip_folder))
    walk.skip = AbsolutePath(root, options.skip_folder);
  walk.Walk(root, "", 0);
  files.Sort();
  return true;
}

}  // namespace velnor
