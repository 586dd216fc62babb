// SPDX-License-Identifier: MIT
#pragma once
// The walk of a folder and its sub-folders for a deep scan: every file below
// it whose name passes the file filter, as a path relative to it, sorted
// byte for byte, so that the result never depends on the order in which the
// file system lists a folder.

#include <functional>
#include <string>

#include "common/name_list.h"
#include "platform/file_system.h"

namespace velnor {

struct CTreeWalkOptions {
  // Folders more than this many levels below the start are not entered.
  int max_depth = 32;
  // A folder never entered, whatever the path it is reached by (the output
  // folder, where the lists and reject files of the scan lie). Empty: none.
  std::string skip_folder;
};

// Lists the files below root on fs: folders reached through a symbolic link
// are not followed, a folder reached twice (a bind mount) is listed once, and
// a folder that cannot be read is passed by. Everything that is not a folder
// counts as a file, as in the walk of a single folder. Returns false, with
// nothing listed, when root itself cannot be read.
bool ListFolderTree(IFileSystem& fs, const std::string& root, const CTreeWalkOptions& options,
                    const std::function<bool(const std::string& name)>& eligible, CNameList& files);

}  // namespace velnor
