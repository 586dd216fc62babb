// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <filesystem>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_summary.h"
#include "lists/list_file.h"
#include "settings/options_io.h"

namespace velnor::cli {
namespace {

constexpr const char* kOverwriteCaption = "File Already Exists!";

// caught.txt as it was before the build, so that a refused build leaves it so.
class CCaughtSnapshot {
 public:
  explicit CCaughtSnapshot(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    existed_ = std::filesystem::is_regular_file(path_, ec);
    if (existed_) size_ = std::filesystem::file_size(path_, ec);
  }
  void Restore() const {
    std::error_code ec;
    if (existed_) std::filesystem::resize_file(path_, size_, ec);
    else std::filesystem::remove(path_, ec);
  }

 private:
  std::string path_;
  bool existed_ = false;
  std::uintmax_t size_ = 0;
};

}  // namespace

const char* CMailingCommand::Description() const {
  return "Build numbered mailing-list files from LIST minus the exclude lists";
}

void CMailingCommand::AddOptions(CLI::App& command) {
  command.add_option("LIST", list_, "The list to build from (Lists box)")->required();
  command.add_option("--exclude", excludes_, "A list whose addresses are left out (Exclude Lists box); repeatable");
  auto* overwrite = command.add_flag("--overwrite", overwrite_, "Replace mailing-list files that exist");
  auto* renumber =
      command.add_flag("--renumber", renumber_, "Write to the next free number where a mailing-list file exists");
  overwrite->excludes(renumber);
  command.add_flag("--json", json_, "Print the summary as one JSON object instead of the status lines");
}

bool CMailingCommand::RefuseExistingFiles(CCliSession& session) {
  CMainFrame& frame = session.frame();
  // The split reloads the settings; so does this look-ahead.
  COptionsRecord options = frame.m_options;
  ReadOptionsFile(session.fs(), frame.m_szOptionsPath, options);
  if (options.nMaxPerList < 1) return false;  // the build refuses that itself
  // The files the split will write: every slot longer than two characters
  // counts, whatever order the split sorts them into.
  const int count = CountRealEntries(*frame.m_addresses, frame.m_nAddressCount);
  const std::int64_t files = MailingListFileCount(count, options.nMaxPerList);
  for (std::int64_t k = 0; k < files; ++k) {
    const std::string shown = MailingListFileName(options.szMailingListName, k);
    if (session.fs().Exists(JoinPath(options.szOutputFolder, shown))) {
      session.Fail(shown + " exists in " + options.szOutputFolder +
                   ": pass --overwrite to replace it or --renumber to write to the next free number.");
      return true;
    }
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
  if (session.failed() || !session.RunToReady()) return kExitError;
  desktop.Select(ID_LISTS_BOX, chosen);
  for (int index : excluded) desktop.Select(ID_EXCLUDE_BOX, index);

  const bool overwrite = overwrite_;
  const bool renumber = renumber_;
  session.SetQuestionPolicy([overwrite, renumber](const MessageRecord& record) -> std::optional<bool> {
    if (record.caption != kOverwriteCaption) return std::nullopt;
    if (overwrite) return true;
    if (renumber) return false;
    return std::nullopt;
  });
  // Without a person to ask, an existing file is an error: found before the
  // split writes anything.
  const bool look_ahead = !overwrite && !renumber && !session.terminal().interactive();
  const CCaughtSnapshot caught(JoinPath(session.OutputFolder(), "caught.txt"));

  frame.OnCreateMailingList();
  const auto state_is = [&frame](int a, int b) {
    return [&frame, a, b] { return frame.m_nState == a || frame.m_nState == b; };
  };
  if (!session.RunUntil(state_is(STATE_SPLIT, STATE_ERROR))) return kExitError;
  if (frame.m_nState == STATE_SPLIT && look_ahead && RefuseExistingFiles(session)) {
    caught.Restore();
    return kExitError;
  }
  if (!session.RunUntil(state_is(STATE_LISTS_CREATED, STATE_ERROR))) return kExitError;
  if (json_) PrintMailingSummary(session);
  else session.PrintStatus();
  return session.ExitStatus();
}

}  // namespace velnor::cli
