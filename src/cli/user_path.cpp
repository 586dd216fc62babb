#include "cli/user_path.h"

#include "platform/start_folder.h"

namespace velnor::cli {
namespace {

std::string& InvocationFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetInvocationFolder(std::string folder) { InvocationFolder() = std::move(folder); }

CLI::Validator UserPath() {
  return CLI::Validator(
      [](std::string& path) {
        path = FromInvocationFolder(path, InvocationFolder());
        return std::string();
      },
      "");
}

}  // namespace velnor::cli
