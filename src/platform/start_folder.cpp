// SPDX-License-Identifier: MIT
#include "platform/start_folder.h"

#include <cstdlib>

namespace velnor {

std::string UserDataStartFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/velnor-extractor";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/share/velnor-extractor";
  return {};
}

namespace {

bool ReachStartFolder(IFileSystem& fs, const std::string& folder, bool make, std::string& error) {
  if (!IsAbsolutePath(folder)) {
    error = "The start folder must be a full path: " + folder;
    return false;
  }
  // Every prefix up to a separator, then the whole path.
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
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
