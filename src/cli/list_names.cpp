// SPDX-License-Identifier: MIT
#include "cli/list_names.h"

#include "lists/list_file.h"
#include "settings/handoff.h"

namespace velnor::cli {

std::string RefusalOfListName(IFileSystem& fs, const std::string& start_folder, const std::string& output_folder,
                              const std::string& name) {
  if (name.empty()) return "A list name cannot be empty.";
  if (!IsPlainListName(name))
    return "A list name cannot contain \"/\" or a control character, or be \".\" or \"..\": " + PrintableName(name);
  if (name.size() > static_cast<std::size_t>(kMaxListName))
    return "A list name has at most " + std::to_string(kMaxListName) + " characters: " + name;
  // A name the program keeps for its own files is taken, like an existing one.
  if (fs.Exists(JoinPath(output_folder, name)) || IsReservedListName(name, output_folder, start_folder))
    return "A list named \"" + name + "\" exists already in " + output_folder;
  return {};
}

}  // namespace velnor::cli
