// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_summary.h"
#include "lists/list_file.h"

namespace velnor::cli {

const char* CMailingCommand::Description() const {
  return "Build numbered mailing-list files from LIST minus the exclude lists";
}

void CMailingCommand::AddOptions(CLI::App& command) {
  command.add_option("LIST", list_, "The list to build from (Lists box)")->required();
  command.add_option("--exclude", excludes_, "A list whose addresses are left out (Exclude Lists box); repeatable");
  auto* overwrite = command.add_flag("--overwrite", overwrite_, "Replace mailing-list files that exist");
  auto* renumber =
      command.add_flag("--renumber", renumber_, "Write to the next free number where a mailing-list file exists");
  // CLI11 rejects a command line that has both flags, so Execute can count on at most one of them
  // being true.
  overwrite->excludes(renumber);
  AddJsonFlag(command, json_);
}

bool CMailingCommand::RefuseExistingFiles(CCliSession& session) {
  // The files the split will write, as the split itself plans them.
  for (const CMailingListFile& file : session.frame().View().MailingPlan()) {
    // The first existing file ends the search, so the error names one file even when several are
    // in the way.
    if (!file.exists) continue;
    session.Fail(CliError::kMailingListExists,
                 file.name + " exists in " + session.OutputFolder() +
                     ": pass --overwrite to replace it or --renumber to write to the next free number.",
                 {.path = JoinPath(session.OutputFolder(), file.name)});
    return true;
  }
  return false;
}

int CMailingCommand::Execute(CCliSession& session) {
  // Start-up fills the list boxes: the names are checked before any step runs.
  if (!session.Construct()) return kExitError;
  CMainFrame& frame = session.frame();
  HeadlessDesktop& desktop = session.desktop();
  const int chosen = session.FindList(ID_LISTS_BOX, list_);
  std::vector<int> excluded;
  for (const std::string& name : excludes_) excluded.push_back(session.FindList(ID_EXCLUDE_BOX, name));
  // The lookups all come first and failed() is asked once after them, so more than one wrong name
  // can be told of in a run. An index for a name that was not found must not reach Select below.
  if (session.failed() || !session.RunToReady()) return kExitError;
  desktop.Select(ID_LISTS_BOX, chosen);
  for (int index : excluded) desktop.Select(ID_EXCLUDE_BOX, index);

  // Local copies let the policy capture plain values and not this, so it does not depend on the
  // command object.
  const bool overwrite = overwrite_;
  const bool renumber = renumber_;
  session.SetQuestionPolicy([overwrite, renumber](const MessageRecord&, const CNotice* notice) -> std::optional<bool> {
    // An empty answer means that this policy does not decide. Other questions get it, and so does
    // the overwrite question when neither flag was given; true replaces the file and false goes on
    // to the next free number.
    if (notice == nullptr || notice->id != NoticeId::kOverwriteQuestion) return std::nullopt;
    if (overwrite) return true;
    if (renumber) return false;
    return std::nullopt;
  });
  // Without a person to ask, an existing file is an error: found before the
  // split writes anything.
  const bool look_ahead = !overwrite && !renumber && !session.terminal().interactive();
  // Starts the work, which RunUntil then carries on. The policy is set before this, so that it is
  // in place for any question the steps raise.
  frame.OnCreateMailingList();
  const auto state_is = [&frame](int a, int b) {
    return [&frame, a, b] { return frame.View().State() == a || frame.View().State() == b; };
  };
  // Stopping at STATE_SPLIT gives the look-ahead its moment, with the plan made and no file
  // written. An error ends this wait as well; the look-ahead is then skipped and the next wait
  // accepts the same state.
  if (!session.RunUntil(state_is(STATE_SPLIT, STATE_ERROR))) return kExitError;
  // Between the two steps nothing is written yet, caught.txt included.
  if (frame.View().State() == STATE_SPLIT && look_ahead && RefuseExistingFiles(session)) return kExitError;
  if (!session.RunUntil(state_is(STATE_LISTS_CREATED, STATE_ERROR))) return kExitError;
  if (json_) PutMailingSummary(session);
  else session.PrintStatus();
  // A run that ended in STATE_ERROR comes through here too, so the status is asked of the session
  // and not assumed to be success.
  return session.ExitStatus();
}

}  // namespace velnor::cli
