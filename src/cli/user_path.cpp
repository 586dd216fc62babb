// SPDX-License-Identifier: MIT
#include "cli/user_path.h"

#include "platform/file_system.h"

namespace velnor::cli {
namespace {

// Holds one folder for the whole process, which UserPath's validator looks up when it runs, not
// when it is made, so SetInvocationFolder must come before parsing.
std::string& InvocationFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetInvocationFolder(std::string folder) { InvocationFolder() = std::move(folder); }

std::string TypedFolder(const std::string& start_folder) {
  return InvocationFolder().empty() ? start_folder : InvocationFolder();
}

CLI::Validator UserPath() {
  return CLI::Validator(
      [](std::string& path) {
        if (!InvocationFolder().empty() && !path.empty()) path = AbsolutePath(InvocationFolder(), path);
        // An empty string tells CLI11 that the value passed.
        return std::string();
      },
      "");
}

}  // namespace velnor::cli
