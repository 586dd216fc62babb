#include <CLI/CLI.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/list_names.h"
#include "cli/scan_folder.h"
#include "cli/dialog_ids.h"

namespace velnor::cli {

const char* CScanCommand::Description() const {
  return "Scan the folder to scan and save what it finds as a new list";
}

void CScanCommand::AddOptions(CLI::App& command) {
  command.add_option("FOLDER", folder_,
                     "First make FOLDER the folder to scan (stored in options.dat, as Set Folder to Scan does)");
  command.add_option_function<std::string>(
      "--name", [this](const std::string& name) { name_ = name; },
      "Name of the new list (default: the Save-As dialog's proposal, \"List No. N\")");
}

int CScanCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  std::string folder;
  if (!folder_.empty()) {
    folder = CheckScanFolder(session, folder_);
    if (folder.empty()) return kExitError;
  }
  if (name_) {
    const std::string refusal = RefusalOfListName(session.fs(), session.start_folder(),
                                                    session.OutputFolder(), *name_);
    if (!refusal.empty()) {
      session.Fail(refusal);
      return kExitError;
    }
  }
  // Before the first tick, so that the folder counted is the new one.
  if (!folder.empty() && !ChooseScanFolder(session, folder)) return kExitError;
  // A folder to scan that cannot be listed is reported by the preparation;
  // scanning on would only save an empty list.
  if (!session.RunToReady() || session.failed()) return kExitError;

  std::optional<std::string> name = name_;
  session.desktop().dialog_scripts.push_back([name](HeadlessDialog& dialog) {
    if (name) dialog.Type(kNameBox, *name);
    dialog.Press(kOkButton);
  });
  session.frame().OnCreateNewList();
  if (!session.RunUntilState(STATE_LIST_SAVED, /*show_progress=*/true)) return kExitError;
  session.PrintStatus();
  return session.ExitStatus();
}

}  // namespace velnor::cli
