// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "platform/start_folder.h"

namespace velnor {

namespace {

bool ReachStartFolder(IFileSystem& fs, const std::string& folder, bool make, std::string& error) {
  if (!IsAbsolutePath(folder)) {
    error = "The start folder must be a full path: " + folder;
    return false;
  }
  // Every prefix up to a separator past the root (on Windows a drive or a
  // share, which cannot be made), then the whole path.
  for (std::size_t end = folder.find_first_of(kPathSeparators, PathRootLength(folder));;
       end = folder.find_first_of(kPathSeparators, end + 1)) {
    const std::string level = folder.substr(0, end);
    if (!level.empty() && !fs.IsFolder(level)) {
      if (fs.Exists(level)) {
        error = "The start folder " + folder + " cannot be made: " + level + " is not a folder";
        return false;
      }
      // Below a missing level nothing can stand in the way.
      if (!make) return true;
      // Another run may make it at the same moment; what counts is that it is there.
      if (!fs.CreateFolder(level) && !fs.IsFolder(level)) {
        error = "Could not create the start folder " + folder;
        return false;
      }
    }
    if (end == std::string::npos) return true;
  }
}

}  // namespace

bool MakeStartFolder(IFileSystem& fs, const std::string& folder, std::string& error) {
  return ReachStartFolder(fs, folder, /*make=*/true, error);
}

bool CheckStartFolder(IFileSystem& fs, const std::string& folder, std::string& error) {
  return ReachStartFolder(fs, folder, /*make=*/false, error);
}

std::string StartFolderFromEnvironment() {
  // Set but empty is as good as unset, as with most such variables.
  const char* folder = std::getenv("VELNOR_START_FOLDER");
  return folder != nullptr ? std::string(folder) : std::string();
}

}  // namespace velnor
