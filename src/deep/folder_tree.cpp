// SPDX-License-Identifier: MIT
#include "deep/folder_tree.h"

#include <memory>
#include <set>
#include <string>

namespace velnor {
namespace {

struct CTreeWalk {
  const CTreeWalkOptions& options;
  const std::function<bool(const std::string&)>& eligible;
  CNameList& files;
  std::set<FolderIdentity> seen;
  bool skip_known = false;
  FolderIdentity skip{};

  // Lists the open folder at relative path prefix.
  void Walk(IOpenFolder& folder, const std::string& prefix, int depth) {
    CNameList folders;
    std::string name;
    EntryKind kind = EntryKind::kFile;
    while (folder.Next(name, kind)) {
      // A link to a folder is not followed; a link to anything else is a
      // file, as the walk of one folder takes it.
      if (kind == EntryKind::kLinkToFolder) continue;
      if (kind == EntryKind::kFolder) {
        folders.Add(name);
        continue;
      }
      if (eligible(name)) files.Add(prefix, name);
    }
    if (depth >= options.max_depth) return;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::unique_ptr<IOpenFolder> child = folder.OpenFolder(folders.c_str(i));
      if (!child || !Enter(child->Identity())) continue;
      std::string inner = prefix;
      inner.append(folders[i]).push_back(kPathSeparator);
      Walk(*child, inner, depth + 1);
    }
  }

  // Whether a folder is entered: once, and never the skipped one.
  bool Enter(const FolderIdentity& id) {
    if (skip_known && id == skip) return false;
    return seen.insert(id).second;
  }
};

}  // namespace

bool ListFolderTree(IFileSystem& fs, const std::string& root, const CTreeWalkOptions& options,
                    const std::function<bool(const std::string& name)>& eligible, CNameList& files) {
  files.Clear();
  const std::unique_ptr<IOpenFolder> folder = fs.OpenFolder(root);
  if (!folder) return false;
  CTreeWalk walk{options, eligible, files, {}, false, {}};
  if (!options.skip_folder.empty()) walk.skip_known = fs.IdentifyFolder(options.skip_folder, walk.skip);
  walk.seen.insert(folder->Identity());
  walk.Walk(*folder, "", 0);
  files.Sort();
  return true;
}

}  // namespace velnor
