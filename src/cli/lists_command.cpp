// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "common/text.h"

namespace velnor::cli {

const char* CListsCommand::Description() const {
  return "Print the lists of the output folder, one per line, as the Lists box shows them";
}

void CListsCommand::AddOptions(CLI::App&) {}

int CListsCommand::Execute(CCliSession& session) {
  // Start-up itself fills the list boxes; no step needs to run.
  if (!session.Construct()) return kExitError;
  for (const std::string& name : session.desktop().Items(ID_LISTS_BOX)) session.out() << EscapeControls(name) << '\n';
  return session.ExitStatus();
}

}  // namespace velnor::cli
