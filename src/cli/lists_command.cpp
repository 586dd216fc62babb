// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_summary.h"
#include "common/text.h"

namespace velnor::cli {

const char* CListsCommand::Description() const {
  return "Print the lists of the output folder, one per line, as the Lists box shows them";
}

void CListsCommand::AddOptions(CLI::App& command) { AddJsonFlag(command, json_); }

int CListsCommand::Execute(CCliSession& session) {
  // Start-up itself fills the list boxes; no step needs to run.
  if (!session.Construct()) return kExitError;
  if (json_) {
    PutListsSummary(session);
    return session.ExitStatus();
  }
  // Item by item: a folder may hold a million lists.
  HeadlessDesktop& desktop = session.desktop();
  const int count = desktop.ListCount(ID_LISTS_BOX);
  for (int i = 0; i < count; ++i) session.out() << EscapeControls(desktop.ListText(ID_LISTS_BOX, i)) << '\n';
  return session.ExitStatus();
}

}  // namespace velnor::cli
