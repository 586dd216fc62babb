// SPDX-License-Identifier: MIT
#include "cli/list_names.h"

#include <memory>

#include "cli/cli_session.h"
#include "cli/dialog_ids.h"
#include "lists/list_file.h"
#include "platform/name_rules.h"
#include "settings/handoff.h"

namespace velnor::cli {

std::string RefusalOfListName(IFileSystem& fs, const std::string& start_folder, const std::string& output_folder,
                              const std::string& name) {
  if (name.empty()) return "A list name cannot be empty.";
  // Comes before the file system is asked: a name such as ../x would otherwise be joined to the
  // output folder and looked up outside it.
  if (!IsPlainListName(name))
    return "A list name cannot contain \"/\" or a control character, or be \".\" or \"..\": " + name;
  // size() counts bytes, so in UTF-8 a name of two-byte letters reaches the limit at half as many
  // letters.
  if (name.size() > static_cast<std::size_t>(kMaxListName))
    return "A list name has at most " + std::to_string(kMaxListName) + " characters: " + name;
  // A name the program keeps for its own files is taken, like an existing
  // one, and so is a name the system keeps for its devices.
  if (fs.Exists(JoinPath(output_folder, name)) || IsReservedListName(fs, name, output_folder, start_folder) ||
      IsNameTheSystemRefuses(name))
    return "A list named \"" + name + "\" exists already in " + output_folder;
  return {};
}

std::string NameDirectlyIn(const std::string& folder, const std::string& path) {
  if (folder.empty()) return {};
  const std::string prefix = JoinPath(folder, "");
  // With folder /out, the path /out/a gives a, while /out/sub/a gives nothing because a separator
  // follows the prefix. The folder's own path is refused by the size test, as no name would be
  // left.
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
      path.find_first_of(kPathSeparators, prefix.size()) != std::string::npos)
    return {};
  return path.substr(prefix.size());
}

void AnswerSaveAs(CCliSession& session, const std::optional<std::string>& name) {
  // The scripts run after this function has returned, so the name lives in a shared pointer that
  // both hold: the first stores what the box held when it pressed OK, the second quotes it.
  auto given = std::make_shared<std::string>();
  session.desktop().dialog_scripts.push_back([name, given](HeadlessDialog& dialog) {
    if (name) dialog.Type(kNameBox, *name);
    *given = dialog.GetText(kNameBox);
    dialog.Press(kOkButton);
  });
  // Queued second, for the dialog's return after a refused name. It types nothing, so OK takes the
  // proposal. It holds the session by reference, which must therefore outlive the queued script.
  session.desktop().dialog_scripts.push_back([&session, given](HeadlessDialog& dialog) {
    const std::string proposal = dialog.GetText(kNameBox);
    session.Fail(CliError::kListNameAppeared,
                 "A list named \"" + *given + "\" appeared in " + session.OutputFolder() +
                     " while this one was saved; the addresses were saved as \"" + proposal + "\" instead.",
                 {.path = JoinPath(session.OutputFolder(), proposal), .list = proposal});
    dialog.Press(kOkButton);
  });
}

}  // namespace velnor::cli
