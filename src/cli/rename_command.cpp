// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/dialog_ids.h"
#include "cli/json_summary.h"
#include "cli/list_names.h"

namespace velnor::cli {

const char* CRenameCommand::Description() const { return "Give the list OLD the name NEW"; }

void CRenameCommand::AddOptions(CLI::App& command) {
  command.add_option("OLD", old_name_, "The list to rename")->required();
  command.add_option("NEW", new_name_, "Its new name")->required();
  AddJsonFlag(command, json_);
}

// The old name is looked up and the new one checked before RunToReady, so a mistyped name fails
// before any preparation. The rename itself goes through the frame's own dialog, answered by a
// script.
int CRenameCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  const int index = session.FindList(ID_LISTS_BOX, old_name_);
  if (index < 0) return kExitError;
  const std::string refusal = RefusalOfListName(session.fs(), session.start_folder(),
                                                    session.OutputFolder(), new_name_);
  if (!refusal.empty()) {
    session.Fail(CliError::kListNameRefused, refusal, {.list = new_name_});
    return kExitError;
  }
  if (!session.RunToReady()) return kExitError;
  session.desktop().Select(ID_LISTS_BOX, index);
  const std::string name = new_name_;
  // Queued before OnRenameList, so the answer is waiting when the dialog opens. The script carries
  // its own copy of the name.
  session.desktop().dialog_scripts.push_back([name](HeadlessDialog& dialog) {
    dialog.Type(kNameBox, name);
    dialog.Press(kOkButton);
  });
  CMainFrame& frame = session.frame();
  frame.OnRenameList();
  // Both states end the wait. A rename that does not happen brings the view back to STATE_READY,
  // and waiting for STATE_RENAMED alone would miss that ending; the test after the wait tells the
  // two apart.
  const auto ended = [&frame] { return frame.View().State() == STATE_RENAMED || frame.View().State() == STATE_READY; };
  if (!session.RunUntil(ended))
    return kExitError;
  if (frame.View().State() != STATE_RENAMED) {
    session.Fail(CliError::kListNotRenamed, "The list was not renamed.", {.list = old_name_});
    return kExitError;
  }
  if (json_) PutRenameSummary(session, old_name_, new_name_);
  else session.PrintStatus();
  return session.ExitStatus();
}

}  // namespace velnor::cli
