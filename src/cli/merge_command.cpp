// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <set>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/dialog_ids.h"
#include "cli/json_summary.h"
#include "cli/list_names.h"

namespace velnor::cli {

const char* CMergeCommand::Description() const {
  return "Merge two or more lists into a new list, each address once";
}

void CMergeCommand::AddOptions(CLI::App& command) {
  command.add_option("--name", name_, "Name of the new list")->required();
  command.add_option("LIST", lists_, "The lists to merge (two or more)")->required()->expected(2, -1);
  AddJsonFlag(command, json_);
}

int CMergeCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  // A set, so a list named twice counts once: the names A A satisfy the parser's minimum of two
  // but leave a single index here, and the size check below refuses them. A lookup that fails also
  // inserts its result, which is why failed() is tested before the size is.
  std::set<int> chosen;
  for (const std::string& name : lists_) chosen.insert(session.FindList(ID_LISTS_BOX, name));
  if (session.failed()) return kExitError;
  if (chosen.size() < 2) {
    session.Fail(CliError::kTooFewLists, "A merge needs two or more different lists.");
    return kExitError;
  }
  const std::string refusal = RefusalOfListName(session.fs(), session.start_folder(),
                                                    session.OutputFolder(), name_);
  if (!refusal.empty()) {
    session.Fail(CliError::kListNameRefused, refusal, {.list = name_});
    return kExitError;
  }
  if (!session.RunToReady()) return kExitError;
  // The lists are selected and the Save As answer is prepared before OnMerge, because the merge
  // takes both from the desktop. The indexes found earlier are still the ones used here.
  for (int index : chosen) session.desktop().Select(ID_LISTS_BOX, index);
  AnswerSaveAs(session, name_);
  session.frame().OnMerge();
  if (!session.RunUntilState(STATE_MERGED)) return kExitError;
  if (json_) PutMergeSummary(session, lists_);
  else session.PrintStatus();
  return session.ExitStatus();
}

}  // namespace velnor::cli
