#include "platform/start_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velnor {

std::string UserDataStartFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/velnor-extractor";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/share/velnor-extractor";
  return {};
}

bool EnterStartFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "The start folder cannot be empty.";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "Could not create the start folder " + folder + ": " + ec.message();
    return false;
  }
  if (::chdir(folder.c_str()) != 0) {
    error = "Could not enter the start folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string FromInvocationFolder(const std::string& path, const std::string& invocation_folder) {
  if (path.empty() || path[0] == '/' || invocation_folder.empty()) return path;
  return invocation_folder + "/" + path;
}

}  // namespace velnor
