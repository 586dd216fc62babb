// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_summary.h"

namespace velnor::cli {

// Deletes lists by driving the main window as a user would: names and the means of consent are
// checked first, then the lists are selected, the Delete command is sent, and ticks run until the
// program is ready again.
const char* CDeleteCommand::Description() const {
  return "Delete lists, after a confirmation of each (or --yes)";
}

void CDeleteCommand::AddOptions(CLI::App& command) {
  command.add_option("LIST", lists_, "The lists to delete")->required();
  command.add_flag("--yes", yes_, "Answer Yes to every confirmation");
  AddJsonFlag(command, json_);
}

int CDeleteCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  std::vector<int> chosen;
  // A missing name yields -1 and an error but does not end the loop, so one run reports every
  // missing name; the check below keeps -1 from reaching Select.
  for (const std::string& name : lists_) chosen.push_back(session.FindList(ID_LISTS_BOX, name));
  if (session.failed()) return kExitError;
  if (!yes_ && !session.terminal().interactive()) {
    session.Fail(CliError::kConfirmationNeeded,
                 "Deleting asks to confirm each list, and there is no terminal to ask: pass --yes to delete.");
    return kExitError;
  }
  if (!session.RunToReady()) return kExitError;
  for (int index : chosen) session.desktop().Select(ID_LISTS_BOX, index);
  const bool yes = yes_;
  session.SetQuestionPolicy([yes](const MessageRecord&, const CNotice*) -> std::optional<bool> {
    if (yes) return true;
    // No answer here makes the session ask at the terminal.
    return std::nullopt;
  });

  CMainFrame& frame = session.frame();
  // The Delete command takes effect only once its button is enabled, which
  // the next tick does for the selection.
  if (!session.RunUntil([&frame] { return frame.View().ButtonEnabled(BTN_DELETE); }))
    return kExitError;
  session.desktop().Command(ID_DELETE);
  // Checked before RunToReady, which would succeed at once if the state were still STATE_READY.
  if (frame.View().State() != STATE_DELETE) {
    session.Fail(CliError::kDeleteRefused, "The Delete command was refused.");
    return kExitError;
  }
  if (!session.RunToReady()) return kExitError;
  if (json_) PutDeleteSummary(session, lists_);
  else session.PrintStatus();
  return session.ExitStatus();
}

}  // namespace velnor::cli
