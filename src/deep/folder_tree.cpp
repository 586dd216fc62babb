// SPDX-License-Identifier: MIT
#include "deep/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>

namespace velnor {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct CTreeWalk {
  const CTreeWalkOptions& options;
  const std::function<bool(const std::string&)>& eligible;
  CNameList& files;
  std::set<FolderId> seen;
  bool skip_known = false;
  FolderId skip{};

  // Lists the open folder fd (closed here) at relative path prefix.
  void Walk(int fd, const std::string& prefix, int depth) {
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return;
    }
    CNameList folders;
    while (const dirent* d = ::readdir(dir)) {
      const std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        // A link to a folder is not followed; a link to anything else is
        // a file, as the walk of one folder takes it.
        struct stat target {};
        if (::fstatat(::dirfd(dir), d->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode)) continue;
      } else if (S_ISDIR(st.st_mode)) {
        folders.Add(name);
        continue;
      }
      if (eligible(name)) files.Add(prefix, name);
    }
    if (depth < options.max_depth) {
      for (std::size_t i = 0; i < folders.size(); ++i) {
        const int child = ::openat(::dirfd(dir), folders.c_str(i), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        struct stat st {};
        if (::fstat(child, &st) != 0 || !Enter(st)) {
          ::close(child);
          continue;
        }
        std::string inner = prefix;
        inner.append(folders[i]).push_back('/');
        Walk(child, inner, depth + 1);
      }
    }
    ::closedir(dir);
  }

  // Whether a folder is entered: once, and never the skipped one.
  bool Enter(const struct stat& st) {
    const FolderId id{st.st_dev, st.st_ino};
    if (skip_known && id == skip) return false;
    return seen.insert(id).second;
  }
};

}  // namespace

bool ListFolderTree(const std::string& root, const CTreeWalkOptions& options,
                    const std::function<bool(const std::string& name)>& eligible,
                    CNameList& files) {
  files.Clear();
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  CTreeWalk walk{options, eligible, files, {}, false, {}};
  struct stat st {};
  if (!options.skip_folder.empty() && ::stat(options.skip_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    walk.skip_known = true;
    walk.skip = {st.st_dev, st.st_ino};
  }
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  walk.seen.insert({st.st_dev, st.st_ino});
  walk.Walk(fd, "", 0);
  files.Sort();
  return true;
}

}  // namespace velnor
