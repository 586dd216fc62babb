// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/list_names.h"
#include "cli/scan_folder.h"
#include "cli/dialog_ids.h"
#include "cli/json_summary.h"
#include "cli/user_path.h"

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
  command.add_flag("--json", json_, "Print the summary as one JSON object instead of the status lines");
  command.get_option("FOLDER")->transform(UserPath());
}

int CScanCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  std::string folder;
  if (!folder_.empty()) {
    folder = CheckScanFolder(session, folder_);
    if (folder.empty()) return kExitError;
  }
  if (name_) {
    const std::string refusal = RefusalOfListName(session.fs(), session.OutputFolder(), *name_);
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

  AnswerSaveAs(session, name_);
  session.frame().OnCreateNewList();
  if (!session.RunUntilState(STATE_LIST_SAVED, /*show_progress=*/true)) return kExitError;
  if (json_) PrintScanSummary(session);
  else session.PrintStatus();
  return session.ExitStatus();
}

}  // namespace velnor::cli
